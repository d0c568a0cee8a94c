// The composition as written: tracks and their numbers, the chain of components of each channel,
// the gain and pan structure around clips, attributes, and the mobs clips lead to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "toolkit/tk_model.h"
#include "writer/sound_data.h"
#include "writer/writer_fixture.h"

using writer_test::Chain;
using writer_test::Clip;
using writer_test::Join;
using writer_test::ScratchDir;
using writer_test::Session;

namespace {

class CompositionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writer_test::WriteAifc(dir_.File("tone.aif"), 48000, 16, 480000,
                               writer_test::ToneSamples(480000, 440, 48000));
    }
    // Runs the writer and reads the file back.
    nlohmann::json Write(Session& session, bool withProgress = true) {
        RecordingProgress progress;
        const int32_t result = writer_test::RunWriter(session, withProgress ? &progress : nullptr);
        EXPECT_EQ(result, 1) << progress.MessageLog();
        nlohmann::json omf = writer_test::ReadOmf(session.OutputPath());
        EXPECT_FALSE(omf.contains("error")) << omf.dump();
        return omf;
    }
    ScratchDir dir_;
};

TEST_F(CompositionTest, TrackIdsNamesAndPhysicalNumbers) {
    Session session(dir_);
    session.AddClip(session.AddTrack("A1"), Clip{});
    session.AddTrack("Empty"); // no events: no track, no track ID
    session.AddClip(session.AddTrack("Track 7_L"), Clip{});
    session.AddClip(session.AddTrack("Track 7_R"), Clip{});
    const nlohmann::json omf = Write(session);
    const nlohmann::json* comp = writer_test::CompositionMob(omf);
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->value("name", ""), "Writer Test");

    std::vector<std::string> tracks;
    for (const auto& slot : comp->at("slots")) {
        std::string word = std::to_string(slot.value("trackId", -1)) + ":" +
                           slot.value("trackName", "") + ":" + slot.value("editRate", "");
        if (slot.value("trackId", -1) != 1) {
            word += ":" + std::to_string(slot.value("physicalTrack", -1));
        }
        tracks.push_back(word);
    }
    EXPECT_EQ(tracks, (std::vector<std::string>{"1:Time Code Track:2500/100", "2:A1:48000/1:1",
                                                "3:Track 7_L:48000/1:7", "4:Track 7_R:48000/1:7"}));
    // The timecode track is one second long (48000 samples) at 25 frames per second.
    const nlohmann::json& timecode = writer_test::SlotByTrackId(*comp, 1)->at("segment");
    EXPECT_EQ(timecode.value("length", 0), 25) << timecode.dump();
}

struct ChainCase {
    const char* name;
    std::vector<Clip> clips;
    std::string main;
    std::string overlap; // "" when the channel has no overlap track
};

// ctest lists each case by its name, not by its bytes.
void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

Clip At(uint32_t position, uint32_t length = 48000, uint32_t rampUp = 0, uint32_t rampDown = 0) {
    Clip clip;
    clip.position = position;
    clip.length = length;
    clip.rampUp = rampUp;
    clip.rampDown = rampDown;
    return clip;
}

Clip Format(Clip clip, uint16_t formatCode) {
    clip.formatCode = formatCode;
    return clip;
}

Clip Named(Clip clip, const char* name, uint32_t mediaType = 1) {
    clip.name = name;
    clip.mediaType = mediaType;
    return clip;
}

