// A host built the way a Windows host is: it loads the DLL with LoadLibrary, binds the decorated
// names with GetProcAddress and hands over a progress object whose table of operations is laid
// out as the host's compiler lays it out. Run under Wine.
//
// omfx_probe.dll has the real boundary (trampolines and .def) over a recording core: it shows
// exactly what arrived. omfexport.dll is the product.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/win/dll_binding.h"
#include "tests/win/host_dlg.h"
#include "tests/win/host_reports.h"
#include "tests/win/probe_record.h"

namespace omfx::wintest {
namespace {

constexpr const char* kProbeDll = "omfx_probe.dll";
constexpr const char* kRealDll = "omfexport.dll";

// One line of the .def file: an exported spelling and the trampoline it is bound to; several
// spellings may share one trampoline.
struct DefEntry {
    const char* exported;
    const char* trampoline;
};
// Every line of omfexport.def (generated at configure time).
constexpr DefEntry kDefEntries[] = {
#include "omfx_def_entries.inc"
};

// Function-local statics load each DLL once on first use and keep it loaded for the rest of the
// run, so every ProbeTest shares the probe's one record.
const Dll& Probe() {
    static Dll dll(kProbeDll);
    return dll;
}
const Dll& Real() {
    static Dll dll(kRealDll);
    return dll;
}

// ---------------------------------------------------------------------------------------------
// The export table

class ExportTable : public ::testing::TestWithParam<const char*> {};

// Every exported spelling must resolve, and all spellings bound to one trampoline must resolve to
// one address.
TEST_P(ExportTable, EveryDefinedNameResolvesAndSpellingsOfOneFunctionShareItsAddress) {
    Dll dll(GetParam());
    ASSERT_TRUE(dll.Loaded()) << GetParam() << " error " << GetLastError();
    std::map<std::string, void*> byTrampoline;
    for (const DefEntry& e : kDefEntries) {
        void* address = dll.Raw(e.exported);
        ASSERT_NE(address, nullptr) << e.exported;
        // emplace keeps the first address seen for a trampoline, so later spellings are compared
        // with it; on first insertion the comparison is trivially equal.
        auto [it, inserted] = byTrampoline.emplace(e.trampoline, address);
        EXPECT_EQ(it->second, address) << e.exported << " and another spelling of " << e.trampoline
                                       << " lead to different code";
    }
    // Sixteen functions plus the test switch.
    EXPECT_EQ(byTrampoline.size(), 17u);
    // Resolving a trampoline name directly must fail, because only the .def spellings are
    // exported.
    EXPECT_EQ(dll.Raw("omfx_initializeOMFexport"), nullptr) << "trampoline names stay internal";
}

// Runs once per DLL, so the probe and the product must carry the same export table.
INSTANTIATE_TEST_SUITE_P(BothDlls, ExportTable, ::testing::Values(kProbeDll, kRealDll));

// ---------------------------------------------------------------------------------------------
// Arguments and operations, seen by the probe

class ProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Probe().Loaded()) << "error " << GetLastError();
        auto recordFn = Probe().Get<ProbeRecord* (*)()>("omfxProbeRecord");
        ASSERT_NE(recordFn, nullptr);
        record = recordFn();
        // The probe stays loaded across tests, so values from earlier tests are wiped.
        // deterministic starts at -1 because the switch can set both 0 and 1, so only -1 shows it
        // was never called.
        std::memset(record, 0, sizeof *record);
        record->deterministic = -1;
        // recorder is declared before dlg, so it already exists when its address is stored in the
        // object.
        dlg = MakeHostDlg(&recorder);
    }

    ProbeRecord* record = nullptr;
    HostRecorder recorder;
    HostDlg dlg{};
    void* session = nullptr;
};

// One call of initializeOMFexport. garbage selects the InitWideFn signature with each argument
// passed through a Dirty helper, and the probe must still record the plain values held here.
struct InitCase {
    const char* name; // decorated or plain
    bool garbage;
    int frameRate;
    int sampleRate;
    bool flags[4]; // dropFrame, embedAudio, gainOption, spareFlag
    unsigned int timecodeStart;
};

