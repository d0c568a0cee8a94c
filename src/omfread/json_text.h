// Text in the JSON renderings must be valid UTF-8 (the JSON library refuses to serialise
// anything else), while OMF strings, class IDs and names are arbitrary 8-bit bytes. These
// helpers keep valid UTF-8 as it is and read every other byte as a Latin-1 character.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace omfread {

bool IsValidUtf8(std::string_view text);
// `text` when it is valid UTF-8; otherwise each byte outside a valid sequence becomes the
// Latin-1 character of that code (0xE9 -> U+00E9).
std::string ToUtf8(std::string_view text);
// Applies ToUtf8 to every string value and object key of `doc`, in place.
void MakeUtf8(nlohmann::json& doc);

} // namespace omfread
