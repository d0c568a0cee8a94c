#include "bento/container_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bento/byte_order.h"
#include "bento/chunked_vector.h"
#include "bento/data_writer.h"
#include "bento/toc_encoder.h"
#include "bento/toc_format.h"

namespace bento {

namespace {

constexpr size_t kMaxNameLength = 63; // readers keep names in 64-byte buffers (with the NUL)
constexpr size_t kMaxNames = 0xFFF;   // values name their property and type in 12 bits each
constexpr size_t kMaxArrayCount = 0xFFFF;
constexpr uint8_t kPadByte = 0xFF;
constexpr uint32_t kEnd = 0xFFFFFFFFu;       // no next value / no value yet
constexpr size_t kTocFlushBytes = 64u << 10; // TOC bytes collected before they go to the file

// PieceList: a reference list whose entries were parked behind an open stream (see Obj).
enum class Kind : uint8_t { Object, PropertyName, TypeName, ReferenceList, PieceList, DeadList };

// A data-area piece whose offset may still change: bytes parked in memory while a stream is
// open (`offset` is then relative to the parking area until the stream ends), and streams.
// A container never passes 4 GiB, so offsets and lengths fit 32 bits.
struct Piece {
    uint32_t offset;
    uint32_t length;
};

// Value flags: the low three bits are the length of an immediate value.
constexpr uint32_t kImmediateLengthMask = 0x07;
constexpr uint32_t kData = 0x08;     // in the data area: `word` offset, `extra` length
constexpr uint32_t kPiece = 0x10;    // in the data area: `word` piece index
constexpr uint32_t kHasList = 0x20;  // `extra` is the value's reference list (never with kData)
constexpr uint32_t kStreamed = 0x40; // `extra` is the stream that produced it (never with kData)

// One property value of an object, 16 bytes. An object's values form a list in the order the
// properties were first set (`next`), all kept in one pool.
struct Val {
    uint32_t head;  // property name index (bits 0-11), type name index (12-23), flags (24-31)
    uint32_t word;  // immediate bytes, data offset (kData) or piece index (kPiece)
    uint32_t extra; // data length (kData), reference list ID (kHasList), stream ID (kStreamed)
    uint32_t next;  // the object's next value, kEnd for its last

    uint32_t property() const { return head & 0xFFF; }
    uint32_t type() const { return (head >> 12) & 0xFFF; }
    uint32_t flags() const { return head >> 24; }
    void SetType(uint32_t name) { head = (head & ~(0xFFFu << 12)) | (name << 12); }
    void SetFlags(uint32_t flags) { head = (head & 0x00FFFFFFu) | (flags << 24); }
};
static_assert(sizeof(Val) == 16);

// What an ID stands for, 8 bytes (its Kind is kept apart). Ordinary objects: their first and
// last value (kEnd when none). Name objects: the name index and, once written at Close, the
// offset of the name string. Reference lists: the offset of their 8-byte entries (for a
// PieceList the piece holding them) and the number of entries.
struct Obj {
    uint32_t a = kEnd;
    uint32_t b = kEnd;
};

struct NameRec {
    std::string text;
    ObjectId id;
};

struct StreamRec {
    ObjectId object;
    PropertyId property;
    uint32_t val; // the value the stream fills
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

    Obj head;                  // object 1
    ChunkedVector<Obj> objs;   // object kFirstUserId + i
    ChunkedVector<Kind> kinds; // the kind of object kFirstUserId + i
    ChunkedVector<Val> vals;   // the values of every object
    ChunkedVector<Piece> pieces;
    std::vector<NameRec> names;
    std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> nameIds;

    std::vector<StreamRec> streams; // StreamId = index + 1
    StreamId openStream = 0;
    std::vector<uint8_t> parked;        // value bytes waiting for the open stream to end
    std::vector<uint32_t> parkedPieces; // pieces that point into `parked`

    // Reused by every reference value, so that storing one allocates nothing.
    std::vector<uint8_t> entryScratch;
    std::unordered_set<ObjectId> seenScratch;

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
    // The kind of a user ID; DeadList for object 1 and IDs never handed out.
    Kind KindOf(uint32_t id) const {
        if (id < kFirstUserId || id - kFirstUserId >= kinds.size())
            return Kind::DeadList;
        return kinds[id - kFirstUserId];
    }
    Obj* FindOrdinary(ObjectId id) {
        return id == kTocObject || KindOf(id) == Kind::Object ? Find(id) : nullptr;
    }
    bool Is(uint32_t id, Kind kind) const { return KindOf(id) == kind; }
    ObjectId NextId() const { return static_cast<ObjectId>(kFirstUserId + objs.size()); }

