#pragma once
// Running the omfexport program, making small media files, and reading an export back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "omfread/omf_file.h"
#include "omfread/timeline_view.h"

namespace omfexport_test {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool with `args` (no shell); `scratch` holds its captured output.
RunResult RunTool(const std::vector<std::string>& args, const std::string& scratch);

// The same in two steps: start it (its output goes to SCRATCH/.stdout and .stderr), then wait.
// `program` may name another of our tools.
int StartTool(const std::vector<std::string>& args, const std::string& scratch,
              const std::string& program = OMFEXPORT_BIN);
RunResult WaitTool(int pid, const std::string& scratch);

// Writes `text` (JSON dumped when given JSON) to `path`.
void WriteFile(const std::string& path, const std::string& text);

// A media file written with libsndfile. `format` is a libsndfile format (major | subtype).
// Samples are a fixed pseudo-random series over the whole range of `bits`; the integer values
// of each channel are returned.
std::vector<std::vector<int32_t>> WriteMedia(const std::string& path, int format, int rate,
                                             int channels, int frames, int bits);

// The file read back; fails the test when it cannot be opened or holds no composition.
struct ReadBack {
    std::unique_ptr<omfread::OmfFile> file;
    std::vector<omfread::TimelineView> views;
    const omfread::TimelineView& view() const { return views.front(); }
};
ReadBack Read(const std::string& path);

// The samples of a clip's embedded media (big-endian bytes as stored), empty when it has none.
std::vector<uint8_t> EmbeddedSamples(const omfread::OmfFile& file,
                                     const omfread::TimelineItem& clip, int* bits, uint32_t* rate);

// Every entry of a folder (names only), for checking that nothing was left behind.
std::vector<std::string> Listing(const std::string& folder);

} // namespace omfexport_test
