// omfdump's views of a composition: OpenTimelineIO JSON of files our writer produces and of the
// reference files, embedded media written out and read back sample for sample, and the SVG
// picture (well-formed, every track and clip named).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include "media_extract.h"
#include "omfread/json_text.h"
#include "omfread/timeline_view.h"
#include "otio_export.h"
#include "support/reference_files.h"
#include "timeline_svg.h"
#include "writer/writer_fixture.h"

namespace {

using nlohmann::json;
using writer_test::Clip;
using writer_test::ScratchDir;
using writer_test::Session;

// ---------------------------------------------------------------- OpenTimelineIO checks

double Seconds(const json& t) {
    // RationalTime to seconds, value divided by rate; CheckNode's time check has already rejected
    // a rate that is zero or negative. For example, value 2400 at rate 48000 is 0.05 s.
    return t.at("value").get<double>() / t.at("rate").get<double>();
}

// Length in seconds of a clip or gap. The item must have a source_range, so callers check for one
// first.
double Duration(const json& item) {
    return Seconds(item.at("source_range").at("duration"));
}

// Checks the fields each schema needs and that transitions have room in their neighbours;
// returns the problems found (empty when the document is valid OpenTimelineIO).
void CheckNode(const json& node, const std::string& where, std::vector<std::string>* bad) {
    // Each problem is prefixed with the node's path as built by the recursion, such as
    // "timeline.tracks[0][2].media". Problems are appended to *bad rather than returned, so one
    // list collects them from the whole tree.
    auto fail = [&](const std::string& what) { bad->push_back(where + ": " + what); };
    if (!node.is_object() || !node.contains("OTIO_SCHEMA")) {
        fail("not an OpenTimelineIO object");
        return;
    }
    const std::string schema = node.at("OTIO_SCHEMA");
    // Returns false so callers can skip checks that would read a missing or mistyped key.
    auto need = [&](const char* key, json::value_t type) {
        if (!node.contains(key) || node.at(key).type() != type) {
            fail(std::string("missing or mistyped ") + key);
            return false;
        }
        return true;
    };
    // Recurses first so a non-object or schema-less time is reported too. It then checks the
    // RationalTime shape: a positive numeric rate and a numeric value.
    auto time = [&](const json& t, const std::string& what) {
        CheckNode(t, where + "." + what, bad);
        if (t.value("OTIO_SCHEMA", "") != "RationalTime.1" || !t.contains("rate") ||
            !t.at("rate").is_number() || t.at("rate").get<double>() <= 0 || !t.contains("value") ||
            !t.at("value").is_number())
            fail(what + " is not a RationalTime");
    };
    // A missing duration value defaults to -1 and so is reported as negative.
    auto range = [&](const json& r, const std::string& what) {
        if (r.value("OTIO_SCHEMA", "") != "TimeRange.1") {
            fail(what + " is not a TimeRange");
            return;
        }
        time(r.at("start_time"), what + ".start_time");
        time(r.at("duration"), what + ".duration");
        if (r.at("duration").value("value", -1.0) < 0)
            fail(what + " has a negative duration");
    };
    // Times and ranges carry no name or metadata, so checking stops before those needs.
    if (schema == "RationalTime.1" || schema == "TimeRange.1")
        return;
    need("metadata", json::value_t::object);
    need("name", json::value_t::string);
    if (schema == "Timeline.1") {
        // A null global_start_time is accepted; only a present one is checked.
        if (!node.at("global_start_time").is_null())
            time(node.at("global_start_time"), "global_start_time");
        if (node.at("tracks").value("OTIO_SCHEMA", "") != "Stack.1")
            fail("tracks is not a Stack");
        CheckNode(node.at("tracks"), where + ".tracks", bad);
    } else if (schema == "Stack.1" || schema == "Track.1") {
        if (!need("children", json::value_t::array))
            return;
        // Every track this exporter writes is expected to be audio.
        if (schema == "Track.1" && node.value("kind", "") != "Audio")
            fail("kind is not Audio");
        const json& children = node.at("children");
        for (size_t i = 0; i < children.size(); ++i) {
            const json& child = children[i];
            CheckNode(child, where + "[" + std::to_string(i) + "]", bad);
            if (child.value("OTIO_SCHEMA", "") != "Transition.1")
                continue;
            // A neighbour counts only if it has a source_range (a clip or gap). A transition next
            // to another transition, or at either end, has no room on that side.
            const bool before = i > 0 && children[i - 1].contains("source_range");
            const bool after = i + 1 < children.size() && children[i + 1].contains("source_range");
            const double in = Seconds(child.at("in_offset"));
            const double out = Seconds(child.at("out_offset"));
            // Each offset must be non-negative and fit inside the item it overlaps. The 1e-9 s
            // slack absorbs rounding from the division in Seconds. Example: the crossfade's
            // 2400/2400 at 48 kHz is 0.05 s each side, well within its 1.075 s and 1.15 s clips.
            if (in < 0 || out < 0 || (in > 0 && !before) || (out > 0 && !after) ||
                (before && in > Duration(children[i - 1]) + 1e-9) ||
                (after && out > Duration(children[i + 1]) + 1e-9))
                fail("transition " + std::to_string(i) + " has no room in its neighbours");
        }
    } else if (schema == "Clip.2") {
        range(node.at("source_range"), "source_range");
        if (!need("media_references", json::value_t::object))
            return;
        // A missing key becomes the empty string, and that must also name a reference.
        const std::string key = node.value("active_media_reference_key", "");
        if (!node.at("media_references").contains(key))
            fail("active_media_reference_key names no reference");
        else
            CheckNode(node.at("media_references").at(key), where + ".media", bad);
    } else if (schema == "Gap.1") {
        range(node.at("source_range"), "source_range");
    } else if (schema == "Transition.1") {
        time(node.at("in_offset"), "in_offset");
        time(node.at("out_offset"), "out_offset");
        need("transition_type", json::value_t::string);
    } else if (schema == "ExternalReference.1") {
        // The emptiness check runs only once the key is known to be a string, so get cannot throw.
        if (need("target_url", json::value_t::string) &&
            node.at("target_url").get<std::string>().empty())
            fail("empty target_url");
        if (!node.at("available_range").is_null())
            range(node.at("available_range"), "available_range");
    } else if (schema != "MissingReference.1") {
        fail("unexpected schema " + schema);
    }
}

// doc is taken by value because MakeUtf8 changes it before the round trip.
std::vector<std::string> OtioProblems(json doc) {
    std::vector<std::string> bad;
    if (doc.value("OTIO_SCHEMA", "") != "Timeline.1")
        bad.push_back("not a Timeline");
    CheckNode(doc, "timeline", &bad);
    // The document must serialise (valid UTF-8) and parse back to itself.
    omfread::MakeUtf8(doc);
    // nlohmann's dump throws on invalid UTF-8. The parsed result must equal the original exactly,
    // numbers included.
    if (json::parse(doc.dump()) != doc)
        bad.push_back("does not survive a dump and parse");
    return bad;
}

// "Gap 24000", "Clip 50400 'Line'", "Transition 2400/2400" per child (durations in samples).
std::vector<std::string> Children(const json& track) {
    // Each duration is turned into seconds and then into 48 kHz samples, whatever rate the
    // document uses. llround removes floating error, so 0.475 s gives 22800 rather than 22799.
    std::vector<std::string> out;
    for (const json& c : track.at("children")) {
        const std::string schema = c.at("OTIO_SCHEMA");
        auto samples = [](const json& t) {
            return std::to_string(std::llround(Seconds(t) * 48000));
        };
        if (schema == "Transition.1")
            out.push_back("Transition " + samples(c.at("in_offset")) + "/" +
                          samples(c.at("out_offset")));
        else if (schema == "Gap.1")
            out.push_back("Gap " + samples(c.at("source_range").at("duration")));
        else
            out.push_back("Clip " + samples(c.at("source_range").at("duration")) + " '" +
                          c.value("name", "") + "' from " +
                          samples(c.at("source_range").at("start_time")));
    }
    return out;
}

// ---------------------------------------------------------------- a written session

Clip Event(uint32_t position, uint32_t length, uint32_t rampUp, uint32_t rampDown,
           uint32_t sourceOffset, const char* name, uint32_t id) {
    // Builds a referenced clip from the given fields; media file, gains and envelopes keep Clip's
    // defaults.
    Clip clip;
    clip.position = position;
    clip.length = length;
    clip.rampUp = rampUp;
    clip.rampDown = rampDown;
    clip.sourceOffset = sourceOffset;
    clip.name = name;
    clip.clipID = id;
    return clip;
}

// Voice: a gap, a fade-in, a crossfade, a fade-out into silence; Music: gain and pan, an
// envelope. Names carry characters XML must escape.
class WrittenSession : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two tones of 480000 samples each, different from each other so a test can tell which
        // extracted file holds which.
        tones_ = {writer_test::ToneSamples(480000, 440, 48000),
                  writer_test::ToneSamples(480000, 660, 48000)};
        // Both media files are 16-bit AIFC at 48000 Hz, and tones_ keeps their samples for
        // comparison.
        writer_test::WriteAifc(dir_.File("tone.aif"), 48000, 16, 480000, tones_[0]);
        writer_test::WriteAifc(dir_.File("tone2.aif"), 48000, 16, 480000, tones_[1]);
    }
    // embed chooses between media copied into the OMF and media the OMF only references.
    std::string Write(bool embed) {
        Session session(dir_, embed);
        session.root().editRateNum = 3000;
        CWfOmfTrack& voice = session.AddTrack("Voice & <FX>");
        // Position 24000, length 48000, fade-in 2400, fade-out 4800, starting 2400 into tone.aif.
        // The quotes in the name must be escaped in SVG. In the OTIO view the leading gap (22800)
        // plus half the fade-in (1200) reaches the 24000 position.
        session.AddClip(voice, Event(24000, 48000, 2400, 4800, 2400, "Line \"1\"", 1));
        // The second clip starts 100000 samples into its media, past the first clip's source
        // range.
        session.AddClip(voice, Event(76800, 48000, 4800, 9600, 100000, "Line 2", 2));
        CWfOmfTrack& music = session.AddTrack("Music");
        Clip m;
        m.length = 96000;
        m.channelGain = 0.5f;
        // Both pan points hold 0.25, so pan is constant. The gain envelope dips from 1.0 to 0.5 at
        // the midpoint and returns to 1.0.
        m.panPoints = {{0, 0.25f}, {96000, 0.25f}};
        m.gainPoints = {{0, 1.0f}, {48000, 0.5f}, {96000, 1.0f}};
        m.name = "Theme";
        m.file = "tone2.aif";
        m.clipID = 3;
        session.AddClip(music, m);
        RecordingProgress progress;
        // The writer's answer must be 1. The progress log is printed when it is not.
        EXPECT_EQ(writer_test::RunWriter(session, &progress), 1) << progress.MessageLog();
        return session.OutputPath();
    }
    omfread::TimelineView Read(const std::string& path) {
        std::string error;
        // Held in file_, so tests can still use the file after Read returns, for MediaData and
        // ExtractMedia.
        file_ = omfread::OmfFile::Open(path.c_str(), &error);
        EXPECT_NE(file_, nullptr) << error;
        const std::vector<omfread::TimelineView> views = omfread::ReadTimelines(*file_);
        EXPECT_EQ(views.size(), 1u);
        // at(0) throws if no composition was read, after the EXPECT above has reported it.
        return views.at(0);
    }
    ScratchDir dir_;
    std::vector<std::vector<uint8_t>> tones_; // big-endian 16-bit samples of the two media
    std::unique_ptr<omfread::OmfFile> file_;
};

