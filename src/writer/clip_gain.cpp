// The clip itself: its component (source clip, or filler for a clip without media), the dissolve
// of its ramp-up, its attributes and effect notes, and its gain and pan structure.
#include <cstring>
#include <string>

#include "effects/attributes.h"
#include "effects/dissolve.h"
#include "effects/effect_notes.h"
#include "effects/effect_text.h"
#include "effects/gain_pan.h"
#include "effects/time_arith.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "writer/composition.h"
#include "writer/diagnostics.h"
#include "writer/run_state.h"

namespace omfx {
namespace {

constexpr uint32_t kTapeMedia = 1;
constexpr uint32_t kPictMedia = 3;
constexpr uint16_t kEffectNotesFormat = 4;
constexpr int32_t kUnityNumerator = 536870912; // 2^29

struct ClipGains {
    omfRational_t start;
    omfRational_t end;
    bool constant; // the two differ by less than a twentieth of the start gain
    omfRational_t Larger() const { return end.numerator > start.numerator ? end : start; }
};

ClipGains GainsOf(const OMFEvent_tCS7& record) {
    ClipGains gains{RationalFromDouble(record.startGain), RationalFromDouble(record.endGain),
                    false};
    // The bounds are taken in 64 bits: a start numerator saturated at its lowest value (a start
    // gain of -4 or below) would overflow 32 bits. For a negative start gain the tolerance is
    // negative and the range empty, so such gains are never constant.
    const int64_t start = gains.start.numerator;
    const int64_t tolerance = start / 20;
    gains.constant =
        start - tolerance < gains.end.numerator && gains.end.numerator < start + tolerance;
    return gains;
}

// Origin attributes and, for clips carrying them, the effect notes of the clip component.
void AnnotateClip(RunState& run, omfTrackHdl_t track, const BuildContext& ctx) {
    AddClipOriginAttributes(ctx, run.File(), &run.clipComponent);
    if (run.Record().formatCode == kEffectNotesFormat) {
        AddEffectNotes(ctx, track, &run.clipComponent);
    }
}

void AppendRampUpDissolve(const RunState& run, omfTrackHdl_t track, const BuildContext& ctx) {
    if (run.rampUpUsed > 0) {
        MakeAudioDissolve(ctx, track, static_cast<int64_t>(run.rampUpUsed));
    }
}

omfSegObj_t AppendFiller(RunState& run, omfTrackHdl_t track, int64_t length) {
    omfSegObj_t filler = nullptr;
    omfiFillerNew(track->file, track->datakind, length, &filler);
    omfiSequenceAppendCpnt(track->file, track->sequence, filler);
    run.lastComponent = filler;
    return filler;
}

} // namespace

omfErr_t MakeClipComponent(RunState& run, omfTrackHdl_t track, int64_t length) {
    run.clipComponent = nullptr;
    if (run.sourceRef.sourceID.prefix == 0) {
        return omfiFillerNew(run.File(), track->datakind, length, &run.clipComponent);
    }
    return omfiSourceClipNew(run.File(), track->datakind, length, run.sourceRef,
                             &run.clipComponent);
}

omfErr_t HandleGainWithRampUp(RunState& run, omfTrackHdl_t track) {
    const uint32_t rampUp = run.clip.rampUp;
    const int64_t length = run.clip.length;
    // Placement has shortened the ramp-up to what the segment before the clip leaves free, so
    // the dissolve always has a segment to overlap; a ramp-up cut to nothing writes none.
    run.rampUpUsed = rampUp;
    const OMFEvent_tCS7& record = run.Record();
    BuildContext ctx = run.Context();
    const bool plain = record.startGain == 1.0f && record.endGain == 1.0f &&
                       run.trackGain.numerator == kUnityNumerator &&
                       run.current->gainPoints.empty() && run.current->panPoints.empty();
    if (plain) {
        omfErr_t status = OM_ERR_NONE;
        if (record.mediaTypeCode == kTapeMedia || record.mediaTypeCode == kPictMedia) {
            status = MakeClipComponent(run, track, length);
            if (status != OM_ERR_NONE) {
                ReportSourceClipFailure(run, status);
                return status;
            }
        } else {
            run.clipComponent = nullptr;
            status = omfiFillerNew(run.File(), track->datakind, length, &run.clipComponent);
        }
        AnnotateClip(run, track, ctx);
        AppendRampUpDissolve(run, track, ctx);
        run.lastComponent = run.clipComponent;
        omfiSequenceAppendCpnt(run.File(), track->sequence, run.clipComponent);
        return status;
    }

    const ClipGains gains = GainsOf(record);
    omfRational_t gain = gains.constant ? gains.Larger() : gains.start;
    const omfErr_t status = MakeClipComponent(run, track, length);
    if (run.clipComponent == nullptr || (gains.constant && status != OM_ERR_NONE)) {
        return status; // nothing to place
    }
    AnnotateClip(run, track, ctx);
    AppendRampUpDissolve(run, track, ctx);
    run.lastComponent = run.clipComponent;
    MakeGainAndPan(ctx, track, &gain, run.session->gainOption, &run.clipComponent, length);
    return OM_ERR_NONE;
}

omfErr_t HandleGain(RunState& run, omfTrackHdl_t track) {
    run.rampUpUsed = 0;
    const int64_t length = run.clip.length;
    const ClipGains gains = GainsOf(run.Record());
    if (gains.constant) {
        omfRational_t gain = gains.Larger();
        HandleConstantGain(run, track, length, &gain);
        return OM_ERR_NONE;
    }
    const omfErr_t status = MakeClipComponent(run, track, length);
    run.lastComponent = run.clipComponent;
    if (run.clipComponent == nullptr) {
        return status;
    }
    BuildContext ctx = run.Context();
    AnnotateClip(run, track, ctx);
    omfRational_t gain = gains.end;
    MakeGainAndPan(ctx, track, &gain, run.session->gainOption, &run.clipComponent, length);
    return status;
}

omfErr_t HandleConstantGain(RunState& run, omfTrackHdl_t track, int64_t length,
                            omfRational_t* gain) {
    const omfHdl_t file = run.File();
    char trackName[256] = {};
    omfiTrackGetInfo(track->file, track->mob, track->track, nullptr, sizeof trackName, trackName,
                     nullptr, nullptr, nullptr);
    const OMFEvent_tCS7& record = run.Record();
    BuildContext ctx = run.Context();

    if (record.mediaTypeCode != kTapeMedia) {
        omfSegObj_t filler = nullptr;
        omfiFillerNew(track->file, track->datakind, length, &filler);
        AddClipIdentityAttributes(ctx, track, &filler);
        omfiSequenceAppendCpnt(track->file, track->sequence, filler);
        run.lastComponent = filler;
        return OM_ERR_NONE;
    }

    if (std::strcmp(FieldText(trackName).c_str(), "FXTrack") == 0) {
        MakeEffectsTrackMasterMob(run, length);
    } else if (FieldText(record.clipName) == "DummyFillerRemoveMe") {
        omfMobObj_t found = nullptr;
        const omfErr_t lookup = omfsFindSourceMobByID(file, run.sourceRef.sourceID, &found);
        if (lookup != OM_ERR_NONE) {
            LogToolkitFailure(file, "omfsFindSourceMobByID", lookup);
        }
        AppendFiller(run, track, length); // a stand-in clip: no media, attributes or gain
        return OM_ERR_NONE;
    } else {
        MakeClipMasterMob(run);
    }

    const omfErr_t status = MakeClipComponent(run, track, length);
    if (status != OM_ERR_NONE) {
        LogToolkitFailure(file, "omfiSourceClipNew", status);
    }
    run.lastComponent = run.clipComponent;
    if (run.clipComponent == nullptr) {
        return OM_ERR_NONE;
    }
    AnnotateClip(run, track, ctx);
    MakeGainAndPan(ctx, track, gain, run.session->gainOption, &run.clipComponent, length);
    return OM_ERR_NONE;
}

} // namespace omfx
