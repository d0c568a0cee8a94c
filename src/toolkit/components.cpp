// Components: sequences, fillers, source clips, scopes, effects, values and transitions.
#include <algorithm>
#include <cstring>

#include "audio/byte_order.h"
#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_build.h"
#include "toolkit/tk_model.h"

using namespace omfx::tk;
using omfx::StoreLE16;
using omfx::StoreLE32;

namespace omfx::tk {

// Creates a component of class cls and stores its data kind (unless kNone) and length as
// properties. It also caches both in the object's kind and length fields. A negative length fails
// with OM_ERR_BAD_LENGTH before any object is made. On any later failure, kNone is returned and
// *status holds the failing call's result.
uint32_t NewComponent(omfFile& f, Cls cls, uint32_t kind, int64_t length, omfErr_t* status) {
    if (length < 0) {
        *status = OM_ERR_BAD_LENGTH;
        return kNone;
    }
    const uint32_t c = NewObject(f, cls, status);
    if (c == kNone) {
        return kNone;
    }
    // The data kind is tested first, so SetRef runs only for a real kind, and its result becomes
    // the caller's status.
    if (kind != kNone && (*status = SetRef(f, c, P::CpntDataKind, kind)) != OM_ERR_NONE) {
        return kNone;
    }
    if ((*status = SetLength(f, c, P::CpntLength, length)) != OM_ERR_NONE) {
        return kNone;
    }
    // AppendToSequence, omfiSourceClipGetInfo and the data-kind checks read these cached fields
    // rather than the stored properties.
    f.objects.At(c).kind = kind;
    f.objects.At(c).length = length;
    return c;
}

// A component that owns an item array stored under property list. The array's index is kept in
// aux, which AppendToSequence and omfiNestedScopeAppendSlot use to add items.
uint32_t NewListComponent(omfFile& f, Cls cls, uint32_t kind, int64_t length, P list,
                          omfErr_t* status) {
    const uint32_t c = NewComponent(f, cls, kind, length, status);
    if (c == kNone) {
        return kNone;
    }
    uint32_t array = kNone;
    if ((*status = StartArray(f, c, list, &array)) != OM_ERR_NONE) {
        return kNone;
    }
    f.objects.At(c).aux = array;
    return c;
}

// Sets the source ID, source track ID and start time as properties and also records them in
// f.sources. *clip is written only when every step succeeds.
omfErr_t MakeSourceClip(omfFile& f, uint32_t kind, int64_t length, const omfSourceRef_t& ref,
                        uint32_t* clip) {
    omfErr_t s = OM_ERR_NONE;
    const uint32_t c = NewComponent(f, Cls::SCLP, kind, length, &s);
    if (c == kNone) {
        return s;
    }
    // The chain stops at the first call whose result converts to true, leaving s holding that
    // result.
    if ((s = SetUID(f, c, P::SclpSourceID, ref.sourceID)) ||
        (s = SetU32(f, c, P::SclpSourceTrackID, T::UInt32, ref.sourceTrackID)) ||
        (s = SetPosition(f, c, P::SclpStartTime, ref.startTime))) {
        return s;
    }
    // The record is appended only after all three properties are set, so a failed clip adds no
    // entry to sources.
    f.sources.push_back(SourceRec{ref.sourceID, ref.sourceTrackID, ref.startTime});
    // aux is the record's index in f.sources; for example, the first clip gets 0 and the second
    // gets 1. omfiSourceClipGetInfo and omfiSourceClipResolveRef read it back.
    f.objects.At(c).aux = static_cast<uint32_t>(f.sources.size() - 1);
    *clip = c;
    return OM_ERR_NONE;
}

// Writes the property before the cache, so a failed write leaves the cached length unchanged.
omfErr_t UpdateLength(omfFile& f, uint32_t component, int64_t length) {
    if (omfErr_t s = SetLength(f, component, P::CpntLength, length); s != OM_ERR_NONE) {
        return s;
    }
    f.objects.At(component).length = length;
    return OM_ERR_NONE;
}

// Appends component to the sequence's item array and keeps the sequence length equal to its
// segments' lengths minus its transitions' lengths. For example, appending segment 100, then
// transition 20, then segment 50 gives 100, then 80, then 130.
omfErr_t AppendToSequence(omfFile& f, uint32_t sequence, uint32_t component) {
    omfObject& seq = f.objects.At(sequence);
    const omfObject& c = f.objects.At(component);
    // A sequence may not contain itself.
    if (component == sequence) {
        return OM_ERR_INVALID_OBJ;
    }
    // Kinds must match only when both are set; a component or sequence with kind kNone is accepted
    // with any kind.
    if (seq.kind != kNone && c.kind != kNone && seq.kind != c.kind) {
        return OM_ERR_INVALID_DATAKIND;
    }
    const uint32_t array = seq.aux;
    // Room is checked before anything changes, so a full array leaves both length and items
    // untouched.
    if (omfErr_t s = ArrayHasRoom(f, array); s != OM_ERR_NONE) {
        return s;
    }
    const std::vector<uint32_t>& items = f.arrays[array].items;
    int64_t length = seq.length;
    if (c.cls == Cls::TRAN) {
        // A transition overlaps the segment before it and the one after it: it needs a segment
        // before it at least as long as itself.
        if (items.empty()) {
            return OM_ERR_BAD_TRANSITION;
        }
        const omfObject& previous = f.objects.At(items.back());
        // For example, a previous segment of length 30 followed by a transition of 40 is rejected.
        // Two transitions in a row are also rejected.
        if (previous.cls == Cls::TRAN || previous.length < c.length) {
            return OM_ERR_BAD_TRANSITION;
        }
        // The overlap shortens the sequence by the transition's length.
        length -= c.length;
    } else {
        // Comparing against INT64_MAX - length, rather than adding first, keeps the test itself
        // from overflowing while length is non-negative.
        if (c.length > INT64_MAX - length) {
            return OM_ERR_OVERFLOW;
        }
        length += c.length;
    }
    // A zero-length component leaves the length as it is, and the property write is skipped.
    if (length != seq.length) {
        if (omfErr_t s = UpdateLength(f, sequence, length); s != OM_ERR_NONE) {
            return s;
        }
    }
    // The append comes last, after every check and the length update, so any failure leaves the
    // item list as it was.
    ArrayAppend(f, array, component);
    return OM_ERR_NONE;
}

} // namespace omfx::tk

