#pragma once
// What the effect and attribute builders read from the conversion run while a clip is placed,
// and where they report. The run owns everything referred to here.
#include <cstdint>

#include "toolkit/omf_toolkit.h"

class CProgressDlg;
class CWfOmfEvent;

namespace omfx {

struct BuildContext {
    omfHdl_t file = nullptr;
    CProgressDlg* progress = nullptr; // null: nothing is reported and no abort can be seen
    CWfOmfEvent* event = nullptr;     // the clip being placed; gain builders write back its gains
    omfRational_t videoEditRate{0, 1};
    omfRational_t audioEditRate{0, 1}; // the session's sample rate over 1
    bool dropFrame = false;
    const char* trackName = "";  // name of the channel track being filled
    uint32_t placementStart = 0; // timeline position + head trim - ramp-up length, in samples
    int64_t clipLength = 0;      // length of the clip being placed, in samples
    // Asks the run whether the user asked to stop.
    bool (*isAborted)(void* ctx) = nullptr;
    void* abortCtx = nullptr;

    bool Aborted() const { return isAborted != nullptr && isAborted(abortCtx); }
};

} // namespace omfx
