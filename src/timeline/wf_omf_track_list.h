#pragma once
// The session's list of mono tracks, in the order the host finished them.
#include "timeline/lists.h"

class CWfOmfTrack;

class IWfOmfTrackList {
  public:
    virtual ~IWfOmfTrackList() = default;

  protected:
    IWfOmfTrackList() = default;
};

class CWfOmfTrackList : public IWfOmfTrackList {
  public:
    CWfOmfTrackList();
    // Releases the inner list's nodes (not the tracks) when the list is still held.
    ~CWfOmfTrackList() override;
    CWfOmfTrackList(const CWfOmfTrackList&) = delete;
    CWfOmfTrackList& operator=(const CWfOmfTrackList&) = delete;

    // Null once the list has been handed to the timeline root.
    CTList<CWfOmfTrack*>* tracks;
};
