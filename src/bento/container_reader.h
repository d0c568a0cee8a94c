// Reads a Bento 1.0d5 container (compressed TOC) of either byte order: the label (including the
// 64-bit extended form), TOC blocks, continued segments, immediates, global names and reference
// lists. Opening parses the label and the whole TOC and checks that every segment lies inside
// the file; value bytes are read on demand, so large media never has to be loaded whole.
//
// Classification on Open:
//   NotBento     no label at the end and nothing that looks like container data
//   Truncated    no label, but the bytes look like a container (e.g. an interrupted write)
//   Unsupported  a 1.0d4 container (OMF 1 files)
//   BadFile      a label or TOC that is damaged or inconsistent
// No input makes the reader read outside the file or crash.
//
// One reader serves one thread at a time (reference lists are cached on first use).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bento/byte_io.h"
#include "bento/types.h"

namespace bento {

// Facts from the 24-byte label (and the extended label when present).
struct LabelInfo {
    ByteOrder order = ByteOrder::Little; // container byte order
    uint16_t flags = 0;
    uint32_t blockSize = 0; // TOC block size in bytes
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint64_t tocOffset = 0;
    uint64_t tocSize = 0;
    bool extended = false; // offsets came from the 64-bit extended label
    uint64_t fileSize = 0;
};

// One piece of a value: bytes in the file, or up to 4 bytes held in the TOC.
struct Segment {
    uint64_t offset = 0; // file offset (0 for immediates)
    uint64_t length = 0;
    bool immediate = false;
    uint8_t bytes[4] = {0, 0, 0, 0}; // immediate bytes; the first `length` are significant
};

// One value of one property of one object, as listed in the TOC.
struct Value {
    ObjectId object = kNoId;
    PropertyId property = kNoId;
    TypeId type = kNoId;
    ObjectId referenceList = kNoId; // the list named before the value (0x0F), or kNoId
    uint64_t size = 0;              // total bytes over all segments
    uint32_t firstSegment = 0;      // internal: use ContainerReader::Segments()
    uint32_t segmentCount = 0;
};

// One decoded TOC entry, for container dumps.
struct TocEntry {
    uint64_t position = 0; // offset from the start of the TOC
    uint8_t opcode = 0;
    uint8_t operandSize = 0;
    uint64_t operand[3] = {0, 0, 0};     // IDs, offsets and lengths in their decoded form
    uint8_t immediate[4] = {0, 0, 0, 0}; // raw operand bytes of immediates
};

// One {key, object} entry of a reference-list object.
struct ReferenceEntry {
    uint32_t key = 0;
    ObjectId object = kNoId;
};

class ContainerReader {
  public:
    // Largest value ReadValue loads unless the caller passes another cap.
    static constexpr uint64_t kDefaultMaxRead = 256ull << 20;

    static Status Open(const char* utf8Path, std::unique_ptr<ContainerReader>* out);
    // Reads a container held in memory (the bytes are copied).
    static Status OpenMemory(std::span<const uint8_t> bytes, std::unique_ptr<ContainerReader>* out);
    static Status Open(std::unique_ptr<ByteSource> source, std::unique_ptr<ContainerReader>* out);

    ~ContainerReader();
    ContainerReader(const ContainerReader&) = delete;
    ContainerReader& operator=(const ContainerReader&) = delete;

    const LabelInfo& Label() const { return label_; }

    // ---- TOC ----
    // Every entry of the TOC in order (operands decoded in the container byte order).
    Status ReadTocEntries(std::vector<TocEntry>* out) const;
    // Opcode mnemonic for dumps ("NewObject", "Offset4Len4", ...; "?" when unknown).
    static const char* OpcodeName(uint8_t opcode);

