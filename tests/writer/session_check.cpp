/*
 * Exports a generated session through the six entry points and checks the written file against
 * that session, returning problem texts instead of failing. ExportAndCheck writes each medium as
 * an AIFC file in a scratch folder and calls initializeOMFexport, initializeOMFreels, then per
 * track createOMFTimelineTrack, addReelClip per clip and finishThisOMFTimelineTrack, and finally
 * makeOMFFile. If any call or the log reports trouble, it stops there. Otherwise Checker walks the
 * parsed composition mob channel by channel, matches components to session clips by their ClipID
 * attribute, and checks placement, lengths and the chain to each file mob. Last, it compares each
 * embedded medium's bytes with freshly regenerated samples.
 */
#include "writer/session_check.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>

#include "exports/omf_exports.h"
#include "support/host_clip.h"
#include "support/recording_progress.h"
#include "writer/writer_fixture.h"

namespace session_fuzz {
namespace {

using nlohmann::json;

std::string Num(int64_t v) {
    return std::to_string(v);
}

// Names of a host track's mono tracks, as track creation gives them for 1 to 3 channels.
std::vector<std::string> MonoNames(const Track& track) {
    // Example: a three-channel track "Drums" gives Drums_1, Drums_2 and Drums_3; Run looks up
    // sound tracks by exactly these names.
    if (track.channels == 1) {
        return {track.name};
    }
    if (track.channels == 2) {
        return {track.name + "_L", track.name + "_R"};
    }
    std::vector<std::string> names;
    for (int k = 0; k < track.channels; ++k) {
        names.push_back(track.name + "_" + std::to_string(k + 1));
    }
    return names;
}

// Fills the host record for one clip in the form addReelClip takes, and registers one media file
// and gain per channel in host.
void FillRecord(HostClip& host, const Session& s, const Track& track, const Clip& c) {
    OMFEvent_tCS7& r = host.record;
    r.formatCode = c.formatCode;
    r.sampleSize = static_cast<int16_t>(s.bits);
    r.timelinePosition = c.position;
    r.eventLength = c.length;
    r.rampUpLength = c.rampUp;
    r.rampDownLength = c.rampDown;
    r.headTrim = c.headTrim;
    r.tailTrim = c.tailTrim;
    r.startGain = c.startGain;
    r.endGain = c.endGain;
    r.sourceOffset = c.sourceOffset;
    r.mediaTypeCode = c.mediaType;
    r.physicalChannel = 1;
    r.channelCount = track.channels;
    r.clipID = c.clipID;
    // Starts at the largest value, so the minimum over the channels' media is the shortest medium;
    // both media and master lengths take it, so they declare only frames every channel has.
    uint32_t frames = UINT32_MAX;
    for (size_t ch = 0; ch < c.media.size(); ++ch) {
        const Media& m = s.media[static_cast<size_t>(c.media[ch])];
        frames = std::min(frames, m.frames);
        host.SetFile(static_cast<int>(ch), m.name.c_str(), c.channelGains[ch]);
    }
    r.mediaLength = frames;
    r.masterLength = frames;
    HostClip::SetText(r.clipName, c.name.c_str());
    HostClip::SetText(r.reelName, c.reel.c_str());
    // The origin path names the first channel's medium.
    HostClip::SetText(r.originMediaPath, s.media[static_cast<size_t>(c.media[0])].name.c_str());
    // Only clips with format code 4 get the reverb and transition notes; others get "None" and
    // empty text.
    const bool notes = c.formatCode == 4;
    HostClip::SetText(r.reverbSetting, notes ? "Hall" : "None");
    HostClip::SetText(r.eqSetting, "None");
    HostClip::SetText(r.dynamicsSetting, "None");
    HostClip::SetText(r.transitionNote, notes ? "fade" : "");
    // Converts the session's points to vary values, keeping their order.
    auto points = [](const std::vector<Point>& list) {
        std::vector<varyValues> out;
        for (const Point& p : list) {
            out.push_back(varyValues{p.time, p.value});
        }
        return out;
    };
    host.SetGainPoints(points(c.gainPoints));
    host.SetPanPoints(points(c.panPoints));
}

// Runs the six entry points; the problems of the run itself go to `problems`.
void Export(const Session& s, const std::string& folder, const std::string& output,
            RecordingProgress& progress, std::vector<std::string>& problems) {
    // Media files are written before any entry point runs, named by folder plus medium name, so
    // the export can find them.
    for (const Media& m : s.media) {
        writer_test::WriteAifc(folder + m.name, static_cast<uint32_t>(s.sampleRate), s.bits,
                               m.frames, MediaSamples(m, s.bits));
    }
    // One handle is threaded through every call: initializeOMFexport fills it, and later calls
    // take its address.
    void* handle = nullptr;
    std::string composition = "Fuzz " + std::to_string(s.seed);
    // Local copies give the entry points writable buffers through data().
    std::string out = output;
    std::string media = folder;
    // Each entry point is expected to return 42. Any other value is recorded under the entry
    // point's name, and the run goes on so that later calls still report.
    auto call = [&problems](const char* what, int result) {
        if (result != 42) {
            problems.push_back(std::string(what) + " returned " + Num(result));
        }
    };
    call("initializeOMFexport",
         initializeOMFexport(composition.data(), out.data(), media.data(), s.frameRate,
                             s.sampleRate, s.dropFrame, s.embed, s.gainOption, false, &handle,
                             s.timecodeStart, &progress));
    call("initializeOMFreels", initializeOMFreels(&handle));
    // Counts every clip added across all tracks; makeOMFFile gets this total.
    int items = 0;
    for (const Track& track : s.tracks) {
        std::string name = track.name;
        call("createOMFTimelineTrack",
             createOMFTimelineTrack(name.data(), 1, static_cast<short>(track.channels), track.gain,
                                    track.pan, &handle));
        for (const Clip& c : track.clips) {
            HostClip host;
            FillRecord(host, s, track, c);
            call("addReelClip", addReelClip(&host.record, c.pan, &host.files, &handle));
            ++items;
        }
        call("finishThisOMFTimelineTrack", finishThisOMFTimelineTrack(&handle));
    }
    call("makeOMFFile", makeOMFFile(&progress, items, &handle));
    // Checked after the last call: any of these failure texts, or a missing closing line, is a
    // problem of the run even when every call returned 42.
    const std::string log = progress.MessageLog();
    for (const char* bad :
         {"OMF_FAILURE", "There was a failure", "Failure opening", "Insufficient Source Media"}) {
        if (log.find(bad) != std::string::npos) {
            problems.push_back(std::string("the run reported \"") + bad + "\"");
        }
    }
    if (log.find("Exiting OMF Export.") == std::string::npos) {
        problems.push_back("the run did not end with \"Exiting OMF Export.\"");
    }
}

// Samples a clip may land late by, as the user was told: (mono track, clip name) -> samples.
std::map<std::pair<std::string, std::string>, int64_t>
ReportedLate(const RecordingProgress& progress) {
    // The message gives the clip first, but the key is (track, clip): m[2] is the track and m[1]
    // the clip. A later message for the same pair replaces an earlier one. Example: 'Clip "A"
    // overlaps two other clips on track "V_L"; it was placed 12 samples late.' gives {V_L, A} ->
    // 12.
    static const std::regex late(
        "Clip \"(.*)\" overlaps two other clips on track \"(.*)\"; it was placed (\\d+) "
        "samples late\\.");
    std::map<std::pair<std::string, std::string>, int64_t> out;
    for (const std::string& text : progress.Texts("AddMessage")) {
        std::smatch m;
        if (std::regex_match(text, m, late)) {
            out[{m[2].str(), m[1].str()}] = std::stoll(m[3].str());
        }
    }
    return out;
}

// A placed component of a sound track, with its start on the track.
struct Placed {
    // Points into the parsed file, so that json must outlive this Placed.
    const json* node = nullptr;
    std::string cls;
    int64_t start = 0;
    // -1 when the component declares no length.
    int64_t length = 0;
};

// The clip ID a clip component carries, or -1 for a gap filler.
int64_t ClipIdOf(const json& component) {
    // A NEST carries its attributes on its first slot; any other component carries them itself.
    // The number is read from just after the seven-character "ClipID=" prefix.
    const bool nest = component.value("class", "") == "NEST" && component.contains("slots") &&
                      !component.at("slots").empty();
    const json& carrier = nest ? component.at("slots").at(0) : component;
    for (const std::string& entry : writer_test::UserAttributes(carrier)) {
        if (entry.rfind("ClipID=", 0) == 0) {
            return std::strtoll(entry.c_str() + 7, nullptr, 10);
        }
    }
    return -1;
}

// The source clip inside a clip component, or null.
const json* SourceClipOf(const json& component) {
    // Only a bare SCLP, or a NEST whose first slot is an SCLP, counts; transitions and fillers
    // give null.
    const std::string cls = component.value("class", "");
    if (cls == "SCLP") {
        return &component;
    }
    if (cls == "NEST" && component.contains("slots") && !component.at("slots").empty()) {
        const json& first = component.at("slots").at(0);
        if (first.value("class", "") == "SCLP") {
            return &first;
        }
    }
    return nullptr;
}

// Checks one parsed export against the session it came from and appends each mismatch to the
// caller's list. It holds references to the session, the json and the file bytes, so it must not
// outlive them.
class Checker {
  public:
    Checker(const Session& s, const json& omf, const std::vector<uint8_t>& file,
            const RecordingProgress& progress, std::vector<std::string>& problems)
        : s_(s), omf_(omf), file_(file), late_(ReportedLate(progress)), problems_(problems) {
        for (const Track& t : s.tracks) {
            for (const Clip& c : t.clips) {
                // Latest clip end on the timeline: position plus length plus ramp-down minus tail
                // trim. Example: position 1000, length 500, rampDown 48 and tailTrim 20 give 1528.
                end_ = std::max<int64_t>(end_, c.position + c.length + c.rampDown - c.tailTrim);
            }
        }
        // The largest ramp-up that CheckClip still treats as no fade.
        half_ = HalfFrame(s);
    }

