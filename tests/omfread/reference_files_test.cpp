// The object view against files written by the reference toolkit: every readable file opens and
// renders, and the facts known from those files come out of the JSON.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "omfread/omf_text.h"
#include "support/reference_files.h"
#include "test_util.h"

namespace omfread::test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;
using ReferenceFiles = ReferenceFilesTest;

// One row per readable reference file: the expected sizes of the "mobs", "mediaData" and
// "problems" arrays in ToJson's view.
struct ReadableCase {
    const char* file;
    size_t mobs;
    size_t mediaData;
    size_t problems; // irregularities the file really has
};

// Lets gtest print only the file name for a failing case, not the struct's raw bytes.
void PrintTo(const ReadableCase& c, std::ostream* os) { *os << c.file; }

// Mob and media counts as the header lists them; problems as the files carry them (DelMob.omf
// keeps three media objects whose mobs were deleted, PrivR2x.omf has no mob list).
const ReadableCase kReadable[] = {
    {"Simple2x.omf", 3, 0, 0},       {"SimpFX2x.omf", 4, 0, 0},  {"Complx2x.omf", 6, 3, 0},
    {"rawRef.omf", 4, 0, 0},         {"TstAttr2x.omf", 1, 0, 0}, {"Media2x.omf", 104, 52, 0},
    {"MkComp2x.omf", 9, 3, 0},       {"CompIter.omf", 13, 0, 0}, {"MkTape2x.omf", 15, 5, 0},
    {"MkDesc2x.omf", 2, 0, 0},       {"MkOMFLoc.omf", 6, 0, 0},  {"DelMob.omf", 0, 3, 3},
    {"CopyMob.omf", 11, 3, 0},       {"CvtMod2x.omf", 8, 4, 0},  {"DupMob2x.omf", 7, 0, 0},
    {"ManyO2x.omf", 1, 0, 0},        {"PrivR2x.omf", 1, 0, 1},   {"WriteIll.omf", 5, 0, 0},
    {"Complx2x-older.omf", 6, 3, 0},
};

// Every parameterized case first runs the reference-file requirement macro in SetUp.
class ReadableReference : public ::testing::TestWithParam<ReadableCase> {
  protected:
    void SetUp() override { OMFX_REQUIRE_REFERENCE_FILES(); }
};

// The same checks for every file in kReadable: it opens, its major version is 2, it is
// little-endian, its three arrays have the tabled sizes, no node rendered an error, and the text
// rendering is not empty.
TEST_P(ReadableReference, OpensAndRendersEveryMob) {
    const ReadableCase& c = GetParam();
    const auto file = OpenReference(c.file);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->version().major, 2);
    EXPECT_EQ(file->byteOrder(), bento::ByteOrder::Little);
    const json view = ToJson(*file);
    EXPECT_EQ(view["mobs"].size(), c.mobs);
    EXPECT_EQ(view["mediaData"].size(), c.mediaData);
    // Dumping the problems on failure shows which irregularities differ from the table.
    EXPECT_EQ(view["problems"].size(), c.problems) << view["problems"].dump(1);
    // No node of any tree failed to render.
    EXPECT_EQ(view.dump().find("\"error\""), std::string::npos);
    EXPECT_FALSE(ToText(view).empty());
    // Same input, same output.
    EXPECT_EQ(ToJson(*file), view);
}

