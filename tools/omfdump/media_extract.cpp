/*
 * Writes every AIFC or WAVE media stream stored in an OMF file into a folder, either copied byte
 * for byte or re-encoded as WAV by libsndfile reading straight from the OMF file. ExtractMedia
 * names each output after its owning mob, writes it to a hidden part file and renames it into
 * place. On any failure it deletes the files this call already wrote, so the caller's list grows
 * only when every stream succeeds. Other kinds of media are skipped.
 */
#include "media_extract.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include <sndfile.h>

namespace omfdump {
namespace {

namespace fs = std::filesystem;
using omfread::MediaDataInfo;
using omfread::OmfFile;

// Copies in 1 MiB reads, so a large stream never has to fit in memory at once.
constexpr size_t kChunk = size_t{1} << 20;

// Keeps letters, digits, blanks, a few punctuation marks and every byte from 0x80 up, so UTF-8
// names survive. Everything else, including path separators, becomes '_'.
std::string SafeName(const std::string& name) {
    std::string out;
    for (const unsigned char c : name) {
        const bool keep = std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.' ||
                          c == '(' || c == ')' || c >= 0x80;
        out += keep ? static_cast<char>(c) : '_';
    }
    // No leading dots or blanks (hidden files, "..").
    const size_t first = out.find_first_not_of(". ");
    out = first == std::string::npos ? std::string() : out.substr(first);
    // Cut to 120 characters before the extension check, so an extension that falls past the cut is
    // already gone.
    if (out.size() > 120)
        out.resize(120);
    // A mob named after its file ("door.aif") keeps one extension, the one written.
    std::string lower = out;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the first match is removed and case is ignored, so "Door.AIF" gives "Door". The size
    // test keeps a name that is only an extension from being emptied here.
    for (const char* ext : {".aif", ".aiff", ".aifc", ".wav", ".wave"}) {
        const size_t n = std::char_traits<char>::length(ext);
        if (lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0) {
            out.erase(out.size() - n); // not resize: GCC 12 -O3 warns falsely (-Wrestrict)
            break;
        }
    }
    // A name made only of dots and blanks ends up empty and becomes "media".
    return out.empty() ? "media" : out;
}

bool CopyStored(const OmfFile& file, const MediaDataInfo& media, const fs::path& to,
                std::string* error) {
    // trunc replaces any leftover part file from an earlier run.
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) {
        *error = "cannot write " + to.string();
        return false;
    }
    std::vector<uint8_t> buffer(kChunk);
    for (uint64_t offset = 0; offset < media.extent.size;) {
        const size_t n =
            static_cast<size_t>(std::min<uint64_t>(kChunk, media.extent.size - offset));
        if (!file.ReadMedia(media, offset, std::span<uint8_t>(buffer.data(), n))) {
            *error = "cannot read the media stored at object " + std::to_string(media.object.id());
            return false;
        }
        out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(n));
        offset += n;
    }
    // Closing before the final state check catches write errors that only show when the last
    // buffered bytes are flushed.
    out.close();
    if (!out) {
        *error = "cannot write " + to.string();
        return false;
    }
    return true;
}

// libsndfile reads the stored image straight from the OMF file through these callbacks.
struct Source {
    // pos is the read position within the stored image, shared by the seek, read and tell
    // callbacks.
    const OmfFile* file;
    const MediaDataInfo* media;
    sf_count_t pos = 0;
};

sf_count_t SourceLength(void* user) {
    return static_cast<sf_count_t>(static_cast<Source*>(user)->media->extent.size);
}

// Out-of-range seeks are clamped to 0..length rather than rejected. With a 1000-byte image,
// SEEK_END +10 gives 1000 and SEEK_SET -5 gives 0.
sf_count_t SourceSeek(sf_count_t offset, int whence, void* user) {
    auto* s = static_cast<Source*>(user);
    const sf_count_t base = whence == SEEK_CUR   ? s->pos
                            : whence == SEEK_END ? SourceLength(user)
                                                 : 0;
    s->pos = std::clamp<sf_count_t>(base + offset, 0, SourceLength(user));
    return s->pos;
}

sf_count_t SourceRead(void* ptr, sf_count_t count, void* user) {
    auto* s = static_cast<Source*>(user);
    // Reads no more than what remains. Both an empty request and a failed ReadMedia return 0 and
    // leave pos unchanged.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, SourceLength(user) - s->pos);
    if (n == 0 ||
        !s->file->ReadMedia(*s->media, static_cast<uint64_t>(s->pos),
                            std::span<uint8_t>(static_cast<uint8_t*>(ptr), static_cast<size_t>(n))))
        return 0;
    s->pos += n;
    return n;
}

// The stream is opened only for reading, so writes report nothing written.
sf_count_t SourceWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t SourceTell(void* user) {
    return static_cast<Source*>(user)->pos;
}