// 30 fps at 48 kHz: 1600 samples a frame, half a frame F = 800.
const ChainCase kChains[] = {
    {"Adjacent", {At(0), At(48000)}, "N48000 N48000", ""},
    {"Gap", {At(0), At(49000)}, "N48000 F1000 N48000", ""},
    {"RampDownIntoGap", {At(0, 48000, 0, 2000), At(51000)}, "N50000 X2000 F3000 N48000", ""},
    {"ShortRampDownIgnored", {At(0, 48000, 0, 500), At(49000)}, "N48500 F500 N48000", ""},
    {"Crossfade", {At(0, 48000, 0, 2000), At(50000, 48000, 2000)}, "N50000 X2000 C50000", ""},
    {"ShortRampsOverlap",
     {At(0, 48000, 0, 500), At(48500, 48000, 500)},
     "N48500 F48000",
     "F48500 N48500 F0"},
    {"StartsBeforeRunningEnd", {At(0), At(47500)}, "N48000 F47500", "F47500 N48000"},
    // A clip whose ramp starts one sample before the running end is placed in line; that one
    // sample, under the last sample of the clip before it, is cut off its head, so the clip and
    // the track end stay where they were declared.
    {"RampStartOneBeforeEnd", {At(0), At(47999)}, "N48000 N47999", ""},
    // A clip two samples before the running end goes to the overlap track at its own start.
    {"NearEndOverlapKeepsItsStart", {At(0), At(47998)}, "N48000 F47998", "F47998 N48000"},
    // The same with a fade-in longer than half a frame: the gap filler is one sample shorter than
    // the fade, so the dissolve is shortened to the filler.
    {"FadeInFromOneBeforeEnd", {At(0), At(49999, 48000, 2000)}, "N48000 F1999 X1999 C49999", ""},
    // ... and with the fade-out of the clip before it still pending: both dissolves share the
    // gap filler and together fill it exactly.
    {"FadeInFromOneBeforeEndAfterFadeOut",
     {At(0, 48000, 0, 2000), At(51999, 48000, 2000)},
     "N50000 X2000 F3999 X1999 C49999",
     ""},
    // On the overlap track a fade-in needs only the overlap track's own gap before it.
    {"OverlapFadeInNearTrackStart",
     {At(0, 1000), At(1500, 48000, 1200)},
     "N1000 F48500",
     "F1500 X1200 C49200"},
    // A fade-in that begins before the overlap track's running end keeps the part after it.
    {"OverlapFadeInShortenedToTheGap",
     {At(0, 96000), At(10000, 20000), At(31000, 20000, 2000)},
     "N96000",
     "F10000 N20000 F1000 X1000 C21000 F45000"},
    // A clip placed at the overlap track's running end has no gap before it: its fade-in is left
    // out.
    {"OverlapEndPlacementDropsTheFadeIn",
     {At(0, 96000), At(10000, 48000), At(20000, 24000, 2000)},
     "N96000",
     "F10000 N48000 F0 C24000 F14000"},
    {"RampDownAtTimelineEnd", {At(0, 48000, 0, 2000)}, "N50000 X2000 F2000", ""},
    {"FadeInAfterGap", {At(5000, 48000, 2000)}, "F5000 X2000 C50000", ""},
    // A fade-in that would begin before the track's start keeps only its part inside the track;
    // later clips stay where they were declared.
    {"FadeInAtTrackStartIsCut", {At(0, 48000, 2000)}, "N48000", ""},
    {"FadeInPartlyBeforeTrackStart",
     {At(1000, 48000, 2000), At(49000)},
     "F1000 X1000 C49000 N48000",
     ""},
    {"OverlapClosedToTheEnd", {At(0, 96000), At(47500, 24000)}, "N96000", "F47500 N24000 F24500"},
    // A third clip over both tracks would need a filler of negative length on the overlap track;
    // it is placed at the overlap track's running end instead.
    {"ThirdOverlapPlacedAtOverlapEnd",
     {At(0, 96000), At(10000, 48000), At(20000, 24000)},
     "N96000",
     "F10000 N48000 F0 N24000 F14000"},
    // A channel whose last clip has format code 5 ends with that clip: no closing filler on its
    // overlap track.
    {"SpecialEndLeavesOverlapShort",
     {At(0, 96000), Format(At(47500, 24000), 5)},
     "N96000",
     "F47500 N24000"},
    {"StandInClip", {Named(At(0), "DummyFillerRemoveMe")}, "F48000", ""},
    {"ClipWithoutTapeMedia", {Named(At(0), "Still", 3)}, "F48000", ""},
};

