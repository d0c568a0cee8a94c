// Embedded streams of other sample formats, and media referenced from outside the file.
#include <cstdio>
#include <functional>

#include "audio/byte_order.h"
#include "audio/file_access.h"
#include "bento/container_reader.h"
#include "omfread/omf_json.h"
#include "toolkit_fixture.h"

namespace omfx::toolkit_test {
namespace {

using nlohmann::json;

// Each test writes one embedded audio stream into media.omf, closes the file, reopens it with the
// reader and checks the stream bytes and the JSON view.
class ToolkitMedia : public ToolkitTest {
  protected:
    // Embeds `bytes` (little-endian samples) and returns the stream read back.
    std::vector<uint8_t> Embed(const char* codec, omfInt16 bits, omfInt16 channels,
                               const std::vector<uint8_t>& bytes, omfUInt32 frames,
                               json* view = nullptr) {
        // This overload wraps a ready byte buffer as the write step of the general overload.
        return Embed(codec, bits, channels, view, [&](omfMediaHdl_t media) {
            // The frame count and the byte count are passed separately, and the library checks
            // that the bytes hold that many frames; see the SMALLBUF case below.
            EXPECT_EQ(omfmWriteDataSamples(media, frames, bytes.data(),
                                           static_cast<omfUInt32>(bytes.size())),
                      OM_ERR_NONE);
        });
    }
    // Embeds what `write` writes to the media and returns the stream read back.
    std::vector<uint8_t> Embed(const char* codec, omfInt16 bits, omfInt16 channels, json* view,
                               const std::function<void(omfMediaHdl_t)>& write) {
        omfHdl_t f = Create("media.omf");
        omfMobObj_t master = nullptr;
        omfMobObj_t fileMob = nullptr;
        EXPECT_EQ(omfmMasterMobNew(f, "M", true, &master), OM_ERR_NONE);
        EXPECT_EQ(omfmFileMobNew(f, "F", {44100, 1}, codec, &fileMob), OM_ERR_NONE);
        omfMediaHdl_t media = nullptr;
        // The media is created on master track 3 at 44100/1 with no compression. With two
        // channels, the master gets tracks 3 and 4, as the wide-sample test shows.
        EXPECT_EQ(omfmAudioMediaCreate(f, master, 3, fileMob, {44100, 1}, kOmfCodecNone, bits,
                                       channels, &media),
                  OM_ERR_NONE);
        // The write step runs between create and close. Frame counts in the header are checked
        // only after the close, which completes the stream.
        write(media);
        EXPECT_EQ(omfmMediaClose(media), OM_ERR_NONE);
        const auto read = CloseAndRead(f, "media.omf");
        // Exactly one media object is expected. Otherwise an empty stream is returned, so that the
        // caller's size assertions fail too.
        if (!read || read->MediaData().size() != 1) {
            ADD_FAILURE() << "no media";
            return {};
        }
        const auto& m = read->MediaData()[0];
        // The buffer is sized to the stored extent, so ReadMedia fills the whole stream, header
        // included.
        std::vector<uint8_t> stream(m.extent.size);
        EXPECT_TRUE(read->ReadMedia(m, 0, stream));
        if (view != nullptr) {
            *view = omfread::ToJson(*read);
        }
        return stream;
    }
};

TEST_F(ToolkitMedia, OddSizedAiffcSoundDataIsPadded) {
    // These are three 8-bit mono samples, and the stored data keeps their order and values.
    const std::vector<uint8_t> samples = {0x80, 0x01, 0x7F}; // 8-bit: stored as they come
    const auto stream = Embed("AIFC", 8, 1, samples, 3);
    // The 74-byte AIFF-C header, 3 data bytes and 1 pad byte give 78 bytes; the pad keeps the
    // length even.
    ASSERT_EQ(stream.size(), 74u + 3 + 1);
    // The FORM size leaves out only its own 8-byte header: 78 - 8 = 70, which includes the pad
    // byte.
    EXPECT_EQ(LoadBE32(stream.data() + 4), stream.size() - 8); // FORM counts the pad byte
    EXPECT_EQ(LoadBE32(stream.data() + 22), 3u);               // frames
    // The SSND size is its 8 bytes of offset and block size plus the 3 sample bytes (11). Unlike
    // FORM, it leaves the pad byte out.
    EXPECT_EQ(LoadBE32(stream.data() + 62), 8u + 3);           // SSND does not
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 74, stream.end()),
              (std::vector<uint8_t>{0x80, 0x01, 0x7F, 0x00}));
}

