#include "bento/container_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bento/byte_order.h"
#include "bento/data_writer.h"
#include "bento/toc_encoder.h"
#include "bento/toc_format.h"

namespace bento {

namespace {

constexpr size_t kMaxNameLength = 63; // readers keep names in 64-byte buffers (with the NUL)
constexpr size_t kMaxArrayCount = 0xFFFF;
constexpr uint8_t kPadByte = 0xFF;

enum class Kind : uint8_t { Object, PropertyName, TypeName, ReferenceList, DeadList };

// One data-area piece. While a stream is open, new pieces are parked in memory; `offset` is then
// relative to the parking area until the stream ends.
struct Piece {
    uint64_t offset;
    uint32_t length;
    bool parked;
};

struct Val {
    PropertyId property = kNoId;
    TypeId type = kNoId;
    ObjectId referenceList = kNoId; // kNoId when the value holds no references
    StreamId stream = 0;            // the stream that produced this value, or 0
    uint32_t piece = 0;             // index into pieces, when not immediate
    bool immediate = true;
    uint8_t immediateLength = 0;
    uint8_t immediateBytes[4] = {0, 0, 0, 0};
};

struct Obj {
    Kind kind = Kind::Object;
    uint32_t name = 0;       // name objects: index into names
    uint32_t firstPiece = 0; // reference lists: their entries, consecutive pieces
    uint32_t pieceCount = 0;
    std::vector<Val> values; // ordinary objects, in the order the properties were first set
};

struct StreamRec {
    ObjectId object;
    PropertyId property;
    uint64_t start;
    uint64_t size;
    bool open;
    uint8_t head[4];
};

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

bool ValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    bool colon = false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E)
            return false;
        colon = colon || c == ':';
    }
    return colon;
}

} // namespace

struct ContainerWriter::Impl {
    DataWriter data;
    uint64_t limit;
    Status status = Status::Ok;
    bool closed = false;

    Obj head;              // object 1
    std::vector<Obj> objs; // object kFirstUserId + i
    std::vector<Piece> pieces;
    std::vector<std::string> names;
    std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> nameIds;

    std::vector<StreamRec> streams; // StreamId = index + 1
    StreamId openStream = 0;
    std::vector<uint8_t> parked;        // value bytes waiting for the open stream to end
    std::vector<uint32_t> parkedPieces; // pieces that point into `parked`

    Impl(std::unique_ptr<ByteSink> sink, const WriterOptions& options)
        : data(std::move(sink), options.bufferSize),
          limit(std::min(options.sizeLimit, kMaxContainerSize)) {}

    Status Fail(Status s) {
        if (status == Status::Ok)
            status = s;
        return status;
    }
    Status Usable() const { return closed ? Status::InvalidArgument : status; }

    Obj* Find(uint32_t id) {
        if (id == kTocObject)
            return &head;
        if (id < kFirstUserId || id - kFirstUserId >= objs.size())
            return nullptr;
        return &objs[id - kFirstUserId];
    }
    Obj* FindOrdinary(ObjectId id) {
        Obj* o = Find(id);
        return o && o->kind == Kind::Object ? o : nullptr;
    }
    bool Is(uint32_t id, Kind kind) {
        const Obj* o = id == kTocObject ? nullptr : Find(id);
        return o && o->kind == kind;
    }
    ObjectId NextId() const { return static_cast<ObjectId>(kFirstUserId + objs.size()); }

    // A fresh ID; invalidates Obj pointers into objs.
    ObjectId Allocate(Kind kind) {
        if (objs.size() >= 0xFFFFFFFFull - kFirstUserId) {
            Fail(Status::TooLarge);
            return kNoId;
        }
        objs.emplace_back();
        objs.back().kind = kind;
        return static_cast<ObjectId>(kFirstUserId + objs.size() - 1);
    }

    uint32_t Declare(std::string_view name, Kind kind) {
        if (Usable() != Status::Ok || !ValidName(name))
            return kNoId;
        if (auto it = nameIds.find(name); it != nameIds.end())
            return Is(it->second, kind) ? it->second : kNoId;
        const ObjectId id = Allocate(kind);
        if (id == kNoId)
            return kNoId;
        objs.back().name = static_cast<uint32_t>(names.size());
        names.emplace_back(name);
        nameIds.emplace(names.back(), id);
        return id;
    }

    uint64_t Reserved() const { return data.end() + parked.size(); }

