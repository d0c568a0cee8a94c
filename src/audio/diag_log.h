// Diagnostic log: numbered lines about failures the user cannot act on, for the developers.
//
// Every line is "<n>: <RUrov Omf> <message>", where <n> is a process-wide counter that starts at 0
// and grows by one per line. A line is formatted into a 4096-character buffer; a longer line is
// cut at 4095 characters. Writing a line never fails and changes nothing but the counter.
//
// Lines go to the installed sink. With none installed they go to the debugger output on Windows
// and nowhere elsewhere. The library reads no environment to decide this.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
#define OMFX_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define OMFX_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

// Size of the line buffer, terminating zero included.
constexpr size_t kLogLineChars = 4096;

// Formats the prefix and the message and emits them as one line.
void WriteLog(const char* fmt, ...) OMFX_PRINTF_FORMAT(1, 2);
// Formats the message, then writes it with WriteLog("%s", message). Returns 0.
int WriteLogf(const char* fmt, ...) OMFX_PRINTF_FORMAT(1, 2);

// Receives each finished line (without a trailing newline of its own; the message's own "\n", if
// any, is kept). `line` is valid only during the call.
using LogSink = void (*)(const char* line, void* ctx);
// Installs `sink` (null restores the default) with the context passed back to it.
void SetLogSink(LogSink sink, void* ctx);

uint32_t LogSequenceForTesting();
void ResetLogSequenceForTesting();
