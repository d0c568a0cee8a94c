// The Win32 file calls over POSIX. See win32_file.h for the name mapping and the handle scheme.
#include "platform/win32_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Each thread keeps its own last error, as on Windows: every call below sets it, and GetLastError
// reads only the calling thread's value.
thread_local DWORD tLastError = ERROR_SUCCESS;

// Maps errno to the nearest Win32 error. 0 gives success, and any errno not listed gives
// ERROR_GEN_FAILURE. EISDIR and ENXIO count as access denied, which is how folders and devices are
// refused.
DWORD ErrorFromErrno(int e) {
    switch (e) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENXIO:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case ELOOP:
        return ERROR_INVALID_NAME;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// A descriptor that exists but was not opened for the asked direction fails with EBADF; Win32
// calls that access denied.
DWORD IoError(int e, int fd) {
    // F_GETFD succeeds only on an open descriptor, so EBADF from a live one means the wrong
    // direction, for example a write through a read-only handle. A closed descriptor stays
    // ERROR_INVALID_HANDLE.
    if (e == EBADF && fcntl(fd, F_GETFD) != -1)
        return ERROR_ACCESS_DENIED;
    return ErrorFromErrno(e);
}

// Records the error for GetLastError and returns the Win32 failure value, so callers can return it
// directly.
BOOL Fail(DWORD error) {
    tLastError = error;
    return FALSE;
}

HANDLE FailHandle(DWORD error) {
    tLastError = error;
    return INVALID_HANDLE_VALUE;
}

// --- injected faults ---------------------------------------------------------------------------

std::atomic<uint64_t> gCallCounts[kOmfxFileCallKinds];
// -1 means no fault is armed; otherwise this holds the OmfxFileCall index whose call should fail.
std::atomic<int> gFaultKind{-1};
// The 1-based call number, within gFaultKind's kind, that fails.
std::atomic<uint64_t> gFaultAt{0};

// Counts one call of `call`; true when it is the one to fail.
bool InjectFault(OmfxFileCall call) {
    const auto kind = static_cast<int>(call);
    // fetch_add returns the count before the increment, so the first call after a reset is n = 1.
    // With omfxFailNthFileCall(Read, 3), the third ReadFile fails. Calls are counted even when
    // nothing is armed.
    const uint64_t n = gCallCounts[kind].fetch_add(1) + 1;
    return gFaultKind.load() == kind && gFaultAt.load() == n;
}

// --- names -------------------------------------------------------------------------------------

// UTF-16 to UTF-8; false for an unpaired surrogate.
bool WideToUtf8(LPCWSTR in, std::string* out) {
    // Decodes each UTF-16 unit to a code point, joining a high surrogate with the low one after
    // it, and encodes that in one to four UTF-8 bytes.
    out->clear();
    for (size_t i = 0; in[i] != 0; ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // Reading in[i + 1] stays in bounds: a high surrogate just before the terminator reads
            // the 0, which fails the low-surrogate test.
            const uint32_t lo = in[i + 1];
            if (lo < 0xDC00 || lo > 0xDFFF)
                return false;
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        // Byte count by range: below 0x80 one, below 0x800 two, below 0x10000 three, else four.
        // Example: U+00E9 becomes C3 A9 (0xC0 | 3, 0x80 | 0x29).
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (c >> 6)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (c >> 12)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (c >> 18)));
            out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Maps a Windows-style name to a POSIX path. Returns ERROR_SUCCESS or the error to report.
DWORD MapName(std::string name, std::string* path) {
    // rfind(x, 0) == 0 is a prefix test. The long-path prefix is checked first so it is not taken
    // for a network name. Example: "\\?\Z:\tmp\a" becomes "Z:\tmp\a", then "\tmp\a", then
    // "/tmp/a".
    if (name.rfind("\\\\?\\", 0) == 0)
        name.erase(0, 4);
    else if (name.rfind("\\\\", 0) == 0)
        return ERROR_BAD_NETPATH;
    // Only ASCII letters followed by ':' count as a drive, so a name like "1:x" is used as it
    // stands.
    if (name.size() >= 2 && name[1] == ':' && IsDriveLetter(name[0])) {
        if (name[0] != 'Z' && name[0] != 'z')
            return ERROR_PATH_NOT_FOUND;
        name.erase(0, 2);
        if (name.empty())
            name.assign(1, '/'); // "Z:" alone is the root
    }
    // An empty name, or one that becomes empty such as a bare "\\?\", names nothing.
    if (name.empty())
        return ERROR_PATH_NOT_FOUND;
    // Backslashes are converted after the drive is stripped; forward slashes already present pass
    // through unchanged.
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    *path = std::move(name);
    return ERROR_SUCCESS;
}

// ENOENT names a missing file when the containing folder exists, else a missing path.
DWORD ErrorForMissing(const std::string& path) {
    // Example: a missing "/tmp/x/a.aif" is a missing file when /tmp/x is a folder, else a missing
    // path. A name with no slash lives in the working folder, so it is always a missing file.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ERROR_FILE_NOT_FOUND;
    const std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

DWORD ErrorForPath(int e, const std::string& path) {
    return e == ENOENT ? ErrorForMissing(path) : ErrorFromErrno(e);
}

// --- handles -----------------------------------------------------------------------------------

HANDLE HandleFromFd(int fd) {
    // Descriptor 0 becomes handle 1, so a handle is never null and never equals
    // INVALID_HANDLE_VALUE.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
}

// The descriptor of a file handle, or -1 when the value cannot be one.
int FdFromHandle(HANDLE h) {
    // Rejects null, INVALID_HANDLE_VALUE (negative) and search handles, which start at 2^40, above
    // INT_MAX.
    const intptr_t v = reinterpret_cast<intptr_t>(h);
    if (v < 1 || v > INT_MAX)
        return -1;
    return static_cast<int>(v - 1);
}

// Search handles live in their own range, far above any descriptor + 1.
constexpr intptr_t kFindHandleBase = intptr_t{1} << 40;

// One open search: the directory stream, the folder used to stat entries, and the last-component
// pattern.
struct FindState {
    DIR* dir = nullptr;
    std::string folder;
    std::string pattern;
};

// Guards gFinds and gNextFind. Search ids only grow, so a closed id is not handed out again.
std::mutex gFindMutex;
std::map<intptr_t, FindState> gFinds;
intptr_t gNextFind = kFindHandleBase;

// --- free-space fake ---------------------------------------------------------------------------

enum class FakeMode { Off, Report, Fail };
// Guards gFakeMode and gFakeFree, which GetDiskFreeSpaceExA reads together.
std::mutex gFakeMutex;
FakeMode gFakeMode = FakeMode::Off;
uint64_t gFakeFree = 0;

void CopyBounded(char* dst, size_t dstSize, const char* src) {
    // Copies as much as fits, always terminated.
    const size_t n = strnlen(src, dstSize - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// Fills `data` for the entry `name` in `folder`; false when the entry has vanished or its name
// does not fit the fixed field.
bool FillFindData(const std::string& folder, const char* name, WIN32_FIND_DATAA* data) {
    // Names of MAX_PATH (260) bytes or more are skipped rather than cut short.
    if (strlen(name) >= sizeof(data->cFileName))
        return false;
    std::string full = folder;
    if (!full.empty() && full.back() != '/')
        full.push_back('/');
    full += name;
    struct stat st {};
    // stat follows symbolic links, so a link reports its target's type and size. A dangling link,
    // or an entry removed since readdir, is skipped.
    if (stat(full.c_str(), &st) != 0)
        return false;
    memset(data, 0, sizeof(*data));
    // Only two attributes are reported, folder or normal; read-only is never set.
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    // Example: 5 GiB (0x140000000) gives High 1 and Low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    CopyBounded(data->cFileName, sizeof(data->cFileName), name);
    return true;
}

// Win32 wildcard match: '*' any run of characters, '?' any one; nothing else is special (a '['
// in a file name is an ordinary character). "*.*" matches every name, dot or not.
bool WildcardMatch(const char* pattern, const char* name) {
    // Greedy match that backtracks to the last '*' on a mismatch, letting that star take one more
    // character. Characters compare exactly, so case matters.
    if (strcmp(pattern, "*.*") == 0)
        return true;
    const char* star = nullptr; // last '*' seen in the pattern
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a*" matches "a".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Next entry of the search matching its pattern, or false at the end.
bool NextMatch(FindState& s, WIN32_FIND_DATAA* data) {
    // readdir also yields "." and "..", which are reported when the pattern matches them, as "*"
    // does. Entries that FillFindData rejects are skipped.
    while (dirent* e = readdir(s.dir)) {
        if (!WildcardMatch(s.pattern.c_str(), e->d_name))
            continue;
        if (FillFindData(s.folder, e->d_name, data))
            return true;
    }
    return false;
}

} // namespace

DWORD GetLastError() {
    return tLastError;
}
void SetLastError(DWORD error) {
    tLastError = error;
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*security*/, DWORD creationDisposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    // The fault is checked before any argument, so an armed open fails and is counted even for a
    // bad name.
    if (InjectFault(OmfxFileCall::Open))
        return FailHandle(ERROR_ACCESS_DENIED);
    if (fileName == nullptr)
        return FailHandle(ERROR_INVALID_PARAMETER);
    std::string utf8;
    if (!WideToUtf8(fileName, &utf8))
        return FailHandle(ERROR_INVALID_NAME);
    std::string path;
    if (const DWORD err = MapName(std::move(utf8), &path); err != ERROR_SUCCESS)
        return FailHandle(err);

    // Asking for neither read nor write opens read-only.
    const bool wantRead = (desiredAccess & GENERIC_READ) != 0;
    const bool wantWrite = (desiredAccess & GENERIC_WRITE) != 0;
    // Cleared again once the file is known to be regular, so later reads and writes block
    // normally.
    int flags = O_CLOEXEC | O_NONBLOCK; // non-blocking so that a pipe cannot hang the open
    flags |= wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;

    bool existed = false;
    int fd = -1;
    switch (creationDisposition) {
    case CREATE_NEW:
        // An existing file makes O_EXCL fail with EEXIST, reported as ERROR_FILE_EXISTS.
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
        // The exclusive create tells whether the file existed. `existed` then decides the
        // truncation and the ERROR_ALREADY_EXISTS reported on success. If the file vanishes
        // between the two opens, the second fails with ENOENT.
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST) {
            existed = true;
            fd = open(path.c_str(), flags, 0666);
        }
        break;
    }
    case OPEN_EXISTING:
        fd = open(path.c_str(), flags);
        break;
    case TRUNCATE_EXISTING:
        // Truncation needs write access.
        if (!wantWrite)
            return FailHandle(ERROR_INVALID_PARAMETER);
        fd = open(path.c_str(), flags);
        break;
    default:
        return FailHandle(ERROR_INVALID_PARAMETER);
    }
    if (fd < 0)
        return FailHandle(ErrorForPath(errno, path));

    struct stat st {};
    // Checked after opening, so a FIFO opened without blocking is closed and refused here. Nothing
    // is truncated before this check.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FailHandle(ERROR_ACCESS_DENIED);
    }
    const bool truncate = creationDisposition == TRUNCATE_EXISTING ||
                          (creationDisposition == CREATE_ALWAYS && existed);
    if (truncate && ftruncate(fd, 0) != 0) {
        const int e = errno;
        close(fd);
        return FailHandle(ErrorFromErrno(e));
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl == -1 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) {
        const int e = errno;
        close(fd);
        return FailHandle(ErrorFromErrno(e));
    }
    // As Win32 does for CREATE_ALWAYS and OPEN_ALWAYS, success over an existing file leaves
    // ERROR_ALREADY_EXISTS as the last error.
    tLastError = existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    return HandleFromFd(fd);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED /*overlapped*/) {
    // Zeroed first, so the count is defined on every failure path.
    if (bytesRead != nullptr)
        *bytesRead = 0;
    const int fd = FdFromHandle(file);
    // Invalid handles fail before the fault counter, so they are not counted as reads.
    if (fd < 0)
        return Fail(ERROR_INVALID_HANDLE);
    if (InjectFault(OmfxFileCall::Read))
        return Fail(ERROR_READ_FAULT);
    if (buffer == nullptr && bytesToRead != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    // Loops until the count is met, end of file or an error. EINTR is retried, and bytes moved
    // before an error are reported.
    while (done < bytesToRead) {
        const ssize_t n = read(fd, p + done, bytesToRead - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (bytesRead != nullptr)
                *bytesRead = done;
            return Fail(IoError(errno, fd));
        }
        if (n == 0)
            break; // end of file: success with fewer bytes
        done += static_cast<DWORD>(n);
    }
    if (bytesRead != nullptr)
        *bytesRead = done;
    tLastError = ERROR_SUCCESS;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED /*overlapped*/) {
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    const int fd = FdFromHandle(file);
    if (fd < 0)
        return Fail(ERROR_INVALID_HANDLE);
    if (InjectFault(OmfxFileCall::Write))
        return Fail(ERROR_WRITE_FAULT);
    if (buffer == nullptr && bytesToWrite != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (done < bytesToWrite) {
        const ssize_t n = write(fd, p + done, bytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (bytesWritten != nullptr)
                *bytesWritten = done;
            return Fail(IoError(errno, fd));
        }
        // A write that moves nothing for a nonzero count is reported as a full disk.
        if (n == 0) {
            if (bytesWritten != nullptr)
                *bytesWritten = done;
            return Fail(ERROR_DISK_FULL);
        }
        done += static_cast<DWORD>(n);
    }
    if (bytesWritten != nullptr)
        *bytesWritten = done;
    tLastError = ERROR_SUCCESS;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
    const int fd = FdFromHandle(file);
    if (fd < 0) {
        tLastError = ERROR_INVALID_HANDLE;
        return INVALID_SET_FILE_POINTER;
    }
    if (InjectFault(OmfxFileCall::Seek)) {
        tLastError = ERROR_GEN_FAILURE;
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high half, the distance is the sign-extended 32-bit value. With one, high 1 and
    // low 0 move 4 GiB, and high and low both 0xFFFFFFFF move -1.
    int64_t move = distance;
    if (distanceHigh != nullptr)
        move = static_cast<int64_t>(
            (static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
            static_cast<uint32_t>(distance));
    int64_t base = 0;
    switch (moveMethod) {
    case FILE_BEGIN:
        break;
    case FILE_CURRENT:
        // FILE_CURRENT and FILE_END become an absolute base, so a single SEEK_SET follows. A
        // failed lseek or fstat leaves base at -1.
        base = lseek(fd, 0, SEEK_CUR);
        break;
    case FILE_END: {
        struct stat st {};
        base = fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
        break;
    }
    default:
        tLastError = ERROR_INVALID_PARAMETER;
        return INVALID_SET_FILE_POINTER;
    }
    if (base < 0) {
        tLastError = ErrorFromErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    // Checked before adding so the sum cannot overflow. A result below 0 is ERROR_NEGATIVE_SEEK;
    // positions past the end are allowed.
    if ((move < 0 && base + move < 0) || (move > 0 && base > INT64_MAX - move)) {
        tLastError = move < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER;
        return INVALID_SET_FILE_POINTER;
    }
    const int64_t target = base + move;
    // Without a high half, the largest position accepted is 0xFFFFFFFE, one below the failure
    // value; 0xFFFFFFFF itself is refused.
    if (distanceHigh == nullptr && target > static_cast<int64_t>(UINT32_MAX) - 1) {
        // The position could not be returned whole; the pointer is left where it was.
        tLastError = ERROR_INVALID_PARAMETER;
        return INVALID_SET_FILE_POINTER;
    }
    const off_t landed = lseek(fd, static_cast<off_t>(target), SEEK_SET);
    if (landed < 0) {
        tLastError = ErrorFromErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    const uint64_t pos = static_cast<uint64_t>(landed);
    // Example: landing at 0x100000010 writes 1 back and returns 0x10.
    if (distanceHigh != nullptr)
        *distanceHigh = static_cast<LONG>(static_cast<uint32_t>(pos >> 32));
    // As on Windows: a low half equal to the failure value is told apart by a cleared last error.
    tLastError = ERROR_SUCCESS;
    return static_cast<DWORD>(pos);
}

BOOL CloseHandle(HANDLE object) {
    const int fd = FdFromHandle(object);
    if (fd < 0)
        return Fail(ERROR_INVALID_HANDLE);
    // An injected close still releases the descriptor, so tests do not leak it.
    if (InjectFault(OmfxFileCall::Close)) {
        close(fd);
        return Fail(ERROR_WRITE_FAULT);
    }
    if (close(fd) != 0) {
        // The descriptor is released whatever close reports (EINTR included), but a late write
        // error must not pass as success.
        if (errno == EBADF)
            return Fail(ERROR_INVALID_HANDLE);
        if (errno != EINTR)
            return Fail(ErrorFromErrno(errno));
    }
    return TRUE;
}

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
    if (fileName == nullptr || findData == nullptr)
        return FailHandle(ERROR_INVALID_PARAMETER);
    std::string path;
    if (const DWORD err = MapName(fileName, &path); err != ERROR_SUCCESS)
        return FailHandle(err);
    // Trailing slashes are dropped but a lone "/" is kept. Example: "Z:\media\*.aif" becomes
    // folder "/media" and pattern "*.aif".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.find_last_of('/');
    FindState s;
    if (slash == std::string::npos) {
        // A bare pattern is searched in the working folder.
        s.folder = ".";
        s.pattern = path;
    } else {
        s.folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        s.pattern = path.substr(slash + 1);
    }
    // A name ending in a folder, such as "/", leaves no pattern and finds nothing.
    if (s.pattern.empty())
        return FailHandle(ERROR_FILE_NOT_FOUND);
    // Wildcards are allowed only in the last component.
    if (s.folder.find_first_of("*?") != std::string::npos)
        return FailHandle(ERROR_INVALID_NAME);
    s.dir = opendir(s.folder.c_str());
    if (s.dir == nullptr)
        return FailHandle(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                              : ErrorFromErrno(errno));
    // Matches file handles, which are also close-on-exec.
    if (fcntl(dirfd(s.dir), F_SETFD, FD_CLOEXEC) != 0) {
        closedir(s.dir);
        return FailHandle(ErrorFromErrno(errno));
    }
    // The first match is returned with the handle. With no match the stream is closed and no
    // handle is made.
    if (!NextMatch(s, findData)) {
        closedir(s.dir);
        return FailHandle(ERROR_FILE_NOT_FOUND);
    }
    // The lock covers only registration; the first readdir ran unlocked on a search no other
    // thread can see yet.
    std::lock_guard<std::mutex> lock(gFindMutex);
    const intptr_t id = gNextFind++;
    gFinds.emplace(id, std::move(s));
    tLastError = ERROR_SUCCESS;
    return reinterpret_cast<HANDLE>(id);
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData) {
    if (findData == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // Held through readdir, so searches on different handles also wait for one another.
    std::lock_guard<std::mutex> lock(gFindMutex);
    const auto it = gFinds.find(reinterpret_cast<intptr_t>(find));
    if (it == gFinds.end())
        return Fail(ERROR_INVALID_HANDLE);
    // At the end the handle stays registered until FindClose.
    if (!NextMatch(it->second, findData))
        return Fail(ERROR_NO_MORE_FILES);
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    std::lock_guard<std::mutex> lock(gFindMutex);
    const auto it = gFinds.find(reinterpret_cast<intptr_t>(find));
    if (it == gFinds.end())
        return Fail(ERROR_INVALID_HANDLE);
    closedir(it->second.dir);
    gFinds.erase(it);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
    if (fileName == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string path;
    if (const DWORD err = MapName(fileName, &path); err != ERROR_SUCCESS)
        return Fail(err);
    struct stat st {};
    // lstat is used, so a link to a folder is removed itself rather than refused.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (unlink(path.c_str()) != 0)
        return Fail(ErrorForPath(errno, path));
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
    // Counted and failed before the names are checked, like an injected open.
    if (InjectFault(OmfxFileCall::Move))
        return Fail(ERROR_ACCESS_DENIED);
    // MOVEFILE_REPLACE_EXISTING is the only flag accepted.
    if (existingFileName == nullptr || newFileName == nullptr ||
        (flags & ~MOVEFILE_REPLACE_EXISTING) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string from;
    std::string to;
    // Both names go through the same conversion; the first failure is reported.
    for (auto [wide, path] : {std::pair{existingFileName, &from}, std::pair{newFileName, &to}}) {
        std::string utf8;
        if (!WideToUtf8(wide, &utf8))
            return Fail(ERROR_INVALID_NAME);
        if (const DWORD err = MapName(std::move(utf8), path); err != ERROR_SUCCESS)
            return Fail(err);
    }
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0)
        return Fail(ErrorForPath(errno, from));
    // st is reused for the target, whose absence is fine. lstat means a link is moved or replaced
    // as a link.
    if (S_ISDIR(st.st_mode) || (lstat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return Fail(ERROR_ACCESS_DENIED);
    if ((flags & MOVEFILE_REPLACE_EXISTING) != 0) {
        // rename replaces an existing target in one step.
        if (rename(from.c_str(), to.c_str()) != 0)
            return Fail(ErrorForPath(errno, to));
        return TRUE;
    }
    // No replacing: the new name is taken in one step or not at all.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    // EINVAL or ENOSYS means no-replace renaming is unsupported here, so the link fallback runs;
    // any other error is final.
    if (errno != EINVAL && errno != ENOSYS) {
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorForPath(errno, to));
    }
    // A file system without the no-replace rename: a second link is made, or fails, in one step.
    if (link(from.c_str(), to.c_str()) != 0)
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorForPath(errno, to));
    // The new name already exists at this point, so removing the old one completes the move.
    unlink(from.c_str());
    return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    const int fd = FdFromHandle(file);
    if (fd < 0)
        return Fail(ERROR_INVALID_HANDLE);
    if (information == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return Fail(ErrorFromErrno(errno));
    memset(information, 0, sizeof(*information));
    information->dwFileAttributes =
        S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    const auto dev = static_cast<uint64_t>(st.st_dev);
    const auto ino = static_cast<uint64_t>(st.st_ino);
    const auto size = static_cast<uint64_t>(st.st_size);
    // Example: device 0x0000000100000803 folds to 0x803 ^ 0x1 = 0x802. The times are left zero.
    information->dwVolumeSerialNumber = static_cast<DWORD>(dev ^ (dev >> 32));
    information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(size);
    information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    information->nFileIndexHigh = static_cast<DWORD>(ino >> 32);
    information->nFileIndexLow = static_cast<DWORD>(ino);
    tLastError = ERROR_SUCCESS;
    return TRUE;
}

BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes,
                         PULARGE_INTEGER totalNumberOfFreeBytes) {
    uint64_t avail = 0;
    uint64_t total = 0;
    uint64_t free = 0;
    FakeMode mode;
    {
        // One snapshot under the lock, so a concurrent hook call cannot pair one mode with another
        // mode's value.
        std::lock_guard<std::mutex> lock(gFakeMutex);
        mode = gFakeMode;
        avail = free = gFakeFree;
        // Total is twice the free space, saturating: 10 gives 20, and anything above UINT64_MAX /
        // 2 gives UINT64_MAX.
        total = gFakeFree > UINT64_MAX / 2 ? UINT64_MAX : gFakeFree * 2;
    }
    if (mode == FakeMode::Fail)
        return Fail(ERROR_PATH_NOT_FOUND);
    if (mode == FakeMode::Off) {
        // A null folder asks about the working folder.
        std::string path = ".";
        if (directoryName != nullptr) {
            if (const DWORD err = MapName(directoryName, &path); err != ERROR_SUCCESS)
                return Fail(err);
        }
        struct statvfs vfs {};
        if (statvfs(path.c_str(), &vfs) != 0)
            return Fail(ErrorForPath(errno, path));
        // f_frsize is the unit of the block counts, with f_bsize used when it is 0. Example: 1000
        // available blocks of 4096 bytes give 4,096,000. f_bavail is what an unprivileged caller
        // may use; f_bfree also counts reserved blocks.
        const uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
        avail = static_cast<uint64_t>(vfs.f_bavail) * unit;
        free = static_cast<uint64_t>(vfs.f_bfree) * unit;
        total = static_cast<uint64_t>(vfs.f_blocks) * unit;
    }
    if (freeBytesAvailableToCaller != nullptr)
        freeBytesAvailableToCaller->QuadPart = avail;
    if (totalNumberOfBytes != nullptr)
        totalNumberOfBytes->QuadPart = total;
    if (totalNumberOfFreeBytes != nullptr)
        totalNumberOfFreeBytes->QuadPart = free;
    tLastError = ERROR_SUCCESS;
    return TRUE;
}

bool omfxFakeFreeSpaceSupported() {
    return true;
}

void omfxSetFakeFreeSpace(uint64_t freeBytes) {
    std::lock_guard<std::mutex> lock(gFakeMutex);
    gFakeMode = FakeMode::Report;
    gFakeFree = freeBytes;
}

void omfxFailFreeSpaceQueries() {
    std::lock_guard<std::mutex> lock(gFakeMutex);
    // gFakeFree is kept, though nothing reads it while queries fail.
    gFakeMode = FakeMode::Fail;
}

void omfxClearFakeFreeSpace() {
    std::lock_guard<std::mutex> lock(gFakeMutex);
    gFakeMode = FakeMode::Off;
    gFakeFree = 0;
}

bool omfxFileFaultsSupported() {
    return true;
}

void omfxFailNthFileCall(OmfxFileCall call, uint64_t n) {
    // n = 0 disarms, since counts start at 1 and no call is number 0.
    gFaultKind.store(n == 0 ? -1 : static_cast<int>(call));
    gFaultAt.store(n);
}

uint64_t omfxFileCallCount(OmfxFileCall call) {
    return gCallCounts[static_cast<int>(call)].load();
}

void omfxResetFileFaults() {
    gFaultKind.store(-1);
    gFaultAt.store(0);
    // Zeroed counts make the next call of each kind number 1.
    for (auto& count : gCallCounts)
        count.store(0);
}