TEST_F(ProbeTest, InitializeReceivesEveryArgumentExactly) {
    // Mixes spellings and extremes: a negative frame rate, 65535, and a timecode of 0xFFFFFFFF,
    // the largest unsigned int.
    const InitCase cases[] = {
        {names::kInitClass, false, 2997, 48000, {true, false, true, false}, 107892u},
        {names::kInitClass, true, 2398, 44100, {false, true, false, true}, 0xFFFFFFFFu},
        {names::kInitStruct, true, -5, 96000, {true, true, true, true}, 1u},
        {"initializeOMFexport", true, 65535, 44056, {false, false, false, false}, 90000u},
    };
    char composition[] = "Comp";
    char output[] = "Z:\\tmp\\out.omf";
    char folder[] = "Z:\\tmp\\media\\";
    for (const InitCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.garbage ? " with garbage" : " clean"));
        // Each case starts from an empty call list and a null handle, so the checks below see only
        // this case's effects.
        recorder.calls.clear();
        session = nullptr;
        int result;
        if (c.garbage) {
            auto fn = Probe().Get<InitWideFn>(c.name);
            ASSERT_NE(fn, nullptr);
            result = fn(composition, output, folder, DirtyInt(c.frameRate), DirtyInt(c.sampleRate),
                        DirtyBool(c.flags[0]), DirtyBool(c.flags[1]), DirtyBool(c.flags[2]),
                        DirtyBool(c.flags[3]), &session, Dirty(c.timecodeStart, 32), &dlg);
        } else {
            auto fn = Probe().Get<InitFn>(c.name);
            ASSERT_NE(fn, nullptr);
            result = fn(composition, output, folder, c.frameRate, c.sampleRate, c.flags[0],
                        c.flags[1], c.flags[2], c.flags[3], &session, c.timecodeStart, &dlg);
        }
        // Each probe entry point in these tests is expected to return 42, whatever its arguments.
        EXPECT_EQ(result, 42);
        EXPECT_EQ(record->compositionName, composition);
        EXPECT_EQ(record->outputPath, output);
        EXPECT_EQ(record->mediaFolder, folder);
        EXPECT_EQ(record->frameRate, c.frameRate);
        EXPECT_EQ(record->sampleRate, c.sampleRate);
        // The probe stores each bool as an int, and the test requires exactly 1 or 0.
        EXPECT_EQ(record->dropFrame, c.flags[0] ? 1 : 0);
        EXPECT_EQ(record->embedAudio, c.flags[1] ? 1 : 0);
        EXPECT_EQ(record->gainOption, c.flags[2] ? 1 : 0);
        EXPECT_EQ(record->spareFlag, c.flags[3] ? 1 : 0);
        // The handle must arrive as the same address the host passed.
        EXPECT_EQ(record->initHandle, &session);
        EXPECT_EQ(record->timecodeStart, c.timecodeStart);
        EXPECT_EQ(record->initProgress, &dlg);
        EXPECT_EQ(session, record) << "the handle is filled";
        // Slots 3 and 7 reached the host's SetItemText and AddMessage.
        ASSERT_EQ(recorder.calls.size(), 2u);
        EXPECT_EQ(recorder.calls[0].slot, kSlotSetItemText);
        EXPECT_EQ(recorder.calls[0].text, PROBE_INITIALIZE_TEXT);
        EXPECT_EQ(recorder.calls[0].number, 20);
        EXPECT_EQ(recorder.calls[1].slot, kSlotAddMessage);
        EXPECT_EQ(recorder.calls[1].text, PROBE_INITIALIZE_TEXT);
        EXPECT_EQ(recorder.calls[1].number, 20);
    }
}

