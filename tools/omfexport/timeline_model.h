#pragma once
// The timeline as read from an OpenTimelineIO file, before any sample rate is chosen: audio
// tracks in output order, each a list of clips at exact positions (seconds from the timeline
// start), with their fades, media and levels. Nested stacks are already flattened into tracks of
// their own here; gaps are the space between clips.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exact_time.h"

namespace omfexport {

struct MediaRef {
    enum class Kind { External, Missing, Generator, Unsupported };
    Kind kind = Kind::Missing;
    std::string url;    // target_url as written (External)
    std::string schema; // OTIO_SCHEMA of the reference
    // available_range (start, duration): the media time of its first sample and its length.
    std::optional<std::pair<Rat, Rat>> available;
};

// A time written with a fractional value, which must land exactly on a sample.
struct ExactTime {
    Rat seconds;
    std::string place;
};

struct ClipModel {
    std::string name;
    std::string place; // where it is in the file, for messages
    std::string trackName;
    Rat start; // on the timeline
    Rat duration;
    Rat sourceStart; // media time of the clip's first frame
    // An incoming transition spans [start - fadeInBefore, start + fadeInAfter); an outgoing one
    // [end - fadeOutBefore, end + fadeOutAfter). Zero when there is none.
    Rat fadeInBefore, fadeInAfter, fadeOutBefore, fadeOutAfter;
    MediaRef media;
    double gain = 1.0;         // linear multiplier
    std::optional<double> pan; // 0 left, 0.5 centre, 1 right
    // Gain automation: (seconds from the clip's start, linear gain), in time order.
    std::vector<std::pair<double, double>> envelope;
    std::string reel;

    Rat End() const { return start + duration; }
};

struct TrackModel {
    std::string name;
    std::string place;
    double gain = 1.0;
    std::optional<double> pan;
    std::vector<ClipModel> clips; // in timeline order, not overlapping except through fades
};

struct TimelineModel {
    std::string name;
    std::optional<Rat> globalStart;     // global_start_time in seconds
    std::optional<Rat> globalStartRate; // and its rate
    std::optional<Rat> firstClipRate;   // rate of the first clip's source_range
    std::vector<TrackModel> tracks;
    std::vector<std::string> notes;    // what was left out, said once each
    std::vector<ExactTime> exactTimes; // checked once the sample rate is known
};

} // namespace omfexport
