/*
 * Opens a Bento container from a file or memory, finds its table of contents through the label at
 * the end of the file, and decodes that TOC into object, value and segment arrays that later
 * queries use without touching the TOC again. Open does all parsing up front: Parse reads the
 * label and checks bounds, ParseToc walks the TOC twice through WindowedToc and WalkToc (once to
 * count, once to fill), then CollectNames builds the name maps. Values are grouped per object, so
 * Values(id) is a slice found through IndexOf. ReadRange stitches a value's segments together, and
 * Resolve turns reference keys into object IDs through reference lists loaded and cached on first
 * use.
 */
#include "bento/container_reader.h"

#include <algorithm>
#include <cstring>

#include "bento/byte_order.h"
#include "bento/toc_format.h"

namespace bento {

namespace {

// A TOC larger than this is refused rather than loaded (real ones are well below 1 MiB per
// 10,000 objects).
constexpr uint64_t kMaxTocSize = 512ull << 20;
// Longest global name value read; longer "names" are ignored.
constexpr uint64_t kMaxNameValue = 4096;
// Global names on IDs below this are the format's own and are ignored.
constexpr uint32_t kFirstNamedId = 100;
// How much of each end of a label-less file is searched for container data.
constexpr uint64_t kSniffBytes = 64 * 1024;

// Plain byte search: the needle's characters are compared as unsigned bytes, with no terminator
// involved.
bool Contains(std::span<const uint8_t> hay, std::string_view needle) {
    const auto* n = reinterpret_cast<const uint8_t*>(needle.data());
    return std::search(hay.begin(), hay.end(), n, n + needle.size()) != hay.end();
}

// A file without a label is "truncated" when it holds what container data of OMF files looks
// like (global names), otherwise it is not a container at all.
Status ClassifyUnlabelled(const ByteSource& source) {
    // Only the first and last 64 KiB are searched. For a 100 KiB file the head is the first 64 KiB
    // and the tail the remaining 36 KiB.
    const uint64_t size = source.Size();
    const uint64_t headSize = std::min(size, kSniffBytes);
    std::vector<uint8_t> bytes(static_cast<size_t>(headSize));
    if (source.ReadAt(0, bytes) != Status::Ok)
        return Status::IoError;
    // The tail is read only for files larger than the head and starts no earlier than the head's
    // end, so no byte is searched twice.
    if (size > headSize) {
        const uint64_t tailSize = std::min(size - headSize, kSniffBytes);
        std::vector<uint8_t> tail(static_cast<size_t>(tailSize));
        if (source.ReadAt(size - tailSize, tail) != Status::Ok)
            return Status::IoError;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
    }
    // Either case of the marker counts; a hit reports Truncated (a damaged container) instead of
    // NotBento.
    if (Contains(bytes, "OMFI:") || Contains(bytes, "omfi:"))
        return Status::Truncated;
    return Status::NotBento;
}

// These opcodes close a value; the Contd forms accepted by IsSegment continue it, so a value is a
// run of Contd segments ended by one final segment.
bool IsFinalSegment(uint8_t op) {
    return op == toc::kOffset4Len4 || op == toc::kOffset8Len4 || op == toc::kOffset8Len8 ||
           (op >= toc::kImmediate0 && op <= toc::kImmediate4);
}
bool IsSegment(uint8_t op) {
    return IsFinalSegment(op) || op == toc::kContdOffset4Len4 || op == toc::kContdOffset8Len4 ||
           op == toc::kContdOffset8Len8 || op == toc::kContdImmediate4;
}

// The longest TOC entry: an opcode and 16 operand bytes.
constexpr uint64_t kLongestEntry = 17;
// How much of a TOC is read at a time while it is parsed.
constexpr uint64_t kTocWindow = 4u << 20;

// TOC bytes read from the file a window at a time, so that a large TOC is never held whole.
struct WindowedToc {
    const ByteSource& source;
    uint64_t offset; // of the TOC in the file
    uint64_t tocSize;
    std::vector<uint8_t> window;
    // TOC position of window[0]; with the window still empty, the first call to At always reads.
    uint64_t windowStart = 0;
    uint64_t size() const { return tocSize; }
    // Points at TOC byte `pos` with at least min(kLongestEntry, size - pos) bytes behind it.
    Status At(uint64_t pos, const uint8_t** out) {
        const uint64_t windowEnd = windowStart + window.size();
        // Refills when pos lies before the window or when the entry at pos could run past its end.
        // Example: a 4 MiB window from 0 and pos 10 bytes before its end in a larger TOC needs 17
        // bytes, so the window is reread from pos. Near the TOC end only the remaining bytes are
        // required.
        if (pos < windowStart || pos + std::min(kLongestEntry, tocSize - pos) > windowEnd) {
            // The window is at most 4 MiB and never reaches past the TOC end.
            window.resize(static_cast<size_t>(std::min(kTocWindow, tocSize - pos)));
            windowStart = pos;
            // offset + pos is the file position; the source's failure status is returned
            // unchanged.
            if (Status s = source.ReadAt(offset + pos, window); s != Status::Ok)
                return s;
        }
        *out = window.data() + (pos - windowStart);
        return Status::Ok;
    }
};

// Decodes the TOC entry by entry (Toc: size() and At(pos, &bytes), see WindowedToc). `visit`
// returns false to stop early with its status.
template <typename Toc, typename Visit>
Status WalkToc(Toc&& toc, uint32_t blockSize, ByteOrder order, Visit&& visit) {
    uint64_t pos = 0;
    const uint64_t size = toc.size();
    while (pos < size) {
        const uint8_t* at = nullptr;
        if (Status s = toc.At(pos, &at); s != Status::Ok)
            return s;
        TocEntry e;
        e.position = pos;
        e.opcode = at[0];
        // The operand size comes from the opcode table; a code the table marks invalid makes the
        // whole TOC BadFile.
        const uint8_t n = toc::kOperandSize[e.opcode];
        if (n == toc::kInvalidOperandSize)
            return Status::BadFile;
        // pos < size holds here, so size - pos - 1 cannot wrap; an entry whose operands would pass
        // the TOC end is refused.
        if (n > size - pos - 1)
            return Status::BadFile; // the entry runs past the end of the TOC
        e.operandSize = n;
        const uint8_t* a = at + 1;
        // Operands are read in the container's byte order; opcodes without a case here keep the
        // entry's default operands.
        switch (e.opcode) {
        case toc::kNewObject:
            e.operand[0] = LoadU32(a, order);
            e.operand[1] = LoadU32(a + 4, order);
            e.operand[2] = LoadU32(a + 8, order);
            break;
        case toc::kNewProperty:
        case toc::kOffset4Len4:
        case toc::kContdOffset4Len4:
            e.operand[0] = LoadU32(a, order);
            e.operand[1] = LoadU32(a + 4, order);
            break;
        case toc::kNewType:
        case toc::kGeneration:
        case toc::kReferenceList:
            e.operand[0] = LoadU32(a, order);
            break;
        case toc::kOffset8Len4:
        case toc::kContdOffset8Len4:
            e.operand[0] = LoadU64(a, order);
            e.operand[1] = LoadU32(a + 8, order);
            break;
        case toc::kOffset8Len8:
        case toc::kContdOffset8Len8:
            e.operand[0] = LoadU64(a, order);
            e.operand[1] = LoadU64(a + 8, order);
            break;
        case toc::kImmediate1:
        case toc::kImmediate2:
        case toc::kImmediate3:
        case toc::kImmediate4:
        case toc::kContdImmediate4:
            // Four raw bytes are copied for every immediate form; the segment length set in
            // ParseToc decides how many of them count.
            std::memcpy(e.immediate, a, 4);
            break;
        default:
            break;
        }
        // EndOfBuffer skips the rest of its block: with blockSize 1024, one at 1000 moves pos to
        // 1024, and one at 1024 moves it to 2048.
        if (e.opcode == toc::kEndOfBuffer)
            pos = (pos / blockSize + 1) * blockSize;
        else
            pos += 1u + n;
        // The visitor sees each entry after pos has moved on; a non-Ok status from it ends the
        // walk and is returned as the walk's result.
        if (Status s = visit(e); s != Status::Ok)
            return s;
    }
    return Status::Ok;
}

} // namespace

ContainerReader::~ContainerReader() = default;

// A path is opened as a file source and handed to Open(source); argument and open failures return
// before any parsing.
Status ContainerReader::Open(const char* utf8Path, std::unique_ptr<ContainerReader>* out) {
    if (!utf8Path || !out)
        return Status::InvalidArgument;
    std::unique_ptr<ByteSource> source;
    if (Status s = OpenFileSource(utf8Path, &source); s != Status::Ok)
        return s;
    return Open(std::move(source), out);
}

// MemorySource keeps its own copy of the bytes, so the caller's buffer may go away once this
// returns.
Status ContainerReader::OpenMemory(std::span<const uint8_t> bytes,
                                   std::unique_ptr<ContainerReader>* out) {
    return Open(std::make_unique<MemorySource>(bytes), out);
}

Status ContainerReader::Open(std::unique_ptr<ByteSource> source,
                             std::unique_ptr<ContainerReader>* out) {
    if (!source || !out)
        return Status::InvalidArgument;
    std::unique_ptr<ContainerReader> reader(new ContainerReader());
    reader->source_ = std::move(source);
    // *out is set only after a full parse succeeds; on failure the partly built reader is
    // destroyed and *out is left as it was.
    if (Status s = reader->Parse(); s != Status::Ok)
        return s;
    *out = std::move(reader);
    return Status::Ok;
}

Status ContainerReader::Parse() {
    const ByteSource& src = *source_;
    const uint64_t fileSize = src.Size();
    // Recorded first because ParseToc bounds every segment by the file size.
    label_.fileSize = fileSize;
    uint8_t label[toc::kLabelSize];
    // A file too short for a label, or whose last bytes lack the label magic, is sorted into
    // Truncated or NotBento by its content.
    if (fileSize < toc::kLabelSize)
        return ClassifyUnlabelled(src);
    if (Status s = src.ReadAt(fileSize - toc::kLabelSize, label); s != Status::Ok)
        return s;
    if (std::memcmp(label, toc::kLabelMagic, sizeof toc::kLabelMagic) != 0)
        return ClassifyUnlabelled(src);

    // The major version, stored in the container's byte order, tells the order.
    const uint8_t* major = label + toc::kLabelMajorAt;
    // The major version is a 16-bit field, and which of its two bytes is zero shows the order: the
    // version in the first byte means little-endian. The older major version in either order is
    // recognised but Unsupported; anything else is BadFile.
    if (major[0] == toc::kMajorVersion && major[1] == 0)
        label_.order = ByteOrder::Little;
    else if (major[0] == 0 && major[1] == toc::kMajorVersion)
        label_.order = ByteOrder::Big;
    else if ((major[0] == toc::kOldMajorVersion && major[1] == 0) ||
             (major[0] == 0 && major[1] == toc::kOldMajorVersion))
        return Status::Unsupported;
    else
        return Status::BadFile;
    const ByteOrder order = label_.order;
    label_.flags = LoadU16(label + toc::kLabelFlagsAt, order);
    // The label stores the block size in units of kBlockUnit; zero units would make the
    // EndOfBuffer step in WalkToc divide by zero, hence the check below.
    label_.blockSize = uint32_t{LoadU16(label + toc::kLabelBlockAt, order)} * toc::kBlockUnit;
    label_.majorVersion = toc::kMajorVersion;
    label_.minorVersion = LoadU16(label + toc::kLabelMinorAt, order);
    label_.tocOffset = LoadU32(label + toc::kLabelTocOffsetAt, order);
    label_.tocSize = LoadU32(label + toc::kLabelTocSizeAt, order);
    if (label_.blockSize == 0)
        return Status::BadFile;

    // The TOC must lie wholly before the label, and before the extended label when there is one.
    uint64_t tocLimit = fileSize - toc::kLabelSize; // the TOC ends before the label
    // A zero TOC size with minor version 1 means the real 64-bit offset and size are at bytes 8
    // and 16 of an extended label of label size placed right before the label.
    if (label_.tocSize == 0 && label_.minorVersion == 1) {
        // 64-bit offsets in an extended label just before the label.
        if (tocLimit < toc::kLabelSize)
            return Status::BadFile;
        uint8_t ext[toc::kLabelSize];
        if (Status s = src.ReadAt(tocLimit - toc::kLabelSize, ext); s != Status::Ok)
            return s;
        if (std::memcmp(ext, toc::kExtendedMagic, sizeof toc::kExtendedMagic) != 0)
            return Status::BadFile;
        label_.extended = true;
        label_.tocOffset = LoadU64(ext + 8, order);
        label_.tocSize = LoadU64(ext + 16, order);
        tocLimit -= toc::kLabelSize;
    }
    // Written with subtraction so that tocOffset + tocSize cannot overflow; an empty TOC is
    // BadFile.
    if (label_.tocSize == 0 || label_.tocOffset > tocLimit ||
        label_.tocSize > tocLimit - label_.tocOffset)
        return Status::BadFile;
    // Checked after the bounds, so a TOC lying outside the file reports BadFile and only an
    // in-bounds TOC over 512 MiB reports TooLarge.
    if (label_.tocSize > kMaxTocSize)
        return Status::TooLarge;

    if (Status s = ParseToc(); s != Status::Ok)
        return s;
    // Names are collected after the TOC because they are read as ordinary values.
    CollectNames();
    return Status::Ok;
}

Status ContainerReader::ParseToc() {
    const uint64_t fileSize = label_.fileSize;
    // Values of one object usually follow each other, objects in the order they first appear;
    // then the values need no regrouping (nor a second copy).
    bool grouped = true;
    // Object index of the previous value; grouped stays true while these indices never decrease.
    uint32_t lastValueObject = 0;
    // Values per object index, later turned into the valueBegin_ prefix sums.
    std::vector<uint32_t> counts; // values per object index
    bool haveCurrent = false;
    uint32_t currentObject = 0;
    PropertyId currentProperty = kNoId;
    TypeId currentType = kNoId;
    // Reference list named by a ReferenceList entry; it applies to the next value started and is
    // cleared by that value or by the next object, property or type entry.
    ObjectId pendingList = kNoId;
    // True while a value has had only Contd segments, so the next segment extends it instead of
    // starting a new one.
    bool valueOpen = false;

    // A first pass counts the values and segments, so that each array is allocated once at its
    // size (growing them would need up to three times their size at a time).
    uint64_t valueCount = 0;
    uint64_t segmentCount = 0;
    const Status counted =
        WalkToc(WindowedToc{*source_, label_.tocOffset, label_.tocSize, {}}, label_.blockSize,
                label_.order, [&](const TocEntry& e) -> Status {
                    const uint8_t op = e.opcode;
                    // Counting mirrors the second pass: an object, property or type entry closes
                    // any open value, and a segment starts a value only when none is open.
                    // Example: Offset4Len4, ContdImmediate4, ContdOffset8Len4, Offset8Len8 gives 2
                    // values and 4 segments.
                    if (op == toc::kNewObject || op == toc::kNewProperty || op == toc::kNewType) {
                        valueOpen = false;
                    } else if (IsSegment(op)) {
                        valueCount += valueOpen ? 0 : 1;
                        ++segmentCount;
                        valueOpen = !IsFinalSegment(op);
                    }
                    return Status::Ok;
                });
    if (counted != Status::Ok)
        return counted;
    // Reset because the counting visitor shares this flag with the second pass.
    valueOpen = false;
    std::vector<Value> values;
    // Reserving the exact counts keeps push_back in the second pass from reallocating.
    values.reserve(static_cast<size_t>(valueCount));
    segments_.reserve(static_cast<size_t>(segmentCount));

    // Maps an object ID to its index in objects_, appending IDs not seen before. While IDs arrive
    // in increasing order objects_ stays sorted and a larger ID is new without any lookup; the
    // first out-of-order ID not already known switches lookups to objectIndex_, filled once with
    // all earlier IDs.
    auto objectIndex = [&](ObjectId id) {
        uint32_t index = 0;
        const bool ascends = objects_.empty() || id > objects_.back();
        if ((!ascends || !objectsAscending_) && IndexOf(id, &index))
            return index;
        if (!ascends && objectsAscending_) {
            // IDs stop ascending: from now on they are looked up in a hash map.
            objectsAscending_ = false;
            for (uint32_t i = 0; i < objects_.size(); ++i)
                objectIndex_.emplace(objects_[i], i);
        }
        // A new ID gets the next index and a value count of zero.
        index = static_cast<uint32_t>(objects_.size());
        if (!objectsAscending_)
            objectIndex_.emplace(id, index);
        objects_.push_back(id);
        counts.push_back(0);
        return index;
    };

    const Status walked =
        WalkToc(WindowedToc{*source_, label_.tocOffset, label_.tocSize, {}}, label_.blockSize,
                label_.order, [&](const TocEntry& e) -> Status {
                    const uint8_t op = e.opcode;
                    if (op == toc::kNewObject || op == toc::kNewProperty || op == toc::kNewType) {
                        if (op == toc::kNewObject) {
                            // NewObject sets object, property and type together; NewProperty and
                            // NewType change only the later ones and need an object first.
                            currentObject = objectIndex(static_cast<ObjectId>(e.operand[0]));
                            currentProperty = static_cast<PropertyId>(e.operand[1]);
                            currentType = static_cast<TypeId>(e.operand[2]);
                            haveCurrent = true;
                        } else if (!haveCurrent) {
                            return Status::BadFile;
                        } else if (op == toc::kNewProperty) {
                            currentProperty = static_cast<PropertyId>(e.operand[0]);
                            currentType = static_cast<TypeId>(e.operand[1]);
                        } else {
                            currentType = static_cast<TypeId>(e.operand[0]);
                        }
                        valueOpen = false; // a value left unfinished simply ends here
                        pendingList = kNoId;
                        return Status::Ok;
                    }
                    if (op == toc::kReferenceList) {
                        pendingList = static_cast<ObjectId>(e.operand[0]);
                        return Status::Ok;
                    }
                    if (!IsSegment(op))
                        return Status::Ok; // generation, end of buffer, no-op, reserved codes
                    // A segment before any NewObject has no object to belong to.
                    if (!haveCurrent)
                        return Status::BadFile;

                    Segment seg;
                    if (op >= toc::kImmediate0 && op <= toc::kContdImmediate4) {
                        seg.immediate = true;
                        // ImmediateN holds N bytes (the immediate opcodes are consecutive from
                        // kImmediate0); ContdImmediate4 holds 4.
                        seg.length = op == toc::kContdImmediate4 ? 4u : op - toc::kImmediate0;
                        std::memcpy(seg.bytes, e.immediate, 4);
                    } else {
                        seg.offset = e.operand[0];
                        seg.length = e.operand[1];
                        // Subtraction form avoids overflow of offset + length; every segment must
                        // lie within the file.
                        if (seg.offset > fileSize || seg.length > fileSize - seg.offset)
                            return Status::BadFile; // data outside the file
                    }
                    // The first segment of a value creates it, carrying the pending reference
                    // list, which is then used up.
                    if (!valueOpen) {
                        Value v;
                        v.object = objects_[currentObject];
                        v.property = currentProperty;
                        v.type = currentType;
                        v.referenceList = pendingList;
                        v.firstSegment = static_cast<uint32_t>(segments_.size());
                        values.push_back(v);
                        // Example: values on object indices 0, 0, 1 keep grouped true; 0, 1, 0
                        // sets it false and forces the regrouping below.
                        grouped = grouped && currentObject >= lastValueObject;
                        lastValueObject = currentObject;
                        ++counts[currentObject];
                        pendingList = kNoId;
                        valueOpen = true;
                    }
                    Value& v = values.back();
                    // A value's size is the sum of its segment lengths; a sum beyond 64 bits is
                    // BadFile.
                    if (seg.length > UINT64_MAX - v.size)
                        return Status::BadFile;
                    v.size += seg.length;
                    ++v.segmentCount;
                    segments_.push_back(seg);
                    // A final segment closes the value; a Contd segment leaves it open for the
                    // next one.
                    if (IsFinalSegment(op))
                        valueOpen = false;
                    return Status::Ok;
                });
    if (walked != Status::Ok)
        return walked;

    // Group the values by object (objects may be split over several runs), keeping TOC order.
    valueBegin_.assign(objects_.size() + 1, 0);
    // Prefix sums: counts 2, 0, 1 give valueBegin_ 0, 2, 2, 3, so object o's values are values_
    // from valueBegin_[o] up to valueBegin_[o + 1].
    for (size_t o = 0; o < counts.size(); ++o)
        valueBegin_[o + 1] = valueBegin_[o] + counts[o];
    // Frees counts before values_ may need a second array of values.
    std::vector<uint32_t>().swap(counts);
    if (grouped) {
        values_ = std::move(values);
    } else {
        // Counting sort by object: next[o] is object o's next free slot and values are taken in
        // TOC order, so each object's values keep their TOC order.
        values_.resize(values.size());
        std::vector<uint32_t> next(valueBegin_.begin(), valueBegin_.end() - 1);
        for (const Value& v : values) {
            uint32_t o = 0;
            // The dense table is not built yet, so this lookup goes to the hash map or the binary
            // search.
            IndexOf(v.object, &o);
            values_[next[o]++] = v;
        }
    }
    // Every object starts with its reference list unloaded; Resolve fills the cache on first use.
    listAt_.assign(objects_.size(), kListNotLoaded);
    IndexDensely();

    // Counts the objects whose values are all References values.
    referenceListCount_ = 0;
    for (ObjectId id : objects_) {
        if (IsReferenceList(id))
            ++referenceListCount_;
    }
    return Status::Ok;
}

void ContainerReader::CollectNames() {
    namespace wk = well_known;
    for (const Value& v : values_) {
        // Only ASCII7 global property or type names on IDs of 100 and up, between 1 and 4096 bytes
        // long, are read.
        if (v.object < kFirstNamedId || v.type != wk::kAscii7 ||
            (v.property != wk::kGlobalPropertyName && v.property != wk::kGlobalTypeName) ||
            v.size == 0 || v.size > kMaxNameValue)
            continue;
        std::vector<uint8_t> bytes;
        if (ReadValue(v, &bytes) != Status::Ok)
            continue;
        // A name ends at the first zero byte, or at the value's end when there is none; an empty
        // name is skipped, and an object keeps the first name found for it.
        const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
        if (nul == bytes.begin() || nameById_.count(v.object))
            continue;
        nameById_.emplace(v.object, static_cast<uint32_t>(names_.size()));
        names_.push_back(NameEntry{v.object, v.property == wk::kGlobalTypeName,
                                   std::string(bytes.begin(), nul)});
    }
    // The maps view strings in names_, which no longer changes.
    for (const NameEntry& n : names_) {
        auto& map = n.isType ? typeByName_ : propertyByName_;
        map.emplace(n.name, n.id); // the first declaration of a name wins
    }
}

// ---- objects and values ----

bool ContainerReader::IndexOf(ObjectId id, uint32_t* index) const {
    // Dense table first: slot 0 means absent, slot k means index k - 1. An ID outside the table
    // falls through to the other lookups, which is how the first object, left out of the table, is
    // found.
    if (id >= denseBase_ && id - denseBase_ < denseIndex_.size()) {
        const uint32_t slot = denseIndex_[id - denseBase_];
        *index = slot - 1;
        return slot != 0;
    }
    // Once IDs stopped ascending, objects_ is unsorted and only the hash map can find an ID.
    if (!objectsAscending_) {
        const auto it = objectIndex_.find(id);
        if (it == objectIndex_.end())
            return false;
        *index = it->second;
        return true;
    }
    // Otherwise objects_ is sorted and a binary search finds the ID.
    const auto it = std::lower_bound(objects_.begin(), objects_.end(), id);
    if (it == objects_.end() || *it != id)
        return false;
    *index = static_cast<uint32_t>(it - objects_.begin());
    return true;
}

// IDs handed out densely (as writers do, from 0x10000 on) are found by a table lookup instead of
// a binary search, which in a file of millions of objects costs a cache miss per step. The
// table spans the IDs from the second object on (the first is the TOC object), and is made
// only when it holds no more than two slots per object.
void ContainerReader::IndexDensely() {
    if (!objectsAscending_ || objects_.size() < 2)
        return;
    const ObjectId first = objects_[1];
    // Example: objects 1 and 0x10000 through 0x10009 give a span of 10 for 11 objects, so a
    // 10-slot table is made; objects 1, 0x10000, 0x20000 give a span of 0x10001, over 6, and no
    // table.
    const uint64_t span = uint64_t{objects_.back()} - first + 1;
    if (span > 2 * uint64_t{objects_.size()})
        return;
    denseBase_ = first;
    denseIndex_.assign(static_cast<size_t>(span), 0);
    // Slots hold index + 1 so that 0 can mark IDs with no object.
    for (uint32_t i = 1; i < objects_.size(); ++i)
        denseIndex_[objects_[i] - first] = i + 1;
}

bool ContainerReader::HasObject(ObjectId id) const {
    uint32_t index = 0;
    return IndexOf(id, &index);
}

std::span<const Value> ContainerReader::Values(ObjectId id) const {
    uint32_t index = 0;
    if (!IndexOf(id, &index))
        return {};
    // valueBegin_ has one entry more than objects_, so index + 1 is always a valid position.
    const uint32_t b = valueBegin_[index];
    const uint32_t e = valueBegin_[index + 1];
    return std::span<const Value>(values_.data() + b, e - b);
}

const Value* ContainerReader::Find(ObjectId object, PropertyId property, TypeId type) const {
    for (const Value& v : Values(object)) {
        // The first match in TOC order wins; kNoId as type matches any type.
        if (v.property == property && (type == kNoId || v.type == type))
            return &v;
    }
    return nullptr;
}

std::span<const Segment> ContainerReader::Segments(const Value& value) const {
    // A value whose segment range does not fit the segment array yields no segments, which makes
    // ReadRange report BadFile.
    if (value.firstSegment > segments_.size() ||
        value.segmentCount > segments_.size() - value.firstSegment)
        return {};
    return std::span<const Segment>(segments_.data() + value.firstSegment, value.segmentCount);
}

Status ContainerReader::ReadValue(const Value& value, std::vector<uint8_t>* out,
                                  uint64_t maxSize) const {
    if (!out)
        return Status::InvalidArgument;
    // maxSize bounds the allocation below against a huge declared size.
    if (value.size > maxSize)
        return Status::TooLarge;
    out->resize(static_cast<size_t>(value.size));
    return ReadRange(value, 0, *out);
}

Status ContainerReader::ReadRange(const Value& value, uint64_t offsetInValue,
                                  std::span<uint8_t> out) const {
    // The requested range must lie inside the value.
    if (offsetInValue > value.size || out.size() > value.size - offsetInValue)
        return Status::InvalidArgument;
    uint64_t skip = offsetInValue;
    for (const Segment& seg : Segments(value)) {
        if (out.empty())
            break;
        // Whole segments before the start are skipped. Example: segment lengths 4 and 10, offset
        // 6, 5 bytes: the first is skipped leaving skip 2, and 5 bytes are read from the second at
        // its offset + 2.
        if (skip >= seg.length) {
            skip -= seg.length;
            continue;
        }
        const uint64_t n = std::min<uint64_t>(seg.length - skip, out.size());
        // Immediate segments are copied from the bytes kept in the segment; the others are read
        // from the source.
        if (seg.immediate) {
            std::memcpy(out.data(), seg.bytes + skip, static_cast<size_t>(n));
        } else if (Status s = source_->ReadAt(seg.offset + skip, out.first(static_cast<size_t>(n)));
                   s != Status::Ok) {
            return s;
        }
        out = out.subspan(static_cast<size_t>(n));
        skip = 0;
    }
    // Bytes still missing when the segments run out mean the segments do not cover the value's
    // size.
    return out.empty() ? Status::Ok : Status::BadFile;
}

// ---- names ----

PropertyId ContainerReader::FindProperty(std::string_view name) const {
    const auto it = propertyByName_.find(name);
    return it == propertyByName_.end() ? kNoId : it->second;
}

TypeId ContainerReader::FindType(std::string_view name) const {
    const auto it = typeByName_.find(name);
    return it == typeByName_.end() ? kNoId : it->second;
}

std::string_view ContainerReader::PropertyName(PropertyId id) const {
    const auto it = nameById_.find(id);
    // An ID named as a type has no property name, and TypeName treats a property name the same
    // way; both return an empty view then.
    if (it == nameById_.end() || names_[it->second].isType)
        return {};
    return names_[it->second].name;
}

std::string_view ContainerReader::TypeName(TypeId id) const {
    const auto it = nameById_.find(id);
    if (it == nameById_.end() || !names_[it->second].isType)
        return {};
    return names_[it->second].name;
}

// ---- references ----

bool ContainerReader::IsReferenceList(ObjectId id) const {
    const std::span<const Value> vals = Values(id);
    if (vals.empty())
        return false;
    // Every value must be a References value; an object with no values is not a list.
    for (const Value& v : vals) {
        if (v.property != well_known::kReferences)
            return false;
    }
    return true;
}

Status ContainerReader::ReadReferenceList(ObjectId list, std::vector<ReferenceEntry>* out) const {
    if (!out)
        return Status::InvalidArgument;
    out->clear();
    // Only the first References value of the list object is read.
    const Value* v = Find(list, well_known::kReferences);
    if (!v)
        return Status::InvalidArgument;
    // Entries are 8 bytes, a 32-bit key then a 32-bit object ID, both in the container's byte
    // order; a size that is not a multiple of 8 is BadFile.
    if (v->size % 8 != 0)
        return Status::BadFile;
    std::vector<uint8_t> bytes;
    if (Status s = ReadValue(*v, &bytes); s != Status::Ok)
        return s;
    out->reserve(bytes.size() / 8);
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        out->push_back(
            ReferenceEntry{LoadU32(&bytes[i], label_.order), LoadU32(&bytes[i + 4], label_.order)});
    }
    return Status::Ok;
}

