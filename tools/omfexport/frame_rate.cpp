/*
 * Holds the fixed table of supported timecode rates and converts between timecode text and frame
 * counts. Each rate carries its exact frames-per-second fraction, the hundredths value the library
 * takes, a drop flag and the nominal whole frames per second. Parsing and formatting count at the
 * nominal rate and, for drop-frame, skip two frame numbers per minute except each tenth.
 */
#include "frame_rate.h"

#include <cstdio>

namespace omfexport {

const std::vector<std::string>& FrameRateNames() {
    static const std::vector<std::string> names = {"23.976",  "24", "25",  "29.97",
                                                   "29.97df", "30", "30df"};
    return names;
}

std::optional<FrameRate> FrameRateFromName(const std::string& name) {
    if (name == "23.976")
        return FrameRate{name, 2398, false, Rat::Of(24000, 1001), 24};
    if (name == "24")
        return FrameRate{name, 2400, false, Rat::Of(24), 24};
    if (name == "25")
        return FrameRate{name, 2500, false, Rat::Of(25), 25};
    if (name == "29.97")
        return FrameRate{name, 2997, false, Rat::Of(30000, 1001), 30};
    if (name == "29.97df")
        return FrameRate{name, 2997, true, Rat::Of(30000, 1001), 30};
    if (name == "30")
        return FrameRate{name, 3000, false, Rat::Of(30), 30};
    if (name == "30df")
        return FrameRate{name, 3000, true, Rat::Of(30), 30};
    return std::nullopt;
}

// Only non-drop names are tried, so 30000/1001 yields "29.97"; equality compares reduced fractions
// exactly.
std::optional<FrameRate> FrameRateFromRate(const Rat& rate) {
    for (const char* name : {"23.976", "24", "25", "29.97", "30"}) {
        const std::optional<FrameRate> r = FrameRateFromName(name);
        if (r && r->rate == rate) {
            return r;
        }
    }
    return std::nullopt;
}

std::optional<unsigned> ParseTimecode(const std::string& text, const FrameRate& rate) {
    unsigned h = 0, m = 0, s = 0, f = 0;
    char sep[3] = {};
    int used = 0;
    // %n records the characters read, so any trailing text fails; each field takes at most two
    // digits.
    if (std::sscanf(text.c_str(), "%2u%c%2u%c%2u%c%2u%n", &h, &sep[0], &m, &sep[1], &s, &sep[2], &f,
                    &used) != 7 ||
        static_cast<size_t>(used) != text.size()) {
        return std::nullopt;
    }
    for (const char c : sep) {
        if (c != ':' && c != ';' && c != '.') {
            return std::nullopt;
        }
    }
    const unsigned fps = static_cast<unsigned>(rate.nominal);
    if (m > 59 || s > 59 || f >= fps) {
        return std::nullopt;
    }
    const unsigned minutes = h * 60 + m;
    // e.g. "00:01:00;02" at 29.97df: 60*30+2 = 1802, minus 2*(1-0), gives 1800.
    unsigned frames = (minutes * 60 + s) * fps + f;
    if (rate.drop) {
        // Frames 0 and 1 of every minute but each tenth are skipped.
        if (s == 0 && f < 2 && m % 10 != 0) {
            return std::nullopt;
        }
        frames -= 2 * (minutes - minutes / 10);
    }
    return frames;
}

std::string TimecodeText(long long frames, const FrameRate& rate) {
    const long long fps = rate.nominal;
    long long n = frames < 0 ? 0 : frames;
    if (rate.drop) {
        // Constants for nominal 30 fps, which both drop rates use: ten minutes hold 17982 frames,
        // the first minute 1800, each later one 1798; e.g. 1800 gains 2, giving 00:01:00;02.
        const long long tenMinutes = 17982;
        const long long blocks = n / tenMinutes;
        long long r = n % tenMinutes;
        if (r >= 1800) {
            r += 2 + 2 * ((r - 1800) / 1798);
        }
        n = blocks * 18000 + r;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld%c%02lld", n / (fps * 3600),
                  n / (fps * 60) % 60, n / fps % 60, rate.drop ? ';' : ':', n % fps);
    return text;
}

} // namespace omfexport