TEST_F(WrittenSession, OtioTracksClipsFadesAndLevels) {
    const omfread::TimelineView view = Read(Write(/*embed=*/false));
    std::vector<std::string> notes;
    // Default options: no media URL overrides. notes collects what the conversion could not
    // express, and none is expected.
    const json doc = omfdump::TimelineToOtio(view, {}, &notes);
    EXPECT_EQ(OtioProblems(doc), std::vector<std::string>{});
    EXPECT_EQ(notes, std::vector<std::string>{});
    EXPECT_EQ(doc.at("name"), "Writer Test");
    EXPECT_EQ(doc.at("metadata").at("omfexport").at("sample_rate"), 48000.0);
    const json& tracks = doc.at("tracks").at("children");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].at("name"), "Voice & <FX>");
    EXPECT_EQ(tracks[0].at("metadata").at("omfexport").at("track_id"), 2);
    // Fades and the crossfade meet their clips at the middle of each transition; the clips'
    // media times follow (2400 into the tone for the first, 100000 - 4800 + 2400 = 97600 for the
    // second at the crossfade's cut).
    EXPECT_EQ(Children(tracks[0]), (std::vector<std::string>{
                                       "Gap 22800",
                                       "Transition 1200/1200",
                                       "Clip 51600 'Line \"1\"' from 1200",
                                       "Transition 2400/2400",
                                       "Clip 55200 'Line 2' from 97600",
                                       "Transition 4800/4800",
                                       "Gap 4800",
                                   }));
    // Children 1 and 3 are the fade-in and the crossfade.
    for (const json& t : {tracks[0].at("children")[1], tracks[0].at("children")[3]}) {
        EXPECT_EQ(t.at("transition_type"), "SMPTE_Dissolve");
        EXPECT_EQ(t.at("metadata").at("omfexport").at("effect"),
                  "omfi:effect:SimpleMonoAudioDissolve");
    }
    // Referenced media: the clip points at the media file the host named.
    const json& ref = tracks[0].at("children")[2].at("media_references").at("DEFAULT_MEDIA");
    EXPECT_EQ(ref.at("OTIO_SCHEMA"), "ExternalReference.1");
    EXPECT_EQ(ref.at("target_url"), omfdump::FileUrl(dir_.File("tone.aif")));
    // available_range spans the whole media file, 480000 samples, not just the part the clip uses.
    EXPECT_EQ(ref.at("available_range").at("duration").at("value"), 480000.0);

    const json& theme = tracks[1].at("children")[0];
    const json& ours = theme.at("metadata").at("omfexport");
    EXPECT_EQ(ours.at("gain"), 0.5);
    EXPECT_EQ(ours.at("pan"), 0.25);
    // Envelope times are in seconds at the 48000 Hz sample rate checked above: 48000 samples is
    // 1.0 s and 96000 is 2.0 s.
    EXPECT_EQ(ours.at("gain_envelope"), json::parse("[[0,1.0],[1.0,0.5],[2.0,1.0],[2.0,1.0]]"));
}

