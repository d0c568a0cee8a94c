#pragma once
// Writes the media the host records name: every source decoded with libsndfile (resampled with
// libsoxr when its rate is not the export rate) into one mono AIFF-C file per channel.
#include <functional>
#include <string>

#include "sample_plan.h"

namespace omfexport {

struct MediaProgress {
    // Called before each source with its index and name; per block with the frames done.
    std::function<void(size_t index, const std::string& name)> startSource;
    std::function<void(int64_t done, int64_t total)> step;
    std::function<bool()> cancelled; // asked once per block
};

enum class MediaResult { Written, Failed, Cancelled };

// Writes every source of `plan` into `folder` (which exists). On failure `error` says why.
MediaResult WriteMedia(const HostTimeline& plan, const std::string& folder,
                       const MediaProgress& progress, std::string* error);

} // namespace omfexport
