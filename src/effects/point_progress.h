#pragma once
// Progress reports of the gain control-point loops: the stage switches to "Making Gain Control
// Points" for the loop and returns to "Making Composition Tracks" afterwards, with the
// composition stage's counters put back as they were before the first loop.
#include <cstdint>
#include <string>

#include "effects/build_context.h"

namespace omfx {

class PointLoopProgress {
  public:
    explicit PointLoopProgress(const BuildContext& ctx) : ctx_(ctx) {}

    // Starts a loop over `points` control points.
    void Begin(uint32_t points);
    // Reports point `index` (from 0) done; true when the user asked to stop.
    bool Step(int32_t index);
    // Ends the last loop of a clip, naming the clip again; true when the user asked to stop.
    bool End(const std::string& itemText);

  private:
    const BuildContext& ctx_;
    bool saved_ = false;
    uint32_t savedTotalBytes_ = 0;
    uint32_t savedByteCount_ = 0;
};

} // namespace omfx
