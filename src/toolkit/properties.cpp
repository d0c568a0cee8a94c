// Generic objects and property writes by toolkit property number.
//
// A property number names an OMF property only together with the class of the object it is
// written on (e.g. 141 is an effect slot's argument ID, an effect definition's bypass argument or
// an effect's bypass override). A number that means nothing for the object's class is refused with
// OM_ERR_BAD_PROP.
#include <cstring>
#include <span>

#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_build.h"
#include "toolkit/tk_model.h"

using namespace omfx::tk;

namespace {

// Classes omfsObjectNew makes: those whose properties can all be written through the generic
// calls. Everything else has its own constructor call.
bool GenericallyCreatable(Cls cls) {
    return cls == Cls::ATTB || cls == Cls::ATTR || cls == Cls::TCCP || cls == Cls::FILL;
}

struct Target {
    omfFile* file = nullptr;
    uint32_t object = kNone;
    Cls cls = Cls::OOBJ;
};

// Checks the file and object of a property call.
omfErr_t TargetOf(omfHdl_t file, omfObject_t obj, Target* t) {
    if (omfErr_t s = Resolve(file, obj, &t->file, &t->object); s != OM_ERR_NONE) {
        return s;
    }
    t->cls = t->file->objects.At(t->object).cls;
    return OM_ERR_NONE;
}

// The array of an attribute list (ATTR) property 16.
omfErr_t AttrArray(const Target& t, omfProperty_t prop, uint32_t* array) {
    if (t.cls != Cls::ATTR || prop != kOmfPropAttrRefs) {
        return OM_ERR_BAD_PROP;
    }
    *array = t.file->objects.At(t.object).aux;
    return *array == kNone ? OM_ERR_INTERNAL : OM_ERR_NONE;
}

// The arguments of the attribute-list array calls: the list's array and the attribute to put in it.
omfErr_t AttrArrayArgs(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t v, Target* t,
                       uint32_t* array, uint32_t* item) {
    if (omfErr_t s = TargetOf(file, obj, t); s != OM_ERR_NONE) {
        return s;
    }
    if (omfErr_t s = AttrArray(*t, prop, array); s != OM_ERR_NONE) {
        return s;
    }
    return IndexOf(*t->file, v, Cls::ATTB, item);
}

// On objects of class `cls` or a class derived from it, property number `prop` names `property`.
struct Named {
    Cls cls;
    omfProperty_t prop;
    P property;
};

// The course every call that writes one value takes: the file and object are checked, then
// `valueStatus` (the caller's check of the value) is returned if it is an error, then `prop` is
// looked up in `table` for the object's class (OM_ERR_BAD_PROP when it names nothing there);
// `set(file, object, property)` writes the value.
template <typename Set>
omfErr_t WriteNamed(omfHdl_t file, omfObject_t obj, omfProperty_t prop,
                    std::span<const Named> table, omfErr_t valueStatus, Set set) {
    Target t;
    if (omfErr_t s = TargetOf(file, obj, &t); s != OM_ERR_NONE) {
        return s;
    }
    if (valueStatus != OM_ERR_NONE) {
        return valueStatus;
    }
    for (const Named& n : table) {
        if (n.prop == prop && IsA(t.cls, n.cls)) {
            return set(*t.file, t.object, n.property);
        }
    }
    return OM_ERR_BAD_PROP;
}

} // namespace

