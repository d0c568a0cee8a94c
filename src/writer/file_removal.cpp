#include "writer/file_removal.h"

#include "audio/file_access.h"
#include "platform/win32_file.h"

namespace omfx {

bool RemoveFileUtf8(const char* name) {
    if (name == nullptr || *name == '\0') {
        return false;
    }
#ifdef _WIN32
    // Files are created under their UTF-16 name; the 8-bit call would read the name in the
    // system code page and miss any name outside ASCII.
    char16_t wide[kNameBufferBytes];
    if (!Utf8ToUtf16(name, wide, kNameBufferBytes)) {
        return false;
    }
    return DeleteFileW(reinterpret_cast<LPCWSTR>(wide)) != FALSE;
#else
    return DeleteFileA(name) != FALSE;
#endif
}

} // namespace omfx