namespace {

// The implied denominator when EncodeValue receives a rational as its 4-byte numerator alone; a
// numerator of 536870912 then encodes 1.0.
constexpr int32_t kNumeratorScale = 536870912; // 2^29

// Checks the file and data kind of a constructor call.
omfErr_t Begin(omfHdl_t file, omfDDefObj_t datakind, omfFile** f, uint32_t* kind) {
    *f = FileOf(file);
    // *f is already set, to null here, before the error is returned.
    if (*f == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    return DataKindOf(**f, datakind, kind);
}

// Begin, then the pointer that receives the new object.
omfErr_t BeginNew(omfHdl_t file, omfDDefObj_t datakind, const void* out, omfFile** f,
                  uint32_t* kind) {
    // The out pointer is checked last, so a bad handle reports OM_ERR_BAD_FHDL even when out is
    // also null.
    if (omfErr_t s = Begin(file, datakind, f, kind); s != OM_ERR_NONE) {
        return s;
    }
    return out == nullptr ? OM_ERR_NULL_PARAM : OM_ERR_NONE;
}

// A source clip argument: IndexOf's checks, then OM_ERR_NOT_SOURCE_CLIP for any other class.
omfErr_t SourceClipOf(omfFile& f, omfSegObj_t clip, uint32_t* c) {
    // The class is tested only after IndexOf accepts the handle.
    if (omfErr_t s = IndexOf(f, clip, c); s != OM_ERR_NONE) {
        return s;
    }
    return f.objects.At(*c).cls == Cls::SCLP ? OM_ERR_NONE : OM_ERR_NOT_SOURCE_CLIP;
}

// Combines the file-handle check with SourceClipOf for the getters that take a file and a clip.
omfErr_t SourceClipArg(omfHdl_t file, omfSegObj_t clip, omfFile** f, uint32_t* c) {
    *f = FileOf(file);
    if (*f == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    return SourceClipOf(**f, clip, c);
}

// The bytes a value of `kind` is stored as. Numbers given in the host's memory order are written
// in the file's little-endian order. A rational given by its numerator alone (4 bytes) is the
// fixed-point value numerator / 2^29, stored as a full 8-byte rational.
omfErr_t EncodeValue(const omfFile& f, uint32_t kind, omfInt32 size, const void* value,
                     std::vector<uint8_t>* out) {
    // Sizes above 2^24 (16777216 bytes) are refused before anything is copied.
    if (size < 0 || size > (1 << 24)) {
        return OM_ERR_BAD_LENGTH;
    }
    // A zero size with a null value passes this check: non-rational kinds then produce no bytes,
    // while a rational fails below.
    if (size > 0 && value == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    const auto* bytes = static_cast<const uint8_t*>(value);
    // For example, the 4-byte numerator 268435456 becomes numerator 268435456 over 536870912,
    // which is 0.5, written as 8 little-endian bytes.
    if (kind == f.kindRational) {
        int32_t numerator = 0;
        int32_t denominator = kNumeratorScale;
        // An 8-byte value is read as numerator then denominator, both in host order.
        if (size == 8) {
            std::memcpy(&numerator, bytes, 4);
            std::memcpy(&denominator, bytes + 4, 4);
        } else if (size == 4) {
            std::memcpy(&numerator, bytes, 4);
        } else {
            return OM_ERR_BAD_LENGTH;
        }
        out->resize(8);
        StoreLE32(out->data(), static_cast<uint32_t>(numerator));
        StoreLE32(out->data() + 4, static_cast<uint32_t>(denominator));
        return OM_ERR_NONE;
    }
    // Only exact sizes are byte-swapped. A 4-byte kind given with another size, or any other kind,
    // is copied byte for byte as supplied.
    const bool word = kind == f.kindInt32 || kind == f.kindUInt32;
    const bool half = kind == f.kindInt16 || kind == f.kindUInt16;
    if (word && size == 4) {
        uint32_t v = 0;
        std::memcpy(&v, bytes, 4);
        out->resize(4);
        StoreLE32(out->data(), v);
        return OM_ERR_NONE;
    }
    if (half && size == 2) {
        uint16_t v = 0;
        std::memcpy(&v, bytes, 2);
        out->resize(2);
        StoreLE16(out->data(), v);
        return OM_ERR_NONE;
    }
    out->assign(bytes, bytes + size);
    return OM_ERR_NONE;
}

// Writes the object's public handle to out and returns OM_ERR_NONE, so constructors can end with
// return Hand(...).
template <typename Handle> omfErr_t Hand(omfFile& f, uint32_t object, Handle* out) {
    *out = f.objects.Handle(object);
    return OM_ERR_NONE;
}

} // namespace

omfErr_t omfiSequenceNew(omfHdl_t file, omfDDefObj_t datakind, omfSegObj_t* sequence) {
    omfFile* f = nullptr;
    uint32_t kind = kNone;
    if (omfErr_t s = BeginNew(file, datakind, sequence, &f, &kind); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    // A sequence starts at length 0, and AppendToSequence grows it.
    const uint32_t seq = NewListComponent(*f, Cls::SEQU, kind, 0, P::SequComponents, &s);
    return seq == kNone ? s : Hand(*f, seq, sequence);
}

omfErr_t omfiSequenceAppendCpnt(omfHdl_t file, omfSegObj_t sequence, omfCpntObj_t component) {
    omfFile* f = nullptr;
    uint32_t seq = kNone;
    uint32_t c = kNone;
    if (omfErr_t s = Resolve(file, sequence, Cls::SEQU, &f, &seq); s != OM_ERR_NONE) {
        return s;
    }
    // The component must pass IndexOf's check against Cls::CPNT. Data-kind and transition rules
    // are left to AppendToSequence.
    if (omfErr_t s = IndexOf(*f, component, Cls::CPNT, &c); s != OM_ERR_NONE) {
        return s;
    }
    return AppendToSequence(*f, seq, c);
}

omfErr_t omfiFillerNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                       omfSegObj_t* filler) {
    omfFile* f = nullptr;
    uint32_t kind = kNone;
    if (omfErr_t s = BeginNew(file, datakind, filler, &f, &kind); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    // A filler is a plain component; its only properties are kind and length.
    const uint32_t c = NewComponent(*f, Cls::FILL, kind, length, &s);
    return c == kNone ? s : Hand(*f, c, filler);
}

omfErr_t omfiSourceClipNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                           omfSourceRef_t sourceRef, omfSegObj_t* clip) {
    omfFile* f = nullptr;
    uint32_t kind = kNone;
    if (omfErr_t s = BeginNew(file, datakind, clip, &f, &kind); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t c = kNone;
    // Any property failure returns before Hand, so *clip is left unwritten.
    if (omfErr_t s = MakeSourceClip(*f, kind, length, sourceRef, &c); s != OM_ERR_NONE) {
        return s;
    }
    return Hand(*f, c, clip);
}

// Each output pointer is optional, and a null one is skipped.
omfErr_t omfiSourceClipGetInfo(omfHdl_t file, omfSegObj_t clip, omfDDefObj_t* datakind,
                               omfLength_t* length, omfSourceRef_t* sourceRef) {
    omfFile* f = nullptr;
    uint32_t c = kNone;
    if (omfErr_t s = SourceClipArg(file, clip, &f, &c); s != OM_ERR_NONE) {
        return s;
    }
    const omfObject& o = f->objects.At(c);
    if (datakind != nullptr) {
        *datakind = o.kind != kNone ? f->objects.Handle(o.kind) : nullptr;
    }
    if (length != nullptr) {
        *length = o.length;
    }
    if (sourceRef != nullptr) {
        // o.aux is the SourceRec index that MakeSourceClip stored.
        const SourceRec& r = f->sources[o.aux];
        *sourceRef = omfSourceRef_t{r.id, r.trackID, r.start};
    }
    return OM_ERR_NONE;
}

omfBool omfiIsASourceClip(omfHdl_t file, omfObject_t obj, omfErr_t* status) {
    omfFile* f = nullptr;
    uint32_t c = kNone;
    const omfErr_t s = Resolve(file, obj, &f, &c);
    // False is returned both for an object of another class and for one that fails to resolve.
    // status tells them apart: it is OM_ERR_NONE only in the first case.
    const bool result = s == OM_ERR_NONE && f->objects.At(c).cls == Cls::SCLP;
    if (status != nullptr) {
        *status = s;
    }
    return result;
}

omfErr_t omfiSourceClipResolveRef(omfHdl_t file, omfSegObj_t clip, omfMobObj_t* mob) {
    omfFile* f = nullptr;
    uint32_t c = kNone;
    if (omfErr_t s = SourceClipArg(file, clip, &f, &c); s != OM_ERR_NONE) {
        return s;
    }
    if (mob == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    // Finds the mob whose ID equals the clip's source ID. If this file holds no such mob,
    // OM_ERR_MOB_NOT_FOUND is returned.
    const auto it = f->mobById.find(KeyOf(f->sources[f->objects.At(c).aux].id));
    if (it == f->mobById.end()) {
        return OM_ERR_MOB_NOT_FOUND;
    }
    *mob = f->objects.Handle(it->second);
    return OM_ERR_NONE;
}

omfErr_t omfiScopeRefNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                         omfUInt32 relScope, omfUInt32 relSlot, omfSegObj_t* scopeRef) {
    omfFile* f = nullptr;
    uint32_t kind = kNone;
    if (omfErr_t s = BeginNew(file, datakind, scopeRef, &f, &kind); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t c = NewComponent(*f, Cls::SREF, kind, length, &s);
    if (c == kNone) {
        return s;
    }
    // relScope and relSlot are stored as given, with no range check.
    if ((s = SetU32(*f, c, P::SrefRelativeScope, T::UInt32, relScope)) ||
        (s = SetU32(*f, c, P::SrefRelativeSlot, T::UInt32, relSlot))) {
        return s;
    }
    return Hand(*f, c, scopeRef);
}

omfErr_t omfiNestedScopeNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                            omfSegObj_t* scope) {
    omfFile* f = nullptr;
    uint32_t kind = kNone;
    if (omfErr_t s = BeginNew(file, datakind, scope, &f, &kind); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    // The scope's length is given up front; appending slots does not change it.
    const uint32_t c = NewListComponent(*f, Cls::NEST, kind, length, P::NestSlots, &s);
    return c == kNone ? s : Hand(*f, c, scope);
}

omfErr_t omfiNestedScopeAppendSlot(omfHdl_t file, omfSegObj_t scope, omfSegObj_t value) {
    omfFile* f = nullptr;
    uint32_t n = kNone;
    uint32_t v = kNone;
    if (omfErr_t s = Resolve(file, scope, Cls::NEST, &f, &n); s != OM_ERR_NONE) {
        return s;
    }
    // Unlike AppendToSequence, no length or data-kind rule is applied here; ArrayAdd handles the
    // array.
    if (omfErr_t s = IndexOf(*f, value, Cls::SEGM, &v); s != OM_ERR_NONE) {
        return s;
    }
    // A scope may not be one of its own slots.
    if (v == n) {
        return OM_ERR_INVALID_OBJ;
    }
    return ArrayAdd(*f, f->objects.At(n).aux, v);
}

omfErr_t omfiEffectNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                       omfEDefObj_t effectDef, omfEffObj_t* effect) {
    omfFile* f = nullptr;
    uint32_t kind = kNone;
    if (omfErr_t s = Begin(file, datakind, &f, &kind); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t def = kNone;
    // The order of checks is file, data kind, effect definition, then the out pointer. The length
    // is checked by NewComponent.
    if (omfErr_t s = IndexOf(*f, effectDef, Cls::EDEF, &def); s != OM_ERR_NONE) {
        return s;
    }
    if (effect == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t c = NewComponent(*f, Cls::EFFE, kind, length, &s);
    if (c == kNone) {
        return s;
    }
    if ((s = SetRef(*f, c, P::EffeEffectKind, def)) != OM_ERR_NONE) {
        return s;
    }
    return Hand(*f, c, effect);
}

// The slot array is created on the first slot. When the array already exists, room is checked
// before the slot object is made.
omfErr_t omfiEffectAddNewSlot(omfHdl_t file, omfEffObj_t effect, omfArgIDType_t argID,
                              omfSegObj_t value, omfESlotObj_t* slot) {
    omfFile* f = nullptr;
    uint32_t e = kNone;
    uint32_t v = kNone;
    if (omfErr_t s = Resolve(file, effect, Cls::EFFE, &f, &e); s != OM_ERR_NONE) {
        return s;
    }
    if (omfErr_t s = IndexOf(*f, value, Cls::SEGM, &v); s != OM_ERR_NONE) {
        return s;
    }
    // An effect may not take itself as a slot value.
    if (v == e) {
        return OM_ERR_INVALID_OBJ;
    }
    if (f->objects.At(e).aux != kNone) {
        if (omfErr_t s = ArrayHasRoom(*f, f->objects.At(e).aux); s != OM_ERR_NONE) {
            return s;
        }
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t es = NewObject(*f, Cls::ESLT, &s);
    if (es == kNone) {
        return s;
    }
    if ((s = SetU32(*f, es, P::EsltArgID, T::ArgIDType, static_cast<uint32_t>(argID))) ||
        (s = SetRef(*f, es, P::EsltArgValue, v))) {
        return s;
    }
    // The array is started only after the slot's properties are set, so an effect whose first slot
    // fails keeps aux as kNone.
    if (f->objects.At(e).aux == kNone) {
        uint32_t array = kNone;
        if ((s = StartArray(*f, e, P::EffeEffectSlots, &array)) != OM_ERR_NONE) {
            return s;
        }
        f->objects.At(e).aux = array;
    }
    ArrayAppend(*f, f->objects.At(e).aux, es);
    // The slot handle is optional; the slot is appended whether or not it is returned.
    if (slot != nullptr) {
        *slot = f->objects.Handle(es);
    }
    return OM_ERR_NONE;
}

omfErr_t omfiEffectSetBypassOverride(omfHdl_t file, omfEffObj_t effect, omfArgIDType_t argID) {
    omfFile* f = nullptr;
    uint32_t e = kNone;
    if (omfErr_t s = Resolve(file, effect, Cls::EFFE, &f, &e); s != OM_ERR_NONE) {
        return s;
    }
    return SetU32(*f, e, P::EffeBypassOverride, T::ArgIDType, static_cast<uint32_t>(argID));
}

namespace {

// The final and working renderings must both be source clips; the effect stores a reference to the
// clip under the given property.
omfErr_t SetRendering(omfHdl_t file, omfEffObj_t effect, omfSegObj_t clip, P property) {
    omfFile* f = nullptr;
    uint32_t e = kNone;
    uint32_t c = kNone;
    if (omfErr_t s = Resolve(file, effect, Cls::EFFE, &f, &e); s != OM_ERR_NONE) {
        return s;
    }
    if (omfErr_t s = SourceClipOf(*f, clip, &c); s != OM_ERR_NONE) {
        return s;
    }
    return SetRef(*f, e, property, c);
}

} // namespace

omfErr_t omfiEffectSetFinalRender(omfHdl_t file, omfEffObj_t effect, omfSegObj_t clip) {
    return SetRendering(file, effect, clip, P::EffeFinalRendering);
}

omfErr_t omfiEffectSetWorkingRender(omfHdl_t file, omfEffObj_t effect, omfSegObj_t clip) {
    return SetRendering(file, effect, clip, P::EffeWorkingRendering);
}

omfErr_t omfiConstValueNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                           omfInt32 valueSize, const void* value, omfSegObj_t* constValue) {
    omfFile* f = nullptr;
    uint32_t kind = kNone;
    if (omfErr_t s = BeginNew(file, datakind, constValue, &f, &kind); s != OM_ERR_NONE) {
        return s;
    }
    std::vector<uint8_t> bytes;
    // The value is encoded before the component exists, so a bad size or a null value fails
    // without creating an object.
    if (omfErr_t s = EncodeValue(*f, kind, valueSize, value, &bytes); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t c = NewComponent(*f, Cls::CVAL, kind, length, &s);
    if (c == kNone) {
        return s;
    }
    if ((s = SetBytes(*f, c, P::CvalValue, T::DataValue, bytes)) != OM_ERR_NONE) {
        return s;
    }
    return Hand(*f, c, constValue);
}

omfErr_t omfiVaryValueNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                          omfInterpKind_t interpolation, omfSegObj_t* varyValue) {
    omfFile* f = nullptr;
    uint32_t kind = kNone;
    if (omfErr_t s = BeginNew(file, datakind, varyValue, &f, &kind); s != OM_ERR_NONE) {
        return s;
    }
    // Only constant and linear interpolation are accepted; any other value gives OM_ERR_BAD_TYPE.
    if (interpolation != kConstInterp && interpolation != kLinearInterp) {
        return OM_ERR_BAD_TYPE;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t c = NewComponent(*f, Cls::VVAL, kind, length, &s);
    if (c == kNone) {
        return s;
    }
    uint32_t array = kNone;
    if ((s = SetU16(*f, c, P::VvalInterpolation, T::InterpKind,
                    static_cast<uint16_t>(interpolation))) ||
        (s = StartArray(*f, c, P::VvalPointList, &array))) {
        return s;
    }
    // aux holds the point-list array that omfiVaryValueAddPoint inserts into.
    f->objects.At(c).aux = array;
    return Hand(*f, c, varyValue);
}

omfErr_t omfiVaryValueAddPoint(omfHdl_t file, omfSegObj_t varyValue, omfRational_t time,
                               omfEditHint_t editHint, omfDDefObj_t datakind, omfInt32 valueSize,
                               const void* value) {
    omfFile* f = nullptr;
    uint32_t vv = kNone;
    if (omfErr_t s = Resolve(file, varyValue, Cls::VVAL, &f, &vv); s != OM_ERR_NONE) {
        return s;
    }
    // A null datakind means the point takes the vary value's own kind.
    uint32_t kind = f->objects.At(vv).kind;
    if (datakind != nullptr) {
        if (omfErr_t s = DataKindOf(*f, datakind, &kind); s != OM_ERR_NONE) {
            return s;
        }
    }
    if (time.denominator == 0) {
        return OM_ERR_BADRATE;
    }
    // Only values from kNoEditHint through kRelativeRight are accepted.
    if (editHint < kNoEditHint || editHint > kRelativeRight) {
        return OM_ERR_BAD_TYPE;
    }
    const uint32_t array = f->objects.At(vv).aux;
    // Room and encoding are both checked before the point object is created.
    if (omfErr_t s = ArrayHasRoom(*f, array); s != OM_ERR_NONE) {
        return s;
    }
    std::vector<uint8_t> bytes;
    if (omfErr_t s = EncodeValue(*f, kind, valueSize, value, &bytes); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t point = NewObject(*f, Cls::CTLP, &s);
    if (point == kNone) {
        return s;
    }
    // The data kind and edit hint are optional properties, written only when they are set.
    if ((s = SetRational(*f, point, P::CtlpTime, time)) ||
        (kind != kNone && (s = SetRef(*f, point, P::CtlpDataKind, kind))) ||
        (s = SetBytes(*f, point, P::CtlpValue, T::DataValue, bytes)) ||
        (editHint != kNoEditHint && (s = SetU16(*f, point, P::CtlpEditHint, T::EditHintType,
                                                static_cast<uint16_t>(editHint))))) {
        return s;
    }
    f->objects.At(point).kind = kind;
    // The point's length field caches its packed time, which the ordering below compares.
    f->objects.At(point).length = PackTime(time);

    // Points stay in time order; points at the same time keep the order they were added in.
    ArrayRec& a = f->arrays[array];
    auto later = [&](uint32_t item) {
        return CompareRationals(UnpackTime(f->objects.At(item).length), time) > 0;
    };
    // When the new point is not earlier than the last one, it is simply pushed to the end. For
    // example, with times 0, 10 and 20, a new point at 20 goes last, because 20 is not later than
    // 20.
    if (a.items.empty() || !later(a.items.back())) {
        a.items.push_back(point);
    } else {
        // partition_point finds the first point later than time, so the new point lands after all
        // points at an equal time. For example, with times 0, 10 and 20, a new point at 10 goes
        // between 10 and 20.
        const auto at = std::partition_point(a.items.begin(), a.items.end(),
                                             [&](uint32_t item) { return !later(item); });
        a.items.insert(at, point);
    }
    // Set here because the items were changed directly rather than through ArrayAppend.
    a.dirty = true;
    return OM_ERR_NONE;
}

omfErr_t omfiTransitionNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                           omfPosition_t cutPoint, omfEffObj_t effect, omfCpntObj_t* transition) {
    omfFile* f = nullptr;
    uint32_t kind = kNone;
    if (omfErr_t s = Begin(file, datakind, &f, &kind); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t e = kNone;
    if (omfErr_t s = IndexOf(*f, effect, Cls::EFFE, &e); s != OM_ERR_NONE) {
        return s;
    }
    if (transition == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    // The length is checked before the cut point, so a negative length reports OM_ERR_BAD_LENGTH
    // rather than OM_ERR_BAD_TRANSITION.
    if (length < 0) {
        return OM_ERR_BAD_LENGTH;
    }
    // The cut point must lie within the transition; for example, a length of 30 allows cut points
    // 0 through 30.
    if (cutPoint < 0 || cutPoint > length) {
        return OM_ERR_BAD_TRANSITION;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t c = NewComponent(*f, Cls::TRAN, kind, length, &s);
    if (c == kNone) {
        return s;
    }
    if ((s = SetPosition(*f, c, P::TranCutPoint, cutPoint)) ||
        (s = SetRef(*f, c, P::TranEffect, e))) {
        return s;
    }
    // For a transition, aux holds the index of its effect.
    f->objects.At(c).aux = e;
    return Hand(*f, c, transition);
}
