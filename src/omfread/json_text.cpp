/*
 * Validates and repairs UTF-8 so byte strings can be stored in JSON values. SequenceLength decodes
 * one sequence, rejecting bad lead bytes, missing continuation bytes, overlong forms, surrogates
 * and code points past U+10FFFF. IsValidUtf8 walks the text with it. ToUtf8 keeps each valid
 * sequence and re-encodes every other byte as a two-byte Latin-1 character. MakeUtf8 applies this
 * recursively to a JSON tree.
 */
#include "omfread/json_text.h"

#include <cstdint>
#include <utility>

namespace omfread {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when none starts there.
size_t SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b = byte(i);
    if (b < 0x80)
        return 1;
    size_t n = 0;
    uint32_t cp = 0;
    // Lead bytes 0xC0 and 0xC1 are refused here because they can only start overlong two-byte
    // forms, so the later overlong check needs to cover only the three- and four-byte lengths.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > text.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not valid.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceLength(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string ToUtf8(std::string_view text) {
    if (IsValidUtf8(text))
        return std::string(text);
    std::string out;
    // Each replaced byte grows from one byte to two; the reservation allows for half of the input
    // growing.
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceLength(text, i);
        if (n != 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        const uint8_t b = static_cast<uint8_t>(text[i++]);
        // Example: byte 0xE9 gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29), which is U+00E9.
        out.push_back(static_cast<char>(0xC0 | (b >> 6)));
        out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
    return out;
}

void MakeUtf8(nlohmann::json& doc) {
    if (doc.is_string()) {
        const std::string& s = doc.get_ref<const std::string&>();
        if (!IsValidUtf8(s))
            doc = ToUtf8(s);
    } else if (doc.is_array()) {
        for (auto& item : doc)
            MakeUtf8(item);
    } else if (doc.is_object()) {
        bool keysValid = true;
        for (auto& [key, value] : doc.items()) {
            keysValid = keysValid && IsValidUtf8(key);
            MakeUtf8(value);
        }
        // Keys cannot be renamed in place, so a new object is built. The values were already
        // repaired in the first loop and are moved across.
        if (!keysValid) {
            nlohmann::json fixed = nlohmann::json::object();
            for (auto& [key, value] : doc.items())
                fixed[ToUtf8(key)] = std::move(value);
            doc = std::move(fixed);
        }
    }
}

} // namespace omfread
