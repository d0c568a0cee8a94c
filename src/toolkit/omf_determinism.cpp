#include "toolkit/omf_determinism.h"

#include <chrono>
#include <random>

namespace omfx::toolkit {

namespace {

uint32_t SystemClock(void*) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    if (seconds <= 0) {
        return 0;
    }
    return seconds > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(seconds);
}

uint32_t FixedClock(void* context) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context));
}

// Minors stay below 2^31 so that they read back as positive 32-bit numbers everywhere.
constexpr uint32_t kMinorMask = 0x7FFFFFFFu;

uint32_t DrawCounterStart() {
    // A start that differs between processes keeps identifiers made in the same second by two
    // runs apart; the counter then guarantees uniqueness within the process.
    std::random_device device;
    uint32_t start = 0;
    try {
        start = device();
    } catch (...) {
        start = 0;
    }
    start ^= static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() &
                                   0xFFFFFFFF);
    // Leave room below 2^31 for a long run of new mobs before wrapping.
    start &= 0x3FFFFFFFu;
    return start == 0 ? 1 : start;
}

struct State {
    ClockFn clock = SystemClock;
    void* context = nullptr;
    bool counterDrawn = false;
    uint32_t nextMinor = 0;
};

State& Current() {
    static State state;
    return state;
}

} // namespace

void SetFixedClock(uint32_t seconds) {
    Current().clock = FixedClock;
    Current().context = reinterpret_cast<void*>(static_cast<uintptr_t>(seconds));
}

void SetClock(ClockFn clock, void* context) {
    Current().clock = clock != nullptr ? clock : SystemClock;
    Current().context = clock != nullptr ? context : nullptr;
}

void SetNextMobIdMinor(uint32_t next) {
    Current().counterDrawn = true;
    Current().nextMinor = next & kMinorMask;
}

void RestoreDefaultClockAndIds() {
    Current() = State{};
}

uint32_t CurrentTimeSeconds() {
    return Current().clock(Current().context);
}

uint32_t TakeMobIdMinor() {
    State& s = Current();
    if (!s.counterDrawn) {
        s.nextMinor = DrawCounterStart();
        s.counterDrawn = true;
    }
    if (s.nextMinor == 0) {
        s.nextMinor = 1;
    }
    const uint32_t minor = s.nextMinor;
    s.nextMinor = (s.nextMinor + 1) & kMinorMask;
    return minor;
}

} // namespace omfx::toolkit
