/*
 * Formats in two passes when the text does not fit a 256-byte stack buffer.
 */
#include "writer/text_format.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace omfx {

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf consumes `args`, so the second pass needs its own copy.
    va_copy(again, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (needed < 0) {
        va_end(again);
        return text;
    }
    // needed excludes the terminator. A 300-character result, for example, takes the else branch
    // with a 301-byte vector.
    if (static_cast<std::size_t>(needed) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(needed));
    } else {
        std::vector<char> large(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text.assign(large.data(), static_cast<std::size_t>(needed));
    }
    va_end(again);
    return text;
}

} // namespace omfx
