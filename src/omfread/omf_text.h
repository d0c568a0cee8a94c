// Indented text tree of an object view, rendered from the JSON of omf_json.h: one line per
// mob, slot, component, attribute, descriptor, locator and media object. Meant for people
// (omfdump); tests that need facts should query the JSON instead.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace omfread {

// `view` is the document ToJson returns.
std::string ToText(const nlohmann::json& view);

} // namespace omfread
