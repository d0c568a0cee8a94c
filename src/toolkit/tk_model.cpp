/*
 * Keeps the objects of an OMF file being built and passes every property value straight to the
 * container writer. The chunked ObjectStore hands out stable object addresses, and its Resolve
 * turns a pointer back into an index by searching a sorted table of chunk base addresses, never
 * dereferencing the pointer. The handle checks (FileOf, IndexOf, DataKindOf, Resolve) build on
 * that to turn API arguments into a file and an object index. The setters encode values
 * little-endian and go through StoreBytes, which looks up property and type IDs lazily and caches
 * them per file. Note records the writer's first failure in file.writerError. Object-reference
 * arrays are written empty by StartArray, and their members are collected in file.arrays until
 * close.
 */
#include "toolkit/tk_model.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/byte_order.h"

namespace omfx::tk {

// ---------------------------------------------------------------------------------------------
// Object storage
// ---------------------------------------------------------------------------------------------

uint32_t ObjectStore::Add(Cls cls, uint32_t bentoId) {
    // kNone is the failure value, so the last index Add can hand out is 0xFFFFFFFE; once count_
    // reaches kNone, every later Add fails.
    if (count_ == kNone) {
        return kNone;
    }
    // A chunk is allocated only when count_ sits on a chunk boundary that has no chunk yet: count_
    // 0 with no chunks makes chunk 0, and count_ 16384 with one chunk makes chunk 1.
    if ((count_ & kChunkMask) == 0 && (count_ >> kChunkBits) == chunks_.size()) {
        // The nothrow new turns running out of memory into a kNone return instead of an exception.
        // A chunk is never moved or freed while the store lives, which keeps handles valid.
        std::unique_ptr<omfObject[]> chunk(new (std::nothrow) omfObject[kChunkSize]);
        if (!chunk) {
            return kNone;
        }
        const auto base = reinterpret_cast<uintptr_t>(chunk.get());
        const auto number = static_cast<uint32_t>(chunks_.size());
        chunks_.push_back(std::move(chunk));
        // byAddress_ stays sorted by base address so that Resolve can binary-search it; chunks are
        // distinct allocations, so no two entries share a base.
        const auto at = std::lower_bound(byAddress_.begin(), byAddress_.end(),
                                         std::make_pair(base, uint32_t{0}));
        byAddress_.insert(at, {base, number});
    }
    // The index gives the chunk (index >> 14) and the slot (index & 0x3FFF): index 16386 is chunk
    // 1, slot 2.
    const uint32_t index = count_++;
    omfObject& o = At(index);
    o.cls = cls;
    o.flags = 0;
    o.spare = 0;
    o.bentoId = bentoId;
    // kind and aux start as kNone (no data kind, no class record), and length starts at 0, until
    // the caller fills them in.
    o.kind = kNone;
    o.aux = kNone;
    o.length = 0;
    return index;
}

// Finds the chunk with the highest base not above the pointer. The pair's 0xFFFFFFFF second
// element makes a pointer equal to a base sort after that entry, so stepping back lands on its own
// chunk.
bool ObjectStore::Resolve(const omfObject* handle, uint32_t* index) const {
    const auto p = reinterpret_cast<uintptr_t>(handle);
    auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(),
                               std::make_pair(p, uint32_t{0xFFFFFFFFu}));
    // The pointer lies below every chunk, so it cannot be one of this store's objects.
    if (it == byAddress_.begin()) {
        return false;
    }
    --it;
    const uintptr_t offset = p - it->first;
    // The offset must fall inside the chunk (16384 objects) and on an object boundary: with
    // 24-byte objects, offset 48 is slot 2, while offset 20 points into an object and is refused.
    if (offset >= uintptr_t{kChunkSize} * sizeof(omfObject) || offset % sizeof(omfObject) != 0) {
        return false;
    }
    // Chunk number and slot are combined in 64 bits before being compared with count_.
    const uint64_t i =
        (uint64_t{it->second} << kChunkBits) + static_cast<uint64_t>(offset / sizeof(omfObject));
    // Refuses slots of the last chunk that exist in memory but have not yet been handed out by
    // Add.
    if (i >= count_) {
        return false;
    }
    *index = static_cast<uint32_t>(i);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------------------------

HandleRegistry& Handles() {
    // A function-local static, built on first use and shared by every file and session in the
    // process.
    static HandleRegistry registry;
    return registry;
}

// The handle is returned only when it is registered in Handles().files, so a stale or foreign
// pointer yields null without being dereferenced.
omfFile* FileOf(omfHdl_t handle) {
    if (handle == nullptr || Handles().files.count(handle) == 0) {
        return nullptr;
    }
    return handle;
}

// A null handle is reported as OM_ERR_NULLOBJECT, separately from a pointer that is not one of
// this file's objects.
omfErr_t IndexOf(omfFile& file, const omfObject* handle, uint32_t* index) {
    if (handle == nullptr) {
        return OM_ERR_NULLOBJECT;
    }
    return file.objects.Resolve(handle, index) ? OM_ERR_NONE : OM_ERR_INVALID_OBJ;
}

// Runs the plain check first, then requires IsA(cls, base), so a handle of a derived class passes
// a base-class check.
omfErr_t IndexOf(omfFile& file, const omfObject* handle, Cls base, uint32_t* index) {
    uint32_t i = 0;
    if (omfErr_t s = IndexOf(file, handle, &i); s != OM_ERR_NONE) {
        return s;
    }
    if (!IsA(file.objects.At(i).cls, base)) {
        return OM_ERR_INVALID_OBJ;
    }
    *index = i;
    return OM_ERR_NONE;
}

// Every failure, null handle or wrong class alike, is reported as OM_ERR_INVALID_DATAKIND rather
// than as the object error IndexOf gives.
omfErr_t DataKindOf(omfFile& file, const omfObject* handle, uint32_t* index) {
    uint32_t i = 0;
    if (handle == nullptr || IndexOf(file, handle, Cls::DDEF, &i) != OM_ERR_NONE) {
        return OM_ERR_INVALID_DATAKIND;
    }
    *index = i;
    return OM_ERR_NONE;
}

// *file is set before the object is checked, so it is null only when OM_ERR_BAD_FHDL is returned;
// callers get the file even when the object check fails.
omfErr_t Resolve(omfHdl_t handle, const omfObject* object, omfFile** file, uint32_t* index) {
    *file = FileOf(handle);
    if (*file == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    return IndexOf(**file, object, index);
}

omfErr_t Resolve(omfHdl_t handle, const omfObject* object, Cls base, omfFile** file,
                 uint32_t* index) {
    *file = FileOf(handle);
    if (*file == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    return IndexOf(**file, object, base, index);
}

// ---------------------------------------------------------------------------------------------
// Writing values
// ---------------------------------------------------------------------------------------------

omfErr_t FromBento(bento::Status status) {
    // Writer statuses other than these three, InvalidArgument among them, become OM_ERR_INTERNAL.
    switch (status) {
    case bento::Status::Ok:
        return OM_ERR_NONE;
    case bento::Status::IoError:
        return OM_ERR_BAD_WRITE;
    case bento::Status::TooLarge:
        return OM_ERR_FILE_TOO_LARGE;
    default:
        return OM_ERR_INTERNAL;
    }
}

namespace {

// Records the container writer's first failure, which it keeps for every later call.
omfErr_t Note(omfFile& file, bento::Status status) {
    const omfErr_t s = FromBento(status);
    // Only the first failure is kept; later ones are still returned to their caller but leave
    // writerError unchanged.
    if (s != OM_ERR_NONE && file.writerError == OM_ERR_NONE) {
        file.writerError = s;
    }
    return s;
}

} // namespace

// Declares the property in the container on first use and caches its ID in the file. If the writer
// gives kNoId, nothing new is cached and the next call asks again.
bento::PropertyId PropertyId(omfFile& file, P p) {
    bento::PropertyId& id = file.propertyIds[static_cast<size_t>(p)];
    if (id == bento::kNoId) {
        id = file.writer->Property(PropertyName(p));
    }
    return id;
}

bento::TypeId TypeId(omfFile& file, T t) {
    bento::TypeId& id = file.typeIds[static_cast<size_t>(t)];
    if (id == bento::kNoId) {
        id = file.writer->Type(TypeName(t));
    }
    return id;
}

// Order: the container object is created first, then the store entry (which records its container
// ID), then the 4-byte ObjClass property.
uint32_t NewObject(omfFile& file, Cls cls, omfErr_t* status) {
    const bento::ObjectId id = file.writer->NewObject();
    if (id == bento::kNoId) {
        *status =
            file.writerError != OM_ERR_NONE ? file.writerError : Note(file, file.writer->status());
        if (*status == OM_ERR_NONE) {
            *status = OM_ERR_INTERNAL;
        }
        return kNone;
    }
    const uint32_t index = file.objects.Add(cls, id);
    if (index == kNone) {
        *status = OM_ERR_NOMEMORY;
        return kNone;
    }
    // The class code is written as exactly 4 bytes, without a terminator, so ClassCode must point
    // to at least 4 bytes.
    const char* code = ClassCode(cls);
    *status = SetBytes(file, index, P::ObjClass, T::ClassID,
                       std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code), 4));
    return *status == OM_ERR_NONE ? index : kNone;
}

namespace {

// Shared by every setter except SetRef. A missing property or type ID is reported as the writer's
// own failure, or as InvalidArgument (OM_ERR_INTERNAL) when the writer reports Ok. inDataArea
// selects SetValueInDataArea over SetValue.
omfErr_t StoreBytes(omfFile& file, uint32_t object, P p, T t, std::span<const uint8_t> bytes,
                    bool inDataArea) {
    const bento::PropertyId pid = PropertyId(file, p);
    const bento::TypeId tid = TypeId(file, t);
    if (pid == bento::kNoId || tid == bento::kNoId) {
        return Note(file, file.writer->status() == bento::Status::Ok
                              ? bento::Status::InvalidArgument
                              : file.writer->status());
    }
    const bento::ObjectId id = file.objects.At(object).bentoId;
    return Note(file, inDataArea ? file.writer->SetValueInDataArea(id, pid, tid, bytes)
                                 : file.writer->SetValue(id, pid, tid, bytes));
}

// The span includes the terminating NUL, so null or "" gives 1 byte and "VO" gives 3.
std::span<const uint8_t> TextBytes(const char* text) {
    const char* s = text != nullptr ? text : "";
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s), std::strlen(s) + 1);
}

} // namespace

