// Diagnostic log: numbering, prefix, bounding and the sink.
#include "audio/diag_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DiagLog : public ::testing::Test {
  protected:
    void SetUp() override {
        // The line counter is shared by all tests, so it is reset here; otherwise the expected "0:
        // ", "1: " prefixes would depend on which tests ran first.
        ResetLogSequenceForTesting();
        // Each written line is handed to Capture with the address of lines_ as its context, so the
        // tests can inspect every line in order.
        SetLogSink(&Capture, &lines_);
    }
    // The sink is detached before the fixture and its vector go away, so nothing can write into a
    // destroyed lines_.
    void TearDown() override { SetLogSink(nullptr, nullptr); }
    static void Capture(const char* line, void* ctx) {
        // ctx is the &lines_ given in SetUp; each line is copied into a new string at the end.
        static_cast<std::vector<std::string>*>(ctx)->push_back(line);
    }
    std::vector<std::string> lines_;
};

TEST_F(DiagLog, LinesAreNumberedFromZero) {
    WriteLog("Unable to handle file %s", "C:\\media\\a.aif");
    // WriteLogf returns 0 on this call, and the trailing newline stays inside the captured line.
    EXPECT_EQ(WriteLogf("omfmMasterMobNew error=%d  [%s]\n", 42, "bad"), 0);
    WriteLog("%s", "third");
    ASSERT_EQ(lines_.size(), 3u);
    EXPECT_EQ(lines_[0], "0: <RUrov Omf> Unable to handle file C:\\media\\a.aif");
    EXPECT_EQ(lines_[1], "1: <RUrov Omf> omfmMasterMobNew error=42  [bad]\n");
    EXPECT_EQ(lines_[2], "2: <RUrov Omf> third");
    EXPECT_EQ(LogSequenceForTesting(), 3u);
}

TEST_F(DiagLog, FormattedMessageIsNotFormattedAgain) {
    // A file name holding '%' must reach the line as it stands.
    WriteLogf("Unable to handle file %s", "100%s%n.aif");
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0], "0: <RUrov Omf> Unable to handle file 100%s%n.aif");
}

TEST_F(DiagLog, LongMessagesAreCutToTheBuffer) {
    const std::string big(10000, 'x');
    WriteLog("%s", big.c_str());
    WriteLogf("%s%s", big.c_str(), big.c_str());
    ASSERT_EQ(lines_.size(), 2u);
    for (const std::string& line : lines_) {
        // Both a one-argument and a two-argument 10000-byte message end at kLogLineChars - 1
        // characters, with the prefix kept whole and only 'x' after "> ".
        EXPECT_EQ(line.size(), kLogLineChars - 1);
        EXPECT_EQ(line.find_first_not_of('x', line.find("> ") + 2), std::string::npos);
    }
    EXPECT_EQ(lines_[1].rfind("1: <RUrov Omf> ", 0), 0u);
}

TEST_F(DiagLog, WithoutASinkLinesStillCount) {
    SetLogSink(nullptr, nullptr);
    WriteLog("nowhere");
    // A null message is accepted too: with no sink, two writes still advance the counter to 2 and
    // nothing reaches lines_.
    WriteLog(nullptr);
    EXPECT_EQ(LogSequenceForTesting(), 2u);
    EXPECT_TRUE(lines_.empty());
}

} // namespace
