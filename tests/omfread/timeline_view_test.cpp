// The timeline view of compositions written by the reference toolkit (audio effects, transitions,
// mob chains at video edit rates) and of damaged compositions it must read without hanging.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mini_omf.h"
#include "omfread/timeline_view.h"
#include "test_util.h"

namespace omfread::test {
namespace {

// Linear search that returns the first view with this name, or null when none matches; the pointer
// is valid only while `views` lives.
const TimelineView* Named(const std::vector<TimelineView>& views, const std::string& name) {
    for (const TimelineView& v : views)
        if (v.name == name)
            return &v;
    return nullptr;
}

TEST(TimelineViewReference, SimpFX2xEffectsAndDissolves) {
    const auto file = OpenReference("SimpFX2x.omf");
    ASSERT_NE(file, nullptr);
    const std::vector<TimelineView> views = ReadTimelines(*file);
    ASSERT_EQ(views.size(), 1u);
    const TimelineView& view = views[0];
    ASSERT_EQ(view.tracks.size(), 1u);
    const TimelineTrack& track = view.tracks[0];
    EXPECT_EQ(track.name, "Audio Track 2");
    EXPECT_EQ(track.editRate, (Rational{2997, 100}));
    EXPECT_EQ(track.length, 1285);
    ASSERT_TRUE(view.timecode.has_value());
    // 108000 frames at 30 fps is 3600 seconds, so the timecode starts at one hour.
    EXPECT_EQ(view.timecode->start, 108000);
    EXPECT_EQ(view.timecode->fps, 30u);

    // start+length in edit units; transitions with their cut point and effect.
    std::vector<std::string> items;
    for (const TimelineItem& item : track.items) {
        std::string word = std::string(ItemKindName(item.kind)) + " " + std::to_string(item.start) +
                           "+" + std::to_string(item.length);
        if (item.kind == ItemKind::Transition)
            word += " cut " + std::to_string(item.cutPoint) + " " + item.effectId + " " +
                    TransitionShapeName(item.shape);
        // std::to_string prints six decimals, so cutting to five characters leaves "0.333" for a
        // third.
        if (item.gain.constant)
            word += " gain " + std::to_string(*item.gain.constant).substr(0, 5);
        if (item.pan.constant)
            word += " pan " + std::to_string(*item.pan.constant).substr(0, 5);
        items.push_back(word);
    }
    // Each transition starts 25 units before the clip it follows ends, so neighbouring clips
    // overlap by its length: the clip at 0+100 and the next at 75 share 75..100. The track's 1285
    // units end with the 635-unit gap after 650.
    EXPECT_EQ(items, (std::vector<std::string>{
                         "Clip 0+100",
                         "Transition 75+25 cut 12 omfi:effect:MonoAudioDissolve crossfade",
                         "Clip 75+100",
                         "Clip 175+100 pan 0.333",
                         "Clip 275+100 gain 0.333",
                         "Clip 375+100 gain 0.333",
                         "Clip 475+100",
                         "Transition 550+25 cut 12 omfi:effect:StereoAudioDissolve crossfade",
                         "Clip 550+100",
                         "Gap 650+635",
                     }));
    for (const TimelineItem& item : track.items) {
        if (item.kind == ItemKind::Transition) {
            EXPECT_TRUE(item.dissolve);
        }
        // The test program's clips reference master mobs with nil clips: no media.
        if (item.kind == ItemKind::Clip) {
            EXPECT_EQ(item.name, "Null Master Mob");
            EXPECT_FALSE(item.media.has_value());
        }
    }
    // No clip resolves, so samples are counted at the default rate.
    EXPECT_EQ(view.sampleRate, (Rational{48000, 1}));
    // 650 units at 2997/100 per second become 650 × 48000 × 100 / 2997 = 1041041 samples after
    // integer division; the int64 cast keeps the 3.12e9 product from overflowing int.
    EXPECT_EQ(track.items.back().startSamples, int64_t{650} * 4800000 / 2997);
}

TEST(TimelineViewReference, Complx2xChainToEmbeddedMedia) {
    const auto file = OpenReference("Complx2x.omf");
    ASSERT_NE(file, nullptr);
    const std::vector<TimelineView> views = ReadTimelines(*file);
    // The composition is picked by name rather than by its position among the views.
    const TimelineView* lisa = Named(views, "Lisa Mob");
    ASSERT_NE(lisa, nullptr);
    EXPECT_EQ(lisa->sampleRate, (Rational{44100, 1}));
    ASSERT_EQ(lisa->tracks.size(), 2u);
    const TimelineTrack& a2 = lisa->tracks[0];
    EXPECT_EQ(a2.name, "ATrack2");
    ASSERT_EQ(a2.items.size(), 1u);
    const TimelineItem& clip = a2.items[0];
    EXPECT_EQ(clip.name, "Synchronized AV");
    EXPECT_EQ(clip.sourceTrackId, 2u);
    EXPECT_EQ(clip.sourceStart, 8);
    EXPECT_EQ(clip.fadeInLength, 2);
    EXPECT_EQ(clip.fadeOutLength, 2);
    EXPECT_EQ(clip.fadeInType, 1);
    // 60 frames at 29.97 fps are 88288 samples at 44.1 kHz (rounded down).
    EXPECT_EQ(clip.lengthSamples, 88288);
    ASSERT_TRUE(clip.media.has_value());
    const ClipMedia& media = *clip.media;
    EXPECT_EQ(media.descriptorClass, "AIFD");
    EXPECT_EQ(media.lengthSamples, 29429);
    EXPECT_EQ(media.channelCount, 1u);
    ASSERT_NE(media.embedded, nullptr);
    EXPECT_EQ(media.embedded->object.ClassId(), "AIFC");
    // A locator pairs a class id with a path; this media is embedded yet still carries one.
    EXPECT_EQ(media.locators, (std::vector<MediaLocator>{{"UNXL", "fake.omf"}}));
    // Master StartTime 8 + the tape offset, in frames at 29.97, as samples at 44.1 kHz.
    EXPECT_EQ(media.startSamples, 11771);
    // The two tracks play two different file mobs.
    ASSERT_TRUE(lisa->tracks[1].items[0].media.has_value());
    // Different file mob ids show each track resolves its own chain rather than reusing the first
    // result.
    EXPECT_NE(lisa->tracks[1].items[0].media->fileMobId, media.fileMobId);
}

TEST(TimelineViewReference, EveryReadableFileReads) {
    // Compositions with sound tracks per file; none of these files may stop the reader.
    const std::vector<std::pair<const char*, size_t>> files = {
        {"Simple2x.omf", 0},      {"SimpFX2x.omf", 1}, {"Complx2x.omf", 2}, {"MkComp2x.omf", 4},
        {"CompIter.omf", 0},      {"CopyMob.omf", 8},  {"CvtMod2x.omf", 2}, {"DupMob2x.omf", 0},
        {"ManyO2x.omf", 1},       {"PrivR2x.omf", 0},  {"WriteIll.omf", 2}, {"Media2x.omf", 0},
        {"Complx2x-older.omf", 2}};
    // Each pair is a file and its sound tracks summed over all its timelines; a zero means no such
    // track, yet the file must still open and read.
    for (const auto& [name, soundTracks] : files) {
        // Without the trace a failure inside the loop would not say which file caused it.
        SCOPED_TRACE(name);
        const auto file = OpenReference(name);
        ASSERT_NE(file, nullptr);
        size_t tracks = 0;
        for (const TimelineView& view : ReadTimelines(*file)) {
            tracks += view.tracks.size();
            for (const TimelineTrack& t : view.tracks) {
                // A track's length must equal its furthest item end; starting at zero makes an
                // empty track match only length 0.
                int64_t end = 0;
                for (const TimelineItem& item : t.items)
                    end = std::max(end, item.start + item.length);
                EXPECT_EQ(end, t.length) << t.name;
            }
        }
        EXPECT_EQ(tracks, soundTracks);
    }
    // WriteIll.omf names master tracks that do not exist: the clip says so.
    const auto ill = OpenReference("WriteIll.omf");
    ASSERT_NE(ill, nullptr);
    const std::vector<TimelineView> views = ReadTimelines(*ill);
    // at() throws on a missing view, track or item, which gtest reports as a failure instead of
    // reading out of bounds.
    const TimelineItem& clip = views.at(0).tracks.at(1).items.at(0);
    ASSERT_FALSE(clip.notes.empty());
    EXPECT_EQ(clip.notes[0], "mob \"MasterMob\" has no track 30");
}

// Builds a slot at edit rate 48000/1 holding `segment`, described by a TRKD with the given track
// id, and returns the slot; each call makes fresh objects, so one segment can sit in several
// slots.
bento::ObjectId SoundSlot(MiniOmf& m, bento::ObjectId segment, int trackId) {
    const bento::ObjectId desc = m.Object("TRKD");
    m.Int(desc, "OMFI:TRKD:TrackID", "omfi:UInt32", trackId, 4);
    const bento::ObjectId slot = m.Object("MSLT");
    m.Rational(slot, "OMFI:MSLT:EditRate", 48000, 1);
    m.Ref(slot, "OMFI:MSLT:Segment", segment);
    m.Ref(slot, "OMFI:MSLT:TrackDesc", desc);
    return slot;
}

TEST(TimelineViewDamaged, CyclesAndDanglingReferencesEndInProblems) {
    MiniOmf m;
    const char* sound = "omfi:data:Sound";
    // Track 1: a sequence that contains itself.
    const bento::ObjectId loop = m.Component("SEQU", sound, 100);
    m.Refs(loop, "OMFI:SEQU:Components", {loop});
    // Track 2: a nested scope whose only slot refers to a slot before it.
    const bento::ObjectId ref = m.Component("SREF", sound, 100);
    m.Int(ref, "OMFI:SREF:RelativeScope", "omfi:UInt32", 0, 4);
    m.Int(ref, "OMFI:SREF:RelativeSlot", "omfi:UInt32", 1, 4);
    const bento::ObjectId nest = m.Component("NEST", sound, 100);
    m.Refs(nest, "OMFI:NEST:Slots", {ref});
    // Track 3: a clip of a master mob whose track plays itself.
    const bento::ObjectId self = m.Component("SCLP", sound, 100);
    // The clip names mob 7-7-7 track 1, which is the master mob built below whose track 1 segment
    // is this same clip, so following the chain comes back to the same mob each time.
    m.Uid(self, "OMFI:SCLP:SourceID", 7, 7, 7);
    m.Int(self, "OMFI:SCLP:SourceTrackID", "omfi:UInt32", 1, 4);
    m.Int(self, "OMFI:SCLP:StartTime", "omfi:Position32", 0, 4);
    const bento::ObjectId master = m.Object("MMOB");
    m.Uid(master, "OMFI:MOBJ:MobID", 7, 7, 7);
    m.Refs(master, "OMFI:MOBJ:Slots", {SoundSlot(m, self, 1)});
    // Track 4: a transition with no segments around it and a cut point beyond its end.
    const bento::ObjectId tran = m.Component("TRAN", sound, 10);
    m.Int(tran, "OMFI:TRAN:CutPoint", "omfi:Position32", 50, 4);
    const bento::ObjectId lone = m.Component("SEQU", sound, 0);
    m.Refs(lone, "OMFI:SEQU:Components", {tran});

    const bento::ObjectId mob = m.Object("CMOB");
    m.Str(mob, "OMFI:MOBJ:Name", "Damaged");
    m.Uid(mob, "OMFI:MOBJ:MobID", 1, 2, 3);
    m.Refs(mob, "OMFI:MOBJ:Slots",
           {SoundSlot(m, loop, 1), SoundSlot(m, nest, 2), SoundSlot(m, self, 3),
            SoundSlot(m, lone, 4)});
    std::string error;
    // The built image is opened from memory, without a file on disk.
    const auto file = OmfFile::OpenMemory(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;
    const std::vector<TimelineView> views = ReadTimelines(*file);
    ASSERT_EQ(views.size(), 1u);
    const TimelineView& view = views[0];
    ASSERT_EQ(view.tracks.size(), 4u);
    // Matching by substring lets each expectation give just the track and the start of its
    // message.
    auto hasProblem = [&](const std::string& text) {
        for (const std::string& p : view.problems)
            if (p.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(hasProblem("track 1: cycle")) << testing::PrintToString(view.problems);
    EXPECT_TRUE(hasProblem("track 2: scope reference to a slot that does not exist"));
    EXPECT_TRUE(hasProblem("track 4: cut point 50 outside the transition"));
    ASSERT_EQ(view.tracks[2].items.size(), 1u);
    // The looping chain is cut at a mob limit and reported as a note on the clip, not among the
    // view's problems.
    EXPECT_EQ(view.tracks[2].items[0].notes,
              std::vector<std::string>{"source chain longer than 16 mobs"});
    // The out-of-range cut point is clamped to the transition's length of 10.
    EXPECT_EQ(view.tracks[3].items.at(0).cutPoint, 10);
}

} // namespace
} // namespace omfread::test
