/*
 * Builds a random export session from one 64-bit seed, turns sessions into JSON and back, and
 * makes the sample bytes of each medium. Generate takes every choice from one Rng stream in a
 * fixed order, so a seed always gives the same session, while adding, removing or reordering a
 * draw changes every value after it. Tracks are filled clip by clip, each clip placed against the
 * running end the previous one left. Each clip then asks MediaFor for files long enough for its
 * trimmed, ramped sound. HalfFrame sets the ramp thresholds, and ToJson and FromJson share one set
 * of keys.
 */
#include "writer/random_session.h"

#include <algorithm>

namespace session_fuzz {
namespace {

// splitmix64: the same numbers on every platform and standard library.
class Rng {
  public:
    // The seed is the starting state; each Next first advances it by a fixed step, so a zero seed
    // also gives a varying stream.
    explicit Rng(uint64_t seed) : state_(seed) {}
    // Each call uses one step of the stream, so an extra call anywhere shifts every later draw.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive
    uint32_t Range(uint32_t lo, uint32_t hi) {
        // The width is computed in 64 bits, so Range(0, UINT32_MAX) spans 2^32 values without
        // wrapping. When hi <= lo it returns lo without calling Next, so no step is used. Example:
        // Range(3, 5) takes Next() % 3 and adds 3.
        return hi <= lo ? lo : lo + static_cast<uint32_t>(Next() % (uint64_t{hi} - lo + 1));
    }
    // True for `percent` of the 100 equally likely values 1..100; Chance(0) is never true and
    // Chance(100) is always true.
    bool Chance(uint32_t percent) { return Range(1, 100) <= percent; }
    // The top 24 bits divided by 2^24 give a value in [0, 1) that a float holds exactly.
    float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24); }
    // A gain with a few decimal places, lo..hi.
    float Gain(float lo, float hi) {
        // 1001 evenly spaced values with both ends included. Example: Gain(0.25, 1.75) with a draw
        // of 500 gives 0.5 * 1.5 + 0.25 = 1.0.
        return static_cast<float>(Range(0, 1000)) / 1000.0f * (hi - lo) + lo;
    }
    template <typename T> const T& Pick(const std::vector<T>& items) {
        // items must be non-empty, since size() - 1 would wrap.
        return items[Range(0, static_cast<uint32_t>(items.size() - 1))];
    }

  private:
    uint64_t state_;
};

// A ramp length: none, at most half a frame (ignored), right at the boundary, or a real fade.
uint32_t Ramp(Rng& rng, uint32_t half, uint32_t rate) {
    // Two of the six outcomes give no ramp and one gives 1..half. One gives half..half + 2, at and
    // just past the boundary. Two give half + 1 up to a quarter second. At 48 kHz and 25 fps half
    // is 960, so the last case draws 961..12000.
    switch (rng.Range(0, 5)) {
    case 0:
    case 1:
        return 0;
    case 2:
        return rng.Range(1, half);
    case 3:
        return half + rng.Range(0, 2);
    default:
        return rng.Range(half + 1, rate / 4);
    }
}

// Where the next clip's visible start goes relative to the running end of its track (the end of
// the previous clip's ramp-down): a gap, no gap, a crossfade, an overlap, or one of the spots a
// sample or two from the end.
enum class Join { Gap, Adjacent, Crossfade, Overlap, NearEnd, RampFromOneBefore };

// What a track remembers of its last clip, used to place the next one.
struct Placed {
    uint32_t end = 0; // declared end: visible start + body + ramp-down
    // Becomes the next clip's rampUp when it crossfades.
    uint32_t rampDown = 0;
    // The previous body, which limits how far an overlap reaches back.
    uint32_t visibleLength = 0;
};

// Makes 2..5 points: the first at time 0, the last at `length`, any others anywhere in between,
// then sorted by time. With a count of 2 no middle time is drawn.
std::vector<Point> Points(Rng& rng, uint32_t length, float lo, float hi) {
    std::vector<Point> points;
    const uint32_t count = rng.Range(2, 5);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t time = i == 0 ? 0 : i + 1 == count ? length : rng.Range(0, length);
        points.push_back(Point{static_cast<int32_t>(time), rng.Gain(lo, hi)});
    }
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.time < b.time; });
    return points;
}

