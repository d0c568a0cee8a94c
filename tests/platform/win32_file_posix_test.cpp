// The POSIX implementation of the Win32 file calls: names, dispositions, pointer moves, errors.
#include "platform/win32_file.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#ifndef _WIN32

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each char becomes one UTF-16 unit, which is right only for ASCII names such as those used here.
std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// A fresh folder under the system temp folder, removed afterwards.
class Win32FilePosix : public ::testing::Test {
  protected:
    // Clearing here keeps a fake free-space value set by one test from reaching later tests, even
    // when that test fails midway.
    void TearDown() override { omfxClearFakeFreeSpace(); }
    // The folder's path in the Windows form the library receives: "Z:\tmp\...".
    std::string WinPath(const std::string& leaf) const {
        // dir_ starts with '/', so "/tmp/x" and "a.bin" become "Z:\tmp\x\a.bin"; the tests show Z:
        // standing for the POSIX root.
        std::string p = "Z:" + dir_ + "/" + leaf;
        for (char& c : p)
            if (c == '/')
                c = '\\';
        return p;
    }
    std::string PosixPath(const std::string& leaf) const { return dir_ + "/" + leaf; }
    // Opens through the library with read and write access by default and read sharing; callers
    // check GetLastError right after.
    HANDLE Create(const std::string& winName, DWORD disposition,
                  DWORD access = GENERIC_READ | GENERIC_WRITE) {
        const std::u16string w = Wide(winName);
        return CreateFileW(w.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // Writes through stdio rather than the library, so test files exist before any library call is
    // made.
    static void WriteText(const std::string& posixPath, const std::string& text) {
        FILE* f = fopen(posixPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    ScratchDir scratch_{"omfx_platform"};
    // Declared after scratch_ so the folder exists when this is initialised, since members
    // initialise in declaration order.
    std::string dir_ = scratch_.Folder();
};

TEST_F(Win32FilePosix, WriteSeekReadThroughMappedName) {
    HANDLE h = Create(WinPath("a.bin"), CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    // SetFilePointer returns the new position: 6 from the start of the 11-byte file.
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 5u); // end of file: success with fewer bytes
    EXPECT_STREQ(buf, "world");
    // A read at end of file still succeeds, with zero bytes.
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
    // From the end, 11 - 5 = 6; two more from there is 8.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 8u);
    // Descriptors are close-on-exec.
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(h) - 1);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_TRUE(CloseHandle(h));
    // A second close fails because the first released the handle.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(fs::exists(PosixPath("a.bin")));
}

TEST_F(Win32FilePosix, RefusedNames) {
    ASSERT_EQ(mkdir(PosixPath("sub").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(PosixPath("fifo").c_str(), 0600), 0);
    struct Case {
        std::u16string name;
        DWORD disposition;
        DWORD error;
    };
    // 0xD800 without a following low surrogate has no UTF-8 form.
    const char16_t loneSurrogate[] = {'a', 0xD800, 'b', 0};
    // Of the drives used, only Z: reaches the file system: other letters, drive-relative names,
    // UNC shares and the empty name all fail.
    const Case cases[] = {
        {u"C:\\x.aif", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"d:relative", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"\\\\server\\share\\x", OPEN_EXISTING, ERROR_BAD_NETPATH},
        {u"", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {loneSurrogate, CREATE_ALWAYS, ERROR_INVALID_NAME},
        {Wide(WinPath("missing.aif")), OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {Wide(WinPath("nodir\\x.aif")), OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {Wide(WinPath("nodir\\x.aif")), CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {Wide(WinPath("sub")), OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {Wide(WinPath("fifo")), OPEN_EXISTING, ERROR_ACCESS_DENIED}, // and must not block
        {Wide(WinPath("x")), 99, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Clearing first stops an error left by an earlier case from passing this one.
        SetLastError(0);
        HANDLE h = CreateFileW(c.name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Printing the name's size tells the failing case apart without printing UTF-16 text.
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << c.name.size();
        EXPECT_EQ(GetLastError(), c.error) << c.name.size();
    }
}

TEST_F(Win32FilePosix, LongPathPrefixAndUnixNames) {
    // The long-path prefix is accepted before a Windows name, and the plain POSIX path then opens
    // the same file.
    HANDLE h = Create("\\\\?\\" + WinPath("long.bin"), CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    h = Create(PosixPath("long.bin"), OPEN_EXISTING, GENERIC_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST_F(Win32FilePosix, CreationDispositions) {
    WriteText(PosixPath("f"), "12345");
    const std::string name = WinPath("f");

    // On an existing file CREATE_NEW refuses with ERROR_FILE_EXISTS.
    EXPECT_EQ(Create(name, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

    HANDLE h = Create(name, OPEN_EXISTING, GENERIC_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[8] = {};
    DWORD n = 0;
    // A read-only handle cannot write.
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(ReadFile(h, buf, 8, &n, nullptr));
    EXPECT_EQ(n, 5u);
    CloseHandle(h);

    h = Create(name, OPEN_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // OPEN_ALWAYS on an existing file succeeds yet sets ERROR_ALREADY_EXISTS, and keeps its 5
    // bytes.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(h);
    EXPECT_EQ(fs::file_size(PosixPath("f")), 5u);

    h = Create(name, CREATE_ALWAYS); // truncates and says the file was there
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(h);
    EXPECT_EQ(fs::file_size(PosixPath("f")), 0u);

    h = Create(WinPath("g"), CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // On a new file CREATE_ALWAYS also reports success in the last error.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(h);

    EXPECT_EQ(Create(WinPath("none"), TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32FilePosix, FilePointerBeyondFourGigabytes) {
    HANDLE h = Create(WinPath("big"), CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Without a high part, a position that does not fit 32 bits fails and the pointer stays.
    SetFilePointer(h, 100, nullptr, FILE_BEGIN);
    // 100 + 0x7FFFFFFF = 0x8000007F still fits 32 bits; one more such step would reach 0x10000007E
    // and is refused.
    EXPECT_EQ(SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_CURRENT), 0x7FFFFFFFu + 100);
    EXPECT_EQ(SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A zero move from the current position shows the refused move left the pointer alone.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 0x7FFFFFFFu + 100);

    LONG high = 1; // 4 GiB + 16
    // The call returns the low 32 bits and writes the high part back; nothing is written, so the
    // position may lie past the end.
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    // The low half equal to the failure value is told apart by a cleared last error.
    high = 0;
    SetLastError(ERROR_GEN_FAILURE);
    // Presetting ERROR_GEN_FAILURE shows the success path resets the last error instead of leaving
    // it.
    EXPECT_EQ(SetFilePointer(h, static_cast<LONG>(0xFFFFFFFFu), &high, FILE_BEGIN),
              INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_EQ(high, 0);

    // -1 from the start lies before the file; method 7 is none of FILE_BEGIN, FILE_CURRENT or
    // FILE_END.
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(h);
}

TEST_F(Win32FilePosix, BadHandles) {
    // None of the failure value, null or a very large value maps to an open descriptor.
    const HANDLE bad[] = {INVALID_HANDLE_VALUE, nullptr,
                          reinterpret_cast<HANDLE>(static_cast<intptr_t>(1) << 45)};
    for (HANDLE h : bad) {
        char b[4];
        // n starts at 7 to show a failed read zeroes the count.
        DWORD n = 7;
        EXPECT_FALSE(ReadFile(h, b, 4, &n, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(n, 0u);
        EXPECT_FALSE(WriteFile(h, b, 4, &n, nullptr));
        EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(CloseHandle(h));
        // Find handles are checked the same way as file handles.
        EXPECT_FALSE(FindClose(h));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST_F(Win32FilePosix, LastErrorIsPerThread) {
    SetLastError(ERROR_DISK_FULL);
    // Preset so the check shows the thread really stored what it read.
    DWORD other = 12345;
    // join finishes the thread before `other` is read.
    std::thread([&] {
        other = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    }).join();
    // The new thread started with ERROR_SUCCESS, and its own SetLastError left the main thread's
    // value alone.
    EXPECT_EQ(other, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
}

TEST_F(Win32FilePosix, FindFilesByWildcard) {
    WriteText(PosixPath("take[1].aif"), "abc");
    WriteText(PosixPath("take2.aif"), "");
    WriteText(PosixPath("notes.txt"), "");
    WIN32_FIND_DATAA data{};

    HANDLE f = FindFirstFileA(WinPath("take[1].aif").c_str(), &data);
    ASSERT_NE(f, INVALID_HANDLE_VALUE); // '[' is an ordinary character
    EXPECT_STREQ(data.cFileName, "take[1].aif");
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(FindNextFileA(f, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(f));
    EXPECT_FALSE(FindClose(f));

    int found = 0;
    // '?' takes one character and '*' any run, so take[1].aif and take2.aif match and notes.txt
    // does not.
    f = FindFirstFileA(WinPath("take?*.aif").c_str(), &data);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // do-while counts the entry FindFirstFileA already returned before asking for more.
    do {
        ++found;
    } while (FindNextFileA(f, &data));
    FindClose(f);
    EXPECT_EQ(found, 2);

    // No match in an existing folder is ERROR_FILE_NOT_FOUND; a missing folder or unmapped drive
    // is ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileA(WinPath("*.wav").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA(WinPath("nodir\\*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("C:\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Win32FilePosix, DeleteFiles) {
    WriteText(PosixPath("gone"), "x");
    ASSERT_EQ(mkdir(PosixPath("sub").c_str(), 0700), 0);
    EXPECT_TRUE(DeleteFileA(WinPath("gone").c_str()));
    EXPECT_FALSE(fs::exists(PosixPath("gone")));
    EXPECT_FALSE(DeleteFileA(WinPath("gone").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A directory is refused with access denied, not removed.
    EXPECT_FALSE(DeleteFileA(WinPath("sub").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // E: is not mapped, so the name fails as a path.
    EXPECT_FALSE(DeleteFileA("E:\\gone"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Win32FilePosix, MoveFilesWithAndWithoutReplacing) {
    WriteText(PosixPath("a"), "A");
    WriteText(PosixPath("b"), "B");
    ASSERT_EQ(mkdir(PosixPath("sub").c_str(), 0700), 0);
    const std::u16string a = Wide(WinPath("a"));
    const std::u16string b = Wide(WinPath("b"));
    const std::u16string c = Wide(WinPath("c"));
    const std::u16string sub = Wide(WinPath("sub"));
    // Without the flag an existing target stays as it is.
    EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(fs::exists(PosixPath("a")));
    EXPECT_EQ(fs::file_size(PosixPath("b")), 1u);
    // A free target name lets the move through, and the source is gone after it.
    EXPECT_TRUE(MoveFileExW(a.c_str(), c.c_str(), 0));
    EXPECT_FALSE(fs::exists(PosixPath("a")));
    // With it the target is replaced.
    EXPECT_TRUE(MoveFileExW(c.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::exists(PosixPath("c")));
    std::FILE* f = std::fopen(PosixPath("b").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // b now holds what a held, by way of c.
    EXPECT_EQ(std::fgetc(f), 'A');
    std::fclose(f);
    // c was consumed by the replace, so the source is missing.
    EXPECT_FALSE(MoveFileExW(c.c_str(), b.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Replacing does not extend to a directory target.
    EXPECT_FALSE(MoveFileExW(b.c_str(), sub.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Win32FilePosix, FileIdentityFollowsTheFileNotTheName) {
    WriteText(PosixPath("a"), "A");
    WriteText(PosixPath("b"), "B");
    // A hard link gives the same file as a under a second name.
    ASSERT_EQ(link(PosixPath("a").c_str(), PosixPath("hard").c_str()), 0);
    auto identity = [&](const std::string& name) {
        HANDLE h = Create(name, OPEN_EXISTING, GENERIC_READ);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << name;
        BY_HANDLE_FILE_INFORMATION info{};
        EXPECT_TRUE(GetFileInformationByHandle(h, &info));
        CloseHandle(h);
        // Identity is the volume serial with the file index in two halves.
        return std::tuple(info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    };
    EXPECT_EQ(identity(WinPath("a")), identity(WinPath("hard")));
    EXPECT_EQ(identity(WinPath("a")), identity(PosixPath("a")));
    EXPECT_NE(identity(WinPath("a")), identity(WinPath("b")));
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Win32FilePosix, InjectedFaultFailsTheNthCallOfItsKindOnly) {
    // The fault counters must be built in, or the failure could not be steered.
    ASSERT_TRUE(omfxFileFaultsSupported());
    WriteText(PosixPath("a"), "0123456789");
    // Resetting zeroes the counts, so the armed number 2 counts from the reads below.
    omfxResetFileFaults();
    omfxFailNthFileCall(OmfxFileCall::Read, 2);
    HANDLE h = Create(WinPath("a"), OPEN_EXISTING, GENERIC_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[4];
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, buffer, 2, &got, nullptr));
    // The second read fails with ERROR_READ_FAULT and reports zero bytes; the third read is not
    // hit.
    EXPECT_FALSE(ReadFile(h, buffer, 2, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(ReadFile(h, buffer, 2, &got, nullptr));
    EXPECT_EQ(std::string(buffer, 2), "23"); // the failed read moved nothing
    // Failed calls are counted too: three reads, and the one open.
    EXPECT_EQ(omfxFileCallCount(OmfxFileCall::Read), 3u);
    EXPECT_EQ(omfxFileCallCount(OmfxFileCall::Open), 1u);
    // Using the current count plus one targets the next close whatever closes came before.
    omfxFailNthFileCall(OmfxFileCall::Close, omfxFileCallCount(OmfxFileCall::Close) + 1);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_FALSE(CloseHandle(h)); // released all the same
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    omfxResetFileFaults();
    EXPECT_EQ(omfxFileCallCount(OmfxFileCall::Read), 0u);
}

TEST_F(Win32FilePosix, FreeSpaceQueryAndFake) {
    ULARGE_INTEGER avail{}, total{}, free{};
    // Z: is the mapped root, so real figures come back; free space is at least what this caller
    // may use.
    ASSERT_TRUE(GetDiskFreeSpaceExA("Z:", &avail, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_GE(free.QuadPart, avail.QuadPart);
    // Output pointers may be null, and a folder path ending in a backslash is accepted.
    ASSERT_TRUE(GetDiskFreeSpaceExA(WinPath("").c_str(), nullptr, nullptr, &free));
    EXPECT_FALSE(GetDiskFreeSpaceExA("C:", &avail, &total, &free));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    ASSERT_TRUE(omfxFakeFreeSpaceSupported());
    omfxSetFakeFreeSpace(99999);
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:", &avail, &total, &free)); // any drive while faked
    EXPECT_EQ(free.QuadPart, 99999u);
    EXPECT_EQ(avail.QuadPart, 99999u);
    // Under the fake, free and available equal the set value and the total is twice it: 2 × 99999
    // = 199998.
    EXPECT_EQ(total.QuadPart, 199998u);
    // Forced failure applies even to Z:, until the fake is cleared.
    omfxFailFreeSpaceQueries();
    EXPECT_FALSE(GetDiskFreeSpaceExA("Z:", &avail, &total, &free));
    omfxClearFakeFreeSpace();
    EXPECT_TRUE(GetDiskFreeSpaceExA("Z:", &avail, &total, &free));
}

} // namespace

#endif // _WIN32
