/*
 * Builds one fixed export session so two hosts can be compared. It synthesizes mono 16-bit AIFF-C
 * sine tones from the kMedia table, writes them through a caller-supplied function, and drives the
 * export entry points through three tracks, collecting every return code. kMedia is the shared
 * state: MediaFileNames, WriteMedia and the clip file slots in RunSession all take their names
 * from it, so the written files and the names the clips point at agree. RunSession keeps the
 * library's call order: initialize, reels, then create, clips and finish for each track, then make
 * the file.
 */
#include "tests/win/e2e_scenario.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/host_clip.h"
#include "timeline/host_records.h"

namespace omfx::e2e {
namespace {

// Used both for the synthesized media and as the session's sample rate argument, so the media and
// the session agree.
constexpr uint32_t kSampleRate = 48000;

// Media of the session: name, frames, tone.
struct Media {
    const char* name;
    uint32_t frames;
    double frequency;
};
// RunSession picks entries by index: 0 and 1 become the music clip's two channels, and 2 is the
// file of both voice clips.
constexpr Media kMedia[] = {
    {"music_L.aif", 24000, 440.0},
    {"music_R.aif", 24000, 660.0},
    {"v\xC3\xB6ice \xE2\x99\xAA.aif", 30000, 220.0}, // "vöice ♪.aif"
};

// Appends the low `bytes` bytes of value, most significant first; higher bytes are dropped. For
// example PutBE(out, 0x1234, 2) appends 0x12 then 0x34.
void PutBE(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Appends exactly four characters and no terminator, so every tag passed must have at least four.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}
// 80-bit extended of a whole number of Hz.
void PutExtended(std::vector<uint8_t>& out, uint32_t value) {
    // Finds the highest set bit of value, which becomes the explicit integer bit at position 63 of
    // the mantissa. For 48000 the highest bit is 15, so the exponent field is 16383 + 15 = 16398
    // and the mantissa is 48000 shifted left by 48.
    int exponent = 31;
    while (exponent > 0 && (value & (1u << exponent)) == 0) {
        --exponent;
    }
    const uint64_t mantissa = static_cast<uint64_t>(value) << (63 - exponent);
    // Zero has no set bit and the loop stops at exponent 0, so zero is special-cased to ten zero
    // bytes rather than encoded as 1.0.
    PutBE(out, value == 0 ? 0 : 16383 + exponent, 2);
    PutBE(out, value == 0 ? 0 : mantissa, 8);
}

// With a "%s" format, snprintf copies at most size - 1 bytes and always terminates the field, so
// an over-long text is cut and a % in it is not read as a directive.
void Copy(char* field, std::size_t size, const char* text) {
    std::snprintf(field, size, "%s", text);
}
// Takes the field's size from its array type, so callers pass the record's fixed char arrays
// directly.
template <std::size_t N> void Copy(char (&field)[N], const char* text) {
    Copy(field, N, text);
}

// A clip record with the fields this session uses; the rest stays zero.
void Describe(HostClip& clip, const char* name, uint32_t position, uint32_t length, uint32_t rampUp,
              uint32_t rampDown, uint32_t clipId, uint32_t mediaFrames, const char* origin,
              const char* reel) {
    OMFEvent_tCS7& r = clip.record;
    r.formatCode = 3;
    r.sampleSize = 16;
    r.timelinePosition = position;
    r.eventLength = length;
    r.rampUpLength = rampUp;
    r.rampDownLength = rampDown;
    r.startGain = 1.0f;
    r.endGain = 1.0f;
    r.sourceOffset = 0;
    Copy(r.clipName, name);
    r.mediaTypeCode = 1;
    Copy(r.originMediaPath, origin);
    r.physicalChannel = 1;
    Copy(r.reelName, reel);
    Copy(r.reverbSetting, "None");
    Copy(r.dynamicsSetting, "None");
    Copy(r.eqSetting, "None");
    r.clipID = clipId;
    // Media and master lengths both cover the whole media file, while eventLength is only the part
    // placed on the timeline.
    r.mediaLength = mediaFrames;
    r.tapeOffset = 0;
    r.masterLength = mediaFrames;
}

// The entry points take non-const char*, so each string is copied into a mutable, NUL-terminated
// buffer that lives as long as the returned vector.
std::vector<char> Text(const std::string& s) {
    std::vector<char> out(s.begin(), s.end());
    out.push_back('\0');
    return out;
}

} // namespace

std::vector<std::string> MediaFileNames() {
    std::vector<std::string> names;
    for (const Media& m : kMedia) {
        names.emplace_back(m.name);
    }
    return names;
}

std::vector<uint8_t> MakeAiffC(uint32_t sampleRate, uint32_t frames, double frequency) {
    const uint32_t soundBytes = frames * 2;
    std::vector<uint8_t> out;
    PutTag(out, "FORM");
    // The FORM size counts everything after its own field: 4 for the AIFC form type, 12 for FVER,
    // 8 + 24 for COMM and 8 + 8 + samples for SSND. For 24000 frames that is 4 + 12 + 32 + 48016 =
    // 48064.
    PutBE(out, 4 + 12 + (8 + 24) + (8 + 8 + soundBytes), 4);
    PutTag(out, "AIFC");
    PutTag(out, "FVER");
    PutBE(out, 4, 4);
    PutBE(out, 0xA2805140u, 4);
    PutTag(out, "COMM");
    PutBE(out, 24, 4);
    PutBE(out, 1, 2);      // channels
    PutBE(out, frames, 4); // sample frames
    PutBE(out, 16, 2);     // bits per sample
    PutExtended(out, sampleRate);
    PutTag(out, "NONE");
    PutBE(out, 0, 2); // empty compression name (count byte + pad)
    PutTag(out, "SSND");
    PutBE(out, 8 + soundBytes, 4);
    PutBE(out, 0, 4); // offset
    PutBE(out, 0, 4); // block size
    // Phase advance per frame in radians; at 440 Hz and 48000 Hz it is about 0.0576, a period of
    // about 109 frames.
    const double step = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    for (uint32_t i = 0; i < frames; ++i) {
        // Amplitude 12000 stays inside the int16 range; the cast to uint16_t keeps the two's
        // complement bits, so negative samples are written big-endian unchanged.
        const auto sample = static_cast<int16_t>(std::lround(12000.0 * std::sin(step * i)));
        PutBE(out, static_cast<uint16_t>(sample), 2);
    }
    return out;
}

bool WriteMedia(const Paths& paths, const WriteFileFn& write) {
    for (const Media& m : kMedia) {
        // Relies on mediaFolder ending in its separator; stops at the first failed write, so later
        // files are not attempted.
        if (!write(paths.mediaFolder + m.name, MakeAiffC(kSampleRate, m.frames, m.frequency))) {
            return false;
        }
    }
    return true;
}

Outcome RunSession(const Entries& entries, const Paths& paths, void* progress, bool embedAudio) {
    Outcome outcome;
    // r and handle alias fields of outcome, so every pushed result and the handle the library
    // fills end up in the returned value.
    std::vector<int>& r = outcome.results;
    void** handle = &outcome.handle;

    std::vector<char> composition = Text("E2E Session");
    std::vector<char> output = Text(paths.outputPath);
    std::vector<char> folder = Text(paths.mediaFolder);

    // Switched on before initializeOMFexport and off only after makeOMFFile; nothing returns
    // early, so it is turned off even when an entry point reports failure.
    entries.setDeterministic(1);
    r.push_back(entries.initializeOMFexport(composition.data(), output.data(), folder.data(), 2500,
                                            static_cast<int>(kSampleRate), false, embedAudio, true,
                                            false, handle, 90000u, progress));
    r.push_back(entries.initializeOMFreels(handle));

    // A stereo music track panned a little right, one clip with fades and gain automation.
    std::vector<char> music = Text("Music");
    r.push_back(entries.createOMFTimelineTrack(music.data(), 1, 2, 0.9f, 0.6f, handle));
    {
        HostClip clip;
        // Placed at 4800 for 19200 frames, so it ends at frame 24000; with sourceOffset 2400 it
        // reads media frames 2400 to 21599 of the 24000-frame files.
        Describe(clip, "Music cue", 4800, 19200, 2400, 2400, 101, 24000, "D:\\Cues\\music.wav",
                 "REEL 7");
        clip.record.channelCount = 2;
        clip.record.sourceOffset = 2400; // room in the media for the fade-in
        clip.SetFile(0, kMedia[0].name, 1.0f);
        clip.SetFile(1, kMedia[1].name, 0.75f);
        // Offsets within the clip: the start, the midpoint 9600, and 19199, the clip's last frame.
        clip.SetGainPoints({{0, 1.0f}, {9600, 0.5f}, {19199, 1.0f}});
        r.push_back(entries.addReelClip(&clip.record, 0.6f, &clip.files, handle));
    }
    r.push_back(entries.finishThisOMFTimelineTrack(handle));

    // A mono voice track: two clips of one file, the second overlapping the first.
    std::vector<char> voice = Text("Voice");
    r.push_back(entries.createOMFTimelineTrack(voice.data(), 3, 1, 0.5f, 0.5f, handle));
    {
        HostClip first;
        Describe(first, "Voice take 1", 0, 12000, 0, 1200, 201, 30000,
                 "D:\\Voice\\v\xC3\xB6ice.wav", "");
        first.SetFile(0, kMedia[2].name);
        r.push_back(entries.addReelClip(&first.record, 0.25f, &first.files, handle));

        HostClip second;
        // Starts at 10800 = 12000 - 1200, so its 1200-frame fade-in lies exactly under the first
        // clip's fade-out; it ends at 19800.
        Describe(second, "Voice take 2", 10800, 9000, 1200, 0, 202, 30000,
                 "D:\\Voice\\v\xC3\xB6ice.wav", "");
        second.record.headTrim = 6000;
        second.SetFile(0, kMedia[2].name);
        // Pan moves from 0 to 1 over the first half of the clip, 4500 of its 9000 frames.
        second.SetPanPoints({{0, 0.0f}, {4500, 1.0f}});
        r.push_back(entries.addReelClip(&second.record, 0.75f, &second.files, handle));
    }
    r.push_back(entries.finishThisOMFTimelineTrack(handle));

    // An empty track.
    std::vector<char> empty = Text("Room");
    // Created and finished with no clip between, so the session also covers a track without
    // events.
    r.push_back(entries.createOMFTimelineTrack(empty.data(), 4, 1, 1.0f, 0.5f, handle));
    r.push_back(entries.finishThisOMFTimelineTrack(handle));

    r.push_back(entries.makeOMFFile(progress, 3, handle));
    entries.setDeterministic(0);
    return outcome;
}

} // namespace omfx::e2e
