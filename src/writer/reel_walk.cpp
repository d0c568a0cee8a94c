/*
 * Makes one tape mob for each distinct reel among tape events. RunReelWalk starts the progress
 * stage and skips tracks whose names mark them as having no reels. It passes each event whose
 * media type is tape to MakeReelOfEvent. That function records the new mob's ID as text in
 * run.tapeIds and the mob itself in run.tapeMobs under the reel key, so later events with the same
 * reel make none.
 */
#include <cstring>

#include "effects/effect_text.h"
#include "timeline/progress_dlg.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "writer/mob_id_text.h"
#include "writer/run_progress.h"
#include "writer/run_state.h"
#include "writer/tape_mob.h"
#include "writer/track_gain.h"
#include "writer/walks.h"

namespace omfx {
namespace {

constexpr uint32_t kTapeMedia = 1;

Flow MakeReelOfEvent(RunState& run, CWfOmfEvent& event) {
    run.current = &event;
    const EventRecord& record = event.record;
    if (CProgressDlg* progress = run.progress) {
        progress->SetItemText(FieldText(record.originMediaPath).c_str(), 0);
        ReportStep(progress, true);
        if (run.Aborted()) {
            return Flow::Abort();
        }
    }
    const std::string reel = ReelKey(record);
    // An event with an empty reel key makes no tape mob.
    if (reel.empty()) {
        return Flow::Go();
    }
    const auto known = run.tapeIds.find(reel);
    // A non-empty recorded ID means this reel already has its tape mob; an empty entry is made
    // again.
    if (known != run.tapeIds.end() && !known->second.empty()) {
        return Flow::Go();
    }
    omfMobObj_t tape = nullptr;
    // The drop-frame argument comes from the event's tapeDropFrame flag, reduced to 0 or 1.
    MakeTapeMob(run, reel.c_str(), run.videoRate, record.tapeDropFrame != 0 ? 1 : 0, &tape);
    omfUID_t id{0, 0, 0};
    const omfErr_t status = omfiMobGetMobID(run.File(), tape, &id);
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    run.tapeIds[reel] = MobIdText(id);
    run.tapeMobs[reel] = tape;
    return Flow::Go();
}

} // namespace

bool IsTrackWithoutReels(const char* name) {
    if (std::strcmp(name, "FXTrack") == 0 || std::strcmp(name, "Video-Channel_A") == 0 ||
        std::strcmp(name, "Video-Channel_B") == 0) {
        return true;
    }
    // Besides the three fixed names, any name of 'V' followed by a digit, such as "V1" or "V12",
    // has no reels; "Video" does not match.
    return name[0] == 'V' && name[1] >= '0' && name[1] <= '9';
}

Flow RunReelWalk(RunState& run) {
    if (CProgressDlg* progress = run.progress) {
        progress->ByteCount = 0;
        progress->TotalBytes = run.eventCount;
        progress->SetStageText("Converting OMF File", 7);
        progress->SetItemText("Making Reel Objects", 12);
        BeginStage(progress);
    }
    if (run.Aborted()) {
        return Flow::Abort();
    }
    return ForEachEntry(run.trackLists, [&run](CTList<CWfOmfTrack*>& group) {
        return ForEachEntry(&group, [&run](CWfOmfTrack& track) {
            if (CProgressDlg* progress = run.progress) {
                ReportStep(progress, true);
                progress->SetStageText("Making Tape Reels", 6);
            }
            // trackGain is set even for tracks that are skipped just below.
            run.trackGain = TrackGainOf(track);
            if (IsTrackWithoutReels(track.name)) {
                return Flow::Go();
            }
            return ForEachEntry(&track.events, [&run](CWfOmfEvent& event) {
                // Only events whose mediaTypeCode is 1 can make a reel.
                if (event.record.mediaTypeCode != kTapeMedia) {
                    return Flow::Go();
                }
                return MakeReelOfEvent(run, event);
            });
        });
    });
}

} // namespace omfx