// Leaves it to SetValue where the value is stored, unlike SetString.
omfErr_t SetBytes(omfFile& file, uint32_t object, P p, T t, std::span<const uint8_t> bytes) {
    return StoreBytes(file, object, p, t, bytes, false);
}

omfErr_t SetString(omfFile& file, uint32_t object, P p, T t, const char* text) {
    return StoreBytes(file, object, p, t, TextBytes(text), true);
}

omfErr_t SetU8(omfFile& file, uint32_t object, P p, T t, uint8_t v) {
    return SetBytes(file, object, p, t, std::span<const uint8_t>(&v, 1));
}

omfErr_t SetU16(omfFile& file, uint32_t object, P p, T t, uint16_t v) {
    uint8_t b[2];
    // Little-endian: 0x1234 is stored as the bytes 34 12.
    StoreLE16(b, v);
    return SetBytes(file, object, p, t, b);
}

omfErr_t SetU32(omfFile& file, uint32_t object, P p, T t, uint32_t v) {
    uint8_t b[4];
    StoreLE32(b, v);
    return SetBytes(file, object, p, t, b);
}

omfErr_t SetBool(omfFile& file, uint32_t object, P p, bool v) {
    return SetU8(file, object, p, T::Boolean, v ? 1 : 0);
}

// 100 is written as a 4-byte Length32; 5000000000 exceeds 0xFFFFFFFF and is written as an 8-byte
// Length64.
omfErr_t SetLength(omfFile& file, uint32_t object, P p, int64_t v) {
    if (v < 0) {
        return OM_ERR_BAD_LENGTH;
    }
    if (v <= 0xFFFFFFFFll) {
        return SetU32(file, object, p, T::Length32, static_cast<uint32_t>(v));
    }
    uint8_t b[8];
    StoreLE64(b, static_cast<uint64_t>(v));
    return SetBytes(file, object, p, T::Length64, b);
}