omfErr_t omfsObjectNew(omfHdl_t file, omfClassIDPtr_t classID, omfObject_t* obj) {
    omfFile* f = FileOf(file);
    if (f == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    if (classID == nullptr || obj == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    Cls cls = Cls::OOBJ;
    if (std::strlen(classID) != 4 || !ClassFromCode(classID, &cls) || !GenericallyCreatable(cls)) {
        return OM_ERR_INVALID_OBJ;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t o = NewObject(*f, cls, &s);
    if (o == kNone) {
        return s;
    }
    if (cls == Cls::ATTR) {
        uint32_t array = kNone;
        if ((s = StartArray(*f, o, P::AttrAttrRefs, &array)) != OM_ERR_NONE) {
            return s;
        }
        f->objects.At(o).aux = array;
    }
    *obj = f->objects.Handle(o);
    return OM_ERR_NONE;
}

omfErr_t omfsWriteAttrKind(omfHdl_t file, omfObject_t obj, omfProperty_t prop,
                           omfAttributeKind_t v) {
    static constexpr Named kNames[] = {{Cls::ATTB, kOmfPropAttbKind, P::AttbKind}};
    return WriteNamed(file, obj, prop, kNames, OM_ERR_NONE, [v](omfFile& f, uint32_t o, P p) {
        if (v < kOMFNullAttribute || v > kOMFObjectAttribute) {
            return OM_ERR_BAD_TYPE;
        }
        return SetU16(f, o, p, T::AttrKind, static_cast<uint16_t>(v));
    });
}

omfErr_t omfsWriteString(omfHdl_t file, omfObject_t obj, omfProperty_t prop, const char* v) {
    static constexpr Named kNames[] = {{Cls::ATTB, kOmfPropAttbName, P::AttbName},
                                       {Cls::ATTB, kOmfPropAttbString, P::AttbStringAttribute}};
    const omfErr_t valueStatus = v == nullptr ? OM_ERR_NULL_PARAM : OM_ERR_NONE;
    return WriteNamed(file, obj, prop, kNames, valueStatus, [v](omfFile& f, uint32_t o, P p) {
        return SetString(f, o, p, T::String, v);
    });
}

omfErr_t omfsWriteObjRef(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t v) {
    static constexpr Named kNames[] = {{Cls::ATTB, kOmfPropAttbObject, P::AttbObjAttribute},
                                       {Cls::CPNT, kOmfPropDataKind, P::CpntDataKind},
                                       {Cls::SMOB, kOmfPropMediaDesc, P::SmobMediaDescription}};
    return WriteNamed(file, obj, prop, kNames, OM_ERR_NONE, [v](omfFile& f, uint32_t o, P p) {
        uint32_t target = kNone;
        omfErr_t s = p == P::CpntDataKind           ? DataKindOf(f, v, &target)
                     : p == P::SmobMediaDescription ? IndexOf(f, v, Cls::MDES, &target)
                                                    : IndexOf(f, v, &target);
        if (s == OM_ERR_NONE) {
            s = SetRef(f, o, p, target);
        }
        if (s != OM_ERR_NONE) {
            return s;
        }
        // The model keeps the reference for omfsReadObjRef and the calls that follow it.
        if (p == P::CpntDataKind) {
            f.objects.At(o).kind = target;
        } else if (p == P::SmobMediaDescription) {
            f.mobs[f.objects.At(o).aux].descriptor = target;
        } else {
            f.objects.At(o).aux = target;
        }
        return OM_ERR_NONE;
    });
}

omfErr_t omfsReadObjRef(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t* v) {
    Target t;
    if (omfErr_t s = TargetOf(file, obj, &t); s != OM_ERR_NONE) {
        return s;
    }
    if (v == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    omfFile& f = *t.file;
    const omfObject& o = f.objects.At(t.object);
    uint32_t target = kNone;
    if (t.cls == Cls::SMOB && prop == kOmfPropMediaDesc) {
        target = f.mobs[o.aux].descriptor;
    } else if (IsA(t.cls, Cls::CPNT) && prop == kOmfPropDataKind) {
        target = o.kind;
    } else if (t.cls == Cls::ATTB && prop == kOmfPropAttbObject) {
        target = o.aux;
    } else {
        return OM_ERR_BAD_PROP;
    }
    if (target == kNone) {
        return OM_ERR_BAD_PROP; // the property has not been written
    }
    *v = f.objects.Handle(target);
    return OM_ERR_NONE;
}

omfErr_t omfsAppendObjRefArray(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t v) {
    Target t;
    uint32_t array = kNone;
    uint32_t item = kNone;
    if (omfErr_t s = AttrArrayArgs(file, obj, prop, v, &t, &array, &item); s != OM_ERR_NONE) {
        return s;
    }
    return ArrayAdd(*t.file, array, item);
}

omfErr_t omfsPutNthObjRefArray(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t v,
                               omfInt32 index) {
    Target t;
    uint32_t array = kNone;
    uint32_t item = kNone;
    if (omfErr_t s = AttrArrayArgs(file, obj, prop, v, &t, &array, &item); s != OM_ERR_NONE) {
        return s;
    }
    ArrayRec& a = t.file->arrays[array];
    if (index < 1 || static_cast<uint64_t>(index) > a.items.size() + 1) {
        return OM_ERR_BADINDEX;
    }
    if (static_cast<size_t>(index) == a.items.size() + 1) {
        return ArrayAdd(*t.file, array, item);
    }
    a.items[static_cast<size_t>(index) - 1] = item;
    a.dirty = true;
    return OM_ERR_NONE;
}

omfErr_t omfsAppendAttribute(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t attb) {
    Target t;
    if (omfErr_t s = TargetOf(file, obj, &t); s != OM_ERR_NONE) {
        return s;
    }
    omfFile& f = *t.file;
    const bool mob = IsA(t.cls, Cls::MOBJ);
    if (prop != kOmfPropAttributes || (!mob && !IsA(t.cls, Cls::CPNT))) {
        return OM_ERR_BAD_PROP;
    }
    uint32_t item = kNone;
    if (omfErr_t s = IndexOf(f, attb, Cls::ATTB, &item); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t list = kNone;
    if (auto it = f.userAttributes.find(t.object); it != f.userAttributes.end()) {
        list = it->second;
    } else {
        // The first attribute brings the object's attribute list.
        omfErr_t s = OM_ERR_NONE;
        list = NewObject(f, Cls::ATTR, &s);
        if (list == kNone) {
            return s;
        }
        uint32_t array = kNone;
        if ((s = StartArray(f, list, P::AttrAttrRefs, &array)) != OM_ERR_NONE) {
            return s;
        }
        f.objects.At(list).aux = array;
        const P host = mob ? P::MobjUserAttributes : P::CpntUserAttributes;
        if ((s = SetRef(f, t.object, host, list)) != OM_ERR_NONE) {
            return s;
        }
        f.userAttributes.emplace(t.object, list);
    }
    return ArrayAdd(f, f.objects.At(list).aux, item);
}

omfErr_t omfsWriteUInt16(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfUInt16 v) {
    static constexpr Named kNames[] = {{Cls::TCCP, kOmfPropTcFPS, P::TccpFPS}};
    return WriteNamed(file, obj, prop, kNames, OM_ERR_NONE,
                      [v](omfFile& f, uint32_t o, P p) { return SetU16(f, o, p, T::UInt16, v); });
}

omfErr_t omfsWriteInt32(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfInt32 v) {
    static constexpr Named kNames[] = {{Cls::ATTB, kOmfPropAttbInt, P::AttbIntAttribute},
                                       {Cls::CPNT, kOmfPropLength32, P::CpntLength}};
    return WriteNamed(file, obj, prop, kNames, OM_ERR_NONE, [&](omfFile& f, uint32_t o, P p) {
        if (p == P::CpntLength) {
            // The 32-bit length of revision 1 files is the component length of OMF 2.
            return omfsWriteLength(file, obj, kOmfPropLength, v);
        }
        return SetU32(f, o, p, T::Int32, static_cast<uint32_t>(v));
    });
}

omfErr_t omfsWriteBoolean(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfBool v) {
    static constexpr Named kNames[] = {{Cls::TCCP, kOmfPropTcDrop, P::TccpDrop},
                                       {Cls::MDFL, kOmfPropIsOMFI, P::MdflIsOMFI}};
    return WriteNamed(file, obj, prop, kNames, OM_ERR_NONE,
                      [v](omfFile& f, uint32_t o, P p) { return SetBool(f, o, p, v); });
}

omfErr_t omfsWritePosition(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfPosition_t v) {
    static constexpr Named kNames[] = {{Cls::TCCP, kOmfPropTcStart, P::TccpStart}};
    return WriteNamed(file, obj, prop, kNames, OM_ERR_NONE,
                      [v](omfFile& f, uint32_t o, P p) { return SetPosition(f, o, p, v); });
}

omfErr_t omfsWriteLength(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfLength_t v) {
    static constexpr Named kNames[] = {{Cls::CPNT, kOmfPropLength, P::CpntLength},
                                       {Cls::MDFL, kOmfPropMediaLength, P::MdflLength}};
    const omfErr_t valueStatus = v < 0 ? OM_ERR_BAD_LENGTH : OM_ERR_NONE;
    return WriteNamed(file, obj, prop, kNames, valueStatus, [v](omfFile& f, uint32_t o, P p) {
        if (p == P::CpntLength) {
            return UpdateLength(f, o, v);
        }
        if (omfErr_t s = SetLength(f, o, p, v); s != OM_ERR_NONE) {
            return s;
        }
        f.descriptors[f.objects.At(o).aux].length = v;
        return OM_ERR_NONE;
    });
}

omfErr_t omfsWriteArgIDType(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfArgIDType_t v) {
    static constexpr Named kNames[] = {{Cls::ESLT, kOmfPropArgID, P::EsltArgID},
                                       {Cls::EDEF, kOmfPropArgID, P::EdefBypass},
                                       {Cls::EFFE, kOmfPropArgID, P::EffeBypassOverride},
                                       {Cls::TRAN, kOmfPropArgID, P::EffeBypassOverride}};
    return WriteNamed(file, obj, prop, kNames, OM_ERR_NONE, [v](omfFile& f, uint32_t o, P p) {
        uint32_t target = o;
        if (f.objects.At(o).cls == Cls::TRAN) {
            // A transition has no argument of its own: the value is the bypass override of the
            // effect the transition performs.
            target = f.objects.At(o).aux;
            if (target == kNone) {
                return OM_ERR_BAD_PROP;
            }
        }
        return SetU32(f, target, p, T::ArgIDType, static_cast<uint32_t>(v));
    });
}
