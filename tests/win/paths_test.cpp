// File names and file access against the real Win32 file calls (run under Wine): UTF-8 names in
// every form a host may hand over, converted to UTF-16 for CreateFileW, and the free-space test on
// a real drive.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/file_access.h"
#include "tests/win/dll_binding.h"

namespace omfx::wintest {
namespace {

// The test's folder, in drive-letter form: <working folder>\paths\.
const std::string& Folder() {
    // The folder path is built, and the folder created, once on the first call; later calls return
    // the same string without touching the disk. CreateDirectoryW's result is ignored, so a folder
    // left by an earlier run is accepted.
    static const std::string folder = [] {
        std::string f = WorkingFolder() + "paths\\";
        CreateDirectoryW(Wide(f).c_str(), nullptr);
        return f;
    }();
    return folder;
}

// The bytes come back unchanged: the escapes at each call site already spell the UTF-8, so the
// string passes through with no conversion of its own.
std::string Ucs(const char* utf8) {
    return utf8;
}

bool WriteAll(HANDLE h, const std::string& bytes) {
    DWORD written = 0;
    // Success needs both the call to succeed and every byte to be written, so a short write counts
    // as a failure.
    return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::string ReadAll(HANDLE h) {
    // A single read of at most 256 bytes is enough, since every content written in these tests is
    // shorter than that.
    std::string out(256, '\0');
    DWORD got = 0;
    if (!ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr)) {
        // This text cannot equal any expected content, so a failed read shows up as a mismatch
        // naming the failure rather than as an empty string.
        return "<read failed>";
    }
    // Shrinking to the bytes actually read makes the comparison exact: the content "short" gives a
    // string of length 5, not 256 with trailing zeros.
    out.resize(got);
    return out;
}

// The name as the file system holds it, found through the wide call.
std::wstring StoredName(const std::string& utf8Path) {
    WIN32_FIND_DATAW found{};
    // cFileName holds the leaf as the file system stores it, so the test sees the on-disk spelling
    // rather than the spelling it passed in.
    HANDLE search = FindFirstFileW(Wide(utf8Path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return L"<not found>";
    }
    // Only the first match is needed, so the search handle is closed at once.
    FindClose(search);
    return found.cFileName;
}

// One way a host may spell a file's path, paired with the leaf name expected on disk once the file
// has been created.
struct NameCase {
    const char* what;
    std::string directory; // created first when not empty (UTF-8, drive-letter form)
    std::string path;      // handed to the library (UTF-8)
    std::wstring leaf;     // the file name as UTF-16
};

// In the mixed-separators case, "sub" is never created; Win32 resolves ".." in the text of the
// path, so the file lands directly in the folder.
std::vector<NameCase> NameCases() {
    const std::string f = Folder();
    return {
        {"drive-letter path", "", f + "plain.aif", L"plain.aif"},
        {"two-byte UTF-8", "", f + Ucs("caf\xC3\xA9.aif"), L"caf\u00E9.aif"},
        {"three-byte UTF-8 with spaces", "", f + Ucs("m\xC3\xBCsic \xE2\x99\xAA.aif"),
         L"m\u00FCsic \u266A.aif"},
        {"four-byte UTF-8 becomes a surrogate pair", "", f + Ucs("tone \xF0\x9F\x8E\xB5.aif"),
         L"tone \U0001F3B5.aif"},
        {"non-ASCII folder", f + Ucs("d\xC3\xAFr"), f + Ucs("d\xC3\xAFr\\take.aif"), L"take.aif"},
        {"long-path prefix", "", "\\\\?\\" + f + "prefixed.aif", L"prefixed.aif"},
        {"relative with forward slashes", "", "paths/relative.aif", L"relative.aif"},
        {"mixed separators", "", f + "sub/../mixed.aif", L"mixed.aif"},
    };
}

TEST(WindowsNames, EveryFormCreatesOpensAndKeepsItsExactName) {
    for (const NameCase& c : NameCases()) {
        SCOPED_TRACE(c.what);
        // The non-ASCII folder must exist before CreateNewFile, because creating a file does not
        // create its folder; the missing-folder case below expects ERROR_PATH_NOT_FOUND.
        if (!c.directory.empty()) {
            CreateDirectoryW(Wide(c.directory).c_str(), nullptr);
        }
        // ASSERT ends the whole test at the first form that fails, because the later steps need
        // the handle; SCOPED_TRACE names the form that failed.
        HANDLE out = CreateNewFile(c.path.c_str());
        ASSERT_NE(out, INVALID_HANDLE_VALUE) << c.path << " error " << GetLastError();
        // Including the case name makes each file's content distinct, so a read that reaches
        // another case's file fails.
        EXPECT_TRUE(WriteAll(out, std::string("bytes of ") + c.what));
        CloseHandle(out);

        HANDLE in = OpenExistingFile(c.path.c_str());
        ASSERT_NE(in, INVALID_HANDLE_VALUE) << c.path << " error " << GetLastError();
        EXPECT_EQ(ReadAll(in), std::string("bytes of ") + c.what);
        CloseHandle(in);

        // The name on disk is the UTF-16 of the UTF-8 given, not a shortened or mangled one.
        EXPECT_EQ(StoredName(c.path), c.leaf);
    }
}

TEST(WindowsNames, CreatingAgainTruncatesAndTwoReadersMayShareAFile) {
    const std::string path = Folder() + Ucs("tr\xC3\xBCnc.aif");
    HANDLE out = CreateNewFile(path.c_str());
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteAll(out, "a longer first content"));
    CloseHandle(out);
    // The second create must truncate. Without truncation, writing "short" over "a longer first
    // content" would read back as "shortr first content".
    out = CreateNewFile(path.c_str());
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteAll(out, "short"));
    CloseHandle(out);

