/*
 * Turns a clip's target URL into a local path, looks for the file there or by its name in the
 * search folders, and asks libsndfile what the file holds. PathFromUrl works on the path text
 * alone and does not touch the disk. FindMedia checks the disk. ProbeMedia opens the file only to
 * read its stream information and closes it at once.
 */
#include "media_locate.h"

#include <cctype>
#include <filesystem>

#include <sndfile.h>

namespace omfexport {
namespace fs = std::filesystem;

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Replaces each %XX with the byte it encodes, e.g. "a%20b" becomes "a b". A % that is not followed
// by two hex digits stays as text, so "100%" and "%zz" pass through unchanged.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = HexDigit(text[i + 1]);
            const int lo = HexDigit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// True when p[at] is a letter followed by a colon, as in "D:". at is 0 for a plain path and 1
// after the leading slash of a URL path.
bool IsDrivePath(const std::string& p, size_t at) {
    return p.size() >= at + 2 && std::isalpha(static_cast<unsigned char>(p[at])) &&
           p[at + 1] == ':';
}

} // namespace

std::string PathFromUrl(const std::string& url, const std::string& baseDir) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        const fs::path p(url);
        // Absolute paths and Windows drive paths are used as they stand. Anything else is taken
        // relative to baseDir, e.g. "media/../a.wav" under "/proj" becomes "/proj/a.wav".
        if (p.is_absolute() || IsDrivePath(url, 0)) {
            return url;
        }
        return (fs::path(baseDir) / p).lexically_normal().string();
    }
    // Skip the host part (e.g. "localhost"); the path begins at the next slash.
    const size_t pathStart = url.find('/', scheme + 3);
    std::string path = pathStart == std::string::npos ? "" : url.substr(pathStart);
    const size_t query = path.find_first_of("?#");
    if (query != std::string::npos) {
        path.resize(query);
    }
    path = PercentDecode(path);
    if (IsDrivePath(path, 1) && path[0] == '/') {
        path.erase(0, 1); // /D:/media/a.wav is the Windows path D:/media/a.wav
    }
    return path;
}

std::optional<std::string> FindMedia(const std::string& path,
                                     const std::vector<std::string>& searchDirs) {
    std::error_code ec;
    if (!path.empty() && fs::is_regular_file(path, ec)) {
        return path;
    }
    // The file name after the last separator of either kind, so Windows paths work too.
    const size_t slash = path.find_last_of("/\\");
    // Example: "C:\m\a.wav" is not a file on a POSIX system, so "a.wav" is looked for in each
    // search folder in turn, and the first match wins.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        return std::nullopt;
    }
    for (const std::string& dir : searchDirs) {
        const fs::path candidate = fs::path(dir) / name;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

std::optional<SourceInfo> ProbeMedia(const std::string& path, std::string* reason) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        *reason = sf_strerror(nullptr);
        return std::nullopt;
    }
    sf_close(file);
    // frames may be 0, so a valid but empty audio file is accepted.
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        *reason = "no audio in the file";
        return std::nullopt;
    }
    SourceInfo s;
    s.sampleRate = static_cast<uint32_t>(info.samplerate);
    s.channels = info.channels;
    s.frames = info.frames;
    // Encodings with more than 16 bits of resolution get 24-bit copies. 8- and 16-bit PCM, and
    // every other encoding, get 16-bit copies.
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_ALAC_32:
        s.bits = 24;
        break;
    default:
        s.bits = 16;
        break;
    }
    return s;
}

} // namespace omfexport
