/*
 * Turns an event's reverb, EQ and dynamics settings into a user attribute list on the placed
 * component. When a progress object exists, each active setting also becomes one instruction line.
 * The timecode is worked out at most once per call, from the placement start in samples converted
 * to video frames, and every line shares it.
 */
#include "effects/effect_notes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "effects/attributes.h"
#include "effects/effect_text.h"
#include "effects/time_arith.h"
#include "timeline/progress_dlg.h"
#include "timeline/wf_omf_event.h"

namespace omfx {

namespace {

// The whole line, sized to its arguments: track and clip names are never cut.
std::string FormatNote(const char* timecode, const char* trackName, const char* processing,
                       const std::string& setting, const std::string& clipName) {
    std::string line;
    // 96 covers the fixed text (66 bytes), an 11-character timecode and the longest processing
    // name, so one allocation normally suffices.
    line.reserve(96 + std::strlen(trackName) + setting.size() + clipName.size());
    line.append("At time ").append(timecode);
    line.append(" in track \"").append(trackName);
    line.append("\" apply Audio ").append(processing);
    line.append(" of type \"").append(setting);
    line.append("\" to the clip named \"").append(clipName).append("\"\n");
    return line;
}

} // namespace

std::string EffectNoteTimecode(const BuildContext& ctx) {
    char text[12];
    // The separators are written first, and TimecodeDigits fills only the digit pairs at offsets
    // 0, 3, 6 and 9, so ':' or ';' and the terminating zero stay in place.
    std::snprintf(text, sizeof text, "%s", ctx.dropFrame ? "00;00;00;00" : "00:00:00:00");
    // For example, video 25/1, audio 48000/1 and a placement start of 96000 samples give 50
    // frames, shown as 00:00:02:00.
    const int64_t frames =
        SamplesToEditUnits(ctx.videoEditRate, ctx.audioEditRate, false, ctx.placementStart);
    TimecodeFields tc{0, 0, 0, 0};
    // A video rate outside the known families gives 0 frames per second; without drop-frame the
    // fields then stay zero and the text reads 00:00:00:00.
    FramesToTimecode(static_cast<int32_t>(frames), NominalFramesPerSecond(ctx.videoEditRate),
                     ctx.dropFrame, &tc);
    TimecodeDigits(tc, text);
    return text;
}

void AddEffectNotes(const BuildContext& ctx, omfTrackHdl_t track, omfObject_t* component) {
    if (ctx.event == nullptr || component == nullptr) {
        return;
    }
    const EventRecord& rec = ctx.event->record;
    const NamedText entries[] = {
        {"Reverb", FieldText(rec.reverbSetting)},
        {"AudioEQ", FieldText(rec.eqSetting)},
        {"AudioDynamics", FieldText(rec.dynamicsSetting)},
        {"ClipID", ClipIdText(rec.clipID)},
    };
    omfHdl_t file = track != nullptr ? track->file : ctx.file;
    HangUserAttributeList(file, *component, entries);

    if (ctx.progress == nullptr) {
        return;
    }
    const struct {
        bool on;
        const char* processing;
        const std::string& setting;
    } notes[] = {
        {!IsNoneSetting(rec.reverbSetting), "Reverb", entries[0].value},
        {!IsNoneSetting(rec.eqSetting), "EQ", entries[1].value},
        {!IsNoneSetting(rec.dynamicsSetting), "Dynamics", entries[2].value},
    };
    std::string timecode;
    const std::string clipName = FieldText(rec.clipName);
    const char* trackName = ctx.trackName != nullptr ? ctx.trackName : "";
    for (const auto& note : notes) {
        if (!note.on) {
            continue;
        }
        if (timecode.empty()) {
            timecode = EffectNoteTimecode(ctx);
        }
        const std::string line =
            FormatNote(timecode.c_str(), trackName, note.processing, note.setting, clipName);
        ctx.progress->AddMessage(line.c_str(), 0);
    }
}

} // namespace omfx
