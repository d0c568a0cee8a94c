/*
 * Creates an empty track with zero gain over the fixed denominator, deletes its events on
 * destruction, and keeps a process-wide atomic count of live tracks.
 */
#include "timeline/wf_omf_track.h"

#include <atomic>
#include <cstring>

#include "timeline/wf_omf_event.h"

namespace {
std::atomic<int64_t> liveTracks{0};
}

CWfOmfTrack::CWfOmfTrack() : channelNumber(0), gain{0, omfx::kGainDenominator} {
    std::memset(name, 0, sizeof name);
    ++liveTracks;
}

CWfOmfTrack::~CWfOmfTrack() {
    for (CWfOmfEvent* event : events) {
        delete event;
    }
    events.Clear();
    --liveTracks;
}

int64_t CWfOmfTrack::LiveInstances() {
    return liveTracks.load();
}