bool ConvertToWav(const OmfFile& file, const MediaDataInfo& media, const fs::path& to,
                  std::string* error) {
    // The initializer order must match SF_VIRTUAL_IO's members: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};
    Source source{&file, &media};
    SF_INFO in{};
    SNDFILE* src = sf_open_virtual(&io, SFM_READ, &in, &source);
    if (src == nullptr) {
        *error = "the media at object " + std::to_string(media.object.id()) +
                 " is not readable audio: " + sf_strerror(nullptr);
        return false;
    }
    int subtype = in.format & SF_FORMAT_SUBMASK;
    if (subtype == SF_FORMAT_PCM_S8)
        subtype = SF_FORMAT_PCM_U8; // WAV stores 8-bit samples unsigned
    SF_INFO outInfo{};
    outInfo.samplerate = in.samplerate;
    outInfo.channels = in.channels;
    outInfo.format = SF_FORMAT_WAV | subtype;
    if (!sf_format_check(&outInfo)) {
        sf_close(src);
        *error = "the media at object " + std::to_string(media.object.id()) +
                 " has a sample format WAV cannot hold";
        return false;
    }
    SNDFILE* dst = sf_open(to.c_str(), SFM_WRITE, &outInfo);
    if (dst == nullptr) {
        sf_close(src);
        *error = "cannot write " + to.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    // Float and double media are moved through double buffers so samples are not rounded to
    // integers; every other subtype goes through int.
    const bool floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    constexpr sf_count_t kFrames = 4096;
    std::vector<int> ints(static_cast<size_t>(kFrames * in.channels));
    std::vector<double> doubles(floating ? ints.size() : 0);
    bool ok = true;
    for (;;) {
        const sf_count_t n = floating ? sf_readf_double(src, doubles.data(), kFrames)
                                      : sf_readf_int(src, ints.data(), kFrames);
        if (n <= 0)
            break;
        const sf_count_t written = floating ? sf_writef_double(dst, doubles.data(), n)
                                            : sf_writef_int(dst, ints.data(), n);
        if (written != n) {
            ok = false;
            break;
        }
    }
    // A read error ends the loop just like the end of data, so sf_error is checked afterwards to
    // tell the two apart.
    const bool readError = sf_error(src) != SF_ERR_NO_ERROR;
    sf_close(src);
    // dst is always closed, since closing can fail while flushing. The part file is left for the
    // caller to remove.
    if (sf_close(dst) != 0 || !ok || readError) {
        *error = "cannot convert the media at object " + std::to_string(media.object.id()) +
                 " to " + to.string();
        return false;
    }
    return true;
}

} // namespace

bool ExtractMedia(const OmfFile& file, const std::string& dir, MediaFormat format,
                  std::vector<ExtractedMedia>* out, std::string* error) {
    std::error_code ec;
    fs::path folder = fs::absolute(fs::path(dir), ec);
    if (ec) {
        *error = "cannot use the folder " + dir + ": " + ec.message();
        return false;
    }
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        *error = "cannot make the folder " + dir + (ec ? ": " + ec.message() : "");
        return false;
    }
    std::vector<ExtractedMedia> written;
    std::set<std::string> used;
    // Removes only the files this call has already renamed into place; entries already in out from
    // earlier calls are kept.
    auto undo = [&] {
        for (const ExtractedMedia& m : written)
            fs::remove(m.path, ec);
    };
    for (const MediaDataInfo& media : file.MediaData()) {
        const bool aifc = media.object.IsA("AIFC");
        if (!aifc && !media.object.IsA("WAVE"))
            continue;
        // Media with no mob gets an empty id, and its stem becomes "media".
        const std::string mobId = media.mobId ? media.mobId->ToString() : std::string();
        std::string stem = SafeName(media.mob ? media.mob.GetString("OMFI:MOBJ:Name").value_or("")
                                              : std::string());
        // Stored AIFC keeps .aif only when it is copied; WAVE media is always named .wav.
        const char* ext = format == MediaFormat::Wav || !aifc ? ".wav" : ".aif";
        std::string name = stem + ext;
        // A repeated name gets a counter: the second "door.aif" becomes "door 2.aif", the third
        // "door 3.aif".
        for (int n = 2; used.count(name) != 0; ++n)
            name = stem + " " + std::to_string(n) + ext;
        used.insert(name);
        const fs::path target = folder / name;
        // The hidden part name means a failed stream never leaves a partial file under its final
        // name.
        const fs::path part = folder / ("." + name + ".part");
        std::string why;
        const bool ok = format == MediaFormat::Wav ? ConvertToWav(file, media, part, &why)
                                                   : CopyStored(file, media, part, &why);
        if (ok)
            fs::rename(part, target, ec);
        if (!ok || ec) {
            fs::remove(part, ec);
            undo();
            *error = ok ? "cannot write " + target.string() : why;
            return false;
        }
        written.push_back({mobId, target.string()});
    }
    // Results are appended only after every stream succeeded, so out is untouched on failure.
    out->insert(out->end(), written.begin(), written.end());
    return true;
}

} // namespace omfdump
