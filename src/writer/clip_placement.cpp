// Where a clip goes: in line on the channel's main track (after a gap filler, or crossfading
// with the clip before it), or on the channel's overlap track when it overlaps the main track's
// running end in any other way.
#include <algorithm>
#include <string>

#include "audio/diag_log.h"
#include "effects/dissolve.h"
#include "effects/effect_text.h"
#include "timeline/gain_rational.h"
#include "timeline/progress_dlg.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "writer/composition.h"
#include "writer/mob_id_text.h"
#include "writer/run_progress.h"
#include "writer/run_state.h"

namespace omfx {
namespace {

constexpr uint32_t kNoSourceOffset = 0xFFFFFFFFu;
constexpr uint32_t kTapeMedia = 1;

// Cuts `cut` samples off the clip's head: the clip starts that much later in its media and is that
// much shorter, the ramp-up loses them first and the visible part the rest, and the gain points
// move with the head. The clip's end stays where it was.
void CutClipHead(RunState& run, uint32_t cut) {
    ClipValues& clip = run.clip;
    cut = std::min(cut, clip.length);
    const uint32_t fromRamp = std::min(cut, clip.rampUp);
    clip.rampUp -= fromRamp;
    clip.visibleStart += cut - fromRamp;
    clip.rampStart = clip.visibleStart - clip.rampUp;
    clip.length -= cut;
    clip.startTime += cut;
    for (varyValues& point : run.current->gainPoints) {
        const int64_t moved = int64_t{point.time} - cut;
        point.time = moved > 0 ? static_cast<int32_t>(moved) : 0;
    }
}

// A fade-in that would begin before the track's start cannot be written as a dissolve there: the
// material before the start is never heard, so it is cut off the clip's head (the clip starts
// later in its media and is shorter, the fade keeps only its part inside the track, and the gain
// points move with the head). Without the cut the clip was pushed back by a lead filler while
// the running end was not, which put every later clip of the track out of sync.
void CutRampBeforeTrackStart(RunState& run) {
    OMFEvent_tCS7& record = run.Record();
    const ClipValues& clip = run.clip;
    const int64_t room = int64_t{clip.visibleStart} - run.trackStart;
    if (record.rampUpLength == 0 || room >= int64_t{record.rampUpLength}) {
        return;
    }
    const uint32_t kept = room > 0 ? static_cast<uint32_t>(room) : 0u;
    CutClipHead(run, record.rampUpLength - kept);
    record.rampUpLength = kept;
}

// A fade-in longer than half a frame is a dissolve over the end of the segment before the clip,
// and can cover only the `room` that segment leaves free (a dissolve already on its head takes
// the rest). A longer fade-in is shortened to the room, or left out when there is none, by
// cutting the difference off the clip's head: the clip keeps its place, and the user is told.
// Without this the toolkit refused the dissolve and the clip, with every later clip of the track,
// landed the fade's length late; or two dissolves overlapped on one gap filler.
void FitRampUp(RunState& run, uint32_t room) {
    ClipValues& clip = run.clip;
    const uint32_t declared = run.Record().rampUpLength;
    if (declared <= clip.halfFrame || clip.rampUp <= room) {
        return;
    }
    CutClipHead(run, clip.rampUp - room);
    const std::string fate = clip.rampUp > 0
                                 ? "it was shortened to " + std::to_string(clip.rampUp) + " samples"
                                 : std::string("it was left out");
    const std::string line =
        "Clip \"" + FieldText(run.Record().clipName) + "\" on track \"" +
        FieldText(run.channel->name) + "\": its fade-in of " + std::to_string(declared) +
        " samples does not fit after what precedes it; " + fate + " and the clip keeps its place.";
    WriteLogf("%s\n", line.c_str());
    AddLine(run.progress, line.c_str(), 0);
}

void ComputeClipValues(RunState& run) {
    OMFEvent_tCS7& record = run.Record();
    ClipValues& clip = run.clip;
    clip.visibleStart = record.timelinePosition + record.headTrim;
    clip.rampStart = clip.visibleStart - record.rampUpLength;
    clip.rampUp = clip.visibleStart - clip.rampStart;
    const uint64_t trims = uint64_t{record.headTrim} + record.tailTrim;
    clip.length = record.rampUpLength + record.rampDownLength;
    if (record.eventLength >= trims) {
        clip.length += record.eventLength - record.headTrim - record.tailTrim;
    }
    if (record.sourceOffset == kNoSourceOffset) {
        record.sourceOffset = 0;
    }
    clip.startTime = record.sourceOffset - record.rampUpLength + record.headTrim;
    clip.halfFrame = static_cast<uint32_t>(run.samplesPerFrame / 2);
    CutRampBeforeTrackStart(run);
}

// Whether lo <= value <= hi with the bounds taken at `centre` -/+ 2 in 32-bit arithmetic (near 0
// the lower bound wraps and nothing matches).
bool WithinTwo(uint32_t value, uint32_t centre) {
    const uint32_t lo = centre - 2u;
    const uint32_t hi = centre + 2u;
    return lo <= value && value <= hi;
}

// True for in-line placement. A crossfade with the clip before it may have its visible start
// snapped to the running end and its ramp-up to the pending ramp-down, each within two samples.
// A clip that goes to the overlap track keeps its own start and ramp-up: snapped, it landed up to
// two samples (plus an ignored ramp-up) late there.
bool ClassifyInline(RunState& run) {
    ClipValues& clip = run.clip;
    const uint32_t position = run.position;
    const uint32_t rampStart = clip.rampStart == position - 1u ? position : clip.rampStart;
    if (rampStart >= position) {
        return true;
    }
    const ClipValues declared = clip;
    if (WithinTwo(clip.visibleStart, position)) {
        clip.visibleStart = position;
        clip.rampUp = position - clip.rampStart;
        if (WithinTwo(clip.rampUp, run.pendingRampDown)) {
            clip.rampUp = run.pendingRampDown;
        }
    }
    if (clip.visibleStart == position && clip.rampUp == run.pendingRampDown) {
        return true;
    }
    clip = declared;
    return false;
}

void SetSourceReference(RunState& run) {
    const std::string path = FieldText(run.Record().mediaPath);
    const auto entry = run.masterMobIds.find(path);
    run.sourceRef.sourceID =
        ParseMobIdText(entry != run.masterMobIds.end() ? entry->second : std::string());
    run.sourceRef.sourceTrackID = 1;
    run.sourceRef.startTime = static_cast<omfPosition_t>(run.clip.startTime);
}

uint32_t RememberedRampDown(const RunState& run) {
    const uint32_t rampDown = run.Record().rampDownLength;
    return rampDown > run.clip.halfFrame ? rampDown : 0u;
}

Flow PlaceInline(RunState& run) {
    const ClipValues& clip = run.clip;
    const bool fadeIn = run.Record().rampUpLength > clip.halfFrame;
    if (clip.rampStart == run.position - 1u && !fadeIn) {
        // Its first sample lies under the last one of the clip before it; without the cut the
        // clip would land a sample late. (A fade-in is fitted below.)
        CutClipHead(run, 1);
    }
    if (clip.visibleStart > run.position) {
        if (run.mainTrack != nullptr) {
            AppendGapFiller(run, clip.visibleStart - run.position + run.pendingRampDown);
        }
        run.position = clip.visibleStart;
    }
    if (run.mainTrack != nullptr) {
        FitRampUp(run, run.mainTail);
    }
    SetSourceReference(run);
    if (run.Record().mediaTypeCode == kTapeMedia) {
        MakeClipMasterMob(run);
    }
    ReportInsufficientMedia(run);
    if (run.mainTrack != nullptr) {
        const int32_t broken = CheckTrackContext(run.mainTrack);
        if (broken != 0) {
            return Flow::Early(broken);
        }
    }
    run.pendingRampDown = RememberedRampDown(run);
    run.rampUpUsed = clip.rampUp;
    if (run.mainTrack != nullptr) {
        if (run.Record().rampUpLength > clip.halfFrame) {
            HandleGainWithRampUp(run, run.mainTrack);
        } else {
            HandleGain(run, run.mainTrack);
        }
    }
    run.position += clip.length - static_cast<uint32_t>(run.rampUpUsed);
    run.mainTail = clip.length - static_cast<uint32_t>(run.rampUpUsed);
    return Flow::Go();
}

// A clip that starts before the overlap track's running end would need a third track. Rather than
// a filler of negative length (which wraps to about four billion samples and ruins the track), it
// is placed at the running end, and the user and the log are told.
void PlaceAtOverlapEnd(RunState& run) {
    ClipValues& clip = run.clip;
    const uint32_t late = run.overlapPosition - clip.visibleStart;
    const std::string clipName = FieldText(run.Record().clipName);
    const std::string line = "Clip \"" + clipName + "\" overlaps two other clips on track \"" +
                             FieldText(run.channel->name) + "\"; it was placed " +
                             std::to_string(late) + " samples late.";
    WriteLogf("%s\n", line.c_str());
    AddLine(run.progress, line.c_str(), 0);
    clip.visibleStart = run.overlapPosition;
}

Flow PlaceOverlapping(RunState& run) {
    ClipValues& clip = run.clip;
    if (run.overlapTrack == nullptr) {
        const std::string name = std::string(run.channel->name) + "_Overlap";
        omfcSimpleTrackNew(run.File(), run.compositionMob, run.nextTrackID, name.c_str(),
                           run.audioRate, "omfi:data:Sound", &run.overlapTrack);
        ++run.nextTrackID;
    }
    // The context is checked before anything is appended to it.
    if (run.overlapTrack == nullptr) {
        return Flow::Early(kBadTrackContext);
    }
    const int32_t broken = CheckTrackContext(run.overlapTrack);
    if (broken != 0) {
        return Flow::Early(broken);
    }
    omfTrackHdl_t overlap = run.overlapTrack;
    if (clip.visibleStart < run.overlapPosition) {
        PlaceAtOverlapEnd(run);
    }
    omfSegObj_t filler = nullptr;
    omfiFillerNew(overlap->file, overlap->datakind,
                  clip.visibleStart - run.overlapPosition + run.overlapPendingRampDown, &filler);
    if (run.overlapPendingRampDown != 0) {
        MakeAudioDissolve(run.Context(), overlap, run.overlapPendingRampDown);
    }
    omfiSequenceAppendCpnt(overlap->file, overlap->sequence, filler);
    run.overlapTail = clip.visibleStart - run.overlapPosition;

    FitRampUp(run, run.overlapTail);
    SetSourceReference(run);
    run.overlapPendingRampDown = RememberedRampDown(run);
    run.rampUpUsed = 0;
    if (run.Record().rampUpLength > clip.halfFrame) {
        if (HandleGainWithRampUp(run, overlap) != OM_ERR_NONE) {
            return Flow::FailedStop();
        }
    } else {
        HandleGain(run, overlap);
    }
    if (run.Aborted()) {
        return Flow::Abort();
    }
    run.overlapPosition = clip.visibleStart + clip.length - static_cast<uint32_t>(run.rampUpUsed);
    run.overlapTail = clip.length - static_cast<uint32_t>(run.rampUpUsed);
    return Flow::Go();
}

} // namespace

int32_t CheckTrackContext(omfTrackHdl_t track) {
    if (track == nullptr || track->cookie != kOmfcTrackCookie) {
        return kBadTrackContext;
    }
    if (track->sequence == nullptr) {
        omfRegErr(track->file, kTrackWithoutSequence);
        return kTrackWithoutSequence;
    }
    return 0;
}

int AppendGapFiller(RunState& run, uint32_t length) {
    omfTrackHdl_t main = run.mainTrack;
    omfSegObj_t filler = nullptr;
    omfiFillerNew(main->file, main->datakind, length, &filler);
    if (run.pendingRampDown != 0) {
        MakeAudioDissolve(run.Context(), main, run.pendingRampDown);
    }
    omfiSequenceAppendCpnt(main->file, main->sequence, filler);
    run.lastComponent = filler;
    run.mainTail = length - std::min(length, run.pendingRampDown);
    return 1;
}

Flow PlaceClip(RunState& run, CWfOmfEvent& event) {
    run.current = &event;
    if (CProgressDlg* progress = run.progress) {
        progress->SetItemText(FieldText(event.record.originMediaPath).c_str(), 0);
        ReportStep(progress, true);
        if (run.Aborted()) {
            return Flow::Abort();
        }
    }
    const GainRational gain = GainToRational(event.record.channelGain);
    run.trackGain = omfRational_t{gain.numerator, gain.denominator};
    run.channel->gain = gain;
    ComputeClipValues(run);
    return ClassifyInline(run) ? PlaceInline(run) : PlaceOverlapping(run);
}

} // namespace omfx
