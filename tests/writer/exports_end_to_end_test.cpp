// A realistic session through the six entry points, as the host calls them: a stereo music track
// with a crossfade and a fade-out, a mono voice track with gain automation and a fade-in, and a
// reel name; once with the audio embedded and once referenced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exports/omf_exports.h"
#include "omfread/timeline_view.h"
#include "support/host_clip.h"
#include "writer/writer_fixture.h"

namespace {

// Sets the record fields shared by every clip of this session, so each clip below sets only its
// fades, channels and files. Media and master lengths of 96000 match the 96000-frame tone files
// written in the test, and every clip names the same reel, "DAY 1".
void FillClip(HostClip& clip, uint32_t position, uint32_t length, uint32_t clipID,
              const char* name) {
    clip.record.timelinePosition = position;
    clip.record.eventLength = length;
    clip.record.clipID = clipID;
    clip.record.formatCode = 3;
    clip.record.sampleSize = 16;
    clip.record.mediaTypeCode = 1;
    clip.record.physicalChannel = 1;
    clip.record.mediaLength = 96000;
    clip.record.masterLength = 96000;
    clip.record.startGain = 1.0f;
    clip.record.endGain = 1.0f;
    HostClip::SetText(clip.record.clipName, name);
    HostClip::SetText(clip.record.reelName, "DAY 1");
    HostClip::SetText(clip.record.reverbSetting, "None");
    HostClip::SetText(clip.record.eqSetting, "None");
    HostClip::SetText(clip.record.dynamicsSetting, "None");
}

// The parameter is whether the audio is embedded; the instantiation at the end names the two runs
// Embedded and Referenced.
class ExportsEndToEnd : public ::testing::TestWithParam<bool> {};

TEST_P(ExportsEndToEnd, RealisticSessionWritesACompleteFile) {
    const bool embed = GetParam();
    writer_test::ScratchDir dir;
    // The tone files go into the scratch folder that is also passed as the media folder, so clips
    // can name them by file name alone.
    for (const char* name :
         {"music_L.aif", "music_R.aif", "music2_L.aif", "music2_R.aif", "voice.aif"}) {
        writer_test::WriteAifc(dir.File(name), 48000, 16, 96000,
                               writer_test::ToneSamples(96000, 220, 48000));
    }
    RecordingProgress progress;
    void* handle = nullptr;
    std::string composition = "Scene 12";
    std::string output = dir.File("scene12.omf");
    std::string media = dir.path();
    // Each entry point is expected to return 42 here. This first call fills `handle`, and every
    // later call takes it by address, so the order matters: export, reels, each track with its
    // clips and its finish, then makeOMFFile.
    ASSERT_EQ(initializeOMFexport(composition.data(), output.data(), media.data(), 2500, 48000,
                                  false, embed, false, false, &handle, 90000, &progress),
              42);
    ASSERT_EQ(initializeOMFreels(&handle), 42);

    std::string music = "Music";
    // A two-channel track: the read-back finds it as two slots, Music_L and Music_R, each with the
    // same chain of clips.
    ASSERT_EQ(createOMFTimelineTrack(music.data(), 1, 2, 1.0f, 0.5f, &handle), 42);
    HostClip first;
    FillClip(first, 0, 48000, 1, "Theme A");
    first.record.channelCount = 2;
    first.record.rampDownLength = 4800; // crossfade into the next clip
    first.SetFile(0, "music_L.aif");
    first.SetFile(1, "music_R.aif");
    ASSERT_EQ(addReelClip(&first.record, 0.5f, &first.files, &handle), 42);
    HostClip second;
    // Its ramp-up starts where the first clip's ramp-down starts: a crossfade.
    FillClip(second, 52800, 48000, 2, "Theme B");
    second.record.channelCount = 2;
    second.record.rampUpLength = 4800;
    second.record.sourceOffset = 4800;
    second.record.rampDownLength = 9600; // fade to silence
    second.SetFile(0, "music2_L.aif");
    second.SetFile(1, "music2_R.aif");
    ASSERT_EQ(addReelClip(&second.record, 0.5f, &second.files, &handle), 42);
    ASSERT_EQ(finishThisOMFTimelineTrack(&handle), 42);

    std::string voice = "Voice";
    ASSERT_EQ(createOMFTimelineTrack(voice.data(), 3, 1, 0.8f, 0.5f, &handle), 42);
    HostClip line;
    FillClip(line, 24000, 48000, 3, "Line 1");
    line.record.channelCount = 1;
    line.record.rampUpLength = 2400;
    line.record.sourceOffset = 2400;
    // Three points are given here; the reader's envelope for this clip is checked at the end to
    // hold four.
    line.SetGainPoints({{0, 0.5f}, {24000, 1.0f}, {48000, 0.7f}});
    line.SetFile(0, "voice.aif");
    ASSERT_EQ(addReelClip(&line.record, 0.3f, &line.files, &handle), 42);
    ASSERT_EQ(finishThisOMFTimelineTrack(&handle), 42);

    // Writes the file from everything declared so far; the progress log is the only account of how
    // the run ended.
    ASSERT_EQ(makeOMFFile(&progress, 5, &handle), 42);

    // These are the same log tests host_export::Completed applies, plus the file-open failure
    // line.
    const std::string log = progress.MessageLog();
    EXPECT_NE(log.find("Exiting OMF Export."), std::string::npos) << log;
    EXPECT_EQ(log.find("OMF_FAILURE"), std::string::npos) << log;
    EXPECT_EQ(log.find("There was a failure"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failure opening file"), std::string::npos) << log;

    // ReadOmf reports an unreadable file as an object with an "error" key, hence the check before
    // any lookup.
    const nlohmann::json omf = writer_test::ReadOmf(output);
    ASSERT_FALSE(omf.contains("error")) << omf.dump();
    const nlohmann::json* comp = writer_test::CompositionMob(omf);
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->value("name", ""), "Scene 12");
    std::vector<std::string> names;
    for (const auto& slot : comp->at("slots")) {
        names.push_back(slot.value("trackName", ""));
    }
    // The time code slot comes first, then the music split per channel, then the voice.
    EXPECT_EQ(names, (std::vector<std::string>{"Time Code Track", "Music_L", "Music_R", "Voice"}));
    // Crossfade on both music channels, then the fade-out into the closing filler.
    for (int id : {2, 3}) {
        const std::vector<std::string> chain =
            writer_test::Chain(*writer_test::SlotByTrackId(*comp, id));
        EXPECT_EQ(writer_test::Join(chain), "N52800 X4800 N62400 X9600 F9600") << id;
    }
    // The voice fades in after a gap and is brought to the end by a closing filler.
    EXPECT_EQ(writer_test::Join(writer_test::Chain(*writer_test::SlotByTrackId(*comp, 4))),
              "F24000 X2400 N50400 F38400");
    // One master and one file mob are expected for each of the five media files, and a single tape
    // mob for the reel all clips share. Media data appear only when embedding.
    int masters = 0;
    int files = 0;
    int tapes = 0;
    for (const auto& mob : omf.at("mobs")) {
        const std::string kind = mob.value("kind", "");
        masters += kind == "master";
        files += kind == "file";
        tapes += kind == "tape";
    }
    EXPECT_EQ(masters, 5);
    EXPECT_EQ(files, 5);
    EXPECT_EQ(tapes, 1);
    EXPECT_EQ(omf.at("mediaData").size(), embed ? 5u : 0u);

    // The same composition as an editor's timeline: items in samples, the music's crossfade and
    // fade-out, the voice's fade-in and gain envelope, every clip on its media.
    std::string error;
    // The same file is opened again with the timeline reader to check the composition as an editor
    // would see it.
    const auto file = omfread::OmfFile::Open(output.c_str(), &error);
    ASSERT_NE(file, nullptr) << error;
    const std::vector<omfread::TimelineView> views = omfread::ReadTimelines(*file);
    ASSERT_EQ(views.size(), 1u);
    std::vector<std::string> tracks;
    for (const omfread::TimelineTrack& track : views[0].tracks) {
        std::string text = track.name + ":";
        for (const omfread::TimelineItem& item : track.items) {
            // Each item is written as its transition shape, quoted clip name or "gap", then
            // @start+length in samples.
            text += ' ' +
                    (item.kind == omfread::ItemKind::Transition
                         ? std::string(omfread::TransitionShapeName(item.shape))
                     : item.kind == omfread::ItemKind::Clip ? "'" + item.name + "'"
                                                            : std::string("gap")) +
                    "@" + std::to_string(item.startSamples) + "+" +
                    std::to_string(item.lengthSamples);
            if (item.kind == omfread::ItemKind::Clip) {
                // Every clip must resolve to media, and those media must be embedded exactly when
                // the run embeds.
                EXPECT_TRUE(item.media && (item.media->embedded != nullptr) == embed) << item.name;
            }
        }
        tracks.push_back(text);
    }
    // Theme B starts at 48000, where the crossfade starts, and ends at 110400. The fade-out covers
    // its last 9600 samples from 100800, and the gap shares that start.
    const std::string themes = "'Theme A'@0+52800 crossfade@48000+4800 'Theme B'@48000+62400 "
                               "fade-out@100800+9600 gap@100800+9600";
    EXPECT_EQ(tracks, (std::vector<std::string>{
                          "Music_L: " + themes,
                          "Music_R: " + themes,
                          "Voice: gap@0+24000 fade-in@21600+2400 'Line 1'@21600+50400 "
                          "gap@72000+38400",
                      }));
    // Voice is the third track, and its items are gap, fade-in, clip. The clip item begins 2400
    // samples before the clip's position, which with a source offset of 2400 puts its media start
    // at sample 0.
    const omfread::TimelineItem& spoken = views[0].tracks.at(2).items.at(2);
    EXPECT_EQ(spoken.gain.points.size(), 4u);
    EXPECT_EQ(spoken.media->startSamples, 0);
}

INSTANTIATE_TEST_SUITE_P(Media, ExportsEndToEnd, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Embedded" : "Referenced");
                         });

} // namespace
