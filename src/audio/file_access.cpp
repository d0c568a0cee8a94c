// UTF-8 names converted to UTF-16 and opened through the wide Win32 call; the free-space test.
#include "audio/file_access.h"

#include <cstring>

namespace {

// Trailing bytes after a lead byte, by lead byte.
int TrailingBytes(uint8_t lead) {
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// What a sequence's shifted byte sum exceeds its value by, by number of trailing bytes.
constexpr uint32_t kSequenceOffset[4] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u};

// Whether the `length`-byte sequence at `s` is legal UTF-8.
bool LegalSequence(const uint8_t* s, int length) {
    const uint8_t lead = s[0];
    if (length > 4 || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4)
        return false;
    for (int i = 1; i < length; ++i) {
        if (s[i] < 0x80 || s[i] > 0xBF)
            return false;
    }
    if (length > 1) {
        const uint8_t second = s[1];
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return false;
    }
    return true;
}

constexpr char16_t kReplacement = 0xFFFD;

// Converts a name for the wide call. Refuses (with the last error set) what cannot be opened
// faithfully: a null name, one of kNameBufferBytes bytes or more, and one that is not whole,
// valid UTF-8 (opening a shortened name could reach a different file).
bool WideName(const char* utf8, char16_t (&wide)[kNameBufferBytes]) {
    if (utf8 == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (strnlen(utf8, kNameBufferBytes) >= kNameBufferBytes) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (!Utf8ToUtf16(utf8, wide, kNameBufferBytes)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

} // namespace

bool Utf8ToUtf16(const char* utf8, char16_t* out, size_t outUnits) {
    if (out == nullptr || outUnits == 0)
        return utf8 == nullptr || utf8[0] == '\0';
    out[0] = 0;
    if (utf8 == nullptr)
        return true;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8);
    const size_t length = strlen(utf8);
    size_t in = 0;
    size_t used = 0;
    const size_t room = outUnits - 1; // the terminator always fits
    while (in < length) {
        const int trailing = TrailingBytes(s[in]);
        if (length - in < static_cast<size_t>(trailing) + 1)
            return false; // sequence cut short by the end of the text
        if (!LegalSequence(s + in, trailing + 1))
            return false;
        uint32_t value = 0;
        for (int i = 0; i <= trailing; ++i)
            value = (value << 6) + s[in + i];
        value -= kSequenceOffset[trailing];

        char16_t units[2];
        size_t count = 1;
        if (value <= 0xFFFF) {
            units[0] =
                (value >= 0xD800 && value <= 0xDFFF) ? kReplacement : static_cast<char16_t>(value);
        } else if (value > 0x10FFFF) {
            units[0] = kReplacement;
        } else {
            value -= 0x10000;
            units[0] = static_cast<char16_t>(0xD800 + (value >> 10));
            units[1] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
            count = 2;
        }
        if (room - used < count)
            return false;
        for (size_t i = 0; i < count; ++i)
            out[used++] = units[i];
        out[used] = 0;
        in += static_cast<size_t>(trailing) + 1;
    }
    return true;
}

HANDLE OpenExistingFile(const char* utf8) {
    char16_t wide[kNameBufferBytes];
    if (!WideName(utf8, wide))
        return INVALID_HANDLE_VALUE;
    return CreateFileW(reinterpret_cast<LPCWSTR>(wide), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CreateNewFile(const char* utf8) {
    char16_t wide[kNameBufferBytes];
    if (!WideName(utf8, wide))
        return INVALID_HANDLE_VALUE;
    return CreateFileW(reinterpret_cast<LPCWSTR>(wide), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool MoveFileUtf8(const char* from, const char* to, bool replace) {
    char16_t wideFrom[kNameBufferBytes];
    char16_t wideTo[kNameBufferBytes];
    if (!WideName(from, wideFrom) || !WideName(to, wideTo))
        return false;
    return MoveFileExW(reinterpret_cast<LPCWSTR>(wideFrom), reinterpret_cast<LPCWSTR>(wideTo),
                       replace ? MOVEFILE_REPLACE_EXISTING : 0) != FALSE;
}

bool GetFileIdentity(const char* utf8, FileIdentity* out) {
    HANDLE file = OpenExistingFile(utf8);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL got = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!got)
        return false;
    out->volume = info.dwVolumeSerialNumber;
    out->index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

bool NameInUse(const char* utf8) {
    HANDLE file = OpenExistingFile(utf8);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

int FreeDiskSpaceSuffices(uint64_t needed, const char* path) {
    if (path == nullptr || path[0] == '\0')
        return 1;
    const char* colon = strchr(path, ':');
    if (colon == nullptr)
        return 1;
    const size_t prefix = static_cast<size_t>(colon - path) + 1;
    if (prefix >= kDrivePrefixChars)
        return 1; // no drive has such a name: room cannot be judged
    char drive[kDrivePrefixChars];
    memcpy(drive, path, prefix);
    drive[prefix] = '\0';

    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER totalFree{};
    if (!GetDiskFreeSpaceExA(drive, &available, &total, &totalFree))
        return 1;
    // A need so large that the reserve overflows can never be met.
    if (needed > UINT64_MAX - kFreeSpaceReserve)
        return 0;
    return totalFree.QuadPart >= needed + kFreeSpaceReserve ? 1 : 0;
}