TEST_F(WrittenSession, ExtractedMediaIsTheEmbeddedStreamSampleForSample) {
    const std::string omf = Write(/*embed=*/true);
    const omfread::TimelineView view = Read(omf);
    // One embedded media object per AIFC file, even though Theme and the voice clips use different
    // files.
    ASSERT_EQ(file_->MediaData().size(), 2u); // one media object per media file

    // The same embedded data is extracted twice: as stored (AIFC) and converted to WAV.
    for (const auto format : {omfdump::MediaFormat::Stored, omfdump::MediaFormat::Wav}) {
        const bool wav = format == omfdump::MediaFormat::Wav;
        SCOPED_TRACE(wav ? "wav" : "stored");
        const std::string out = dir_.File(wav ? "wav" : "stored");
        std::vector<omfdump::ExtractedMedia> written;
        std::string error;
        ASSERT_TRUE(omfdump::ExtractMedia(*file_, out, format, &written, &error)) << error;
        ASSERT_EQ(written.size(), 2u);
        std::set<std::string> names;
        std::set<size_t> tonesFound;
        for (const auto& m : written) {
            names.insert(std::filesystem::path(m.path).filename().string());
            // Every file holds the tone's samples exactly.
            SF_INFO info{};
            SNDFILE* sf = sf_open(m.path.c_str(), SFM_READ, &info);
            ASSERT_NE(sf, nullptr) << m.path << ": " << sf_strerror(nullptr);
            EXPECT_EQ(info.frames, 480000);
            EXPECT_EQ(info.samplerate, 48000);
            EXPECT_EQ((info.format & SF_FORMAT_TYPEMASK), wav ? SF_FORMAT_WAV : SF_FORMAT_AIFF);
            // libsndfile returns native-endian shorts whatever the file's byte order.
            std::vector<short> read(static_cast<size_t>(info.frames));
            EXPECT_EQ(sf_readf_short(sf, read.data(), info.frames), info.frames);
            sf_close(sf);
            // Every read file is compared with both tones. tonesFound ending as {0, 1} means each
            // tone appeared in a file of its own.
            for (size_t t = 0; t < tones_.size(); ++t) {
                std::vector<short> expected(read.size());
                for (size_t i = 0; i < expected.size(); ++i)
                    expected[i] = static_cast<short>(tones_[t][2 * i] << 8 | tones_[t][2 * i + 1]);
                if (read == expected)
                    tonesFound.insert(t);
            }
            if (!wav) {
                // As stored: the file is the media object's payload byte for byte.
                for (const auto& media : file_->MediaData()) {
                    // An extracted file and its media object are matched by the mob id's string
                    // form.
                    if (!media.mobId || media.mobId->ToString() != m.mobId)
                        continue;
                    // The whole extent is read from offset 0 so it can be compared with the file
                    // byte for byte.
                    std::vector<uint8_t> payload(media.extent.size);
                    ASSERT_TRUE(file_->ReadMedia(media, 0, payload));
                    EXPECT_EQ(writer_test::ReadFileBytes(m.path), payload);
                }
            }
        }
        // Named after the file mobs, which are named after the media files.
        EXPECT_EQ(names, wav ? (std::set<std::string>{"tone.wav", "tone2.wav"})
                             : (std::set<std::string>{"tone.aif", "tone2.aif"}));
        EXPECT_EQ(tonesFound, (std::set<size_t>{0, 1})) << "each file holds one tone exactly";

        // The JSON points at the files written.
        omfdump::OtioOptions options;
        for (const auto& m : written)
            options.mediaUrls[m.mobId] = omfdump::FileUrl(m.path);
        const json doc = omfdump::TimelineToOtio(view, options);
        EXPECT_EQ(OtioProblems(doc), std::vector<std::string>{});
        std::set<std::string> urls;
        for (const json& track : doc.at("tracks").at("children"))
            for (const json& item : track.at("children"))
                if (item.contains("media_references"))
                    urls.insert(item.at("media_references")
                                    .at("DEFAULT_MEDIA")
                                    .value("target_url", std::string("missing")));
        std::set<std::string> expected;
        for (const auto& m : written)
            expected.insert(omfdump::FileUrl(m.path));
        EXPECT_EQ(urls, expected);
    }
    // Without extraction embedded media is a missing reference that says what it is.
    const json doc = omfdump::TimelineToOtio(view, {});
    // Track 1 child 0 is the Theme clip on the Music track.
    const json& ref = doc.at("tracks")
                          .at("children")[1]
                          .at("children")[0]
                          .at("media_references")
                          .at("DEFAULT_MEDIA");
    EXPECT_EQ(ref.at("OTIO_SCHEMA"), "MissingReference.1");
    EXPECT_EQ(ref.at("metadata").at("omfexport").at("embedded"), true);
}