ObjectId ContainerReader::Resolve(ObjectId list, uint32_t key) const {
    // Without a list, or with a list object that does not exist, the key is taken as the object ID
    // itself.
    if (list == kNoId)
        return key;
    uint32_t index = 0;
    if (!IndexOf(list, &index))
        return key;
    // A list is loaded once; one that fails to read is cached as empty, so it is not retried and
    // each of its keys resolves to itself.
    if (listAt_[index] == kListNotLoaded) {
        std::vector<ReferenceEntry> entries;
        if (ReadReferenceList(list, &entries) != Status::Ok)
            entries.clear();
        // Sorted by key for lookups; for a key listed twice the earlier entry wins.
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const ReferenceEntry& a, const ReferenceEntry& b) { return a.key < b.key; });
        // Each list's entries follow a header entry holding their count.
        listAt_[index] = static_cast<uint32_t>(listEntries_.size());
        // Header entry: its key holds the entry count and its object is kNoId; the sorted entries
        // follow it in listEntries_.
        listEntries_.push_back(ReferenceEntry{static_cast<uint32_t>(entries.size()), kNoId});
        listEntries_.insert(listEntries_.end(), entries.begin(), entries.end());
    }
    const auto first = listEntries_.begin() + listAt_[index] + 1;
    const std::span<const ReferenceEntry> entries(&*first, listEntries_[listAt_[index]].key);
    // Binary search over the sorted entries; a key not in the list resolves to itself.
    const auto found =
        std::lower_bound(entries.begin(), entries.end(), key,
                         [](const ReferenceEntry& e, uint32_t k) { return e.key < k; });
    if (found != entries.end() && found->key == key)
        return found->object;
    return key; // keys are object IDs in every known writer
}

