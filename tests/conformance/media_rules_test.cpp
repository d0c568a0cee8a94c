// Media as importers extract it: every media data object joined to a file mob by MobID, each
// embedded stream a complete AIFF-C file that our reader and a generic audio library open with
// the descriptor's frame count and the source's samples; referenced file mobs pointing at the
// media path; file mob names where readers look for them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/aiff_format.h"
#include "conformance/conformance_fixture.h"

namespace conformance {
namespace {

using bento::ObjectId;
using MediaRules = Conformance;

// The file is truncated first, so an older file at the same path is replaced and not partly
// overwritten.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The output of a command, "" when it cannot be run.
std::string Capture(const std::string& command) {
    // Stays empty when popen fails, so callers searching the result simply find nothing.
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char buffer[512];
    size_t got = 0;
    // Reads in 512-byte chunks until fread returns 0 at end of output; stderr is only included
    // when the command redirects it.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        text.append(buffer, got);
    }
    pclose(pipe);
    return text;
}

bool HaveSndfileInfo() {
    // `command -v` prints the tool's path only when it is on PATH, so the name appears in the
    // output only then.
    return Capture("command -v sndfile-info 2>/dev/null").find("sndfile-info") != std::string::npos;
}

// The number after "<key> :" in the last section of sndfile-info's report, -1 when missing.
long long InfoField(const std::string& report, const std::string& key) {
    // rfind takes the last occurrence of the key, so a later section of the report wins over an
    // earlier one.
    const size_t at = report.rfind(key);
    if (at == std::string::npos) {
        return -1;
    }
    const size_t colon = report.find(':', at);
    // atoll skips the spaces after the colon and stops at the first non-digit, so "Frames      :
    // 48000" gives 48000; a field with no digits gives 0, not -1.
    return colon == std::string::npos ? -1 : std::atoll(report.c_str() + colon + 1);
}

TEST_P(MediaRules, FileMobsNameTheirMediaInTheDataArea) {
    const std::vector<ObjectId> files = FileMobs();
    // There must be exactly one file mob for each source sample.
    EXPECT_EQ(files.size(), session().samples.size());
    for (ObjectId mob : files) {
        const bento::Value* name = omf().Prop(mob, "OMFI:MOBJ:Name");
        ASSERT_NE(name, nullptr) << mob;
        // Besides existing, the name must be stored in the data area and not as an immediate value
        // in the TOC.
        EXPECT_FALSE(omf().IsImmediate(*name)) << "file mob name held in the TOC: " << mob;
        const auto text = omf().String(mob, "OMFI:MOBJ:Name");
        ASSERT_TRUE(text.has_value());
        // The decoded name must be one of the session's sample keys.
        EXPECT_EQ(session().samples.count(*text), 1u) << *text;
    }
}

TEST_P(MediaRules, EveryMediaDataObjectHasItsFileMobAndDescriptor) {
    const std::vector<ObjectId> media = omf().RefArray(bento::kTocObject, "OMFI:HEAD:MediaData");
    // Without embedded media there must be no media data list and no AIFC objects at all.
    if (!embedded()) {
        EXPECT_TRUE(media.empty());
        EXPECT_TRUE(omf().ObjectsOfClass("AIFC").empty());
        return;
    }
    EXPECT_EQ(media.size(), session().samples.size());
    const auto mobs = MobsById();
    for (ObjectId mdat : media) {
        EXPECT_EQ(omf().ClassOf(mdat), "AIFC") << mdat;
        // The media object is tied to its mob only through the MobID text ("a-b-c"), which is the
        // key used to look it up in mobs.
        const auto id = omf().MobId(mdat, "OMFI:MDAT:MobID");
        ASSERT_TRUE(id.has_value()) << mdat;
        const auto mob = mobs.find(*id);
        ASSERT_NE(mob, mobs.end()) << "media data without a mob: " << *id;
        EXPECT_EQ(omf().ClassOf(mob->second), "SMOB");
        const auto desc = omf().Ref(mob->second, "OMFI:SMOB:MediaDescription");
        ASSERT_TRUE(desc.has_value()) << *id;
        EXPECT_EQ(omf().ClassOf(*desc), "AIFD") << *id;
    }
}

TEST_F(EmbeddedSession, StreamsAreCompleteAiffcFilesWithTheSourceSamples) {
    const bool sndfile = HaveSndfileInfo();
    const auto mobs = MobsById();
    int checked = 0;
    for (ObjectId mdat : omf().RefArray(bento::kTocObject, "OMFI:HEAD:MediaData")) {
        // An unmatched MobID makes at() throw, and a missing descriptor makes value() throw;
        // either one ends this test as a failure.
        const ObjectId mob = mobs.at(omf().MobId(mdat, "OMFI:MDAT:MobID").value_or(""));
        const ObjectId desc = omf().Ref(mob, "OMFI:SMOB:MediaDescription").value();
        const std::string name = omf().String(mob, "OMFI:MOBJ:Name").value_or("");
        ASSERT_EQ(session().samples.count(name), 1u) << name;
        const std::vector<uint8_t>& source = session().samples.at(name);
        const auto frames = omf().Integer(desc, "OMFI:MDFL:Length");
        ASSERT_TRUE(frames.has_value()) << name;
        // An embedded descriptor must carry IsOMFI as the single byte 1.
        EXPECT_EQ(omf().Bytes(*omf().Prop(desc, "OMFI:MDFL:IsOMFI")), std::vector<uint8_t>{1});
        EXPECT_EQ(Rational(desc, "OMFI:MDFL:SampleRate"),
                  std::make_pair(static_cast<int32_t>(kSampleRate), 1));
        const bento::Value* summary = omf().Prop(desc, "OMFI:AIFD:Summary");
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->size, 74u);

        const bento::Value* data = omf().Prop(mdat, "OMFI:AIFC:AudioData");
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(omf().TypeOf(*data), "omfi:DataValue");
        // The audio must be one contiguous segment, so a reader can take it from a single file
        // offset.
        EXPECT_EQ(omf().reader().Segments(*data).size(), 1u) << "stream in pieces: " << name;
        const std::vector<uint8_t> stream = omf().Bytes(*data);
        // The stream is written out as a file because both our reader and sndfile-info open a
        // path, not a buffer.
        const std::string path = session().folder + "/extracted_" + name;
        WriteFile(path, stream);

        std::unique_ptr<CAIFFormat> aiff(OpenForReading(path.c_str()));
        ASSERT_NE(aiff, nullptr) << "our reader refuses the stream of " << name;
        EXPECT_EQ(aiff->Channels(), 1);
        EXPECT_EQ(aiff->SampleSize(), 16);
        EXPECT_EQ(aiff->SampleRate(), kSampleRate);
        EXPECT_EQ(int64_t{aiff->SampleFrames()}, *frames) << name;
        // The header plus the sound bytes must fill the stream exactly, with nothing truncated and
        // nothing trailing.
        EXPECT_EQ(uint64_t{aiff->DataOffset()} + aiff->SoundBytes(), stream.size()) << name;
        // Two bytes per frame holds because the checks above require one channel of 16-bit
        // samples.
        std::vector<uint8_t> samples(size_t{aiff->SampleFrames()} * 2);
        uint32_t got = 0;
        ASSERT_EQ(ReadSamples(aiff.get(), aiff->SampleFrames(), samples.data(), 0, &got), kAifOk);
        CloseReading(aiff.get());
        EXPECT_EQ(got, aiff->SampleFrames());
        // Compared byte for byte, so the stream must hold the samples in the same byte order as
        // the source.
        EXPECT_TRUE(samples == source) << "samples of " << name << " differ from the media";

        if (sndfile) {
            // The path is single-quoted for the shell, and stderr is merged so that error messages
            // reach the report.
            const std::string report = Capture("sndfile-info '" + path + "' 2>&1");
            EXPECT_EQ(report.find("Error"), std::string::npos) << report;
            EXPECT_EQ(InfoField(report, "Frames"), *frames) << report;
            EXPECT_EQ(InfoField(report, "Channels"), 1) << report;
            EXPECT_EQ(InfoField(report, "Sample Size"), 16) << report;
        }
        std::filesystem::remove(path);
        ++checked;
    }
    // Counting the checked streams catches media data missing from the list, since the loop only
    // visits the listed ones.
    EXPECT_EQ(checked, static_cast<int>(session().samples.size()));
}

