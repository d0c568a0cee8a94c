// Where a clip goes: in line on the channel's main track (after a gap filler, or crossfading
// with the clip before it), or on the channel's overlap track when it overlaps the main track's
// running end in any other way.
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

// A fade-in that would begin before the track's start cannot be written as a dissolve there: the
// material before the start is never heard, so it is cut off the clip's head (the clip starts
// later in its media and is shorter, the fade keeps only its part inside the track, and the gain
// points move with the head). Without the cut the clip was pushed back by a lead filler while
// the running end was not, which put every later clip of the track out of sync.
void CutRampBeforeTrackStart(RunState& run) {
    EventRecord& record = run.Record();
    ClipValues& clip = run.clip;
    const int64_t room = int64_t{clip.visibleStart} - run.trackStart;
    if (record.rampUpLength == 0 || room >= int64_t{record.rampUpLength}) {
        return;
    }
    const uint32_t kept = room > 0 ? static_cast<uint32_t>(room) : 0u;
    const uint32_t cut = record.rampUpLength - kept;
    record.rampUpLength = kept;
    clip.rampStart = clip.visibleStart - kept;
    clip.rampUp = kept;
    clip.length -= cut < clip.length ? cut : clip.length;
    clip.startTime += cut;
    for (varyValues& point : run.current->gainPoints) {
        const int64_t moved = int64_t{point.time} - cut;
        point.time = moved > 0 ? static_cast<int32_t>(moved) : 0;
    }
}

void ComputeClipValues(RunState& run) {
    EventRecord& record = run.Record();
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

// True for in-line placement. May snap the visible start to the running end and the ramp-up to
// the pending ramp-down.
bool ClassifyInline(RunState& run) {
    ClipValues& clip = run.clip;
    const uint32_t position = run.position;
    const uint32_t rampStart = clip.rampStart == position - 1u ? position : clip.rampStart;
    if (rampStart >= position) {
        return true;
    }
    if (WithinTwo(clip.visibleStart, position)) {
        clip.visibleStart = position;
        clip.rampUp = position - clip.rampStart;
        if (WithinTwo(clip.rampUp, run.pendingRampDown)) {
            clip.rampUp = run.pendingRampDown;
        }
    }
    return clip.visibleStart == position && clip.rampUp == run.pendingRampDown;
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
    if (clip.visibleStart > run.position) {
        if (run.mainTrack != nullptr) {
            AppendGapFiller(run, clip.visibleStart - run.position + run.pendingRampDown);
        }
        run.position = clip.visibleStart;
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
