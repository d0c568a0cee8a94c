/*
 * Builds the media and runs the export that the conformance tests inspect. Run makes a scratch
 * folder unique to the process and call, writes one mono 16-bit AIFF tone for each kTones entry
 * while keeping its sample bytes, and pins the toolkit's clock and mob-ID hooks. It then calls the
 * export entry points in a fixed order, with DeclareTracks adding the three tracks and their
 * clips, before restoring the hooks and opening the file. Exported runs this at most once per
 * media mode and keeps the result until exit; the session's destructor drops the reader and
 * deletes the scratch folder.
 */
#include "conformance/conformance_session.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include <unistd.h>

#include "audio/aiff_format.h"
#include "exports/omf_exports.h"
#include "support/host_clip.h"
#include "support/recording_progress.h"
#include "toolkit/omf_determinism.h"

namespace conformance {
namespace {

struct Tone {
    const char* file;
    double hz;
};

// Each file gets its own frequency, so no two media files hold the same sample bytes.
constexpr Tone kTones[] = {
    {"dialog_a.aif", 220.0},
    {"dialog_b.aif", 247.0},
    {"dialog_c.aif", 262.0},
    {"music1_L.aif", 330.0},
    {"music1_R.aif", 392.0},
    {"music2_L.aif", 440.0},
    {"music2_R.aif", 523.0},
    // A name short enough to fit the TOC, where file mob names must not go.
    {"sfx", 880.0},
};

// Produces kMediaFrames mono samples as 16-bit big-endian bytes, high byte first. An amplitude of
// 12000 plus the 0-6 from i % 7 stays well inside the int16 range; sample 0 is lround(0 + 0) = 0.
std::vector<uint8_t> ToneBytes(double hz) {
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t{kMediaFrames} * 2);
    const double pi = std::acos(-1.0);
    for (uint32_t i = 0; i < kMediaFrames; ++i) {
        const auto s = static_cast<int16_t>(
            std::lround(std::sin(2.0 * pi * hz * i / kSampleRate) * 12000.0 + (i % 7)));
        // Going through uint16_t keeps the two's complement bits, so -1 is written as 0xFF 0xFF.
        const auto u = static_cast<uint16_t>(s);
        bytes.push_back(static_cast<uint8_t>(u >> 8));
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    }
    return bytes;
}

bool WriteMedia(const std::string& path, const std::vector<uint8_t>& samples) {
    CAIFFormat format;
    // The header describes exactly what ToneBytes makes: kMediaFrames frames at kSampleRate, 16
    // bits, one channel.
    const AIFFormatDesc desc{kMediaFrames, kSampleRate, 16, 1};
    int32_t status = format.WriteHeader(path.c_str(), desc);
    if (status >= 0) {
        status = format.WriteSoundBytes(0, samples.data(), static_cast<uint32_t>(samples.size()));
    }
    // The file is closed even when a write failed; a negative status from either write means
    // failure.
    format.CloseFile();
    return status >= 0;
}

// Fills the record fields every clip shares; position and event length are in samples, and the
// media and master lengths are the whole kMediaFrames file.
void Prepare(HostClip& clip, const char* name, uint32_t clipID, uint32_t position, uint32_t length,
             const char* reel) {
    clip.record.formatCode = 3;
    clip.record.sampleSize = 16;
    clip.record.mediaTypeCode = 1;
    clip.record.physicalChannel = 1;
    clip.record.timelinePosition = position;
    clip.record.eventLength = length;
    clip.record.startGain = 1.0f;
    clip.record.endGain = 1.0f;
    clip.record.clipID = clipID;
    clip.record.mediaLength = kMediaFrames;
    clip.record.masterLength = kMediaFrames;
    HostClip::SetText(clip.record.clipName, name);
    HostClip::SetText(clip.record.reelName, reel);
    HostClip::SetText(clip.record.reverbSetting, "None");
    HostClip::SetText(clip.record.dynamicsSetting, "None");
    HostClip::SetText(clip.record.eqSetting, "None");
}

// Fade lengths; the fade-in plays media from before the clip's visible start.
void Ramps(HostClip& clip, uint32_t up, uint32_t down) {
    clip.record.rampUpLength = up;
    clip.record.rampDownLength = down;
    clip.record.sourceOffset = up;
}

// Files take channel slots 0, 1, ... in the order given, so a stereo clip lists left then right
// and gets a channel count of 2; the first file also becomes the origin media path. The record
// must be complete by now, as it is handed to addReelClip here.
void Add(HostClip& clip, std::initializer_list<const char*> files, float pan, void** session) {
    int k = 0;
    for (const char* file : files) {
        clip.SetFile(k++, file);
    }
    clip.record.channelCount = k;
    HostClip::SetText(clip.record.originMediaPath, *files.begin());
    addReelClip(&clip.record, pan, &clip.files, session);
}

// s is one second of samples, so dialog A runs from 24000 to 120000, half a second to two and a
// half seconds.
void DeclareTracks(void** session) {
    constexpr uint32_t s = kSampleRate;
    char dialog[] = "DX";
    createOMFTimelineTrack(dialog, 1, 1, 1.0f, 0.5f, session);
    HostClip a;
    Prepare(a, "Dialog A", 101, s / 2, 2 * s, "REEL 001");
    Ramps(a, s / 10, s / 10); // fades in from silence, crossfades into B
    Add(a, {"dialog_a.aif"}, 0.3f, session);
    // B begins a tenth of a second after A ends: 24000 + 96000 + 4800 = 124800.
    const uint32_t bStart = s / 2 + 2 * s + s / 10;
    HostClip b;
    Prepare(b, "Dialog B", 102, bStart, 2 * s, "REEL 001");
    Ramps(b, s / 10, 0);
    // Point positions are sample offsets from the clip start: gain 1.0 at 0, 0.5 at one second,
    // 0.9 at two.
    b.SetGainPoints(
        {{0, 1.0f}, {static_cast<int32_t>(s), 0.5f}, {static_cast<int32_t>(2 * s), 0.9f}});
    b.SetPanPoints({{0, 0.2f}, {static_cast<int32_t>(2 * s), 0.8f}});
    Add(b, {"dialog_b.aif"}, 0.4f, session);
    HostClip c; // overlaps the end of B: goes to the overlap track
    // C starts a quarter second before B ends, at 124800 + 96000 - 12000 = 208800, and runs 72000
    // samples.
    Prepare(c, "Dialog C", 103, bStart + 2 * s - s / 4, s + s / 2, "REEL 001");
    Add(c, {"dialog_c.aif"}, 0.6f, session);
    finishThisOMFTimelineTrack(session);

    char music[] = "MX";
    createOMFTimelineTrack(music, 2, 2, 0.9f, 0.5f, session);
    HostClip theme;
    Prepare(theme, "Theme", 201, 0, 3 * s, "REEL 002");
    Ramps(theme, 0, s / 5);
    Add(theme, {"music1_L.aif", "music1_R.aif"}, 0.5f, session);
    HostClip reprise; // crossfades out of the theme, then fades to silence
    // The reprise begins at 144000 + 9600 = 153600, a gap equal to the theme's fade-out and to its
    // own fade-in.
    Prepare(reprise, "Theme reprise", 202, 3 * s + s / 5, 2 * s, "REEL 002");
    Ramps(reprise, s / 5, s / 2);
    Add(reprise, {"music2_L.aif", "music2_R.aif"}, 0.5f, session);
    finishThisOMFTimelineTrack(session);

    char effects[] = "FX";
    createOMFTimelineTrack(effects, 4, 1, 1.0f, 0.5f, session);
    HostClip door;
    Prepare(door, "Door", 301, s, s, "REEL 003");
    Ramps(door, 0, s / 10);
    door.record.formatCode = 4; // carries effect notes
    door.record.startGain = 0.7f;
    door.record.endGain = 0.7f;
    HostClip::SetText(door.record.reverbSetting, "Small Room");
    HostClip::SetText(door.record.transitionNote, "door closes into silence");
    Add(door, {"sfx"}, 0.5f, session);
    finishThisOMFTimelineTrack(session);
}

std::unique_ptr<ExportedSession> Run(bool embedAudio) {
    auto out = std::make_unique<ExportedSession>();
    // The serial and the process ID keep each scratch folder apart, within the process and between
    // processes.
    static int serial = 0;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("omfx_conformance_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(folder / "media");
    out->folder = folder.string();
    out->mediaFolder = (folder / "media").string() + "/";
    out->outputPath = (folder / (embedAudio ? "embedded.omf" : "referenced.omf")).string();
    for (const Tone& tone : kTones) {
        out->samples[tone.file] = ToneBytes(tone.hz);
        // On a write failure omf stays null and openError explains why, which Open then reports.
        if (!WriteMedia(out->mediaFolder + tone.file, out->samples[tone.file])) {
            out->openError = std::string("cannot write media ") + tone.file;
            return out;
        }
    }

    // Pinning the clock and the next mob ID makes timestamps and MobIDs repeat between runs; both
    // are restored once the file is written.
    omfx::toolkit::SetFixedClock(1700000000u);
    omfx::toolkit::SetNextMobIdMinor(5000u);
    RecordingProgress progress;
    void* session = nullptr;
    // Local copies hand the export writable char buffers through data().
    std::string composition = kCompositionName;
    std::string output = out->outputPath;
    std::string media = out->mediaFolder;
    // Export order: initialise, set up reels, declare the tracks and clips, then write the file
    // with makeOMFFile.
    initializeOMFexport(composition.data(), output.data(), media.data(), 2500,
                        static_cast<int>(kSampleRate), false, embedAudio, false, false, &session,
                        90000u, &progress);
    initializeOMFreels(&session);
    DeclareTracks(&session);
    makeOMFFile(&progress, 8, &session);
    omfx::toolkit::RestoreDefaultClockAndIds();

    out->messages = progress.MessageLog();
    out->omf = RawOmf::Open(out->outputPath, &out->openError);
    return out;
}

} // namespace

ExportedSession::~ExportedSession() {
    // The reader is destroyed before the folder it read from is removed; the error_code overload
    // keeps remove_all from throwing out of the destructor.
    omf.reset();
    std::error_code ignored;
    if (!folder.empty()) {
        std::filesystem::remove_all(folder, ignored);
    }
}

const ExportedSession& Exported(bool embedAudio) {
    // Index 0 holds the referenced session and 1 the embedded one; a run that failed is cached
    // too, so every later test of that mode sees the same error.
    static std::unique_ptr<ExportedSession> sessions[2];
    std::unique_ptr<ExportedSession>& slot = sessions[embedAudio ? 1 : 0];
    if (!slot) {
        slot = Run(embedAudio);
    }
    return *slot;
}

} // namespace conformance
