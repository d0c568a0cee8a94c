/*
 * Keeps a process-wide atomic count of live events: both constructors increment it, the destructor
 * decrements it, and LiveInstances reads it.
 */
#include "timeline/wf_omf_event.h"

#include <atomic>

namespace {
std::atomic<int64_t> liveEvents{0};
}

CWfOmfEvent::CWfOmfEvent() {
    ++liveEvents;
}

CWfOmfEvent::CWfOmfEvent(const OMFEvent_tCS7& source)
    : textsWhole_(omfx::CopyEventRecord(source, &record)) {
    ++liveEvents;
}

CWfOmfEvent::~CWfOmfEvent() {
    --liveEvents;
}

int64_t CWfOmfEvent::LiveInstances() {
    return liveEvents.load();
}
