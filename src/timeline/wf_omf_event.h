#pragma once
// One clip event on one mono track: what it keeps of the host's event record (with that
// channel's media file and gain) and its gain and pan automation.
#include <cstdint>

#include "timeline/event_record.h"
#include "timeline/host_records.h"
#include "timeline/lists.h"
#include "timeline/vary_values.h"

class CWfOmfEvent {
  public:
    // An event whose record is all zero and empty.
    CWfOmfEvent();
    // Keeps what CopyEventRecord copies; textsWhole() tells whether every text fitted its field.
    explicit CWfOmfEvent(const OMFEvent_tCS7& source);
    virtual ~CWfOmfEvent();
    CWfOmfEvent(const CWfOmfEvent&) = delete;
    CWfOmfEvent& operator=(const CWfOmfEvent&) = delete;

    EventRecord record;
    CMList<varyValues> gainPoints;
    CMList<varyValues> panPoints;

    bool textsWhole() const { return textsWhole_; }

    // Number of events alive in the process (for leak and double-destruction checks).
    static int64_t LiveInstances();

  private:
    bool textsWhole_ = true;
};
