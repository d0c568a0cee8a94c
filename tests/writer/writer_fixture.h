#pragma once
// What the writer tests share: a scratch folder, small AIFF-C media made on the spot, a timeline
// built directly in the model, one writer run over it, and the written file read back as JSON.
#include "support/scratch_dir.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/recording_progress.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"

namespace writer_test {

using ::ScratchDir;

// A folder of its own under the system's temporary folder, removed with everything in it.

// Big-endian 16-bit mono samples of a sine tone.
std::vector<uint8_t> ToneSamples(uint32_t frames, double hz, uint32_t rate, int bits = 16);
// Writes an AIFF-C file (74-byte header, then `samples` as they stand).
void WriteAifc(const std::string& path, uint32_t rate, int bits, uint32_t frames,
               const std::vector<uint8_t>& samples);
// The bytes of a file.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);

// One clip event; fields default to a plain in-line clip of tape media with AIFF-C media.
struct Clip {
    uint32_t position = 0;
    uint32_t length = 48000;
    uint32_t rampUp = 0;
    uint32_t rampDown = 0;
    uint32_t headTrim = 0;
    uint32_t tailTrim = 0;
    float startGain = 1.0f;
    float endGain = 1.0f;
    float channelGain = 1.0f;
    uint32_t sourceOffset = 0;
    std::string name = "clip";
    std::string file = "tone.aif"; // in the session's media folder
    uint32_t mediaType = 1;
    uint16_t formatCode = 3;
    int16_t sampleSize = 16;
    uint32_t clipID = 1;
    uint32_t mediaLength = 480000;
    uint32_t masterLength = 480000;
    std::string reel;
    uint32_t physicalChannel = 1;
    std::vector<varyValues> gainPoints;
    std::vector<varyValues> panPoints;
};

// A timeline root with its settings, built the way the export fills it.
class Session {
  public:
    explicit Session(const ScratchDir& dir, bool embed = false);
    CWfOmf& root() { return *root_; }
    // A new track group (one makeOMFFile's track list).
    CTList<CWfOmfTrack*>& AddGroup();
    // A track in the latest group (a group is made when there is none).
    CWfOmfTrack& AddTrack(const std::string& name);
    CWfOmfEvent& AddClip(CWfOmfTrack& track, const Clip& clip);
    // The clips in order, numbered from 1 as a host numbers its clips.
    void AddNumberedClips(CWfOmfTrack& track, const std::vector<Clip>& clips);
    std::string OutputPath() const { return root_->outputPath; }
    std::string MediaFolder() const { return root_->mediaPrefix; }

  private:
    std::unique_ptr<CWfOmf> root_;
};

// Runs one writer over the session as the export driver does. `thrown` receives an int thrown
// by the writer's construction, run or end (the result is then -1).
int32_t RunWriter(Session& session, CProgressDlg* progress, int* thrown = nullptr);

// The OMF file read back; an "error" key when it could not be read.
nlohmann::json ReadOmf(const std::string& path);
const nlohmann::json* CompositionMob(const nlohmann::json& omf);
const nlohmann::json* MobByName(const nlohmann::json& omf, const std::string& kind,
                                const std::string& name);
const nlohmann::json* MobById(const nlohmann::json& omf, const std::string& mobId);
const nlohmann::json* SlotByTrackId(const nlohmann::json& mob, int64_t trackId);
// The components of a slot's sequence as short words: F<len> filler, X<len> transition,
// N<len> nested scope (a wrapped clip), C<len> source clip, E<len> effect.
std::vector<std::string> Chain(const nlohmann::json& slot);
// The string entries of a component's "_USER" attribute list, as name=value.
std::vector<std::string> UserAttributes(const nlohmann::json& component);

// Words joined with single blanks (readable expectation failures).
std::string Join(const std::vector<std::string>& words);

} // namespace writer_test
