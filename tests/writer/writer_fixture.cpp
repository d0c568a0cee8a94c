/*
 * Helpers for the writer tests: tone media written as AIFF-C, a Session that fills a timeline root
 * with groups, tracks and clip events, one run of COMFFormat over that root, and lookups into the
 * written file read back as JSON. A test builds a Session over a ScratchDir and writes its media
 * into that folder. It then adds tracks and clips, calls RunWriter, reads the output with ReadOmf,
 * narrows it with CompositionMob, MobById or SlotByTrackId, and summarises slots with Chain or
 * UserAttributes. The Session owns the root, and the groups, tracks and events it allocates are
 * appended to the root's lists.
 */
#include "writer/writer_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/aiff_format.h"
#include "omfread/omf_file.h"
#include "omfread/omf_json.h"
#include "timeline/text_fields.h"
#include "writer/omf_format.h"

namespace writer_test {

std::vector<uint8_t> ToneSamples(uint32_t frames, double hz, uint32_t rate, int bits) {
    // Whole bytes per sample, so 16 bits gives 2 and 24 bits gives 3.
    const int bytes = (bits + 7) / 8;
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(frames) * bytes);
    // Peak positive value for the width: 32767 for 16 bits. The tone below uses half of it.
    const double full = std::ldexp(1.0, bits - 1) - 1.0;
    for (uint32_t i = 0; i < frames; ++i) {
        const double v = std::sin(2.0 * M_PI * hz * i / rate) * full * 0.5;
        const int64_t s = static_cast<int64_t>(std::lround(v));
        // Most significant byte first. The arithmetic shift of a negative sample carries its sign
        // bits into each masked byte.
        for (int b = bytes - 1; b >= 0; --b) {
            out.push_back(static_cast<uint8_t>((s >> (8 * b)) & 0xFF));
        }
    }
    return out;
}

