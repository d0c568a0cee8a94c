// The deterministic switch, forwarded to the toolkit's clock and mob identifier hooks.
#include "win/test_hooks.h"

#include "toolkit/omf_determinism.h"

namespace omfx::win {
namespace {
// 2001-09-09 01:46:40 UTC: any fixed instant serves.
constexpr uint32_t kFixedSeconds = 1000000000u;
constexpr uint32_t kFirstMobIdMinor = 1;
} // namespace

void SetDeterministicForTesting(bool enable) {
    if (enable) {
        omfx::toolkit::SetFixedClock(kFixedSeconds);
        omfx::toolkit::SetNextMobIdMinor(kFirstMobIdMinor);
    } else {
        omfx::toolkit::RestoreDefaultClockAndIds();
    }
}

} // namespace omfx::win
