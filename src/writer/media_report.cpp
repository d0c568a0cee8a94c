// Reports about clips to the user: media too short for a clip, and a source clip that could not
// be made. Neither changes what is written.
#include <cstring>
#include <string>

#include "audio/aiff_format.h"
#include "effects/effect_text.h"
#include "effects/time_arith.h"
#include "timeline/progress_dlg.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "writer/composition.h"
#include "writer/run_state.h"
#include "writer/text_format.h"

namespace omfx {
namespace {

// The clip's visible start as "hh:mm:ss:ff" (';' separators for a drop-frame export).
std::string VisibleStartTimecode(const RunState& run) {
    const bool drop = run.session->dropFrame != 0;
    // sizeof text is 12, so memcpy copies the 11 template characters and their terminator; the
    // returned string takes only the first 11.
    char text[12];
    std::memcpy(text, drop ? "00;00;00;00" : "00:00:00:00", sizeof text);
    // visibleStart is in samples; SamplesToEditUnits converts it to edit units at the run's video
    // and audio rates before it becomes timecode.
    const int64_t frames =
        SamplesToEditUnits(run.videoRate, run.audioRate, false, run.clip.visibleStart);
    TimecodeFields tc{0, 0, 0, 0};
    // The frame count is narrowed to 32 bits for FramesToTimecode.
    FramesToTimecode(static_cast<int32_t>(frames), NominalFramesPerSecond(run.videoRate), drop,
                     &tc);
    TimecodeDigits(tc, text);
    return std::string(text, 11);
}

} // namespace

// Compares the samples the clip needs with the media's length, and only when the media falls short
// writes a block of messages naming the file, offsets, reel, channel, clip and visible start
// timecode.
void ReportInsufficientMedia(RunState& run) {
    const OMFEvent_tCS7& record = run.Record();
    // The sum is taken in 64 bits so length plus start offset cannot wrap; for example, length
    // 48000 and start 96000 need 144000 samples.
    const uint64_t needed = uint64_t{run.clip.length} + run.clip.startTime;
    CProgressDlg* const progress = run.progress;
    const std::string path = FieldText(record.mediaPath);
    // Embedded media hold what was copied, which may be less than the event says.
    uint32_t mediaLength = record.mediaLength;
    // A recorded embedded sample count can only lower mediaLength, never raise it above the
    // event's own value.
    if (const auto embedded = run.embeddedSamples.find(path);
        embedded != run.embeddedSamples.end() && embedded->second < mediaLength) {
        mediaLength = embedded->second;
    }
    // Nothing is reported when the media covers offset plus length, when the event turns the check
    // off, or when there is no dialog to report to.
    if (uint64_t{mediaLength} >= needed || record.noMediaCheck != 0 || progress == nullptr) {
        return;
    }
    if (CAIFFormat* media = OpenForReading(path.c_str())) {
        CloseReading(media);
        delete media;
    }
    // The figures are printed with %d, so each unsigned value is cast to int32_t first; the sum in
    // the "need" line is formed in 32 bits, unlike needed above.
    const auto asSigned = [](uint32_t value) { return static_cast<int32_t>(value); };
    progress->AddMessage("\n", 0);
    progress->AddMessage("Insufficient Source Media for this clip!", 1);
    progress->AddMessage("Event Media length is not equal to Actual Media length!", 2);
    progress->AddMessage(FormatText("    %s\n", path.c_str()).c_str(), 0);
    progress->AddMessage(
        FormatText("The offset into the source file is %d samples.", asSigned(run.clip.startTime))
            .c_str(),
        0);
    progress->AddMessage(
        FormatText("The clip length is %d samples.", asSigned(run.clip.length)).c_str(), 0);
    progress->AddMessage(FormatText("That means we need %d samples in the source file.",
                                    asSigned(run.clip.length + run.clip.startTime))
                             .c_str(),
                         0);
    progress->AddMessage(
        FormatText("The media length is %d samples.", asSigned(mediaLength)).c_str(), 0);
    progress->AddMessage(
        FormatText("The Reel name is:  \"%s\"  ", FieldText(record.reelName).c_str()).c_str(), 0);
    // An empty line is written in place of the channel name when no channel is set.
    progress->AddMessage(run.channel != nullptr ? run.channel->name : "", 0);
    progress->AddMessage(FieldText(record.clipName).c_str(), 0);
    progress->AddMessage(VisibleStartTimecode(run).c_str(), 0);
}

void ReportSourceClipFailure(RunState& run, omfErr_t status) {
    CProgressDlg* const progress = run.progress;
    if (progress == nullptr) {
        return;
    }
    const OMFEvent_tCS7& record = run.Record();
    // When the toolkit gives no text for the status, an empty string is written instead.
    const char* reason = omfsGetErrorString(status);
    progress->AddMessage("omfiSourceClipNew Failed in HandleGainWithRampUp\n", 0);
    progress->AddMessage(reason != nullptr ? reason : "", 0);
    progress->AddMessage(FormatText("    %s\n", FieldText(record.mediaPath).c_str()).c_str(), 0);
    progress->AddMessage(
        FormatText("The Reel name is:  \"%s\"\n", FieldText(record.reelName).c_str()).c_str(), 0);
    // clipID is printed as a signed 32-bit number.
    progress->AddMessage(FormatText("The ClipID is where this error occurred is %d \n",
                                    static_cast<int32_t>(record.clipID))
                             .c_str(),
                         0);
}

} // namespace omfx