void WriteAifc(const std::string& path, uint32_t rate, int bits, uint32_t frames,
               const std::vector<uint8_t>& samples) {
    CAIFFormat format;
    // Always mono. The header declares `frames`, while the data is written as given, so both must
    // agree.
    const AIFFormatDesc desc{frames, rate, static_cast<uint16_t>(bits), 1};
    if (format.WriteHeader(path.c_str(), desc) < 0 ||
        format.WriteSoundBytes(0, samples.data(), static_cast<uint32_t>(samples.size())) < 0) {
        // A media file that cannot be written aborts the whole test binary instead of failing one
        // test on missing media later.
        std::abort();
    }
    format.CloseFile();
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Defaults as an export fills them: 48 kHz samples, 2500/100 = 25 fps, and out.omf in the scratch
// folder. Tests that need another rate change root() before running.
Session::Session(const ScratchDir& dir, bool embed) : root_(std::make_unique<CWfOmf>()) {
    CWfOmf& r = *root_;
    r.sampleRateNum = 48000;
    r.sampleRateDen = 1;
    r.editRateNum = 2500;
    r.editRateDen = 100;
    r.dropFrame = 0;
    r.embedAudio = embed ? 1 : 0;
    r.gainOption = 0;
    r.timecodeStart = 0;
    omfx::CopyText(r.compositionName, sizeof r.compositionName, "Writer Test");
    omfx::CopyText(r.outputPath, sizeof r.outputPath, dir.File("out.omf").c_str());
    r.itemCount = 1;
    r.mediaPrefix = dir.path();
}

CTList<CWfOmfTrack*>& Session::AddGroup() {
    auto* group = new CTList<CWfOmfTrack*>;
    root_->trackLists->Append(group);
    return *group;
}

// The first track of a session creates the group it goes into. Numerator and denominator are
// equal, so the gain ratio is one.
CWfOmfTrack& Session::AddTrack(const std::string& name) {
    if (root_->trackLists->tail == nullptr) {
        AddGroup();
    }
    auto* track = new CWfOmfTrack;
    omfx::CopyText(track->name, sizeof track->name, name.c_str());
    track->gain = GainRational{536870912, 536870912};
    root_->trackLists->tail->value->Append(track);
    return *track;
}

void Session::AddNumberedClips(CWfOmfTrack& track, const std::vector<Clip>& clips) {
    uint32_t id = 1;
    // Each clip is taken by copy, so the caller's vector keeps its own clipIDs. The clips are
    // numbered 1, 2, 3 in the order given.
    for (Clip clip : clips) {
        clip.clipID = id++;
        AddClip(track, clip);
    }
}

CWfOmfEvent& Session::AddClip(CWfOmfTrack& track, const Clip& clip) {
    auto* event = new CWfOmfEvent;
    EventRecord& r = event->record;
    // Texts as a host's fields would hold them: cut to the field's size less its zero.
    const auto fit = [](const std::string& text, std::size_t fieldSize) {
        return text.substr(0, fieldSize - 1);
    };
    r.formatCode = clip.formatCode;
    r.sampleSize = clip.sampleSize;
    r.timelinePosition = clip.position;
    r.eventLength = clip.length;
    r.rampUpLength = clip.rampUp;
    r.rampDownLength = clip.rampDown;
    r.headTrim = clip.headTrim;
    r.tailTrim = clip.tailTrim;
    r.startGain = clip.startGain;
    r.endGain = clip.endGain;
    r.channelGain = clip.channelGain;
    r.sourceOffset = clip.sourceOffset;
    r.clipName = fit(clip.name, sizeof(OMFEvent_tCS7::clipName));
    r.fileName = fit(clip.file, sizeof(OMFEvent_tCS7::fileName));
    // The media path is the session's media prefix joined directly to the file name, and both path
    // fields get the same text.
    const std::string path = root_->mediaPrefix + clip.file;
    r.mediaPath = fit(path, sizeof(OMFEvent_tCS7::mediaPath));
    r.originMediaPath = fit(path, sizeof(OMFEvent_tCS7::originMediaPath));
    // One channel, matching the mono files that WriteAifc makes.
    r.channelCount = 1;
    r.mediaTypeCode = clip.mediaType;
    r.physicalChannel = clip.physicalChannel;
    r.reelName = fit(clip.reel, sizeof(OMFEvent_tCS7::reelName));
    r.reverbSetting = "None";
    r.dynamicsSetting = "None";
    r.eqSetting = "None";
    r.clipID = clip.clipID;
    r.mediaLength = clip.mediaLength;
    r.masterLength = clip.masterLength;
    for (const varyValues& p : clip.gainPoints) {
        event->gainPoints.Append(p);
    }
    for (const varyValues& p : clip.panPoints) {
        event->panPoints.Append(p);
    }
    track.events.Append(event);
    return *event;
}

int32_t RunWriter(Session& session, CProgressDlg* progress, int* thrown) {
    CWfOmf& root = session.root();
    root.progress = progress;
    COMFFormat* writer = nullptr;
    try {
        writer = new COMFFormat;
        writer->SetSession(&root);
        writer->SetProgress(progress);
        const int32_t result =
            writer->Convert(root.compositionName, root.outputPath, root.trackLists);
        // The pointer is cleared before the delete. If the destructor throws an int, the catch
        // then deletes a null pointer, which does nothing, and returns -1.
        COMFFormat* done = writer;
        writer = nullptr;
        delete done;
        return result;
    } catch (int code) {
        if (thrown != nullptr) {
            *thrown = code;
        }
        COMFFormat* done = writer;
        writer = nullptr;
        // In the failure path a second int thrown by the destructor is swallowed, so the first
        // thrown code is the one reported.
        try {
            delete done;
        } catch (int) {
        }
        return -1;
    }
}

nlohmann::json ReadOmf(const std::string& path) {
    std::string error;
    auto file = omfread::OmfFile::Open(path.c_str(), &error);
    if (!file) {
        // An object with only an "error" key. CompositionMob returns null for it, while the other
        // lookups below need a "mobs" key, which at() requires.
        return nlohmann::json{{"error", error}};
    }
    return omfread::ToJson(*file);
}

const nlohmann::json* CompositionMob(const nlohmann::json& omf) {
    if (!omf.contains("mobs")) {
        return nullptr;
    }
    for (const auto& mob : omf.at("mobs")) {
        // The first composition mob in file order.
        if (mob.value("kind", "") == "composition") {
            return &mob;
        }
    }
    return nullptr;
}

const nlohmann::json* MobByName(const nlohmann::json& omf, const std::string& kind,
                                const std::string& name) {
    for (const auto& mob : omf.at("mobs")) {
        if (mob.value("kind", "") == kind && mob.value("name", "") == name) {
            return &mob;
        }
    }
    return nullptr;
}

const nlohmann::json* MobById(const nlohmann::json& omf, const std::string& mobId) {
    for (const auto& mob : omf.at("mobs")) {
        if (mob.value("mobId", "") == mobId) {
            return &mob;
        }
    }
    return nullptr;
}

const nlohmann::json* SlotByTrackId(const nlohmann::json& mob, int64_t trackId) {
    if (!mob.contains("slots")) {
        return nullptr;
    }
    for (const auto& slot : mob.at("slots")) {
        // A slot without a trackId reads as -1 and so never matches a real id.
        if (slot.value("trackId", int64_t{-1}) == trackId) {
            return &slot;
        }
    }
    return nullptr;
}

std::vector<std::string> Chain(const nlohmann::json& slot) {
    std::vector<std::string> words;
    const nlohmann::json& segment = slot.at("segment");
    for (const auto& c : segment.value("components", nlohmann::json::array())) {
        const std::string cls = c.value("class", "");
        // A component without a length shows as -1, for example "C-1".
        const std::string length = std::to_string(c.value("length", int64_t{-1}));
        if (cls == "FILL") {
            words.push_back("F" + length);
        } else if (cls == "TRAN") {
            words.push_back("X" + length);
        } else if (cls == "NEST") {
            words.push_back("N" + length);
        } else if (cls == "SCLP") {
            words.push_back("C" + length);
        } else if (cls == "EFFE") {
            words.push_back("E" + length);
        } else {
            // Any other class keeps its own tag, for example SEQU120.
            words.push_back(cls + length);
        }
    }
    return words;
}

std::vector<std::string> UserAttributes(const nlohmann::json& component) {
    std::vector<std::string> out;
    for (const auto& attr : component.value("attributes", nlohmann::json::array())) {
        // Only `_USER` attributes whose value is an object are read. Anything else is skipped.
        if (attr.value("name", "") != "_USER" || !attr.contains("value")) {
            continue;
        }
        const nlohmann::json& list = attr.at("value");
        if (!list.is_object()) {
            continue;
        }
        for (const auto& entry : list.value("attributes", nlohmann::json::array())) {
            // A missing name or value gives empty text on that side of the equals sign.
            out.push_back(entry.value("name", "") + "=" + entry.value("value", ""));
        }
    }
    return out;
}

// {"F5", "C10"} gives "F5 C10", and no words give an empty string.
std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        if (!text.empty()) {
            text += ' ';
        }
        text += w;
    }
    return text;
}

} // namespace writer_test
