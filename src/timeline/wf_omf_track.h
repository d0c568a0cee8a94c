#pragma once
// One mono track: its events in the order received, its name, channel number and gain.
#include <cstdint>

#include "timeline/gain_rational.h"
#include "timeline/lists.h"

class CWfOmfEvent;

class CWfOmfTrack {
  public:
    CWfOmfTrack();
    // Destroys every event of the list (the track owns them), then releases the nodes.
    virtual ~CWfOmfTrack();
    CWfOmfTrack(const CWfOmfTrack&) = delete;
    CWfOmfTrack& operator=(const CWfOmfTrack&) = delete;

    CTList<CWfOmfEvent*> events;
    char name[256];         // null-terminated
    uint16_t channelNumber; // recorded only
    GainRational gain;      // numerator over 2^29

    // Number of tracks alive in the process (for leak and double-destruction checks).
    static int64_t LiveInstances();
};
