#pragma once
// Reads an OpenTimelineIO JSON file into the timeline model: the audio tracks of the timeline's
// stack, with their clips, gaps, transitions and nested stacks; video tracks, markers and unknown
// metadata are left out.
#include <stdexcept>
#include <string>

#include "timeline_model.h"

namespace omfexport {

// A file that cannot be exported as it stands; the text names the place in the file.
class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses `text` (the contents of an .otio file). Throws InputError.
TimelineModel ReadOtio(const std::string& text);

// Reads the file at `path` and parses it. Throws InputError.
TimelineModel ReadOtioFile(const std::string& path);

} // namespace omfexport