// gtest parameter names allow only letters, digits and underscores. The name is cut at the first
// '.' and '-' becomes '_', so "Complx2x-older.omf" gives "Complx2x_older". Every file in kReadable
// has a dot.
INSTANTIATE_TEST_SUITE_P(Files, ReadableReference, ::testing::ValuesIn(kReadable),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             name.resize(name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Walks the one composition mob in Simple2x: the picture slot's sequence and transition, the
// timecode slot, and the header's definitions, primary mobs and identification.
TEST_F(ReferenceFiles, Simple2xComposition) {
    const json view = ReferenceJson("Simple2x.omf");
    const auto comps = MobsNamed(view, "Simple Composition");
    ASSERT_EQ(comps.size(), 1u);
    const json& cmob = comps[0];
    EXPECT_EQ(cmob["class"], "CMOB");
    EXPECT_EQ(cmob["kind"], "composition");
    ASSERT_EQ(cmob["slots"].size(), 2u);
    EXPECT_EQ(MobsNamed(view, "Null Master Mob").size(), 2u);

    const json& picture = cmob["slots"][0];
    // Edit rates are rendered as "numerator/denominator" strings.
    EXPECT_EQ(picture["editRate"], "2997/100");
    EXPECT_EQ(picture["trackName"], "Track 1");
    const json& seq = picture["segment"];
    EXPECT_EQ(seq["class"], "SEQU");
    EXPECT_EQ(seq["dataKind"], "omfi:data:Picture");
    EXPECT_EQ(seq["length"], 800);
    EXPECT_EQ(Classes(seq["components"]), (Strings{"SCLP", "SCLP", "TRAN", "SCLP"}));
    std::vector<int64_t> lengths;
    for (const json& c : seq["components"])
        lengths.push_back(c["length"]);
    // The sequence length of 800 is checked separately because it is not the plain sum (830) of
    // these component lengths.
    EXPECT_EQ(lengths, (std::vector<int64_t>{500, 300, 15, 15}));
    const json& tran = seq["components"][2];
    EXPECT_EQ(tran["cutPoint"], 7);
    EXPECT_EQ(tran["effect"]["effectId"], "omfi:effect:VideoDissolve");
    // The first clip names the first master mob by MobID.
    EXPECT_EQ(seq["components"][0]["sourceId"], view["mobs"][0]["mobId"]);

    // The is_object check guards the slot lookup for track 2 before its fields are read.
    const json tc = SlotWithTrack(cmob, 2);
    ASSERT_TRUE(tc.is_object());
    EXPECT_EQ(tc["trackName"], "Timecode Track");
    EXPECT_EQ(tc["segment"]["class"], "TCCP");
    EXPECT_EQ(tc["segment"]["start"], 108000);
    EXPECT_EQ(tc["segment"]["fps"], 30);
    EXPECT_EQ(tc["segment"]["length"], 800);

    // Definitions are split only by class: anything that is not DDEF is counted in edefs.
    int ddefs = 0, edefs = 0;
    for (const json& d : view["header"]["definitions"])
        (d["class"] == "DDEF" ? ddefs : edefs)++;
    EXPECT_EQ(ddefs, 24);
    EXPECT_EQ(edefs, 1);
    // The primary mob list must hold exactly the composition's MobID.
    EXPECT_EQ(view["header"]["primaryMobs"], json::array({cmob["mobId"]}));
    EXPECT_EQ(view["header"]["toolkitVersion"], json::array({2, 2, 0}));
    EXPECT_EQ(view["header"]["identifications"][0]["companyName"], "OMF Developers Desk");
}

// Audio track 2 of SimpFX2x. It checks the dissolves at positions 1 and 7, the three effects at
// positions 3 to 5 and the closing fill at position 9.
TEST_F(ReferenceFiles, SimpFX2xAudioEffects) {
    const json view = ReferenceJson("SimpFX2x.omf");
    const auto comps = MobsNamed(view, "Simple Composition");
    ASSERT_EQ(comps.size(), 1u);
    const json sound = SlotWithTrack(comps[0], 2);
    ASSERT_TRUE(sound.is_object());
    EXPECT_EQ(sound["trackName"], "Audio Track 2");
    const json& seq = sound["segment"];
    EXPECT_EQ(seq["length"], 1285);
    const json& parts = seq["components"];
    EXPECT_EQ(Classes(parts), (Strings{"SCLP", "TRAN", "SCLP", "EFFE", "EFFE", "EFFE", "SCLP",
                                       "TRAN", "SCLP", "FILL"}));
    EXPECT_EQ(parts[1]["length"], 25);
    EXPECT_EQ(parts[1]["cutPoint"], 12);
    EXPECT_EQ(parts[1]["effect"]["effectId"], "omfi:effect:MonoAudioDissolve");
    // The mono dissolve's effect has no "slots" key at all, not an empty array.
    EXPECT_FALSE(parts[1]["effect"].contains("slots"));
    EXPECT_EQ(parts[7]["effect"]["effectId"], "omfi:effect:StereoAudioDissolve");
    EXPECT_EQ(parts[9]["length"], 635);

    const Strings effects{"omfi:effect:MonoAudioPan", "omfi:effect:MonoAudioGain",
                          "omfi:effect:StereoAudioGain"};
    // Positions 3, 4 and 5 are the three EFFE components; SCOPED_TRACE labels each failure with
    // the expected effect ID.
    for (size_t i = 0; i < effects.size(); ++i) {
        const json& effe = parts[3 + i];
        SCOPED_TRACE(effects[i]);
        EXPECT_EQ(effe["effectId"], effects[i]);
        ASSERT_EQ(effe["slots"].size(), 2u);
        // The slot with argId -1 holds the source clip, and the slot with argId 1 holds a constant
        // rational level of "1/3".
        EXPECT_EQ(effe["slots"][0]["argId"], -1);
        EXPECT_EQ(effe["slots"][0]["value"]["class"], "SCLP");
        EXPECT_EQ(effe["slots"][1]["argId"], 1);
        EXPECT_EQ(effe["slots"][1]["value"]["class"], "CVAL");
        EXPECT_EQ(effe["slots"][1]["value"]["dataKind"], "omfi:data:Rational");
        EXPECT_EQ(effe["slots"][1]["value"]["value"], "1/3");
    }
    // Position 5 is the stereo gain, whose data kind differs from the mono effects.
    EXPECT_EQ(parts[5]["dataKind"], "omfi:data:StereoSound");

    const json& picture = comps[0]["slots"][0]["segment"];
    EXPECT_EQ(picture["length"], 1285);
    EXPECT_EQ(picture["components"].size(), 10u);
    const json tc = SlotWithTrack(comps[0], 3);
    EXPECT_EQ(tc["segment"]["start"], 108000);
    EXPECT_EQ(tc["segment"]["fps"], 30);
}

// Checks the JSON view of Complx2x against the object API: the mob kinds in order, the three media
// objects, an AIFD descriptor and the clip that leads to the file mobs.
TEST_F(ReferenceFiles, Complx2xMediaChain) {
    const auto file = OpenReference("Complx2x.omf");
    ASSERT_NE(file, nullptr);
    const json view = ToJson(*file);

    Strings kinds;
    for (const json& m : view["mobs"])
        kinds.push_back(m["kind"]);
    EXPECT_EQ(kinds, (Strings{"tape", "master", "file", "file", "file", "composition"}));
    // Entry 0 is the TIFF, so the loop below over i = 1..2 covers only the two AIFC entries.
    EXPECT_EQ(Classes(view["mediaData"]), (Strings{"TIFF", "AIFC", "AIFC"}));

    for (int i = 1; i <= 2; ++i) {
        const json& media = view["mediaData"][i];
        EXPECT_EQ(media["size"], 58932);
        EXPECT_EQ(media["segments"], 1);
        EXPECT_EQ(media["audio"]["channels"], 1);
        EXPECT_EQ(media["audio"]["frames"], 29429);
        EXPECT_EQ(media["audio"]["sampleSize"], 16);
        EXPECT_EQ(media["audio"]["sampleRate"], 44100.0);
        EXPECT_EQ(media["audio"]["sampleOffset"], 74);
        // The media object's MobID leads to an AIFD file mob.
        const Object mob = file->Get(media["mob"].get<uint32_t>());
        EXPECT_EQ(mob.GetMobId("OMFI:MOBJ:MobID")->ToString(), media["mobId"]);
        EXPECT_TRUE(mob.GetRef("OMFI:SMOB:MediaDescription").IsA("AIFD"));
    }
    // Only the second entry's file offset is pinned.
    EXPECT_EQ(view["mediaData"][1]["offset"], 3633);

    const auto fileMobs = MobsNamed(view, "Synchronized AV");
    // The third mob named "Synchronized AV", in view order; its summary size of 74 equals the
    // sampleOffset checked above.
    const json& aifd = fileMobs[2]["descriptor"];
    EXPECT_EQ(aifd["class"], "AIFD");
    EXPECT_EQ(aifd["summary"]["size"], 74);
    EXPECT_EQ(aifd["summary"]["frames"], 0);
    EXPECT_EQ(aifd["length"], 29429);
    EXPECT_EQ(aifd["isOMFI"], true);
    EXPECT_EQ(aifd["locators"][0]["path"], "fake.omf");

    const auto comps = MobsNamed(view, "Lisa Mob");
    ASSERT_EQ(comps.size(), 1u);
    const json& cmob = comps[0];
    const json* picture = nullptr;
    const json* atrack2 = nullptr;
    // Slots are found by track name and by the segment's data kind. The pointers stay valid
    // because view is a const local that is never changed.
    for (const json& s : cmob["slots"]) {
        if (s.value("trackName", "") == "ATrack2")
            atrack2 = &s;
        if (s["segment"].value("dataKind", "") == "omfi:data:Picture")
            picture = &s;
    }
    ASSERT_TRUE(picture && atrack2);
    EXPECT_EQ((*picture)["segment"]["length"], 60);
    EXPECT_EQ(Classes((*picture)["segment"]["components"]),
              (Strings{"FILL", "SCLP", "TRAN", "SCLP", "SLCT", "FILL"}));
    EXPECT_EQ((*picture)["segment"]["components"][2]["length"], 10);
    const json& clip = (*atrack2)["segment"]["components"][0];
    // The audio clip must name the first "Synchronized AV" mob, through its track 2.
    EXPECT_EQ(clip["sourceId"], MobsNamed(view, "Synchronized AV")[0]["mobId"]);
    EXPECT_EQ(clip["sourceTrackId"], 2);
    EXPECT_EQ(clip["startTime"], 8);
    EXPECT_EQ(clip["fadeInLength"], 2);
    EXPECT_EQ(clip["fadeOutLength"], 2);
    EXPECT_EQ(clip["fadeInType"], 1);
    EXPECT_EQ(clip["fadeOutType"], 1);
}

// ReadMedia offsets are relative to the start of the media extent. Each read is compared with the
// raw file bytes at fileOffset plus that offset.
TEST_F(ReferenceFiles, Complx2xStreamsSampleRangesWithoutLoadingTheWhole) {
    const auto file = OpenReference("Complx2x.omf");
    ASSERT_NE(file, nullptr);
    const std::vector<uint8_t> raw = ReadWholeFile(ReferencePath("Complx2x.omf"));
    ASSERT_EQ(file->MediaData().size(), 3u);
    const MediaDataInfo& media = file->MediaData()[1];
    ASSERT_TRUE(media.extent.fileOffset.has_value());
    const uint64_t at = *media.extent.fileOffset;

    // A range in the middle of the samples, the last bytes, and a range past the end.
    uint8_t middle[100];
    // Reads 74 + 1000 bytes into the extent into the 100-byte buffer.
    ASSERT_TRUE(file->ReadMedia(media, 74 + 1000, middle));
    EXPECT_TRUE(std::equal(std::begin(middle), std::end(middle), raw.begin() + at + 74 + 1000));
    uint8_t tail[6];
    // size - 6 with a 6-byte buffer ends exactly at the extent's end. The raw comparison uses
    // 58932, the size the JSON test asserts for this entry.
    ASSERT_TRUE(file->ReadMedia(media, media.extent.size - 6, tail));
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), raw.begin() + at + 58932 - 6));
    // Starting at size - 5 would need one byte past the extent, so the read must fail rather than
    // return a short read.
    EXPECT_FALSE(file->ReadMedia(media, media.extent.size - 5, tail));

    // Looking up by the entry's own MobID returns the same object, and an unknown MobId {1, 2, 3}
    // returns nullptr.
    ASSERT_NE(file->FindMediaData(*media.mobId), nullptr);
    EXPECT_EQ(file->FindMediaData(*media.mobId)->object, media.object);
    EXPECT_EQ(file->FindMediaData(MobId{1, 2, 3}), nullptr);
}

