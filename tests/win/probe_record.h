#pragma once
// What the probe DLL (the DLL's boundary over a recording core instead of the export library)
// saw of each call, read by the host programs through the probe's export omfxProbeRecord.
// Plain types only: the MSVC-mode host includes this without any standard headers.

struct ProbeRecord {
    int calls[6]; // per entry point, in ProbeEntry order

    // initializeOMFexport
    const char* compositionName;
    const char* outputPath;
    const char* mediaFolder;
    int frameRate;
    int sampleRate;
    unsigned char dropFrame; // the bool's byte as received
    unsigned char embedAudio;
    unsigned char gainOption;
    unsigned char spareFlag;
    void** initHandle;
    unsigned int timecodeStart;
    void* initProgress;

    void** reelsHandle; // initializeOMFreels

    // createOMFTimelineTrack
    const char* trackName;
    short firstChannel;
    short channelCount;
    float trackGain;
    float trackPan;
    void** trackHandle;

    // addReelClip
    void* event;
    float clipPan;
    void* files;
    void** clipHandle;

    void** finishHandle; // finishThisOMFTimelineTrack

    // makeOMFFile
    void* makeProgress;
    int itemCount;
    void** makeHandle;

    // Set by a host: the next entry point called throws instead of recording.
    int throwNext;
    // Last value given to omfxSetDeterministicForTesting (-1: never called).
    int deterministic;
    // The abort callback the probe's makeOMFFile installs records the pointer it was called with.
    int abortCalls;
    void* abortArgument;
};

enum ProbeEntry {
    kProbeInit = 0,
    kProbeReels = 1,
    kProbeTrack = 2,
    kProbeClip = 3,
    kProbeFinish = 4,
    kProbeMake = 5,
};

// The probe's initializeOMFexport stores the record's address through the handle and reports
// SetItemText and AddMessage with PROBE_INITIALIZE_TEXT and 20. Its makeOMFFile, unless told to
// throw, calls the progress object's operations in this order, each with its own arguments, so a
// host can check that every slot reaches the right function with the right values:
//   StepItem(); StepBytes(PROBE_STEP_BYTES); SetItemText("probe item", 31);
//   SetStageText("probe stage", 32); AddMessage("probe message", 33); Refresh(PROBE_REFRESH);
//   Update(PROBE_UPDATE); StartStage(PROBE_START_STAGE); then sets ParentObj to the record and
//   AbortCallback to a function recording its argument; QueryCancel(); EndRun(); BeginRun();
// and returns 1000 + the answer of QueryCancel.
#define PROBE_STEP_BYTES 123456
#define PROBE_REFRESH 7
#define PROBE_UPDATE -3
#define PROBE_START_STAGE 99
#define PROBE_INITIALIZE_TEXT "probe init"