omfErr_t SetPosition(omfFile& file, uint32_t object, P p, int64_t v) {
    // The range is signed: -1 fits and becomes the Position32 bytes FF FF FF FF, while 3000000000
    // needs a Position64.
    if (v >= INT32_MIN && v <= INT32_MAX) {
        return SetU32(file, object, p, T::Position32, static_cast<uint32_t>(v));
    }
    uint8_t b[8];
    StoreLE64(b, static_cast<uint64_t>(v));
    return SetBytes(file, object, p, T::Position64, b);
}

// Numerator then denominator, each 4 bytes little-endian, so 30000/1001 takes 8 bytes with the
// numerator first.
omfErr_t SetRational(omfFile& file, uint32_t object, P p, omfRational_t v) {
    uint8_t b[8];
    StoreLE32(b, static_cast<uint32_t>(v.numerator));
    StoreLE32(b + 4, static_cast<uint32_t>(v.denominator));
    return SetBytes(file, object, p, T::Rational, b);
}

// 12 bytes: prefix, major and minor, each a little-endian 32-bit value.
omfErr_t SetUID(omfFile& file, uint32_t object, P p, const omfUID_t& v) {
    uint8_t b[12];
    StoreLE32(b, v.prefix);
    StoreLE32(b + 4, v.major);
    StoreLE32(b + 8, v.minor);
    return SetBytes(file, object, p, T::UID, b);
}