    void Run() {
        const json* comp = writer_test::CompositionMob(omf_);
        if (comp == nullptr) {
            Problem("no composition mob");
            return;
        }
        std::map<std::string, const json*> slots;
        for (const json& slot : comp->at("slots")) {
            // Slots are found by track name; if two slots share a name, the later one wins.
            slots[slot.value("trackName", "")] = &slot;
        }
        for (const Track& track : s_.tracks) {
            const std::vector<std::string> names = MonoNames(track);
            for (int ch = 0; ch < track.channels; ++ch) {
                CheckChannel(track, ch, names[static_cast<size_t>(ch)], slots);
            }
        }
        // Runs after all tracks, over every mediaData entry, whatever the tracks found.
        CheckEmbeddedMedia();
    }

  private:
    void Problem(const std::string& text) { problems_.push_back(text); }

    std::vector<Placed> Components(const json& slot, const std::string& name) {
        std::vector<Placed> out;
        const json& segment = slot.at("segment");
        if (segment.value("class", "") != "SEQU") {
            Problem(name + ": the track's segment is a " + segment.value("class", "?"));
            return out;
        }
        // Components are placed end to end. A transition starts its own length before the current
        // end and does not advance it, so it overlaps the part before it, and the next part starts
        // with it. Example: clip 100, TRAN 20, clip 50 start at 0, 80 and 80.
        int64_t at = 0;
        for (const json& c : segment.at("components")) {
            Placed p{&c, c.value("class", ""), 0, c.value("length", int64_t{-1})};
            if (p.cls == "TRAN") {
                at -= p.length;
            }
            p.start = at;
            if (p.cls != "TRAN") {
                at += p.length;
            }
            out.push_back(p);
        }
        return out;
    }

