#pragma once
// The host's progress and message object, declared exactly as the host lays it out: a table of
// fifteen virtual operations (the host's compiler puts its one-slot deleting destructor first),
// then the data fields below. The library never destroys the object, so slot 0 is an ordinary
// pure virtual that is never called and the destructor is protected and non-virtual: a virtual
// destructor here would take two slots and move every operation after it.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
using host_ulong = unsigned long; // 32 bits on the host's platform
#else
using host_ulong = uint32_t;
#endif

class CProgressDlg {
  public:
    virtual void* msvcScalarDeletingDtor(unsigned flags) = 0;    // slot 0, never called
    virtual void StepItem() = 0;                                 // 1
    virtual void StepBytes(int n) = 0;                           // 2
    virtual void SetItemText(const char* text, int number) = 0;  // 3
    virtual void UnusedSlot4() = 0;                              // 4, never called
    virtual void SetStageText(const char* text, int number) = 0; // 5
    virtual void UnusedSlot6() = 0;                              // 6, never called
    virtual void AddMessage(const char* text, int number) = 0;   // 7
    virtual void Refresh(int flag) = 0;                          // 8
    virtual void Update(int flag) = 0;                           // 9
    virtual void StartStage(int flag) = 0;                       // 10
    virtual void UnusedSlot11() = 0;                             // 11, never called
    virtual int QueryCancel() = 0;                               // 12: 1 means do not export
    virtual void EndRun() = 0;                                   // 13
    virtual void BeginRun() = 0;                                 // 14

    // Accessors whose bodies the library supplies; each reads or writes one field.
    void* GetParentObj();
    void SetParentObj(void* parent);
    void SetTotalItems(host_ulong n);
    void SetItemCount(host_ulong n);
    void SetTotalBytes(host_ulong n);
    host_ulong GetTotalBytes();
    void SetByteCount(host_ulong n);
    host_ulong GetByteCount();
    void SetAbortCallback(void (*callback)(void));
    void (*GetAbortCallback())(void);

    void* ParentObj;               // handed to the abort callback
    uint32_t TotalItems;           // size of the overall progress
    uint32_t ItemCount;            // position in the overall progress
    uint32_t TotalBytes;           // size of the current stage
    uint32_t ByteCount;            // position in the current stage
    unsigned char hostPrivate[16]; // never touched
    // Called by the host with ParentObj as its one argument when the user asks to stop.
    void (*AbortCallback)(void);

  protected:
    CProgressDlg() = default;
    ~CProgressDlg() = default;
    CProgressDlg(const CProgressDlg&) = default;
    CProgressDlg& operator=(const CProgressDlg&) = default;
};

static_assert(offsetof(CProgressDlg, ParentObj) == 8);
static_assert(offsetof(CProgressDlg, TotalItems) == 16);
static_assert(offsetof(CProgressDlg, ItemCount) == 20);
static_assert(offsetof(CProgressDlg, TotalBytes) == 24);
static_assert(offsetof(CProgressDlg, ByteCount) == 28);
static_assert(offsetof(CProgressDlg, hostPrivate) == 32);
static_assert(offsetof(CProgressDlg, AbortCallback) == 48);
static_assert(sizeof(CProgressDlg) == 56);