    ObjectId Allocate(Kind kind) {
        if (objs.size() >= 0xFFFFFFFFull - kFirstUserId) {
            Fail(Status::TooLarge);
            return kNoId;
        }
        objs.push_back(Obj{kEnd, kEnd});
        kinds.push_back(kind);
        return static_cast<ObjectId>(kFirstUserId + objs.size() - 1);
    }

    uint32_t Declare(std::string_view name, Kind kind) {
        if (Usable() != Status::Ok || !ValidName(name))
            return kNoId;
        if (auto it = nameIds.find(name); it != nameIds.end())
            return Is(it->second, kind) ? it->second : kNoId;
        if (names.size() >= kMaxNames)
            return kNoId;
        const ObjectId id = Allocate(kind);
        if (id == kNoId)
            return kNoId;
        objs.back().a = static_cast<uint32_t>(names.size());
        names.push_back(NameRec{std::string(name), id});
        nameIds.emplace(names.back().text, id);
        return id;
    }
    // The name index of a declared property or type ID.
    uint32_t NameIndex(uint32_t id) { return Find(id)->a; }
    ObjectId NameId(uint32_t index) const { return names[index].id; }

    uint64_t Reserved() const { return data.end() + parked.size(); }

    // Checks that `extra` more bytes still fit under the limit.
    Status Room(uint64_t extra) {
        if (extra > limit || Reserved() > limit - extra)
            return Fail(Status::TooLarge);
        return Status::Ok;
    }

    // Places bytes in the data area at *offset, or, while a stream is open, parks them behind
    // it: then *offset is kEnd and *piece a piece that follows them (its offset is fixed when
    // the stream ends). Values set meanwhile are few; the many others need no piece.
    Status Place(std::span<const uint8_t> bytes, uint32_t* offset, uint32_t* piece) {
        if (Status s = Room(bytes.size()); s != Status::Ok)
            return s;
        const auto length = static_cast<uint32_t>(bytes.size());
        if (openStream == 0) {
            *offset = static_cast<uint32_t>(data.end());
            if (Status s = data.Append(bytes); s != Status::Ok)
                return Fail(s);
            return Status::Ok;
        }
        *offset = kEnd;
        *piece = NewPiece(static_cast<uint32_t>(parked.size()), length);
        parkedPieces.push_back(*piece);
        parked.insert(parked.end(), bytes.begin(), bytes.end());
        return Status::Ok;
    }
    uint32_t NewPiece(uint32_t offset, uint32_t length) {
        pieces.push_back(Piece{offset, length});
        return static_cast<uint32_t>(pieces.size() - 1);
    }

    // Moves the parked value bytes behind the stream that just ended.
    Status Unpark() {
        const uint64_t base = data.end();
        if (Status s = data.Append(parked); s != Status::Ok)
            return Fail(s);
        for (uint32_t i : parkedPieces)
            pieces[i].offset += static_cast<uint32_t>(base);
        parked.clear();
        parkedPieces.clear();
        return Status::Ok;
    }

