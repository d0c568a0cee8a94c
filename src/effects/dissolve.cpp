/*
 * Builds one mono audio dissolve transition and appends it to a track's sequence. A varying
 * Rational level with two linear points feeds an effect made from the looked-up or newly defined
 * dissolve definition. The event's transition note is attached only for events of format code 4.
 * The effect then goes into a transition cut at half its length, and that transition is appended
 * last.
 */
#include "effects/dissolve.h"

#include <string>

#include "effects/attributes.h"
#include "effects/effect_defs.h"
#include "effects/effect_text.h"
#include "timeline/wf_omf_event.h"

namespace omfx {

namespace {

// Level argument of a dissolve.
constexpr omfArgIDType_t kDissolveLevelArg = -3;
// Format code of events that carry effect notes and transition notes.
constexpr uint16_t kEffectNotesFormat = 4;

} // namespace

omfErr_t MakeAudioDissolve(const BuildContext& ctx, omfTrackHdl_t track, int64_t length) {
    if (track == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    omfHdl_t file = track->file;

    // The level runs from 0 at the start to 1 at the end, whatever the length.
    omfDDefObj_t rationalKind = LookupDatakind(file, "omfi:data:Rational");
    omfSegObj_t level = nullptr;
    omfiVaryValueNew(file, rationalKind, length, kLinearInterp, &level);
    const omfRational_t startValue{0, 100};
    const omfRational_t endValue{100, 100};
    // Point times are fractions of the value's length, 0/10000 and 10000/10000, so these two
    // points span any length.
    omfiVaryValueAddPoint(file, level, omfRational_t{0, 10000}, kNoEditHint, rationalKind,
                          sizeof startValue, &startValue);
    omfiVaryValueAddPoint(file, level, omfRational_t{10000, 10000}, kNoEditHint, rationalKind,
                          sizeof endValue, &endValue);

    omfEDefObj_t def = LookupOrDefineEffect(file, kMonoAudioDissolveDef);
    omfEffObj_t effect = nullptr;
    const omfErr_t effectStatus = omfiEffectNew(file, track->datakind, length, def, &effect);

    omfErr_t result = OM_ERR_NONE;
    // The note's append status becomes the return value, and the transition is still built and
    // appended whatever that status is.
    if (ctx.event != nullptr && ctx.event->record.formatCode == kEffectNotesFormat &&
        effect != nullptr) {
        const std::string note = FieldText(ctx.event->record.transitionNote);
        omfObject_t attb = MakeStringAttribute(file, "_USER", note.c_str());
        result = omfsAppendAttribute(file, effect, kOmfPropAttributes, attb);
    }

    // A creation call that reports success but gives no object still fails, as OM_ERR_NULLOBJECT.
    if (effect == nullptr) {
        return effectStatus != OM_ERR_NONE ? effectStatus : OM_ERR_NULLOBJECT;
    }
    omfESlotObj_t slot = nullptr;
    omfiEffectAddNewSlot(file, effect, kDissolveLevelArg, level, &slot);
    omfiEffectSetBypassOverride(file, effect, kBypassArg);

    omfCpntObj_t transition = nullptr;
    // The cut point truncates, so a 101-unit transition cuts at 50.
    const omfErr_t transitionStatus =
        omfiTransitionNew(file, track->datakind, length, length / 2, effect, &transition);
    if (transition == nullptr) {
        return transitionStatus != OM_ERR_NONE ? transitionStatus : OM_ERR_NULLOBJECT;
    }
    omfsWriteArgIDType(file, transition, kOmfPropArgID, kBypassArg);
    omfiSequenceAppendCpnt(file, track->sequence, transition);
    return result;
}

} // namespace omfx
