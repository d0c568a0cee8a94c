// Inputs the tool refuses: each gives its message and exit status 1, and leaves nothing behind
// (no OMF file, no media folder, no scratch folder).
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "otio_builder.h"
#include "support/scratch_dir.h"
#include "tool_test_util.h"

namespace omfexport_test {
namespace {

namespace otio = omfexport::otio;
using otio::json;

struct Refused {
    std::string name;
    std::function<std::string()> input; // the .otio text
    std::string message;                // part of what stderr must say
    std::vector<std::string> args = {};
    std::string output = "out.omf"; // relative to the scratch folder
};

// ctest lists each case by its name.
void PrintTo(const Refused& c, std::ostream* os) {
    *os << c.name;
}

json OneClip(json clip) {
    return otio::Timeline("t", {otio::Track("A", "Audio", {std::move(clip)})});
}

class RefusedInput : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedInput, SaysWhyAndWritesNothing) {
    const Refused& c = GetParam();
    ScratchDir scratch("omfexport_bad");
    WriteMedia(scratch.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 48000, 16);
    WriteFile(scratch.File("picture.png"), "\x89PNG\r\n\x1a\n not audio at all");
    WriteFile(scratch.File("in.otio"), c.input());
    const std::vector<std::string> before = Listing(scratch.Folder());
    std::vector<std::string> args = {scratch.File("in.otio"), "-o", scratch.File(c.output)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RunTool(args, scratch.Folder());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(Listing(scratch.Folder()), before);
}

const std::vector<Refused> kRefused = {
    {"not_json", [] { return std::string("{\"OTIO_SCHEMA\": \"Timeline.1\", "); },
     "not valid JSON"},
    {"wrong_schema", [] { return otio::Clip("c", "a.wav", 0, 24, 24).dump(); }, "not a Timeline.1"},
    {"missing_field",
     [] {
         json t = OneClip(otio::Clip("c", "a.wav", 0, 24, 24));
         t["tracks"]["children"][0]["children"][0]["source_range"].erase("duration");
         return t.dump();
     },
     "missing field \"duration\""},
    {"negative_duration", [] { return OneClip(otio::Clip("c", "a.wav", 0, -24, 24)).dump(); },
     "negative duration"},
    {"sample_position_between_samples",
     [] {
         return otio::Timeline("t", {otio::Track("A", "Audio",
                                                 {otio::Gap(100.5, 48000),
                                                  otio::Clip("c", "a.wav", 0, 24, 24)})})
             .dump();
     },
     "does not fall on a sample at 48000 Hz"},
    {"unknown_media", [] { return OneClip(otio::Clip("c", "nowhere.wav", 0, 24, 24)).dump(); },
     "clip \"c\": media file"},
    {"undecodable_media",
     [] { return OneClip(otio::Clip("pic", "picture.png", 0, 24, 24)).dump(); },
     "clip \"pic\": cannot decode"},
    {"undecodable_media_referenced",
     [] { return OneClip(otio::Clip("pic", "picture.png", 0, 24, 24)).dump(); },
     "cannot decode",
     {"--reference"}},
    {"output_folder_missing",
     [] { return OneClip(otio::Clip("c", "a.wav", 0, 24, 24)).dump(); },
     "the output folder",
     {},
     "no/such/folder/out.omf"},
    {"time_warp",
     [] {
         json clip = otio::Clip("fast", "a.wav", 0, 24, 24);
         clip["effects"] = {{{"OTIO_SCHEMA", "LinearTimeWarp.1"}, {"time_scalar", 2.0}}};
         return OneClip(clip).dump();
     },
     "clip \"fast\" has a time-warp effect (LinearTimeWarp.1)"},
    {"media_too_short", [] { return OneClip(otio::Clip("long", "a.wav", 0, 48, 24)).dump(); },
     "needs 96000 samples of"},
    {"fade_before_media_start",
     [] {
         return otio::Timeline("t", {otio::Track("A", "Audio",
                                                 {otio::Gap(24, 24), otio::Dissolve(6, 0, 24),
                                                  otio::Clip("c", "a.wav", 0, 12, 24)})})
             .dump();
     },
     "samples of media before the start of"},
    {"no_audio",
     [] { return otio::Timeline("t", {otio::Track("V", "Video", {otio::Gap(24, 24)})}).dump(); },
     "holds no audio clips"},
    {"bad_timecode",
     [] { return OneClip(otio::Clip("c", "a.wav", 0, 12, 24)).dump(); },
     "is not a timecode",
     {"--fps", "25", "--timecode-start", "01:00:00:25"}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedInput, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return info.param.name; });

TEST(CommandLine, BadUsageExitsWithTwo) {
    ScratchDir scratch("omfexport_usage");
    EXPECT_EQ(RunTool({"--bogus"}, scratch.Folder()).exitCode, 2);
    EXPECT_EQ(RunTool({"in.otio"}, scratch.Folder()).exitCode, 2); // no -o
    EXPECT_EQ(RunTool({"in.otio", "-o", "x.omf", "--fps", "26"}, scratch.Folder()).exitCode, 2);
    const RunResult help = RunTool({"--help"}, scratch.Folder());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("nearest sample"), std::string::npos);
    EXPECT_NE(help.out.find("gain_envelope"), std::string::npos);
}

} // namespace
} // namespace omfexport_test