// Each 3-byte sample is reversed on the way in, so little-endian 1,2,3 is stored as 3,2,1.
TEST_F(ToolkitMedia, WideSamplesAreStoredBigEndian) {
    // Two 24-bit stereo frames, little-endian in.
    const std::vector<uint8_t> in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    json view;
    const auto stream = Embed("AIFC", 24, 2, in, 2, &view);
    // 2 frames × 2 channels × 3 bytes = 12 bytes. That is already even, so no pad byte follows.
    ASSERT_EQ(stream.size(), 74u + 12);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 74, stream.end()),
              (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    // In the COMM data, offset 20 holds the channel count, offset 22 the frame count and offset 26
    // the sample size.
    EXPECT_EQ(LoadBE16(stream.data() + 20), 2u); // channels
    EXPECT_EQ(LoadBE16(stream.data() + 26), 24u);
    // One file mob track per channel; the master mob clips each of them.
    const json& fileMob = view["mobs"][1];
    ASSERT_EQ(fileMob["slots"].size(), 2u);
    // The second channel becomes file mob track 2, on physical track 2, with a length of 2 frames.
    EXPECT_EQ(fileMob["slots"][1]["trackId"], 2);
    EXPECT_EQ(fileMob["slots"][1]["physicalTrack"], 2);
    EXPECT_EQ(fileMob["slots"][1]["segment"]["length"], 2);
    const json& master = view["mobs"][0];
    ASSERT_EQ(master["slots"].size(), 2u);
    // Master tracks are numbered from the track ID given at creation (3), one per channel. The
    // second of them clips file mob track 2.
    EXPECT_EQ(master["slots"][0]["trackId"], 3);
    EXPECT_EQ(master["slots"][1]["trackId"], 4);
    EXPECT_EQ(master["slots"][1]["segment"]["sourceTrackId"], 2);
    // The descriptor length counts frames, not bytes.
    EXPECT_EQ(fileMob["descriptor"]["length"], 2);
}

TEST_F(ToolkitMedia, SamplesCopiedFromAFileAreStoredAsTheyAre) {
    // Two 24-bit stereo frames, big-endian, after 5 other bytes; then half a frame.
    const std::vector<uint8_t> samples = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
    // Five filler bytes come before the samples, so the samples begin at file offset 5.
    std::vector<uint8_t> file = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    file.insert(file.end(), samples.begin(), samples.end());
    // Three trailing bytes follow: half of one 6-byte stereo 24-bit frame.
    file.insert(file.end(), {0xAA, 0xBB, 0xCC});
    const std::string path = PathOf("samples.raw");
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    HANDLE source = OpenExistingFile(path.c_str());
    ASSERT_NE(source, INVALID_HANDLE_VALUE);
    json view;
    const auto stream = Embed("AIFC", 24, 2, &view, [&](omfMediaHdl_t media) {
        // The count is preset to 99 so the test shows that each call writes it, including on
        // failure.
        omfUInt32 copied = 99;
        // This copies 2 frames from offset 5, which is bytes 5 to 16, already big-endian and
        // stored unchanged.
        EXPECT_EQ(omfmWriteDataSamplesFromFile(media, 2, source, 5, &copied), OM_ERR_NONE);
        EXPECT_EQ(copied, 2u);
        // A file that cannot be read fails the copy, not the OMF file.
        EXPECT_EQ(omfmWriteDataSamplesFromFile(media, 2, INVALID_HANDLE_VALUE, 5, &copied),
                  OM_ERR_MEDIA_READ);
        EXPECT_EQ(copied, 0u);
        // A negative offset is refused with NULL_PARAM.
        EXPECT_EQ(omfmWriteDataSamplesFromFile(media, 2, source, -1, &copied), OM_ERR_NULL_PARAM);
        // The file ends inside the next frame: its bytes come along, no frame is counted.
        EXPECT_EQ(omfmWriteDataSamplesFromFile(media, 2, source, 17, &copied), OM_ERR_NONE);
        EXPECT_EQ(copied, 0u);
    });
    CloseHandle(source);
    // 74 header bytes + 12 sample bytes + 3 partial-frame bytes + 1 pad byte = 90 bytes.
    ASSERT_EQ(stream.size(), 74u + 12 + 3 + 1);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 74, stream.begin() + 86), samples);
    // The frame count and the descriptor length count only the 2 whole frames, not the partial
    // one.
    EXPECT_EQ(LoadBE32(stream.data() + 22), 2u); // frames
    EXPECT_EQ(view["mobs"][1]["descriptor"]["length"], 2);
}

