#pragma once
// A host's progress object laid out by hand exactly as the host's compiler lays it out: a pointer
// to a table of fifteen operations (slot 0 the one-slot deleting destructor), then the shared
// fields, then host-only data. Each operation is a free function taking the object first, which
// is how x64 Windows passes `this`. Every call is recorded.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace omfx::wintest {

struct HostCall {
    int slot;
    std::string text; // slots 3, 5, 7
    int number;       // the int argument, if any
};

class HostRecorder;

struct HostDlg {
    const void* const* vtable;
    void* ParentObj;
    uint32_t TotalItems;
    uint32_t ItemCount;
    uint32_t TotalBytes;
    uint32_t ByteCount;
    unsigned char hostPrivate[16];
    void (*AbortCallback)(void);
    // Host-only: the library must not touch anything from here on.
    uint64_t canary;
    HostRecorder* recorder;
};
static_assert(offsetof(HostDlg, ParentObj) == 8);
static_assert(offsetof(HostDlg, TotalItems) == 16);
static_assert(offsetof(HostDlg, ItemCount) == 20);
static_assert(offsetof(HostDlg, TotalBytes) == 24);
static_assert(offsetof(HostDlg, ByteCount) == 28);
static_assert(offsetof(HostDlg, hostPrivate) == 32);
static_assert(offsetof(HostDlg, AbortCallback) == 48);
static_assert(offsetof(HostDlg, canary) == 56);

inline constexpr uint64_t kHostCanary = 0x5AFE5AFE5AFE5AFEull;
inline constexpr unsigned char kHostPrivateByte = 0xC7;

// Slot numbers of the operations.
enum HostSlot {
    kSlotDeletingDtor = 0,
    kSlotStepItem = 1,
    kSlotStepBytes = 2,
    kSlotSetItemText = 3,
    kSlotUnused4 = 4,
    kSlotSetStageText = 5,
    kSlotUnused6 = 6,
    kSlotAddMessage = 7,
    kSlotRefresh = 8,
    kSlotUpdate = 9,
    kSlotStartStage = 10,
    kSlotUnused11 = 11,
    kSlotQueryCancel = 12,
    kSlotEndRun = 13,
    kSlotBeginRun = 14,
};

class HostRecorder {
  public:
    std::vector<HostCall> calls;
    int queryCancelAnswer = 0;
    // Called after each recorded call (for example to press the host's stop button).
    std::function<void(HostDlg&, const HostCall&)> afterCall;

    // Calls of one slot, in order.
    std::vector<HostCall> Of(int slot) const {
        std::vector<HostCall> out;
        for (const HostCall& c : calls) {
            if (c.slot == slot) {
                out.push_back(c);
            }
        }
        return out;
    }
};

namespace detail {
inline void Record(HostDlg* self, int slot, const char* text, int number) {
    HostCall call{slot, text != nullptr ? std::string(text) : std::string(), number};
    self->recorder->calls.push_back(call);
    if (self->recorder->afterCall) {
        self->recorder->afterCall(*self, call);
    }
}
inline void* DeletingDtor(HostDlg* self, unsigned flags) {
    Record(self, kSlotDeletingDtor, nullptr, static_cast<int>(flags));
    return self;
}
inline void StepItem(HostDlg* self) {
    Record(self, kSlotStepItem, nullptr, 0);
}
inline void StepBytes(HostDlg* self, int n) {
    Record(self, kSlotStepBytes, nullptr, n);
}
inline void SetItemText(HostDlg* self, const char* text, int number) {
    Record(self, kSlotSetItemText, text, number);
}
inline void Unused4(HostDlg* self) {
    Record(self, kSlotUnused4, nullptr, 0);
}
inline void SetStageText(HostDlg* self, const char* text, int number) {
    Record(self, kSlotSetStageText, text, number);
}
inline void Unused6(HostDlg* self) {
    Record(self, kSlotUnused6, nullptr, 0);
}
inline void AddMessage(HostDlg* self, const char* text, int number) {
    Record(self, kSlotAddMessage, text, number);
}
inline void Refresh(HostDlg* self, int flag) {
    Record(self, kSlotRefresh, nullptr, flag);
}
inline void Update(HostDlg* self, int flag) {
    Record(self, kSlotUpdate, nullptr, flag);
}
inline void StartStage(HostDlg* self, int flag) {
    Record(self, kSlotStartStage, nullptr, flag);
}
inline void Unused11(HostDlg* self) {
    Record(self, kSlotUnused11, nullptr, 0);
}
inline int QueryCancel(HostDlg* self) {
    Record(self, kSlotQueryCancel, nullptr, 0);
    return self->recorder->queryCancelAnswer;
}
inline void EndRun(HostDlg* self) {
    Record(self, kSlotEndRun, nullptr, 0);
}
inline void BeginRun(HostDlg* self) {
    Record(self, kSlotBeginRun, nullptr, 0);
}

template <class F> const void* Entry(F* f) {
    return reinterpret_cast<const void*>(f);
}

inline const void* const kVtable[15] = {
    Entry(&DeletingDtor), Entry(&StepItem),     Entry(&StepBytes),  Entry(&SetItemText),
    Entry(&Unused4),      Entry(&SetStageText), Entry(&Unused6),    Entry(&AddMessage),
    Entry(&Refresh),      Entry(&Update),       Entry(&StartStage), Entry(&Unused11),
    Entry(&QueryCancel),  Entry(&EndRun),       Entry(&BeginRun),
};
} // namespace detail

// A fresh object: counters at a recognisable non-zero value, host bytes and canary set.
inline HostDlg MakeHostDlg(HostRecorder* recorder) {
    HostDlg dlg{};
    dlg.vtable = detail::kVtable;
    dlg.ParentObj = nullptr;
    dlg.TotalItems = dlg.ItemCount = dlg.TotalBytes = dlg.ByteCount = 0xEEEEEEEEu;
    for (unsigned char& b : dlg.hostPrivate) {
        b = kHostPrivateByte;
    }
    dlg.AbortCallback = nullptr;
    dlg.canary = kHostCanary;
    dlg.recorder = recorder;
    return dlg;
}

// True when the library left the host-only parts of the object alone.
inline bool HostPartsUntouched(const HostDlg& dlg) {
    for (unsigned char b : dlg.hostPrivate) {
        if (b != kHostPrivateByte) {
            return false;
        }
    }
    return dlg.canary == kHostCanary && dlg.vtable == detail::kVtable;
}

// The host presses stop: calls the stored callback with ParentObj, as the host does.
inline void PressStop(HostDlg& dlg) {
    if (dlg.AbortCallback != nullptr) {
        reinterpret_cast<void (*)(void*)>(dlg.AbortCallback)(dlg.ParentObj);
    }
}

} // namespace omfx::wintest
