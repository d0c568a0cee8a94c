#pragma once
// Checks on what a host saw of a run: which operations were called and with which texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "tests/win/host_dlg.h"

namespace omfx::wintest {

// Fixed texts by operation and number (number 0 carries varying texts).
inline const std::map<std::pair<int, int>, std::string>& FixedTexts() {
    static const std::map<std::pair<int, int>, std::string> texts = {
        {{kSlotSetItemText, 20}, "Initializing OMF Export!"},
        {{kSlotSetItemText, 12}, "Making Reel Objects"},
        {{kSlotSetItemText, 14}, "Making Composition Objects"},
        {{kSlotSetItemText, 13}, "Writing Data and Closing Files"},
        {{kSlotSetStageText, 7}, "Converting OMF File"},
        {{kSlotSetStageText, 9}, "Checking Media Files"},
        {{kSlotSetStageText, 6}, "Making Tape Reels"},
        {{kSlotSetStageText, 4}, "Making Media Objects  Encapsulating Audio"},
        {{kSlotSetStageText, 5}, "Making Media Object References"},
        {{kSlotSetStageText, 3}, "Extracting Sound Data"},
        {{kSlotSetStageText, 1}, "Converting Sound File"},
        {{kSlotSetStageText, 8}, "Making Composition Tracks"},
        {{kSlotSetStageText, 10}, "Making Gain Control Points"},
        {{kSlotAddMessage, 20}, "Initializing OMF Export!"},
        {{kSlotAddMessage, 6}, "Failure opening file:  "},
        {{kSlotAddMessage, 3}, "Insufficient Disk Space!"},
        {{kSlotAddMessage, 4}, "Aborting!"},
        {{kSlotAddMessage, 1}, "Insufficient Source Media for this clip!"},
        {{kSlotAddMessage, 2}, "Event Media length is not equal to Actual Media length!"},
        {{kSlotAddMessage, 7}, "Exiting OMF Export."},
        {{kSlotAddMessage, 21}, "There was a failure indicated in the export!\n"},
    };
    return texts;
}

// Only the slots the library uses are called, each numbered text is the one of its number.
inline void ExpectWellFormedReports(const HostRecorder& recorder) {
    for (const HostCall& c : recorder.calls) {
        EXPECT_NE(c.slot, kSlotDeletingDtor) << "the host's destructor must never be called";
        EXPECT_NE(c.slot, kSlotUnused4);
        EXPECT_NE(c.slot, kSlotUnused6);
        EXPECT_NE(c.slot, kSlotUnused11);
        const bool texted =
            c.slot == kSlotSetItemText || c.slot == kSlotSetStageText || c.slot == kSlotAddMessage;
        if (texted && c.number != 0) {
            auto it = FixedTexts().find({c.slot, c.number});
            ASSERT_NE(it, FixedTexts().end()) << "slot " << c.slot << " number " << c.number;
            EXPECT_EQ(c.text, it->second);
        }
    }
}

// Every AddMessage text, concatenated.
inline std::string MessageLog(const HostRecorder& recorder) {
    std::string log;
    for (const HostCall& c : recorder.Of(kSlotAddMessage)) {
        log += c.text;
    }
    return log;
}

// The run told the host that it failed.
inline bool ReportedFailure(const HostRecorder& recorder) {
    for (const HostCall& c : recorder.Of(kSlotAddMessage)) {
        if (c.number == 21 || c.text.rfind("OMF_FAILURE", 0) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace omfx::wintest