class ChainTest : public CompositionTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, ComponentsOfTheChannel) {
    const ChainCase& c = GetParam();
    Session session(dir_);
    session.root().editRateNum = 3000;
    CWfOmfTrack& track = session.AddTrack("A1");
    session.AddNumberedClips(track, c.clips);
    const nlohmann::json omf = Write(session);
    const nlohmann::json* comp = writer_test::CompositionMob(omf);
    ASSERT_NE(comp, nullptr);
    const nlohmann::json* main = writer_test::SlotByTrackId(*comp, 2);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Join(Chain(*main)), c.main);
    const nlohmann::json* overlap = writer_test::SlotByTrackId(*comp, 3);
    if (c.overlap.empty()) {
        EXPECT_EQ(overlap, nullptr);
    } else {
        ASSERT_NE(overlap, nullptr);
        EXPECT_EQ(overlap->value("trackName", ""), "A1_Overlap");
        EXPECT_EQ(Join(Chain(*overlap)), c.overlap);
    }
}

INSTANTIATE_TEST_SUITE_P(Placement, ChainTest, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<ChainCase>& info) {
                             return std::string(info.param.name);
                         });

// A fade-in that does not fit is shortened or left out with a line to the user; clips that fit
// are not mentioned.
TEST_F(CompositionTest, FadeInsThatDoNotFitAreReported) {
    Session session(dir_);
    session.root().editRateNum = 3000;
    CWfOmfTrack& first = session.AddTrack("A1");
    session.AddClip(first, At(0, 48000, 0, 2000));
    session.AddClip(first, Named(At(51999, 48000, 2000), "Late fade"));
    CWfOmfTrack& second = session.AddTrack("A2");
    for (const Clip& clip :
         {At(0, 96000), At(10000, 48000), Named(At(20000, 24000, 2000), "Third")}) {
        session.AddClip(second, clip);
    }
    RecordingProgress progress;
    ASSERT_EQ(writer_test::RunWriter(session, &progress), 1);
    std::vector<std::string> fits;
    for (const std::string& text : progress.Texts("AddMessage")) {
        if (text.find("fade-in") != std::string::npos) {
            fits.push_back(text);
        }
    }
    EXPECT_EQ(fits,
              (std::vector<std::string>{
                  "Clip \"Late fade\" on track \"A1\": its fade-in of 2000 samples does not fit "
                  "after what precedes it; it was shortened to 1999 samples and the clip "
                  "keeps its place.",
                  "Clip \"Third\" on track \"A2\": its fade-in of 2000 samples does not fit "
                  "after what precedes it; it was left out and the clip keeps its place."}));
}

// The gain effect of a wrapped clip: {argId: value}.
std::map<int64_t, nlohmann::json> GainSlots(const nlohmann::json& nest) {
    std::map<int64_t, nlohmann::json> slots;
    const nlohmann::json& effect = nest.at("slots").back();
    for (const auto& slot : effect.at("slots")) {
        slots.emplace(slot.value("argId", int64_t{0}), slot.at("value"));
    }
    return slots;
}

TEST_F(CompositionTest, ChannelGainAndPanAroundTheClip) {
    Session session(dir_);
    Clip clip;
    clip.channelGain = 0.5f;
    clip.panPoints = {{0, 0.5f}, {48000, 0.5f}};
    session.AddClip(session.AddTrack("A1"), clip);
    const nlohmann::json omf = Write(session);
    const nlohmann::json& nest = writer_test::SlotByTrackId(*writer_test::CompositionMob(omf), 2)
                                     ->at("segment")
                                     .at("components")
                                     .at(0);
    ASSERT_EQ(nest.value("class", ""), "NEST");
    EXPECT_EQ(nest.at("slots").at(0).value("class", ""), "SCLP");
    const nlohmann::json& gain = nest.at("slots").back();
    EXPECT_EQ(gain.value("effectId", ""), "omfi:effect:MonoAudioGain");
    std::vector<std::string> found;
    for (const auto& slot : gain.at("slots")) {
        const nlohmann::json& value = slot.at("value");
        std::string word = std::to_string(slot.value("argId", 0)) + ":" + value.value("class", "");
        if (value.value("class", "") == "CVAL") {
            word += "=" + value.value("value", "");
        } else if (value.value("class", "") == "EFFE") {
            word += "(" + value.value("effectId", "") + ")";
        }
        found.push_back(word);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"-1:SREF", "-1:EFFE(omfi:effect:MonoAudioPan)",
                                               "1:CVAL=268435456/536870912"}));
}