// A medium of `channels` files long enough for `frames` frames: a new one, or one made before
// (several clips then play from the same files, some under other clip names).
std::vector<int> MediaFor(Rng& rng, Session& s, int channels, uint32_t frames,
                          std::vector<std::vector<int>>& groups) {
    // Copies of earlier groups with exactly this channel count; only these can be reused.
    std::vector<std::vector<int>> fitting;
    for (const std::vector<int>& group : groups) {
        if (static_cast<int>(group.size()) == channels) {
            fitting.push_back(group);
        }
    }
    std::vector<int> chosen;
    // Chance(30) is drawn only when a fitting group exists, because && short-circuits, so the draw
    // count depends on earlier groups.
    if (!fitting.empty() && rng.Chance(30)) {
        chosen = rng.Pick(fitting);
    } else {
        // n is the group's number in the new file names. Example: the third group, with two
        // channels, gets m2_1.aif and m2_2.aif.
        const size_t n = groups.size();
        for (int c = 0; c < channels; ++c) {
            Media m;
            m.name = 'm' + std::to_string(n) + "_" + std::to_string(c + 1) + ".aif";
            m.seed = static_cast<uint32_t>(rng.Next());
            // The index the medium will have once appended, which is what Clip::media stores.
            chosen.push_back(static_cast<int>(s.media.size()));
            s.media.push_back(m);
        }
        groups.push_back(chosen);
    }
    // A shared medium grows to the longest length any of its clips needs and never shrinks.
    for (int index : chosen) {
        s.media[index].frames = std::max(s.media[index].frames, frames);
    }
    return chosen;
}

} // namespace

// Gives samples per frame rounded up, then halves that, dropping any remainder. Rates are in
// hundredths; 2997 and 2398 are taken as 30000/1001 and 24000/1001. Example: 48 kHz at 2997 gives
// ceil(48048000 / 30000) = 1602, so half is 801; at 2500 it gives 1920 and 960.
uint32_t HalfFrame(const Session& s) {
    uint64_t num = static_cast<uint64_t>(s.frameRate);
    uint64_t den = 100;
    if (s.frameRate == 2997) {
        num = 30000;
        den = 1001;
    } else if (s.frameRate == 2398) {
        num = 24000;
        den = 1001;
    }
    const uint64_t samples = (static_cast<uint64_t>(s.sampleRate) * den + num - 1) / num;
    return static_cast<uint32_t>(samples / 2);
}

