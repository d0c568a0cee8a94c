#pragma once
// The writer's private state: what outlives one phase of the run.
#include <cstdint>

#include "timeline/wf_omf_track_list.h"
#include "toolkit/omf_toolkit.h"

class COMFFormatPrivate : public IWfOmfTrackList {
  public:
    COMFFormatPrivate() = default;
    ~COMFFormatPrivate() override = default;
    COMFFormatPrivate(const COMFFormatPrivate&) = delete;
    COMFFormatPrivate& operator=(const COMFFormatPrivate&) = delete;

    uint32_t signature = 0xABCD4650u;
    omfFileRev_t fileRevision = kOmfRev2x;
    omfHdl_t file = nullptr; // the output file while it is open
};
