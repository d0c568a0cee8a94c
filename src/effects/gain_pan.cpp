/*
 * Wraps a placed sound clip in a nested scope whose result is a mono audio gain effect, optionally
 * fed by a pan effect. The event record supplies the track gain and the start and end gains, which
 * may be folded into the constant level and are then rewritten in place. Its gain points become a
 * linear envelope whose times are fractions of the clip length, and its pan points become a
 * constant position. Components that are not sound, and any wrapping that fails, leave the clip
 * appended unwrapped.
 */
#include "effects/gain_pan.h"

#include <cstdint>
#include <string>
#include <vector>

#include "effects/effect_defs.h"
#include "effects/effect_text.h"
#include "effects/point_progress.h"
#include "effects/time_arith.h"
#include "timeline/gain_rational.h"
#include "timeline/wf_omf_event.h"

namespace omfx {

namespace {

constexpr omfArgIDType_t kLevelArg = 1;    // gain multiplier or pan position
constexpr omfArgIDType_t kEnvelopeArg = 2; // gain envelope
constexpr int32_t kPanDenominator = 32768;

// Float to int32 toward zero, saturating instead of overflowing; NaN gives 0.
int32_t TruncToInt32(float v) {
    if (v != v) {
        return 0;
    }
    // 2^31 is exact as a float, so any value reaching it cannot fit; -2^31 itself fits, so its
    // branch gives the same result as the plain cast.
    if (v >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

struct EnvelopePoint {
    omfRational_t time;
    omfRational_t value;
};

omfErr_t AppendUnchanged(omfHdl_t file, omfTrackHdl_t track, omfSegObj_t clip, omfErr_t result) {
    omfiSequenceAppendCpnt(file, track->sequence, clip);
    return result;
}

// The pan position: the first point's value, or the second's when there are exactly two points
// and the second one sits at time 0.
float PanLevel(const CMList<varyValues>& panPoints) {
    // Reads the head without a check, because the caller uses this only when the list has a point.
    const varyValues& first = panPoints.head->value;
    if (panPoints.count == 2 && panPoints.head->next != nullptr &&
        panPoints.head->next->value.time == 0) {
        return panPoints.head->next->value.value;
    }
    return first.value;
}

} // namespace

omfErr_t MakeGainAndPan(BuildContext& ctx, omfTrackHdl_t track, omfRational_t* gain,
                        int32_t gainOption, omfSegObj_t* clip, int64_t length) {
    if (track == nullptr || clip == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    omfHdl_t file = track->file;

    // Only sound source clips get the gain structure. A filler has no source clip information
    // and counts as not sound.
    omfDDefObj_t clipKind = nullptr;
    omfLength_t clipLength = 0;
    omfSourceRef_t sourceRef{};
    const omfErr_t infoStatus =
        omfiSourceClipGetInfo(file, *clip, &clipKind, &clipLength, &sourceRef);
    omfErr_t kindStatus = OM_ERR_NONE;
    if (infoStatus != OM_ERR_NONE || clipKind == nullptr ||
        !omfiIsSoundKind(file, clipKind, kExactMatch, &kindStatus)) {
        return AppendUnchanged(file, track, *clip, OM_ERR_NONE);
    }
    // A sound clip without an event is appended unwrapped with OM_ERR_NULL_PARAM.
    if (ctx.event == nullptr) {
        return AppendUnchanged(file, track, *clip, OM_ERR_NULL_PARAM);
    }
    EventRecord& rec = ctx.event->record;
    const CMList<varyValues>& gainPoints = ctx.event->gainPoints;
    const CMList<varyValues>& panPoints = ctx.event->panPoints;
    const bool folded = gainOption != 0;
    // Size 4 writes only the numerator and size 8 the whole rational; the constant level and every
    // envelope point use this size.
    const omfInt32 valueSize = folded ? 4 : 8;

    const GainRational trackGain = GainToRational(rec.channelGain);
    omfRational_t level{trackGain.numerator, trackGain.denominator};

    // Fold the clip's own gains into the constant level.
    if (folded && gainPoints.count < 2) {
        // The branches multiply by the larger of the start and end gains: start 1.0 and end 0.5
        // use 1.0, start 0.5 and end 0.8 use 0.8, and equal gains use that gain.
        if (rec.startGain > rec.endGain) {
            level.numerator = TruncToInt32(static_cast<float>(level.numerator) * rec.startGain);
        } else if (rec.startGain == 1.0f && rec.endGain == 1.0f) {
            // unity: the track gain as it stands
        } else {
            level.numerator = TruncToInt32(static_cast<float>(level.numerator) * rec.endGain);
        }
        // Start and end become the same folded number, so on their own they no longer call for an
        // envelope. The level is then rebuilt from that number with RationalFromDouble's
        // denominator.
        rec.startGain = rec.endGain =
            static_cast<float>(level.numerator) / static_cast<float>(level.denominator);
        level = RationalFromDouble(rec.endGain);
    }

    PointLoopProgress progress(ctx);
    // Raise the constant level to the loudest gain point.
    if (folded && gainPoints.count > 0) {
        // Each point is scaled by the track gain as a number. A point louder than the current
        // start gain replaces start, end and level, so the loudest point wins.
        const float scale =
            static_cast<float>(trackGain.numerator) / static_cast<float>(trackGain.denominator);
        progress.Begin(gainPoints.count);
        int32_t index = 0;
        for (const varyValues& point : gainPoints) {
            const float v = point.value * scale;
            if (v > rec.startGain) {
                rec.startGain = rec.endGain = v;
                level = RationalFromDouble(v);
            }
            if (progress.Step(index++)) {
                return kGainPanAborted;
            }
        }
    }

    // The envelope's points: times are fractions of the clip length.
    const bool envelope = gainPoints.count > 0 || rec.startGain != rec.endGain;
    std::vector<EnvelopePoint> points;
    if (envelope) {
        // The length, cut to 32 bits, is the denominator of every envelope time: in a 48000-sample
        // clip a point at 12000 sits at 12000/48000, a quarter of the way through.
        const int32_t den = static_cast<int32_t>(static_cast<uint32_t>(length));
        const bool firstAtZero = gainPoints.count > 0 && gainPoints.head->value.time == 0;
        points.reserve(gainPoints.count + 2);
        points.push_back(
            {{0, den},
             RationalFromDouble(firstAtZero ? gainPoints.head->value.value : rec.startGain)});
        progress.Begin(gainPoints.count);
        int32_t index = 0;
        for (const varyValues& point : gainPoints) {
            if (point.time != 0 && static_cast<int64_t>(point.time) <= length) {
                points.push_back({{point.time, den}, RationalFromDouble(point.value)});
            }
            if (progress.Step(index++)) {
                return kGainPanAborted;
            }
        }
        if (progress.End(FieldText(rec.originMediaPath))) {
            return kGainPanAborted;
        }
        // The closing point at den/den always carries the end gain, even when a gain point already
        // sits at the full length.
        points.push_back({{den, den}, RationalFromDouble(rec.endGain)});
    }

    omfDDefObj_t rationalKind = LookupDatakind(file, "omfi:data:Rational");
    omfSegObj_t levelValue = nullptr;
    omfiConstValueNew(file, rationalKind, length, valueSize, &level, &levelValue);
    if (gain != nullptr) {
        *gain = level;
    }
    omfSegObj_t envelopeValue = nullptr;
    if (envelope) {
        omfiVaryValueNew(file, rationalKind, length, kLinearInterp, &envelopeValue);
        for (const EnvelopePoint& p : points) {
            omfiVaryValueAddPoint(file, envelopeValue, p.time, kNoEditHint, rationalKind, valueSize,
                                  &p.value);
        }
    }

    omfESlotObj_t slot = nullptr;
    omfEffObj_t pan = nullptr;
    if (panPoints.count > 0) {
        omfEDefObj_t panDef = LookupOrDefineEffect(file, kMonoAudioPanDef);
        omfiEffectNew(file, track->datakind, length, panDef, &pan);
        omfSegObj_t input = nullptr;
        // The pan effect's bypass input is a scope reference with relative scope 0 and slot 1, the
        // same reference the gain effect gets below.
        omfiScopeRefNew(file, track->datakind, length, 0, 1, &input);
        omfiEffectAddNewSlot(file, pan, kBypassArg, input, &slot);
        omfiEffectSetBypassOverride(file, pan, kBypassArg);
        // A PanLevel of 0.5 gives 16384/32768; the float product truncates toward zero.
        const omfRational_t position{TruncToInt32(PanLevel(panPoints) * 32768.0f), kPanDenominator};
        omfSegObj_t positionValue = nullptr;
        // Always the full rational: a value given by its numerator alone is read over 2^29,
        // which would turn a pan position over 32768 into a hard left.
        omfiConstValueNew(file, rationalKind, length, sizeof position, &position, &positionValue);
        omfiEffectAddNewSlot(file, pan, kLevelArg, positionValue, &slot);
    }

    omfEDefObj_t gainDef = LookupOrDefineEffect(file, kMonoAudioGainDef);
    omfEffObj_t gainEffect = nullptr;
    const omfErr_t effectStatus =
        omfiEffectNew(file, track->datakind, length, gainDef, &gainEffect);
    // If the gain effect cannot be made, the clip goes in unwrapped with the creation status, or
    // with OM_ERR_NULLOBJECT when no error was reported.
    if (gainEffect == nullptr) {
        return AppendUnchanged(file, track, *clip,
                               effectStatus != OM_ERR_NONE ? effectStatus : OM_ERR_NULLOBJECT);
    }
    omfSegObj_t input = nullptr;
    omfiScopeRefNew(file, track->datakind, length, 0, 1, &input);
    omfiEffectAddNewSlot(file, gainEffect, kBypassArg, input, &slot);
    // With pan, the gain effect has two bypass-argument slots: the scope reference and the pan
    // effect.
    if (pan != nullptr) {
        omfiEffectAddNewSlot(file, gainEffect, kBypassArg, pan, &slot);
    }
    omfiEffectAddNewSlot(file, gainEffect, kLevelArg, levelValue, &slot);
    omfiEffectSetBypassOverride(file, gainEffect, kBypassArg);
    if (envelope) {
        omfiEffectAddNewSlot(file, gainEffect, kEnvelopeArg, envelopeValue, &slot);
    }

    omfSegObj_t scope = nullptr;
    const omfErr_t scopeStatus = omfiNestedScopeNew(file, track->datakind, length, &scope);
    if (scope == nullptr) {
        return AppendUnchanged(file, track, *clip,
                               scopeStatus != OM_ERR_NONE ? scopeStatus : OM_ERR_NULLOBJECT);
    }
    // The clip goes in first and then the gain effect, which as the scope's last slot gives its
    // result.
    omfiNestedScopeAppendSlot(file, scope, *clip);
    omfiNestedScopeAppendSlot(file, scope, gainEffect);
    omfiSequenceAppendCpnt(file, track->sequence, scope);
    // infoStatus is OM_ERR_NONE here, since any other value returned early.
    return infoStatus;
}

} // namespace omfx
