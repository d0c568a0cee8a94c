#pragma once
// How a host binds to the DLL at run time: LoadLibrary, then GetProcAddress with the decorated
// names its compiler produces for the declarations in its own header. The function types below
// are the host's; the "Wide" types pass every small argument in a full 64-bit slot so a test can
// put garbage in the bits the callee must ignore, as the host's compiler is allowed to.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace omfx::wintest {

// Decorated names as the host's compiler spells them (V: declared class, U: struct).
namespace names {
inline constexpr const char* kInitClass =
    "?initializeOMFexport@@YAHPEAD00HH_N111PEAPEAXIPEAVCProgressDlg@@@Z";
inline constexpr const char* kInitStruct =
    "?initializeOMFexport@@YAHPEAD00HH_N111PEAPEAXIPEAUCProgressDlg@@@Z";
inline constexpr const char* kReels = "?initializeOMFreels@@YAHPEAPEAX@Z";
inline constexpr const char* kTrack = "?createOMFTimelineTrack@@YAHPEADFFMMPEAPEAX@Z";
inline constexpr const char* kClipUU =
    "?addReelClip@@YAHPEAUOMFEvent_tCS7@@MPEAUchannelFileNameArray@@PEAPEAX@Z";
inline constexpr const char* kClipUV =
    "?addReelClip@@YAHPEAUOMFEvent_tCS7@@MPEAVchannelFileNameArray@@PEAPEAX@Z";
inline constexpr const char* kClipVU =
    "?addReelClip@@YAHPEAVOMFEvent_tCS7@@MPEAUchannelFileNameArray@@PEAPEAX@Z";
inline constexpr const char* kClipVV =
    "?addReelClip@@YAHPEAVOMFEvent_tCS7@@MPEAVchannelFileNameArray@@PEAPEAX@Z";
inline constexpr const char* kFinish = "?finishThisOMFTimelineTrack@@YAHPEAPEAX@Z";
inline constexpr const char* kMakeClass = "?makeOMFFile@@YAHPEAVCProgressDlg@@HPEAPEAX@Z";
inline constexpr const char* kMakeStruct = "?makeOMFFile@@YAHPEAUCProgressDlg@@HPEAPEAX@Z";

inline constexpr const char* kGetParentObj = "?GetParentObj@CProgressDlg@@QEAAPEAXXZ";
inline constexpr const char* kGetParentObjConst = "?GetParentObj@CProgressDlg@@QEBAPEAXXZ";
inline constexpr const char* kSetParentObj = "?SetParentObj@CProgressDlg@@QEAAXPEAX@Z";
inline constexpr const char* kSetTotalItems = "?SetTotalItems@CProgressDlg@@QEAAXK@Z";
inline constexpr const char* kSetItemCount = "?SetItemCount@CProgressDlg@@QEAAXK@Z";
inline constexpr const char* kSetTotalBytes = "?SetTotalBytes@CProgressDlg@@QEAAXK@Z";
inline constexpr const char* kGetTotalBytes = "?GetTotalBytes@CProgressDlg@@QEAAKXZ";
inline constexpr const char* kGetTotalBytesConst = "?GetTotalBytes@CProgressDlg@@QEBAKXZ";
inline constexpr const char* kSetByteCount = "?SetByteCount@CProgressDlg@@QEAAXK@Z";
inline constexpr const char* kGetByteCount = "?GetByteCount@CProgressDlg@@QEAAKXZ";
inline constexpr const char* kGetByteCountConst = "?GetByteCount@CProgressDlg@@QEBAKXZ";
inline constexpr const char* kSetAbortCallback = "?SetAbortCallback@CProgressDlg@@QEAAXP6AXXZ@Z";
inline constexpr const char* kGetAbortCallback = "?GetAbortCallback@CProgressDlg@@QEAAP6AXXZXZ";
inline constexpr const char* kGetAbortCallbackConst =
    "?GetAbortCallback@CProgressDlg@@QEBAP6AXXZXZ";

inline constexpr const char* kSetDeterministic = "omfxSetDeterministicForTesting";
} // namespace names

// The host's declarations, as plain function types (the progress object is opaque here).
using InitFn = int (*)(char*, char*, char*, int, int, bool, bool, bool, bool, void**, unsigned int,
                       void*);
using HandleFn = int (*)(void**);
using TrackFn = int (*)(char*, short, short, float, float, void**);
using ClipFn = int (*)(void*, float, void*, void**);
using MakeFn = int (*)(void*, int, void**);
using SetDeterministicFn = void (*)(int);

// The same entry points with every bool, short, int, unsigned and float widened to a full slot.
// A float passed in a register goes in the low half of an XMM register (a double here, whose high
// half carries the garbage); a float passed on the stack is the low half of its 8-byte slot.
using InitWideFn = int (*)(char*, char*, char*, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                           uint64_t, void**, uint64_t, void*);
using TrackWideFn = int (*)(char*, uint64_t, uint64_t, double, uint64_t, void**);
using ClipWideFn = int (*)(void*, double, void*, void**);
using MakeWideFn = int (*)(void*, uint64_t, void**);

// Accessors: `this` first.
using GetPtrFn = void* (*)(void*);
using SetPtrFn = void (*)(void*, void*);
using SetULongFn = void (*)(void*, unsigned long);
using SetULongWideFn = void (*)(void*, uint64_t);
using GetULongFn = unsigned long (*)(void*);
using SetCallbackFn = void (*)(void*, void (*)(void));
using GetCallbackFn = void (*(*)(void*))(void);

inline constexpr uint64_t kGarbage = 0xA5C3E1F00D15EA00ull;

// `value` in the low bits the callee reads, garbage above them.
inline uint64_t Dirty(uint64_t value, int bits) {
    const uint64_t mask = bits >= 64 ? ~0ull : ((1ull << bits) - 1);
    return (kGarbage & ~mask) | (value & mask);
}
inline uint64_t DirtyBool(bool b) {
    return Dirty(b ? 1 : 0, 8);
}
inline uint64_t DirtyInt(int v) {
    return Dirty(static_cast<uint32_t>(v), 32);
}
inline uint64_t DirtyShort(short v) {
    return Dirty(static_cast<uint16_t>(v), 16);
}
inline uint64_t DirtyFloatSlot(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return Dirty(bits, 32);
}
inline double DirtyFloatRegister(float f) {
    const uint64_t bits = DirtyFloatSlot(f);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

class Dll {
  public:
    explicit Dll(const char* file) : module_(LoadLibraryA(file)) {}
    ~Dll() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    Dll(const Dll&) = delete;
    Dll& operator=(const Dll&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    void* Raw(const char* name) const {
        return module_ != nullptr ? reinterpret_cast<void*>(GetProcAddress(module_, name))
                                  : nullptr;
    }
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(Raw(name)); }

  private:
    HMODULE module_;
};

// UTF-8 <-> UTF-16 for test paths.
inline std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
    }
    return out;
}
inline std::string Utf8(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) {
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
    }
    return out;
}

// The working folder in its drive-letter form (under Wine: Z:\...), with a trailing '\'.
inline std::string WorkingFolder() {
    wchar_t buffer[4096];
    const DWORD n = GetCurrentDirectoryW(4096, buffer);
    std::string folder = (n > 0 && n < 4096) ? Utf8(std::wstring(buffer, n)) : std::string(".");
    if (folder.empty() || folder.back() != '\\') {
        folder += '\\';
    }
    return folder;
}

} // namespace omfx::wintest