    // Checks that `extra` more bytes still fit under the limit.
    Status Room(uint64_t extra) {
        if (extra > limit || Reserved() > limit - extra)
            return Fail(Status::TooLarge);
        return Status::Ok;
    }

    // Places bytes in the data area (or parks them behind an open stream) as `count`
    // consecutive pieces of equal length; returns the index of the first piece.
    Status Place(std::span<const uint8_t> bytes, size_t count, uint32_t* first) {
        if (Status s = Room(bytes.size()); s != Status::Ok)
            return s;
        const bool park = openStream != 0;
        uint64_t base = park ? parked.size() : data.end();
        if (park) {
            parked.insert(parked.end(), bytes.begin(), bytes.end());
        } else if (Status s = data.Append(bytes); s != Status::Ok) {
            return Fail(s);
        }
        *first = static_cast<uint32_t>(pieces.size());
        const uint32_t length = count ? static_cast<uint32_t>(bytes.size() / count) : 0;
        for (size_t i = 0; i < count; ++i, base += length) {
            if (park)
                parkedPieces.push_back(static_cast<uint32_t>(pieces.size()));
            pieces.push_back(Piece{base, length, park});
        }
        return Status::Ok;
    }

    // Moves the parked value bytes behind the stream that just ended.
    Status Unpark() {
        const uint64_t base = data.end();
        if (Status s = data.Append(parked); s != Status::Ok)
            return Fail(s);
        for (uint32_t i : parkedPieces) {
            pieces[i].offset += base;
            pieces[i].parked = false;
        }
        parked.clear();
        parkedPieces.clear();
        return Status::Ok;
    }

    // Index of the slot for `property` on `o`: the existing one (replaced in place) or a new one.
    size_t Slot(Obj* o, PropertyId property) {
        for (size_t i = 0; i < o->values.size(); ++i) {
            if (o->values[i].property == property)
                return i;
        }
        o->values.emplace_back();
        o->values.back().property = property;
        return o->values.size() - 1;
    }

    Status CheckSet(ObjectId object, PropertyId property, TypeId type) {
        if (Status s = Usable(); s != Status::Ok)
            return s;
        Obj* o = FindOrdinary(object);
        if (!o || !Is(property, Kind::PropertyName) || !Is(type, Kind::TypeName))
            return Status::InvalidArgument;
        if (openStream != 0) {
            const StreamRec& st = streams[openStream - 1];
            if (st.object == object && st.property == property)
                return Status::InvalidArgument; // that property is being streamed
        }
        return Status::Ok;
    }

    // Turns a slot into a plain value: forgets its stream and retires its reference list.
    void Detach(Val& v) {
        if (v.referenceList != kNoId)
            objs[v.referenceList - kFirstUserId].kind = Kind::DeadList;
        v.referenceList = kNoId;
        v.stream = 0;
    }

    static void SetImmediate(Val& v, std::span<const uint8_t> bytes) {
        v.immediate = true;
        v.immediateLength = static_cast<uint8_t>(bytes.size());
        std::memset(v.immediateBytes, 0, sizeof v.immediateBytes);
        if (!bytes.empty())
            std::memcpy(v.immediateBytes, bytes.data(), bytes.size());
    }

    // Stores bytes for the slot: immediate up to 4 bytes, else one data-area piece (always one
    // piece when `inDataArea`, unless the value is empty).
    Status Store(ObjectId object, size_t slot, TypeId type, std::span<const uint8_t> bytes,
                 bool inDataArea = false) {
        const bool immediate = bytes.empty() || (bytes.size() <= 4 && !inDataArea);
        uint32_t piece = 0;
        if (!immediate) {
            if (Status s = Place(bytes, 1, &piece); s != Status::Ok)
                return s;
        }
        Val& v = Find(object)->values[slot];
        v.type = type;
        if (immediate) {
            SetImmediate(v, bytes);
        } else {
            v.immediate = false;
            v.piece = piece;
        }
        return Status::Ok;
    }

    Status SetValue(ObjectId object, PropertyId property, TypeId type,
                    std::span<const uint8_t> bytes, bool inDataArea = false) {
        if (Status s = CheckSet(object, property, type); s != Status::Ok)
            return s;
        Obj* o = Find(object);
        const size_t slot = Slot(o, property);
        Detach(o->values[slot]);
        return Store(object, slot, type, bytes, inDataArea);
    }

