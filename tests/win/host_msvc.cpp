// A host compiled the way the real host is: by a compiler in MSVC mode (clang
// --target=x86_64-pc-windows-msvc), its progress object declared the natural way with a virtual
// destructor, the entry points and accessors declared __declspec(dllimport) and bound at load time
// through an import library made from the decorated names. No C runtime: kernel32 only.
//
// Built twice: against omfexport.dll, and with HOST_AGAINST_PROBE against omfx_probe.dll (the same
// boundary over a recording core), where every argument can be compared with what arrived.
// Exit status: the number of failed checks.
#include "tests/win/probe_record.h"

using size_t = decltype(sizeof 0);

extern "C" {
// Kernel32 functions are declared by hand because nothing else is included. Each one is __stdcall
// and imported, so the import library supplies the decorated symbols.
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) int __stdcall DeleteFileA(const char* name);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned code);

// An MSVC-mode compiler references _fltused from any code that uses floating point, and the C
// runtime normally defines it. This host passes floats, so the symbol must exist here.
int _fltused = 1;

// The compiler may emit calls to memset and memcpy for aggregate stores and copies, and no runtime
// provides them. The volatile pointer stops the loop from being recognised as a memset and
// compiled back into a call to itself.
void* memset(void* to, int value, size_t n) {
    volatile unsigned char* p = static_cast<unsigned char*>(to);
    for (size_t i = 0; i < n; ++i) {
        p[i] = static_cast<unsigned char>(value);
    }
    return to;
}
void* memcpy(void* to, const void* from, size_t n) {
    volatile unsigned char* d = static_cast<unsigned char*>(to);
    const unsigned char* s = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < n; ++i) {
        d[i] = s[i];
    }
    return to;
}
}
// In the MSVC ABI, a class with a virtual destructor gets a deleting destructor that references
// operator delete. These empty definitions satisfy the link because nothing here is
// heap-allocated.
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}

