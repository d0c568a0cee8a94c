/*
 * Turns a composition's TimelineView into an OpenTimelineIO JSON document. TimelineToOtio builds
 * the Timeline and its Stack and passes each track to one Converter. The Converter walks a track's
 * items in order: transitions become Transition.1 objects, and the segments on either side are
 * trimmed so that they meet at the transition's cut point. Clips get a media reference taken from
 * the options' URL map first, then from the descriptor's locators, and otherwise a
 * MissingReference. Problems found while converting go to the optional notes vector, and the
 * view's own problems are put in front of them at the end.
 */
#include "otio_export.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace omfdump {
namespace {

using nlohmann::json;
using omfread::ItemKind;
using omfread::Rational;
using omfread::TimelineItem;
using omfread::TimelineTrack;

// Returns 0 when either part is zero or negative, so callers test for a positive rate instead of
// dividing by zero; 48000/1 gives 48000.0.
double RateOf(const Rational& r) {
    return r.num > 0 && r.den > 0 ? static_cast<double>(r.num) / r.den : 0.0;
}

json Time(double value, double rate) {
    return json{{"OTIO_SCHEMA", "RationalTime.1"}, {"rate", rate}, {"value", value}};
}

json Range(double start, double duration, double rate) {
    return json{{"OTIO_SCHEMA", "TimeRange.1"},
                {"duration", Time(duration, rate)},
                {"start_time", Time(start, rate)}};
}

// The fields every OpenTimelineIO item carries.
json Item(const char* schema, const std::string& name) {
    // Each item starts with an empty metadata object, so callers can assign metadata["omfexport"]
    // without creating it first.
    return json{{"OTIO_SCHEMA", schema},    {"metadata", json::object()}, {"name", name},
                {"effects", json::array()}, {"markers", json::array()},   {"enabled", true}};
}

// A drive letter, a colon and then a slash or backslash: "D:\media" and "d:/x" match; "D:media"
// and "C:" (under three characters) do not.
bool IsWindowsPath(const std::string& s) {
    return s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' &&
           (s[2] == '\\' || s[2] == '/');
}

// Shifts each point by `shift` edit units and then converts it to seconds: with shift -960 and
// rate 48000, a point at 1440 becomes [0.01, value].
json Envelope(const std::vector<omfread::AutomationPoint>& points, double shift, double rate) {
    json out = json::array();
    for (const auto& p : points)
        out.push_back(json::array({(p.time + shift) / rate, p.value}));
    return out;
}

// Converts one track at a time. trackName_ is set at the start of each Track call and prefixes
// that track's notes; a null notes pointer silently drops them.
class Converter {
  public:
    Converter(const OtioOptions& options, std::vector<std::string>* notes)
        : options_(options), notes_(notes) {}

    json Track(const TimelineTrack& track);

  private:
    json Clip(const TimelineItem& item, int64_t head, int64_t duration, double rate);
    json MediaReference(const TimelineItem& item);
    void Note(const std::string& text) {
        if (notes_ != nullptr)
            notes_->push_back(text);
    }

