// The output path: an export never damages a file that was there before it, and never writes over
// one of its own media files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "exports/omf_exports.h"
#include "support/scratch_dir.h"
#include "writer/host_export.h"
#include "writer/writer_fixture.h"

namespace {

using host_export::ClipPlan;
using host_export::ExportPlan;

const std::vector<uint8_t> kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'f', 'i', 'l', 'e'};

std::vector<uint8_t> WriteTone(const ScratchDir& dir, const char* name, uint32_t frames = 12000) {
    const std::vector<uint8_t> samples = writer_test::ToneSamples(frames, 440, 48000);
    writer_test::WriteAifc(dir.File(name), 48000, 16, frames, samples);
    return samples;
}

// The output names a media file of the session, by the same text or by another path to the same
// file: refused before anything is written, the media file untouched.
TEST(SafeSave, OutputThatIsAMediaFileIsRefused) {
    struct Case {
        const char* name;
        const char* output; // in the scratch folder
        const char* link;   // a hard link made to tone.aif under this name, if any
    };
    const Case cases[] = {
        {"same text", "tone.aif", nullptr},
        {"another path", "sub/../tone.aif", nullptr},
        {"a hard link", "other.omf", "other.omf"},
    };
    for (const Case& c : cases) {
        for (const bool embed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (embed ? " embedded" : " referenced"));
            ScratchDir dir;
            std::filesystem::create_directory(dir.File("sub"));
            WriteTone(dir, "tone.aif");
            if (c.link != nullptr) {
                ASSERT_EQ(link(dir.File("tone.aif").c_str(), dir.File(c.link).c_str()), 0);
            }
            const std::vector<uint8_t> before = writer_test::ReadFileBytes(dir.File("tone.aif"));
            const std::vector<std::string> names = host_export::FolderNames(dir.Folder());
            RecordingProgress progress;
            host_export::Export(
                ExportPlan{dir.File(c.output), dir.path(), embed, {ClipPlan{"tone.aif"}}},
                &progress);

            const std::string log = progress.MessageLog();
            EXPECT_NE(log.find("The output file is one of the session's media files; nothing was "
                               "written:  \n" +
                               dir.File(c.output) + "\n"),
                      std::string::npos)
                << log;
            EXPECT_FALSE(host_export::Completed(progress));
            EXPECT_EQ(writer_test::ReadFileBytes(dir.File("tone.aif")), before);
            EXPECT_EQ(host_export::FolderNames(dir.Folder()), names);
        }
    }
}

// A run that fails leaves the file that was at the output path as it was, and nothing beside it.
TEST(SafeSave, FailedRunLeavesTheEarlierFileAsItWas) {
    ScratchDir dir;
    WriteTone(dir, "tone.aif");
    host_export::WriteBytes(dir.File("out.omf"), kEarlier);
    RecordingProgress progress;
    // Embedded media that cannot be read fail the run.
    host_export::Export(ExportPlan{dir.File("out.omf"),
                                   dir.path(),
                                   true,
                                   {ClipPlan{"tone.aif"}, ClipPlan{"gone.aif", 6000}}},
                        &progress);
    EXPECT_FALSE(host_export::Completed(progress)) << progress.MessageLog();
    EXPECT_EQ(writer_test::ReadFileBytes(dir.File("out.omf")), kEarlier);
    EXPECT_EQ(host_export::FolderNames(dir.Folder()),
              (std::vector<std::string>{"out.omf", "tone.aif"}));
}

// A completed run replaces the earlier file; nothing is left beside it.
TEST(SafeSave, CompletedRunReplacesTheEarlierFile) {
    ScratchDir dir;
    const std::vector<uint8_t> samples = WriteTone(dir, "tone.aif");
    host_export::WriteBytes(dir.File("out.omf"), kEarlier);
    RecordingProgress progress;
    host_export::Export(ExportPlan{dir.File("out.omf"), dir.path(), true, {ClipPlan{"tone.aif"}}},
                        &progress);
    ASSERT_TRUE(host_export::Completed(progress)) << progress.MessageLog();
    EXPECT_EQ(host_export::EmbeddedSamples(dir.File("out.omf")),
              (std::vector<std::vector<uint8_t>>{samples}));
    EXPECT_EQ(host_export::FolderNames(dir.Folder()),
              (std::vector<std::string>{"out.omf", "tone.aif"}));
}

// A run the user stops keeps what it wrote, closed: at the output path when nothing was there,
// else beside the earlier file, which stays as it was.
TEST(SafeSave, StoppedRunKeepsItsFileWithoutTouchingTheEarlierOne) {
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "earlier file" : "no earlier file");
        ScratchDir dir;
        WriteTone(dir, "tone.aif");
        if (earlier) {
            host_export::WriteBytes(dir.File("out.omf"), kEarlier);
        }
        RecordingProgress progress;
        progress.AbortAfter("SetStageText", 6); // "Making Composition Tracks"
        host_export::Export(
            ExportPlan{dir.File("out.omf"), dir.path(), true, {ClipPlan{"tone.aif"}}}, &progress);
        ASSERT_TRUE(progress.abortFired());
        const std::string log = progress.MessageLog();
        EXPECT_NE(log.find("There was a failure indicated in the export!\n"), std::string::npos);
        const std::string kept = earlier ? dir.File("out (stopped).omf") : dir.File("out.omf");
        EXPECT_FALSE(writer_test::ReadOmf(kept).contains("error")) << kept;
        if (earlier) {
            EXPECT_EQ(writer_test::ReadFileBytes(dir.File("out.omf")), kEarlier);
            EXPECT_NE(log.find("The stopped export was kept beside the earlier file as:  \n" +
                               kept + "\n"),
                      std::string::npos)
                << log;
            EXPECT_EQ(host_export::FolderNames(dir.Folder()),
                      (std::vector<std::string>{"out (stopped).omf", "out.omf", "tone.aif"}));
        } else {
            EXPECT_EQ(log.find("kept beside"), std::string::npos);
            EXPECT_EQ(host_export::FolderNames(dir.Folder()),
                      (std::vector<std::string>{"out.omf", "tone.aif"}));
        }
    }
}

} // namespace