// A file mob with the WAVE codec gets a RIFF WAVE stream, with a 44-byte header in front of the
// samples.
TEST_F(ToolkitMedia, WaveFileMobsEmbedRiffWave) {
    const std::vector<uint8_t> in = {0x34, 0x12, 0xCD, 0xAB};
    json view;
    const auto stream = Embed("WAVE", 16, 1, in, 2, &view);
    ASSERT_EQ(stream.size(), 44u + 4);
    EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "RIFF");
    // The RIFF size is 48 - 8 = 40. Offset 24 holds the sample rate and offset 40 the size of the
    // data chunk (4 bytes).
    EXPECT_EQ(LoadLE32(stream.data() + 4), 40u);
    EXPECT_EQ(std::string(stream.begin() + 8, stream.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(LoadLE32(stream.data() + 24), 44100u);
    EXPECT_EQ(LoadLE32(stream.data() + 40), 4u);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 44, stream.end()), in); // little-endian kept
    EXPECT_EQ(view["mediaData"][0]["class"], "WAVE");
    EXPECT_EQ(view["mobs"][1]["descriptor"]["summary"]["size"], 36);
}

TEST_F(ToolkitMedia, ImportReadsWaveAndAiffHeadersIntoTheSummary) {
    const std::string wave = PathOf("take.wav");
    // This writes 20 stereo samples, which the import reads as 10 frames.
    WriteWave(wave, std::vector<int16_t>(20, 3), 22050, 2);
    const std::string aiff = PathOf("take.aif");
    WriteAiffC(aiff, std::vector<int16_t>(30, 3), 32000);
    omfHdl_t f = Create("import.omf");
    struct Case {
        const char* codec;
        std::string path;
    };
    // A Windows path into the scratch folder (Z: is the file system root on other systems).
    std::string windows = "Z:" + aiff;
    for (char& c : windows) {
        if (c == '/')
            c = '\\';
    }
    // The cases are a WAVE descriptor for the WAVE file, an AIFF-C descriptor for the same WAVE
    // file, and an AIFF-C descriptor for the AIFF file reached through the Windows path.
    const Case cases[] = {{"WAVE", wave}, {"AIFC", wave}, {"AIFC", windows}};
    for (const Case& c : cases) {
        omfMobObj_t fileMob = nullptr;
        ASSERT_EQ(omfmFileMobNew(f, "F", {44100, 1}, c.codec, &fileMob), OM_ERR_NONE);
        EXPECT_EQ(
            omfmImportRawRef(f, fileMob, c.path.c_str(), static_cast<omfUInt16>(c.path.size() + 1)),
            OM_ERR_NONE)
            << c.path;
    }
    const auto read = CloseAndRead(f, "import.omf");
    const json view = omfread::ToJson(*read);
    const json& w = view["mobs"][0]["descriptor"];
    EXPECT_EQ(w["class"], "WAVD");
    EXPECT_EQ(w["isOMFI"], false);
    // The length comes from the file: 20 samples over 2 channels gives 10 frames.
    EXPECT_EQ(w["length"], 10); // no length from the caller: the file's frames
    EXPECT_EQ(w["summary"]["size"], 36);
    EXPECT_EQ(w["summary"]["channels"], 2);
    EXPECT_EQ(w["locators"][0]["class"], "UNXL");
    // A WAVE file described by an AIFF-C descriptor gets an AIFF-C summary of its format.
    const json& a = view["mobs"][1]["descriptor"];
    EXPECT_EQ(a["summary"]["format"], "AIFC");
    EXPECT_EQ(a["summary"]["channels"], 2);
    EXPECT_EQ(a["summary"]["sampleRate"], 22050.0);
    const json& d = view["mobs"][2]["descriptor"];
    EXPECT_EQ(d["locators"][0]["class"], "DOSL");
    EXPECT_EQ(d["locators"][0]["path"], windows);
    EXPECT_EQ(d["summary"]["sampleRate"], 32000.0);
    EXPECT_EQ(d["length"], 30);
}