    // ---- objects and values ----
    // Every object of the TOC (including object 1, name objects and reference lists), in the
    // order of first appearance.
    std::span<const ObjectId> Objects() const { return objects_; }
    bool HasObject(ObjectId id) const;
    // The values of an object in TOC order (empty for an unknown object).
    std::span<const Value> Values(ObjectId id) const;
    // The first value of `property` on `object` (of `type` unless type is kNoId), or null.
    const Value* Find(ObjectId object, PropertyId property, TypeId type = kNoId) const;
    std::span<const Segment> Segments(const Value& value) const;

    // Whole value into *out; TooLarge when it exceeds maxSize.
    Status ReadValue(const Value& value, std::vector<uint8_t>* out,
                     uint64_t maxSize = kDefaultMaxRead) const;
    // Exactly out.size() bytes from `offsetInValue`; InvalidArgument when the range passes the
    // value's end.
    Status ReadRange(const Value& value, uint64_t offsetInValue, std::span<uint8_t> out) const;

    // ---- names ----
    // Property / type ID for a global name, kNoId when the container does not declare it.
    PropertyId FindProperty(std::string_view name) const;
    TypeId FindType(std::string_view name) const;
    // Global name of a property / type ID (without the NUL), empty when unnamed.
    std::string_view PropertyName(PropertyId id) const;
    std::string_view TypeName(TypeId id) const;
    size_t NameCount() const { return names_.size(); }

    // ---- references ----
    // An object reference value: the 4-byte key (container byte order) resolved through the
    // value's reference list when it names the key, else taken as the object ID itself.
    Status ReadObjectRef(const Value& value, ObjectId* out) const;
    // An array of references: a 16-bit count in `countOrder` (the OMF byte order), then the
    // keys, each resolved as in ReadObjectRef. BadFile when the value is shorter than its count.
    Status ReadObjectRefArray(const Value& value, ByteOrder countOrder,
                              std::vector<ObjectId>* out) const;
    // Objects whose only property is the reference-list property.
    bool IsReferenceList(ObjectId id) const;
    size_t ReferenceListCount() const { return referenceListCount_; }
    Status ReadReferenceList(ObjectId list, std::vector<ReferenceEntry>* out) const;

  private:
    struct NameEntry {
        uint32_t id;
        bool isType;
        std::string name;
    };
    ContainerReader() = default;
    Status Parse();
    Status ParseToc();
    // The index into objects_ of an object ID.
    bool IndexOf(ObjectId id, uint32_t* index) const;
    void IndexDensely();
    void CollectNames();
    ObjectId Resolve(ObjectId list, uint32_t key) const;

    std::unique_ptr<ByteSource> source_;
    LabelInfo label_;
    std::vector<ObjectId> objects_;
    // Objects are found by binary search while their IDs ascend in the TOC (as writers list
    // them); a TOC that lists them otherwise gets a hash map, ID -> index into objects_.
    bool objectsAscending_ = true;
    std::unordered_map<ObjectId, uint32_t> objectIndex_;
    // Index + 1 (0: no such object) of the IDs from denseBase_ on, when they are dense.
    ObjectId denseBase_ = 0;
    std::vector<uint32_t> denseIndex_;
    std::vector<uint32_t> valueBegin_; // per object: first index into values_
    std::vector<Value> values_;        // grouped by object, TOC order
    std::vector<Segment> segments_;
    std::vector<NameEntry> names_;
    std::unordered_map<std::string_view, uint32_t> propertyByName_;
    std::unordered_map<std::string_view, uint32_t> typeByName_;
    std::unordered_map<uint32_t, uint32_t> nameById_; // ID -> index into names_
    size_t referenceListCount_ = 0;
    // Reference lists loaded on first use, sorted by key: per object index the position in
    // listEntries_ of a header entry whose key is the entry count, followed by the entries.
    static constexpr uint32_t kListNotLoaded = 0xFFFFFFFFu;
    mutable std::vector<uint32_t> listAt_;
    mutable std::vector<ReferenceEntry> listEntries_;
};

} // namespace bento