    // Transitions overlap only the segments next to them and never each other; the track ends
    // at the timeline end (or as much later as a clip was allowed to land late).
    void CheckSequence(const std::vector<Placed>& parts, const std::string& name,
                       int64_t allowedLate) {
        // Sum of non-transition lengths less each transition, which is the last end Components
        // reached. Example: 100, TRAN 20, 50 gives 130.
        int64_t length = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            const Placed& p = parts[i];
            if (p.cls != "TRAN") {
                length += p.length;
                const int64_t before =
                    i > 0 && parts[i - 1].cls == "TRAN" ? parts[i - 1].length : 0;
                const int64_t after =
                    i + 1 < parts.size() && parts[i + 1].cls == "TRAN" ? parts[i + 1].length : 0;
                // A segment must hold both transitions touching it, so the two never overlap each
                // other.
                if (before + after > p.length) {
                    Problem(name + ": transitions of " + Num(before) + " and " + Num(after) +
                            " overlap on component " + Num(static_cast<int64_t>(i)) + " of " +
                            Num(p.length));
                }
                continue;
            }
            length -= p.length;
            // A transition must sit between two non-transitions, each at least as long as it; a
            // transition at either end of the sequence fails.
            const bool between = i > 0 && i + 1 < parts.size() && parts[i - 1].cls != "TRAN" &&
                                 parts[i + 1].cls != "TRAN";
            if (!between || parts[i - 1].length < p.length || parts[i + 1].length < p.length) {
                Problem(name + ": transition " + Num(static_cast<int64_t>(i)) + " of " +
                        Num(p.length) + " is longer than a segment next to it");
            }
        }
        // The track may run past the timeline only by allowedLate, the latest any clip of this
        // channel landed.
        if (length < end_ || length > end_ + allowedLate) {
            Problem(name + ": the track is " + Num(length) + " samples long, the timeline " +
                    Num(end_));
        }
    }