Session Generate(uint64_t seed) {
    Rng rng(seed);
    Session s;
    s.seed = seed;
    s.frameRate = rng.Pick(std::vector<int>{2398, 2400, 2500, 2997, 3000});
    // Drop frame is drawn only for 2997 and 3000; for other rates Chance is not called.
    s.dropFrame = (s.frameRate == 2997 || s.frameRate == 3000) && rng.Chance(50);
    s.sampleRate = rng.Pick(std::vector<int>{44100, 48000, 96000});
    s.bits = rng.Chance(50) ? 16 : 24;
    s.embed = rng.Chance(50);
    s.gainOption = rng.Chance(50);
    s.timecodeStart = rng.Range(0, 2000000);
    const uint32_t rate = static_cast<uint32_t>(s.sampleRate);
    const uint32_t half = HalfFrame(s);
    const std::vector<std::string> reels{"", "R1", "DAY 2", "A001_C003"};

    std::vector<std::vector<int>> groups;
    uint32_t clipID = 1;
    const uint32_t trackCount = rng.Range(1, 6);
    for (uint32_t t = 0; t < trackCount; ++t) {
        Track track;
        track.name = 'T' + std::to_string(t + 1);
        track.channels = static_cast<int>(rng.Range(1, 3));
        track.gain = rng.Chance(60) ? 1.0f : rng.Gain(0.25f, 1.75f);
        track.pan = rng.Chance(50) ? 0.5f : rng.Unit();
        Placed previous;
        bool first = true;
        // The first track always gets at least one clip, so every session has a clip; later tracks
        // may get none.
        const uint32_t clipCount = rng.Range(t == 0 ? 1 : 0, 6);
        for (uint32_t k = 0; k < clipCount; ++k) {
            Clip c;
            // IDs count up from 1 across all tracks, so each clip's ID is unique in the session.
            c.clipID = clipID++;
            c.name = 'c' + std::to_string(c.clipID);
            c.reel = rng.Pick(reels);
            c.formatCode = rng.Chance(15) ? 4 : 3;
            c.mediaType = rng.Chance(85) ? 1 : rng.Range(2, 5); // stand-ins for stills, titles
            c.rampUp = Ramp(rng, half, rate);
            c.rampDown = Ramp(rng, half, rate);
            // body is the visible length between the ramps; one clip in ten gets a tiny body of
            // 1..16 samples.
            const uint32_t body = rng.Chance(10) ? rng.Range(1, 16) : rng.Range(1, rate / 2);
            c.headTrim = rng.Chance(50) ? 0 : rng.Range(0, rate / 4);
            c.tailTrim = rng.Chance(50) ? 0 : rng.Range(0, rate / 4);
            // Provisional: recomputed below once headTrim is clamped to the visible start.
            c.length = body + c.headTrim + c.tailTrim;

            uint32_t visible = 0;
            // A track's first clip has nothing to join, so it gets only a gap or a start at 0.
            // Later clips pick one of the six joins, each equally likely.
            const Join join = first ? (rng.Chance(30) ? Join::Adjacent : Join::Gap)
                                    : static_cast<Join>(rng.Range(0, 5));
            const uint32_t end = first ? 0 : previous.end;
            switch (join) {
            case Join::Gap:
                visible = end + rng.Range(1, rate / 2);
                break;
            case Join::Adjacent:
                visible = end;
                break;
            case Join::Crossfade:
                visible = end;
                // Both fades get the same length: this ramp-up copies the previous ramp-down.
                c.rampUp = previous.rampDown;
                break;
            case Join::Overlap:
                // Steps back 1..previous body + 1 samples, clamped at 0. Example: end 500 and a
                // draw of 800 give 0.
                visible = end - std::min(end, rng.Range(1, previous.visibleLength + 1));
                break;
            case Join::NearEnd:
                // Lands within two samples of the running end. The subtraction is clamped near 0,
                // so with end 1 the result is 0..4.
                visible = end + rng.Range(0, 4) - std::min<uint32_t>(end, 2);
                break;
            case Join::RampFromOneBefore:
                // Starts the ramp-up one sample before the running end, or at the end itself when
                // end is 0.
                visible = end + c.rampUp - std::min<uint32_t>(end, 1);
                break;
            }
            // A trim cannot reach before time 0, so position = visible - headTrim stays
            // non-negative.
            c.headTrim = std::min(c.headTrim, visible);
            c.length = body + c.headTrim + c.tailTrim;
            c.position = visible - c.headTrim;
            // The media must hold the ramp-up before the visible start.
            c.sourceOffset = rng.Range(0, rate / 4) + (c.rampUp > c.headTrim ? c.rampUp : 0);
            // start is where the ramp-up begins in the media. It is never negative: when rampUp >
            // headTrim, sourceOffset already includes rampUp, so start is the random draw plus
            // headTrim.
            const uint32_t start = c.sourceOffset + c.headTrim - c.rampUp;
            // The sound actually played: both ramps plus the body. Gain and pan points span this
            // length.
            const uint32_t lc = c.rampUp + c.rampDown + body;
            c.startGain = rng.Chance(60) ? 1.0f : rng.Gain(0.0f, 2.0f);
            // endGain is drawn before the rare override below, so it may keep the unmodified start
            // gain.
            c.endGain = rng.Chance(50) ? c.startGain : rng.Gain(0.0f, 2.0f);
            if (rng.Chance(3)) { // far outside the writable range
                c.startGain = rng.Pick(std::vector<float>{-4.0f, -1e30f, 3.5f, 1e30f});
            }
            c.pan = rng.Unit();
            if (rng.Chance(25)) {
                c.gainPoints = Points(rng, lc, 0.0f, 2.0f);
            }
            if (rng.Chance(15)) {
                c.panPoints = Points(rng, lc, 0.0f, 1.0f);
            }
            // One gain per track channel, as many as the media indices MediaFor returns.
            for (int ch = 0; ch < track.channels; ++ch) {
                c.channelGains.push_back(rng.Chance(70) ? 1.0f : rng.Gain(0.5f, 1.5f));
            }
            // The media must hold start + lc samples, plus up to 100 more. Example: start 120,
            // rampUp 30, rampDown 40 and body 1000 need at least 1190.
            c.media = MediaFor(rng, s, track.channels, start + lc + rng.Range(0, 100), groups);

            // The running end counts no tail trim, so hidden tail material never pushes later
            // clips along.
            previous = Placed{visible + body + c.rampDown, c.rampDown, body};
            first = false;
            track.clips.push_back(std::move(c));
        }
        s.tracks.push_back(std::move(track));
    }
    return s;
}

