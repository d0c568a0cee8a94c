/*
 * Turns the shared run state into the BuildContext the builders get for the current event and
 * channel.
 */
#include "writer/run_state.h"

#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "writer/format_private.h"

namespace omfx {
namespace {

bool WriterAborted(void* writer) {
    return static_cast<COMFFormat*>(writer)->IsAborted() != 0;
}

} // namespace

omfHdl_t RunState::File() const {
    return priv->file;
}

EventRecord& RunState::Record() const {
    return current->record;
}

BuildContext RunState::Context() {
    BuildContext ctx;
    ctx.file = File();
    ctx.progress = progress;
    ctx.event = current;
    ctx.videoEditRate = videoRate;
    ctx.audioEditRate = audioRate;
    ctx.dropFrame = session->dropFrame != 0;
    ctx.trackName = channel != nullptr ? channel->name : "";
    if (current != nullptr) {
        const EventRecord& rec = current->record;
        // For example, position 1000, head trim 200 and ramp-up 50 give a placement start of 1150.
        ctx.placementStart = rec.timelinePosition + rec.headTrim - rec.rampUpLength;
    }
    ctx.clipLength = clip.length;
    // Builders call isAborted(abortCtx); WriterAborted casts abortCtx back to the writer.
    ctx.isAborted = &WriterAborted;
    ctx.abortCtx = writer;
    return ctx;
}

} // namespace omfx
