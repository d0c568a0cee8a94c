// The host records and the progress object as the library reads and writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/recording_progress.h"
#include "timeline/wf_omf_event.h"

namespace {

// An event keeps every field the export reads, and its texts up to their zero byte, or cut by
// one byte when the host left them unterminated.
TEST(EventRecordCopy, KeepsTheFieldsAndBoundsTheTexts) {
    OMFEvent_tCS7 source;
    std::memset(&source, 0, sizeof source);
    source.formatCode = 3;
    source.sampleSize = 24;
    source.timelinePosition = 0x01020304;
    source.eventLength = 48000;
    source.rampUpLength = 11;
    source.headTrim = 12;
    source.rampDownLength = 13;
    source.tailTrim = 14;
    source.startGain = 0.25f;
    source.endGain = 0.75f;
    source.channelMapping = 2;
    source.sourceOffset = 0xFFFFFFFFu;
    source.channelCount = 2;
    source.tapeDropFrame = 1;
    source.mediaTypeCode = 5;
    source.physicalChannel = 7;
    source.noMediaCheck = 1;
    source.clipID = 99;
    source.mediaLength = 1000;
    source.tapeOffset = 17;
    source.masterLength = 2000;
    std::strcpy(source.clipName, "Door");
    std::strcpy(source.mediaPath, "ignored: addReelClip sets it");
    std::strcpy(source.reelName, "R1");
    std::strcpy(source.eqSetting, "None");
    std::memset(source.transitionNote, 't', sizeof source.transitionNote);

    CWfOmfEvent event(source);
    const EventRecord& r = event.record;
    EXPECT_EQ(3, r.formatCode);
    EXPECT_EQ(24, r.sampleSize);
    EXPECT_EQ(0x01020304u, r.timelinePosition);
    EXPECT_EQ(48000u, r.eventLength);
    EXPECT_EQ(11u + 12u + 13u + 14u, r.rampUpLength + r.headTrim + r.rampDownLength + r.tailTrim);
    EXPECT_EQ(0.25f, r.startGain);
    EXPECT_EQ(0.75f, r.endGain);
    EXPECT_EQ(2, r.channelMapping);
    EXPECT_EQ(0xFFFFFFFFu, r.sourceOffset);
    EXPECT_EQ(2, r.channelCount);
    EXPECT_EQ(1u, r.tapeDropFrame);
    EXPECT_EQ(5u, r.mediaTypeCode);
    EXPECT_EQ(7u, r.physicalChannel);
    EXPECT_EQ(1u, r.noMediaCheck);
    EXPECT_EQ(99u, r.clipID);
    EXPECT_EQ(1000u, r.mediaLength);
    EXPECT_EQ(17u, r.tapeOffset);
    EXPECT_EQ(2000u, r.masterLength);
    EXPECT_EQ("Door", r.clipName);
    EXPECT_EQ("", r.mediaPath);
    EXPECT_EQ("R1", r.reelName);
    EXPECT_EQ("None", r.eqSetting);
    EXPECT_EQ(std::string(63, 't'), r.transitionNote);
    EXPECT_FALSE(event.textsWhole());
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
