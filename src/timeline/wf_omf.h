#pragma once
// The timeline root: the export settings and the owner of every track list, track and event.
#include <cstdint>
#include <string>

#include "timeline/lists.h"

class CWfOmfTrack;
class CProgressDlg;

class CWfOmf {
  public:
    // Settings zero, names empty, an empty list of track lists.
    CWfOmf();
    // For each track list in order: destroys each track (skipping null entries and an entry
    // equal to the track destroyed just before it), then the list; then the outer list.
    virtual ~CWfOmf();
    CWfOmf(const CWfOmf&) = delete;
    CWfOmf& operator=(const CWfOmf&) = delete;

    uint32_t sampleRateNum;
    int16_t sampleRateDen;     // 1
    uint16_t editRateNum;      // video edit rate from the frame rate
    int16_t editRateDen;       // 100, or 1001 for the three NTSC rates
    int32_t dropFrame;         // 0/1
    int32_t embedAudio;        // 0/1
    int32_t gainOption;        // 0/1
    uint32_t timecodeStart;    // frames at the frame rate
    char compositionName[256]; // null-terminated
    char outputPath[256];      // null-terminated
    int32_t spareFlags[2];     // not the spare flag, then the spare flag; never read
    int32_t itemCount;         // sizes progress only
    std::string mediaPrefix;   // folder (and name prefix) of temporary media files
    CTList<CTList<CWfOmfTrack*>*>* trackLists;
    CProgressDlg* progress; // not owned
};

namespace omfx {

// Destroys the tracks of one track list as the root's destructor does, then the list itself.
// A null list is ignored.
void DestroyTrackGroup(CTList<CWfOmfTrack*>* tracks);

} // namespace omfx
