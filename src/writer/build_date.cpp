#include <cstdlib>
#include <cstring>

#include "writer/conversion_run.h"
#include "writer/text_format.h"

namespace omfx {
namespace {

// The date this writer's identification line names, in the compiler's "Mmm dd yyyy" form.
constexpr char kBuildDate[] = "Apr 19 2018";

} // namespace

std::string BuildDateLine() {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(kBuildDate, kMonths[i], 3) == 0) {
            month = i + 1;
            break;
        }
    }
    const int day = std::atoi(kBuildDate + 4) % 256;
    const int year = std::atoi(kBuildDate + 9) % 256; // the last two digits
    return FormatText("   %d %d %.2d", year, month, day);
}

} // namespace omfx
