// Ctrl-C during the library's run: Stop is pressed through the abort callback, the exit status
// is 130, the partial file goes (or is kept under its own name when asked), and a file that was
// at the output path before stays as it was.
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "otio_builder.h"
#include "support/scratch_dir.h"
#include "tool_test_util.h"

namespace omfexport_test {
namespace {

namespace otio = omfexport::otio;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Cancel : public ::testing::TestWithParam<bool> {};

TEST_P(Cancel, StopDuringTheExportLeavesTheOldFile) {
    const bool keepPartial = GetParam();
    ScratchDir scratch("omfexport_cancel");
    // Five minutes of audio: copying it into the file takes long enough to be stopped.
    const int frames = 48000 * 300;
    WriteMedia(scratch.File("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, frames, 16);
    WriteFile(scratch.File("c.otio"),
              otio::Timeline("c", {otio::Track("A", "Audio",
                                               {otio::Clip("long", "long.wav", 0, frames, 48000)})})
                  .dump());
    WriteFile(scratch.File("c.omf"), "the file from before");
    std::vector<std::string> args = {scratch.File("c.otio"), "-o", scratch.File("c.omf")};
    if (keepPartial) {
        args.push_back("--keep-partial");
    }
    const int pid = StartTool(args, scratch.Folder());
    ASSERT_GT(pid, 0);
    // Stop once the library copies the samples (its stage names reach stderr as plain lines).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Contents(scratch.File(".stderr")).find("Converting Sound File") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGINT);
    const RunResult run = WaitTool(pid, scratch.Folder());
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_NE(run.err.find("cancelled"), std::string::npos) << run.err;
    EXPECT_EQ(Contents(scratch.File("c.omf")), "the file from before");
    std::vector<std::string> left = {"c.omf", "c.otio", "long.wav"};
    if (keepPartial) {
        left.insert(left.begin() + 1, "c.omf.partial");
    }
    EXPECT_EQ(Listing(scratch.Folder()), left);
}

INSTANTIATE_TEST_SUITE_P(PartialFile, Cancel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "kept" : "removed"; });

} // namespace
} // namespace omfexport_test