TEST_F(WrittenSession, ExtractionIntoAPlaceThatIsNoFolderFailsAndWritesNothing) {
    Read(Write(/*embed=*/true));
    const std::string blocker = dir_.File("not-a-folder");
    // A plain file in the way makes creating the folder fail.
    std::ofstream(blocker) << "x";
    std::vector<omfdump::ExtractedMedia> written;
    std::string error;
    EXPECT_FALSE(
        omfdump::ExtractMedia(*file_, blocker, omfdump::MediaFormat::Stored, &written, &error));
    EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
    // The error message must be a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(written.empty());
    // The blocking file keeps its one byte, so extraction did not overwrite it.
    EXPECT_EQ(writer_test::ReadFileBytes(blocker), std::vector<uint8_t>{'x'});
}

TEST_F(WrittenSession, SvgIsWellFormedAndNamesEveryTrackAndClip) {
    const omfread::TimelineView view = Read(Write(/*embed=*/true));
    const std::string svg = omfdump::TimelineToSvg(view);
    const std::string path = dir_.File("timeline.svg");
    std::ofstream(path) << svg;
    // XMLLINT is defined by the build. An empty value or one containing NOTFOUND (the CMake
    // convention for a failed find) means no checker, so the test is skipped.
    const std::string xmllint = XMLLINT;
    if (xmllint.empty() || xmllint.find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "xmllint not found (libxml2-utils)";
    // The path is single-quoted for the shell. std::system returns 0 only when xmllint accepts the
    // file.
    const std::string check = xmllint + " --noout '" + path + "'";
    EXPECT_EQ(std::system(check.c_str()), 0) << svg;
    // The names must appear escaped; the check after the loop makes sure no unescaped form leaked.
    for (const char* text :
         {"Voice &amp; &lt;FX&gt;", "Music", "Line &quot;1&quot;", "Line 2", "Theme", "00:00:00:00",
          "class=\"gain\"", "class=\"fade-in\"", "class=\"fade-out\"", "class=\"crossfade\""})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    EXPECT_EQ(svg.find("Voice & <"), std::string::npos);
}

// ---------------------------------------------------------------- reference files

TEST(ReferenceMedia, StreamsOfTheSameMobNameGetNamesOfTheirOwn) {
    OMFX_REQUIRE_REFERENCE_FILES();
    // Media2x.omf holds 13 audio streams, several pairs of them under one file mob name.
    const std::string path = reference_files::Path("Media2x.omf");
    std::string error;
    const auto file = omfread::OmfFile::Open(path.c_str(), &error);
    ASSERT_NE(file, nullptr) << error;
    ScratchDir dir;
    std::vector<omfdump::ExtractedMedia> written;
    ASSERT_TRUE(
        omfdump::ExtractMedia(*file, dir.path(), omfdump::MediaFormat::Stored, &written, &error))
        << error;
    ASSERT_EQ(written.size(), 13u);
    std::set<std::string> paths;
    for (const auto& m : written) {
        paths.insert(m.path);
        EXPECT_TRUE(std::filesystem::exists(m.path)) << m.path;
    }
    // The set is as large as the list, so no two streams were given the same path.
    EXPECT_EQ(paths.size(), written.size());
    // Exactly 13 entries in the folder: nothing overwritten and nothing extra.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 13);
}

struct ReferenceCase {
    const char* file;
    size_t tracks; // Audio tracks of the first composition
};

// gtest uses this to print a parameter as its file name.
void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << c.file;
}

