// Media as embedded: decoded sources copied sample for sample into the OMF file, and resampled
// only when another export rate is asked for.
#include <cmath>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "otio_builder.h"
#include "support/scratch_dir.h"
#include "tool_test_util.h"

namespace omfexport_test {
namespace {

namespace otio = omfexport::otio;

struct MediaCase {
    std::string name;
    std::string file;
    int format;
    int rate;
    int channels;
    int bits;
};

// ctest lists each case by its name.
void PrintTo(const MediaCase& c, std::ostream* os) {
    *os << c.name;
}

class EmbeddedMedia : public ::testing::TestWithParam<MediaCase> {};

// Big-endian bytes of one channel at `bits` per sample, as AIFF-C stores them.
std::vector<uint8_t> BigEndian(const std::vector<int32_t>& samples, int bits) {
    std::vector<uint8_t> bytes;
    for (const int32_t v : samples) {
        for (int b = bits / 8 - 1; b >= 0; --b) {
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
        }
    }
    return bytes;
}

TEST_P(EmbeddedMedia, SamplesAreCopiedBitExact) {
    const MediaCase& c = GetParam();
    ScratchDir scratch("omfexport_media");
    const int frames = c.rate * 3 / 2; // 1.5 s
    const auto samples =
        WriteMedia(scratch.File(c.file), c.format, c.rate, c.channels, frames, c.bits);
    WriteFile(
        scratch.File("t.otio"),
        otio::Timeline(
            "media", {otio::Track("M", "Audio", {otio::Clip("whole", c.file, 0, frames, c.rate)})})
            .dump());
    const RunResult run =
        RunTool({scratch.File("t.otio"), "-o", scratch.File("t.omf"), "--quiet"}, scratch.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ReadBack back = Read(scratch.File("t.omf"));
    ASSERT_EQ(back.view().tracks.size(), static_cast<size_t>(c.channels));
    for (int ch = 0; ch < c.channels; ++ch) {
        const auto& items = back.view().tracks[static_cast<size_t>(ch)].items;
        ASSERT_EQ(items.size(), 1u);
        int bits = 0;
        uint32_t rate = 0;
        const std::vector<uint8_t> stored = EmbeddedSamples(*back.file, items[0], &bits, &rate);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(rate, static_cast<uint32_t>(c.rate));
        EXPECT_TRUE(stored == BigEndian(samples[static_cast<size_t>(ch)], c.bits))
            << "channel " << ch << " differs";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EmbeddedMedia,
    ::testing::Values(
        MediaCase{"wav16", "m.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 16},
        MediaCase{"wav24", "m.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, 24},
        MediaCase{"flac_stereo", "m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 16},
        MediaCase{"aiff44k", "m.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, 16}),
    [](const auto& info) { return info.param.name; });

// Asked for 48 kHz, a 44.1 kHz source is resampled: the clip keeps its length in time and the
// media its sound (a tone stays a tone of the same level), but not its samples.
TEST(ResampledMedia, AnotherRateIsResampledWhenAsked) {
    ScratchDir scratch("omfexport_rs");
    const int frames = 44100;
    std::vector<int32_t> tone(frames);
    for (int i = 0; i < frames; ++i) {
        tone[static_cast<size_t>(i)] =
            static_cast<int32_t>(std::lround(16000 * std::sin(2 * M_PI * 441.0 * i / 44100)));
    }
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(scratch.File("tone.aiff").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<short> shorts(tone.begin(), tone.end());
    sf_writef_short(file, shorts.data(), frames);
    sf_close(file);
    WriteFile(scratch.File("t.otio"),
              otio::Timeline(
                  "rs", {otio::Track("M", "Audio", {otio::Clip("tone", "tone.aiff", 0, 1, 1)})})
                  .dump());
    const RunResult run =
        RunTool({scratch.File("t.otio"), "-o", scratch.File("t.omf"), "--quiet", "--rate", "48000"},
                scratch.Folder());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ReadBack back = Read(scratch.File("t.omf"));
    const auto& clip = back.view().tracks.at(0).items.at(0);
    EXPECT_EQ(clip.lengthSamples, 48000);
    int bits = 0;
    uint32_t rate = 0;
    const std::vector<uint8_t> stored = EmbeddedSamples(*back.file, clip, &bits, &rate);
    ASSERT_EQ(stored.size(), 2u * 48000u);
    EXPECT_EQ(rate, 48000u);
    // The level in the middle of the file is the tone's (the filter's edges left aside).
    int peak = 0;
    for (size_t i = 2 * 10000; i < 2 * 38000; i += 2) {
        const auto v = static_cast<int16_t>((stored[i] << 8) | stored[i + 1]);
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_NEAR(peak, 16000, 200);
}

} // namespace
} // namespace omfexport_test
