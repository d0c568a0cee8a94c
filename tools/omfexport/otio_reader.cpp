/*
 * Parses OpenTimelineIO JSON text into a TimelineModel. ReadOtio parses the text and hands the
 * root to a Reader, which walks the timeline's Stack of tracks. ReadTrackItems reads each audio
 * track into clips placed in that track's own time. Nested stacks and tracks become extra tracks,
 * cut to their source_range and moved to where they sit, and transitions become fade lengths on
 * the clips beside them. Every refusal is thrown as InputError with a place such as track 2
 * "Music", item 3; things left out go to model_.notes instead.
 */
#include "otio_reader.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace omfexport {
namespace {

using nlohmann::json;

// Example: place "track 1" and what "negative in_offset" give "track 1: negative in_offset". An
// empty place gives the text alone.
[[noreturn]] void Fail(const std::string& place, const std::string& what) {
    throw InputError(place.empty() ? what : place + ": " + what);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Returns empty for anything that is not an object or has no string OTIO_SCHEMA, so callers can
// compare without checking types.
std::string SchemaOf(const json& object) {
    if (!object.is_object()) {
        return "";
    }
    const auto it = object.find("OTIO_SCHEMA");
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// "Clip.2" -> "Clip".
std::string SchemaName(const std::string& schema) {
    // A schema without a dot is returned whole, and an empty one stays empty.
    return schema.substr(0, schema.find('.'));
}

// A missing or non-string field reads as empty text.
std::string TextField(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

class Reader {
  public:
    explicit Reader(TimelineModel& model) : model_(model) {}

    void ReadTimeline(const json& root) {
        const std::string schema = SchemaOf(root);
        if (schema.empty()) {
            Fail("", "not an OpenTimelineIO file (no OTIO_SCHEMA at the top)");
        }
        // The timeline's version must be exactly 1. Stacks, tracks and items below are matched by
        // schema name alone, whatever their version.
        if (schema != "Timeline.1") {
            Fail("", "the file holds a " + schema + ", not a Timeline.1");
        }
        model_.name = TextField(root, "name");
        // A null global_start_time counts as absent. The rate read afterwards is known to be a
        // number, since Time would have refused it otherwise.
        if (const auto it = root.find("global_start_time"); it != root.end() && !it->is_null()) {
            const TimeValue start = Time(*it, "timeline", "global_start_time");
            model_.globalStart = start.seconds;
            model_.globalStartRate = RateFromDouble(it->at("rate").get<double>());
        }
        const json& stack = Field(root, "timeline", "tracks");
        if (SchemaName(SchemaOf(stack)) != "Stack") {
            Fail("timeline", "\"tracks\" is not a Stack.1");
        }
        // audio counts only audio tracks and supplies default names, while index counts every
        // track for the place text. Example: with a video track first, the first unnamed audio
        // track is "track 2" and is named "Audio 1".
        int audio = 0;
        int index = 0;
        for (const json& child : Children(stack, "timeline")) {
            ++index;
            const std::string place = "track " + std::to_string(index);
            if (SchemaName(SchemaOf(child)) != "Track") {
                Fail(place, "a " + Describe(child) + " where a Track.1 was expected");
            }
            const std::string kind = TextField(child, "kind");
            if (kind != "Audio") {
                model_.notes.push_back(place + " (" + (kind.empty() ? "no kind" : kind) +
                                       ") left out: only audio tracks are exported");
                continue;
            }
            // The counter advances before the enabled check, so a disabled audio track still uses
            // up a default name number.
            ++audio;
            std::string name = TextField(child, "name");
            if (name.empty()) {
                name = "Audio " + std::to_string(audio);
            }
            if (child.contains("enabled") && child["enabled"].is_boolean() &&
                !child["enabled"].get<bool>()) {
                model_.notes.push_back(place + " " + Quoted(name) + " is disabled; left out");
                continue;
            }
            ReadTopTrack(child, name, place + " " + Quoted(name));
        }
    }

  private:
    const json& Field(const json& object, const std::string& place, const char* key) {
        const auto it = object.find(key);
        // A null field counts as missing.
        if (it == object.end() || it->is_null()) {
            Fail(place, std::string("missing field \"") + key + "\"");
        }
        return *it;
    }

    const json& Children(const json& object, const std::string& place) {
        const json& children = Field(object, place, "children");
        if (!children.is_array()) {
            Fail(place, "\"children\" is not a list");
        }
        return children;
    }

    std::string Describe(const json& object) {
        const std::string schema = SchemaOf(object);
        return schema.empty() ? std::string("value without OTIO_SCHEMA") : schema;
    }

    // Converts the value with TimeFromValueAndRate. A time that is not a whole number of its units
    // is also recorded in model_.exactTimes, together with where it was found.
    TimeValue Time(const json& time, const std::string& place, const char* what) {
        if (!time.is_object() || !time.contains("value") || !time.contains("rate") ||
            !time["value"].is_number() || !time["rate"].is_number()) {
            Fail(place, std::string(what) + " is not a RationalTime with a value and a rate");
        }
        const double value = time["value"].get<double>();
        const double rate = time["rate"].get<double>();
        const std::optional<TimeValue> t = TimeFromValueAndRate(value, rate);
        if (!t) {
            Fail(place, std::string(what) + " has an unusable value or rate");
        }
        if (!t->whole) {
            model_.exactTimes.push_back({t->seconds, place + ", " + what});
        }
        return *t;
    }

    // source_range (or, when absent, the fallback range) as start and duration.
    std::pair<Rat, Rat> Range(const json& range, const std::string& place, const char* what) {
        if (!range.is_object()) {
            Fail(place, std::string(what) + " is not a TimeRange");
        }
        // Only the duration has to be non-negative; a negative start_time is accepted.
        const Rat start = Time(Field(range, place, "start_time"), place, "start_time").seconds;
        const Rat duration = Time(Field(range, place, "duration"), place, "duration").seconds;
        if (duration.IsNegative()) {
            Fail(place, "negative duration (" + SecondsText(duration) + " s)");
        }
        return {start, duration};
    }

    struct Metadata {
        std::optional<double> gain, pan;
        std::vector<std::pair<double, double>> envelope;
        std::string reel;
    };

    double Number(const json& value, const std::string& place, const std::string& key) {
        if (!value.is_number()) {
            Fail(place, "metadata omfexport." + key + " is not a number");
        }
        return value.get<double>();
    }

    // The keys of the "omfexport" metadata namespace; any other metadata is ignored.
    Metadata ReadMetadata(const json& object, const std::string& place) {
        Metadata m;
        const auto md = object.find("metadata");
        if (md == object.end() || !md->is_object()) {
            return m;
        }
        const auto ours = md->find("omfexport");
        if (ours == md->end() || !ours->is_object()) {
            return m;
        }
        std::optional<double> gainDb;
        // All keys are read first and combined afterwards, so "gain" beats "gain_db" whatever
        // order they come in.
        for (const auto& [key, value] : ours->items()) {
            if (key == "gain") {
                m.gain = Number(value, place, key);
            } else if (key == "gain_db") {
                // Decibels become a linear level. -6 dB gives about 0.501 and +6 dB about 1.995,
                // inside the 1.998 limit. +7 dB gives about 2.239 and is refused below.
                gainDb = std::pow(10.0, Number(value, place, key) / 20.0);
            } else if (key == "pan") {
                m.pan = Number(value, place, key);
            } else if (key == "reel" && value.is_string()) {
                m.reel = value.get<std::string>();
            } else if (key == "gain_envelope") {
                if (!value.is_array()) {
                    Fail(place, "metadata omfexport.gain_envelope is not a list");
                }
                for (const json& point : value) {
                    if (!point.is_array() || point.size() != 2 || !point[0].is_number() ||
                        !point[1].is_number()) {
                        Fail(place, "metadata omfexport.gain_envelope holds a point that is not "
                                    "[seconds, gain]");
                    }
                    m.envelope.emplace_back(point[0].get<double>(), point[1].get<double>());
                }
            }
        }
        if (!m.gain) {
            m.gain = gainDb; // "gain" wins when both are given
        }
        CheckLevel(m.gain, place, "gain", 0.0, 1.998);
        CheckLevel(m.pan, place, "pan", 0.0, 1.0);
        // Envelope levels share the gain limits. Their times only have to be finite, so here they
        // may be negative or out of order.
        for (const auto& [t, g] : m.envelope) {
            CheckLevel(g, place, "gain_envelope value", 0.0, 1.998);
            if (!std::isfinite(t)) {
                Fail(place, "metadata omfexport.gain_envelope has a time that is not finite");
            }
        }
        return m;
    }

    void CheckLevel(std::optional<double> v, const std::string& place, const char* key, double lo,
                    double hi) {
        if (v && (!std::isfinite(*v) || *v < lo || *v > hi)) {
            char range[64];
            // Example message: track 1 "A": metadata omfexport.pan 1.5 is outside 0 to 1.
            std::snprintf(range, sizeof range, " %g is outside %g to %g", *v, lo, hi);
            Fail(place, std::string("metadata omfexport.") + key + range);
        }
    }

    MediaRef ReadMedia(const json& clip, const std::string& place) {
        const json* ref = nullptr;
        // The media_references map and its active_media_reference_key are read first, and an empty
        // key selects DEFAULT_MEDIA. A single media_reference is read only when that map is
        // absent, not an object or empty.
        if (const auto refs = clip.find("media_references");
            refs != clip.end() && refs->is_object() && !refs->empty()) {
            const std::string key = TextField(clip, "active_media_reference_key");
            const auto it = refs->find(key.empty() ? std::string("DEFAULT_MEDIA") : key);
            if (it == refs->end()) {
                Fail(place, "active_media_reference_key " + Quoted(key) +
                                " names no entry of media_references");
            }
            ref = &*it;
        } else if (const auto one = clip.find("media_reference");
                   one != clip.end() && !one->is_null()) {
            ref = &*one;
        }
        MediaRef media;
        // A clip with no reference at all gets schema "none" and the default kind; it is not
        // refused here.
        if (ref == nullptr) {
            media.schema = "none";
            return media;
        }
        media.schema = SchemaOf(*ref);
        const std::string name = SchemaName(media.schema);
        if (name == "ExternalReference") {
            media.kind = MediaRef::Kind::External;
            const json& url = Field(*ref, place + ", media reference", "target_url");
            if (!url.is_string() || url.get<std::string>().empty()) {
                Fail(place, "the media reference's target_url is empty");
            }
            media.url = url.get<std::string>();
        } else if (name == "MissingReference") {
            media.kind = MediaRef::Kind::Missing;
        } else if (name == "GeneratorReference") {
            media.kind = MediaRef::Kind::Generator;
        } else {
            // An unknown reference schema is kept as Unsupported rather than refused here.
            media.kind = MediaRef::Kind::Unsupported;
        }
        // available_range is read for every kind of reference. It serves as the clip's range when
        // the clip has no source_range.
        if (const auto range = ref->find("available_range");
            range != ref->end() && !range->is_null()) {
            media.available = Range(*range, place + ", available_range", "available_range");
        }
        return media;
    }

    void CheckEffects(const json& item, const std::string& place, const std::string& name) {
        const auto effects = item.find("effects");
        if (effects == item.end() || !effects->is_array()) {
            return;
        }
        for (const json& effect : *effects) {
            const std::string schema = SchemaName(SchemaOf(effect));
            // Only time warps refuse the input; other effects pass without a note.
            if (schema == "LinearTimeWarp" || schema == "FreezeFrame") {
                Fail(place, "clip " + Quoted(name) + " has a time-warp effect (" +
                                SchemaOf(effect) + "); speed changes cannot be exported");
            }
        }
    }

    // A parsed track in its own time: clips at positions from the track's start, the tracks of
    // stacks nested in it, and its length.
    struct Parsed {
        TrackModel track;
        std::vector<TrackModel> nested;
        Rat length;
    };

    Parsed ReadTrackItems(const json& track, const std::string& name, const std::string& place) {
        Parsed p;
        p.track.name = name;
        p.track.place = place;
        const Metadata md = ReadMetadata(track, place);
        p.track.gain = md.gain.value_or(1.0);
        p.track.pan = md.pan;
        // position is where the next item starts in track time: the sum of the durations of the
        // gaps, clips and nested items before it. Transitions add nothing.
        Rat position;
        // The clip just before the current item, when the item before is a clip.
        ClipModel* previousClip = nullptr;
        // A transition waits here for the clip after it, which receives the fade-in.
        const json* pendingTransition = nullptr;
        std::string pendingPlace;
        int index = 0;
        for (const json& item : Children(track, place)) {
            ++index;
            const std::string schema = SchemaOf(item);
            const std::string kind = SchemaName(schema);
            const std::string itemPlace = place + ", item " + std::to_string(index);
            // Example: clip A at 0 lasting 2 s, a dissolve with in 0.5 and out 0.75, then clip B.
            // A gets fadeOutBefore 0.5 and fadeOutAfter 0.75. B gets fadeInBefore 0.5 and
            // fadeInAfter 0.75, each capped by the clip's duration or, for B's before part, by its
            // position.
            if (kind == "Transition") {
                const Rat in = Offset(item, itemPlace, "in_offset");
                const Rat out = Offset(item, itemPlace, "out_offset");
                const std::string type = TextField(item, "transition_type");
                if (type != "SMPTE_Dissolve") {
                    Note("transition type " + Quoted(type) + " written as a dissolve (" +
                         itemPlace + ")");
                }
                if (previousClip != nullptr) {
                    // The part of the fade before the cut cannot be longer than the clip that ends
                    // at the cut.
                    previousClip->fadeOutBefore = Min(in, previousClip->duration);
                    previousClip->fadeOutAfter = out;
                }
                pendingTransition = &item;
                pendingPlace = itemPlace;
                continue;
            }
            // enabled counts as true when it is absent or not a boolean.
            const bool enabled = !item.contains("enabled") || !item["enabled"].is_boolean() ||
                                 item["enabled"].get<bool>();
            // Gaps and disabled clips only move position. They drop any pending transition and
            // unlink the previous clip, so a transition beside a gap fades only the clip on its
            // other side.
            if (kind == "Gap" || ((kind == "Clip") && !enabled)) {
                const Rat duration =
                    Range(Field(item, itemPlace, "source_range"), itemPlace, "source_range").second;
                if (!enabled) {
                    Note("disabled clip " + Quoted(TextField(item, "name")) + " left out (" +
                         itemPlace + ")");
                }
                position = position + duration;
                previousClip = nullptr;
                pendingTransition = nullptr;
                continue;
            }
            if (kind == "Clip") {
                ClipModel clip;
                clip.name = TextField(item, "name");
                clip.place = itemPlace + ", clip " + Quoted(clip.name);
                clip.trackName = name;
                CheckEffects(item, itemPlace, clip.name);
                clip.media = ReadMedia(item, clip.place);
                std::pair<Rat, Rat> range;
                if (const auto sr = item.find("source_range"); sr != item.end() && !sr->is_null()) {
                    range = Range(*sr, clip.place, "source_range");
                    // firstClipRate takes the duration's rate from the first clip read that has a
                    // source_range.
                    if (!model_.firstClipRate) {
                        model_.firstClipRate =
                            RateFromDouble((*sr)["duration"]["rate"].get<double>());
                    }
                } else if (clip.media.available) {
                    range = *clip.media.available;
                } else {
                    Fail(clip.place, "missing field \"source_range\" (and the media has no "
                                     "available_range)");
                }
                clip.start = position;
                clip.sourceStart = range.first;
                clip.duration = range.second;
                const Metadata cm = ReadMetadata(item, clip.place);
                clip.gain = cm.gain.value_or(1.0);
                clip.pan = cm.pan;
                clip.envelope = cm.envelope;
                clip.reel = cm.reel;
                if (pendingTransition != nullptr) {
                    const Rat in = Offset(*pendingTransition, pendingPlace, "in_offset");
                    const Rat out = Offset(*pendingTransition, pendingPlace, "out_offset");
                    // Example: a clip at 0.3 s after a dissolve with in 0.5 gets fadeInBefore 0.3.
                    clip.fadeInBefore = Min(in, position); // never before the track's start
                    clip.fadeInAfter = Min(out, clip.duration);
                    pendingTransition = nullptr;
                }
                position = position + clip.duration;
                // Zero-length clips are dropped. Clearing previousClip keeps a following
                // transition from fading the clip before them.
                if (clip.duration.IsZero()) {
                    previousClip = nullptr;
                } else {
                    p.track.clips.push_back(std::move(clip));
                    // The pointer is replaced after every push_back and used only before the next
                    // one, so vector growth cannot leave it pointing at moved storage when it is
                    // read.
                    previousClip = &p.track.clips.back();
                }
                continue;
            }
            if (kind == "Stack" || kind == "Track") {
                const std::string stackName = TextField(item, "name");
                const std::string stackPlace =
                    itemPlace + " (" + kind + " " + Quoted(stackName) + ")";
                // Inner tracks are read in their own time, starting at 0, and are moved into place
                // below.
                std::vector<Parsed> inner;
                Rat natural;
                if (kind == "Stack") {
                    int k = 0;
                    for (const json& child : Children(item, stackPlace)) {
                        ++k;
                        const std::string childPlace = stackPlace + ", track " + std::to_string(k);
                        if (SchemaName(SchemaOf(child)) != "Track") {
                            Fail(childPlace,
                                 "a " + Describe(child) + " where a Track.1 was expected");
                        }
                        if (TextField(child, "kind") != "Audio") {
                            Note(childPlace + " left out: only audio tracks are exported");
                            continue;
                        }
                        std::string childName = TextField(child, "name");
                        if (childName.empty()) {
                            // Example: unnamed child 2 of an unnamed stack on track "Music" is
                            // named "Music 2".
                            childName =
                                (stackName.empty() ? name : stackName) + " " + std::to_string(k);
                        }
                        inner.push_back(ReadTrackItems(child, childName, childPlace));
                        // A stack is as long as its longest audio child.
                        natural = Max(natural, inner.back().length);
                    }
                } else {
                    inner.push_back(ReadTrackItems(
                        item, stackName.empty() ? name + " nested" : stackName, stackPlace));
                    natural = inner.back().length;
                }
                Rat from;
                Rat duration = natural;
                // Example: an item at position 10 s with a source_range starting at 2 s and
                // lasting 3 s keeps what lies in 2 to 5 s of its own time. It shifts that by 8 s,
                // so it lands at 10 to 13 s.
                if (const auto sr = item.find("source_range"); sr != item.end() && !sr->is_null()) {
                    std::tie(from, duration) = Range(*sr, stackPlace, "source_range");
                }
                for (Parsed& in : inner) {
                    CutAndShift(in.track, from, from + duration, position - from);
                    p.nested.push_back(std::move(in.track));
                    // Deeper tracks are already placed in the inner track's time, so they take the
                    // same cut and shift and are flattened into the same list.
                    for (TrackModel& deeper : in.nested) {
                        CutAndShift(deeper, from, from + duration, position - from);
                        p.nested.push_back(std::move(deeper));
                    }
                }
                position = position + duration;
                // Transitions do not reach across nested content: the clips on either side get no
                // fade from one.
                previousClip = nullptr;
                pendingTransition = nullptr;
                continue;
            }
            Fail(itemPlace, "unsupported item " + Describe(item));
        }
        p.length = position;
        // The track's own source_range selects part of its items and moves it to start at 0. Its
        // duration becomes the track's length.
        if (const auto sr = track.find("source_range"); sr != track.end() && !sr->is_null()) {
            const auto [from, duration] = Range(*sr, place, "source_range");
            CutAndShift(p.track, from, from + duration, Rat() - from);
            for (TrackModel& t : p.nested) {
                CutAndShift(t, from, from + duration, Rat() - from);
            }
            p.length = duration;
        }
        return p;
    }

    Rat Offset(const json& transition, const std::string& place, const char* key) {
        const Rat t = Time(Field(transition, place, key), place, key).seconds;
        if (t.IsNegative()) {
            Fail(place, std::string("negative ") + key);
        }
        return t;
    }

    // Keeps what lies in [from, to) of a track's own time and moves it by `shift`.
    static void CutAndShift(TrackModel& track, const Rat& from, const Rat& to, const Rat& shift) {
        std::vector<ClipModel> kept;
        for (ClipModel& c : track.clips) {
            // A clip that only touches the window, ending at from or starting at to, is dropped.
            if (c.End() <= from || c.start >= to) {
                continue;
            }
            // Example: a clip at 1 s lasting 4 s, in the window 2 to 4 s, first loses 1 s at the
            // head (start 2, sourceStart + 1, duration 3), then 1 s at the tail (duration 2). A
            // cut edge loses its fades.
            if (c.start < from) {
                const Rat cut = from - c.start;
                c.start = from;
                c.sourceStart = c.sourceStart + cut;
                c.duration = c.duration - cut;
                c.fadeInBefore = c.fadeInAfter = Rat();
            } else {
                // A fade-in's before part may not reach outside the window.
                c.fadeInBefore = Min(c.fadeInBefore, c.start - from);
            }
            if (c.End() > to) {
                c.duration = to - c.start;
                c.fadeOutBefore = c.fadeOutAfter = Rat();
            } else {
                c.fadeOutAfter = Min(c.fadeOutAfter, to - c.End());
            }
            // Fades are capped again because trimming can leave a clip shorter than its fades.
            c.fadeInAfter = Min(c.fadeInAfter, c.duration);
            c.fadeOutBefore = Min(c.fadeOutBefore, c.duration);
            c.start = c.start + shift;
            kept.push_back(std::move(c));
        }
        track.clips = std::move(kept);
    }

    // Nested tracks follow their parent in model_.tracks, in the order they were met.
    void ReadTopTrack(const json& track, const std::string& name, const std::string& place) {
        Parsed p = ReadTrackItems(track, name, place);
        model_.tracks.push_back(std::move(p.track));
        for (TrackModel& nested : p.nested) {
            model_.tracks.push_back(std::move(nested));
        }
    }

    void Note(const std::string& text) { model_.notes.push_back(text); }

    TimelineModel& model_;
};

} // namespace

// Parse errors and JSON type errors raised while reading, such as a get on the wrong type, both
// leave as InputError, so callers need to catch only that.
TimelineModel ReadOtio(const std::string& text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        throw InputError(std::string("not valid JSON: ") + e.what());
    }
    TimelineModel model;
    try {
        Reader(model).ReadTimeline(root);
    } catch (const json::exception& e) {
        // A value of the wrong type where the reader needed a certain one.
        throw InputError(std::string("unexpected value: ") + e.what());
    }
    return model;
}

TimelineModel ReadOtioFile(const std::string& path) {
    // The file is read whole, in binary mode, and parsed as one text.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw InputError("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadOtio(text.str());
}

} // namespace omfexport