// Every readable reference file that has a composition converts to valid OpenTimelineIO (those
// without one are refused with a reason by omfdump, see CMakeLists.txt).
const ReferenceCase kReferences[] = {
    {"Simple2x.omf", 0}, {"SimpFX2x.omf", 1}, {"Complx2x.omf", 2}, {"MkComp2x.omf", 2},
    {"CompIter.omf", 0}, {"CopyMob.omf", 2},  {"CvtMod2x.omf", 2}, {"DupMob2x.omf", 0},
    {"ManyO2x.omf", 1},  {"PrivR2x.omf", 0},  {"WriteIll.omf", 2}, {"Complx2x-older.omf", 2},
};

class ReferenceOtio : public ::testing::TestWithParam<ReferenceCase> {
  protected:
    void SetUp() override { OMFX_REQUIRE_REFERENCE_FILES(); }
};

TEST_P(ReferenceOtio, IsValidOpenTimelineIO) {
    const std::string path = reference_files::Path(GetParam().file);
    std::string error;
    const auto file = omfread::OmfFile::Open(path.c_str(), &error);
    ASSERT_NE(file, nullptr) << error;
    for (const omfread::TimelineView& view : omfread::ReadTimelines(*file)) {
        const json doc = omfdump::TimelineToOtio(view, {});
        EXPECT_EQ(OtioProblems(doc), std::vector<std::string>{}) << view.name;
        // Each track lasts as long as the OMF track.
        const auto& tracks = doc.at("tracks").at("children");
        // One OTIO track per OMF track of the view, in the same order.
        ASSERT_EQ(tracks.size(), view.tracks.size());
        for (size_t i = 0; i < tracks.size(); ++i) {
            double units = 0;
            for (const json& item : tracks[i].at("children"))
                if (item.contains("source_range"))
                    units += item.at("source_range").at("duration").at("value").get<double>();
            // Sums value units, not seconds, so the integer OMF length must match exactly.
            // Transitions have no source_range and are left out because they overlap their
            // neighbours.
            EXPECT_EQ(units, static_cast<double>(view.tracks[i].length)) << i;
        }
        const std::string svg = omfdump::TimelineToSvg(view);
        EXPECT_NE(svg.find("</svg>"), std::string::npos);
    }
    // The table's track count is for the first composition only. at(0) requires the file to have
    // at least one.
    EXPECT_EQ(omfread::ReadTimelines(*file).at(0).tracks.size(), GetParam().tracks);
}

