#pragma once
// The built-in demo: a short scene written as an OpenTimelineIO file with generated media, then
// exported through the same road as any user's file.
#include <string>

#include "export_run.h"

namespace omfexport {

// Writes DIR/sources/*.wav and DIR/demo.otio. False with a message on stderr on failure.
bool WriteDemoSession(const std::string& dir);

// Writes the demo session into `dir` and exports it embedded to DIR/demo.omf.
int RunDemo(const std::string& dir, ExportOptions options);

} // namespace omfexport
