#include "writer/mob_id_text.h"

#include <cstdio>
#include <cstdlib>

namespace omfx {
namespace {

// The leading decimal number of `text`, 0 when there is none; values wrap to 32 bits as an
// unsigned conversion would.
uint32_t LeadingNumber(const char* text) {
    return static_cast<uint32_t>(std::strtoull(text, nullptr, 10));
}

} // namespace

std::string MobIdText(const omfUID_t& id) {
    char text[40];
    std::snprintf(text, sizeof text, "%u-%u-%u", id.prefix, id.major, id.minor);
    return text;
}

omfUID_t ParseMobIdText(const std::string& text) {
    omfUID_t id{0, 0, 0};
    if (text.empty()) {
        return id;
    }
    id.prefix = LeadingNumber(text.c_str());
    const std::size_t first = text.find('-');
    const std::size_t last = text.rfind('-');
    if (first != std::string::npos) {
        id.major = LeadingNumber(text.c_str() + first + 1);
        id.minor = LeadingNumber(text.c_str() + last + 1);
    }
    return id;
}

} // namespace omfx