Status ContainerReader::ReadObjectRef(const Value& value, ObjectId* out) const {
    if (!out)
        return Status::InvalidArgument;
    // A reference is exactly 4 bytes: a key in the container's byte order, resolved through the
    // value's reference list.
    if (value.size != 4)
        return Status::BadFile;
    uint8_t key[4];
    if (Status s = ReadRange(value, 0, key); s != Status::Ok)
        return s;
    *out = Resolve(value.referenceList, LoadU32(key, label_.order));
    return Status::Ok;
}

Status ContainerReader::ReadObjectRefArray(const Value& value, ByteOrder countOrder,
                                           std::vector<ObjectId>* out) const {
    if (!out)
        return Status::InvalidArgument;
    out->clear();
    if (value.size < 2)
        return Status::BadFile;
    uint8_t countBytes[2];
    if (Status s = ReadRange(value, 0, countBytes); s != Status::Ok)
        return s;
    // The count uses countOrder, which the caller picks and which may differ from the container's
    // order; the keys use the container's order.
    const uint16_t count = LoadU16(countBytes, countOrder);
    // Example: a count of 3 needs at least 2 + 12 = 14 bytes; bytes after the last key are
    // ignored.
    if (value.size - 2 < uint64_t{count} * 4)
        return Status::BadFile;
    std::vector<uint8_t> keys(size_t{count} * 4);
    if (Status s = ReadRange(value, 2, keys); s != Status::Ok)
        return s;
    out->reserve(count);
    for (size_t i = 0; i < count; ++i)
        out->push_back(Resolve(value.referenceList, LoadU32(&keys[4 * i], label_.order)));
    return Status::Ok;
}