    void CheckChannel(const Track& track, int ch, const std::string& mono,
                      const std::map<std::string, const json*>& slots) {
        // A channel without clips must have no sound track. Otherwise the track named for it is
        // required, and its _Overlap track is optional.
        if (track.clips.empty()) {
            if (slots.count(mono) != 0) {
                Problem(mono + ": a track without clips has a sound track");
            }
            return;
        }
        if (slots.count(mono) == 0) {
            Problem(mono + ": no sound track");
            return;
        }
        // Marks where this channel's problems start, so the component dump below is added only
        // when this channel added a problem.
        const size_t before = problems_.size();
        struct Found {
            Placed part;
            bool crossfade = false;
        };
        std::map<int64_t, Found> found;
        std::vector<std::pair<std::string, std::vector<Placed>>> sequences;
        // found is keyed by clip ID across both slots, so a clip present in both the main and the
        // overlap track is reported as placed twice.
        for (const std::string& name : {mono, mono + "_Overlap"}) {
            const auto slot = slots.find(name);
            if (slot == slots.end()) {
                continue;
            }
            std::vector<Placed> parts = Components(*slot->second, name);
            for (size_t i = 0; i < parts.size(); ++i) {
                if (parts[i].cls == "TRAN") {
                    continue;
                }
                const int64_t id = ClipIdOf(*parts[i].node);
                if (id < 0) {
                    continue;
                }
                if (found.count(id) != 0) {
                    Problem(mono + ": clip " + Num(id) + " is placed twice");
                }
                // Right after another clip, with or without a dissolve between them.
                const size_t previous = i >= 2 && parts[i - 1].cls == "TRAN" ? i - 2 : i - 1;
                // When i is 0, previous wraps around, but the i >= 1 test short-circuits before it
                // is read. A filler before the clip gives no crossfade.
                const bool crossfade = i >= 1 && ClipIdOf(*parts[previous].node) >= 0;
                found[id] = Found{parts[i], crossfade};
            }
            sequences.emplace_back(name, std::move(parts));
        }
        // The largest lateness any clip returns is what the channel's tracks may run past the
        // timeline.
        int64_t allowedLate = 0;
        for (const Clip& c : track.clips) {
            const auto at = found.find(c.clipID);
            if (at == found.end()) {
                Problem(mono + ": clip " + c.name + " is missing");
                continue;
            }
            allowedLate = std::max(allowedLate,
                                   CheckClip(c, ch, mono, at->second.part, at->second.crossfade));
        }
        // Sequences are checked only after every clip, since their allowed length depends on
        // allowedLate.
        for (const auto& [name, parts] : sequences) {
            CheckSequence(parts, name, allowedLate);
        }
        if (problems_.size() != before) { // the components, to see what went wrong
            for (const std::string& name : {mono, mono + "_Overlap"}) {
                if (slots.count(name) != 0) {
                    Problem("  " + name + ": " +
                            writer_test::Join(writer_test::Chain(*slots.at(name))));
                }
            }
        }
    }