INSTANTIATE_TEST_SUITE_P(Files, ReferenceOtio, ::testing::ValuesIn(kReferences),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                             // gtest test names may hold only letters, digits and underscores, so
                             // "Complx2x-older.omf" becomes "Complx2x_older_omf".
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// ---------------------------------------------------------------- small pieces

TEST(OmfdumpText, TimecodesAndUrls) {
    struct Tc {
        int64_t frames;
        uint32_t fps;
        bool drop;
        const char* text;
    };
    // 90000 frames at 25 fps is exactly one hour. In drop-frame at 30 fps, frame numbers 00 and 01
    // are skipped at each minute except every tenth, so frame 1800 reads ;02. Ten minutes is 18000
    // - 9 * 2 = 17982 frames, and an hour is 6 * 17982 = 107892. Negative frame counts clamp to
    // zero.
    for (const Tc& c : std::vector<Tc>{{90000, 25, false, "01:00:00:00"},
                                       {1799, 30, true, "00:00:59;29"},
                                       {1800, 30, true, "00:01:00;02"},
                                       {17982, 30, true, "00:10:00;00"},
                                       {107892, 30, true, "01:00:00;00"},
                                       {-5, 24, false, "00:00:00:00"}})
        EXPECT_EQ(omfdump::TimecodeText(c.frames, c.fps, c.drop), c.text) << c.frames;

    struct Url {
        const char* kind;
        const char* text;
        const char* url;
    };
    // A DOS path becomes a file URL with slashes and its colon and space percent-encoded. UTF-8
    // bytes are percent-encoded one by one. A relative Unix path and a network URL pass through
    // unchanged. A text locator gives an empty URL.
    for (const Url& c :
         std::vector<Url>{{"DOSL", "D:\\media\\a b.wav", "file:///D%3A/media/a%20b.wav"},
                          {"UNXL", "/tmp/t\xC3\xA9.aif", "file:///tmp/t%C3%A9.aif"},
                          {"UNXL", "media/a.aif", "media/a.aif"},
                          {"NETL", "http://host/a.aif", "http://host/a.aif"},
                          {"TXTL", "the tape in the drawer", ""}})
        EXPECT_EQ(omfdump::LocatorUrl({c.kind, c.text}), c.url) << c.text;
}

} // namespace
