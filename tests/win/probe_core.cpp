// A recording stand-in for the export library, linked under the real trampolines and .def into
// omfx_probe.dll: the host programs call it through the decorated names and read back exactly
// what arrived, and can make any entry point throw to check that nothing escapes the boundary.
#include <stdexcept>

#include "exports/omf_exports.h"
#include "tests/win/probe_record.h"
#include "timeline/progress_dlg.h"
#include "win/test_hooks.h"

namespace {

// deterministic starts at -1 so a host can tell "never called" apart from a call with false; every
// other field starts zeroed.
ProbeRecord g_record = [] {
    ProbeRecord r{};
    r.deterministic = -1;
    return r;
}();

// throwNext is one-shot: it is cleared before throwing, so only the next entry point throws, and
// that call is not counted in calls.
void Enter(ProbeEntry entry) {
    if (g_record.throwNext != 0) {
        g_record.throwNext = 0;
        throw std::runtime_error("probe: thrown on request");
    }
    // calls has six slots indexed by ProbeEntry, whose values run from 0 to 5.
    ++g_record.calls[entry];
}

// The bool's storage byte is copied rather than converted, so a host that puts a byte other than 0
// or 1 in that argument is seen as it arrived; a conversion would fold it to 0 or 1.
unsigned char RawByte(const bool& b) {
    unsigned char byte;
    __builtin_memcpy(&byte, &b, 1);
    return byte;
}

// Installed as the progress object's AbortCallback. It counts its calls and keeps its argument, so
// a host can check which pointer the callback is given.
void AbortFromHost(void* argument) {
    ++g_record.abortCalls;
    g_record.abortArgument = argument;
}

} // namespace

// extern "C" keeps this export's name undecorated, unlike the entry points hosts reach through
// decorated names.
extern "C" __declspec(dllexport) ProbeRecord* omfxProbeRecord() {
    return &g_record;
}

int initializeOMFexport(char* compositionName, char* outputPath, char* mediaFolder, int frameRate,
                        int sampleRate, bool dropFrame, bool embedAudio, bool gainOption,
                        bool spareFlag, void** handle, unsigned int timecodeStart,
                        CProgressDlg* progress) {
    Enter(kProbeInit);
    g_record.compositionName = compositionName;
    g_record.outputPath = outputPath;
    g_record.mediaFolder = mediaFolder;
    g_record.frameRate = frameRate;
    g_record.sampleRate = sampleRate;
    g_record.dropFrame = RawByte(dropFrame);
    g_record.embedAudio = RawByte(embedAudio);
    g_record.gainOption = RawByte(gainOption);
    g_record.spareFlag = RawByte(spareFlag);
    g_record.initHandle = handle;
    g_record.timecodeStart = timecodeStart;
    g_record.initProgress = progress;
    *handle = &g_record;
    progress->SetItemText(PROBE_INITIALIZE_TEXT, 20);
    progress->AddMessage(PROBE_INITIALIZE_TEXT, 20);
    return 42;
}

int initializeOMFreels(void** handle) {
    Enter(kProbeReels);
    g_record.reelsHandle = handle;
    return 42;
}

int createOMFTimelineTrack(char* name, short firstChannel, short channelCount, float gain,
                           float pan, void** handle) {
    Enter(kProbeTrack);
    g_record.trackName = name;
    g_record.firstChannel = firstChannel;
    g_record.channelCount = channelCount;
    g_record.trackGain = gain;
    g_record.trackPan = pan;
    g_record.trackHandle = handle;
    return 42;
}

int addReelClip(OMFEvent_tCS7* event, float pan, channelFileNameArray* files, void** handle) {
    Enter(kProbeClip);
    g_record.event = event;
    g_record.clipPan = pan;
    g_record.files = files;
    g_record.clipHandle = handle;
    return 42;
}

int finishThisOMFTimelineTrack(void** handle) {
    Enter(kProbeFinish);
    g_record.finishHandle = handle;
    return 42;
}

int makeOMFFile(CProgressDlg* progress, int itemCount, void** handle) {
    Enter(kProbeMake);
    g_record.makeProgress = progress;
    g_record.itemCount = itemCount;
    g_record.makeHandle = handle;
    progress->StepItem();
    progress->StepBytes(PROBE_STEP_BYTES);
    progress->SetItemText("probe item", 31);
    progress->SetStageText("probe stage", 32);
    progress->AddMessage("probe message", 33);
    progress->Refresh(PROBE_REFRESH);
    progress->Update(PROBE_UPDATE);
    progress->StartStage(PROBE_START_STAGE);
    progress->ParentObj = &g_record;
    // ParentObj and AbortCallback are both set before QueryCancel, so a host's cancel query
    // already has the callback and its argument in place.
    progress->AbortCallback = reinterpret_cast<void (*)(void)>(&AbortFromHost);
    const int answer = progress->QueryCancel();
    progress->EndRun();
    progress->BeginRun();
    // The 1000 offset lets a host read QueryCancel's answer from the return value: an answer of 1
    // gives 1001.
    return 1000 + answer;
}

namespace omfx::win {
void SetDeterministicForTesting(bool enable) {
    // Only 1 or 0 is stored, so the record's -1 keeps meaning "never called".
    g_record.deterministic = enable ? 1 : 0;
}
} // namespace omfx::win