    // Checks one placed clip; returns how late it may land.
    int64_t CheckClip(const Clip& c, int ch, const std::string& mono, const Placed& part,
                      bool crossfade) {
        const std::string what = mono + ": clip " + c.name;
        // Reported lateness comes from the run's messages, or 0 when none named this clip on this
        // mono track.
        const auto told = late_.find({mono, c.name});
        const int64_t reported = told != late_.end() ? told->second : 0;
        // A ramp-up of half a frame or less is not a fade: its samples play from the visible
        // start. A crossfade may be matched to the ramp-down before it within two samples.
        // (A fade-in before the track start keeps only its part inside the track.)
        const int64_t kept = std::min<int64_t>(c.rampUp, int64_t{c.position} + c.headTrim);
        // Example: if half_ is 800, a 600-sample ramp-up on a clip at position 1000 keeps 600,
        // which widens the allowed lateness. A 1200-sample ramp-up keeps 0, so that clip must land
        // as reported.
        const int64_t ignored = kept <= half_ ? kept : 0;
        const int64_t slack = crossfade ? 2 : 0;
        const json* sclp = SourceClipOf(*part.node);
        // A component without a source clip has nothing to place or resolve. Only clips of media
        // type 1 must have one, and the whole allowed range is returned as this clip's lateness.
        if (sclp == nullptr) {
            if (c.mediaType == 1) {
                Problem(what + " has no source clip");
            }
            return reported + ignored + slack; // a stand-in filler: nothing to measure
        }
        const Media& media = s_.media[static_cast<size_t>(c.media[static_cast<size_t>(ch)])];
        const int64_t startTime = sclp->value("startTime", int64_t{-1});
        // Where the media sample at the source offset plays, found and declared.
        const int64_t late =
            (part.start - startTime) - (int64_t{c.position} - int64_t{c.sourceOffset});
        // Example: position 1000 and source offset 200 declare media sample 0 at 800. A part
        // starting at 1000 that plays from startTime 190 puts it at 810, so late is 10; it must
        // lie between reported minus slack and reported plus ignored plus slack.
        if (late < reported - slack || late > reported + ignored + slack) {
            Problem(what + " lands " + Num(late) + " samples late (allowed " + Num(reported) +
                    " to " + Num(reported + ignored) + ")");
        }
        const int64_t body = int64_t{c.length} - c.headTrim - c.tailTrim;
        const int64_t declaredEnd = int64_t{c.position} + c.headTrim + body + c.rampDown;
        // The part's end, moved back by its lateness, must equal the declared end; this is the
        // same sum the constructor uses for end_.
        if (part.start + part.length - late != declaredEnd) {
            Problem(what + " ends at " + Num(part.start + part.length - late) + ", declared " +
                    Num(declaredEnd));
        }
        // The samples played, startTime plus the part's length, must lie inside this channel's
        // medium; a missing startTime reads as -1 and fails here.
        if (startTime < 0 || startTime + part.length > int64_t{media.frames}) {
            Problem(what + " plays samples " + Num(startTime) + " to " +
                    Num(startTime + part.length) + " of a medium of " + Num(media.frames));
        }
        CheckResolution(*sclp, media, what);
        // An early placement counts as 0, so only late clips lengthen the allowed track.
        return std::max<int64_t>(late, 0);
    }

