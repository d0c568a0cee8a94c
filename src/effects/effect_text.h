#pragma once
// Reading the fixed-size text fields of a host event record. The host fills them with C strings,
// but nothing guarantees a terminating zero inside the field, so every read is bounded by the
// field's size.
#include <cstddef>
#include <cstring>
#include <string>

namespace omfx {

// The text of a record field up to its first zero byte or the end of the field.
template <std::size_t N> std::string FieldText(const char (&field)[N]) {
    return std::string(field, ::strnlen(field, N));
}

// An effect setting is off only when its field holds exactly "None" (five bytes with the zero):
// "none", "None " or "Nonex" are settings like any other.
template <std::size_t N> bool IsNoneSetting(const char (&field)[N]) {
    static_assert(N >= 5, "a setting field holds at least \"None\" and its zero");
    return std::memcmp(field, "None", 5) == 0;
}

} // namespace omfx
