#pragma once
// The frame rates a composition's timecode can run at, and timecode texts.
#include <optional>
#include <string>
#include <vector>

#include "exact_time.h"

namespace omfexport {

struct FrameRate {
    std::string name;   // as given on the command line: "29.97df"
    int hundredths = 0; // for the library: 2997 stands for 30000/1001
    bool drop = false;
    Rat rate;         // frames per second
    int nominal = 25; // whole frames per second of the timecode
};

// The names of the supported rates, as the command line takes them.
const std::vector<std::string>& FrameRateNames();
// "23.976", "24", "25", "29.97", "29.97df", "30", "30df". Nothing for other texts.
std::optional<FrameRate> FrameRateFromName(const std::string& name);
// The supported non-drop rate equal to `rate`, if any (for a default taken from the file).
std::optional<FrameRate> FrameRateFromRate(const Rat& rate);

// "HH:MM:SS:FF" (";" before the frames for drop-frame) as a frame count. Nothing when the text
// is not a valid timecode at `rate`.
std::optional<unsigned> ParseTimecode(const std::string& text, const FrameRate& rate);
// A frame count as "HH:MM:SS:FF" (";" separators for drop-frame).
std::string TimecodeText(long long frames, const FrameRate& rate);

} // namespace omfexport