    // A referencing value plus its list: one 8-byte {key, ID} entry per distinct target.
    Status SetReferences(ObjectId object, PropertyId property, TypeId type,
                         std::span<const uint8_t> valueBytes, std::span<const ObjectId> targets) {
        Obj* o = Find(object);
        const size_t slot = Slot(o, property);
        o->values[slot].stream = 0;
        ObjectId list = o->values[slot].referenceList;
        if (list == kNoId) {
            // The list is created when the reference is first stored, so it takes the next ID.
            list = Allocate(Kind::ReferenceList);
            if (list == kNoId)
                return status;
            Find(object)->values[slot].referenceList = list;
        }
        if (Status s = Store(object, slot, type, valueBytes); s != Status::Ok)
            return s;

        std::vector<uint8_t> entries;
        entries.reserve(targets.size() * 8);
        std::unordered_set<ObjectId> seen;
        seen.reserve(targets.size());
        for (ObjectId t : targets) {
            if (!seen.insert(t).second)
                continue;
            uint8_t e[8];
            StoreU32(e, t, ByteOrder::Little);
            StoreU32(e + 4, t, ByteOrder::Little);
            entries.insert(entries.end(), e, e + 8);
        }
        const size_t count = entries.size() / 8;
        uint32_t first = 0;
        if (count > 0) {
            if (Status s = Place(entries, count, &first); s != Status::Ok)
                return s;
        }
        Obj& l = objs[list - kFirstUserId];
        l.kind = Kind::ReferenceList;
        l.firstPiece = first;
        l.pieceCount = static_cast<uint32_t>(count);
        return Status::Ok;
    }

    Status CheckTargets(std::span<const ObjectId> targets) {
        for (ObjectId t : targets) {
            if (!FindOrdinary(t))
                return Status::InvalidArgument;
        }
        return Status::Ok;
    }

    Status EndStream(StreamId id);
    Status Close();
    void WriteValue(TocEncoder& toc, const Val& v);
    Status BuildToc(uint64_t tocOffset, std::vector<uint8_t>* out);
};

// ---------------------------------------------------------------------------------------------

Status ContainerWriter::Impl::EndStream(StreamId id) {
    StreamRec& st = streams[id - 1];
    st.open = false;
    openStream = 0;
    // The stream's slot is still in place: nothing could replace it while it was open.
    Obj* o = Find(st.object);
    Val* v = nullptr;
    for (Val& candidate : o->values) {
        if (candidate.stream == id)
            v = &candidate;
    }
    if (st.size <= 4) {
        // Short values are immediates like any other; give the bytes back to the data area.
        SetImmediate(*v, std::span<const uint8_t>(st.head, static_cast<size_t>(st.size)));
        if (Status s = data.Rewind(st.start); s != Status::Ok)
            return Fail(s);
    } else {
        pieces[v->piece].length = static_cast<uint32_t>(st.size);
    }
    return Unpark();
}

void ContainerWriter::Impl::WriteValue(TocEncoder& toc, const Val& v) {
    if (v.referenceList != kNoId)
        toc.ReferenceList(v.referenceList);
    if (v.immediate) {
        toc.Immediate(v.immediateBytes, v.immediateLength);
    } else {
        const Piece& p = pieces[v.piece];
        toc.Segment(static_cast<uint32_t>(p.offset), p.length, false);
    }
}