// 5 bytes: TimeVal little-endian, then 1 or 0 for IsGMT.
omfErr_t SetTimeStamp(omfFile& file, uint32_t object, P p, const omfTimeStamp_t& v) {
    uint8_t b[5];
    StoreLE32(b, v.TimeVal);
    b[4] = v.IsGMT ? 1 : 0;
    return SetBytes(file, object, p, T::TimeStamp, b);
}

// Stores the target's container ID under the owner's. Both object and target must be valid store
// indices, because At does no range check.
omfErr_t SetRef(omfFile& file, uint32_t object, P p, uint32_t target) {
    const bento::PropertyId pid = PropertyId(file, p);
    const bento::TypeId tid = TypeId(file, T::ObjRef);
    if (pid == bento::kNoId || tid == bento::kNoId) {
        return Note(file, file.writer->status() == bento::Status::Ok
                              ? bento::Status::InvalidArgument
                              : file.writer->status());
    }
    return Note(file, file.writer->SetObjectRef(file.objects.At(object).bentoId, pid, tid,
                                                file.objects.At(target).bentoId));
}

// The property is written now, with an empty member list, so that it exists in the container; the
// members are kept in file.arrays and written at close. *array is the record's position in
// file.arrays.
omfErr_t StartArray(omfFile& file, uint32_t owner, P p, uint32_t* array) {
    const bento::PropertyId pid = PropertyId(file, p);
    const bento::TypeId tid = TypeId(file, T::ObjRefArray);
    if (pid == bento::kNoId || tid == bento::kNoId) {
        return Note(file, file.writer->status() == bento::Status::Ok
                              ? bento::Status::InvalidArgument
                              : file.writer->status());
    }
    const omfErr_t s =
        Note(file, file.writer->SetObjectRefArray(file.objects.At(owner).bentoId, pid, tid, {}));
    if (s != OM_ERR_NONE) {
        return s;
    }
    file.arrays.push_back(ArrayRec{owner, p, false, {}});
    *array = static_cast<uint32_t>(file.arrays.size() - 1);
    return OM_ERR_NONE;
}

namespace {
// Shared by every file in the process, not kept per file.
size_t arrayLimit = kMaxArrayItems;
} // namespace

size_t ArrayLimit() {
    return arrayLimit;
}

void SetArrayLimitForTesting(size_t limit) {
    // 0 or 70000 restores 0xFFFF; 10 lets an array take only 10 members.
    arrayLimit = limit == 0 || limit > kMaxArrayItems ? kMaxArrayItems : limit;
}