TEST_F(CompositionTest, ChangingClipGainGetsAnEnvelope) {
    Session session(dir_);
    Clip clip;
    clip.startGain = 0.5f;
    clip.endGain = 1.0f;
    session.AddClip(session.AddTrack("A1"), clip);
    const nlohmann::json omf = Write(session);
    const nlohmann::json& nest = writer_test::SlotByTrackId(*writer_test::CompositionMob(omf), 2)
                                     ->at("segment")
                                     .at("components")
                                     .at(0);
    const auto slots = GainSlots(nest);
    ASSERT_TRUE(slots.count(1));
    EXPECT_EQ(slots.at(1).value("value", ""), "536870912/536870912");
    ASSERT_TRUE(slots.count(2));
    const nlohmann::json& envelope = slots.at(2);
    EXPECT_EQ(envelope.value("class", ""), "VVAL");
    std::vector<std::string> points;
    for (const auto& p : envelope.at("points")) {
        points.push_back(p.value("time", "") + "@" + p.value("value", ""));
    }
    EXPECT_EQ(points, (std::vector<std::string>{"0/48000@268435456/536870912",
                                                "48000/48000@536870912/536870912"}));
}

// A start gain far below zero saturates the gain numerator at its lowest value; such a clip is
// placed like any clip whose gain changes (a negative start gain is never taken as constant), not
// as the stand-in filler of a constant-gain clip without tape media.
TEST_F(CompositionTest, HugeNegativeStartGainsArePlacedLikeOtherChangingGains) {
    for (const float startGain : {-3.0f, -4.0f, -1e30f, -std::numeric_limits<float>::infinity()}) {
        ScratchDir dir;
        writer_test::WriteAifc(dir.File("tone.aif"), 48000, 16, 480000,
                               writer_test::ToneSamples(480000, 440, 48000));
        Session session(dir);
        CWfOmfTrack& track = session.AddTrack("A1");
        Clip still = Named(At(0), "Still", 3);
        still.startGain = startGain;
        session.AddClip(track, still);
        Clip faded = At(50000, 48000, 2000);
        faded.startGain = startGain;
        faded.clipID = 2;
        session.AddClip(track, faded);
        const nlohmann::json omf = Write(session);
        const nlohmann::json* comp = writer_test::CompositionMob(omf);
        ASSERT_NE(comp, nullptr);
        EXPECT_EQ(Join(Chain(*writer_test::SlotByTrackId(*comp, 2))), "N48000 F2000 X2000 N50000")
            << startGain;
    }
}

TEST_F(CompositionTest, ClipAttributesAndIdentityOfStandIns) {
    Session session(dir_);
    CWfOmfTrack& track = session.AddTrack("A1");
    Clip tape;
    tape.clipID = 41;
    session.AddClip(track, tape);
    Clip still = Named(At(48000), "Still", 3);
    still.clipID = static_cast<uint32_t>(-1);
    still.reel = "Reel 9";
    session.AddClip(track, still);
    const nlohmann::json omf = Write(session);
    const nlohmann::json& components =
        writer_test::SlotByTrackId(*writer_test::CompositionMob(omf), 2)
            ->at("segment")
            .at("components");
    ASSERT_EQ(components.size(), 2u);
    const nlohmann::json& clip = components.at(0).at("slots").at(0);
    EXPECT_EQ(writer_test::UserAttributes(clip),
              (std::vector<std::string>{"OrigMediaPath=" + dir_.File("tone.aif"), "ClipID=41"}));
    EXPECT_EQ(writer_test::UserAttributes(components.at(1)),
              (std::vector<std::string>{"NameTag=Still", "ReelName=Reel 9", "MediaType=pict",
                                        "ClipID=-1"}));
}

