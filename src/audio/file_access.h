// File names and file access: UTF-8 names from the host, opened through the wide Win32 calls, and
// the free-disk-space test applied before referenced media are described.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32_file.h"

// Names are converted in buffers of this many bytes / UTF-16 units, terminator included; a name of
// kNameBufferBytes bytes or more is refused.
constexpr size_t kNameBufferBytes = 4000;
// Free space that must remain on a drive beyond what is needed.
constexpr uint64_t kFreeSpaceReserve = 100000;
// Longest drive prefix ("D:") the free-space test hands to the query, terminator included.
constexpr size_t kDrivePrefixChars = 4096;

// Converts the UTF-8 text `utf8` (up to its terminating zero) to UTF-16 in `out`, which has room
// for `outUnits` units. Conversion stops at an illegal sequence, at a sequence cut short by the
// end of the text, or when the next unit (or surrogate pair) and the terminator would not fit.
// Surrogate code points and values above U+10FFFF become U+FFFD. The converted part is always
// zero-terminated (when outUnits > 0). Returns true when the whole text was converted.
bool Utf8ToUtf16(const char* utf8, char16_t* out, size_t outUnits);

// Opens an existing file for reading (share read, write and delete). Returns the handle, or
// INVALID_HANDLE_VALUE with the last error set. A name that is not whole, valid UTF-8 is refused
// with ERROR_INVALID_NAME rather than opened under a shortened name; a name of 4000 bytes or more
// with ERROR_FILENAME_EXCED_RANGE; a null name with ERROR_INVALID_PARAMETER.
HANDLE OpenExistingFile(const char* utf8);
// Creates or truncates a file for reading and writing (share read and write). Returns the handle
// or INVALID_HANDLE_VALUE; names are refused as by OpenExistingFile.
HANDLE CreateNewFile(const char* utf8);

// Renames the file `from` to `to` (UTF-8 names on one volume). With `replace` an existing `to` is
// replaced in one step; without it an existing `to` is left alone and the call fails. Names are
// refused as by OpenExistingFile. Returns true when the file has its new name.
bool MoveFileUtf8(const char* from, const char* to, bool replace);

// What names a file whatever path reaches it: its volume and its index on that volume.
struct FileIdentity {
    uint32_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the existing file `utf8`; false when it cannot be opened for reading.
bool GetFileIdentity(const char* utf8, FileIdentity* out);
// Whether something exists under the name `utf8`, or may: only a name that is plainly absent
// (file or path not found) is free.
bool NameInUse(const char* utf8);

// Returns 1 when the drive of `path` has at least `needed` + 100000 free bytes, or when that
// cannot be judged (no path, no ':' in it, a drive prefix too long to be a drive, or a failed
// query); 0 when the drive is too full. The drive is the path up to and including its first ':'.
int FreeDiskSpaceSuffices(uint64_t needed, const char* path);
