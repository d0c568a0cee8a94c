// Data definitions and effect definitions. Every file defines the standard data kinds when it is
// created; effect definitions are added by omfiEffectDefNew. Both are listed in the header's
// definition objects and found by name through hash tables.
#include <cstring>

#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_model.h"

using namespace omfx::tk;

namespace {

// OMF unique names: printable ASCII with a ':' and at most 63 characters.
bool ValidUniqueName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    size_t n = 0;
    bool colon = false;
    for (; name[n] != '\0'; ++n) {
        const auto c = static_cast<unsigned char>(name[n]);
        if (c < 0x20 || c > 0x7E || n >= 63) {
            return false;
        }
        colon = colon || c == ':';
    }
    return colon;
}

void SetStatus(omfErr_t* status, omfErr_t value) {
    if (status != nullptr) {
        *status = value;
    }
}

} // namespace

omfBool omfiDatakindLookup(omfHdl_t file, const char* datakindName, omfDDefObj_t* def,
                           omfErr_t* status) {
    omfFile* f = FileOf(file);
    if (f == nullptr) {
        SetStatus(status, OM_ERR_BAD_FHDL);
        return false;
    }
    if (datakindName == nullptr || def == nullptr) {
        SetStatus(status, OM_ERR_NULL_PARAM);
        return false;
    }
    const auto it = f->dataKinds.find(datakindName);
    if (it == f->dataKinds.end()) {
        // Only the standard data kinds exist, and each file defines all of them when created.
        SetStatus(status, OM_ERR_INVALID_DATAKIND);
        return false;
    }
    *def = f->objects.Handle(it->second);
    SetStatus(status, OM_ERR_NONE);
    return true;
}

omfBool omfiEffectDefLookup(omfHdl_t file, const char* effectID, omfEDefObj_t* def,
                            omfErr_t* status) {
    omfFile* f = FileOf(file);
    if (f == nullptr) {
        SetStatus(status, OM_ERR_BAD_FHDL);
        return false;
    }
    if (effectID == nullptr || def == nullptr) {
        SetStatus(status, OM_ERR_NULL_PARAM);
        return false;
    }
    SetStatus(status, OM_ERR_NONE);
    const auto it = f->effectDefs.find(effectID);
    if (it == f->effectDefs.end()) {
        return false;
    }
    *def = f->objects.Handle(it->second);
    return true;
}

omfErr_t omfiEffectDefNew(omfHdl_t file, const char* effectID, const char* name,
                          const char* description, const omfArgIDType_t* bypass, omfBool isTimeWarp,
                          omfEDefObj_t* def) {
    omfFile* f = FileOf(file);
    if (f == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    if (effectID == nullptr || def == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    if (!ValidUniqueName(effectID)) {
        return OM_ERR_BAD_NAME;
    }
    if (f->effectDefs.count(effectID) != 0) {
        return OM_ERR_DUPLICATE;
    }
    if (omfErr_t s = ArrayHasRoom(*f, f->headDefinitions); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t d = NewObject(*f, Cls::EDEF, &s);
    if (d == kNone) {
        return s;
    }
    if ((s = SetString(*f, d, P::EdefEffectID, T::UniqueName, effectID)) ||
        (name != nullptr && (s = SetString(*f, d, P::EdefEffectName, T::String, name))) ||
        (description != nullptr &&
         (s = SetString(*f, d, P::EdefEffectDescription, T::String, description))) ||
        (bypass != nullptr &&
         (s = SetU32(*f, d, P::EdefBypass, T::ArgIDType, static_cast<uint32_t>(*bypass)))) ||
        (s = SetBool(*f, d, P::EdefIsTimeWarp, isTimeWarp))) {
        return s;
    }
    ArrayAppend(*f, f->headDefinitions, d);
    f->effectDefs.emplace(effectID, d);
    *def = f->objects.Handle(d);
    return OM_ERR_NONE;
}

omfBool omfiIsSoundKind(omfHdl_t file, omfDDefObj_t def, omfDDefMatch_t match, omfErr_t* status) {
    omfFile* f = FileOf(file);
    if (f == nullptr) {
        SetStatus(status, OM_ERR_BAD_FHDL);
        return false;
    }
    uint32_t d = kNone;
    if (omfErr_t s = DataKindOf(*f, def, &d); s != OM_ERR_NONE) {
        SetStatus(status, s);
        return false;
    }
    if (match < kExactMatch || match > kConvertFrom) {
        SetStatus(status, OM_ERR_NULL_PARAM);
        return false;
    }
    // Mono and stereo sound are the sound kinds; no other kind converts to or from them.
    SetStatus(status, OM_ERR_NONE);
    return (f->objects.At(d).flags & kFlagSoundKind) != 0;
}
