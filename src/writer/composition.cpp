/*
 * Builds the composition mob of a run: a timecode track over the whole timeline, then, for each
 * track group and each track holding at least one event, a sound track whose clips PlaceClip lays
 * down. RunState carries the position, pending ramp-downs and open track contexts between clip
 * placement and the channel closing done here. A channel that stops early leaves its contexts in
 * RunState, where the run's exit path closes them.
 */
#include "writer/composition.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "effects/dissolve.h"
#include "effects/effect_text.h"
#include "effects/time_arith.h"
#include "timeline/progress_dlg.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "writer/run_progress.h"
#include "writer/run_state.h"
#include "writer/track_gain.h"

namespace omfx {
namespace {

// Yields the first non-null event, or null when the list holds none; a channel without one gets no
// sound track at all.
CWfOmfEvent* FirstEvent(CWfOmfTrack& track) {
    for (CWfOmfEvent* event : track.events) {
        if (event != nullptr) {
            return event;
        }
    }
    return nullptr;
}

// Brings the overlap track to the track end and closes it.
void CloseOverlapTrack(RunState& run, uint32_t trackEnd) {
    if (run.overlapTrack == nullptr) {
        return;
    }
    omfTrackHdl_t overlap = run.overlapTrack;
    // The filler covers the distance to trackEnd plus the pending ramp-down, so a closing dissolve
    // has filler to fade into: position 900, end 1000, ramp 50 gives a filler of 150.
    if (run.overlapPosition != trackEnd || run.overlapPendingRampDown != 0) {
        // Clamping keeps a position already past the end from wrapping the unsigned subtraction
        // below.
        run.overlapPosition = std::min(run.overlapPosition, trackEnd);
        omfSegObj_t filler = nullptr;
        omfiFillerNew(overlap->file, overlap->datakind,
                      trackEnd - run.overlapPosition + run.overlapPendingRampDown, &filler);
        if (run.overlapPendingRampDown != 0) {
            MakeAudioDissolve(run.Context(), overlap, run.overlapPendingRampDown);
        }
        omfiSequenceAppendCpnt(overlap->file, overlap->sequence, filler);
    }
    // Clearing the pointer after the close stops the run's exit path from closing this context a
    // second time.
    omfcSimpleTrackClose(overlap);
    run.overlapTrack = nullptr;
}

Flow BuildChannel(RunState& run, CWfOmfTrack& track) {
    // Reset per channel so no component or overlap context from the previous channel is carried
    // into this one.
    run.lastComponent = nullptr;
    run.overlapTrack = nullptr;
    CWfOmfEvent* first = FirstEvent(track);
    if (first == nullptr) {
        return Flow::Go(); // no clips, no sound track
    }
    run.channel = &track;
    if (CProgressDlg* progress = run.progress) {
        progress->SetItemText(FieldText(first->record.originMediaPath).c_str(), 0);
        ReportStep(progress, true);
        if (run.Aborted()) {
            return Flow::Abort();
        }
    }

    const omfHdl_t file = run.File();
    // RunComposition resets this to 2 for each group, ID 1 being the timecode track.
    const omfTrackID_t trackID = run.nextTrackID++;
    omfcSimpleTrackNew(file, run.compositionMob, trackID, track.name, run.audioRate,
                       "omfi:data:Sound", &run.mainTrack);
    omfMSlotObj_t slot = nullptr;
    FindTrackByTrackID(file, run.compositionMob, trackID, &slot);
    omfiTrackSetPhysicalNum(file, slot, ChannelPhysicalNumber(track.name, trackID));

    // Every channel starts at the same trackStart, which RunComposition sets to 0.
    run.position = run.trackStart;
    run.overlapPosition = run.trackStart;
    run.pendingRampDown = 0;
    run.overlapPendingRampDown = 0;
    run.mainTail = 0;
    run.overlapTail = 0;
    run.trackGain = TrackGainOf(track);

    Flow flow =
        ForEachEntry(&track.events, [&run](CWfOmfEvent& event) { return PlaceClip(run, event); });
    // A stopped or failed placement returns with its contexts still open;
    // ConversionRun::CloseOutput closes them.
    if (!flow.go()) {
        return flow;
    }

    const uint32_t trackEnd = run.trackStart + run.timelineEnd;
    if (run.position != trackEnd || run.pendingRampDown != 0) {
        run.position = std::min(run.position, trackEnd);
        if (run.mainTrack != nullptr) {
            AppendGapFiller(run, trackEnd - run.position + run.pendingRampDown);
        }
    }
    // Read before the main track is closed, from the event the placement left in run.current.
    const bool specialEnd = run.current != nullptr && run.current->record.formatCode == 5;
    if (run.mainTrack != nullptr) {
        omfcSimpleTrackClose(run.mainTrack);
        run.mainTrack = nullptr;
    }
    if (specialEnd) {
        // Such a channel ends with its last clip: the overlap track gets no closing filler. Its
        // context is ended all the same; none outlives its channel.
        if (run.overlapTrack != nullptr) {
            omfcSimpleTrackClose(run.overlapTrack);
            run.overlapTrack = nullptr;
        }
    } else {
        CloseOverlapTrack(run, trackEnd);
    }
    return Flow::Go();
}

} // namespace

// "Track 12" gives 12, while a name like "Dialog" with ID 4 gives 3. strtol yields 0 when no
// digits follow.
uint32_t ChannelPhysicalNumber(const char* trackName, omfTrackID_t trackID) {
    if (std::strncmp(trackName, "Track ", 6) == 0) {
        const long number = std::strtol(trackName + 6, nullptr, 10);
        // The cast through int32_t turns a negative number such as "Track -1" into the matching
        // 32-bit pattern.
        return static_cast<uint32_t>(static_cast<int32_t>(number));
    }
    return trackID - 1;
}

Flow RunComposition(RunState& run) {
    const omfHdl_t file = run.File();
    omfiCompMobNew(file, run.compositionName.c_str(), true, &run.compositionMob);

    const uint16_t fps = NominalFramesPerSecond(run.videoRate);
    // Fails after the mob exists but before any track is made.
    if (fps == 0) {
        return Flow::Failure(kNoTimecodeRate);
    }
    const omfTimecode_t timecode{static_cast<int32_t>(run.session->timecodeStart),
                                 run.session->dropFrame != 0 ? kTcDrop : kTcNonDrop, fps};
    // The timeline end, counted in audio samples, is converted to video edit units for the
    // timecode length.
    const omfLength_t timecodeLength =
        SamplesToEditUnits(run.videoRate, run.audioRate, true, run.timelineEnd);
    omfTrackHdl_t timecodeTrack = nullptr;
    omfcSimpleTimecodeTrackNew(file, run.compositionMob, 1, "Time Code Track", run.videoRate,
                               timecodeLength, timecode, &timecodeTrack);
    if (timecodeTrack != nullptr) {
        omfcSimpleTrackClose(timecodeTrack);
    }
    run.trackStart = 0;

    if (CProgressDlg* progress = run.progress) {
        // The counters restart so this stage counts one step per event.
        progress->ItemCount = 0;
        progress->ByteCount = 0;
        progress->TotalItems = run.eventCount;
        progress->TotalBytes = run.eventCount;
        progress->SetStageText("Making Composition Tracks", 8);
        progress->SetItemText("Making Composition Objects", 14);
        BeginStage(progress);
    }
    return ForEachEntry(run.trackLists, [&run](CTList<CWfOmfTrack*>& group) {
        run.nextTrackID = 2;
        return ForEachEntry(&group,
                            [&run](CWfOmfTrack& track) { return BuildChannel(run, track); });
    });
}

} // namespace omfx