// rawRef.omf stores no media data; its file mobs point through UNXL locators to separate raw
// files.
TEST_F(ReferenceFiles, RawRefExternalMedia) {
    const json view = ReferenceJson("rawRef.omf");
    EXPECT_TRUE(view["mediaData"].empty());
    Strings descriptors, paths;
    for (const json& m : view["mobs"]) {
        // Only file mobs are checked; their descriptors must come in the order AIFD, then WAVD.
        if (m["kind"] != "file")
            continue;
        descriptors.push_back(m["descriptor"]["class"]);
        EXPECT_EQ(m["descriptor"]["isOMFI"], false);
        EXPECT_EQ(m["descriptor"]["length"], 0);
        EXPECT_EQ(m["descriptor"]["summary"]["sampleSize"], 8);
        paths.push_back(m["descriptor"]["locators"][0]["path"]);
        EXPECT_EQ(m["descriptor"]["locators"][0]["class"], "UNXL");
    }
    EXPECT_EQ(descriptors, (Strings{"AIFD", "WAVD"}));
    EXPECT_EQ(paths, (Strings{"aifc.raw", "wave.raw"}));
    EXPECT_EQ(MobsNamed(view, "testMaster").size(), 2u);
}

TEST_F(ReferenceFiles, TstAttr2xAttributes) {
    const json view = ReferenceJson("TstAttr2x.omf");
    const json& mob = view["mobs"][0];
    EXPECT_EQ(mob["name"], "Attribute test (no channels)");
    ASSERT_EQ(mob["attributes"].size(), 1u);
    // The mob carries one attribute of kind 2 with a string value.
    EXPECT_EQ(mob["attributes"][0]["kind"], 2);
    EXPECT_EQ(mob["attributes"][0]["name"], "comments");
    EXPECT_EQ(mob["attributes"][0]["value"], "a user comment");

    // The private header property holds an attribute list of every kind.
    const json& list = view["header"]["extra"]["OMFI:HEAD:PvtTstAttributes"]["attributes"];
    // The three entries pair kinds 1, 2 and 3 with an integer, a string and a FILL component.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["kind"], 1);
    EXPECT_EQ(list[0]["value"], 32);
    EXPECT_EQ(list[1]["kind"], 2);
    EXPECT_EQ(list[1]["value"], "A String");
    EXPECT_EQ(list[2]["kind"], 3);
    EXPECT_EQ(list[2]["value"]["class"], "FILL");
}

