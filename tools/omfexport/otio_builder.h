#pragma once
// Small builders for OpenTimelineIO JSON: the demo session writes its timeline with them, and
// the tests their inputs.
#include <string>

#include <nlohmann/json.hpp>

namespace omfexport::otio {

using nlohmann::json;

json Time(double value, double rate);
json Range(double start, double duration, double rate);
json Gap(double duration, double rate);
// A dissolve: `in` before the cut, `out` after it.
json Dissolve(double in, double out, double rate);
// A Clip.2 whose active media is an ExternalReference.1 to `url`; `ours` goes to
// metadata.omfexport when not empty.
json Clip(const std::string& name, const std::string& url, double start, double duration,
          double rate, json ours = json::object());
json Track(const std::string& name, const std::string& kind, json children,
           json ours = json::object());
json Stack(const std::string& name, json children);
json Timeline(const std::string& name, json tracks, json globalStart = nullptr);

} // namespace omfexport::otio
