// The host records and the progress object as the library reads and writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/recording_progress.h"
#include "timeline/wf_omf_event.h"

namespace {

TEST(EventRecordCopy, KeepsEveryByteBeforeTheHandlesAndZeroesTheRest) {
    OMFEvent_tCS7 source;
    auto* bytes = reinterpret_cast<unsigned char*>(&source);
    for (std::size_t i = 0; i < sizeof source; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    CWfOmfEvent event(source);
    EXPECT_EQ(0, std::memcmp(&event.record, &source, kEventRecordCopySize));
    const auto* copy = reinterpret_cast<const unsigned char*>(&event.record);
    for (std::size_t i = kEventRecordCopySize; i < sizeof event.record; ++i) {
        ASSERT_EQ(0, copy[i]) << "byte " << i;
    }
    EXPECT_EQ(nullptr, event.record.gainPointHandle);
    EXPECT_EQ(nullptr, event.record.panPointHandle);
    EXPECT_EQ(0u, event.gainPoints.count);
    EXPECT_EQ(0u, event.panPoints.count);
}

// Each accessor touches its own field and nothing else of the host's object.
TEST(ProgressAccessors, EachTouchesExactlyItsField) {
    static void (*const kCallback)(void) = [] {};
    int parent = 0;
    struct Case {
        const char* name;
        std::function<void(CProgressDlg&)> call;
        std::size_t offset;
        std::size_t width;
    };
    const Case cases[] = {
        {"SetParentObj", [&](CProgressDlg& p) { p.SetParentObj(&parent); }, 8, 8},
        {"SetTotalItems", [](CProgressDlg& p) { p.SetTotalItems(0x01020304u); }, 16, 4},
        {"SetItemCount", [](CProgressDlg& p) { p.SetItemCount(0x05060708u); }, 20, 4},
        {"SetTotalBytes", [](CProgressDlg& p) { p.SetTotalBytes(0x090A0B0Cu); }, 24, 4},
        {"SetByteCount", [](CProgressDlg& p) { p.SetByteCount(0x0D0E0F10u); }, 28, 4},
        {"SetAbortCallback", [](CProgressDlg& p) { p.SetAbortCallback(kCallback); }, 48, 8},
    };
    for (const Case& c : cases) {
        RecordingProgress progress;
        auto* raw = reinterpret_cast<unsigned char*>(static_cast<CProgressDlg*>(&progress));
        std::memset(raw + 8, 0xA5, sizeof(CProgressDlg) - 8); // keep the table pointer
        unsigned char before[sizeof(CProgressDlg)];
        std::memcpy(before, raw, sizeof before);
        c.call(progress);
        for (std::size_t i = 0; i < sizeof before; ++i) {
            const bool inField = i >= c.offset && i < c.offset + c.width;
            if (!inField) {
                ASSERT_EQ(before[i], raw[i]) << c.name << " changed byte " << i;
            }
        }
        EXPECT_TRUE(progress.calls.empty()) << c.name;
    }

    RecordingProgress progress;
    progress.SetParentObj(&parent);
    progress.SetTotalBytes(77);
    progress.SetByteCount(5);
    progress.SetAbortCallback(kCallback);
    EXPECT_EQ(&parent, progress.GetParentObj());
    EXPECT_EQ(77u, progress.GetTotalBytes());
    EXPECT_EQ(5u, progress.GetByteCount());
    EXPECT_EQ(kCallback, progress.GetAbortCallback());
}

#if defined(__clang__)
#define OMFX_NO_FUNCTION_SANITIZER __attribute__((no_sanitize("function")))
#else
#define OMFX_NO_FUNCTION_SANITIZER
#endif

// Calls through the table bypass the member-call syntax on purpose: they stand for the host.
OMFX_NO_FUNCTION_SANITIZER void CallThroughSlots(RecordingProgress& progress) {
    // The host's table: slot 0 its deleting destructor, then the fourteen operations in order.
    // Calling through the table by slot number must reach the operation of that slot.
    using TextOp = void (*)(CProgressDlg*, const char*, int);
    void* const* table =
        *reinterpret_cast<void* const* const*>(static_cast<CProgressDlg*>(&progress));
    const struct {
        int slot;
        const char* op;
    } textSlots[] = {{3, "SetItemText"}, {5, "SetStageText"}, {7, "AddMessage"}};
    for (const auto& s : textSlots) {
        // Under the ABI of this build a virtual member is called with the object first.
        reinterpret_cast<TextOp>(table[s.slot])(&progress, "x", s.slot);
        ASSERT_FALSE(progress.calls.empty());
        EXPECT_EQ(s.op, progress.calls.back().op);
        EXPECT_EQ(s.slot, progress.calls.back().number);
    }
    using IntOp = int (*)(CProgressDlg*);
    progress.queryCancelAnswer = 1;
    EXPECT_EQ(1, reinterpret_cast<IntOp>(table[12])(&progress));
    using VoidOp = void (*)(CProgressDlg*);
    reinterpret_cast<VoidOp>(table[14])(&progress);
    EXPECT_EQ("BeginRun", progress.calls.back().op);
    reinterpret_cast<VoidOp>(table[13])(&progress);
    EXPECT_EQ("EndRun", progress.calls.back().op);
}

TEST(ProgressObject, OperationsSitInTheHostsSlots) {
    RecordingProgress progress;
    CallThroughSlots(progress);
}

} // namespace