// Lengths and cut points above 32 bits, for example 4294967306, are searched in the dump text, so
// the exact digits must come out. The scan below confirms that at least one component stores its
// length as omfi:Length64.
TEST_F(ReferenceFiles, MkComp2xLargeValuesFadesAndControlPoints) {
    const json view = ReferenceJson("MkComp2x.omf");
    const auto huge = MobsNamed(view, "Huge Offset Mob");
    ASSERT_EQ(huge.size(), 1u);
    const std::string text = huge[0].dump();
    EXPECT_NE(text.find("\"length\":25769803846"), std::string::npos);
    EXPECT_NE(text.find("\"length\":4294967306"), std::string::npos);
    EXPECT_NE(text.find("\"cutPoint\":12884901894"), std::string::npos);
    const auto file = OpenReference("MkComp2x.omf");
    bool sawLength64 = false;
    // sawLength64 stays true once set, so any one matching component is enough.
    for (const Object& c : file->ObjectsOfClass("CPNT"))
        if (c.TypeName("OMFI:CPNT:Length") == "omfi:Length64")
            sawLength64 = sawLength64 || c.GetInt("OMFI:CPNT:Length") == 25769803846;
    EXPECT_TRUE(sawLength64);

    const auto lisa = MobsNamed(view, "Lisa Mob");
    ASSERT_EQ(lisa.size(), 1u);
    // The mob's default fade is rendered as an object with its length, type and edit unit.
    EXPECT_EQ(lisa[0]["defaultFade"],
              (json{{"length", 10}, {"type", 2}, {"editUnit", "2997/100"}}));
    // The VVAL under the dissolve: points sorted by time, values decoded by their own kind.
    const std::string lisaText = lisa[0].dump();
    // The position only proves that a VVAL appears somewhere under Lisa Mob. The first VVAL object
    // in the file is then rendered directly with ComponentToJson.
    const size_t vval = lisaText.find("\"class\":\"VVAL\"");
    ASSERT_NE(vval, std::string::npos);
    const Object vvalObj = file->ObjectsOfClass("VVAL").front();
    const json rendered = ComponentToJson(*file, vvalObj);
    ASSERT_EQ(rendered["points"].size(), 2u);
    // Point times are rational strings in ascending order; each value is decoded by its own data
    // kind, here Int32.
    EXPECT_EQ(rendered["points"][0]["time"], "1/3");
    EXPECT_EQ(rendered["points"][1]["time"], "2/3");
    EXPECT_EQ(rendered["points"][0]["dataKind"], "omfi:data:Int32");
    EXPECT_EQ(rendered["points"][0]["value"], 10);
    EXPECT_EQ(rendered["interpolation"], 2);
}

