/*
 * Shared look-ups of effect and data definitions. An effect definition the file lacks is created
 * with bypass argument -1 and no time warp.
 */
#include "effects/effect_defs.h"

namespace omfx {

omfEDefObj_t LookupOrDefineEffect(omfHdl_t file, const EffectDefInfo& info) {
    omfEDefObj_t def = nullptr;
    omfErr_t status = OM_ERR_NONE;
    if (omfiEffectDefLookup(file, info.effectID, &def, &status)) {
        return def;
    }
    // A failed look-up that also set an error status yields null rather than a new definition.
    if (status != OM_ERR_NONE) {
        return nullptr;
    }
    const omfArgIDType_t bypass = kBypassArg;
    def = nullptr;
    if (omfiEffectDefNew(file, info.effectID, info.name, info.description, &bypass, false, &def) !=
        OM_ERR_NONE) {
        return nullptr;
    }
    return def;
}

omfDDefObj_t LookupDatakind(omfHdl_t file, const char* datakindName) {
    omfDDefObj_t def = nullptr;
    omfErr_t status = OM_ERR_NONE;
    if (!omfiDatakindLookup(file, datakindName, &def, &status)) {
        return nullptr;
    }
    return def;
}

} // namespace omfx
