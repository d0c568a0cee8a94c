// A composition as an editor shows it: per audio track, the items in play order with their
// positions, the clips resolved through the mob chain to the media they play, fades and
// crossfades as transitions, and gain and pan. Read from an open OmfFile; nothing is changed.
//
//   std::string error;
//   auto file = omfread::OmfFile::Open("a.omf", &error);
//   for (const omfread::TimelineView& tl : omfread::ReadTimelines(*file))
//       for (const omfread::TimelineTrack& track : tl.tracks)
//           for (const omfread::TimelineItem& item : track.items)
//               printf("%s %s %lld+%lld\n", track.name.c_str(), item.name.c_str(),
//                      (long long)item.startSamples, (long long)item.lengthSamples);
//
// How the OMF structure is read
//   Audio tracks are the composition's slots whose segment carries sound ("omfi:data:Sound" or
//   "omfi:data:StereoSound"); the first timecode slot (a TCCP, bare or in a sequence) gives the
//   timecode. A track's segment is flattened into items as it plays:
//   - SEQU: its components in order; a sequence inside a sequence is flattened in place.
//   - SCLP: a clip. Its (SourceID, SourceTrackID, StartTime) is followed mob by mob (composition
//     -> master mob -> file mob, through any sequence in the referenced slot) until a source mob
//     whose descriptor is a media file descriptor (MDFL: AIFD, WAVD, ...). A clip with the zero
//     SourceID (no source) stays a clip without media.
//   - FILL: a gap.
//   - TRAN: a transition. OMF segments next to a transition both run through it: a transition
//     of length L that starts at t covers [t, t + L) of the segment before it (which ends at
//     t + L) and of the one after it (which starts at t). Items keep these OMF lengths, so a
//     track's items overlap at transitions and the track length is the sum of the segment
//     lengths minus the transition lengths.
//   - NEST: the value of its last slot; a scope reference (SREF) inside it stands for the slot
//     it names (RelativeScope 0 = this nest, RelativeSlot 1 = the slot before).
//   - EFFE: a level or pan effect ("omfi:effect:MonoAudioGain", "StereoAudioGain",
//     "MonoAudioPan", "StereoAudioPan") becomes the gain/pan of the clips of its input (ArgID -1);
//     its level is ArgID 1 (a CVAL constant or a VVAL envelope), with a further envelope at
//     ArgID 2 when present. Any other effect with an input (its BypassOverride, the definition's
//     Bypass, or ArgID -1) plays that input and is named in the items' notes; one without an
//     input becomes a gap whose note names the effect.
//   - SLCT: its selected segment. Anything else (TCCP, ECCP, CVAL ...) becomes a gap whose note
//     names its class.
//   Depth and item counts are bounded, cycles are not followed, and a structure that cannot be
//   read exactly is listed in TimelineView::problems; a malformed file never makes this throw.
//
// Units
//   Positions and lengths are given in edit units of the track (its slot's EditRate) and in
//   samples at TimelineView::sampleRate, converted exactly and rounded down at both ends of an
//   item (so adjacent items stay adjacent). For files whose sound tracks run at the sample rate
//   (what our writer produces) the two are equal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "omfread/omf_file.h"