// CompIter has a NEST inside a sequence inside a NEST. The inner effect's first argument is a
// scope reference with relative scope 0 and relative slot 1.
TEST_F(ReferenceFiles, CompIterNestedScopes) {
    const json view = ReferenceJson("CompIter.omf");
    const auto mobs = MobsNamed(view, "NestedScopeTest");
    ASSERT_EQ(mobs.size(), 1u);
    const json& slots = mobs[0]["slots"];
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0]["segment"]["class"], "TCCP");
    const json& nest = slots[1]["segment"];
    EXPECT_EQ(nest["class"], "NEST");
    const json& seq = nest["slots"][0];
    EXPECT_EQ(Classes(seq["components"]), (Strings{"SCLP", "NEST", "SCLP"}));
    const json& inner = seq["components"][1];
    EXPECT_EQ(Classes(inner["slots"]), (Strings{"SCLP", "EFFE"}));
    const json& effe = inner["slots"][1];
    EXPECT_EQ(effe["effectId"], "omfi:effect:VideoSpeedControl");
    EXPECT_EQ(effe["slots"][0]["argId"], -1);
    EXPECT_EQ(effe["slots"][0]["value"]["class"], "SREF");
    EXPECT_EQ(effe["slots"][0]["value"]["relativeScope"], 0);
    EXPECT_EQ(effe["slots"][0]["value"]["relativeSlot"], 1);
}

