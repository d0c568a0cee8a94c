/*
 * Reads the finished OMF back and reports its first composition, as indented JSON or as text with
 * a 60-column bar per track. ClipsOf turns each track's item list into clip lines, taking fades
 * and crossfades from the transitions directly beside each clip. Formatter turns sample positions
 * into timecodes, seconds and bars, using the view's sample rate and the export's frame rate and
 * timecode start. File size and embedded media bytes come from the file, while silent clips, notes
 * and the media folder come from the caller.
 */
#include "file_summary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "omfread/omf_file.h"
#include "omfread/timeline_view.h"

namespace omfexport {
namespace {

using nlohmann::json;
using omfread::ItemKind;
using omfread::TimelineItem;
using omfread::TransitionShape;

// Columns in each track's bar; the header line between the two timecodes is sized from it.
constexpr size_t kBarWidth = 60;

// One clip's place on the track in samples, with the lengths and kinds of the transitions next to
// it.
struct ClipLine {
    std::string name;
    int64_t start = 0;
    int64_t length = 0;
    int64_t fadeIn = 0; // a fade from silence or a crossfade into the clip
    int64_t fadeOut = 0;
    bool crossIn = false;
    bool crossOut = false;
    size_t gainPoints = 0;
};

// Only the items directly before and after a clip are looked at, so a transition between two clips
// is the fade-out of the first and the fade-in of the second: Clip, 4800-sample crossfade, Clip
// gives the first fadeOut 4800 with crossOut, the second fadeIn 4800 with crossIn.
std::vector<ClipLine> ClipsOf(const omfread::TimelineTrack& track) {
    std::vector<ClipLine> clips;
    const auto& items = track.items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != ItemKind::Clip) {
            continue;
        }
        ClipLine c{items[i].name, items[i].startSamples, items[i].lengthSamples};
        c.gainPoints = items[i].gain.points.size();
        if (i > 0 && items[i - 1].kind == ItemKind::Transition) {
            c.fadeIn = items[i - 1].lengthSamples;
            c.crossIn = items[i - 1].shape == TransitionShape::Crossfade;
        }
        if (i + 1 < items.size() && items[i + 1].kind == ItemKind::Transition) {
            c.fadeOut = items[i + 1].lengthSamples;
            c.crossOut = items[i + 1].shape == TransitionShape::Crossfade;
        }
        clips.push_back(c);
    }
    return clips;
}

class Formatter {
  public:
    Formatter(const SummaryInfo& info, uint32_t rate) : info_(info), rate_(rate) {}

    // Samples become frames at the timecode rate, truncated, then are added to the timecode start:
    // at 48000 Hz and 30000/1001, 48048 samples are exactly 1.001 s, which is 30 frames.
    std::string Timecode(int64_t samples) const {
        const Rat frames = Rat::Of(samples, rate_) * info_.frameRate.rate;
        return TimecodeText(info_.timecodeStart + static_cast<long long>(frames.num / frames.den),
                            info_.frameRate);
    }
    std::string Seconds(int64_t samples) const {
        char text[32];
        // e.g. 72000 samples at 48000 Hz print "1.50s".
        std::snprintf(text, sizeof text, "%.2fs", static_cast<double>(samples) / rate_);
        return text;
    }

    // One character per slice of the timeline: clip body '=', fades '/' and '\', crossfades 'X'.
    std::string Bar(const std::vector<ClipLine>& clips, int64_t total) const {
        // A non-positive total leaves the bar all dots.
        std::string bar(kBarWidth, '.');
        if (total <= 0) {
            return bar;
        }
        // Sample s lands in column s*60/total, clamped to 0..59; with a total of 480000, a clip at
        // 120000 of length 120000 covers columns 15 to 29, since 239999*60/480000 truncates to 29.
        auto column = [&](int64_t s) {
            return static_cast<size_t>(
                std::clamp<int64_t>(s * static_cast<int64_t>(kBarWidth) / total, 0, kBarWidth - 1));
        };
        for (const ClipLine& c : clips) {
            for (size_t x = column(c.start); x <= column(c.start + c.length - 1); ++x) {
                bar[x] = '=';
            }
        }
        // Fades are drawn in a second pass so they overwrite clip bodies, including a neighbour's;
        // the length test sits in the loop condition, so a zero-length fade draws nothing.
        for (const ClipLine& c : clips) {
            for (size_t x = column(c.start); c.fadeIn > 0 && x <= column(c.start + c.fadeIn - 1);
                 ++x) {
                bar[x] = c.crossIn ? 'X' : '/';
            }
            const int64_t end = c.start + c.length;
            for (size_t x = column(end - c.fadeOut); c.fadeOut > 0 && x <= column(end - 1); ++x) {
                bar[x] = c.crossOut ? 'X' : '\\';
            }
        }
        return bar;
    }

  private:
    const SummaryInfo& info_;
    uint32_t rate_;
};

// The view's rate truncated to whole hertz, e.g. 44100/1 gives 44100; a zero or negative part
// falls back to 48000.
uint32_t RateOf(const omfread::TimelineView& view) {
    const auto& r = view.sampleRate;
    return r.den > 0 && r.num > 0 ? static_cast<uint32_t>(r.num / r.den) : 48000;
}

} // namespace

