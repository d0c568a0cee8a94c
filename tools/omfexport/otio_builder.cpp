/*
 * Builds OpenTimelineIO JSON objects one schema at a time. Each function returns a plain
 * nlohmann::json value, and callers nest these values into a Timeline. Times are written as value
 * and rate, so a value of 48 at rate 24 is two seconds.
 */
#include "otio_builder.h"

namespace omfexport::otio {

json Time(double value, double rate) {
    return {{"OTIO_SCHEMA", "RationalTime.1"}, {"rate", rate}, {"value", value}};
}

json Range(double start, double duration, double rate) {
    return {{"OTIO_SCHEMA", "TimeRange.1"},
            {"start_time", Time(start, rate)},
            {"duration", Time(duration, rate)}};
}

json Gap(double duration, double rate) {
    // A gap is only a duration, so its source_range always starts at 0.
    return {{"OTIO_SCHEMA", "Gap.1"}, {"name", ""}, {"source_range", Range(0, duration, rate)}};
}

json Dissolve(double in, double out, double rate) {
    return {{"OTIO_SCHEMA", "Transition.1"},
            {"name", "Dissolve"},
            {"transition_type", "SMPTE_Dissolve"},
            {"in_offset", Time(in, rate)},
            {"out_offset", Time(out, rate)}};
}

json Clip(const std::string& name, const std::string& url, double start, double duration,
          double rate, json ours) {
    // The reference sits under the DEFAULT_MEDIA key that active_media_reference_key names. The
    // reader also falls back to that key when the active key is empty.
    json clip = {
        {"OTIO_SCHEMA", "Clip.2"},
        {"name", name},
        {"source_range", Range(start, duration, rate)},
        {"media_references",
         {{"DEFAULT_MEDIA", {{"OTIO_SCHEMA", "ExternalReference.1"}, {"target_url", url}}}}},
        {"active_media_reference_key", "DEFAULT_MEDIA"}};
    if (!ours.empty()) {
        clip["metadata"] = {{"omfexport", std::move(ours)}};
    }
    return clip;
}

json Track(const std::string& name, const std::string& kind, json children, json ours) {
    json track = {{"OTIO_SCHEMA", "Track.1"},
                  {"name", name},
                  {"kind", kind},
                  {"children", std::move(children)}};
    if (!ours.empty()) {
        track["metadata"] = {{"omfexport", std::move(ours)}};
    }
    return track;
}

json Stack(const std::string& name, json children) {
    return {{"OTIO_SCHEMA", "Stack.1"}, {"name", name}, {"children", std::move(children)}};
}

// A null globalStart is written as null, and the reader treats that as no global_start_time.
json Timeline(const std::string& name, json tracks, json globalStart) {
    return {{"OTIO_SCHEMA", "Timeline.1"},
            {"name", name},
            {"global_start_time", globalStart},
            {"tracks", Stack("tracks", std::move(tracks))}};
}

} // namespace omfexport::otio
