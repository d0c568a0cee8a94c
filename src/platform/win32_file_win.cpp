// On Windows the file calls are kernel32's own. Here are the copy between two files, which goes
// through memory in large positioned reads and writes, and the free-space test hooks, which do
// nothing because the real query cannot be intercepted; so do the file-fault hooks.
#include "platform/win32_file.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Bytes per read and write of a copy.
constexpr DWORD kCopyBufferBytes = DWORD{1} << 18;

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

} // namespace

BOOL omfxCopyFileRange(HANDLE from, uint64_t fromOffset, HANDLE to, uint64_t toOffset, DWORD bytes,
                       LPDWORD copied, bool* readFailed) {
    *copied = 0;
    *readFailed = false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyBufferBytes]);
    if (!buffer) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    while (*copied < bytes) {
        OVERLAPPED readAt = At(fromOffset + *copied);
        DWORD got = 0;
        if (!ReadFile(from, buffer.get(), std::min(bytes - *copied, kCopyBufferBytes), &got,
                      &readAt)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            *readFailed = true;
            return FALSE;
        }
        if (got == 0)
            break; // the end of `from`
        OVERLAPPED writeAt = At(toOffset + *copied);
        DWORD written = 0;
        if (!WriteFile(to, buffer.get(), got, &written, &writeAt))
            return FALSE;
        if (written != got) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        *copied += got;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

bool omfxFakeFreeSpaceSupported() {
    return false;
}
void omfxSetFakeFreeSpace(uint64_t) {}
void omfxFailFreeSpaceQueries() {}
void omfxClearFakeFreeSpace() {}

bool omfxFileFaultsSupported() {
    return false;
}
void omfxFailNthFileCall(OmfxFileCall, uint64_t) {}
uint64_t omfxFileCallCount(OmfxFileCall) {
    return 0;
}
void omfxResetFileFaults() {}
