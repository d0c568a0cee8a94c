#pragma once
// The reference files: OMF files written by the reference toolkit's test programs, which tests
// compare this system's reading and writing against. They are kept outside the repository, in
// <fixtures>/omf-reference/, where <fixtures> is the build option OMFX_FIXTURES_DIR (by default
// ../shared/fixtures beside the source folder).
//
// A test that reads them starts with OMFX_REQUIRE_REFERENCE_FILES() (or derives from
// ReferenceFilesTest). When the folder is absent the test is skipped with one line naming the
// folder it looked in and the option that points elsewhere; under CI (the environment variable CI
// set) it fails instead, so those tests can never go unrun there unnoticed.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

namespace reference_files {

// A file or folder of the shared fixtures ("otio/x.otio").
inline std::string Fixture(std::string_view relative) {
    return std::string(OMFX_FIXTURES_DIR) + "/" + std::string(relative);
}

inline std::string Folder() {
    return Fixture("omf-reference");
}

inline std::string Path(std::string_view name) {
    return Folder() + "/" + std::string(name);
}

// Empty when the folder is there; else the line that says where the files were looked for.
inline std::string Missing() {
    std::error_code ignored;
    if (std::filesystem::is_directory(Folder(), ignored)) {
        return "";
    }
    return "reference files not found in " + Folder() +
           " (point at the fixtures with cmake -DOMFX_FIXTURES_DIR=<folder>)";
}

// CI set to anything but "", "0" or "false".
inline bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::string_view(ci) != "0" &&
           std::string_view(ci) != "false";
}

} // namespace reference_files

// Skips the calling test (fails it under CI) when the reference files are absent.
#define OMFX_REQUIRE_REFERENCE_FILES()                                                             \
    do {                                                                                           \
        if (const std::string omfxMissing = ::reference_files::Missing(); !omfxMissing.empty()) {  \
            if (::reference_files::UnderCi()) {                                                    \
                FAIL() << omfxMissing << "; CI is set, where these tests must run";                \
            }                                                                                      \
            GTEST_SKIP() << omfxMissing;                                                           \
        }                                                                                          \
    } while (false)

// A fixture for test suites that read the reference files in every test.
class ReferenceFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { OMFX_REQUIRE_REFERENCE_FILES(); }
};