    // Held by reference, so the OtioOptions must outlive the converter, as it does inside
    // TimelineToOtio.
    const OtioOptions& options_;
    std::vector<std::string>* notes_;
    std::string trackName_;
};

json Converter::Track(const TimelineTrack& track) {
    // An unnamed track with an ID is called "Track 3" for ID 3; a track with neither a name nor an
    // ID keeps the empty name.
    trackName_ = track.name.empty() && track.trackId ? "Track " + std::to_string(*track.trackId)
                                                     : track.name;
    json t = Item("Track.1", trackName_);
    t["kind"] = "Audio";
    t["source_range"] = nullptr;
    json ours = json::object();
    if (track.trackId)
        ours["track_id"] = *track.trackId;
    if (track.physicalTrack)
        ours["physical_track"] = *track.physicalTrack;
    if (!ours.empty())
        t["metadata"]["omfexport"] = ours;
    double rate = RateOf(track.editRate);
    // With an unusable edit rate every time is written in raw edit units at rate 1, and a note
    // says so.
    if (rate <= 0) {
        Note(trackName_ + ": no valid edit rate (" + track.editRate.ToString() +
             "); times are given in edit units at rate 1");
        rate = 1;
    }
    json children = json::array();
    const std::vector<TimelineItem>& items = track.items;
    for (size_t i = 0; i < items.size(); ++i) {
        const TimelineItem& item = items[i];
        // OTIO offsets are measured from the cut: a transition of length 100 with cutPoint 30 gets
        // in_offset 30 and out_offset 70.
        if (item.kind == ItemKind::Transition) {
            json tr =
                json{{"OTIO_SCHEMA", "Transition.1"},
                     {"metadata",
                      {{"omfexport", {{"effect", item.effectId}, {"cut_point", item.cutPoint}}}}},
                     {"name", item.dissolve ? "Dissolve" : item.effectId},
                     {"in_offset", Time(static_cast<double>(item.cutPoint), rate)},
                     {"out_offset", Time(static_cast<double>(item.length - item.cutPoint), rate)},
                     {"transition_type", item.dissolve ? "SMPTE_Dissolve" : "Custom_Transition"}};
            children.push_back(std::move(tr));
            continue;
        }
        // The item plays from the cut of the transition before it to the cut of the one after.
        const int64_t head =
            i > 0 && items[i - 1].kind == ItemKind::Transition ? items[i - 1].cutPoint : 0;
        const int64_t tail = i + 1 < items.size() && items[i + 1].kind == ItemKind::Transition
                                 ? items[i + 1].length - items[i + 1].cutPoint
                                 : 0;
        int64_t duration = item.length - head - tail;
        // Overlapping transitions can take more than the item's length; the item is then kept at
        // zero length so the children still line up.
        if (duration < 0) {
            Note(trackName_ + ": an item at " + std::to_string(item.start) +
                 " is shorter than the transitions around it; shown with no length");
            duration = 0;
        }
        if (item.kind == ItemKind::Clip) {
            children.push_back(Clip(item, head, duration, rate));
            continue;
        }
        // Every item that is neither a clip nor a transition becomes a Gap; its notes are kept in
        // metadata.
        json gap = Item("Gap.1", "");
        gap["source_range"] = Range(0, static_cast<double>(duration), rate);
        if (!item.notes.empty())
            gap["metadata"]["omfexport"] = {{"notes", item.notes}};
        children.push_back(std::move(gap));
    }
    t["children"] = std::move(children);
    return t;
}

json Converter::Clip(const TimelineItem& item, int64_t head, int64_t duration, double rate) {
    json clip = Item("Clip.2", item.name);
    // Media time of the first audible sample, at the track's rate.
    double start = static_cast<double>(item.sourceStart + head);
    if (item.media) {
        const double mediaRate = RateOf(item.media->sampleRate);
        if (mediaRate > 0)
            start = static_cast<double>(item.media->startSamples) * rate / mediaRate +
                    static_cast<double>(head);
    }
    clip["source_range"] = Range(start, static_cast<double>(duration), rate);
    clip["media_references"] = {{"DEFAULT_MEDIA", MediaReference(item)}};
    clip["active_media_reference_key"] = "DEFAULT_MEDIA";

    json ours = json::object();
    // Envelope times count from the untrimmed OMF start. Subtracting head makes them count from
    // the trimmed clip's first audible sample instead.
    const double shift = static_cast<double>(-head); // envelope times count from the OMF start
    if (item.gain.constant)
        ours["gain"] = *item.gain.constant;
    if (!item.gain.points.empty())
        ours["gain_envelope"] = Envelope(item.gain.points, shift, rate);
    if (item.pan.constant)
        ours["pan"] = *item.pan.constant;
    if (!item.pan.points.empty())
        ours["pan_envelope"] = Envelope(item.pan.points, shift, rate);
    // Fade lengths are in edit units; dividing by the rate gives seconds, so 12000 at 48000 is
    // 0.25.
    if (item.fadeInLength > 0)
        ours["fade_in"] = static_cast<double>(item.fadeInLength) / rate;
    if (item.fadeOutLength > 0)
        ours["fade_out"] = static_cast<double>(item.fadeOutLength) / rate;
    // The channel is only worth recording when the media has several channels to choose from.
    if (item.media && item.media->channelCount > 1)
        ours["channel"] = item.media->channel;
    if (!item.notes.empty())
        ours["notes"] = item.notes;
    if (!ours.empty())
        clip["metadata"]["omfexport"] = std::move(ours);
    return clip;
}

json Converter::MediaReference(const TimelineItem& item) {
    // A clip with no media at all gets a MissingReference named after the clip, with no available
    // range.
    if (!item.media) {
        json missing{{"OTIO_SCHEMA", "MissingReference.1"},
                     {"metadata", json::object()},
                     {"name", item.name},
                     {"available_range", nullptr}};
        return missing;
    }
    const omfread::ClipMedia& media = *item.media;
    json available = nullptr;
    const double mediaRate = RateOf(media.sampleRate);
    // The available range is given in the media's own sample rate, and only when the length is
    // known and positive.
    if (mediaRate > 0 && media.lengthSamples && *media.lengthSamples > 0)
        available = Range(0, static_cast<double>(*media.lengthSamples), mediaRate);

    std::string url;
    // The lookup order is the explicit map first, then the locators, and the locators only for
    // media that is not embedded. The first locator that gives a non-empty URL wins.
    const auto given = options_.mediaUrls.find(media.fileMobId.ToString());
    if (given != options_.mediaUrls.end()) {
        url = given->second;
    } else if (media.embedded == nullptr) {
        for (const omfread::MediaLocator& locator : media.locators) {
            url = LocatorUrl(locator);
            if (!url.empty())
                break;
        }
    }
    // Embedded media that was not extracted is marked in metadata, so a reader can tell it apart
    // from media that has no locator.
    if (url.empty()) {
        json missing{{"OTIO_SCHEMA", "MissingReference.1"},
                     {"metadata", json::object()},
                     {"name", media.fileMobName},
                     {"available_range", available}};
        if (media.embedded != nullptr)
            missing["metadata"]["omfexport"] = {{"embedded", true},
                                                {"file_mob", media.fileMobName},
                                                {"mob_id", media.fileMobId.ToString()}};
        return missing;
    }
    return json{{"OTIO_SCHEMA", "ExternalReference.1"},
                {"metadata", json::object()},
                {"name", media.fileMobName},
                {"available_range", available},
                {"target_url", url}};
}

} // namespace

