/*
 * Builds the fixed skeleton of a new OMF container and writes out deferred state when the file is
 * finished. SetUpNewFile runs first on a fresh file: it declares every registry type and property
 * with the Bento writer, creates the header object, defines the standard data kinds and records
 * their indexes in the file's kind fields, then adds one identification object. Arrays of object
 * references are gathered in memory while the file is built and are written only by FinishFile,
 * which finishes any open media first and refreshes the header's modification time last. A
 * sequence with more components than one array holds is split into nested sequences; any other
 * oversized array fails with OM_ERR_TOO_MANY.
 */
#include <cstring>

#include "audio/byte_order.h"
#include "toolkit/omf_determinism.h"
#include "toolkit/tk_file_setup.h"
#include "toolkit/tk_media.h"

namespace omfx::tk {

namespace {

// The data kinds every file defines, in the order the reference toolkit creates them.
constexpr const char* kStandardDataKinds[] = {
    "omfi:data:NoDatakind",    "omfi:data:Char",       "omfi:data:UInt8",
    "omfi:data:UInt16",        "omfi:data:UInt32",     "omfi:data:Int8",
    "omfi:data:Int16",         "omfi:data:Int32",      "omfi:data:Rational",
    "omfi:data:Boolean",       "omfi:data:String",     "omfi:data:ColorSpace",
    "omfi:data:Color",         "omfi:data:Distance",   "omfi:data:Point",
    "omfi:data:DirectionCode", "omfi:data:Polynomial", "omfi:data:Matte",
    "omfi:data:Picture",       "omfi:data:Sound",      "omfi:data:PictureWithMatte",
    "omfi:data:StereoSound",   "omfi:data:Timecode",   "omfi:data:Edgecode",
};

// Version of this toolkit's OMF interface, as written in the header and the identification.
constexpr int32_t kToolkitVersion[3] = {2, 2, 0};
// Release type stored in the last field of the toolkit's own product version.
constexpr uint16_t kReleased = 1;

omfErr_t WriteProductVersion(omfFile& f, uint32_t obj, P p, const omfProductVersion_t& v) {
    uint8_t b[10];
    StoreLE16(b, v.major);
    StoreLE16(b + 2, v.minor);
    StoreLE16(b + 4, v.tertiary);
    StoreLE16(b + 6, v.patchLevel);
    StoreLE16(b + 8, static_cast<uint16_t>(v.type));
    return SetBytes(f, obj, p, T::ProductVersion, b);
}

// Names starting with "omfi:" are declared as Bento types, all others as properties. A kNoId
// result maps to the writer's own status, or to InvalidArgument when the writer still reports Ok,
// so a failed declaration can never look like success.
omfErr_t DeclareRegistry(omfFile& f) {
    for (const char* name : RegistryNames()) {
        const bool type = std::strncmp(name, "omfi:", 5) == 0;
        const uint32_t id = type ? f.writer->Type(name) : f.writer->Property(name);
        if (id == bento::kNoId) {
            return FromBento(f.writer->status() == bento::Status::Ok
                                 ? bento::Status::InvalidArgument
                                 : f.writer->status());
        }
    }
    return OM_ERR_NONE;
}

// Creates a DDEF object named after the kind, records it in f.dataKinds by name and hands back its
// object index. emplace keeps an existing entry, so a repeated name leaves the map pointing at the
// first definition.
omfErr_t DefineDataKind(omfFile& f, const char* name, uint32_t* index) {
    omfErr_t s = OM_ERR_NONE;
    const uint32_t d = NewObject(f, Cls::DDEF, &s);
    if (d == kNone) {
        return s;
    }
    if ((s = SetString(f, d, P::DdefDataKindID, T::UniqueName, name)) != OM_ERR_NONE) {
        return s;
    }
    // Sound and StereoSound definitions carry kFlagSoundKind, so audio kinds can be told apart by
    // flag instead of by name.
    if (std::strcmp(name, "omfi:data:Sound") == 0 ||
        std::strcmp(name, "omfi:data:StereoSound") == 0) {
        f.objects.At(d).flags |= kFlagSoundKind;
    }
    f.dataKinds.emplace(name, d);
    *index = d;
    return OM_ERR_NONE;
}

omfErr_t WriteIdentification(omfFile& f, const omfTimeStamp_t& now) {
    const omfSession& session = *f.session;
    omfErr_t s = OM_ERR_NONE;
    const uint32_t id = NewObject(f, Cls::IDNT, &s);
    if (id == kNone) {
        return s;
    }
    // The toolkit version comes from kToolkitVersion with patch level 0, marked as released.
    const omfProductVersion_t toolkit{static_cast<uint16_t>(kToolkitVersion[0]),
                                      static_cast<uint16_t>(kToolkitVersion[1]),
                                      static_cast<uint16_t>(kToolkitVersion[2]), 0, kReleased};
    // The || chain stops at the first nonzero status, which is why every assignment is
    // parenthesised; properties after a failure are not written. The byte-order value matches the
    // one written in the header.
    if ((s = SetString(f, id, P::IdntCompanyName, T::String, session.companyName.c_str())) ||
        (s = SetString(f, id, P::IdntProductName, T::String, session.productName.c_str())) ||
        (s = WriteProductVersion(f, id, P::IdntProductVersion, session.productVersion)) ||
        (s = SetU32(f, id, P::IdntProductID, T::Int32, static_cast<uint32_t>(session.productID))) ||
        (s = SetTimeStamp(f, id, P::IdntDate, now)) ||
        (s = WriteProductVersion(f, id, P::IdntToolkitVersion, toolkit)) ||
        (s = SetU16(f, id, P::IdntIDByteOrder, T::Int16, 0x4949)) ||
        (s = SetString(f, id, P::IdntPlatform, T::String, session.platform.c_str()))) {
        return s;
    }
    // The identification list, like every reference array here, reaches the container only when
    // FinishFile writes it.
    if ((s = StartArray(f, f.head, P::HeadIdentificationList, &f.headIdentifications))) {
        return s;
    }
    ArrayAppend(f, f.headIdentifications, id);
    return OM_ERR_NONE;
}

// Writes the members of an array property.
omfErr_t WriteArray(omfFile& f, const ArrayRec& a) {
    // Object indexes are turned into Bento ids in the same order, and the owner's property
    // receives the whole array in one call.
    std::vector<bento::ObjectId> ids;
    ids.reserve(a.items.size());
    for (uint32_t item : a.items) {
        ids.push_back(f.objects.At(item).bentoId);
    }
    const bento::PropertyId pid = PropertyId(f, a.property);
    const bento::TypeId tid = TypeId(f, T::ObjRefArray);
    return FromBento(f.writer->SetObjectRefArray(f.objects.At(a.owner).bentoId, pid, tid, ids));
}

// A sequence with more components than one array holds keeps them in nested sequences of at most
// kMaxArrayItems components each. A chunk never starts or ends with a transition, so every
// transition stays between the two segments it overlaps.
omfErr_t WriteLongSequence(omfFile& f, uint32_t arrayIndex) {
    // items is a copy, not a reference, because the loop below starts new arrays in f.arrays while
    // it still reads these items.
    const uint32_t owner = f.arrays[arrayIndex].owner;
    const uint32_t kind = f.objects.At(owner).kind;
    const std::vector<uint32_t> items = f.arrays[arrayIndex].items;
    auto isTransition = [&](size_t i) { return f.objects.At(items[i]).cls == Cls::TRAN; };

    std::vector<uint32_t> chunks;
    size_t start = 0;
    while (start < items.size()) {
        // Chunk boundaries move back while the chunk's last item or the next chunk's first item is
        // a transition, but a chunk keeps at least one item so the loop always advances. Example
        // with limit L and a transition at L-1: end falls from L to L-1, then to L-2, so items L-2
        // and L-1 (segment, transition) start the next chunk.
        size_t end = std::min(items.size(), start + kMaxArrayItems);
        while (end < items.size() && end > start + 1 &&
               (isTransition(end - 1) || isTransition(end))) {
            --end;
        }
        omfErr_t s = OM_ERR_NONE;
        const uint32_t chunk = NewObject(f, Cls::SEQU, &s);
        if (chunk == kNone) {
            return s;
        }
        // A transition overlaps its neighbours, so its length is subtracted: segments of 100 and
        // 50 with a 10-unit transition between them give a chunk length of 140.
        int64_t length = 0;
        for (size_t i = start; i < end; ++i) {
            const omfObject& c = f.objects.At(items[i]);
            length += c.cls == Cls::TRAN ? -c.length : c.length;
        }
        f.objects.At(chunk).kind = kind;
        f.objects.At(chunk).length = length;
        uint32_t chunkArray = kNone;
        // Each chunk takes the outer sequence's data kind, which is only written when the outer
        // sequence has one; the chunk's length goes both into its object record and into the
        // property.
        if ((kind != kNone && (s = SetRef(f, chunk, P::CpntDataKind, kind))) ||
            (s = SetLength(f, chunk, P::CpntLength, length)) ||
            (s = StartArray(f, chunk, P::SequComponents, &chunkArray))) {
            return s;
        }
        f.arrays[chunkArray].items.assign(items.begin() + static_cast<ptrdiff_t>(start),
                                          items.begin() + static_cast<ptrdiff_t>(end));
        // The chunk's array is written here, directly, right after its items are filled in.
        if ((s = WriteArray(f, f.arrays[chunkArray]))) {
            return s;
        }
        chunks.push_back(chunk);
        start = end;
    }
    // This temporary record is only used to write the outer property with the chunk sequences; the
    // stored array in f.arrays keeps its full list of components.
    ArrayRec top{owner, P::SequComponents, true, std::move(chunks)};
    return WriteArray(f, top);
}

} // namespace

omfErr_t SetUpNewFile(omfFile& f) {
    omfErr_t s = DeclareRegistry(f);
    if (s != OM_ERR_NONE) {
        return s;
    }
    // The header is bound to the container's TOC object instead of a new Bento object.
    f.head = f.objects.Add(Cls::HEAD, bento::kTocObject);
    if (f.head == kNone) {
        return OM_ERR_NOMEMORY;
    }
    // One timestamp serves the header's modification time and the identification date; keeping it
    // in f.lastModified lets FinishFile skip rewriting it when the second has not changed.
    const omfTimeStamp_t now{omfx::toolkit::CurrentTimeSeconds(), true};
    f.lastModified = now;
    const uint8_t version[2] = {2, 0};
    // The class ID is the four ASCII bytes of "HEAD", with no terminator.
    if ((s = SetBytes(f, f.head, P::ObjClass, T::ClassID,
                      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("HEAD"), 4))) ||
        (s = SetBytes(f, f.head, P::HeadVersion, T::VersionType, version)) ||
        (s = SetU16(f, f.head, P::HeadByteOrder, T::Int16, 0x4949)) ||
        (s = SetTimeStamp(f, f.head, P::HeadLastModified, now))) {
        return s;
    }
    bool first = true;
    for (const char* name : kStandardDataKinds) {
        uint32_t d = kNone;
        if ((s = DefineDataKind(f, name, &d))) {
            return s;
        }
        // The definition list is started once, after the first definition has been created.
        if (first && (s = StartArray(f, f.head, P::HeadDefinitionObjects, &f.headDefinitions))) {
            return s;
        }
        first = false;
        ArrayAppend(f, f.headDefinitions, d);
    }
    // at() cannot miss here: every name looked up is in kStandardDataKinds, which the loop above
    // has just defined.
    auto kindOf = [&](const char* name) { return f.dataKinds.at(name); };
    f.kindRational = kindOf("omfi:data:Rational");
    f.kindInt32 = kindOf("omfi:data:Int32");
    f.kindUInt32 = kindOf("omfi:data:UInt32");
    f.kindInt16 = kindOf("omfi:data:Int16");
    f.kindUInt16 = kindOf("omfi:data:UInt16");
    f.kindSound = kindOf("omfi:data:Sound");
    f.kindTimecode = kindOf("omfi:data:Timecode");
    // The toolkit version is written again as three little-endian 32-bit integers, 12 bytes in
    // all.
    uint8_t version3[12];
    for (int i = 0; i < 3; ++i) {
        StoreLE32(version3 + 4 * i, static_cast<uint32_t>(kToolkitVersion[i]));
    }
    if ((s = SetBytes(f, f.head, P::HeadToolkitVersion, T::Int32Array, version3))) {
        return s;
    }
    return WriteIdentification(f, now);
}