TEST_F(ProbeTest, TrackAndClipReceiveShortsAndFloatsExactly) {
    struct TrackCase {
        bool garbage;
        short first, count;
        float gain, pan;
    };
    // The extremes of short, a gain just under 4, negative zero and a tiny float check that shorts
    // and floats cross the boundary unchanged.
    const TrackCase tracks[] = {
        {false, 1, 2, 0.9f, 0.75f},
        {true, -32768, 32767, 3.9999f, -0.0f},
        {true, 17, -1, 1.0e-7f, 1.0f},
    };
    char name[] = "Track";
    for (const TrackCase& c : tracks) {
        SCOPED_TRACE(::testing::Message() << "track " << c.first << "/" << c.count);
        int result;
        if (c.garbage) {
            result = Probe().Get<TrackWideFn>(names::kTrack)(
                name, DirtyShort(c.first), DirtyShort(c.count), DirtyFloatRegister(c.gain),
                DirtyFloatSlot(c.pan), &session);
        } else {
            result = Probe().Get<TrackFn>(names::kTrack)(name, c.first, c.count, c.gain, c.pan,
                                                         &session);
        }
        EXPECT_EQ(result, 42);
        EXPECT_EQ(record->trackName, name);
        EXPECT_EQ(record->firstChannel, c.first);
        EXPECT_EQ(record->channelCount, c.count);
        // memcmp compares the four bytes, so -0.0f is told apart from 0.0f, which an equality test
        // would treat as equal.
        EXPECT_EQ(std::memcmp(&record->trackGain, &c.gain, 4), 0) << record->trackGain;
        EXPECT_EQ(std::memcmp(&record->trackPan, &c.pan, 4), 0) << record->trackPan;
        EXPECT_EQ(record->trackHandle, &session);
    }

    // Both buffers are compared only by address; the test never reads their zeroed contents.
    unsigned char event[0x1970] = {};
    unsigned char files[4228] = {};
    // Four decorated spellings and the plain name, all expected to reach the same recording.
    const char* clipNames[] = {names::kClipUU, names::kClipUV, names::kClipVU, names::kClipVV,
                               "addReelClip"};
    float pan = 0.25f;
    for (const char* clipName : clipNames) {
        SCOPED_TRACE(clipName);
        // pan takes 0.375, 0.5, 0.625, 0.75 and 0.875, a new value per call so a stale record
        // would fail; as multiples of 1/8 they are exact, so float equality holds.
        pan += 0.125f;
        ASSERT_EQ(
            Probe().Get<ClipWideFn>(clipName)(event, DirtyFloatRegister(pan), files, &session), 42);
        EXPECT_EQ(record->event, event);
        EXPECT_EQ(record->clipPan, pan);
        EXPECT_EQ(record->files, files);
        EXPECT_EQ(record->clipHandle, &session);
    }
    // Five calls, one per spelling, since SetUp cleared the counters.
    EXPECT_EQ(record->calls[kProbeClip], 5);

    ASSERT_EQ(Probe().Get<HandleFn>(names::kReels)(&session), 42);
    EXPECT_EQ(record->reelsHandle, &session);
    ASSERT_EQ(Probe().Get<HandleFn>(names::kFinish)(&session), 42);
    EXPECT_EQ(record->finishHandle, &session);
}

TEST_F(ProbeTest, EveryOperationSlotReachesTheHostWithItsArguments) {
    const std::vector<std::pair<int, std::string>> expectedTexts = {
        {kSlotSetItemText, "probe item"},
        {kSlotSetStageText, "probe stage"},
        {kSlotAddMessage, "probe message"},
    };
    // Each make spelling runs twice, with QueryCancel answering 0 and then 1.
    for (const char* makeName : {names::kMakeClass, names::kMakeStruct, "makeOMFFile"}) {
        for (int answer : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << makeName << " QueryCancel " << answer);
            recorder.calls.clear();
            recorder.queryCancelAnswer = answer;
            const int result = Probe().Get<MakeWideFn>(makeName)(&dlg, DirtyInt(-77), &session);
            // A result of 1000 + answer shows that the int QueryCancel returned reached the probe
            // and came back.
            EXPECT_EQ(result, 1000 + answer) << "QueryCancel's int came back";
            EXPECT_EQ(record->makeProgress, &dlg);
            EXPECT_EQ(record->itemCount, -77);
            EXPECT_EQ(record->makeHandle, &session);

            // The exact slots and ints the probe is expected to call, in order. Slots 0, 4, 6 and
            // 11 are absent, and the size check below proves they are never called.
            const std::vector<std::pair<int, int>> expected = {
                {kSlotStepItem, 0},          {kSlotStepBytes, PROBE_STEP_BYTES},
                {kSlotSetItemText, 31},      {kSlotSetStageText, 32},
                {kSlotAddMessage, 33},       {kSlotRefresh, PROBE_REFRESH},
                {kSlotUpdate, PROBE_UPDATE}, {kSlotStartStage, PROBE_START_STAGE},
                {kSlotQueryCancel, 0},       {kSlotEndRun, 0},
                {kSlotBeginRun, 0},
            };
            ASSERT_EQ(recorder.calls.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(recorder.calls[i].slot, expected[i].first) << "call " << i;
                EXPECT_EQ(recorder.calls[i].number, expected[i].second) << "call " << i;
            }
            // The texts of slots 3, 5 and 7 are checked by slot, each expected exactly once.
            for (const auto& [slot, text] : expectedTexts) {
                ASSERT_EQ(recorder.Of(slot).size(), 1u);
                EXPECT_EQ(recorder.Of(slot)[0].text, text);
            }
            // The library must leave the vtable pointer, the host bytes and the canary as
            // MakeHostDlg set them.
            EXPECT_TRUE(HostPartsUntouched(dlg));
        }
    }
}