Status ContainerWriter::Impl::BuildToc(uint64_t tocOffset, std::vector<uint8_t>* out) {
    namespace wk = well_known;
    TocEncoder toc;
    toc.Reserve(64 + objs.size() * 40);
    uint8_t b[4];

    toc.NewObject(kTocObject, wk::kTocSeed, wk::kTocType);
    StoreU32(b, NextId(), ByteOrder::Little);
    toc.Immediate(b, 4);
    toc.NewProperty(wk::kTocMinSeed, wk::kTocType);
    StoreU32(b, kFirstUserId, ByteOrder::Little);
    toc.Immediate(b, 4);
    toc.NewProperty(wk::kTocExtent, wk::kTocType);
    const size_t tocExtentAt = toc.Segment(0, 0, false);
    toc.NewProperty(wk::kContainerExtent, wk::kTocType);
    const size_t containerExtentAt = toc.Segment(0, 0, false);
    toc.NewProperty(wk::kTocDeleted, wk::kTocType);
    StoreU32(b, 0, ByteOrder::Little);
    toc.Immediate(b, 4);
    for (const Val& v : head.values) {
        toc.NewProperty(v.property, v.type);
        WriteValue(toc, v);
    }

    for (size_t i = 0; i < objs.size(); ++i) {
        const Obj& o = objs[i];
        const auto id = static_cast<ObjectId>(kFirstUserId + i);
        switch (o.kind) {
        case Kind::PropertyName:
        case Kind::TypeName: {
            const Piece& p = pieces[o.firstPiece];
            toc.NewObject(
                id, o.kind == Kind::PropertyName ? wk::kGlobalPropertyName : wk::kGlobalTypeName,
                wk::kAscii7);
            toc.Segment(static_cast<uint32_t>(p.offset), p.length, false);
            break;
        }
        case Kind::ReferenceList:
            toc.NewObject(id, wk::kReferences, wk::kReferenceData);
            if (o.pieceCount == 0)
                toc.Immediate(nullptr, 0);
            for (uint32_t k = 0; k < o.pieceCount; ++k) {
                const Piece& p = pieces[o.firstPiece + k];
                toc.Segment(static_cast<uint32_t>(p.offset), p.length, k + 1 < o.pieceCount);
            }
            break;
        case Kind::Object:
            for (size_t k = 0; k < o.values.size(); ++k) {
                const Val& v = o.values[k];
                if (k == 0)
                    toc.NewObject(id, v.property, v.type);
                else
                    toc.NewProperty(v.property, v.type);
                WriteValue(toc, v);
            }
            break;
        case Kind::DeadList:
            break;
        }
    }
    toc.Finish();

    const uint64_t tocSize = toc.bytes().size();
    const uint64_t fileSize = tocOffset + tocSize + toc::kLabelSize;
    if (fileSize > limit)
        return Fail(Status::TooLarge);
    toc.PatchU32(tocExtentAt, static_cast<uint32_t>(tocOffset));
    toc.PatchU32(tocExtentAt + 4, static_cast<uint32_t>(tocSize));
    toc.PatchU32(containerExtentAt + 4, static_cast<uint32_t>(fileSize));
    *out = toc.bytes();
    return Status::Ok;
}

Status ContainerWriter::Impl::Close() {
    if (closed)
        return Status::InvalidArgument;
    if (status == Status::Ok && openStream != 0)
        EndStream(openStream);
    if (status != Status::Ok) {
        closed = true;
        data.Finish();
        return status;
    }

    // Name strings last, sorted by their bytes, each with its NUL.
    std::vector<uint32_t> order;
    order.reserve(names.size());
    for (size_t i = 0; i < objs.size(); ++i) {
        if (objs[i].kind == Kind::PropertyName || objs[i].kind == Kind::TypeName)
            order.push_back(static_cast<uint32_t>(i));
    }
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return names[objs[a].name] < names[objs[b].name]; });
    for (uint32_t i : order) {
        const std::string& n = names[objs[i].name];
        uint32_t piece = 0;
        const auto* p = reinterpret_cast<const uint8_t*>(n.c_str());
        if (Place(std::span<const uint8_t>(p, n.size() + 1), 1, &piece) != Status::Ok)
            break;
        objs[i].firstPiece = piece;
    }
    // Pad the data area so the TOC starts on a 4-byte boundary.
    const size_t pad = static_cast<size_t>((4 - data.end() % 4) % 4);
    if (status == Status::Ok && Room(pad) == Status::Ok) {
        if (Status s = data.Fill(kPadByte, pad); s != Status::Ok)
            Fail(s);
    }

    std::vector<uint8_t> tocBytes;
    const uint64_t tocOffset = data.end();
    if (status == Status::Ok)
        BuildToc(tocOffset, &tocBytes);
    if (status == Status::Ok) {
        uint8_t label[toc::kLabelSize];
        std::memcpy(label, toc::kLabelMagic, sizeof toc::kLabelMagic);
        StoreU16(label + toc::kLabelFlagsAt, toc::kLabelFlags, ByteOrder::Little);
        StoreU16(label + toc::kLabelBlockAt, toc::kBlockSize / toc::kBlockUnit, ByteOrder::Little);
        StoreU16(label + toc::kLabelMajorAt, toc::kMajorVersion, ByteOrder::Little);
        StoreU16(label + toc::kLabelMinorAt, toc::kMinorVersion, ByteOrder::Little);
        StoreU32(label + toc::kLabelTocOffsetAt, static_cast<uint32_t>(tocOffset),
                 ByteOrder::Little);
        StoreU32(label + toc::kLabelTocSizeAt, static_cast<uint32_t>(tocBytes.size()),
                 ByteOrder::Little);
        if (Status s = data.Append(tocBytes); s != Status::Ok)
            Fail(s);
        else if (Status s2 = data.Append(label); s2 != Status::Ok)
            Fail(s2);
    }
    closed = true;
    const Status finished = data.Finish();
    if (status == Status::Ok && finished != Status::Ok)
        Fail(finished);
    return status;
}