// Media is finished first so that its stream, patched sizes and clip lengths are complete before
// the arrays are written. The loop stops at the first failure and skips arrays that are not dirty.
omfErr_t FinishFile(omfFile& f) {
    omfErr_t status = OM_ERR_NONE;
    if (f.media) {
        status = FinishMedia(*f.media);
    }
    for (uint32_t i = 0; i < f.arrays.size() && status == OM_ERR_NONE; ++i) {
        if (!f.arrays[i].dirty) {
            continue;
        }
        // The flag is cleared before the write, so a failed array is not written again by a later
        // call.
        f.arrays[i].dirty = false;
        if (f.arrays[i].items.size() > kMaxArrayItems) {
            status = f.arrays[i].property == P::SequComponents ? WriteLongSequence(f, i)
                                                               : OM_ERR_TOO_MANY;
        } else {
            status = WriteArray(f, f.arrays[i]);
        }
    }
    const omfTimeStamp_t now{omfx::toolkit::CurrentTimeSeconds(), true};
    // The modification time is only rewritten when the clock has reached a different second since
    // it was last set.
    if (status == OM_ERR_NONE && now.TimeVal != f.lastModified.TimeVal) {
        f.lastModified = now;
        status = SetTimeStamp(f, f.head, P::HeadLastModified, now);
    }
    // An earlier writer error overrides this call's own status, because the container's data is
    // already incomplete.
    if (f.writerError != OM_ERR_NONE) {
        return f.writerError;
    }
    return status;
}

} // namespace omfx::tk
