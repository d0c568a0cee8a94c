// A whole export through omfexport.dll under Wine, played by a host that binds the decorated names
// at run time, passes garbage in every unused argument bit, and names its files in the forms a
// Windows host does: a drive-letter output path with a non-ASCII name, and a media folder in the
// long-path form with a non-ASCII name. The OMF file must equal, byte for byte, the one the Linux
// build writes for the same session (OMFX_E2E_REFERENCE names it, relative to the working folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/win/dll_binding.h"
#include "tests/win/e2e_scenario.h"
#include "tests/win/host_dlg.h"
#include "tests/win/host_reports.h"

namespace omfx::wintest {
namespace {

// Reads a whole file by its UTF-8 name; `found` tells whether it exists.
std::vector<uint8_t> ReadFileBytes(const std::string& utf8, bool* found) {
    std::vector<uint8_t> bytes;
    HANDLE h = CreateFileW(Wide(utf8).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    *found = h != INVALID_HANDLE_VALUE;
    if (!*found) {
        return bytes;
    }
    uint8_t block[65536];
    DWORD got = 0;
    while (ReadFile(h, block, sizeof block, &got, nullptr) && got > 0) {
        bytes.insert(bytes.end(), block, block + got);
    }
    CloseHandle(h);
    return bytes;
}

bool WriteFileBytes(const std::string& utf8, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(Wide(utf8).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(h);
    return ok;
}

// The entry points bound by their decorated names, each call made with garbage above every
// bool, short, int, unsigned and float the host passes.
e2e::Entries BindDirty(const Dll& dll) {
    e2e::Entries e;
    auto init = dll.Get<InitWideFn>(names::kInitClass);
    auto reels = dll.Get<HandleFn>(names::kReels);
    auto track = dll.Get<TrackWideFn>(names::kTrack);
    auto clip = dll.Get<ClipWideFn>(names::kClipUU);
    auto finish = dll.Get<HandleFn>(names::kFinish);
    auto make = dll.Get<MakeWideFn>(names::kMakeClass);
    auto deterministic = dll.Get<SetDeterministicFn>(names::kSetDeterministic);
    e.initializeOMFexport = [=](char* c, char* o, char* m, int fr, int sr, bool d, bool em, bool g,
                                bool s, void** h, unsigned int tc, void* p) {
        return init(c, o, m, DirtyInt(fr), DirtyInt(sr), DirtyBool(d), DirtyBool(em), DirtyBool(g),
                    DirtyBool(s), h, Dirty(tc, 32), p);
    };
    e.initializeOMFreels = [=](void** h) { return reels(h); };
    e.createOMFTimelineTrack = [=](char* n, short f, short c, float g, float p, void** h) {
        return track(n, DirtyShort(f), DirtyShort(c), DirtyFloatRegister(g), DirtyFloatSlot(p), h);
    };
    e.addReelClip = [=](OMFEvent_tCS7* ev, float p, channelFileNameArray* f, void** h) {
        return clip(ev, DirtyFloatRegister(p), f, h);
    };
    e.finishThisOMFTimelineTrack = [=](void** h) { return finish(h); };
    e.makeOMFFile = [=](void* p, int n, void** h) { return make(p, DirtyInt(n), h); };
    e.setDeterministic = [=](int on) { deterministic(on); };
    return e;
}

// A folder of its own under the working folder holding the session's media; the output goes in
// it under `outputName`.
e2e::Paths FolderWithMedia(const std::string& folder, const std::string& outputName) {
    const std::string root = WorkingFolder() + folder + "\\";
    CreateDirectoryW(Wide(root).c_str(), nullptr);
    e2e::Paths paths;
    paths.mediaFolder = root;
    paths.outputPath = root + outputName;
    EXPECT_TRUE(e2e::WriteMedia(paths, WriteFileBytes));
    return paths;
}

// The user presses Stop while the first item is stepped, as a host's button would.
void StopAtFirstStep(HostRecorder& recorder, bool* pressed) {
    recorder.afterCall = [pressed](HostDlg& d, const HostCall& call) {
        if (!*pressed && call.slot == kSlotStepBytes) {
            *pressed = true;
            EXPECT_NE(d.AbortCallback, nullptr) << "a stage installs the callback";
            EXPECT_NE(d.ParentObj, nullptr) << "the run names itself in ParentObj";
            PressStop(d);
        }
    };
}

TEST(WindowsExport, AWholeSessionThroughTheDllMatchesTheLinuxBuild) {
    Dll dll("omfexport.dll");
    ASSERT_TRUE(dll.Loaded()) << "error " << GetLastError();

    const std::string root = WorkingFolder() + "e2e_win\\";
    const std::string media = root + "m\xC3\xA9"
                                     "dia\\"; // "média"
    CreateDirectoryW(Wide(root).c_str(), nullptr);
    CreateDirectoryW(Wide(media).c_str(), nullptr);
    e2e::Paths paths;
    paths.mediaFolder = "\\\\?\\" + media;
    paths.outputPath = root + "\xC3\xAB"
                              "xport.omf"; // "ëxport.omf"
    DeleteFileW(Wide(paths.outputPath).c_str());
    ASSERT_TRUE(e2e::WriteMedia(paths, WriteFileBytes));

    HostRecorder recorder;
    recorder.queryCancelAnswer = 0;
    HostDlg dlg = MakeHostDlg(&recorder);
    const e2e::Outcome outcome = e2e::RunSession(BindDirty(dll), paths, &dlg);

    for (size_t i = 0; i < outcome.results.size(); ++i) {
        EXPECT_EQ(outcome.results[i], 42) << "entry point call " << i;
    }
    ASSERT_GE(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].text, "Initializing OMF Export!");
    EXPECT_EQ(recorder.Of(kSlotQueryCancel).size(), 1u);
    ExpectWellFormedReports(recorder);
    EXPECT_FALSE(ReportedFailure(recorder)) << MessageLog(recorder);
    EXPECT_TRUE(HostPartsUntouched(dlg));

    bool written = false;
    const std::vector<uint8_t> file = ReadFileBytes(paths.outputPath, &written);
    const bool ranToTheEnd = MessageLog(recorder).find("Exiting OMF Export.") != std::string::npos;
    EXPECT_EQ(written, ranToTheEnd) << "a file exactly when the run reported its normal end";
    if (ranToTheEnd) {
        EXPECT_EQ(recorder.Of(kSlotBeginRun).size(), 1u);
        EXPECT_EQ(recorder.Of(kSlotEndRun).size(), 1u);
    }

    const char* reference = std::getenv("OMFX_E2E_REFERENCE");
    if (reference == nullptr) {
        GTEST_SKIP()
            << "OMFX_E2E_REFERENCE is not set, so there is no Linux build's file to compare "
               "with (configure with -DOMFX_NATIVE_E2E_RUNNER=<the Linux build's "
               "tests/win/omfx_e2e_native>, as scripts/windows.sh does)";
    }
    bool referenceWritten = false;
    const std::vector<uint8_t> expected = ReadFileBytes(reference, &referenceWritten);
    ASSERT_EQ(written, referenceWritten) << "both builds write a file, or neither does";
    ASSERT_EQ(file.size(), expected.size());
    size_t firstDifference = 0;
    while (firstDifference < file.size() && file[firstDifference] == expected[firstDifference]) {
        ++firstDifference;
    }
    EXPECT_EQ(firstDifference, file.size()) << "the files differ from byte " << firstDifference;
}

TEST(WindowsExport, TheHostStopsARunThroughTheCallbackTheRunInstalled) {
    Dll dll("omfexport.dll");
    ASSERT_TRUE(dll.Loaded()) << "error " << GetLastError();
    const e2e::Paths paths = FolderWithMedia("e2e_stop", "stopped.omf");
    HostRecorder recorder;
    HostDlg dlg = MakeHostDlg(&recorder);
    bool pressed = false;
    StopAtFirstStep(recorder, &pressed);
    const e2e::Outcome outcome = e2e::RunSession(BindDirty(dll), paths, &dlg);

    ASSERT_TRUE(pressed);
    EXPECT_EQ(outcome.results.back(), 42);
    EXPECT_EQ(recorder.Of(kSlotEndRun).size(), 1u) << "a stopped run still ends";
    EXPECT_NE(MessageLog(recorder).find("There was a failure indicated in the export!\n"),
              std::string::npos)
        << MessageLog(recorder);
    EXPECT_EQ(MessageLog(recorder).find("OMF_FAILURE"), std::string::npos);
    ExpectWellFormedReports(recorder);
    EXPECT_TRUE(HostPartsUntouched(dlg));
}

TEST(WindowsExport, ReferencedMediaOnADriveLetterPassTheFreeSpaceGuardAndAreFound) {
    Dll dll("omfexport.dll");
    ASSERT_TRUE(dll.Loaded()) << "error " << GetLastError();
    const e2e::Paths paths = FolderWithMedia("e2e_referenced", "r\xC3\xA9"
                                                               "ferenced.omf");
    DeleteFileW(Wide(paths.outputPath).c_str());

    HostRecorder recorder;
    HostDlg dlg = MakeHostDlg(&recorder);
    const e2e::Outcome outcome = e2e::RunSession(BindDirty(dll), paths, &dlg, false);

    EXPECT_EQ(outcome.results.back(), 42);
    const std::string log = MessageLog(recorder);
    EXPECT_EQ(log.find("Insufficient Disk Space!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failure opening file:"), std::string::npos) << log;
    EXPECT_NE(log.find("Exiting OMF Export."), std::string::npos) << log;
    EXPECT_FALSE(ReportedFailure(recorder)) << log;
    ExpectWellFormedReports(recorder);
    bool written = false;
    EXPECT_FALSE(ReadFileBytes(paths.outputPath, &written).empty());
    EXPECT_TRUE(written);
}

// The output path under Windows names: an earlier file survives a stopped run (the stopped file
// goes beside it) and is replaced by a completed one, and an output that names a media file by
// another form of its path is refused before anything is written.
TEST(WindowsExport, AnEarlierFileSurvivesAStopAndAMediaFileIsNeverTheOutput) {
    Dll dll("omfexport.dll");
    ASSERT_TRUE(dll.Loaded()) << "error " << GetLastError();
    const e2e::Paths paths = FolderWithMedia("e2e_safe", "take.omf");
    const std::string stopped = paths.mediaFolder + "take (stopped).omf";
    DeleteFileW(Wide(stopped).c_str());
    const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    ASSERT_TRUE(WriteFileBytes(paths.outputPath, earlier));
    bool found = false;

    {
        HostRecorder recorder;
        HostDlg dlg = MakeHostDlg(&recorder);
        bool pressed = false;
        StopAtFirstStep(recorder, &pressed);
        e2e::RunSession(BindDirty(dll), paths, &dlg);
        ASSERT_TRUE(pressed);
        EXPECT_EQ(ReadFileBytes(paths.outputPath, &found), earlier);
        EXPECT_FALSE(ReadFileBytes(stopped, &found).empty());
        EXPECT_TRUE(found) << MessageLog(recorder);
        PressStop(dlg); // after the run: reaches nothing destroyed
    }
    {
        HostRecorder recorder;
        HostDlg dlg = MakeHostDlg(&recorder);
        e2e::RunSession(BindDirty(dll), paths, &dlg);
        EXPECT_FALSE(ReportedFailure(recorder)) << MessageLog(recorder);
        const std::vector<uint8_t> written = ReadFileBytes(paths.outputPath, &found);
        EXPECT_GT(written.size(), earlier.size());
        ReadFileBytes(paths.outputPath + ".writing", &found);
        EXPECT_FALSE(found);
    }
    {
        const std::string media = paths.mediaFolder + e2e::MediaFileNames().front();
        const std::vector<uint8_t> before = ReadFileBytes(media, &found);
        ASSERT_TRUE(found);
        e2e::Paths overMedia = paths;
        overMedia.outputPath = "\\\\?\\" + media;
        HostRecorder recorder;
        HostDlg dlg = MakeHostDlg(&recorder);
        e2e::RunSession(BindDirty(dll), overMedia, &dlg);
        const std::string log = MessageLog(recorder);
        EXPECT_NE(log.find("The output file is one of the session's media files"),
                  std::string::npos)
            << log;
        EXPECT_EQ(ReadFileBytes(media, &found), before);
    }
}

} // namespace
} // namespace omfx::wintest