// ---------------------------------------------------------------------------------------------

ContainerWriter::ContainerWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ContainerWriter::~ContainerWriter() {
    if (impl_ && !impl_->closed)
        Abandon();
}

Status ContainerWriter::Create(const char* utf8Path, std::unique_ptr<ContainerWriter>* out) {
    return Create(utf8Path, WriterOptions{}, out);
}

Status ContainerWriter::Create(const char* utf8Path, const WriterOptions& options,
                               std::unique_ptr<ContainerWriter>* out) {
    if (!utf8Path || !out)
        return Status::InvalidArgument;
    std::unique_ptr<ByteSink> sink;
    if (Status s = CreateFileSink(utf8Path, &sink); s != Status::Ok)
        return s;
    return Create(std::move(sink), options, out);
}

Status ContainerWriter::Create(std::unique_ptr<ByteSink> sink, const WriterOptions& options,
                               std::unique_ptr<ContainerWriter>* out) {
    if (!sink || !out)
        return Status::InvalidArgument;
    out->reset(new ContainerWriter(std::make_unique<Impl>(std::move(sink), options)));
    return Status::Ok;
}

PropertyId ContainerWriter::Property(std::string_view globalName) {
    return impl_->Declare(globalName, Kind::PropertyName);
}

TypeId ContainerWriter::Type(std::string_view globalName) {
    return impl_->Declare(globalName, Kind::TypeName);
}

ObjectId ContainerWriter::NewObject() {
    if (impl_->Usable() != Status::Ok)
        return kNoId;
    return impl_->Allocate(Kind::Object);
}

Status ContainerWriter::SetValue(ObjectId object, PropertyId property, TypeId type,
                                 std::span<const uint8_t> bytes) {
    return impl_->SetValue(object, property, type, bytes);
}

Status ContainerWriter::SetValueInDataArea(ObjectId object, PropertyId property, TypeId type,
                                           std::span<const uint8_t> bytes) {
    return impl_->SetValue(object, property, type, bytes, true);
}

Status ContainerWriter::SetObjectRef(ObjectId from, PropertyId property, TypeId type, ObjectId to) {
    if (Status s = impl_->CheckSet(from, property, type); s != Status::Ok)
        return s;
    const ObjectId targets[1] = {to};
    if (Status s = impl_->CheckTargets(targets); s != Status::Ok)
        return s;
    uint8_t value[4];
    StoreU32(value, to, ByteOrder::Little);
    return impl_->SetReferences(from, property, type, value, targets);
}

Status ContainerWriter::SetObjectRefArray(ObjectId from, PropertyId property, TypeId type,
                                          std::span<const ObjectId> to) {
    if (Status s = impl_->CheckSet(from, property, type); s != Status::Ok)
        return s;
    if (to.size() > kMaxArrayCount)
        return Status::InvalidArgument;
    if (Status s = impl_->CheckTargets(to); s != Status::Ok)
        return s;
    std::vector<uint8_t> value(2 + 4 * to.size());
    StoreU16(value.data(), static_cast<uint16_t>(to.size()), ByteOrder::Little);
    for (size_t i = 0; i < to.size(); ++i)
        StoreU32(value.data() + 2 + 4 * i, to[i], ByteOrder::Little);
    return impl_->SetReferences(from, property, type, value, to);
}

