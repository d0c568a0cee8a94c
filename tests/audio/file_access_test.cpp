// File names and file access: UTF-8 conversion, the openers and the free-space rule.
#include "audio/file_access.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string units; // what is converted
    bool whole;           // converted to the end
};

TEST(Utf8ToUtf16, Table) {
    const Utf8Case cases[] = {
        {"ascii", "abc.aif", u"abc.aif", true},
        {"two-byte", "abc\xC3\xA9", u"abc\u00E9", true},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC", true},
        {"four-byte pair", "x\xF0\x9F\x8E\xB5", u"x\U0001F3B5", true},
        {"largest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        {"cut short at end", "ab\xC3", u"ab", false},
        {"cut three-byte", "ab\xE2\x82", u"ab", false},
        {"bad trailing byte", "a\xC3(b", u"a", false},
        {"lone trailing byte", "a\x80z", u"a", false},
        {"overlong C0", "a\xC0\xAFz", u"a", false},
        {"overlong E0", "a\xE0\x80\xAFz", u"a", false},
        {"surrogate ED A0", "a\xED\xA0\x80z", u"a", false},
        {"overlong F0", "a\xF0\x80\x80\xAFz", u"a", false},
        {"above U+10FFFF", "a\xF4\x90\x80\x80z", u"a", false},
        {"F5 lead", "a\xF5\x80\x80\x80z", u"a", false},
        {"five-byte form", "a\xF8\x88\x80\x80\x80z", u"a", false},
        {"cp1252 e-acute", "caf\xE9.aif", u"caf", false},
        {"empty", "", u"", true},
    };
    for (const Utf8Case& c : cases) {
        char16_t out[64];
        std::fill(std::begin(out), std::end(out), char16_t{0x7777});
        EXPECT_EQ(Utf8ToUtf16(c.utf8.c_str(), out, 64), c.whole) << c.name;
        EXPECT_EQ(std::u16string(out), c.units) << c.name;
    }
}

TEST(Utf8ToUtf16, StopsWhenTheTargetIsFullAndStaysTerminated) {
    char16_t out[5];
    // Four units and the terminator fit; a fifth unit does not.
    EXPECT_TRUE(Utf8ToUtf16("abcd", out, 5));
    EXPECT_EQ(std::u16string(out), u"abcd");
    EXPECT_FALSE(Utf8ToUtf16("abcde", out, 5));
    EXPECT_EQ(std::u16string(out), u"abcd");
    // A surrogate pair is written whole or not at all.
    EXPECT_FALSE(Utf8ToUtf16("abc\xF0\x9F\x8E\xB5", out, 5));
    EXPECT_EQ(std::u16string(out), u"abc");
    char16_t one[1] = {0x7777};
    EXPECT_FALSE(Utf8ToUtf16("a", one, 1));
    EXPECT_EQ(one[0], 0);
}

class FileAccess : public ::testing::Test {
  protected:
    void TearDown() override { omfxClearFakeFreeSpace(); }
    ScratchDir scratch_{"omfx_access"};
    std::string dir_ = scratch_.Folder();
};

TEST_F(FileAccess, CreatesAndOpensUtf8Names) {
    const std::string name = dir_ + "/caf\xC3\xA9 \xF0\x9F\x8E\xB5.aif";
    HANDLE h = CreateNewFile(name.c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "data", 4, &n, nullptr));
    CloseHandle(h);
    h = OpenExistingFile(name.c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[8] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "data");
    CloseHandle(h);
    // The created file carries the whole name, checked with the system's own view.
    EXPECT_TRUE(fs::exists(fs::u8path(name)));

    EXPECT_EQ(OpenExistingFile((dir_ + "/missing").c_str()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileAccess, RefusesNamesItCannotOpenFaithfully) {
    // An existing file whose name is a prefix of an illegal name must not be opened or truncated.
    const std::string prefix = dir_ + "/take";
    HANDLE h = CreateNewFile(prefix.c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, "keep", 4, &n, nullptr);
    CloseHandle(h);

    const std::string illegal = prefix + "\xE9.aif"; // an 8-bit name, not UTF-8
    const std::string cut = prefix + "\xC3";         // last sequence cut short
    const std::string tooLong = dir_ + "/" + std::string(kNameBufferBytes, 'n');
    struct Case {
        const char* what;
        const char* name;
        DWORD error;
    };
    const Case cases[] = {
        {"illegal", illegal.c_str(), ERROR_INVALID_NAME},
        {"cut", cut.c_str(), ERROR_INVALID_NAME},
        {"too long", tooLong.c_str(), ERROR_FILENAME_EXCED_RANGE},
        {"null", nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateNewFile(c.name), INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        SetLastError(0);
        EXPECT_EQ(OpenExistingFile(c.name), INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(fs::file_size(prefix), 4u);
    // 3999 bytes is still a name the opener hands on (the system then judges it).
    const std::string longest(kNameBufferBytes - 1, 'n');
    SetLastError(0);
    EXPECT_EQ(OpenExistingFile(longest.c_str()), INVALID_HANDLE_VALUE);
    EXPECT_NE(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(FileAccess, FreeSpaceRule) {
    ASSERT_TRUE(omfxFakeFreeSpaceSupported());
    const std::string longDrive = std::string(kDrivePrefixChars, 'D') + ":\\x";
    struct Case {
        const char* what;
        uint64_t freeBytes; // what the faked drive reports
        uint64_t needed;
        const char* path;
        int result;
    };
    const Case cases[] = {
        {"99999 free, need 0", 99999, 0, "D:\\media\\a.aif", 0},
        {"100000 free, need 0", 100000, 0, "D:\\media\\a.aif", 1},
        {"exact need", 1100000, 1000000, "Z:\\a.aif", 1},
        {"one byte short", 1099999, 1000000, "Z:\\a.aif", 0},
        {"relative path: no query", 0, 1000, "media\\a.aif", 1},
        {"network path: no query", 0, 1000, "\\\\server\\share\\a.aif", 1},
        {"empty path", 0, 1000, "", 1},
        {"null path", 0, 1000, nullptr, 1},
        {"prefix too long for a drive", 0, 1000, longDrive.c_str(), 1},
        {"need near the 64-bit limit", UINT64_MAX, UINT64_MAX - 10, "D:", 0},
    };
    for (const Case& c : cases) {
        omfxSetFakeFreeSpace(c.freeBytes);
        EXPECT_EQ(FreeDiskSpaceSuffices(c.needed, c.path), c.result) << c.what;
    }
    omfxFailFreeSpaceQueries();
    EXPECT_EQ(FreeDiskSpaceSuffices(UINT64_MAX / 2, "D:\\a.aif"), 1); // cannot judge
    omfxClearFakeFreeSpace();
    // A real drive: the root holds more than nothing, and not 2^63 bytes.
    EXPECT_EQ(FreeDiskSpaceSuffices(0, "Z:\\"), 1);
    EXPECT_EQ(FreeDiskSpaceSuffices(uint64_t{1} << 62, "Z:\\"), 0);
    // An unknown drive cannot be judged.
    EXPECT_EQ(FreeDiskSpaceSuffices(uint64_t{1} << 62, "Q:\\a.aif"), 1);
}

} // namespace
