#pragma once
// Reading the texts of event records: fixed-size fields of the host's record, which the host
// fills with C strings but nothing guarantees a terminating zero inside the field, so every read
// is bounded by the field's size; or the strings an event keeps of them (EventRecord).
#include <cstddef>
#include <cstring>
#include <string>

namespace omfx {

// The text of a record field up to its first zero byte or the end of the field.
template <std::size_t N> std::string FieldText(const char (&field)[N]) {
    return std::string(field, ::strnlen(field, N));
}

inline std::string FieldText(const std::string& text) {
    return text;
}

// An effect setting is off only when its field holds exactly "None" (five bytes with the zero):
// "none", "None " or "Nonex" are settings like any other.
template <std::size_t N> bool IsNoneSetting(const char (&field)[N]) {
    static_assert(N >= 5, "a setting field holds at least \"None\" and its zero");
    return std::memcmp(field, "None", 5) == 0;
}
inline bool IsNoneSetting(const std::string& setting) {
    return setting == "None";
}

} // namespace omfx
