/*
 * Plays the host side of an export. initializeOMFexport opens the session, initializeOMFreels sets
 * up the reels, three tracks of clips are declared, and makeOMFFile writes the file, with the same
 * session pointer passed through every call. Each track is one createOMFTimelineTrack, then one
 * addReelClip per clip, then finishThisOMFTimelineTrack, in that order. DemoClip fills the event
 * record, file name table and point blocks that addReelClip reads. The run is judged afterwards
 * only by the text of the collected message log.
 */
#include "demo_session.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "console_progress.h"
#include "exports/omf_exports.h"
#include "timeline/host_records.h"

namespace demo {
namespace {

// snprintf cuts the text to the field and always terminates it, so a long text cannot overrun a
// fixed host field.
template <std::size_t N> void SetText(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// One clip as the host hands it over: the event record, its file name table and the point
// blocks its two handles lead to.
class DemoClip {
  public:
    // Both structures are zeroed first, so every field not set here (ramps, offsets, notes) starts
    // at zero.
    DemoClip(const char* name, uint32_t clipID, uint32_t position, uint32_t length) {
        std::memset(&record_, 0, sizeof record_);
        std::memset(&files_, 0, sizeof files_);
        record_.formatCode = 3; // AIFF-C media
        record_.sampleSize = 16;
        record_.timelinePosition = position;
        record_.eventLength = length;
        record_.startGain = 1.0f;
        record_.endGain = 1.0f;
        record_.channelCount = 1;
        record_.mediaTypeCode = 1;
        record_.physicalChannel = 1;
        record_.clipID = clipID;
        // Both lengths equal kMediaFrames, the number of frames each demo tone file holds.
        record_.mediaLength = kMediaFrames;
        record_.masterLength = kMediaFrames;
        SetText(record_.clipName, name);
        SetText(record_.reverbSetting, "None");
        SetText(record_.dynamicsSetting, "None");
        SetText(record_.eqSetting, "None");
        for (float& gain : files_.gains) {
            gain = 1.0f;
        }
        // Even with no points, each handle must lead to a block; this one holds only a count of
        // zero.
        SetPoints(gainBlock_, gainPointer_, {});
        SetPoints(panBlock_, panPointer_, {});
        record_.gainPointHandle = &gainPointer_;
        record_.panPointHandle = &panPointer_;
    }
    // Copying is disabled because the record holds the addresses of this object's own pointer
    // members, and a copy would still point at the original's.
    DemoClip(const DemoClip&) = delete;
    DemoClip& operator=(const DemoClip&) = delete;

    OMFEvent_tCS7& record() { return record_; }
    DemoClip& Ramps(uint32_t up, uint32_t down) {
        record_.rampUpLength = up;
        record_.rampDownLength = down;
        record_.sourceOffset = up; // the ramp-up plays media from before the visible start
        return *this;
    }
    DemoClip& Reel(const char* reel) {
        SetText(record_.reelName, reel);
        return *this;
    }
    // channelCount becomes the number of names given, so a clip with two names is declared as two
    // channels.
    DemoClip& Files(std::initializer_list<const char*> names) {
        int k = 0;
        for (const char* name : names) {
            SetText(files_.entries[k++].name, name);
        }
        record_.channelCount = k;
        return *this;
    }
    DemoClip& GainPoints(std::initializer_list<varyValues> points) {
        SetPoints(gainBlock_, gainPointer_, points);
        return *this;
    }
    void AddTo(void** session, float pan) {
        // The host's origin path is the first channel's media as it named it.
        SetText(record_.originMediaPath, files_.entries[0].name);
        addReelClip(&record_, pan, &files_, session);
    }

  private:
    // The block is the point count followed by two ints per point. For example, three points give
    // 1 + 6 = 7 ints. The pointer is the address of the vector's data, so it stays valid only
    // while this DemoClip lives and the block is not reassigned.
    static void SetPoints(std::vector<int32_t>& block, OMFPointBlock*& pointer,
                          std::initializer_list<varyValues> points) {
        block.assign(1 + 2 * points.size(), 0);
        block[0] = static_cast<int32_t>(points.size());
        if (points.size() > 0) {
            std::memcpy(block.data() + 1, points.begin(), points.size() * sizeof(varyValues));
        }
        pointer = reinterpret_cast<OMFPointBlock*>(block.data());
    }

    OMFEvent_tCS7 record_;
    channelFileNameArray files_;
    std::vector<int32_t> gainBlock_;
    std::vector<int32_t> panBlock_;
    OMFPointBlock* gainPointer_ = nullptr;
    OMFPointBlock* panPointer_ = nullptr;
};

// One second expressed in samples at the session's rate.
constexpr uint32_t kSecond = kSampleRate;

void DeclareDialog(void** session) {
    char name[] = "Dialog";
    createOMFTimelineTrack(name, 1, 1, 1.0f, 0.5f, session);
    // Fades in, then crossfades into the next line.
    DemoClip a("Dialog A", 101, kSecond / 2, 2 * kSecond);
    a.Files({"dialog_a.aif"}).Reel("REEL 001").Ramps(kSecond / 10, kSecond / 10);
    a.AddTo(session, 0.5f);
    // Starts where the previous line's fade-out starts; its level dips in the middle.
    const uint32_t bStart = kSecond / 2 + 2 * kSecond + kSecond / 10;
    DemoClip b("Dialog B", 102, bStart, 2 * kSecond);
    b.Files({"dialog_b.aif"}).Reel("REEL 001").Ramps(kSecond / 10, 0);
    // Gain is 1.0 at the clip start, 0.5 at 48000 samples and back to 1.0 at 96000.
    b.GainPoints({{0, 1.0f},
                  {static_cast<int32_t>(kSecond), 0.5f},
                  {static_cast<int32_t>(2 * kSecond), 1.0f}});
    b.AddTo(session, 0.4f);
    // Overlaps the end of the previous line: it goes to the track's overlap track.
    DemoClip c("Dialog C", 103, bStart + 2 * kSecond - kSecond / 4, kSecond + kSecond / 2);
    c.Files({"dialog_c.aif"}).Reel("REEL 001");
    c.AddTo(session, 0.6f);
    finishThisOMFTimelineTrack(session);
}

void DeclareMusic(void** session) {
    char name[] = "Music";
    createOMFTimelineTrack(name, 2, 2, 0.9f, 0.5f, session);
    DemoClip theme("Theme", 201, 0, 3 * kSecond);
    // Two file names make each music clip two channels.
    theme.Files({"music1_L.aif", "music1_R.aif"}).Reel("REEL 002").Ramps(0, kSecond / 5);
    theme.AddTo(session, 0.5f);
    // Crossfades out of the theme and fades to silence at its end.
    DemoClip reprise("Theme reprise", 202, 3 * kSecond + kSecond / 5, 2 * kSecond);
    reprise.Files({"music2_L.aif", "music2_R.aif"}).Reel("REEL 002");
    reprise.Ramps(kSecond / 5, kSecond / 2);
    reprise.AddTo(session, 0.5f);
    finishThisOMFTimelineTrack(session);
}

void DeclareEffects(void** session) {
    char name[] = "Effects";
    createOMFTimelineTrack(name, 4, 1, 1.0f, 0.5f, session);
    DemoClip door("Door", 301, kSecond, kSecond);
    door.Files({"fx_door.aif"}).Reel("REEL 003").Ramps(0, kSecond / 10);
    door.record().formatCode = 4; // carries effect notes
    door.record().startGain = 0.7f;
    door.record().endGain = 0.7f;
    SetText(door.record().reverbSetting, "Small Room");
    SetText(door.record().transitionNote, "door closes into silence");
    door.AddTo(session, 0.5f);
    finishThisOMFTimelineTrack(session);
}

} // namespace

// A function-local static, built once on first use. Main writes every entry into the media folder
// before the export runs, and each clip's Files names one of these entries.
const std::vector<Tone>& DemoTones() {
    static const std::vector<Tone> tones = {
        {"dialog_a.aif", 220.0}, {"dialog_b.aif", 247.0}, {"dialog_c.aif", 262.0},
        {"music1_L.aif", 330.0}, {"music1_R.aif", 392.0}, {"music2_L.aif", 440.0},
        {"music2_R.aif", 523.0}, {"fx_door.aif", 880.0},
    };
    return tones;
}

ExportOutcome RunDemoExport(const std::string& outputPath, const std::string& mediaFolder,
                            bool embedAudio) {
    ConsoleProgress progress;
    void* session = nullptr;
    // These are copied into std::string so data() gives writable char buffers, since the entry
    // points take char*.
    std::string composition = "Demo Scene";
    std::string output = outputPath;
    std::string media = mediaFolder;
    const unsigned tenHours = 10u * 3600u * 25u; // timecode start 10:00:00:00 at 25 fps
    initializeOMFexport(composition.data(), output.data(), media.data(), 2500,
                        static_cast<int>(kSampleRate), false, embedAudio, false, false, &session,
                        tenHours, &progress);
    initializeOMFreels(&session);
    DeclareDialog(&session);
    DeclareMusic(&session);
    DeclareEffects(&session);
    makeOMFFile(&progress, static_cast<int>(DemoTones().size()), &session);

    ExportOutcome outcome;
    outcome.messages = progress.MessageLog();
    // complete needs the closing message and neither failure text, so a run that logs nothing
    // counts as incomplete.
    outcome.complete = outcome.messages.find("Exiting OMF Export.") != std::string::npos &&
                       outcome.messages.find("OMF_FAILURE") == std::string::npos &&
                       outcome.messages.find("There was a failure") == std::string::npos;
    return outcome;
}

} // namespace demo