// Import fails in two different ways here, but the loop at the end shows that each mob still gets
// a locator with the given path and no summary.
TEST_F(ToolkitMedia, ImportOfAnUnreadableFileStillRecordsWhereItIs) {
    const std::string junk = PathOf("junk.aif");
    {
        std::vector<uint8_t> bytes(100, 0x55);
        FILE* out = std::fopen(junk.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    const std::string missing = PathOf("missing.aif");
    omfHdl_t f = Create("import.omf");
    omfMobObj_t a = nullptr;
    omfMobObj_t b = nullptr;
    ASSERT_EQ(omfmFileMobNew(f, "A", {44100, 1}, "AIFC", &a), OM_ERR_NONE);
    ASSERT_EQ(omfmFileMobNew(f, "B", {44100, 1}, "AIFC", &b), OM_ERR_NONE);
    // The missing file reports BADOPEN, while the unreadable file reports MEDIA_FORMAT.
    EXPECT_EQ(omfmImportRawRef(f, a, missing.c_str(), static_cast<omfUInt16>(missing.size() + 1)),
              OM_ERR_BADOPEN);
    EXPECT_EQ(omfmImportRawRef(f, b, junk.c_str(), static_cast<omfUInt16>(junk.size() + 1)),
              OM_ERR_MEDIA_FORMAT);
    // A path not terminated within its size is refused.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    // None of the 4 bytes is a NUL, so the path is refused with NULL_PARAM.
    EXPECT_EQ(omfmImportRawRef(f, a, unterminated, 4), OM_ERR_NULL_PARAM);
    omfMobObj_t tape = nullptr;
    ASSERT_EQ(omfmTapeMobNew(f, "T", &tape), OM_ERR_NONE);
    // A tape mob cannot take an imported reference, so the call reports INVALID_OBJ.
    EXPECT_EQ(omfmImportRawRef(f, tape, junk.c_str(), static_cast<omfUInt16>(junk.size() + 1)),
              OM_ERR_INVALID_OBJ);
    const auto read = CloseAndRead(f, "import.omf");
    const json view = omfread::ToJson(*read);
    // Only mobs A and B are checked; the tape mob reads back as mob 2.
    for (int i = 0; i < 2; ++i) {
        const json& desc = view["mobs"][i]["descriptor"];
        EXPECT_FALSE(desc.contains("summary"));
        ASSERT_EQ(desc["locators"].size(), 1u);
        EXPECT_EQ(desc["locators"][0]["path"], i == 0 ? missing : junk);
    }
}

TEST_F(ToolkitMedia, OneStreamAtATimeAndBuffersMustHoldTheSamples) {
    omfHdl_t f = Create("media.omf");
    omfMobObj_t master = nullptr;
    omfMobObj_t fileA = nullptr;
    omfMobObj_t fileB = nullptr;
    ASSERT_EQ(omfmMasterMobNew(f, "M", true, &master), OM_ERR_NONE);
    ASSERT_EQ(omfmFileMobNew(f, "A", {48000, 1}, "AIFC", &fileA), OM_ERR_NONE);
    ASSERT_EQ(omfmFileMobNew(f, "B", {48000, 1}, "AIFC", &fileB), OM_ERR_NONE);
    omfMediaHdl_t media = nullptr;
    // Codec 1 is refused with CODEC, and so is 0 bits per sample. A zero rate denominator gives
    // BADRATE, and a file mob passed as the master gives INVALID_OBJ.
    EXPECT_EQ(omfmAudioMediaCreate(f, master, 1, fileA, {48000, 1}, 1, 16, 1, &media),
              OM_ERR_CODEC);
    EXPECT_EQ(omfmAudioMediaCreate(f, master, 1, fileA, {48000, 1}, kOmfCodecNone, 0, 1, &media),
              OM_ERR_CODEC);
    EXPECT_EQ(omfmAudioMediaCreate(f, master, 1, fileA, {48000, 0}, kOmfCodecNone, 16, 1, &media),
              OM_ERR_BADRATE);
    EXPECT_EQ(omfmAudioMediaCreate(f, fileA, 1, fileB, {48000, 1}, kOmfCodecNone, 16, 1, &media),
              OM_ERR_INVALID_OBJ); // the master must be a master mob
    ASSERT_EQ(omfmAudioMediaCreate(f, master, 1, fileA, {48000, 1}, kOmfCodecNone, 16, 1, &media),
              OM_ERR_NONE);
    omfMediaHdl_t second = nullptr;
    // While the first media is still open, creating another one reports MEDIA_OPEN.
    EXPECT_EQ(omfmAudioMediaCreate(f, master, 2, fileB, {48000, 1}, kOmfCodecNone, 16, 1, &second),
              OM_ERR_MEDIA_OPEN);
    const uint8_t samples[6] = {1, 0, 2, 0, 3, 0};
    // 4 frames of 16-bit mono need 8 bytes, but the buffer holds only 6, so the call reports
    // SMALLBUF.
    EXPECT_EQ(omfmWriteDataSamples(media, 4, samples, sizeof samples), OM_ERR_SMALLBUF);
    EXPECT_EQ(omfmWriteDataSamples(media, 3, nullptr, 6), OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfmWriteDataSamples(media, 3, samples, sizeof samples), OM_ERR_NONE);
    EXPECT_EQ(omfmMediaClose(media), OM_ERR_NONE);
    // After a close, closing the handle again or writing through it reports NULL_PARAM.
    EXPECT_EQ(omfmMediaClose(media), OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfmWriteDataSamples(media, 1, samples, sizeof samples), OM_ERR_NULL_PARAM);
    // The file mob has its media now.
    EXPECT_EQ(omfmAudioMediaCreate(f, master, 5, fileA, {48000, 1}, kOmfCodecNone, 16, 1, &second),
              OM_ERR_DUPLICATE);
    ASSERT_EQ(omfmAudioMediaCreate(f, master, 2, fileB, {48000, 1}, kOmfCodecNone, 16, 1, &second),
              OM_ERR_NONE);
    EXPECT_EQ(omfmWriteDataSamples(second, 1, samples, sizeof samples), OM_ERR_NONE);
    // Left open: closing the file finishes it.
    const auto read = CloseAndRead(f, "media.omf");
    ASSERT_EQ(read->MediaData().size(), 2u);
    // The second stream holds one 16-bit mono frame: 74 + 2 bytes.
    EXPECT_EQ(read->MediaData()[1].extent.size, 74u + 2);
    const json view = omfread::ToJson(*read);
    EXPECT_EQ(view["mediaData"][1]["audio"]["frames"], 1);
    // Master slot 1 is the track created for fileB, and its length is the single frame written.
    EXPECT_EQ(view["mobs"][0]["slots"][1]["segment"]["length"], 1);
}

} // namespace
} // namespace omfx::toolkit_test