TEST_F(ProbeTest, TheHostStopsTheRunThroughTheInstalledCallbackWithParentObj) {
    // With QueryCancel answering the default 0, the make call returns 1000 and leaves ParentObj
    // pointing at the probe's record with its callback installed.
    ASSERT_EQ(Probe().Get<MakeFn>(names::kMakeClass)(&dlg, 1, &session), 1000);
    EXPECT_EQ(dlg.ParentObj, record);
    // PressStop calls AbortCallback with ParentObj, so the probe should see one abort whose
    // argument is its record.
    PressStop(dlg);
    EXPECT_EQ(record->abortCalls, 1);
    EXPECT_EQ(record->abortArgument, record);
}

TEST_F(ProbeTest, AnExceptionStopsAtTheBoundaryAsAFailureNeverAsSuccess) {
    char text[] = "x";
    unsigned char event[0x1970] = {};
    unsigned char files[4228] = {};
    struct Case {
        const char* what;
        std::function<int()> call;
        bool reportsToHost; // the entry point has the progress object at hand
    };
    // Only the entry points that receive the progress object can report, so init and make are
    // expected to send one message and the others none.
    const std::vector<Case> cases = {
        {"initializeOMFexport",
         [&] {
             return Probe().Get<InitFn>(names::kInitClass)(text, text, text, 2500, 48000, false,
                                                           true, false, false, &session, 0, &dlg);
         },
         true},
        {"initializeOMFreels", [&] { return Probe().Get<HandleFn>(names::kReels)(&session); },
         false},
        {"createOMFTimelineTrack",
         [&] { return Probe().Get<TrackFn>(names::kTrack)(text, 1, 1, 1.0f, 0.5f, &session); },
         false},
        {"addReelClip",
         [&] { return Probe().Get<ClipFn>(names::kClipUU)(event, 0.5f, files, &session); }, false},
        {"finishThisOMFTimelineTrack",
         [&] { return Probe().Get<HandleFn>(names::kFinish)(&session); }, false},
        {"makeOMFFile", [&] { return Probe().Get<MakeFn>(names::kMakeClass)(&dlg, 1, &session); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.calls.clear();
        // The probe is told to throw on its next core call; finding throwNext back at 0 proves the
        // core ran before the failure.
        record->throwNext = 1;
        // The boundary must turn the exception into -1.
        EXPECT_EQ(c.call(), -1);
        EXPECT_EQ(record->throwNext, 0) << "the core was reached";
        if (c.reportsToHost) {
            ASSERT_EQ(recorder.calls.size(), 1u);
            EXPECT_EQ(recorder.calls[0].slot, kSlotAddMessage);
            // A fixed failure text with number 21, sent through AddMessage only.
            EXPECT_EQ(recorder.calls[0].text, "There was a failure indicated in the export!\n");
            EXPECT_EQ(recorder.calls[0].number, 21);
        } else {
            EXPECT_TRUE(recorder.calls.empty());
        }
        // The DLL still works after the failure.
        EXPECT_NE(c.call(), -1);
    }
}

TEST_F(ProbeTest, TheTestSwitchReachesTheLibrary) {
    auto fn = Probe().Get<SetDeterministicFn>(names::kSetDeterministic);
    ASSERT_NE(fn, nullptr);
    // SetUp left deterministic at -1, so reading 1 and then 0 shows that each call arrived.
    fn(1);
    EXPECT_EQ(record->deterministic, 1);
    fn(0);
    EXPECT_EQ(record->deterministic, 0);
}

// ---------------------------------------------------------------------------------------------
// Accessors, in both DLLs: called by the host on its own object, `this` in the first register

class Accessors : public ::testing::TestWithParam<const char*> {};

// An empty function whose address alone is stored and read back.
void CallbackA() {}

// Setters write the host's object and getters read it back through both the plain and const
// spellings, in each DLL.
TEST_P(Accessors, EachReadsOrWritesItsOwnFieldAndNothingElse) {
    Dll dll(GetParam());
    ASSERT_TRUE(dll.Loaded());
    HostRecorder recorder;
    HostDlg dlg = MakeHostDlg(&recorder);

    // Any address will do, because only pointer identity is compared.
    int parent = 0;
    dll.Get<SetPtrFn>(names::kSetParentObj)(&dlg, &parent);
    EXPECT_EQ(dlg.ParentObj, &parent);
    EXPECT_EQ(dll.Get<GetPtrFn>(names::kGetParentObj)(&dlg), &parent);
    EXPECT_EQ(dll.Get<GetPtrFn>(names::kGetParentObjConst)(&dlg), &parent);

    // The unsigned long arrives in the low 32 bits; the rest of the register is not read.
    dll.Get<SetULongWideFn>(names::kSetTotalItems)(&dlg, Dirty(11, 32));
    dll.Get<SetULongWideFn>(names::kSetItemCount)(&dlg, Dirty(22, 32));
    // 0xFFFFFFFF, the largest 32-bit value, must arrive unchanged.
    dll.Get<SetULongWideFn>(names::kSetTotalBytes)(&dlg, Dirty(0xFFFFFFFFu, 32));
    // One setter goes through the clean signature, alongside the three dirty ones.
    dll.Get<SetULongFn>(names::kSetByteCount)(&dlg, 44);
    EXPECT_EQ(dlg.TotalItems, 11u);
    EXPECT_EQ(dlg.ItemCount, 22u);
    EXPECT_EQ(dlg.TotalBytes, 0xFFFFFFFFu);
    EXPECT_EQ(dlg.ByteCount, 44u);
    // On Windows unsigned long is 32 bits, so the getters return the full value as stored.
    EXPECT_EQ(dll.Get<GetULongFn>(names::kGetTotalBytes)(&dlg), 0xFFFFFFFFul);
    EXPECT_EQ(dll.Get<GetULongFn>(names::kGetTotalBytesConst)(&dlg), 0xFFFFFFFFul);
    EXPECT_EQ(dll.Get<GetULongFn>(names::kGetByteCount)(&dlg), 44ul);
    EXPECT_EQ(dll.Get<GetULongFn>(names::kGetByteCountConst)(&dlg), 44ul);

    dll.Get<SetCallbackFn>(names::kSetAbortCallback)(&dlg, &CallbackA);
    EXPECT_EQ(dlg.AbortCallback, &CallbackA);
    EXPECT_EQ(dll.Get<GetCallbackFn>(names::kGetAbortCallback)(&dlg), &CallbackA);
    EXPECT_EQ(dll.Get<GetCallbackFn>(names::kGetAbortCallbackConst)(&dlg), &CallbackA);

    EXPECT_TRUE(HostPartsUntouched(dlg));
    EXPECT_TRUE(recorder.calls.empty()) << "accessors call no operation";
}

INSTANTIATE_TEST_SUITE_P(BothDlls, Accessors, ::testing::Values(kProbeDll, kRealDll));

// ---------------------------------------------------------------------------------------------
// The product: what the host sees of a session

class RealDllTest : public ::testing::Test {
  protected:
    // Loads the product once through Real(); each test gets a fresh recorder and object.
    void SetUp() override {
        ASSERT_TRUE(Real().Loaded()) << "error " << GetLastError();
        dlg = MakeHostDlg(&recorder);
    }

    // Opens a session with one mono track and no clips.
    void OpenSession() {
        // A fatal ASSERT inside this helper returns only from the helper, so a test that calls it
        // carries on after an opening failure unless it checks for one.
        char composition[] = "Host session";
        // One file per test: ctest runs the tests side by side in one folder.
        std::string output = OutputName();
        // Removes any file left by an earlier run, which the declined-run test would otherwise
        // find.
        DeleteFileA(output.c_str());
        char folder[] = "";
        // Frame rate 2500, 48000 Hz, all four flags false and timecode 0, each passed through a
        // Dirty helper.
        ASSERT_EQ(Real().Get<InitWideFn>(names::kInitClass)(
                      composition, output.data(), folder, DirtyInt(2500), DirtyInt(48000),
                      DirtyBool(false), DirtyBool(false), DirtyBool(false), DirtyBool(false),
                      &session, Dirty(0, 32), &dlg),
                  42);
        char name[] = "Mono";
        ASSERT_EQ(Real().Get<HandleFn>(names::kReels)(&session), 42);
        ASSERT_EQ(Real().Get<TrackFn>(names::kTrack)(name, 1, 1, 1.0f, 0.5f, &session), 42);
        ASSERT_EQ(Real().Get<HandleFn>(names::kFinish)(&session), 42);
    }

    // The current test's name plus .omf, relative to the working folder, so each test writes and
    // deletes its own file.
    static std::string OutputName() {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               ".omf";
    }

    HostRecorder recorder;
    HostDlg dlg{};
    void* session = nullptr;
};

// Only initialize reports to the host here: two calls with the same text and number 20.
TEST_F(RealDllTest, InitializeAnnouncesItselfAndFillsTheHandle) {
    OpenSession();
    EXPECT_NE(session, nullptr);
    ASSERT_GE(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].slot, kSlotSetItemText);
    EXPECT_EQ(recorder.calls[0].text, "Initializing OMF Export!");
    EXPECT_EQ(recorder.calls[0].number, 20);
    EXPECT_EQ(recorder.calls[1].slot, kSlotAddMessage);
    EXPECT_EQ(recorder.calls[1].text, "Initializing OMF Export!");
    EXPECT_EQ(recorder.calls[1].number, 20);
    EXPECT_EQ(recorder.calls.size(), 2u) << "track calls report nothing";
    EXPECT_TRUE(HostPartsUntouched(dlg));
}

// Answering 1 to QueryCancel makes the make call return 1 after setting the four counters and
// before any file is written.
TEST_F(RealDllTest, ADeclinedRunSetsTheCountersAsksOnceAndWritesNothing) {
    OpenSession();
    recorder.calls.clear();
    recorder.queryCancelAnswer = 1;
    // The struct spelling with a dirty item count; the counters must change from the 0xEEEEEEEE
    // that MakeHostDlg set to 60, 0, 6 and 0.
    EXPECT_EQ(Real().Get<MakeWideFn>(names::kMakeStruct)(&dlg, DirtyInt(1), &session), 1);
    EXPECT_EQ(dlg.TotalItems, 60u);
    EXPECT_EQ(dlg.ItemCount, 0u);
    EXPECT_EQ(dlg.TotalBytes, 6u);
    EXPECT_EQ(dlg.ByteCount, 0u);
    // Exactly three calls: the start text, an empty stage text, then the single QueryCancel.
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[0].slot, kSlotSetItemText);
    EXPECT_EQ(recorder.calls[0].text, "Starting OMF export.");
    EXPECT_EQ(recorder.calls[1].slot, kSlotSetStageText);
    EXPECT_EQ(recorder.calls[1].text, "");
    EXPECT_EQ(recorder.calls[2].slot, kSlotQueryCancel);
    // INVALID_FILE_ATTRIBUTES means no output file exists.
    EXPECT_EQ(GetFileAttributesA(OutputName().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(HostPartsUntouched(dlg));

    // The session is still open: the host may ask again, and this time run it.
    recorder.calls.clear();
    // Answering 2 lets the run go ahead on the same session, and the make call returns 42.
    recorder.queryCancelAnswer = 2;
    EXPECT_EQ(Real().Get<MakeFn>(names::kMakeClass)(&dlg, 1, &session), 42);
    EXPECT_EQ(recorder.Of(kSlotQueryCancel).size(), 1u);
    ExpectWellFormedReports(recorder);
    EXPECT_TRUE(HostPartsUntouched(dlg));
    // Removes the file that the second run wrote.
    DeleteFileA(OutputName().c_str());
}

TEST_F(RealDllTest, ARunReportsOnlyThroughTheOperationsTheLibraryUses) {
    OpenSession();
    recorder.calls.clear();
    // Answering 0 lets the run go ahead.
    recorder.queryCancelAnswer = 0;
    EXPECT_EQ(Real().Get<MakeFn>(names::kMakeClass)(&dlg, 1, &session), 42);
    // The host is asked exactly once per run.
    EXPECT_EQ(recorder.Of(kSlotQueryCancel).size(), 1u);
    ExpectWellFormedReports(recorder);
    // A run that began also ends, or says why it did not.
    if (!recorder.Of(kSlotBeginRun).empty()) {
        EXPECT_TRUE(ReportedFailure(recorder) || recorder.Of(kSlotEndRun).size() == 1u);
    }
    EXPECT_TRUE(HostPartsUntouched(dlg));
    // Removes this test's output file.
    DeleteFileA(OutputName().c_str());
}

} // namespace
} // namespace omfx::wintest
