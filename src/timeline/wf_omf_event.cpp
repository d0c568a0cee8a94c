#include "timeline/wf_omf_event.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<int64_t> liveEvents{0};
}

CWfOmfEvent::CWfOmfEvent() {
    std::memset(&record, 0, sizeof record);
    ++liveEvents;
}

CWfOmfEvent::CWfOmfEvent(const OMFEvent_tCS7& source) {
    std::memset(&record, 0, sizeof record);
    std::memcpy(&record, &source, kEventRecordCopySize);
    ++liveEvents;
}

CWfOmfEvent::~CWfOmfEvent() {
    --liveEvents;
}

int64_t CWfOmfEvent::LiveInstances() {
    return liveEvents.load();
}
