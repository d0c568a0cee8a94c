#pragma once
// The effect definitions the builders register in a file, and their shared look-up.
#include "toolkit/omf_toolkit.h"

namespace omfx {

struct EffectDefInfo {
    const char* effectID;
    const char* name;
    const char* description;
};

inline constexpr EffectDefInfo kMonoAudioGainDef{
    "omfi:effect:MonoAudioGain", "Mono Audio Gain",
    "Changes the volume of a mono audio stream using a multiplier"};
inline constexpr EffectDefInfo kMonoAudioPanDef{"omfi:effect:MonoAudioPan", "Mono Audio Pan",
                                                "Splits a mono audio stream into a stereo stream"};
inline constexpr EffectDefInfo kMonoAudioDissolveDef{
    "omfi:effect:SimpleMonoAudioDissolve", "Simple Mono Audio Dissolve",
    "Combines two mono audio streams using a simple linear equation"};
inline constexpr EffectDefInfo kPrivateAudioEffectsDef{"omfi:effect:Zivur100private", "D100private",
                                                       "Zivur 100 Private Effects"};

// Argument ID that stands for "pass the input through": the bypass of every definition made
// here and the bypass override of every effect.
inline constexpr omfArgIDType_t kBypassArg = -1;

// The file's definition of `info.effectID`. A definition is made (bypass -1, no time warp) only
// when the look-up reports none and no error. Null when there is no definition to be had.
omfEDefObj_t LookupOrDefineEffect(omfHdl_t file, const EffectDefInfo& info);

// The file's data definition of `datakindName`, or null.
omfDDefObj_t LookupDatakind(omfHdl_t file, const char* datakindName);

} // namespace omfx