TEST_F(ReferenceFiles, Media2xAudioCodecs) {
    const json view = ReferenceJson("Media2x.omf");
    // Only AIFC and WAVE entries are counted; any other media class is skipped, and 7 + 6 falls
    // well short of the 52 entries.
    int aifc = 0, wave = 0;
    for (const json& m : view["mediaData"]) {
        if (m["class"] == "AIFC") {
            ++aifc;
            EXPECT_EQ(m["audio"]["format"], "AIFC");
            EXPECT_EQ(m["segments"], 1);
        } else if (m["class"] == "WAVE") {
            ++wave;
            EXPECT_EQ(m["audio"]["format"], "WAVE");
            EXPECT_EQ(m["audio"]["sampleOffset"], 44);
        }
    }
    EXPECT_EQ(aifc, 7);
    EXPECT_EQ(wave, 6);

    // Each stereo mob is matched to its media entry by MobID; if several match, the last one wins.
    const auto stereo = MobsNamed(view, "Stereo audio Media (pre-interleaved)");
    ASSERT_EQ(stereo.size(), 2u); // one AIFC, one WAVE
    for (const json& mob : stereo) {
        ASSERT_EQ(mob["slots"].size(), 2u);
        EXPECT_EQ(mob["slots"][1]["physicalTrack"], 2);
        EXPECT_EQ(mob["slots"][0]["editRate"], "44100/1");
        EXPECT_EQ(mob["descriptor"]["length"], 25000);
        EXPECT_EQ(mob["descriptor"]["summary"]["channels"], 2);
        const json* media = nullptr;
        for (const json& m : view["mediaData"])
            if (m["mobId"] == mob["mobId"])
                media = &m;
        ASSERT_NE(media, nullptr);
        EXPECT_EQ((*media)["audio"]["channels"], 2);
        EXPECT_EQ((*media)["audio"]["frames"], 25000);
    }
    // Only the second stereo mob's summary size is pinned.
    EXPECT_EQ(stereo[1]["descriptor"]["summary"]["size"], 36);
}