namespace {

// ---------------------------------------------------------------------------------------------
// Output and checks

void Print(const char* text) {
    // The length is counted by hand because strlen comes from the runtime.
    size_t n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    unsigned long written = 0;
    // -11 is STD_OUTPUT_HANDLE.
    WriteFile(GetStdHandle(static_cast<unsigned long>(-11)), text, static_cast<unsigned long>(n),
              &written, nullptr);
}

// Digits are written backward from the end of a 24-byte buffer, which holds 20 digits, a sign and
// the terminator. For -305 it writes '5', '0', '3', then '-', and prints from that last position.
// Negating through unsigned also handles the most negative value.
void PrintNumber(long long value) {
    char text[24];
    int at = 23;
    text[at] = '\0';
    const bool negative = value < 0;
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    do {
        text[--at] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative) {
        text[--at] = '-';
    }
    Print(text + at);
}

// Every CHECK increments g_checks. g_failures becomes the process exit status.
int g_checks = 0;
int g_failures = 0;

// Only failures are printed, as the source line followed by the stringified expression.
void Check(bool ok, const char* what, int line) {
    ++g_checks;
    if (!ok) {
        ++g_failures;
        Print("FAILED line ");
        PrintNumber(line);
        Print(": ");
        Print(what);
        Print("\n");
    }
}
#define CHECK(expr) Check((expr), #expr, __LINE__)

// Two nulls compare equal, and a single null compares unequal. Otherwise it is an ordinary
// C-string comparison.
bool Same(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The host's declarations, as a host header spells them. The event record is a struct, the file
// table a class: the entry point is bound under its mixed spelling.

struct OMFEvent_tCS7 {
    // The record is opaque to this host, which only passes its address. The non-probe Run plants
    // two pointers in its last 16 bytes, at offset 0x1960.
    unsigned char bytes[0x1970];
};
class channelFileNameArray {
  public:
    unsigned char bytes[4228];
};

// slot is the number that the recording virtual passes to Record. text keeps at most 39
// characters.
struct HostCall {
    int slot;
    int number;
    char text[40];
};

// The virtuals are declared in the order of their Record numbers, with the destructor first. A
// call that arrives through the vtable therefore records its position, and the checks identify
// operations by that number.
class CProgressDlg {
  public:
    // The 0x3C pattern lets HostBytesUntouched detect any write into the bytes the library has no
    // accessor for.
    CProgressDlg() {
        for (unsigned char& b : hostPrivate) {
            b = 0x3C;
        }
    }
    virtual ~CProgressDlg() { Record(0, 0, nullptr); }
    virtual void StepItem() { Record(1, 0, nullptr); }
    virtual void StepBytes(int n) { Record(2, n, nullptr); }
    virtual void SetItemText(const char* text, int number) { Record(3, number, text); }
    virtual void Unused4() { Record(4, 0, nullptr); }
    virtual void SetStageText(const char* text, int number) { Record(5, number, text); }
    virtual void Unused6() { Record(6, 0, nullptr); }
    virtual void AddMessage(const char* text, int number) { Record(7, number, text); }
    virtual void Refresh(int flag) { Record(8, flag, nullptr); }
    virtual void Update(int flag) { Record(9, flag, nullptr); }
    virtual void StartStage(int flag) { Record(10, flag, nullptr); }
    virtual void Unused11() { Record(11, 0, nullptr); }
    // A nonzero answer is what the declined makeOMFFile call below relies on to return 1 after
    // three calls.
    virtual int QueryCancel() {
        Record(12, 0, nullptr);
        return queryCancelAnswer;
    }
    virtual void EndRun() { Record(13, 0, nullptr); }
    virtual void BeginRun() { Record(14, 0, nullptr); }

    // This host declares its getters const: it binds the const spellings.
    __declspec(dllimport) void* GetParentObj() const;
    // The accessors are members imported from the DLL. They read and write the public fields
    // below, so those fields must sit at the offsets asserted after the class.
    __declspec(dllimport) void SetParentObj(void* parent);
    __declspec(dllimport) void SetTotalItems(unsigned long n);
    __declspec(dllimport) void SetItemCount(unsigned long n);
    __declspec(dllimport) void SetTotalBytes(unsigned long n);
    __declspec(dllimport) unsigned long GetTotalBytes() const;
    __declspec(dllimport) void SetByteCount(unsigned long n);
    __declspec(dllimport) unsigned long GetByteCount() const;
    __declspec(dllimport) void SetAbortCallback(void (*callback)(void));
    __declspec(dllimport) void (*GetAbortCallback() const)(void);

    void* ParentObj = nullptr;
    // 0xEEEEEEEE marks a counter that has not been set, so a setter's effect is visible.
    unsigned long TotalItems = 0xEEEEEEEE;
    unsigned long ItemCount = 0xEEEEEEEE;
    unsigned long TotalBytes = 0xEEEEEEEE;
    unsigned long ByteCount = 0xEEEEEEEE;
    unsigned char hostPrivate[16];
    void (*AbortCallback)(void) = nullptr;

    // Host-only from here.
    int queryCancelAnswer = 0;
    // At most 40 calls are kept. Calls beyond that are dropped silently, and the CountOf results
    // then undercount.
    int callCount = 0;
    HostCall calls[40];

    // Only the count is reset. Old entries stay in calls but fall outside the counted range.
    void Clear() { callCount = 0; }
    int CountOf(int slot) const {
        int n = 0;
        for (int i = 0; i < callCount; ++i) {
            n += calls[i].slot == slot ? 1 : 0;
        }
        return n;
    }
    bool HostBytesUntouched() const {
        for (unsigned char b : hostPrivate) {
            if (b != 0x3C) {
                return false;
            }
        }
        return true;
    }

  private:
    void Record(int slot, int number, const char* text) {
        if (callCount == 40) {
            return;
        }
        // A null text is recorded as an empty string, and longer texts are truncated to 39
        // characters.
        HostCall& c = calls[callCount++];
        c.slot = slot;
        c.number = number;
        int i = 0;
        for (; text != nullptr && text[i] != '\0' && i < 39; ++i) {
            c.text[i] = text[i];
        }
        c.text[i] = '\0';
    }
};
// The vptr takes bytes 0 to 7, so ParentObj is at 8. unsigned long is 4 bytes under MSVC, so the
// four counters fill 16 to 31 and ByteCount starts at 28. hostPrivate fills 32 to 47, and
// AbortCallback lands at 48.
static_assert(__builtin_offsetof(CProgressDlg, ParentObj) == 8);
static_assert(__builtin_offsetof(CProgressDlg, TotalItems) == 16);
static_assert(__builtin_offsetof(CProgressDlg, ByteCount) == 28);
static_assert(__builtin_offsetof(CProgressDlg, hostPrivate) == 32);
static_assert(__builtin_offsetof(CProgressDlg, AbortCallback) == 48);

// C++ linkage gives these declarations decorated names, and the import library binds those names
// at load time.
__declspec(dllimport) int initializeOMFexport(char*, char*, char*, int, int, bool, bool, bool, bool,
                                              void**, unsigned int, CProgressDlg*);
__declspec(dllimport) int initializeOMFreels(void**);
__declspec(dllimport) int createOMFTimelineTrack(char*, short, short, float, float, void**);
__declspec(dllimport) int addReelClip(OMFEvent_tCS7*, float, channelFileNameArray*, void**);
__declspec(dllimport) int finishThisOMFTimelineTrack(void**);
__declspec(dllimport) int makeOMFFile(CProgressDlg*, int, void**);
#ifdef HOST_AGAINST_PROBE
extern "C" __declspec(dllimport) ProbeRecord* omfxProbeRecord();
#endif

namespace {

// Static storage: the record is larger than a page, and stack probes need the C runtime.
OMFEvent_tCS7 g_event;
channelFileNameArray g_files;
// This points at the dialog on HostMain's stack, so Run can reach it without a parameter.
CProgressDlg* g_dlg;

// The function is empty, and only its address matters: it is a value that round-trips through the
// callback accessors.
void HostAbortTarget() {}

// The accessors, called on the host's own object as member functions.
void CheckAccessors(CProgressDlg& dlg) {
    int parent = 0;
    dlg.SetParentObj(&parent);
    CHECK(dlg.ParentObj == &parent);
    // Calling through a const reference makes the compiler bind the const-qualified getter
    // spellings.
    const CProgressDlg& view = dlg;
    CHECK(view.GetParentObj() == &parent);
    dlg.SetTotalItems(7);
    dlg.SetItemCount(8);
    // 0xFFFFFFFF checks that the full 32-bit range survives the setter and getter.
    dlg.SetTotalBytes(0xFFFFFFFFul);
    dlg.SetByteCount(10);
    CHECK(dlg.TotalItems == 7 && dlg.ItemCount == 8);
    CHECK(dlg.TotalBytes == 0xFFFFFFFFul && dlg.ByteCount == 10);
    CHECK(view.GetTotalBytes() == 0xFFFFFFFFul);
    CHECK(view.GetByteCount() == 10);
    dlg.SetAbortCallback(&HostAbortTarget);
    CHECK(dlg.AbortCallback == &HostAbortTarget);
    CHECK(view.GetAbortCallback() == &HostAbortTarget);
    CHECK(dlg.HostBytesUntouched());
    // The accessors must not call any virtual on the object.
    CHECK(dlg.callCount == 0);
    // Both fields are cleared so Run begins without a parent or callback left over from these
    // checks.
    dlg.SetParentObj(nullptr);
    dlg.SetAbortCallback(nullptr);
}

#ifdef HOST_AGAINST_PROBE

void Run() {
    CProgressDlg& dlg = *g_dlg;
    ProbeRecord* record = omfxProbeRecord();
    CHECK(record != nullptr);
    if (record == nullptr) {
        return;
    }
    char composition[] = "MSVC host";
    char output[] = "C:\\out.omf";
    char folder[] = "C:\\media\\";
    void* handle = nullptr;
    // Mixed true and false flags, unusual rates and a timecode near the top of the unsigned range
    // let every argument be compared exactly with what the probe recorded.
    CHECK(initializeOMFexport(composition, output, folder, 2997, 44100, true, false, true, false,
                              &handle, 0xFFFFFFFEu, &dlg) == 42);
    CHECK(record->compositionName == composition && record->outputPath == output &&
          record->mediaFolder == folder);
    CHECK(record->frameRate == 2997 && record->sampleRate == 44100);
    CHECK(record->dropFrame == 1 && record->embedAudio == 0 && record->gainOption == 1 &&
          record->spareFlag == 0);
    // The probe stores its record into the caller's handle, so the handle and the record pointer
    // must agree.
    CHECK(record->initHandle == &handle && handle == record);
    CHECK(record->timecodeStart == 0xFFFFFFFEu && record->initProgress == &dlg);
    CHECK(dlg.callCount == 2 && dlg.calls[0].slot == 3 && dlg.calls[0].number == 20 &&
          Same(dlg.calls[0].text, PROBE_INITIALIZE_TEXT) && dlg.calls[1].slot == 7 &&
          dlg.calls[1].number == 20);

    CHECK(initializeOMFreels(&handle) == 42 && record->reelsHandle == &handle);
    char track[] = "Strings";
    CHECK(createOMFTimelineTrack(track, -3, 6, 0.75f, 0.25f, &handle) == 42);
    CHECK(record->trackName == track && record->firstChannel == -3 && record->channelCount == 6);
    CHECK(record->trackGain == 0.75f && record->trackPan == 0.25f &&
          record->trackHandle == &handle);
    CHECK(addReelClip(&g_event, 0.625f, &g_files, &handle) == 42);
    CHECK(record->event == &g_event && record->clipPan == 0.625f && record->files == &g_files &&
          record->clipHandle == &handle);
    CHECK(finishThisOMFTimelineTrack(&handle) == 42 && record->finishHandle == &handle);

    // Every operation slot, in the probe's order, with its arguments.
    dlg.Clear();
    dlg.queryCancelAnswer = 5;
    CHECK(makeOMFFile(&dlg, -9, &handle) == 1005);
    CHECK(record->makeProgress == &dlg && record->itemCount == -9 && record->makeHandle == &handle);
    // The expected calls are every recorded slot except the destructor and the three unused ones,
    // in this order. numbers pairs each call with the number it must carry.
    const int slots[] = {1, 2, 3, 5, 7, 8, 9, 10, 12, 13, 14};
    const int numbers[] = {
        0, PROBE_STEP_BYTES, 31, 32, 33, PROBE_REFRESH, PROBE_UPDATE, PROBE_START_STAGE, 0, 0, 0};
    CHECK(dlg.callCount == 11);
    for (int i = 0; i < 11 && i < dlg.callCount; ++i) {
        CHECK(dlg.calls[i].slot == slots[i] && dlg.calls[i].number == numbers[i]);
    }
    CHECK(Same(dlg.calls[2].text, "probe item") && Same(dlg.calls[3].text, "probe stage") &&
          Same(dlg.calls[4].text, "probe message"));

    // The host presses stop: the stored callback, converted back to one argument, gets ParentObj.
    CHECK(dlg.ParentObj == record);
    // The callback is stored as taking no argument but is called here with ParentObj, which the
    // probe must record as its argument.
    reinterpret_cast<void (*)(void*)>(dlg.AbortCallback)(dlg.ParentObj);
    CHECK(record->abortCalls == 1 && record->abortArgument == record);
    CHECK(dlg.HostBytesUntouched());
}

#else

void Run() {
    CProgressDlg& dlg = *g_dlg;
    char composition[] = "MSVC host";
    char output[] = "host_msvc.omf";
    char folder[] = "";
    void* handle = nullptr;
    // Any output left by an earlier run is deleted, so the file checks reflect only this run.
    DeleteFileA(output);
    CHECK(initializeOMFexport(composition, output, folder, 2500, 48000, false, false, false, false,
                              &handle, 0, &dlg) == 42);
    CHECK(handle != nullptr);
    CHECK(dlg.callCount == 2 && dlg.calls[0].slot == 3 &&
          Same(dlg.calls[0].text, "Initializing OMF Export!") && dlg.calls[0].number == 20 &&
          dlg.calls[1].slot == 7 && Same(dlg.calls[1].text, "Initializing OMF Export!") &&
          dlg.calls[1].number == 20);

    // A stereo track with a clip of no channels: nothing to read from media.
    static int emptyBlock[1] = {0};
    static void* emptyBlockPtr = emptyBlock;
    // Both handle slots at offset 0x1960 point to a pointer to a zero int, giving the clip an
    // empty block.
    void** handles = reinterpret_cast<void**>(g_event.bytes + 0x1960);
    handles[0] = &emptyBlockPtr;
    handles[1] = &emptyBlockPtr;
    char track[] = "Stereo";
    CHECK(initializeOMFreels(&handle) == 42);
    CHECK(createOMFTimelineTrack(track, 1, 2, 1.0f, 0.5f, &handle) == 42);
    CHECK(addReelClip(&g_event, 0.5f, &g_files, &handle) == 42);
    CHECK(finishThisOMFTimelineTrack(&handle) == 42);
    // The reel, track and clip calls must make no calls on the dialog.
    CHECK(dlg.callCount == 2);

    // Declined: counters set, nothing else called.
    dlg.Clear();
    dlg.queryCancelAnswer = 1;
    CHECK(makeOMFFile(&dlg, 1, &handle) == 1);
    // The counters are already set when QueryCancel is asked, even though the host declines.
    CHECK(dlg.TotalItems == 60 && dlg.ItemCount == 0 && dlg.TotalBytes == 6 && dlg.ByteCount == 0);
    CHECK(dlg.callCount == 3 && dlg.calls[0].slot == 3 &&
          Same(dlg.calls[0].text, "Starting OMF export.") && dlg.calls[1].slot == 5 &&
          Same(dlg.calls[1].text, "") && dlg.calls[2].slot == 12);

    // Run.
    dlg.Clear();
    dlg.queryCancelAnswer = 0;
    CHECK(makeOMFFile(&dlg, 1, &handle) == 42);
    // The run asks QueryCancel once and never calls the destructor or the unused slots. BeginRun
    // and EndRun may each occur at most once.
    CHECK(dlg.CountOf(12) == 1);
    CHECK(dlg.CountOf(0) == 0 && dlg.CountOf(4) == 0 && dlg.CountOf(6) == 0 &&
          dlg.CountOf(11) == 0);
    CHECK(dlg.CountOf(14) <= 1 && dlg.CountOf(13) <= 1);
    CHECK(dlg.HostBytesUntouched());
    DeleteFileA(output);
}

#endif

} // namespace

// Without a C runtime this is the process entry point, so no static constructors run. The dialog
// lives on the stack for that reason.
extern "C" void HostMain() {
    // On the stack: static objects with constructors need the C runtime's start-up code.
    CProgressDlg dlg;
    g_dlg = &dlg;
    CheckAccessors(dlg);
    Run();
    Print(g_failures == 0 ? "host_msvc: all " : "host_msvc: failures in ");
    PrintNumber(g_checks);
    Print(" checks\n");
    // ExitProcess does not return, so the dialog's destructor never runs. Its slot-0 record
    // therefore cannot appear after the checks.
    ExitProcess(static_cast<unsigned>(g_failures));
}
