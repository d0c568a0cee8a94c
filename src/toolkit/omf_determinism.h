#pragma once
// Where the toolkit takes the current time and new mob identifiers from, with hooks that let tests
// make both repeatable, so that the same calls write a byte-identical file.
//
// By default the clock is the system's UTC clock (seconds since 1970) and the mob identifier
// minors come from a process-wide counter that starts at a value drawn once per process and grows
// by one for each new mob. A mob identifier is {prefix, major, minor}: the prefix is the product
// identifier given to omfsBeginSession (0xFFFFFFFF when that is 0), the major is the mob's creation
// time in seconds and the minor the next counter value.
//
// The clock feeds omfsGetDateTime, mob creation and modification times, mob identifier majors, the
// identification date and the header's last-modified time.
//
// Not thread-safe, like the rest of the toolkit: set the hooks before the calls they should affect.
#include <cstdint>

namespace omfx::toolkit {

// The clock: returns seconds since 1970-01-01 UTC.
using ClockFn = uint32_t (*)(void* context);

// Every later time reading returns `seconds`.
void SetFixedClock(uint32_t seconds);
// Every later time reading calls `clock` with `context`.
void SetClock(ClockFn clock, void* context);
// The next mob identifier minor will be `next`; each new mob takes the following value.
void SetNextMobIdMinor(uint32_t next);
// Back to the system clock and a freshly drawn counter start.
void RestoreDefaultClockAndIds();

// The current time in seconds since 1970 from the active clock.
uint32_t CurrentTimeSeconds();
// The next mob identifier minor (never 0).
uint32_t TakeMobIdMinor();

} // namespace omfx::toolkit
