#pragma once
// A short console summary of a written OMF file, read back through the OMF reader.
#include <string>

namespace demo {

// Prints the composition's tracks with their chains of components, the mobs by kind and the
// embedded media. Returns false when the file cannot be read.
bool PrintFileSummary(const std::string& path);

} // namespace demo
