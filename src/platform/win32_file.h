// The Win32 file calls the library makes, on every platform.
//
// On Windows this is <windows.h> and the calls go to kernel32. Elsewhere the same subset is
// declared here and implemented over POSIX (win32_file_posix.cpp) with Win32 semantics and
// Win32 error codes, so the rest of the library is written once against the Win32 interface.
//
// How the POSIX layer maps names (the same mapping a Windows emulator applies to its Z: drive):
//   - "\\?\" at the start is dropped (long-path prefix); any other name starting with two
//     backslashes is a network name and fails with ERROR_BAD_NETPATH;
//   - every '\' becomes '/';
//   - a leading "Z:" (either case) is dropped: Z: is the Unix root, so "Z:\tmp\a.aif" is
//     "/tmp/a.aif"; a bare "Z:" names the root "/";
//   - any other drive letter ("C:...") fails with ERROR_PATH_NOT_FOUND;
//   - everything else is used as it stands (relative names are relative to the working folder).
// Wide names are UTF-16; 8-bit ("A") names are taken as UTF-8.
//
// Other POSIX-layer facts:
//   - a file handle is the descriptor + 1; every descriptor is opened close-on-exec;
//   - share modes are accepted and not enforced (POSIX has no mandatory share locks);
//   - only regular files open; folders, pipes and devices fail with ERROR_ACCESS_DENIED;
//   - the last error is per thread, as on Windows.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else

using HANDLE = void*;
using DWORD = uint32_t; // 32 bits, as on Windows (not unsigned long)
using BOOL = int;
using LONG = int32_t;
using CHAR = char;
using WCHAR = char16_t; // UTF-16 code unit (wchar_t is 32 bits here)
using LPCWSTR = const WCHAR*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPOVERLAPPED = OVERLAPPED*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD MAX_PATH = 260;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
// Share modes.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
// Attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// SetFilePointer move methods.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
// MoveFileExW flags.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;

// Error codes (the Win32 values).
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    uint64_t QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);
// With `distanceHigh` null the distance is a signed 32-bit value and a resulting position at or
// beyond 4 GiB fails (ERROR_INVALID_PARAMETER); with it, the 64-bit distance is
// (high << 32) | low and the new position's high half is written back.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
BOOL CloseHandle(HANDLE object);
DWORD GetLastError();
void SetLastError(DWORD error);
// Wildcards '*' and '?' are allowed in the last component only.
HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData);
BOOL FindClose(HANDLE find);
BOOL DeleteFileA(LPCSTR fileName);
// Renames a file within its file system. Without MOVEFILE_REPLACE_EXISTING an existing target
// fails with ERROR_ALREADY_EXISTS and is left alone; with it, the target is replaced in one step.
// A folder at either name fails with ERROR_ACCESS_DENIED.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
// The volume serial number is the file's device number folded to 32 bits, the file index its
// inode number; together they name the file whatever path reaches it.
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
// Any argument may be null. A null folder asks about the working folder.
BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes,
                         PULARGE_INTEGER totalNumberOfFreeBytes);

#endif // _WIN32

// Test hooks for the free-space query. While a fake is set, every GetDiskFreeSpaceExA call
// succeeds (whatever drive it names) and reports `freeBytes` free, both in total and to the
// caller, on a disk of twice that size; or, after omfxFailFreeSpaceQueries, every call fails with
// ERROR_PATH_NOT_FOUND. omfxClearFakeFreeSpace returns to the real query. The hooks work in the
// POSIX layer only; on Windows they do nothing and omfxFakeFreeSpaceSupported returns false.
bool omfxFakeFreeSpaceSupported();
void omfxSetFakeFreeSpace(uint64_t freeBytes);
void omfxFailFreeSpaceQueries();
void omfxClearFakeFreeSpace();

// Test hooks for injected file faults. omfxFailNthFileCall makes the n-th call (1-based, counted
// from the hook's last reset) of one kind fail as a failing disk would: CreateFileW returns
// INVALID_HANDLE_VALUE (ERROR_ACCESS_DENIED), ReadFile and WriteFile return FALSE having moved
// nothing (ERROR_READ_FAULT, ERROR_WRITE_FAULT), SetFilePointer returns INVALID_SET_FILE_POINTER
// (ERROR_GEN_FAILURE), CloseHandle releases the handle and returns FALSE (ERROR_WRITE_FAULT, a
// late write error), MoveFileExW returns FALSE and moves nothing (ERROR_ACCESS_DENIED). Only
// file handles count: search handles do not. omfxResetFileFaults clears the fault and the
// counts; omfxFileCallCount gives the calls of a kind since then. POSIX layer only: on Windows
// the hooks do nothing, the counts stay 0 and omfxFileFaultsSupported returns false.
enum class OmfxFileCall { Open, Read, Write, Seek, Close, Move };
constexpr int kOmfxFileCallKinds = 6;
bool omfxFileFaultsSupported();
void omfxFailNthFileCall(OmfxFileCall call, uint64_t n);
uint64_t omfxFileCallCount(OmfxFileCall call);
void omfxResetFileFaults();