std::string FileUrl(const std::string& absolutePath) {
    std::string url = "file://";
    if (!absolutePath.empty() && absolutePath[0] != '/')
        url += '/';
    for (const unsigned char c : absolutePath) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            char escaped[4];
            // Four bytes hold "%XX" plus the terminating NUL.
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

std::string LocatorUrl(const omfread::MediaLocator& locator) {
    // A TXTL locator, or one with empty text, gives "", which MediaReference treats as no URL.
    if (locator.kind == "TXTL" || locator.text.empty())
        return {};
    const std::string& text = locator.text;
    // Any text that contains "://" is taken to be a URL already and is returned unchanged.
    if (text.find("://") != std::string::npos)
        return text;
    if (IsWindowsPath(text)) {
        std::string path = text;
        std::replace(path.begin(), path.end(), '\\', '/');
        return FileUrl(path); // "file:///D%3A/media/a.wav"
    }
    // The text is non-empty here, because empty text returned earlier; anything that is neither
    // absolute nor a Windows path is returned as a relative path.
    if (text[0] == '/')
        return FileUrl(text);
    return text;
}

nlohmann::json TimelineToOtio(const omfread::TimelineView& view, const OtioOptions& options,
                              std::vector<std::string>* notes) {
    // A fresh converter is made for each call, so no track name carries over from one document to
    // the next.
    Converter converter(options, notes);
    json stack = Item("Stack.1", "tracks");
    stack["source_range"] = nullptr;
    json tracks = json::array();
    for (const TimelineTrack& track : view.tracks)
        tracks.push_back(converter.Track(track));
    stack["children"] = std::move(tracks);

    json timeline{{"OTIO_SCHEMA", "Timeline.1"}, {"name", view.name}};
    json ours{{"composition_mob_id", view.mobId.ToString()},
              {"sample_rate", RateOf(view.sampleRate)}};
    if (!view.problems.empty())
        ours["problems"] = view.problems;
    timeline["metadata"] = {{"omfexport", ours}};
    // With no timecode, or one whose edit rate is not positive, global_start_time is null rather
    // than a time at rate 0.
    if (view.timecode && RateOf(view.timecode->editRate) > 0)
        timeline["global_start_time"] =
            Time(static_cast<double>(view.timecode->start), RateOf(view.timecode->editRate));
    else
        timeline["global_start_time"] = nullptr;
    timeline["tracks"] = std::move(stack);
    // The view's problems are inserted at the front, so they come before the per-track notes the
    // converter added.
    if (notes != nullptr)
        notes->insert(notes->begin(), view.problems.begin(), view.problems.end());
    return timeline;
}

} // namespace omfdump
