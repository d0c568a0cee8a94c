// Peak resident memory and wall time of the running process, for the benchmark programs.
#pragma once

#include <chrono>
#include <cstdint>
#include <sys/resource.h>

namespace omfx::bench {

// Peak resident set size of this process so far, in bytes.
inline uint64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024u; // Linux reports KiB
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace omfx::bench