    void CheckResolution(const json& sclp, const Media& media, const std::string& what) {
        // Follows the chain from source clip to master mob, then to its track by ID, then to the
        // file mob that track's segment names, stopping at the first broken link.
        const json* master = writer_test::MobById(omf_, sclp.value("sourceId", ""));
        if (master == nullptr || master->value("kind", "") != "master") {
            Problem(what + ": its source clip leads to no master mob");
            return;
        }
        const json* track =
            writer_test::SlotByTrackId(*master, sclp.value("sourceTrackId", int64_t{0}));
        if (track == nullptr) {
            Problem(what + ": its master mob has no track " +
                    Num(sclp.value("sourceTrackId", int64_t{0})));
            return;
        }
        const json* fileMob =
            writer_test::MobById(omf_, track->at("segment").value("sourceId", ""));
        if (fileMob == nullptr || fileMob->value("kind", "") != "file") {
            Problem(what + ": its master mob leads to no file mob");
            return;
        }
        if (fileMob->value("name", "") != media.name) {
            Problem(what + " resolves to " + fileMob->value("name", "") + ", not " + media.name);
        }
        bool embedded = false;
        for (const json& data : omf_.at("mediaData")) {
            // The "?" default keeps a file mob without an ID from matching mediaData entries that
            // also lack one, since those read as the empty string.
            embedded |= data.value("mobId", "") == fileMob->value("mobId", "?");
        }
        // Embedding must match the session: the medium is present in embedded exports and absent
        // from referencing ones.
        if (embedded != s_.embed) {
            Problem(what + ": its medium " + media.name +
                    (s_.embed ? " is not embedded" : " is embedded in a referencing export"));
        }
    }

    void CheckEmbeddedMedia() {
        // Each embedded entry must belong to a session medium by its file mob's name. Its bytes at
        // offset plus sample offset must equal the samples regenerated for that medium.
        for (const json& data : omf_.at("mediaData")) {
            const json* fileMob = writer_test::MobById(omf_, data.value("mobId", ""));
            const std::string name = fileMob != nullptr ? fileMob->value("name", "") : "";
            const auto media = std::find_if(s_.media.begin(), s_.media.end(),
                                            [&](const Media& m) { return m.name == name; });
            if (media == s_.media.end()) {
                Problem("embedded media of an unknown medium \"" + name + "\"");
                continue;
            }
            const std::vector<uint8_t> samples = MediaSamples(*media, s_.bits);
            const json& audio = data.value("audio", json::object());
            const size_t at =
                data.value("offset", size_t{0}) + audio.value("sampleOffset", size_t{0});
            const size_t bytes = audio.value("sampleBytes", size_t{0});
            // The count and bounds tests come before std::equal and short-circuit, so the
            // comparison never reads past the file.
            if (audio.value("frames", int64_t{-1}) != int64_t{media->frames} ||
                bytes != samples.size() || at + bytes > file_.size() ||
                !std::equal(samples.begin(), samples.end(),
                            file_.begin() + static_cast<std::ptrdiff_t>(at))) {
                Problem("embedded " + name + " differs from its source (" +
                        Num(audio.value("frames", int64_t{-1})) + " frames of " +
                        Num(media->frames) + ")");
            }
        }
    }

    // References to data the caller owns; only late_ is a copy.
    const Session& s_;
    const json& omf_;
    const std::vector<uint8_t>& file_;
    std::map<std::pair<std::string, std::string>, int64_t> late_;
    std::vector<std::string>& problems_;
    int64_t end_ = 0;
    uint32_t half_ = 0;
};

} // namespace

// Returns every problem found, or an empty list when the export matches the session.
std::vector<std::string> ExportAndCheck(const Session& session) {
    std::vector<std::string> problems;
    ScratchDir dir("omfx_session");
    const std::string output = dir.File("session.omf");
    RecordingProgress progress;
    Export(session, dir.path(), output, progress, problems);
    // Problems of the run stop here, before the file is read, so a failed run is not also reported
    // as unreadable.
    if (!problems.empty()) {
        return problems;
    }
    const json omf = writer_test::ReadOmf(output);
    // A result carrying an error field means the file could not be parsed, and nothing can be
    // checked.
    if (omf.contains("error")) {
        problems.push_back("the file cannot be read: " + omf.value("error", ""));
        return problems;
    }
    const std::vector<uint8_t> file = writer_test::ReadFileBytes(output);
    // The checker reads lateness from this run's progress log, so it must be the same progress the
    // run wrote to.
    Checker(session, omf, file, progress, problems).Run();
    return problems;
}

} // namespace session_fuzz
