// Embedded media that cannot give what their clips declare: the run either embeds every sample
// the media file holds, or fails with the file named; it never completes with media cut short
// and nothing said.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/aiff_format.h"
#include "platform/win32_file.h"
#include "support/scratch_dir.h"
#include "writer/host_export.h"
#include "writer/sound_data.h"
#include "writer/writer_fixture.h"

namespace {

using host_export::ClipPlan;
using host_export::ExportPlan;
using Samples = std::vector<uint8_t>;

// A 440 Hz tone at 48000 Hz; `bits` sets the sample width.
Samples Tone(uint32_t frames, int bits = 16) {
    return writer_test::ToneSamples(frames, 440, 48000, bits);
}

// A RIFF/WAVE file of 16-bit mono samples.
Samples WaveFile(uint32_t frames) {
    // Appends `v` as four little-endian bytes, the byte order RIFF uses.
    auto le32 = [](Samples& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    Samples out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after it: 36 bytes of header fields plus the data chunk.
    le32(out, 36 + frames * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le32(out, 16);
    // PCM format 1 and one channel, then 48000 Hz and a byte rate of 48000 × 2 = 96000.
    out.insert(out.end(), {1, 0, 1, 0});
    le32(out, 48000);
    le32(out, 96000);
    out.insert(out.end(), {2, 0, 16, 0, 'd', 'a', 't', 'a'});
    le32(out, frames * 2);
    // The sample bytes are a constant fill; only the container matters to these cases.
    out.resize(out.size() + frames * 2, 0x11);
    return out;
}

// One media fault: how to build media.aif, the clip that uses it, whether the run must complete,
// and the messages the log must hold.
struct Case {
    const char* name;
    // Writes media.aif and returns the samples the embedded medium must hold (ignored when the
    // run is to fail).
    std::function<Samples(const std::string& path)> make;
    ClipPlan clip;
    bool completes;
    std::vector<std::string> messages; // each must be in the log ("$" stands for the media path)
};

// Media and master lengths are set together from `master`.
ClipPlan Clip(uint32_t length, uint32_t master, int16_t sampleSize = 16, uint16_t format = 3) {
    ClipPlan c{"media.aif"};
    c.length = length;
    c.mediaLength = master;
    c.masterLength = master;
    c.sampleSize = sampleSize;
    c.formatCode = format;
    return c;
}

// Returns exactly the written samples, so a completing case can expect them back from the embedded
// medium.
Samples WriteTone(const std::string& path, uint32_t frames, int bits = 16) {
    const Samples samples = Tone(frames, bits);
    writer_test::WriteAifc(path, 48000, bits, frames, samples);
    return samples;
}

// The message for a file that is not AIFF or AIFF-C, with "$" for the media path.
const char kUnreadable[] = "Failure reading file:  \n$\nIt cannot be read as AIFF or AIFF-C";

TEST(MediaFaults, EmbeddedMediaHoldAllTheirSamplesOrTheRunFailsNamingTheFile) {
    // Failing cases return no samples. Completing cases expect every sample the file holds,
    // whatever the clip declares. For example, a 6000-frame file under a clip declaring 12000
    // completes with 6000 embedded and a warning naming the file.
    const Case cases[] = {
        {"cut short",
         [](const std::string& path) {
             WriteTone(path, 12000);
             // Keeps the first 74 bytes and 5000 two-byte frames, so the file ends 7000 frames
             // short of its 12000-frame header.
             std::filesystem::resize_file(path, 74 + 5000 * 2);
             return Samples{};
         },
         Clip(6000, 12000),
         false,
         {"Failure reading file:  \n$\nIt ended after 5000 of the 12000 samples its header "
          "declares.\n"}},
        {"0 bytes",
         [](const std::string& path) {
             host_export::WriteBytes(path, {});
             return Samples{};
         },
         Clip(6000, 12000),
         false,
         {kUnreadable}},
        {"a WAVE file named .aif",
         [](const std::string& path) {
             // A valid WAVE file under an .aif name must still be rejected as unreadable.
             host_export::WriteBytes(path, WaveFile(12000));
             return Samples{};
         },
         Clip(6000, 12000),
         false,
         {kUnreadable}},
        {"a stereo file",
         [](const std::string& path) {
             CAIFFormat format;
             const Samples samples = Tone(2 * 12000);
             if (format.WriteHeader(path.c_str(), AIFFormatDesc{2 * 12000, 48000, 16, 2}) < 0 ||
                 format.WriteSoundBytes(0, samples.data(), static_cast<uint32_t>(samples.size())) <
                     0) {
                 // Marks the test failed but continues, so the case still runs over whatever was
                 // written.
                 ADD_FAILURE() << "stereo file not written";
             }
             return Samples{};
         },
         Clip(6000, 12000),
         false,
         {"Failure reading file:  \n$\nIt has 2 channels; only mono files can be embedded.\n"}},
        {"24-bit file, clip says 16",
         [](const std::string& path) { return WriteTone(path, 12000, 24); },
         Clip(6000, 12000),
         true,
         {}},
        {"32-bit file",
         [](const std::string& path) { return WriteTone(path, 12000, 32); },
         Clip(6000, 12000, 32),
         true,
         {}},
        {"20-bit file",
         [](const std::string& path) { return WriteTone(path, 12000, 20); },
         Clip(6000, 12000, 20),
         true,
         {}},
        {"master length 0",
         [](const std::string& path) { return WriteTone(path, 12000); },
         Clip(6000, 0),
         true,
         {}},
        {"format code 0 over AIFF-C",
         [](const std::string& path) { return WriteTone(path, 12000); },
         Clip(6000, 12000, 16, 0),
         true,
         {}},
        {"fewer samples than the master length",
         [](const std::string& path) { return WriteTone(path, 6000); },
         Clip(9000, 12000),
         true,
         {"The media file holds fewer samples than its clip declares:  \n$\nIt holds 6000 of the "
          "12000 samples declared; all it holds are embedded.\n",
          "Insufficient Source Media for this clip!", "The media length is 6000 samples."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scratch folder per case, so no output or media carries over between cases.
        ScratchDir dir;
        const std::string media = dir.File("media.aif");
        const Samples expected = c.make(media);
        RecordingProgress progress;
        // Every case embeds; with a referenced run, the media would not be read.
        host_export::Export(ExportPlan{dir.File("out.omf"), dir.path(), true, {c.clip}}, &progress);
        const std::string log = progress.MessageLog();
        EXPECT_EQ(host_export::Completed(progress), c.completes) << log;
        for (std::string message : c.messages) {
            // Only the first "$" is replaced; each message holds at most one.
            if (const size_t at = message.find('$'); at != std::string::npos) {
                message.replace(at, 1, media);
            }
            EXPECT_NE(log.find(message), std::string::npos) << message << "\n---\n" << log;
        }
        if (c.completes) {
            // The output must hold exactly one medium, with exactly the expected samples.
            EXPECT_EQ(host_export::EmbeddedSamples(dir.File("out.omf")),
                      std::vector<Samples>{expected});
        } else {
            // A failed run must leave no output file behind.
            EXPECT_FALSE(writer_test::FileExists(dir.File("out.omf")));
        }
    }
}

// A read that fails while the samples are copied fails the run; it is never taken for the end of
// the media.
TEST(MediaFaults, FailedReadWhileCopyingFailsTheRun) {
    if (!omfxFileFaultsSupported()) {
        GTEST_SKIP() << "no injected file faults on this platform";
    }
    // Longer than one copy, so that the second read is one in the middle of the media.
    const uint32_t perCopy = omfx::kTransferBufferBytes / 2 * omfx::kBlocksPerCopy;
    // The extra 70000 frames force a second copy.
    const uint32_t frames = perCopy + 70000;
    ScratchDir dir;
    WriteTone(dir.File("media.aif"), frames);
    const ExportPlan plan{dir.File("out.omf"), dir.path(), true, {Clip(20000, frames)}};
    RecordingProgress clean;
    omfxResetFileFaults();
    // A clean run first shows the plan completes, so any failure below comes from the injected
    // read.
    host_export::Export(plan, &clean);
    ASSERT_TRUE(host_export::Completed(clean)) << clean.MessageLog();
    std::filesystem::remove(plan.output);

    RecordingProgress progress;
    omfxResetFileFaults();
    progress.onCall = [&](const ProgressCall& call) {
        // Fail the second copy's read.
        if (call.op == "SetStageText" && call.text == "Converting Sound File") {
            // Calls are counted since the last reset, so the current count plus 2 targets the
            // second read after this stage begins.
            omfxFailNthFileCall(OmfxFileCall::Read, omfxFileCallCount(OmfxFileCall::Read) + 2);
        }
    };
    host_export::Export(plan, &progress);
    // Clears the armed fault and counts, so nothing carries into later tests.
    omfxResetFileFaults();
    const std::string log = progress.MessageLog();
    EXPECT_FALSE(host_export::Completed(progress)) << log;
    // The failure must name sample perCopy, where the first copy ended.
    EXPECT_NE(log.find("Failure reading file:  \n" + dir.File("media.aif") + "\nReading sample " +
                       std::to_string(perCopy) + " of " + std::to_string(frames) + " failed"),
              std::string::npos)
        << log;
    // The blocks before the failure were reported, none after it.
    int stepped = 0;
    // Stage text switches `converting` on and off, so only steps reported while converting are
    // summed.
    bool converting = false;
    for (const ProgressCall& call : progress.calls) {
        if (call.op == "SetStageText") {
            converting = call.text == "Converting Sound File";
        } else if (converting && call.op == "StepBytes") {
            stepped += call.number;
        }
    }
    // The sum must equal the frames of the one completed copy, perCopy.
    EXPECT_EQ(stepped, static_cast<int>(perCopy));
    // The failed run must leave no output file.
    EXPECT_FALSE(writer_test::FileExists(plan.output));
}

} // namespace