// ---- TOC dump ----

Status ContainerReader::ReadTocEntries(std::vector<TocEntry>* out) const {
    if (!out)
        return Status::InvalidArgument;
    out->clear();
    // The TOC is walked again from the source, so the list also holds the EndOfBuffer, Nop and
    // reserved entries that parsing passes over.
    return WalkToc(WindowedToc{*source_, label_.tocOffset, label_.tocSize, {}}, label_.blockSize,
                   label_.order, [&](const TocEntry& e) {
                       out->push_back(e);
                       return Status::Ok;
                   });
}

const char* ContainerReader::OpcodeName(uint8_t opcode) {
    switch (opcode) {
    case toc::kNewObject:
        return "NewObject";
    case toc::kNewProperty:
        return "NewProperty";
    case toc::kNewType:
        return "NewType";
    case toc::kGeneration:
        return "Generation";
    case toc::kOffset4Len4:
        return "Offset4Len4";
    case toc::kContdOffset4Len4:
        return "ContdOffset4Len4";
    case toc::kOffset8Len4:
        return "Offset8Len4";
    case toc::kContdOffset8Len4:
        return "ContdOffset8Len4";
    case toc::kImmediate0:
        return "Immediate0";
    case toc::kImmediate1:
        return "Immediate1";
    case toc::kImmediate2:
        return "Immediate2";
    case toc::kImmediate3:
        return "Immediate3";
    case toc::kImmediate4:
        return "Immediate4";
    case toc::kContdImmediate4:
        return "ContdImmediate4";
    case toc::kReferenceList:
        return "ReferenceList";
    case toc::kEndOfBuffer:
        return "EndOfBuffer";
    case toc::kOffset8Len8:
        return "Offset8Len8";
    case toc::kContdOffset8Len8:
        return "ContdOffset8Len8";
    case toc::kNop:
        return "Nop";
    default:
        // A code with a valid operand size but no name is Reserved; a code the table marks invalid
        // is "?".
        return toc::kOperandSize[opcode] == toc::kInvalidOperandSize ? "?" : "Reserved";
    }
}

} // namespace bento
