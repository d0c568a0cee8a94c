#pragma once
// One clip event on one mono track: a per-channel copy of the host's event record (read with
// the record's layout) and its gain and pan automation.
#include <cstdint>

#include "timeline/host_records.h"
#include "timeline/lists.h"
#include "timeline/vary_values.h"

class CWfOmfEvent {
  public:
    // An event whose record is all zero.
    CWfOmfEvent();
    // Copies the record's first kEventRecordCopySize bytes; the rest of `record` (the trailing
    // reserved bytes and both point handles) stays zero.
    explicit CWfOmfEvent(const OMFEvent_tCS7& source);
    virtual ~CWfOmfEvent();
    CWfOmfEvent(const CWfOmfEvent&) = delete;
    CWfOmfEvent& operator=(const CWfOmfEvent&) = delete;

    OMFEvent_tCS7 record;
    CMList<varyValues> gainPoints;
    CMList<varyValues> panPoints;

    // Number of events alive in the process (for leak and double-destruction checks).
    static int64_t LiveInstances();
};
