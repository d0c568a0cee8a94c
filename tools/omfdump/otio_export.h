#pragma once
// A composition's timeline view as an OpenTimelineIO document (Timeline.1).
//
// Shape: Timeline.1 { name, global_start_time (the timecode start, at the timecode rate),
// tracks: Stack.1 { one Track.1 of kind "Audio" per sound track } }. Times are RationalTime.1 at
// the track's edit rate (the sample rate in files our library writes).
//
// Items
//   Clip.2    source_range: the media time of its first audible sample and its duration;
//             media_references {"DEFAULT_MEDIA": ExternalReference.1 (target_url: the extracted
//             file, or the descriptor's path locator as a file:// URL or a relative path;
//             available_range: the whole media at its sample rate) or MissingReference.1 (media
//             embedded but not extracted, or a clip without media)}.
//   Gap.1     a filler, or a segment that cannot be shown as a clip (its metadata says what).
//   Transition.1 "SMPTE_Dissolve" for audio dissolves ("Custom_Transition" for other effects).
//             OMF segments run through a transition; OpenTimelineIO items meet at the cut: the
//             item before ends at the transition's cut point and the item after starts there, so
//             in_offset = the OMF CutPoint and out_offset = the transition length - CutPoint.
//   A fade-in or fade-out is a dissolve next to a gap, as OMF stores it.
//
// Metadata under the "omfexport" key (only what the file holds)
//   Timeline: "composition_mob_id", "sample_rate" (samples per second, number), "problems" [text]
//   Track:    "track_id", "physical_track"
//   Clip:     "gain" (constant level, 1.0 unity), "gain_envelope" [[seconds from the clip's
//             start, level], ...], "pan" (0 left .. 1 right), "pan_envelope", "fade_in" and
//             "fade_out" (source clip fades, seconds), "channel" (1-based, media with several
//             channels), "notes" [text]
//   Transition: "effect" (the OMF effect ID), "cut_point" (edit units)
//   MissingReference: "embedded" true, "file_mob", "mob_id" for embedded media not extracted
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "omfread/timeline_view.h"

namespace omfdump {

struct OtioOptions {
    // Target URL per file mob (key: its MobID as MobId::ToString), e.g. extracted media files.
    // Media not listed here is referenced through its locator, or missing when it has none.
    std::map<std::string, std::string> mediaUrls;
};

// `notes` (optional) receives a line for each thing that could not be shown exactly.
nlohmann::json TimelineToOtio(const omfread::TimelineView& view, const OtioOptions& options,
                              std::vector<std::string>* notes = nullptr);

// A file:// URL for an absolute path, with percent-escapes ("/a b.aif" -> "file:///a%20b.aif").
std::string FileUrl(const std::string& absolutePath);

// The target URL for a locator's text: Windows paths ("D:\media\a.wav") and absolute POSIX
// paths become file:// URLs, URLs stay as they are, relative paths stay relative paths; ""
// when the locator is not a path (a TXTL hint).
std::string LocatorUrl(const omfread::MediaLocator& locator);

} // namespace omfdump