    // The index of the value of `property` on `o`: the existing one (replaced in place) or a
    // new one at the end of the object's list.
    uint32_t Slot(Obj* o, PropertyId property) {
        const uint32_t name = NameIndex(property);
        for (uint32_t i = o->a; i != kEnd; i = vals[i].next) {
            if (vals[i].property() == name)
                return i;
        }
        const auto index = static_cast<uint32_t>(vals.size());
        vals.push_back(Val{name, 0, 0, kEnd});
        if (o->a == kEnd)
            o->a = index;
        else
            vals[o->b].next = index;
        o->b = index;
        return index;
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

    // Turns a value into a plain one: forgets its stream and retires its reference list.
    void Detach(Val& v) {
        if (v.flags() & kHasList)
            kinds[v.extra - kFirstUserId] = Kind::DeadList;
        if (v.flags() & (kHasList | kStreamed)) {
            v.SetFlags(v.flags() & ~(kHasList | kStreamed));
            v.extra = 0;
        }
    }

    // Keeps the value's list or stream (in `extra`) and sets its bytes.
    static void SetImmediate(Val& v, std::span<const uint8_t> bytes) {
        uint8_t b[4] = {0, 0, 0, 0};
        if (!bytes.empty())
            std::memcpy(b, bytes.data(), bytes.size());
        std::memcpy(&v.word, b, 4);
        if (v.flags() & kData)
            v.extra = 0;
        v.SetFlags((v.flags() & ~(kImmediateLengthMask | kData | kPiece)) |
                   static_cast<uint32_t>(bytes.size()));
    }
    static void SetPiece(Val& v, uint32_t piece) {
        if (v.flags() & kData)
            v.extra = 0;
        v.word = piece;
        v.SetFlags((v.flags() & ~(kImmediateLengthMask | kData)) | kPiece);
    }

    // Stores bytes for the value: immediate up to 4 bytes, else in the data area (always there
    // when `inDataArea`, unless the value is empty). Values with a list or stream keep their
    // data-area bytes in a piece, so that `extra` stays theirs.
    Status Store(Val& v, TypeId type, std::span<const uint8_t> bytes, bool inDataArea = false) {
        const bool immediate = bytes.empty() || (bytes.size() <= 4 && !inDataArea);
        uint32_t offset = kEnd;
        uint32_t piece = 0;
        if (!immediate) {
            if (Status s = Place(bytes, &offset, &piece); s != Status::Ok)
                return s;
        }
        v.SetType(NameIndex(type));
        if (immediate) {
            SetImmediate(v, bytes);
        } else if (offset == kEnd) {
            SetPiece(v, piece);
        } else if (v.flags() & (kHasList | kStreamed)) {
            SetPiece(v, NewPiece(offset, static_cast<uint32_t>(bytes.size())));
        } else {
            v.word = offset;
            v.extra = static_cast<uint32_t>(bytes.size());
            v.SetFlags((v.flags() & ~(kImmediateLengthMask | kPiece)) | kData);
        }
        return Status::Ok;
    }

    Status SetValue(ObjectId object, PropertyId property, TypeId type,
                    std::span<const uint8_t> bytes, bool inDataArea = false) {
        if (Status s = CheckSet(object, property, type); s != Status::Ok)
            return s;
        Val& v = vals[Slot(Find(object), property)];
        Detach(v);
        return Store(v, type, bytes, inDataArea);
    }

    // A referencing value plus its list: one 8-byte {key, ID} entry per distinct target.
    Status SetReferences(ObjectId object, PropertyId property, TypeId type,
                         std::span<const uint8_t> valueBytes, std::span<const ObjectId> targets) {
        Val& v = vals[Slot(Find(object), property)];
        if (v.flags() & kStreamed) {
            v.SetFlags(v.flags() & ~kStreamed);
            v.extra = 0;
        }
        if (!(v.flags() & kHasList)) {
            // The list is created when the reference is first stored, so it takes the next ID.
            const ObjectId list = Allocate(Kind::ReferenceList);
            if (list == kNoId)
                return status;
            if (v.flags() & kData) // a plain data-area value until now: move it to a piece
                SetPiece(v, NewPiece(v.word, v.extra));
            v.extra = list;
            v.SetFlags(v.flags() | kHasList);
        }
        const ObjectId list = v.extra;
        if (Status s = Store(v, type, valueBytes); s != Status::Ok)
            return s;

        entryScratch.clear();
        const bool hashed = targets.size() > 16;
        if (hashed)
            seenScratch.clear();
        for (size_t i = 0; i < targets.size(); ++i) {
            const ObjectId t = targets[i];
            const bool seen =
                hashed ? !seenScratch.insert(t).second
                       : std::find(targets.begin(), targets.begin() + i, t) != targets.begin() + i;
            if (seen)
                continue;
            // Grown in place and filled there: a range insert here made GCC 12 at -O3 warn
            // falsely (-Wstringop-overflow).
            const size_t at = entryScratch.size();
            entryScratch.resize(at + 8);
            StoreU32(entryScratch.data() + at, t, ByteOrder::Little);
            StoreU32(entryScratch.data() + at + 4, t, ByteOrder::Little);
        }
        const auto count = static_cast<uint32_t>(entryScratch.size() / 8);
        uint32_t offset = 0;
        uint32_t piece = 0;
        if (count > 0) {
            if (Status s = Place(entryScratch, &offset, &piece); s != Status::Ok)
                return s;
        }
        const bool parkedList = count > 0 && offset == kEnd;
        kinds[list - kFirstUserId] = parkedList ? Kind::PieceList : Kind::ReferenceList;
        Obj& l = objs[list - kFirstUserId];
        l.a = parkedList ? piece : offset;
        l.b = count;
        return Status::Ok;
    }

    Status CheckTargets(std::span<const ObjectId> targets) {
        for (ObjectId t : targets) {
            if (!FindOrdinary(t))
                return Status::InvalidArgument;
        }
        return Status::Ok;
    }

    // The value a stream fills, or null once it was replaced by another value.
    Val* StreamValue(StreamId id) {
        Val& v = vals[streams[id - 1].val];
        return (v.flags() & kStreamed) && v.extra == id ? &v : nullptr;
    }

    Status EndStream(StreamId id);
    Status Close();
    void WriteValue(TocEncoder& toc, const Val& v);
    void WriteObject(TocEncoder& toc, ObjectId id, Kind kind, const Obj& o);
    Status TakeToc(TocEncoder& toc);
    Status WriteToc();
};

// ---------------------------------------------------------------------------------------------

Status ContainerWriter::Impl::EndStream(StreamId id) {
    StreamRec& st = streams[id - 1];
    st.open = false;
    openStream = 0;
    // The stream's value is still in place: nothing could replace it while it was open.
    Val& v = vals[st.val];
    if (st.size <= 4) {
        // Short values are immediates like any other; give the bytes back to the data area.
        SetImmediate(v, std::span<const uint8_t>(st.head, static_cast<size_t>(st.size)));
        if (Status s = data.Rewind(st.start); s != Status::Ok)
            return Fail(s);
    } else {
        pieces[v.word].length = static_cast<uint32_t>(st.size);
    }
    return Unpark();
}

void ContainerWriter::Impl::WriteValue(TocEncoder& toc, const Val& v) {
    const uint32_t flags = v.flags();
    if (flags & kHasList)
        toc.ReferenceList(v.extra);
    if (flags & kData) {
        toc.Segment(v.word, v.extra, false);
    } else if (flags & kPiece) {
        const Piece& p = pieces[v.word];
        toc.Segment(p.offset, p.length, false);
    } else {
        uint8_t b[4];
        std::memcpy(b, &v.word, 4);
        toc.Immediate(b, flags & kImmediateLengthMask);
    }
}

void ContainerWriter::Impl::WriteObject(TocEncoder& toc, ObjectId id, Kind kind, const Obj& o) {
    namespace wk = well_known;
    switch (kind) {
    case Kind::PropertyName:
    case Kind::TypeName:
        toc.NewObject(id,
                      kind == Kind::PropertyName ? wk::kGlobalPropertyName : wk::kGlobalTypeName,
                      wk::kAscii7);
        toc.Segment(o.b, static_cast<uint32_t>(names[o.a].text.size() + 1), false);
        break;
    case Kind::ReferenceList:
    case Kind::PieceList: {
        toc.NewObject(id, wk::kReferences, wk::kReferenceData);
        if (o.b == 0) {
            toc.Immediate(nullptr, 0);
            break;
        }
        const uint32_t first = kind == Kind::PieceList ? pieces[o.a].offset : o.a;
        for (uint32_t k = 0; k < o.b; ++k)
            toc.Segment(first + 8 * k, 8, k + 1 < o.b);
        break;
    }
    case Kind::Object:
        for (uint32_t i = o.a; i != kEnd; i = vals[i].next) {
            const Val& v = vals[i];
            if (i == o.a)
                toc.NewObject(id, NameId(v.property()), NameId(v.type()));
            else
                toc.NewProperty(NameId(v.property()), NameId(v.type()));
            WriteValue(toc, v);
        }
        break;
    case Kind::DeadList:
        break;
    }
}

// Hands the TOC bytes the encoder has finished to the file.
Status ContainerWriter::Impl::TakeToc(TocEncoder& toc) {
    const std::span<const uint8_t> bytes = toc.CompleteBlocks();
    if (Status s = Room(bytes.size()); s != Status::Ok)
        return s;
    if (Status s = data.Append(bytes); s != Status::Ok)
        return Fail(s);
    toc.DropTaken();
    return Status::Ok;
}

// Writes the TOC at the end of the data area as it is encoded, then fills in its own extent
// and the container's.
Status ContainerWriter::Impl::WriteToc() {
    namespace wk = well_known;
    const uint64_t tocOffset = data.end();
    TocEncoder toc;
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
    for (uint32_t i = head.a; i != kEnd; i = vals[i].next) {
        toc.NewProperty(NameId(vals[i].property()), NameId(vals[i].type()));
        WriteValue(toc, vals[i]);
    }

    for (size_t i = 0; i < objs.size(); ++i) {
        WriteObject(toc, static_cast<ObjectId>(kFirstUserId + i), kinds[i], objs[i]);
        if (toc.bytes().size() >= kTocFlushBytes) {
            if (Status s = TakeToc(toc); s != Status::Ok)
                return s;
        }
    }
    toc.Finish();
    if (Status s = TakeToc(toc); s != Status::Ok)
        return s;

    const uint64_t tocSize = toc.size();
    const uint64_t fileSize = tocOffset + tocSize + toc::kLabelSize;
    if (fileSize > limit)
        return Fail(Status::TooLarge);
    uint8_t extent[8];
    StoreU32(extent, static_cast<uint32_t>(tocOffset), ByteOrder::Little);
    StoreU32(extent + 4, static_cast<uint32_t>(tocSize), ByteOrder::Little);
    if (Status s = data.Patch(tocOffset + tocExtentAt, extent); s != Status::Ok)
        return Fail(s);
    StoreU32(b, static_cast<uint32_t>(fileSize), ByteOrder::Little);
    if (Status s = data.Patch(tocOffset + containerExtentAt + 4, b); s != Status::Ok)
        return Fail(s);

    uint8_t label[toc::kLabelSize];
    std::memcpy(label, toc::kLabelMagic, sizeof toc::kLabelMagic);
    StoreU16(label + toc::kLabelFlagsAt, toc::kLabelFlags, ByteOrder::Little);
    StoreU16(label + toc::kLabelBlockAt, toc::kBlockSize / toc::kBlockUnit, ByteOrder::Little);
    StoreU16(label + toc::kLabelMajorAt, toc::kMajorVersion, ByteOrder::Little);
    StoreU16(label + toc::kLabelMinorAt, toc::kMinorVersion, ByteOrder::Little);
    StoreU32(label + toc::kLabelTocOffsetAt, static_cast<uint32_t>(tocOffset), ByteOrder::Little);
    StoreU32(label + toc::kLabelTocSizeAt, static_cast<uint32_t>(tocSize), ByteOrder::Little);
    if (Status s = data.Append(label); s != Status::Ok)
        return Fail(s);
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
    std::vector<uint32_t> order(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        order[i] = static_cast<uint32_t>(i);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return names[a].text < names[b].text; });
    for (uint32_t i : order) {
        const std::string& n = names[i].text;
        uint32_t offset = 0;
        uint32_t piece = 0; // no stream is open any more: nothing is parked
        const auto* p = reinterpret_cast<const uint8_t*>(n.c_str());
        if (Place(std::span<const uint8_t>(p, n.size() + 1), &offset, &piece) != Status::Ok)
            break;
        objs[names[i].id - kFirstUserId].b = offset;
    }
    // Pad the data area so the TOC starts on a 4-byte boundary.
    const size_t pad = static_cast<size_t>((4 - data.end() % 4) % 4);
    if (status == Status::Ok && Room(pad) == Status::Ok) {
        if (Status s = data.Fill(kPadByte, pad); s != Status::Ok)
            Fail(s);
    }
    if (status == Status::Ok)
        WriteToc();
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
    const uint32_t val = m.Slot(m.Find(object), property);
    Val& v = m.vals[val];
    m.Detach(v);
    const auto id = static_cast<StreamId>(m.streams.size() + 1);
    v.SetType(m.NameIndex(type));
    Impl::SetPiece(v, m.NewPiece(static_cast<uint32_t>(m.data.end()), 0));
    v.extra = id;
    v.SetFlags(v.flags() | kStreamed);
    m.streams.push_back(StreamRec{object, property, val, m.data.end(), 0, true, {0, 0, 0, 0}});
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
    Val* v = m.StreamValue(stream);
    if (!v)
        return Status::InvalidArgument;
    for (size_t i = 0; i < bytes.size() && offsetInStream + i < 4; ++i)
        st.head[offsetInStream + i] = bytes[i];
    if (!st.open && !(v->flags() & kPiece)) {
        std::memcpy(&v->word, st.head, sizeof st.head);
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
