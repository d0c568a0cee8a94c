#pragma once
// What an export wrote, read back from the OMF file: its tracks with their clips as a small text
// timeline (or as JSON), the duration, the file size and the embedded media.
#include <string>
#include <vector>

#include "frame_rate.h"

namespace omfexport {

struct SummaryInfo {
    std::string output;
    std::string mediaFolder; // empty when the media were only needed during the export
    bool embedded = true;
    FrameRate frameRate;
    unsigned timecodeStart = 0;
    std::vector<std::string> silentClips;
    std::vector<std::string> notes;
};

// Prints the summary on stdout. False (with a message on stderr) when the file cannot be read.
bool PrintSummary(const SummaryInfo& info, bool json);

} // namespace omfexport
