#pragma once
// Plays the host: fills the host records of every clip and calls the library's six entry points
// in the host's order, then tells from the progress object's messages how the run ended.
#include <string>

#include "console_progress.h"
#include "sample_plan.h"

namespace omfexport {

struct HostSettings {
    std::string compositionName;
    std::string outputPath;
    std::string mediaFolder; // ends with a separator
    int frameRate = 2500;    // hundredths of a frame per second
    bool dropFrame = false;
    bool embed = true;
    bool gainOption = false;
    unsigned timecodeStart = 0; // frames
};

enum class HostOutcome { Written, Failed, Cancelled };

HostOutcome RunHostExport(const HostTimeline& plan, const HostSettings& settings,
                          ConsoleProgress& progress);

} // namespace omfexport
