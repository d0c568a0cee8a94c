#pragma once
// The object behind the host's session handle: the timeline root and track list of one export,
// the media folder, the host track being declared, the host's progress object, and the reel and
// media bookkeeping (kept empty: nothing of the export fills or reads it).
#include <cstdint>
#include <map>
#include <string>

#include "timeline/lists.h"
#include "timeline/vary_values.h"

class CWfOmf;
class CWfOmfTrack;
class CWfOmfTrackList;
class CProgressDlg;

struct fileFromTo {
    std::string from;
    std::string to;
};

struct missingFileListItem {
    std::string path;
    std::string name;
};

namespace omfx {

// The arguments of the session-opening export, as handed in.
struct ExportSettings {
    const char* compositionName = "";
    const char* outputPath = "";
    const char* mediaFolder = "";
    int frameRate = 0;  // hundredths of a frame per second
    int sampleRate = 0; // Hz
    bool dropFrame = false;
    bool embedAudio = false;
    bool gainOption = false;
    bool spareFlag = false;
    unsigned int timecodeStart = 0;
    CProgressDlg* progress = nullptr;
};

inline constexpr int kMaxChannels = 32;

} // namespace omfx

class COMFbase {
  public:
    // Makes the timeline root and an empty track list and fills them from the settings.
    // Settings that cannot give a usable file (no output path, an output path or media folder
    // longer than its field, a frame or sample rate outside the supported range) leave the
    // session refused: it accepts tracks and clips but makeOMFFile writes nothing and reports
    // `refusal`. A composition name longer than its field is shortened, with a message.
    explicit COMFbase(const omfx::ExportSettings& settings);
    // Releases the bookkeeping and whatever of the timeline is still held: unfinished current
    // tracks, tracks not yet handed to the root, and the root with everything it owns.
    virtual ~COMFbase();
    COMFbase(const COMFbase&) = delete;
    COMFbase& operator=(const COMFbase&) = delete;

    // Empties the missing-media list and five of the keyed tables, clears the reel counters and
    // texts. The other bookkeeping stays as it is.
    void ResetReels();

    // Sends one line (the text carries its own line end) to the progress object, if any.
    void Report(const char* line) const;

    CWfOmf* root;               // null once the export ran
    CWfOmfTrackList* trackList; // its inner list is handed to the root by the export
    char mediaFolder[4096];     // prefix of every media path
    uint16_t firstChannel;      // of the host track being declared
    int16_t channelCount;       // of the host track being declared (at most 32)
    CWfOmfTrack* currentTracks[omfx::kMaxChannels];
    CProgressDlg* progress; // not owned

    // Mono tracks made by the latest createOMFTimelineTrack (entries 0 .. count-1 of
    // currentTracks). Clips go only to these.
    int currentTrackCount;
    // How many of them are not yet in the track list; the session owns those until they are.
    int pendingTrackCount;
    // Why makeOMFFile must not write a file; empty when the settings are usable.
    std::string refusal;

    // Reel and media bookkeeping.
    CMList<fileFromTo> fileCopies;
    CMList<missingFileListItem> missingFiles;
    CMList<varyValues> bookkeepingPoints[2];
    std::map<std::string, std::string> reelTables[9]; // the first five are reset per reel pass
    uint32_t reelCounters[4];
    std::string reelTexts[2];
};
