// Helpers for the object-view tests: reference file paths, opened views, JSON lookups.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "omfread/omf_file.h"
#include "omfread/omf_json.h"

namespace omfread::test {

std::string ReferencePath(const std::string& name);
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Opens a reference file; fails the test (and returns null) when it does not open.
std::unique_ptr<OmfFile> OpenReference(const std::string& name);

// Object view JSON of a reference file (empty object when it does not open).
nlohmann::json ReferenceJson(const std::string& name);

// The mobs of `view` whose "name" equals `name`.
std::vector<nlohmann::json> MobsNamed(const nlohmann::json& view, const std::string& name);
// The slot of `mob` with this trackId (null JSON when none).
nlohmann::json SlotWithTrack(const nlohmann::json& mob, int trackId);
// The "class" values of an array of nodes, in order.
std::vector<std::string> Classes(const nlohmann::json& nodes);

} // namespace omfread::test