TEST_F(CompositionTest, ReferencedTapeMediaLinksClipMasterFileAndTape) {
    Session session(dir_);
    CWfOmfTrack& left = session.AddTrack("A1");
    CWfOmfTrack& right = session.AddTrack("A2");
    Clip clip;
    clip.name = "Take 1";
    clip.reel = "R1";
    clip.physicalChannel = 1;
    clip.sourceOffset = 4800;
    session.AddClip(left, clip);
    clip.physicalChannel = 2;
    session.AddClip(right, clip); // same media path: described once
    const nlohmann::json omf = Write(session);

    std::vector<const nlohmann::json*> masters, files, tapes;
    for (const auto& mob : omf.at("mobs")) {
        const std::string kind = mob.value("kind", "");
        if (kind == "master") {
            masters.push_back(&mob);
        } else if (kind == "file") {
            files.push_back(&mob);
        } else if (kind == "tape") {
            tapes.push_back(&mob);
        }
    }
    ASSERT_EQ(masters.size(), 1u);
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(tapes.size(), 1u);
    EXPECT_EQ(masters[0]->value("name", ""), "Take 1");
    EXPECT_EQ(files[0]->value("name", ""), "tone.aif");
    EXPECT_EQ(tapes[0]->value("name", ""), "R1");
    EXPECT_EQ(tapes[0]->at("slots").size(), 8u);

    // Composition clip -> master mob track 1 -> file mob track 1 -> tape track 2.
    const nlohmann::json& sclp = writer_test::SlotByTrackId(*writer_test::CompositionMob(omf), 2)
                                     ->at("segment")
                                     .at("components")
                                     .at(0)
                                     .at("slots")
                                     .at(0);
    EXPECT_EQ(sclp.value("sourceId", ""), masters[0]->value("mobId", "?"));
    EXPECT_EQ(sclp.value("sourceTrackId", 0), 1);
    EXPECT_EQ(sclp.value("startTime", -1), 4800);
    const nlohmann::json& masterTrack = *writer_test::SlotByTrackId(*masters[0], 1);
    EXPECT_EQ(masterTrack.at("segment").value("sourceId", ""), files[0]->value("mobId", "?"));
    EXPECT_EQ(masterTrack.value("physicalTrack", -1), 0);
    const nlohmann::json& fileTrack = *writer_test::SlotByTrackId(*files[0], 1);
    EXPECT_EQ(fileTrack.at("segment").value("sourceId", ""), tapes[0]->value("mobId", "?"));
    EXPECT_EQ(fileTrack.at("segment").value("sourceTrackId", 0), 2);
    EXPECT_EQ(fileTrack.at("segment").value("length", 0), 480000);
    // The file mob carries the origin attributes and a Macintosh locator with the file name.
    EXPECT_EQ(writer_test::UserAttributes(*files[0]),
              (std::vector<std::string>{"OrigMediaPath=" + dir_.File("tone.aif"), "ClipID=1"}));
    bool macLocator = false;
    for (const auto& locator : files[0]->at("descriptor").value("locators", nlohmann::json())) {
        if (locator.value("class", "") == "MACL") {
            macLocator = locator.value("fileName", "") == "tone.aif" &&
                         locator.value("volume", "") == "M-2" && locator.value("dirId", 0) == 757;
        }
    }
    EXPECT_TRUE(macLocator) << files[0]->dump();
}

TEST_F(CompositionTest, MissingReferencedMediaGetsAPlaceholderThatIsRemoved) {
    Session session(dir_);
    Clip clip;
    clip.file = "gone.aif";
    clip.reel = "";
    session.AddClip(session.AddTrack("A1"), clip);
    omfx::SetPlaceholderClockForTesting([] { return omfx::PlaceholderClock{0x2A, 1000}; });
    const nlohmann::json omf = Write(session);
    omfx::SetPlaceholderClockForTesting(nullptr);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "tone.aif" || name == "out.omf") << name;
    }
    const nlohmann::json* file = writer_test::MobByName(omf, "file", "gone.aif");
    ASSERT_NE(file, nullptr);
    // The header-only stand-in described the media before it was deleted.
    std::vector<std::string> paths;
    for (const auto& locator : file->at("descriptor").value("locators", nlohmann::json())) {
        paths.push_back(locator.value("path", locator.value("fileName", "")));
    }
    EXPECT_NE(std::find(paths.begin(), paths.end(), dir_.File("2a.3c.aif")), paths.end())
        << file->at("descriptor").dump();
    // The samples stay outside the OMF file: importers must follow the locators.
    EXPECT_FALSE(file->at("descriptor").value("isOMFI", true)) << file->at("descriptor").dump();
    // Without a reel the file mob's track is a nil reference of the master length.
    const nlohmann::json& track = *writer_test::SlotByTrackId(*file, 1);
    EXPECT_EQ(track.value("physicalTrack", -1), 1);
    EXPECT_EQ(track.at("segment").value("length", 0), 480000);
}

