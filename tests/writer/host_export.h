#pragma once
// Small exports driven through the six entry points as a host drives them: one mono track of
// clips over media in a scratch folder, the output and its neighbours inspected afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "support/recording_progress.h"

namespace host_export {

struct ClipPlan {
    std::string file; // in the media folder
    uint32_t position = 0;
    uint32_t length = 6000;
    uint32_t mediaLength = 12000;
    uint32_t masterLength = 12000;
    int16_t sampleSize = 16;
    uint16_t formatCode = 3;
};

struct ExportPlan {
    std::string output;
    std::string mediaFolder; // ends with '/'
    bool embed = true;
    std::vector<ClipPlan> clips;
};

// initializeOMFexport (reporting to `progress`), the reels, and one track "A1" with the clips.
// Returns the session handle.
void* Declare(const ExportPlan& plan, CProgressDlg* progress);
// Declare, then makeOMFFile with `makeProgress` (the same object when null).
void Export(const ExportPlan& plan, CProgressDlg* progress, CProgressDlg* makeProgress = nullptr);

// Whether the message log shows a completed run: the closing report and no failure line.
bool Completed(const RecordingProgress& progress);
// Fixed clock and mob identifiers from now on, so that the same export writes the same bytes.
void MakeRepeatable();
// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// The sample bytes of every embedded medium of an OMF file, in file order (empty when the file
// cannot be read).
std::vector<std::vector<uint8_t>> EmbeddedSamples(const std::string& omfPath);
// Writes `bytes` to a file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace host_export
