#pragma once
// One export from an .otio file to an OMF file: read, plan, prepare media, call the library,
// and leave either a complete file or nothing new behind.
#include <optional>
#include <string>
#include <vector>

#include "console_progress.h"

namespace omfexport {

enum ExitCode { kExitWritten = 0, kExitFailed = 1, kExitUsage = 2, kExitCancelled = 130 };

struct ExportOptions {
    std::string input;
    std::string output;
    std::optional<std::string> name;
    std::optional<std::string> fps;
    std::optional<unsigned> rate;
    bool embed = true;
    bool gainOption = false;
    std::optional<std::string> timecodeStart;
    std::optional<std::string> mediaDir;
    std::vector<std::string> searchPaths;
    bool silenceForMissing = false;
    bool json = false;
    bool keepPartial = false;
    ProgressMode progress = ProgressMode::Lines;
};

// Returns the exit code; prints errors on stderr and the summary on stdout.
int RunExport(const ExportOptions& options);

} // namespace omfexport
