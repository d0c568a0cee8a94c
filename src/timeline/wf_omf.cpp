/*
 * Builds and tears down the timeline root. The constructor zeroes the export settings and both
 * name buffers and allocates an empty outer list. The destructor passes each inner track list to
 * DestroyTrackGroup, which deletes that list's tracks (each track deletes its own events) and then
 * the list itself. After that the outer list is deleted.
 */
#include "timeline/wf_omf.h"

#include <cstdint>
#include <cstring>

#include "timeline/wf_omf_track.h"

CWfOmf::CWfOmf()
    : sampleRateNum(0), sampleRateDen(1), editRateNum(0), editRateDen(100), dropFrame(0),
      embedAudio(0), gainOption(0), timecodeStart(0), spareFlags{0, 0}, itemCount(0),
      trackLists(new CTList<CTList<CWfOmfTrack*>*>), progress(nullptr) {
    std::memset(compositionName, 0, sizeof compositionName);
    std::memset(outputPath, 0, sizeof outputPath);
}

CWfOmf::~CWfOmf() {
    if (trackLists != nullptr) {
        for (CTList<CWfOmfTrack*>* tracks : *trackLists) {
            omfx::DestroyTrackGroup(tracks);
        }
        delete trackLists;
        trackLists = nullptr;
    }
}

namespace omfx {

void DestroyTrackGroup(CTList<CWfOmfTrack*>* tracks) {
    if (tracks == nullptr) {
        return;
    }
    // The address of the track destroyed last, kept as a number once the track is gone.
    std::uintptr_t previous = 0;
    for (CWfOmfTrack* track : *tracks) {
        const auto address = reinterpret_cast<std::uintptr_t>(track);
        // The previous address is kept as a plain number, so the comparison never reads a track
        // that has already been deleted.
        if (track == nullptr || address == previous) {
            continue;
        }
        delete track;
        previous = address;
    }
    // The list's nodes are released only after the loop has finished walking them.
    delete tracks;
}

} // namespace omfx