TEST_F(CompositionTest, EmbeddedSamplesEqualTheSourceFile) {
    Session session(dir_, true);
    const std::vector<uint8_t> tone = writer_test::ToneSamples(12000, 1000, 48000);
    writer_test::WriteAifc(dir_.File("short.aif"), 48000, 16, 12000, tone);
    Clip clip;
    clip.file = "short.aif";
    clip.length = 12000;
    clip.mediaLength = clip.masterLength = 12000;
    session.AddClip(session.AddTrack("A1"), clip);
    const nlohmann::json omf = Write(session);
    ASSERT_EQ(omf.at("mediaData").size(), 1u);
    const nlohmann::json& media = omf.at("mediaData").at(0);
    const nlohmann::json* file = writer_test::MobByName(omf, "file", "short.aif");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(media.value("mobId", ""), file->value("mobId", "?"));
    const nlohmann::json& audio = media.at("audio");
    EXPECT_EQ(audio.value("frames", 0), 12000);
    EXPECT_EQ(audio.value("sampleSize", 0), 16);
    ASSERT_EQ(audio.value("sampleBytes", 0), 24000);
    const std::vector<uint8_t> bytes = writer_test::ReadFileBytes(session.OutputPath());
    const size_t at = media.value("offset", size_t{0}) + audio.value("sampleOffset", size_t{0});
    ASSERT_LE(at + 24000, bytes.size());
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), bytes.begin() + static_cast<long>(at)));
}

// Once the file's mob list is full, clips that would get a master mob of their own keep their
// media's master mob; the user is told once how many clips that concerns. The list's limit is
// lowered so that a small session reaches it.
TEST_F(CompositionTest, FullMobListIsReportedOnceWithTheClipsConcerned) {
    constexpr size_t kLimit = 12;
    constexpr int kClips = 20;
    Session session(dir_);
    CWfOmfTrack& track = session.AddTrack("A1");
    for (int i = 0; i < kClips; ++i) {
        Clip clip;
        clip.position = static_cast<uint32_t>(i) * 48000;
        clip.name = "take " + std::to_string(i); // each clip differs from the media's name
        clip.clipID = static_cast<uint32_t>(i);
        session.AddClip(track, clip);
    }
    RecordingProgress progress;
    omfx::tk::SetArrayLimitForTesting(kLimit);
    const int32_t result = writer_test::RunWriter(session, &progress);
    omfx::tk::SetArrayLimitForTesting(0);
    ASSERT_EQ(result, 1) << progress.MessageLog();

    const nlohmann::json omf = writer_test::ReadOmf(session.OutputPath());
    ASSERT_FALSE(omf.contains("error")) << omf.dump();
    EXPECT_EQ(omf.at("mobs").size(), kLimit);
    size_t masters = 0;
    for (const auto& mob : omf.at("mobs"))
        masters += mob.value("kind", "") == "master";
    // The first clip names the media's master mob; every later one wanted its own.
    ASSERT_GE(masters, 1u);
    const size_t onShared = (kClips - 1) - (masters - 1);
    ASSERT_GT(onShared, 0u);
    std::vector<std::string> notices;
    for (const std::string& m : progress.Texts("AddMessage")) {
        if (m.find("list of mobs is full") != std::string::npos)
            notices.push_back(m);
    }
    ASSERT_EQ(notices.size(), 1u) << progress.MessageLog();
    EXPECT_NE(notices[0].find(": " + std::to_string(onShared) +
                              " clips reference the master mob "
                              "of their media"),
              std::string::npos)
        << notices[0];
}

} // namespace
