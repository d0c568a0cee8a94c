/*
 * Deletes a file named by a UTF-8 path, widening it to UTF-16 on Windows; false on a null path or
 * failed conversion.
 */
#include "toolkit/tk_remove_file.h"

#include "audio/file_access.h"
#include "platform/win32_file.h"

namespace omfx::tk {

bool RemoveFileUtf8(const char* utf8Path) {
    if (utf8Path == nullptr) {
        return false;
    }
#ifdef _WIN32
    // The wchar_t buffer is passed to the converter as char16_t, so the two types must be the same
    // size.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    wchar_t wide[kNameBufferBytes];
    if (!Utf8ToUtf16(utf8Path, reinterpret_cast<char16_t*>(wide), kNameBufferBytes)) {
        return false;
    }
    return DeleteFileW(wide) != FALSE;
#else
    return DeleteFileA(utf8Path) != FALSE;
#endif
}

} // namespace omfx::tk