Status ContainerWriter::BeginStream(ObjectId object, PropertyId property, TypeId type,
                                    StreamId* out) {
    if (!out)
        return Status::InvalidArgument;
    if (Status s = impl_->CheckSet(object, property, type); s != Status::Ok)
        return s;
    if (impl_->openStream != 0)
        return Status::InvalidArgument;
    if (impl_->streams.size() >= 0xFFFFFFFEull)
        return Status::InvalidArgument;
    Impl& m = *impl_;
    Obj* o = m.Find(object);
    const size_t slot = m.Slot(o, property);
    Val& v = o->values[slot];
    m.Detach(v);
    const auto id = static_cast<StreamId>(m.streams.size() + 1);
    v.type = type;
    v.stream = id;
    v.immediate = false;
    v.piece = static_cast<uint32_t>(m.pieces.size());
    m.pieces.push_back(Piece{m.data.end(), 0, false});
    m.streams.push_back(StreamRec{object, property, m.data.end(), 0, true, {0, 0, 0, 0}});
    m.openStream = id;
    *out = id;
    return Status::Ok;
}

Status ContainerWriter::AppendStream(StreamId stream, std::span<const uint8_t> bytes) {
    Impl& m = *impl_;
    if (Status s = m.Usable(); s != Status::Ok)
        return s;
    if (stream == 0 || stream != m.openStream)
        return Status::InvalidArgument;
    if (Status s = m.Room(bytes.size()); s != Status::Ok)
        return s;
    StreamRec& st = m.streams[stream - 1];
    for (size_t i = 0; st.size + i < 4 && i < bytes.size(); ++i)
        st.head[st.size + i] = bytes[i];
    if (Status s = m.data.Append(bytes); s != Status::Ok)
        return m.Fail(s);
    st.size += bytes.size();
    return Status::Ok;
}

Status ContainerWriter::AppendStreamFromFile(StreamId stream, void* from, uint64_t fromOffset,
                                             uint64_t bytes, uint64_t* copied) {
    Impl& m = *impl_;
    if (!copied)
        return Status::InvalidArgument;
    *copied = 0;
    if (Status s = m.Usable(); s != Status::Ok)
        return s;
    if (stream == 0 || stream != m.openStream || m.streams[stream - 1].size < 4)
        return Status::InvalidArgument;
    if (Status s = m.Room(bytes); s != Status::Ok)
        return s;
    const Status s = m.data.AppendFromFile(from, fromOffset, bytes, copied);
    m.streams[stream - 1].size += *copied;
    if (s != Status::Ok && s != Status::SourceError)
        return m.Fail(s);
    return s;
}

Status ContainerWriter::PatchStream(StreamId stream, uint64_t offsetInStream,
                                    std::span<const uint8_t> bytes) {
    Impl& m = *impl_;
    if (Status s = m.Usable(); s != Status::Ok)
        return s;
    if (stream == 0 || stream > m.streams.size())
        return Status::InvalidArgument;
    StreamRec& st = m.streams[stream - 1];
    if (offsetInStream > st.size || bytes.size() > st.size - offsetInStream)
        return Status::InvalidArgument;
    // The value may have been replaced since; then there is nothing left to patch.
    Val* v = nullptr;
    for (Val& candidate : m.Find(st.object)->values) {
        if (candidate.stream == stream)
            v = &candidate;
    }
    if (!v)
        return Status::InvalidArgument;
    for (size_t i = 0; i < bytes.size() && offsetInStream + i < 4; ++i)
        st.head[offsetInStream + i] = bytes[i];
    if (!st.open && v->immediate) {
        std::memcpy(v->immediateBytes, st.head, sizeof st.head);
        return Status::Ok;
    }
    if (Status s = m.data.Patch(st.start + offsetInStream, bytes); s != Status::Ok)
        return m.Fail(s);
    return Status::Ok;
}

Status ContainerWriter::EndStream(StreamId stream) {
    Impl& m = *impl_;
    if (Status s = m.Usable(); s != Status::Ok)
        return s;
    if (stream == 0 || stream != m.openStream)
        return Status::InvalidArgument;
    return m.EndStream(stream);
}

uint64_t ContainerWriter::StreamSize(StreamId stream) const {
    if (stream == 0 || stream > impl_->streams.size())
        return 0;
    return impl_->streams[stream - 1].size;
}

Status ContainerWriter::Close() {
    return impl_->Close();
}

void ContainerWriter::Abandon() {
    if (impl_->closed)
        return;
    impl_->closed = true;
    impl_->data.Finish();
}

Status ContainerWriter::status() const {
    return impl_->status;
}

uint64_t ContainerWriter::DataSize() const {
    return impl_->Reserved();
}

ObjectId ContainerWriter::NextId() const {
    return impl_->NextId();
}

} // namespace bento
