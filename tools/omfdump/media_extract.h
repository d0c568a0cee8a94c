#pragma once
// Writes the embedded audio of an OMF file out as audio files: each AIFC or WAVE media object
// becomes one file, either byte for byte as stored (an AIFF-C or WAVE file) or converted to WAV
// by libsndfile with the same samples.
#include <string>
#include <vector>

#include "omfread/omf_file.h"

namespace omfdump {

enum class MediaFormat {
    Stored, // the stored image: ".aif" for AIFC, ".wav" for WAVE
    Wav,    // RIFF/WAVE with the stored sample format (8-bit samples become unsigned)
};

struct ExtractedMedia {
    std::string mobId; // the file mob's MobID (MobId::ToString)
    std::string path;  // absolute path of the written file
};

// Writes every embedded audio stream of `file` into `dir` (made when missing), named after its
// file mob without any audio extension it has ("door.aif" -> "door.aif", "Voice 1" ->
// "Voice 1.aif"; unsafe characters become "_", a name used twice gets " 2", " 3" ...).
// A file of the same name in `dir` is replaced; each file is written under a temporary name
// first, so a failed run leaves no partial file. On failure returns false with a one-line reason
// in *error; the files this call wrote before the failure are removed.
bool ExtractMedia(const omfread::OmfFile& file, const std::string& dir, MediaFormat format,
                  std::vector<ExtractedMedia>* out, std::string* error);

} // namespace omfdump
