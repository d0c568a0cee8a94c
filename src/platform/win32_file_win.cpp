// On Windows the file calls are kernel32's own; only the free-space test hooks live here, and
// they do nothing because the real query cannot be intercepted; so do the file-fault hooks.
#include "platform/win32_file.h"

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
