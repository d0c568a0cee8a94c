/*
 * Walks every event of every track in each track group to drive the progress dialog: each track
 * reports a step and sets the media-check stage text, and each event becomes run.current, shows
 * its origin media path and reports a step. Without a progress dialog, events only set
 * run.current; with one, run.Aborted() after an event ends the walk with an abort.
 */
#include "effects/effect_text.h"
#include "timeline/progress_dlg.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "writer/run_progress.h"
#include "writer/run_state.h"
#include "writer/walks.h"

namespace omfx {

Flow RunMediaCheckWalk(RunState& run) {
    return ForEachEntry(run.trackLists, [&run](CTList<CWfOmfTrack*>& group) {
        return ForEachEntry(&group, [&run](CWfOmfTrack& track) {
            if (CProgressDlg* progress = run.progress) {
                ReportStep(progress, true);
                progress->SetStageText("Checking Media Files", 9);
            }
            return ForEachEntry(&track.events, [&run](CWfOmfEvent& event) {
                run.current = &event;
                CProgressDlg* progress = run.progress;
                if (progress == nullptr) {
                    return Flow::Go();
                }
                progress->SetItemText(FieldText(event.record.originMediaPath).c_str(), 0);
                ReportStep(progress, false);
                return run.Aborted() ? Flow::Abort() : Flow::Go();
            });
        });
    });
}

} // namespace omfx
