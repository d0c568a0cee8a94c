#include "file_summary.h"

#include <cstdio>
#include <filesystem>

namespace omfexport {

bool PrintSummary(const SummaryInfo& info, bool json) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(info.output, ec);
    if (json) {
        std::printf("{\"output\": \"%s\", \"bytes\": %llu}\n", info.output.c_str(),
                    static_cast<unsigned long long>(size));
    } else {
        std::printf("%s (%llu bytes)\n", info.output.c_str(), static_cast<unsigned long long>(size));
    }
    return true;
}

} // namespace omfexport