    HANDLE first = OpenExistingFile(path.c_str());
    // Both handles are open at the same time, so OpenExistingFile must allow other readers to
    // share the file.
    HANDLE second = OpenExistingFile(path.c_str());
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    EXPECT_EQ(ReadAll(first), "short");
    EXPECT_EQ(ReadAll(second), "short");
    CloseHandle(first);
    CloseHandle(second);
}

TEST(WindowsNames, FailuresComeBackAsTheInvalidHandle) {
    struct Case {
        const char* what;
        std::string path;
        bool create;
        DWORD error; // 0: any
    };
    const Case cases[] = {
        {"missing file", Folder() + "missing.aif", false, ERROR_FILE_NOT_FOUND},
        {"missing folder", Folder() + "no such folder\\x.aif", true, ERROR_PATH_NOT_FOUND},
        {"cut-short UTF-8 sequence", Folder() + "cut\xC3", true, 0},
        {"name of 4000 bytes", Folder() + std::string(4000, 'n'), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last error is reset so that a code left by an earlier case cannot satisfy the check
        // below.
        SetLastError(0);
        HANDLE h = c.create ? CreateNewFile(c.path.c_str()) : OpenExistingFile(c.path.c_str());
        EXPECT_EQ(h, INVALID_HANDLE_VALUE);
        // A handle opened by mistake is closed so the remaining cases still run on a clean folder.
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
        if (c.error != 0) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    // Nothing was created under a shortened name.
    EXPECT_EQ(StoredName(Folder() + "cut"), L"<not found>");
}

TEST(WindowsFreeSpace, ADrivePathIsJudgedByTheDrivesFreeBytes) {
    ULARGE_INTEGER callerFree{}, total{}, free{};
    // The drive's own numbers, read directly, are the reference. The media path is built under the
    // working folder, so these checks expect that folder to lie on Z:.
    ASSERT_TRUE(GetDiskFreeSpaceExA("Z:", &callerFree, &total, &free));
    // The drive's total free bytes are used, not callerFree, which is what the drive grants this
    // caller.
    const uint64_t freeBytes = free.QuadPart;
    const uint64_t margin = 64ull << 20; // other programs write while the test runs
    const std::string media = Folder() + "media.aif";

    EXPECT_EQ(FreeDiskSpaceSuffices(0, media.c_str()), 1);
    // The guard keeps the unsigned subtraction from wrapping; on a drive with fewer free bytes
    // than the reserve plus margin, the request would become a value near 2^64.
    if (freeBytes > kFreeSpaceReserve + margin) {
        // The request plus the reserve stays a margin below the free bytes, so writes by other
        // programs during the test do not flip the answer.
        EXPECT_EQ(FreeDiskSpaceSuffices(freeBytes - kFreeSpaceReserve - margin, media.c_str()), 1);
    }
    // Asking for more than the drive's free bytes fails, whatever the reserve.
    EXPECT_EQ(FreeDiskSpaceSuffices(freeBytes + margin, media.c_str()), 0);
    // A lower-case drive letter and a folder that does not exist must still be judged by drive Z:.
    EXPECT_EQ(FreeDiskSpaceSuffices(freeBytes + margin, "z:\\lower\\case.aif"), 0);
    // 2^62 bytes is more than any real drive holds, and a bare "Z:" with no separator is still
    // judged.
    EXPECT_EQ(FreeDiskSpaceSuffices(uint64_t{1} << 62, "Z:"), 0);
}

TEST(WindowsFreeSpace, PathsWithoutAJudgeableDriveAlwaysPass) {
    const uint64_t huge = uint64_t{1} << 62;
    // A UNC share, a relative path, an empty path and an unmounted drive letter all pass even for
    // 2^62 bytes.
    for (const char* path : {"\\\\server\\share\\media.aif", "media\\relative.aif", "",
                             "Q:\\no such drive\\media.aif"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FreeDiskSpaceSuffices(huge, path), 1);
    }
}

} // namespace
} // namespace omfx::wintest
