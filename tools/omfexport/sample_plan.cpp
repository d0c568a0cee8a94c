/*
 * Turns a parsed timeline into an export plan: it finds and probes each clip's media, picks one
 * sample rate, converts clip times and fades to sample positions, and assigns per-channel file
 * names. Planner::Run runs the steps in a fixed order. ResolveMedia fills clipSource_ in the same
 * track-then-clip order that PlanTrack reads back through clipIndex_. The rate must be set before
 * any Samples call. FinishSources comes last because it uses the media demands recorded by Need.
 * Problems are gathered and thrown together as one InputError, and notes are passed on with the
 * model's own notes first.
 */
#include "sample_plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "otio_reader.h"

namespace omfexport {
namespace {

// Clip ends, media offsets and source lengths are checked against this bound before being narrowed
// to uint32_t.
constexpr int64_t kMaxSamples = 0xFFFFFFF0; // positions and lengths are 32-bit in the records
// A shortfall up to this size is not reported; FinishSources still extends the source to the full
// need.
constexpr int64_t kMediaSlack = 2;          // rounding may ask for a sample or two past the end
constexpr size_t kMaxFileNameChars = 100;   // the host's file name fields hold 123
constexpr double kMaxGain = 1.998;          // the largest level an OMF gain value holds

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A file name stem that is safe on every file system the media may travel to.
std::string SafeStem(const std::string& name) {
    std::string stem;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes for which std::isalnum is false, other than '-', '_' and space, become '_'. A
        // multibyte UTF-8 character therefore turns into one '_' per byte. The cast to unsigned
        // char keeps high bytes out of the negative range that isalnum does not accept.
        stem += (std::isalnum(u) || c == '-' || c == '_' || c == ' ') ? c : '_';
    }
    // Trailing spaces are trimmed before the cap, so an empty name or one made only of spaces
    // falls back to "media".
    while (!stem.empty() && stem.back() == ' ') {
        stem.pop_back();
    }
    // Capped at 84 characters, which leaves 16 of the 100 for a "~n" suffix, a "_channel" suffix
    // and ".aif".
    if (stem.size() > kMaxFileNameChars - 16) {
        stem.resize(kMaxFileNameChars - 16);
    }
    return stem.empty() ? std::string("media") : stem;
}

// Drops the folder (after either slash kind) and the last extension, so "/a/b.take1.wav" gives
// "b.take1". A leading dot is not treated as an extension, so ".wav" stays whole.
std::string FileStem(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

// Keeps references to the model and options, so both must outlive Run. Run is meant to be called
// once: it moves plan_ out and never resets clipIndex_.
class Planner {
  public:
    Planner(const TimelineModel& model, const PlanOptions& options)
        : model_(model), options_(options) {}

    HostTimeline Run() {
        ResolveMedia();
        plan_.sampleRate = ChooseRate();
        CheckExactTimes();
        halfFrame_ = HalfFrame();
        for (const TrackModel& track : model_.tracks) {
            PlanTrack(track);
        }
        FinishSources();
        // The empty-plan problem is added only when no other problem was found, so it never hides
        // a more specific cause.
        if (problems_.empty() && plan_.tracks.empty()) {
            problems_.push_back("the timeline holds no audio clips to export");
        }
        if (!problems_.empty()) {
            std::string text;
            for (const std::string& p : problems_) {
                text += (text.empty() ? "" : "\n") + p;
            }
            throw InputError(text);
        }
        plan_.notes.insert(plan_.notes.begin(), model_.notes.begin(), model_.notes.end());
        return std::move(plan_);
    }

  private:
    // Each clip's source: an index into plan_.sources, or -1 for silence (one source per clip,
    // made when the clip is planned).
    void ResolveMedia() {
        // Keyed by the path actually found, not the URL. Clips that reach the same file share one
        // source, and that file is probed only once. Silent sources are appended later, so real
        // media takes the lowest indices.
        std::map<std::string, int> byPath;
        for (const TrackModel& track : model_.tracks) {
            for (const ClipModel& clip : track.clips) {
                clipSource_.push_back(Resolve(clip, byPath));
            }
        }
    }

    // Returns a source index, or -1 with a problem recorded unless silenceForMissing is set. A
    // file that fails to probe is not cached, so each clip using it probes it again and reports
    // again.
    int Resolve(const ClipModel& clip, std::map<std::string, int>& byPath) {
        const std::string& who = clip.place;
        std::string problem;
        if (clip.media.kind == MediaRef::Kind::External) {
            const std::string wanted = PathFromUrl(clip.media.url, options_.baseDir);
            const std::optional<std::string> found = FindMedia(wanted, options_.searchDirs);
            if (!found) {
                problem = who + ": media file " + wanted + " not found";
                if (!options_.searchDirs.empty()) {
                    problem += " (nor by its name in the --search-path folders)";
                }
            } else if (const auto it = byPath.find(*found); it != byPath.end()) {
                return it->second;
            } else {
                std::string reason;
                const std::optional<SourceInfo> info = ProbeMedia(*found, &reason);
                if (info && info->channels > 32) {
                    problem = who + ": " + *found + " has " + std::to_string(info->channels) +
                              " channels; at most 32 can be exported";
                } else if (info) {
                    SourceMedia source;
                    source.origin = clip.media.url;
                    source.path = *found;
                    source.info = *info;
                    plan_.sources.push_back(source);
                    byPath[*found] = static_cast<int>(plan_.sources.size() - 1);
                    return byPath[*found];
                } else {
                    problem = who + ": cannot decode " + *found + " (" + reason + ")";
                }
            }
        } else {
            problem = who + ": no media (" +
                      (clip.media.kind == MediaRef::Kind::Generator ? std::string("a generator")
                                                                    : clip.media.schema) +
                      ")";
        }
        if (!options_.silenceForMissing) {
            problems_.push_back(problem);
        }
        return -1;
    }

    // An explicit rate wins. Otherwise the rate of the first clip with real media, in track order,
    // is used. 48000 is used only when every clip became silence.
    uint32_t ChooseRate() const {
        if (options_.sampleRate) {
            return *options_.sampleRate;
        }
        for (const int index : clipSource_) {
            if (index >= 0) {
                return plan_.sources[static_cast<size_t>(index)].info.sampleRate;
            }
        }
        return 48000;
    }

    // Each time the reader kept as exact must land on a whole sample at the chosen rate, or it is
    // reported.
    void CheckExactTimes() {
        for (const ExactTime& t : model_.exactTimes) {
            if (!IsOnSample(t.seconds, plan_.sampleRate)) {
                problems_.push_back(t.place + ": " + SecondsText(t.seconds) +
                                    " s does not fall on a sample at " +
                                    std::to_string(plan_.sampleRate) +
                                    " Hz (a fractional time value must be sample-exact)");
            }
        }
    }

    // Half of the samples in one frame, rounded as the writer rounds: fades not longer than this
    // are not written as dissolves.
    int64_t HalfFrame() const {
        // Example: at 48000 Hz and 30000/1001 fps, one frame is 8008/5 = 1601.6 samples. The
        // ceiling gives 1602 and the result is 801. At 24 fps it is 2000 per frame, giving 1000.
        const Rat perFrame = Rat::Of(plan_.sampleRate) / options_.frameRate;
        const Int128 ceil = (perFrame.num + perFrame.den - 1) / perFrame.den;
        return static_cast<int64_t>(ceil / 2);
    }

    int64_t Samples(const Rat& seconds) const {
        return static_cast<int64_t>(RoundToSamples(seconds, plan_.sampleRate));
    }

    void PlanTrack(const TrackModel& track) {
        HostTrack host;
        host.name = track.name;
        host.gain = static_cast<float>(track.gain);
        host.pan = static_cast<float>(track.pan.value_or(0.5));
        for (const ClipModel& clip : track.clips) {
            // clipIndex_ advances for every clip, including those PlanClip drops, which keeps it
            // aligned with clipSource_.
            const int source = clipSource_[clipIndex_++];
            PlanClip(clip, source, host);
        }
        // A track whose clips were all dropped is noted and omitted, not reported as a problem.
        if (host.clips.empty()) {
            plan_.notes.push_back("track " + Quoted(track.name) + " has no clips; left out");
            return;
        }
        if (host.channels > 32) {
            problems_.push_back("track " + Quoted(track.name) + " needs " +
                                std::to_string(host.channels) + " channels; at most 32");
        }
        plan_.tracks.push_back(std::move(host));
    }

    // A fade too short to be written as a dissolve is left out (the cut stays where it was).
    void DropShortFade(Rat& before, Rat& after, const ClipModel& clip, const char* what) {
        // Both halves of the fade are counted. At 48000 Hz and 24 fps the limit is 1000, so a 0.02
        // s fade (960 samples) has both halves zeroed and the clip keeps its edge at start or
        // End(). A zero-length fade is left alone.
        const int64_t length = Samples(before + after);
        if (length > 0 && length <= halfFrame_) {
            plan_.notes.push_back(std::string(what) + " of clip " + Quoted(clip.name) + " (" +
                                  std::to_string(length) +
                                  " samples) is not longer than half a frame; written as a cut");
            before = after = Rat();
        }
    }

    void PlanClip(const ClipModel& model, int source, HostTrack& track) {
        ClipModel clip = model;
        DropShortFade(clip.fadeInBefore, clip.fadeInAfter, clip, "fade-in");
        DropShortFade(clip.fadeOutBefore, clip.fadeOutAfter, clip, "fade-out");
        // Four points, each rounded on its own: p0 starts the fade-in, p1 ends it, p2 starts the
        // fade-out, p3 ends it. Example at 48000 Hz with start 1 s and 0.1 s on each side of the
        // fade-in: p0 = 43200 and p1 = 52800.
        const int64_t p0 = Samples(clip.start - clip.fadeInBefore);
        const int64_t p1 = Samples(clip.start + clip.fadeInAfter);
        const int64_t p2 = Samples(clip.End() - clip.fadeOutBefore);
        const int64_t p3 = Samples(clip.End() + clip.fadeOutAfter);
        const std::string who = clip.place;
        if (p3 <= p0) {
            // Dropped with no note or problem.
            return; // shorter than a sample at this rate
        }
        if (p2 < p1) {
            problems_.push_back(who + ": its fades overlap each other (the clip is shorter than "
                                      "its fade-in and fade-out together)");
            return;
        }
        // p0 goes below zero when a fade-in reaches before time zero.
        if (p0 < 0 || p3 > kMaxSamples) {
            problems_.push_back(who + ": lies outside the 32-bit sample range of the file");
            return;
        }
        HostClip host;
        host.name = clip.name;
        host.place = who;
        // The stored position is the end of the fade-in (p1); the ramps hang before and after the
        // event.
        host.position = static_cast<uint32_t>(p1);
        host.eventLength = static_cast<uint32_t>(p2 - p1);
        host.rampUp = static_cast<uint32_t>(p1 - p0);
        host.rampDown = static_cast<uint32_t>(p3 - p2);
        host.gain = static_cast<float>(clip.gain);
        // Example: clip gain 1.5 on a track at 1.5 gives 2.25, which exceeds the limit.
        if (clip.gain * static_cast<double>(track.gain) > kMaxGain) {
            problems_.push_back(who + ": its gain times its track's gain is above " +
                                std::to_string(kMaxGain));
        }
        if (clip.pan) {
            host.pan = static_cast<float>(*clip.pan);
        }
        host.reel = clip.reel;
        const int64_t length = p3 - p0;
        // Each silent clip gets its own one-channel source, exactly as long as the clip with both
        // ramps. Its offset equals rampUp, so media sample 0 lines up with p0.
        if (source < 0) {
            SourceMedia silence;
            silence.origin = clip.name;
            silence.silence = true;
            silence.info = SourceInfo{plan_.sampleRate, 1, length, 16};
            silence.frames = length;
            plan_.sources.push_back(silence);
            host.source = static_cast<int>(plan_.sources.size() - 1);
            host.sourceOffset = host.rampUp;
            plan_.silentClips.push_back(clip.name + " (track " + Quoted(clip.trackName) + ")");
        } else {
            host.source = source;
            // Media time at p1, measured from the start of the media's available range when one is
            // given.
            Rat mediaTime = clip.sourceStart + clip.fadeInAfter;
            if (clip.media.available) {
                mediaTime = mediaTime - clip.media.available->first;
            }
            const int64_t offset = Samples(mediaTime);
            // Media sample at p0. Example at 48000 Hz: sourceStart 0 with 0.1 s fades on each side
            // gives offset 4800 and rampUp 9600, so first = -4800 and 4800 samples are reported
            // missing.
            const int64_t first = offset - host.rampUp;
            if (first < 0) {
                problems_.push_back(who + ": needs " + std::to_string(-first) +
                                    " samples of media before the start of " +
                                    plan_.sources[static_cast<size_t>(source)].path);
                return;
            }
            if (offset > kMaxSamples) {
                problems_.push_back(who + ": its media offset is beyond the 32-bit range");
                return;
            }
            host.sourceOffset = static_cast<uint32_t>(offset);
            // first + length is one past the last media sample the clip reads, counted at the plan
            // rate.
            Need(source, first + length, who);
        }
        for (const auto& [t, g] : clip.envelope) {
            // Envelope times are relative to the clip start. They are turned into offsets from p0
            // and clamped into [0, length], so a point at t = 0 after a 0.1 s fade-in at 48000 Hz
            // lands at 4800.
            const int64_t at = Samples(clip.start + RatFromDouble(t)) - p0;
            host.gainPoints.emplace_back(static_cast<int32_t>(std::clamp<int64_t>(at, 0, length)),
                                         static_cast<float>(g));
        }
        track.channels =
            std::max(track.channels, plan_.sources[static_cast<size_t>(host.source)].info.channels);
        track.clips.push_back(std::move(host));
    }

    // Keeps, per source, the largest demand and the place of the clip that made it, for use in the
    // error text.
    void Need(int source, int64_t frames, const std::string& who) {
        auto& need = needed_[source];
        if (frames > need.first) {
            need = {frames, who};
        }
    }

    // Media at another rate is rescaled to the plan rate: 44100 frames at 44100 Hz become 48000 at
    // 48000 Hz. The result is then compared with the largest demand.
    void FinishSources() {
        std::set<std::string> used;
        for (size_t i = 0; i < plan_.sources.size(); ++i) {
            SourceMedia& s = plan_.sources[i];
            if (!s.silence) {
                const Rat seconds = Rat::Of(s.info.frames, s.info.sampleRate);
                s.frames = s.info.sampleRate == plan_.sampleRate ? s.info.frames : Samples(seconds);
                const auto it = needed_.find(static_cast<int>(i));
                if (it != needed_.end() && it->second.first > s.frames) {
                    if (it->second.first - s.frames > kMediaSlack) {
                        problems_.push_back(it->second.second + ": needs " +
                                            std::to_string(it->second.first) + " samples of " +
                                            s.path + ", which holds " + std::to_string(s.frames) +
                                            " at " + std::to_string(plan_.sampleRate) + " Hz");
                    }
                    s.frames = it->second.first; // the last sample or two are silence
                }
                if (s.frames > kMaxSamples) {
                    problems_.push_back(s.path + " is longer than 32-bit sample counts allow");
                }
            }
            // Silent sources are named from their clip, with " silence" appended.
            const std::string stem = SafeStem(s.silence ? s.origin + " silence" : FileStem(s.path));
            // One name per channel, none taken by another source's files.
            for (int n = 1; s.files.empty(); ++n) {
                const std::string unique = n == 1 ? stem : stem + "~" + std::to_string(n);
                std::vector<std::string> names;
                for (int c = 0; c < s.info.channels; ++c) {
                    names.push_back(s.info.channels == 1
                                        ? unique + ".aif"
                                        : unique + "_" + std::to_string(c + 1) + ".aif");
                }
                if (std::none_of(names.begin(), names.end(),
                                 [&](const std::string& name) { return used.count(name) != 0; })) {
                    used.insert(names.begin(), names.end());
                    s.files = std::move(names);
                }
            }
        }
    }

    const TimelineModel& model_;
    const PlanOptions& options_;
    HostTimeline plan_;
    std::vector<std::string> problems_;
    // One entry per model clip, in track-then-clip order; -1 means silence.
    std::vector<int> clipSource_;
    size_t clipIndex_ = 0;
    int64_t halfFrame_ = 0;
    // Source index mapped to the largest number of samples needed and the clip that needs them.
    std::map<int, std::pair<int64_t, std::string>> needed_;
};

} // namespace

// Builds a fresh Planner for each call; throws InputError listing every problem found.
HostTimeline PlanExport(const TimelineModel& model, const PlanOptions& options) {
    return Planner(model, options).Run();
}

} // namespace omfexport
