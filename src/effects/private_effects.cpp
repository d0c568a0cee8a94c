/*
 * Builds a nested scope holding a source clip and a private effect that renders as that clip. The
 * effect records the event's EQ, reverb and dynamics texts twice: as string attributes, and as
 * string constants in argument slots 3, 4 and 5. A FirstError keeps the first failing status
 * across the toolkit calls, so building goes on after most failures; only a missing effect or
 * scope stops it early. The scope is handed back to the caller, not appended.
 */
#include "effects/private_effects.h"

#include <string>

#include "effects/attributes.h"
#include "effects/effect_defs.h"
#include "effects/effect_text.h"
#include "timeline/wf_omf_event.h"

namespace omfx {

namespace {

constexpr omfArgIDType_t kEqArg = 3;
constexpr omfArgIDType_t kReverbArg = 4;
constexpr omfArgIDType_t kDynamicsArg = 5;

// Remembers the first failing status of a series of calls.
struct FirstError {
    omfErr_t status = OM_ERR_NONE;
    void operator()(omfErr_t s) {
        if (status == OM_ERR_NONE) {
            status = s;
        }
    }
};

} // namespace

omfErr_t AddPrivateAudioEffects(const BuildContext& ctx, omfTrackHdl_t track, omfSegObj_t* scope,
                                omfSegObj_t* clip) {
    // Cleared before the checks, so every early return leaves the caller's scope null.
    if (scope != nullptr) {
        *scope = nullptr;
    }
    if (track == nullptr || scope == nullptr || clip == nullptr || ctx.event == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    omfHdl_t file = track->file;
    const EventRecord& rec = ctx.event->record;
    const std::string eq = FieldText(rec.eqSetting);
    const std::string reverb = FieldText(rec.reverbSetting);
    const std::string dynamics = FieldText(rec.dynamicsSetting);
    // The length comes from the context, not from the clip.
    const int64_t length = ctx.clipLength;
    FirstError err;

    omfEDefObj_t def = LookupOrDefineEffect(file, kPrivateAudioEffectsDef);
    omfEffObj_t effect = nullptr;
    err(omfiEffectNew(file, track->datakind, length, def, &effect));
    // When creation already failed its status is kept; only a failure that reported no error
    // records OM_ERR_NULLOBJECT.
    if (effect == nullptr) {
        err(OM_ERR_NULLOBJECT);
        return err.status;
    }
    // The clip itself serves as both the final and the working render.
    err(omfiEffectSetFinalRender(file, effect, *clip));
    err(omfiEffectSetWorkingRender(file, effect, *clip));
    err(omfiEffectSetBypassOverride(file, effect, kBypassArg));

    err(omfsAppendAttribute(file, effect, kOmfPropAttributes,
                            MakeStringAttribute(file, "AudioEQ", eq.c_str())));
    err(omfsAppendAttribute(file, effect, kOmfPropAttributes,
                            MakeStringAttribute(file, "Reverb", reverb.c_str())));
    err(omfsAppendAttribute(file, effect, kOmfPropAttributes,
                            MakeStringAttribute(file, "AudioDynamics", dynamics.c_str())));

    omfSegObj_t input = nullptr;
    omfESlotObj_t slot = nullptr;
    err(omfiScopeRefNew(file, track->datakind, length, 0, 1, &input));
    err(omfiEffectAddNewSlot(file, effect, kBypassArg, input, &slot));

    omfDDefObj_t stringKind = LookupDatakind(file, "omfi:data:String");
    // Pointers to the local strings, which live until the function returns.
    const struct {
        omfArgIDType_t arg;
        const std::string* text;
    } arguments[] = {{kEqArg, &eq}, {kReverbArg, &reverb}, {kDynamicsArg, &dynamics}};
    // Each text is stored with its zero, so "Hall" takes 5 bytes.
    for (const auto& argument : arguments) {
        omfSegObj_t value = nullptr;
        // The stored value keeps the text's terminating zero.
        err(omfiConstValueNew(file, stringKind, length,
                              static_cast<omfInt32>(argument.text->size() + 1),
                              argument.text->c_str(), &value));
        err(omfiEffectAddNewSlot(file, effect, argument.arg, value, &slot));
    }

    omfSegObj_t nest = nullptr;
    err(omfiNestedScopeNew(file, track->datakind, length, &nest));
    if (nest == nullptr) {
        err(OM_ERR_NULLOBJECT);
        return err.status;
    }
    err(omfiNestedScopeAppendSlot(file, nest, *clip));
    err(omfiNestedScopeAppendSlot(file, nest, effect));
    *scope = nest;
    // The scope is set even when earlier calls failed; the returned status tells the caller.
    return err.status;
}

} // namespace omfx
