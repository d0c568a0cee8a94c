#pragma once
// Finding a clip's media file: target URLs as local paths, the search folders, and what
// libsndfile says the file holds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace omfexport {

// The local path a target_url names: a file:// URL with its host part and percent-escapes
// undone (file://localhost/D%3a/m/a.wav -> D:/m/a.wav), or a plain path taken relative to
// `baseDir` (the folder of the .otio file). Other schemes give their path part.
std::string PathFromUrl(const std::string& url, const std::string& baseDir);

// `path` when it names a file; otherwise the first file of the same name in `searchDirs`.
std::optional<std::string> FindMedia(const std::string& path,
                                     const std::vector<std::string>& searchDirs);

struct SourceInfo {
    uint32_t sampleRate = 0;
    int channels = 0;
    int64_t frames = 0;
    int bits = 16; // sample size the AIFF-C copies get: 16 or 24
};

// Opens `path` with libsndfile. Returns nothing, with the decoder's reason, when it cannot.
std::optional<SourceInfo> ProbeMedia(const std::string& path, std::string* reason);

} // namespace omfexport
