// OpenTimelineIO inputs exported and read back: the same tracks, clips, positions and lengths
// in samples, and fades as transitions.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "otio_builder.h"
#include "support/reference_files.h"
#include "support/scratch_dir.h"
#include "tool_test_util.h"

namespace omfexport_test {
namespace {

namespace otio = omfexport::otio;
using omfread::ItemKind;
using otio::json;

constexpr int kMediaFrames = 480000; // 10 s at 48 kHz

// One expected item of a track as the reader flattens it (transitions overlap their neighbours).
struct Item {
    char kind; // 'C' clip, 'G' gap, 'T' transition
    int64_t start;
    int64_t length;
    std::string name = "";  // clips
    int64_t source = -1;    // clips: first media frame, -1 for silence (not checked)
    std::string shape = ""; // transitions: "crossfade", "fade-in", "fade-out"
};

struct TrackExpect {
    std::string name;
    std::vector<Item> items;
    double gain = 1.0;
};

struct Case {
    std::string name;
    std::function<json(const std::string& mediaFolder)> timeline;
    std::vector<TrackExpect> tracks;
    std::vector<std::string> args = {};
};

// ctest lists each case by its name.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RoundTrip : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        media_ = new ScratchDir("omfexport_rt");
        WriteMedia(media_->File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, kMediaFrames,
                   16);
        WriteMedia(media_->File("s.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2,
                   kMediaFrames, 16);
        std::filesystem::create_directory(media_->File("my media"));
        WriteMedia(media_->File("my media/a b.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1,
                   kMediaFrames, 16);
    }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }
    static ScratchDir* media_;
};

ScratchDir* RoundTrip::media_ = nullptr;

TEST_P(RoundTrip, TracksClipsAndFadesComeBack) {
    const Case& c = GetParam();
    const std::string otioPath = media_->File(c.name + ".otio");
    const std::string omfPath = media_->File(c.name + ".omf");
    WriteFile(otioPath, c.timeline(media_->Folder()).dump(1));
    std::vector<std::string> args = {otioPath, "-o", omfPath, "--quiet"};
    for (const std::string& arg : c.args) {
        args.push_back(arg == "{media}" ? media_->Folder() : arg);
    }
    const RunResult run = RunTool(args, media_->Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const ReadBack back = Read(omfPath);
    const omfread::TimelineView& view = back.view();
    ASSERT_EQ(view.tracks.size(), c.tracks.size());
    for (size_t t = 0; t < c.tracks.size(); ++t) {
        const TrackExpect& want = c.tracks[t];
        const omfread::TimelineTrack& got = view.tracks[t];
        SCOPED_TRACE("track " + want.name);
        EXPECT_EQ(got.name, want.name);
        ASSERT_EQ(got.items.size(), want.items.size());
        for (size_t i = 0; i < want.items.size(); ++i) {
            const Item& w = want.items[i];
            const omfread::TimelineItem& g = got.items[i];
            SCOPED_TRACE("item " + std::to_string(i));
            EXPECT_EQ(g.kind, w.kind == 'C'   ? ItemKind::Clip
                              : w.kind == 'G' ? ItemKind::Gap
                                              : ItemKind::Transition);
            EXPECT_EQ(g.startSamples, w.start);
            EXPECT_EQ(g.lengthSamples, w.length);
            if (w.kind == 'C') {
                EXPECT_EQ(g.name, w.name);
                ASSERT_TRUE(g.media);
                if (w.source >= 0) {
                    EXPECT_EQ(g.media->startSamples, w.source);
                }
                ASSERT_TRUE(g.gain.constant);
                EXPECT_NEAR(*g.gain.constant, want.gain, 1e-6);
            }
            if (w.kind == 'T') {
                EXPECT_TRUE(g.dissolve);
                EXPECT_EQ(omfread::TransitionShapeName(g.shape), w.shape);
            }
        }
    }
}

json Video() {
    return otio::Track("Picture", "Video", {otio::Gap(10, 24)});
}

json WithMarker(json clip) {
    clip["markers"] = {{{"OTIO_SCHEMA", "Marker.2"},
                        {"name", "look here"},
                        {"marked_range", otio::Range(0, 1, 24)}}};
    clip["metadata"]["some_editor"] = {{"anything", 1}};
    return clip;
}

std::vector<Case> Cases() {
    const double ntsc = 30000.0 / 1001.0;
    return {
        {"rate24_cuts",
         [](const std::string&) {
             return otio::Timeline(
                 "cuts", {Video(), otio::Track("A", "Audio",
                                               {otio::Clip("one", "a.wav", 0, 24, 24),
                                                otio::Clip("two", "a.wav", 12, 48, 24)})});
         },
         {{"A", {{'C', 0, 48000, "one", 0}, {'C', 48000, 96000, "two", 24000}}}}},
        {"rate25_fade_in_and_out",
         [](const std::string&) {
             return otio::Timeline("fades",
                                   {otio::Track("B", "Audio",
                                                {otio::Gap(25, 25), otio::Dissolve(0, 5, 25),
                                                 otio::Clip("faded", "a.wav", 10, 50, 25),
                                                 otio::Dissolve(5, 0, 25)})});
         },
         {{"B",
           {{'G', 0, 57600},
            {'T', 48000, 9600, "", -1, "fade-in"},
            {'C', 48000, 96000, "faded", 19200},
            {'T', 134400, 9600, "", -1, "fade-out"},
            {'G', 134400, 9600}}}}},
        {"rate2997_crossfade",
         [ntsc](const std::string&) {
             return otio::Timeline("ntsc", {otio::Track("C", "Audio",
                                                        {otio::Clip("x", "a.wav", 0, 30, ntsc),
                                                         otio::Dissolve(6, 6, ntsc),
                                                         otio::Clip("y", "a.wav", 30, 30, ntsc)})});
         },
         {{"C",
           {{'C', 0, 57658, "x", 0},
            {'T', 38438, 19220, "", -1, "crossfade"},
            {'C', 38438, 57658, "y", 38438}}}},
         {"--fps", "29.97"}},
        {"rate48000_nested_stack",
         [](const std::string&) {
             json stack = otio::Stack(
                 "Sub",
                 {otio::Track("", "Audio", {otio::Clip("b", "a.wav", 0, 96000, 48000)}),
                  otio::Track("", "Audio",
                              {otio::Gap(36000, 48000), otio::Clip("c", "a.wav", 0, 24000, 48000)}),
                  otio::Track("", "Video", {otio::Gap(10, 48000)})});
             stack["source_range"] = otio::Range(24000, 48000, 48000);
             return otio::Timeline("nested",
                                   {otio::Track("T", "Audio",
                                                {otio::Clip("a", "a.wav", 0, 48000, 48000), stack,
                                                 otio::Clip("d", "a.wav", 0, 12000, 48000)})});
         },
         {{"T", {{'C', 0, 48000, "a", 0}, {'G', 48000, 48000}, {'C', 96000, 12000, "d", 0}}},
          {"Sub 1", {{'G', 0, 48000}, {'C', 48000, 48000, "b", 24000}, {'G', 96000, 12000}}},
          {"Sub 2", {{'G', 0, 60000}, {'C', 60000, 24000, "c", 0}, {'G', 84000, 24000}}}}},
        {"stereo_fade_at_track_start",
         [](const std::string&) {
             return otio::Timeline("stereo", {otio::Track("S", "Audio",
                                                          {otio::Dissolve(0, 10, 25),
                                                           otio::Clip("st", "s.flac", 0, 50, 25)},
                                                          {{"gain", 0.5}})});
         },
         {{"S_L",
           {{'G', 0, 19200}, {'T', 0, 19200, "", -1, "fade-in"}, {'C', 0, 96000, "st", 0}},
           0.5},
          {"S_R",
           {{'G', 0, 19200}, {'T', 0, 19200, "", -1, "fade-in"}, {'C', 0, 96000, "st", 0}},
           0.5}}},
        {"reference_schemas",
         [](const std::string& folder) {
             json first = WithMarker(otio::Clip("plain", "a.wav", 0, 24, 24));
             first["OTIO_SCHEMA"] = "Clip.1";
             first["media_reference"] = first["media_references"]["DEFAULT_MEDIA"];
             first.erase("media_references");
             first.erase("active_media_reference_key");
             json url = otio::Clip("url", "file://localhost" + folder + "/my%20media/a%20b.wav", 0,
                                   24, 24);
             json chosen = otio::Clip("chosen", "a.wav", 24, 12, 24);
             chosen["media_references"]["alternate"] = chosen["media_references"]["DEFAULT_MEDIA"];
             chosen["media_references"]["DEFAULT_MEDIA"] = {{"OTIO_SCHEMA", "MissingReference.1"}};
             chosen["active_media_reference_key"] = "alternate";
             json missing = otio::Clip("missing", "", 0, 12, 24);
             missing["media_references"]["DEFAULT_MEDIA"] = {{"OTIO_SCHEMA", "MissingReference.1"}};
             json generated = otio::Clip("generated", "", 0, 12, 24);
             generated["media_references"]["DEFAULT_MEDIA"] = {
                 {"OTIO_SCHEMA", "GeneratorReference.1"}, {"generator_kind", "SMPTEBars"}};
             return otio::Timeline("schemas", {Video(), otio::Track("M", "Audio",
                                                                    {first, otio::Gap(24, 24), url,
                                                                     chosen, missing, generated})});
         },
         {{"M",
           {{'C', 0, 48000, "plain", 0},
            {'G', 48000, 48000},
            {'C', 96000, 48000, "url", 0},
            {'C', 144000, 24000, "chosen", 48000},
            {'C', 168000, 24000, "missing", -1},
            {'C', 192000, 24000, "generated", -1}}}},
         {"--missing-media=silence"}},
        {"search_path_finds_moved_media",
         [](const std::string&) {
             return otio::Timeline(
                 "moved",
                 {otio::Track("P", "Audio",
                              {otio::Clip("moved", "file:///no/such/place/a.wav", 0, 24, 24)})});
         },
         {{"P", {{'C', 0, 48000, "moved", 0}}}},
         {"--search-path", "{media}"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Otio, RoundTrip, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// With --reference the media stay in the media folder beside the output, one mono AIFF-C file
// per channel, and the file points to them instead of holding them.
TEST(Referenced, MediaFolderBesideTheOutput) {
    ScratchDir scratch("omfexport_ref");
    WriteMedia(scratch.File("s.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 48000, 24);
    WriteFile(
        scratch.File("r.otio"),
        otio::Timeline("ref", {otio::Track("R", "Audio", {otio::Clip("st", "s.wav", 0, 24, 24)})})
            .dump());
    const RunResult run =
        RunTool({scratch.File("r.otio"), "-o", scratch.File("r.omf"), "--quiet", "--reference"},
                scratch.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Listing(scratch.File("r media")), (std::vector<std::string>{"s_1.aif", "s_2.aif"}));
    EXPECT_EQ(Listing(scratch.Folder()),
              (std::vector<std::string>{"r media", "r.omf", "r.otio", "s.wav"}));
    const ReadBack back = Read(scratch.File("r.omf"));
    ASSERT_EQ(back.view().tracks.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        const auto& clip = back.view().tracks[t].items.at(0);
        ASSERT_TRUE(clip.media);
        EXPECT_EQ(clip.media->embedded, nullptr);
        const std::string want = t == 0 ? "s_1.aif" : "s_2.aif";
        const omfread::MediaLocator mac{"MACL", want};
        EXPECT_NE(std::find(clip.media->locators.begin(), clip.media->locators.end(), mac),
                  clip.media->locators.end());
    }
}

// The built-in demo goes the same road as a user's file; its summary as JSON names what the
// scene holds.
TEST(Demo, ExportsTheSceneAndSummarisesIt) {
    ScratchDir scratch("omfexport_demo");
    const RunResult run =
        RunTool({"--demo", scratch.File("demo"), "--json", "--quiet"}, scratch.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json summary = json::parse(run.out);
    std::vector<std::string> tracks;
    int crossfades = 0;
    int envelopes = 0;
    for (const json& track : summary["tracks"]) {
        tracks.push_back(track["name"]);
        for (const json& clip : track["clips"]) {
            crossfades += clip["crossfadeIn"].get<bool>() ? 1 : 0;
            envelopes += clip["gainEnvelope"].get<bool>() ? 1 : 0;
        }
    }
    EXPECT_EQ(tracks, (std::vector<std::string>{"Dialog", "Dialog_Overlap", "Music_L", "Music_R",
                                                "Effects"}));
    EXPECT_EQ(crossfades, 3);
    EXPECT_EQ(envelopes, 1);
    EXPECT_EQ(summary["embeddedMedia"]["streams"], 9);
    EXPECT_EQ(summary["timecodeStart"], "10:00:00:00");
    EXPECT_TRUE(std::filesystem::exists(scratch.File("demo/demo.otio")));
}

// The demo's file as OpenTimelineIO (omfdump --otio, media extracted) exports again to the same
// composition: the same tracks, items at the same places, the same levels.
TEST(Demo, ComesBackThroughOmfdumpOtio) {
    ScratchDir scratch("omfexport_again");
    ASSERT_EQ(RunTool({"--demo", scratch.File("demo"), "--quiet"}, scratch.Folder()).exitCode, 0);
    const RunResult dump = WaitTool(StartTool({"--otio", scratch.File("demo/demo.omf"),
                                               "--extract-media", scratch.File("media")},
                                              scratch.Folder(), OMFDUMP_BIN),
                                    scratch.Folder());
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    WriteFile(scratch.File("back.otio"), dump.out);
    const RunResult again = RunTool(
        {scratch.File("back.otio"), "-o", scratch.File("back.omf"), "--quiet", "--fps", "25"},
        scratch.Folder());
    ASSERT_EQ(again.exitCode, 0) << again.err;

    const ReadBack first = Read(scratch.File("demo/demo.omf"));
    const ReadBack second = Read(scratch.File("back.omf"));
    ASSERT_EQ(second.view().tracks.size(), first.view().tracks.size());
    for (size_t t = 0; t < first.view().tracks.size(); ++t) {
        const auto& a = first.view().tracks[t];
        const auto& b = second.view().tracks[t];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(b.name, a.name);
        ASSERT_EQ(b.items.size(), a.items.size());
        for (size_t i = 0; i < a.items.size(); ++i) {
            SCOPED_TRACE("item " + std::to_string(i));
            EXPECT_EQ(b.items[i].kind, a.items[i].kind);
            EXPECT_EQ(b.items[i].startSamples, a.items[i].startSamples);
            EXPECT_EQ(b.items[i].lengthSamples, a.items[i].lengthSamples);
            EXPECT_EQ(b.items[i].name, a.items[i].name);
            EXPECT_EQ(b.items[i].shape, a.items[i].shape);
            EXPECT_EQ(b.items[i].gain.constant.has_value(), a.items[i].gain.constant.has_value());
            if (a.items[i].gain.constant && b.items[i].gain.constant) {
                EXPECT_NEAR(*b.items[i].gain.constant, *a.items[i].gain.constant, 1e-3);
            }
            EXPECT_EQ(b.items[i].gain.points.size(), a.items[i].gain.points.size());
        }
    }
}

// Levels and pan from the metadata: a clip's gain times its track's becomes its level, an
// envelope its varying level, a mono clip's pan its pan.
TEST(Levels, GainPanAndEnvelopeFromMetadata) {
    ScratchDir scratch("omfexport_lv");
    WriteMedia(scratch.File("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 96000, 16);
    const json timeline = otio::Timeline(
        "levels",
        {otio::Track("G", "Audio",
                     {otio::Clip("half", "a.wav", 0, 24, 24, {{"gain", 0.5}, {"pan", 0.25}}),
                      otio::Clip("dip", "a.wav", 0, 24, 24,
                                 {{"gain_envelope", {{0.0, 1.0}, {0.5, 0.25}, {1.0, 1.0}}}})},
                     {{"gain_db", -1.9382}})}); // 0.8
    WriteFile(scratch.File("l.otio"), timeline.dump());
    const RunResult run =
        RunTool({scratch.File("l.otio"), "-o", scratch.File("l.omf"), "--quiet"}, scratch.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ReadBack back = Read(scratch.File("l.omf"));
    const auto& items = back.view().tracks.at(0).items;
    ASSERT_EQ(items.size(), 2u);
    ASSERT_TRUE(items[0].gain.constant);
    EXPECT_NEAR(*items[0].gain.constant, 0.4, 1e-4);
    EXPECT_TRUE(items[0].gain.points.empty());
    ASSERT_TRUE(items[0].pan.constant);
    EXPECT_NEAR(*items[0].pan.constant, 0.25, 1e-4);
    ASSERT_TRUE(items[1].gain.constant);
    EXPECT_NEAR(*items[1].gain.constant, 0.8, 1e-4);
    const auto& points = items[1].gain.points;
    ASSERT_GE(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points.front().time, 0);
    EXPECT_NEAR(points.front().value, 1.0, 1e-4);
    const auto dip =
        std::find_if(points.begin(), points.end(),
                     [](const omfread::AutomationPoint& p) { return p.time == 24000; });
    ASSERT_NE(dip, points.end());
    EXPECT_NEAR(dip->value, 0.25, 1e-4);
}

// The public sample timeline (media not shipped) with silence for its media: every audio clip
// of its four audio tracks at its place.
TEST(FixtureTimeline, PremiereExampleKeepsEveryAudioClipInPlace) {
    OMFX_REQUIRE_REFERENCE_FILES(); // the shared fixtures, of which otio/ is a part
    ScratchDir scratch("omfexport_fx");
    const std::string input = reference_files::Fixture("otio/premiere_example.otio");
    const RunResult run =
        RunTool({input, "-o", scratch.File("p.omf"), "--quiet", "--missing-media=silence"},
                scratch.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ReadBack back = Read(scratch.File("p.omf"));
    struct Placed {
        const char* track;
        const char* clip;
        int64_t start;
        int64_t length;
    };
    // 30 frames per second: 1600 samples a frame.
    const std::vector<Placed> want = {
        {"Audio 1", "sc01_sh010_anim.mov", 13 * 1600, 100 * 1600},
        {"Audio 1", "sc01_sh010_anim.mov", 536 * 1600, 100 * 1600},
        {"Audio 2", "sc01_placeholder.wav", 335 * 1600, 170 * 1600},
        {"Audio 3", "track_08.wav", 153 * 1600, 198 * 1600},
        {"Audio 4", "sc01_master_layerA_sh030_temp.mov", 956 * 1600, 221 * 1600},
        {"Audio 4", "sc01_sh010_anim.mov", 1177 * 1600, 94 * 1600},
    };
    std::vector<Placed> got;
    ASSERT_EQ(back.view().tracks.size(), 4u);
    for (const omfread::TimelineTrack& track : back.view().tracks) {
        for (const omfread::TimelineItem& item : track.items) {
            if (item.kind == ItemKind::Clip) {
                got.push_back(
                    {track.name.c_str(), item.name.c_str(), item.startSamples, item.lengthSamples});
            }
        }
    }
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_STREQ(got[i].track, want[i].track);
        EXPECT_STREQ(got[i].clip, want[i].clip);
        EXPECT_EQ(got[i].start, want[i].start);
        EXPECT_EQ(got[i].length, want[i].length);
    }
    EXPECT_NE(run.out.find("silent media: sc01_placeholder.wav"), std::string::npos) << run.out;
}

} // namespace
} // namespace omfexport_test
