// A synthetic host session for the benchmarks: short AIFF-C media files in a scratch folder and
// a timeline of one-second clips on eight tracks, every other clip crossfading into the next,
// each with a few gain and pan points, declared through the six entry points.
#pragma once

#include <cstdint>
#include <string>

#include "timeline/progress_dlg.h"

namespace omfx::bench {

// Progress object that ignores everything but the messages.
class QuietProgress final : public CProgressDlg {
  public:
    QuietProgress();
    std::string messages;
    void* msvcScalarDeletingDtor(unsigned) override { return nullptr; }
    void StepItem() override {}
    void StepBytes(int) override {}
    void SetItemText(const char*, int) override {}
    void UnusedSlot4() override {}
    void SetStageText(const char*, int) override {}
    void UnusedSlot6() override {}
    void AddMessage(const char* text, int) override { messages += text; }
    void Refresh(int) override {}
    void Update(int) override {}
    void StartStage(int) override {}
    void UnusedSlot11() override {}
    int QueryCancel() override { return 0; }
    void EndRun() override {}
    void BeginRun() override {}
};

// A folder `omfx_bench_media` inside `parent` (a fresh temporary folder when empty) with
// kMediaFiles mono 16-bit media files of `frames` frames each; removed with the object. The
// exported files name the media by path, so equal parents give equal bytes.
class MediaFolder {
  public:
    static constexpr int kMediaFiles = 8;
    explicit MediaFolder(uint32_t frames, const std::string& parent = "");
    ~MediaFolder();
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;
    const std::string& path() const { return folder_; }
    // Leaves the folder in place when the object goes.
    void Keep(bool keep) { keep_ = keep; }
    uint32_t frames() const { return frames_; }

  private:
    std::string folder_;
    std::string removeOnExit_;
    bool keep_ = false;
    uint32_t frames_;
};

struct SessionOptions {
    int clips = 1000; // spread evenly over the tracks
    bool embed = false;
    bool automation = true; // gain and pan points on every clip
};

// Runs one whole export of the synthetic session into `output`; true when it completed.
// The test-only deterministic mode is on, so equal sessions give equal bytes.
bool ExportSession(const MediaFolder& media, const SessionOptions& options,
                   const std::string& output, QuietProgress* progress);

} // namespace omfx::bench