bool PrintSummary(const SummaryInfo& info, bool asJson) {
    std::string error;
    // A file that cannot be opened makes this return false, which RunExport turns into a failed
    // exit.
    const auto file = omfread::OmfFile::Open(info.output.c_str(), &error);
    if (!file) {
        std::fprintf(stderr, "omfexport: cannot read back %s: %s\n", info.output.c_str(),
                     error.c_str());
        return false;
    }
    const std::vector<omfread::TimelineView> views = omfread::ReadTimelines(*file);
    if (views.empty()) {
        std::fprintf(stderr, "omfexport: %s holds no composition\n", info.output.c_str());
        return false;
    }
    // Only the first composition is summarised.
    const omfread::TimelineView& view = views.front();
    const uint32_t rate = RateOf(view);
    const Formatter f(info, rate);
    std::error_code ec;
    const uint64_t bytes = std::filesystem::file_size(info.output, ec);
    uint64_t mediaBytes = 0;
    // Total size of all media data streams the file holds.
    for (const omfread::MediaDataInfo& m : file->MediaData()) {
        mediaBytes += m.extent.size;
    }

    // JSON timecodes include the timecode start; "audio" follows the caller's embed flag.
    json out = {{"output", info.output},
                {"bytes", bytes},
                {"composition", view.name},
                {"sampleRate", rate},
                {"frameRate", info.frameRate.name},
                {"timecodeStart", f.Timecode(0)},
                {"durationSamples", view.lengthSamples},
                {"duration", f.Seconds(view.lengthSamples)},
                {"audio", info.embedded ? "embedded" : "referenced"},
                {"embeddedMedia", {{"streams", file->MediaData().size()}, {"bytes", mediaBytes}}},
                {"tracks", json::array()}};
    if (!info.mediaFolder.empty()) {
        out["mediaFolder"] = info.mediaFolder;
    }
    // silentClips and notes are always present, even when empty; mediaFolder appears only when
    // set.
    out["silentClips"] = info.silentClips;
    out["notes"] = info.notes;
    for (const omfread::TimelineTrack& track : view.tracks) {
        json clips = json::array();
        for (const ClipLine& c : ClipsOf(track)) {
            clips.push_back({{"name", c.name},
                             {"start", f.Timecode(c.start)},
                             {"end", f.Timecode(c.start + c.length)},
                             {"startSamples", c.start},
                             {"lengthSamples", c.length},
                             {"fadeInSamples", c.fadeIn},
                             {"fadeOutSamples", c.fadeOut},
                             {"crossfadeIn", c.crossIn},
                             {"crossfadeOut", c.crossOut},
                             {"gainEnvelope", c.gainPoints > 0}});
        }
        out["tracks"].push_back({{"name", track.name}, {"clips", clips}});
    }
    // In JSON mode nothing else is printed, so stdout parses as one JSON document.
    if (asJson) {
        std::printf("%s\n", out.dump(2).c_str());
        return true;
    }

    std::printf("\n%s -> %s\n", view.name.c_str(), info.output.c_str());
    std::printf("  %u Hz, %s fps, %s to %s, duration %s, %llu bytes\n", rate,
                info.frameRate.name.c_str(), f.Timecode(0).c_str(),
                f.Timecode(view.lengthSamples).c_str(), f.Seconds(view.lengthSamples).c_str(),
                static_cast<unsigned long long>(bytes));
    if (info.embedded) {
        std::printf("  audio embedded: %zu media streams, %llu bytes\n", file->MediaData().size(),
                    static_cast<unsigned long long>(mediaBytes));
    } else {
        std::printf("  audio referenced in %s\n", info.mediaFolder.c_str());
    }
    // Two 11-character timecodes plus 38 spaces fill the 60 columns, and the 19-character lead
    // matches "  %-16.16s [", so the '|' marks sit over each track bar's brackets.
    std::printf("\n  %-16s %s\n", "",
                (std::string("|") + f.Timecode(0) + std::string(kBarWidth - 22, ' ') +
                 f.Timecode(view.lengthSamples) + "|")
                    .c_str());
    for (const omfread::TimelineTrack& track : view.tracks) {
        const std::vector<ClipLine> clips = ClipsOf(track);
        // Track names are cut to 16 characters to keep the bars aligned.
        std::printf("  %-16.16s [%s]\n", track.name.c_str(),
                    f.Bar(clips, view.lengthSamples).c_str());
        for (const ClipLine& c : clips) {
            std::string fades;
            if (c.fadeIn > 0) {
                fades += (c.crossIn ? "  crossfade in " : "  fade in ") + f.Seconds(c.fadeIn);
            }
            if (c.fadeOut > 0) {
                fades += (c.crossOut ? "  crossfade out " : "  fade out ") + f.Seconds(c.fadeOut);
            }
            if (c.gainPoints > 0) {
                fades += "  gain envelope";
            }
            std::printf("  %-16s   %s - %s  %s%s\n", "", f.Timecode(c.start).c_str(),
                        f.Timecode(c.start + c.length).c_str(), c.name.c_str(), fades.c_str());
        }
    }
    // Silent clips are listed once more at the end.
    if (!info.silentClips.empty()) {
        std::printf("\n");
        for (const std::string& clip : info.silentClips) {
            std::printf("  silent media: %s\n", clip.c_str());
        }
    }
    return true;
}

} // namespace omfexport