namespace omfread {

// One point of an automation curve: time in edit units from the start of the item it belongs
// to (may lie outside the item when one effect wraps several clips), value as stored
// (level: 1.0 is unity; pan: 0 left, 0.5 centre, 1 right).
struct AutomationPoint {
    double time = 0;
    double value = 0;
    friend bool operator==(const AutomationPoint&, const AutomationPoint&) = default;
};

// A level or a pan position: a constant, an envelope, both or neither.
struct Automation {
    std::optional<double> constant;      // the effect's constant value (a CVAL)
    std::vector<AutomationPoint> points; // the effect's varying value (a VVAL), in time order
    bool empty() const { return !constant && points.empty(); }
};

// One locator of a media descriptor: its class and its text.
struct MediaLocator {
    std::string kind; // "DOSL", "WINL", "UNXL" (paths), "NETL" (URL), "MACL" (file name),
                      // "TXTL" (a hint for people, not a path)
    std::string text;
    friend bool operator==(const MediaLocator&, const MediaLocator&) = default;
};

// Where a clip's samples are: the file mob at the end of its mob chain and that mob's media.
struct ClipMedia {
    Object fileMob; // the source mob with the media file descriptor
    MobId fileMobId;
    std::string fileMobName;
    uint32_t fileTrackId = 0;    // slot of the file mob the clip plays
    uint32_t channel = 1;        // 1-based channel within the media (the slot's PhysicalTrack)
    uint32_t channelCount = 0;   // channels of the media stream or summary (0: unknown)
    std::string descriptorClass; // "AIFD", "WAVD", ...
    std::optional<bool> isOmfi;  // MDFL:IsOMFI
    Rational sampleRate;         // MDFL:SampleRate
    std::optional<int64_t> lengthSamples; // MDFL:Length (sample frames)
    int64_t startSamples = 0; // first media frame the clip plays (as stored, before any fade)
    const MediaDataInfo* embedded = nullptr; // the media data in this file, when there is one
    // (points into the OmfFile: valid while it is open)
    std::vector<MediaLocator> locators; // the descriptor's locators, in stored order
};

enum class ItemKind { Clip, Gap, Transition };

// What a transition joins, read from its neighbours on the flattened track.
enum class TransitionShape {
    Crossfade, // a clip on both sides
    FadeIn,    // silence (a gap or the track start) before, a clip after
    FadeOut,   // a clip before, silence after
    Other,     // anything else (e.g. between two gaps)
};

struct TimelineItem {
    ItemKind kind = ItemKind::Gap;
    int64_t start = 0;  // edit units from the track start
    int64_t length = 0; // edit units
    int64_t startSamples = 0;
    int64_t lengthSamples = 0;
    Object component; // the SCLP, FILL or TRAN (for a gap standing for another segment: that one)
    // Clip: the name of the mob the clip references (the master mob), else of the file mob.
    std::string name;
    // How the item was read: effects other than level and pan it plays through, what a gap
    // stands for, why a clip has no media.
    std::vector<std::string> notes;

    // ---- clips ----
    MobId sourceId; // as stored in the SCLP
    uint32_t sourceTrackId = 0;
    int64_t sourceStart = 0;        // edit units of the referenced slot
    std::optional<ClipMedia> media; // unset when the chain does not reach a file mob
    int64_t fadeInLength = 0;       // SCLP fades (edit units of the track), 0 when absent
    int64_t fadeOutLength = 0;
    int fadeInType = 0; // FadeType: 0 none, 1 linear amplitude, 2 linear power, 3 dB
    int fadeOutType = 0;
    Automation gain; // level (1.0 is unity)
    Automation pan;  // 0 left .. 1 right

    // ---- transitions ----
    int64_t cutPoint = 0;  // from the transition's start (edit units)
    std::string effectId;  // e.g. "omfi:effect:SimpleMonoAudioDissolve"
    bool dissolve = false; // an audio dissolve (the effect ID names one)
    TransitionShape shape = TransitionShape::Other;
};

struct TimelineTrack {
    Object slot;
    std::string name;                      // TRKD:TrackName ("" when none)
    std::optional<uint32_t> trackId;       // TRKD:TrackID
    std::optional<uint32_t> physicalTrack; // TRKD:PhysicalTrack
    Rational editRate;                     // MSLT:EditRate
    std::string dataKind;                  // of the slot's segment
    int64_t length = 0;                    // the segment's length (edit units)
    int64_t lengthSamples = 0;
    std::vector<TimelineItem> items; // in play order
};

struct TimecodeInfo {
    int64_t start = 0; // frames since 00:00:00:00
    uint32_t fps = 0;  // whole frames per second (30 for 29.97)
    bool drop = false;
    Rational editRate; // of the timecode slot
};

struct TimelineView {
    Object mob;
    std::string name;
    MobId mobId;
    std::vector<TimelineTrack> tracks; // audio tracks in slot order
    std::optional<TimecodeInfo> timecode;
    // The rate of the samples fields: the sample rate of the first clip's media; when no clip
    // resolves, the edit rate of the first audio track when it is a whole number of at least
    // 1000 per second, else 48000/1.
    Rational sampleRate;
    int64_t lengthSamples = 0; // the longest track
    std::vector<std::string> problems;
};

// Every composition mob of the file (HEAD:Mobs order), primary mobs first.
std::vector<TimelineView> ReadTimelines(const OmfFile& file);
// One composition mob (any mob is accepted; its sound slots are read).
TimelineView ReadTimeline(const OmfFile& file, const Object& compositionMob);

// "Clip", "Gap", "Transition"; "crossfade", "fade-in", "fade-out", "other".
const char* ItemKindName(ItemKind kind);
const char* TransitionShapeName(TransitionShape shape);

} // namespace omfread