TEST_F(ReferencedSession, FileMobsPointAtTheMediaFilesOutsideTheFile) {
    for (ObjectId mob : FileMobs()) {
        const std::string name = omf().String(mob, "OMFI:MOBJ:Name").value_or("");
        const ObjectId desc = omf().Ref(mob, "OMFI:SMOB:MediaDescription").value();
        // Referenced media must mark IsOMFI as a Boolean 0, which is the opposite of the embedded
        // case.
        const bento::Value* isOmfi = omf().Prop(desc, "OMFI:MDFL:IsOMFI");
        ASSERT_NE(isOmfi, nullptr) << name;
        EXPECT_EQ(omf().TypeOf(*isOmfi), "omfi:Boolean");
        EXPECT_EQ(omf().Bytes(*isOmfi), std::vector<uint8_t>{0}) << name;
        EXPECT_EQ(omf().Integer(desc, "OMFI:MDFL:Length"), int64_t{kMediaFrames}) << name;
        bool named = false;
        for (ObjectId locator : omf().RefArray(desc, "OMFI:MDES:Locator")) {
            for (const char* property : {"OMFI:UNXL:PathName", "OMFI:DOSL:PathName",
                                         "OMFI:WINL:PathName", "OMFI:TXTL:Name"}) {
                // Any of the four locator kinds will do; a missing property yields nullopt, which
                // never equals the path.
                named |= omf().String(locator, property) == session().mediaFolder + name;
            }
        }
        EXPECT_TRUE(named) << "no locator names " << session().mediaFolder + name;
    }
}

// Each MediaRules test runs once for each bool value, with ModeName naming the instances.
INSTANTIATE_TEST_SUITE_P(Media, MediaRules, ::testing::Bool(), ModeName);

} // namespace
} // namespace conformance
