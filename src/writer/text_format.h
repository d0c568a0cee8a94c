#pragma once
// printf-style formatting into a string of whatever length the text needs.
#include <string>

#if defined(__GNUC__) || defined(__clang__)
#define OMFX_WRITER_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define OMFX_WRITER_PRINTF(fmtIndex, firstArg)
#endif

namespace omfx {

std::string FormatText(const char* format, ...) OMFX_WRITER_PRINTF(1, 2);

} // namespace omfx