// If several tape or film mobs exist, the last one wins. The film descriptor is checked only for
// the presence of its keys.
TEST_F(ReferenceFiles, MkDesc2xAndMkOMFLocDescriptors) {
    const json desc = ReferenceJson("MkDesc2x.omf");
    const json* tape = nullptr;
    const json* film = nullptr;
    for (const json& m : desc["mobs"]) {
        if (m["kind"] == "tape")
            tape = &m["descriptor"];
        if (m["kind"] == "film")
            film = &m["descriptor"];
    }
    ASSERT_TRUE(tape && film);
    EXPECT_EQ((*tape)["formFactor"], 4);
    EXPECT_EQ((*tape)["videoSignal"], 2);
    EXPECT_EQ((*tape)["tapeFormat"], 6);
    EXPECT_EQ((*tape)["tapeLength"], 500);
    EXPECT_TRUE(film->contains("filmFormat"));
    EXPECT_TRUE(film->contains("perforationsPerFrame"));
    EXPECT_TRUE(film->contains("filmAspectRatio"));

    const json loc = ReferenceJson("MkOMFLoc.omf");
    Strings classes;
    // value("locators", json::array()) lets descriptors without locators through. Each of the five
    // locator classes must appear at least once across all mobs.
    for (const json& m : loc["mobs"])
        if (m.contains("descriptor"))
            for (const json& l : m["descriptor"].value("locators", json::array()))
                classes.push_back(l["class"]);
    for (const char* cls : {"DOSL", "WINL", "UNXL", "TXTL", "NETL"})
        EXPECT_NE(std::find(classes.begin(), classes.end(), cls), classes.end()) << cls;
}

// Oddities in the robustness files that reading must keep: shared MobIDs, long filler sequences, a
// private mob class, leftover bytes in names and an older flag spelling.
TEST_F(ReferenceFiles, RobustnessFilesKeepTheirOddities) {
    // Duplicated MobIDs stay findable, all of them.
    const auto dup = OpenReference("DupMob2x.omf");
    ASSERT_NE(dup, nullptr);
    const std::vector<Object> cmobs = dup->ObjectsOfClass("CMOB");
    ASSERT_FALSE(cmobs.empty());
    // Five mobs share the first composition's MobID; FindMob returns that first CMOB.
    const MobId shared = *cmobs[0].GetMobId("OMFI:MOBJ:MobID");
    EXPECT_EQ(dup->FindAllMobs(shared).size(), 5u);
    EXPECT_EQ(dup->FindMob(shared), cmobs[0]);

    // Two sequences of 100 fillers.
    const json many = ReferenceJson("ManyO2x.omf");
    int sequences = 0;
    for (const json& s : many["mobs"][0]["slots"])
        if (s["segment"]["class"] == "SEQU") {
            ++sequences;
            EXPECT_EQ(s["segment"]["components"].size(), 100u);
        }
    EXPECT_EQ(sequences, 2);

    // A private mob class described by the class dictionary.
    const auto priv = OpenReference("PrivR2x.omf");
    // Through the class dictionary, POOH counts as CMOB and MOBJ but not as SEGM, so it renders as
    // a composition.
    const std::vector<Object> pooh = priv->ObjectsOfClass("POOH");
    ASSERT_EQ(pooh.size(), 1u);
    EXPECT_TRUE(pooh[0].IsA("CMOB"));
    EXPECT_TRUE(pooh[0].IsA("MOBJ"));
    EXPECT_FALSE(pooh[0].IsA("SEGM"));
    const json privView = ToJson(*priv);
    EXPECT_EQ(privView["mobs"][0]["kind"], "composition");
    // A property the view does not model is kept under "extra" by its full name.
    EXPECT_EQ(privView["mobs"][0]["extra"]["OMFI:POOH:Fade"], 2);

    // Renamed mobs keep old bytes after the NUL; names stop at the first NUL, and names made
    // of NULs only read as empty.
    EXPECT_EQ(MobsNamed(ReferenceJson("CopyMob.omf"), "NewMob").size(), 2u);
    // The dump holds no escaped NUL, and at least one track name renders as an empty string.
    const json converted = ReferenceJson("CvtMod2x.omf");
    EXPECT_EQ(converted.dump().find("\\u0000"), std::string::npos);
    EXPECT_NE(converted.dump().find("\"trackName\":\"\""), std::string::npos);

    // The older build's lower-case effect-definition flag is still read.
    const json older = ReferenceJson("Complx2x-older.omf");
    // At least one EDEF in the older file must still show the isTimeWarp key.
    bool sawFlag = false;
    for (const json& d : older["header"]["definitions"])
        sawFlag = sawFlag || (d["class"] == "EDEF" && d.contains("isTimeWarp"));
    EXPECT_TRUE(sawFlag);
}

} // namespace
} // namespace omfread::test