// array must be an index that StartArray returned for this file; it is not checked.
omfErr_t ArrayHasRoom(const omfFile& file, uint32_t array) {
    const ArrayRec& a = file.arrays[array];
    // Sequences may grow past the array limit: they are split into nested sequences at close.
    if (a.property == P::SequComponents) {
        // A sequence stops only at 0xFFFFFFFE members, whatever ArrayLimit says. Any other array
        // stops at ArrayLimit (65535 by default).
        return a.items.size() < 0xFFFFFFFEu ? OM_ERR_NONE : OM_ERR_TOO_MANY;
    }
    return a.items.size() < ArrayLimit() ? OM_ERR_NONE : OM_ERR_TOO_MANY;
}

// Does not check for room, so it is for callers that have already called ArrayHasRoom. It appends
// in call order, so duplicates are kept, and sets dirty.
void ArrayAppend(omfFile& file, uint32_t array, uint32_t item) {
    ArrayRec& a = file.arrays[array];
    a.items.push_back(item);
    a.dirty = true;
}

omfErr_t ArrayAdd(omfFile& file, uint32_t array, uint32_t item) {
    if (omfErr_t s = ArrayHasRoom(file, array); s != OM_ERR_NONE) {
        return s;
    }
    ArrayAppend(file, array, item);
    return OM_ERR_NONE;
}

// ---------------------------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------------------------

void CopyBounded(const char* text, char* buf, size_t size) {
    // Copies at most size-1 bytes: "abcdef" into size 4 gives "abc" plus the NUL, and size 1 gives
    // "". Null text copies as "".
    if (buf == nullptr || size == 0) {
        return;
    }
    const char* s = text != nullptr ? text : "";
    size_t n = 0;
    while (n + 1 < size && s[n] != '\0') {
        ++n;
    }
    std::memcpy(buf, s, n);
    buf[n] = '\0';
}

// Each call adds an entry, even for duplicates, and the returned index stays valid. A pointer from
// KeptString may not survive a later KeepString, because the vector can reallocate and move its
// strings.
uint32_t KeepString(omfFile& file, const char* text) {
    file.strings.emplace_back(text != nullptr ? text : "");
    return static_cast<uint32_t>(file.strings.size() - 1);
}

// Both parts must be strictly positive: 0/1 and 25/-1 are refused.
bool ValidRate(omfRational_t rate) {
    return rate.numerator > 0 && rate.denominator > 0;
}

// The denominator goes in the high 32 bits and the numerator in the low 32, both as raw bit
// patterns: 1/2 packs to 0x0000000200000001, and -1/2 packs to 0x00000002FFFFFFFF.
int64_t PackTime(omfRational_t time) {
    return static_cast<int64_t>((uint64_t{static_cast<uint32_t>(time.denominator)} << 32) |
                                uint64_t{static_cast<uint32_t>(time.numerator)});
}

// Exact inverse of PackTime, so every rational survives the round trip, negative parts included.
omfRational_t UnpackTime(int64_t packed) {
    const auto u = static_cast<uint64_t>(packed);
    return omfRational_t{static_cast<int32_t>(static_cast<uint32_t>(u)),
                         static_cast<int32_t>(static_cast<uint32_t>(u >> 32))};
}

// A negative denominator moves its sign to the numerator, then the fractions are compared by
// cross-multiplying in 128 bits. Example: 1/-2 against 1/3 becomes -1/2, so l = -3 and r = 2,
// which gives -1. Zero denominators are a precondition violation.
int CompareRationals(omfRational_t a, omfRational_t b) {
    // a.n/a.d ? b.n/b.d with the signs of the denominators taken into account.
    int64_t an = a.numerator, ad = a.denominator, bn = b.numerator, bd = b.denominator;
    if (ad < 0) {
        an = -an;
        ad = -ad;
    }
    if (bd < 0) {
        bn = -bn;
        bd = -bd;
    }
    const __int128 l = static_cast<__int128>(an) * bd;
    const __int128 r = static_cast<__int128>(bn) * ad;
    return l < r ? -1 : (l > r ? 1 : 0);
}

} // namespace omfx::tk