// Fills frames * bits / 8 bytes from a 32-bit xorshift stream, one top byte per state. The low bit
// is set because a zero state would produce only zeros.
std::vector<uint8_t> MediaSamples(const Media& media, int bits) {
    const int bytes = bits / 8;
    std::vector<uint8_t> out(static_cast<size_t>(media.frames) * bytes);
    uint32_t x = media.seed | 1u;
    for (uint8_t& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

// Stores each field under its own name. Points become [time, value] pairs, and media references
// stay as indices, so FromJson rebuilds the same vectors in the same order.
nlohmann::json ToJson(const Session& s) {
    using nlohmann::json;
    auto points = [](const std::vector<Point>& list) {
        json out = json::array();
        for (const Point& p : list) {
            out.push_back({p.time, p.value});
        }
        return out;
    };
    json j = {{"seed", s.seed},
              {"frameRate", s.frameRate},
              {"sampleRate", s.sampleRate},
              {"bits", s.bits},
              {"dropFrame", s.dropFrame},
              {"embed", s.embed},
              {"gainOption", s.gainOption},
              {"timecodeStart", s.timecodeStart}};
    j["media"] = json::array();
    for (const Media& m : s.media) {
        j["media"].push_back({{"name", m.name}, {"frames", m.frames}, {"seed", m.seed}});
    }
    j["tracks"] = json::array();
    for (const Track& t : s.tracks) {
        json track = {{"name", t.name}, {"channels", t.channels}, {"gain", t.gain}, {"pan", t.pan}};
        track["clips"] = json::array();
        for (const Clip& c : t.clips) {
            track["clips"].push_back({{"clipID", c.clipID},
                                      {"name", c.name},
                                      {"reel", c.reel},
                                      {"formatCode", c.formatCode},
                                      {"mediaType", c.mediaType},
                                      {"position", c.position},
                                      {"length", c.length},
                                      {"rampUp", c.rampUp},
                                      {"rampDown", c.rampDown},
                                      {"headTrim", c.headTrim},
                                      {"tailTrim", c.tailTrim},
                                      {"sourceOffset", c.sourceOffset},
                                      {"startGain", c.startGain},
                                      {"endGain", c.endGain},
                                      {"pan", c.pan},
                                      {"channelGains", c.channelGains},
                                      {"media", c.media},
                                      {"gainPoints", points(c.gainPoints)},
                                      {"panPoints", points(c.panPoints)}});
        }
        j["tracks"].push_back(std::move(track));
    }
    return j;
}

Session FromJson(const nlohmann::json& j) {
    // Reads the [time, value] pairs ToJson writes; at() throws on a pair with fewer than two
    // entries.
    auto points = [](const nlohmann::json& list) {
        std::vector<Point> out;
        for (const auto& p : list) {
            out.push_back(Point{p.at(0).get<int32_t>(), p.at(1).get<float>()});
        }
        return out;
    };
    Session s;
    // Every key is required: at() throws when one is missing, so an incomplete description fails
    // instead of taking defaults.
    s.seed = j.at("seed").get<uint64_t>();
    s.frameRate = j.at("frameRate").get<int>();
    s.sampleRate = j.at("sampleRate").get<int>();
    s.bits = j.at("bits").get<int>();
    s.dropFrame = j.at("dropFrame").get<bool>();
    s.embed = j.at("embed").get<bool>();
    s.gainOption = j.at("gainOption").get<bool>();
    s.timecodeStart = j.at("timecodeStart").get<uint32_t>();
    for (const auto& m : j.at("media")) {
        // The braces follow Media's field order: name, frames, seed.
        s.media.push_back(Media{m.at("name").get<std::string>(), m.at("frames").get<uint32_t>(),
                                m.at("seed").get<uint32_t>()});
    }
    for (const auto& t : j.at("tracks")) {
        Track track;
        track.name = t.at("name").get<std::string>();
        track.channels = t.at("channels").get<int>();
        track.gain = t.at("gain").get<float>();
        track.pan = t.at("pan").get<float>();
        for (const auto& c : t.at("clips")) {
            Clip clip;
            clip.clipID = c.at("clipID").get<uint32_t>();
            clip.name = c.at("name").get<std::string>();
            clip.reel = c.at("reel").get<std::string>();
            clip.formatCode = c.at("formatCode").get<uint16_t>();
            clip.mediaType = c.at("mediaType").get<uint32_t>();
            clip.position = c.at("position").get<uint32_t>();
            clip.length = c.at("length").get<uint32_t>();
            clip.rampUp = c.at("rampUp").get<uint32_t>();
            clip.rampDown = c.at("rampDown").get<uint32_t>();
            clip.headTrim = c.at("headTrim").get<uint32_t>();
            clip.tailTrim = c.at("tailTrim").get<uint32_t>();
            clip.sourceOffset = c.at("sourceOffset").get<uint32_t>();
            clip.startGain = c.at("startGain").get<float>();
            clip.endGain = c.at("endGain").get<float>();
            clip.pan = c.at("pan").get<float>();
            clip.channelGains = c.at("channelGains").get<std::vector<float>>();
            clip.media = c.at("media").get<std::vector<int>>();
            clip.gainPoints = points(c.at("gainPoints"));
            clip.panPoints = points(c.at("panPoints"));
            track.clips.push_back(std::move(clip));
        }
        s.tracks.push_back(std::move(track));
    }
    return s;
}

} // namespace session_fuzz
