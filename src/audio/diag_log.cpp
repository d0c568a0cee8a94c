// Diagnostic log lines, numbered process-wide.
#include "audio/diag_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Line counter; relaxed ordering is enough because only distinct numbers are needed, not ordering
// against other memory.
std::atomic<uint32_t> gSequence{0};
std::atomic<LogSink> gSink{nullptr};
// Stored before the sink in SetLogSink, so a thread that loads the new sink and then this context
// sees the context stored with that sink or a later one.
std::atomic<void*> gSinkCtx{nullptr};

void DefaultSink(const char* line) {
#ifdef _WIN32
    OutputDebugStringA(line);
#else
    (void)line;
#endif
}

// vsnprintf into `buf`, never failing: an encoding error leaves an empty text.
void FormatBounded(char* buf, size_t size, const char* fmt, va_list args) {
    // A null format also gives an empty message, so a line never carries uninitialised buffer
    // contents.
    if (fmt == nullptr || vsnprintf(buf, size, fmt, args) < 0)
        buf[0] = '\0';
}

} // namespace

void WriteLog(const char* fmt, ...) {
    char message[kLogLineChars];
    va_list args;
    va_start(args, fmt);
    FormatBounded(message, sizeof message, fmt, args);
    va_end(args);

    // The number is taken after formatting, so the counter grows by one per line whatever the
    // message holds.
    const uint32_t seq = gSequence.fetch_add(1, std::memory_order_relaxed);
    char line[kLogLineChars];
    // Prefix and message share one 4096-byte buffer, so a long message is cut to whatever fits
    // after the prefix.
    if (snprintf(line, sizeof line, "%u: <RUrov Omf> %s", seq, message) < 0)
        line[0] = '\0';

    const LogSink sink = gSink.load(std::memory_order_acquire);
    if (sink != nullptr)
        sink(line, gSinkCtx.load(std::memory_order_acquire));
    else
        DefaultSink(line);
}

int WriteLogf(const char* fmt, ...) {
    char message[kLogLineChars];
    va_list args;
    va_start(args, fmt);
    FormatBounded(message, sizeof message, fmt, args);
    va_end(args);
    // Passing the text as the argument of "%s" keeps any % signs in it from being read as
    // conversions a second time.
    WriteLog("%s", message);
    return 0;
}

void SetLogSink(LogSink sink, void* ctx) {
    gSinkCtx.store(ctx, std::memory_order_release);
    gSink.store(sink, std::memory_order_release);
}

uint32_t LogSequenceForTesting() {
    return gSequence.load(std::memory_order_relaxed);
}

void ResetLogSequenceForTesting() {
    gSequence.store(0, std::memory_order_relaxed);
}
