// On Windows the file calls are kernel32's own; only the free-space test hooks live here, and
// they do nothing because the real query cannot be intercepted.
#include "platform/win32_file.h"

bool omfxFakeFreeSpaceSupported() {
    return false;
}
void omfxSetFakeFreeSpace(uint64_t) {}
void omfxFailFreeSpaceQueries() {}
void omfxClearFakeFreeSpace() {}
