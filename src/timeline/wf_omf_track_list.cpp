#include "timeline/wf_omf_track_list.h"

CWfOmfTrackList::CWfOmfTrackList() : tracks(new CTList<CWfOmfTrack*>) {}

CWfOmfTrackList::~CWfOmfTrackList() {
    delete tracks; // nodes only: the tracks belong to whoever took them
    tracks = nullptr;
}
