// Read-only OMF 2 object view over a Bento container: the header, objects by class, typed
// property access by OMF property name, the class hierarchy, mob lookup by MobID and streaming
// access to embedded media. Meant for tools and tests (omfdump, checks of written files).
//
// Robustness: any file the container reader accepts can be opened. Accessors never throw and
// never read outside a value; a property that is absent, has the wrong size or names an object
// that does not exist reads as "nothing" (nullopt / an invalid Object). Walks over the object
// graph (see omf_json.h) bound their depth and report cycles.
//
//   std::string error;
//   auto file = omfread::OmfFile::Open("a.omf", &error);
//   if (!file) { puts(error.c_str()); return 1; }
//   for (const omfread::Object& mob : file->Mobs())
//       printf("%s %s\n", std::string(mob.ClassId()).c_str(),
//              mob.GetString("OMFI:MOBJ:Name").value_or("").c_str());
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bento/container_reader.h"
#include "omfread/class_hierarchy.h"
#include "omfread/omf_values.h"

namespace omfread {

class OmfFile;

// Where a value lives: its size, how many pieces it is stored in, and the file offset of its
// first byte when it is one contiguous piece in the data area.
struct ValueExtent {
    uint64_t size = 0;
    uint32_t segments = 0;
    bool immediate = false;             // held in the TOC (4 bytes or less)
    std::optional<uint64_t> fileOffset; // set when stored as one data-area segment
};

// A lightweight handle to one object of an open OmfFile (valid while the file lives).
// A default-constructed or failed lookup gives an invalid handle; every accessor on it reads
// as absent.
class Object {
  public:
    Object() = default;
    Object(const OmfFile* file, bento::ObjectId id) : file_(file), id_(id) {}

    bool valid() const { return file_ != nullptr; }
    explicit operator bool() const { return valid(); }
    bento::ObjectId id() const { return id_; }
    const OmfFile* file() const { return file_; }
    friend bool operator==(const Object& a, const Object& b) {
        return a.file_ == b.file_ && a.id_ == b.id_;
    }

    // The four-character class ("" when the object has no class property).
    std::string_view ClassId() const;
    // True when the object's class is `ancestor` or derives from it.
    bool IsA(std::string_view ancestor) const;

    // ---- raw access ----
    // The stored value of a property (by global name), or null.
    const bento::Value* Find(std::string_view property) const;
    bool Has(std::string_view property) const { return Find(property) != nullptr; }
    // Global type name of a property's value ("" when absent).
    std::string_view TypeName(std::string_view property) const;
    // The values of the object in file order.
    std::span<const bento::Value> Values() const;

    // ---- typed access: nullopt when absent or when the stored bytes do not fit the type ----
    // Any integer-like type (Int/UInt 8-64, Length32/64, Position32/64, ArgIDType, AttrKind,
    // the 16-bit enumerations ...), decoded by its stored size; signedness from the type.
    std::optional<int64_t> GetInt(std::string_view property) const;
    std::optional<bool> GetBool(std::string_view property) const;
    // omfi:String / omfi:UniqueName up to the first NUL.
    std::optional<std::string> GetString(std::string_view property) const;
    std::optional<Rational> GetRational(std::string_view property) const;
    std::optional<MobId> GetMobId(std::string_view property) const;
    std::optional<TimeStamp> GetTimeStamp(std::string_view property) const;
    std::optional<VersionType> GetVersion(std::string_view property) const;
    std::optional<ProductVersion> GetProductVersion(std::string_view property) const;
    std::optional<std::string> GetClassIdValue(std::string_view property) const;
    // Int32Array / Int64Array / Position32Array / Position64Array elements.
    std::optional<std::vector<int64_t>> GetIntArray(std::string_view property) const;
    // The whole value; nullopt when absent or larger than maxSize.
    std::optional<std::vector<uint8_t>> GetBytes(std::string_view property,
                                                 uint64_t maxSize = 1u << 20) const;

    // ---- references ----
    // The stored target ID of an ObjRef (whether or not that object exists).
    std::optional<bento::ObjectId> GetRefId(std::string_view property) const;
    // The stored target IDs of an ObjRefArray, in array order.
    std::optional<std::vector<bento::ObjectId>> GetRefIds(std::string_view property) const;
    // The target when it exists in the file, else an invalid handle.
    Object GetRef(std::string_view property) const;
    // Existing targets in array order (targets that do not exist are skipped).
    std::vector<Object> GetRefArray(std::string_view property) const;

    // ---- large values (media) ----
    std::optional<ValueExtent> Extent(std::string_view property) const;
    // Fills `out` from `offset` within the value. False when absent or out of range.
    bool ReadRange(std::string_view property, uint64_t offset, std::span<uint8_t> out) const;

  private:
    const OmfFile* file_ = nullptr;
    bento::ObjectId id_ = bento::kNoId;
};

// One embedded media object (HEAD:MediaData entry) and its payload value.
struct MediaDataInfo {
    Object object;              // the MDAT (AIFC, WAVE, TIFF, ...)
    std::optional<MobId> mobId; // OMFI:MDAT:MobID
    Object mob;                 // the source mob with that MobID (invalid when none)
    std::string dataProperty;   // name of the payload property (first DataValue property)
    ValueExtent extent;         // where the payload is
};

class OmfFile {
  public:
    // Opens a file. On failure returns null and sets *error to a one-line reason, e.g.
    // "OMF 1 file (Bento 1.0d4 container); only OMF 2 files are read".
    static std::unique_ptr<OmfFile> Open(const char* utf8Path, std::string* error);
    static std::unique_ptr<OmfFile> OpenMemory(std::span<const uint8_t> bytes, std::string* error);
    static std::unique_ptr<OmfFile> FromContainer(std::unique_ptr<bento::ContainerReader> reader,
                                                  std::string* error);
    // The reason for a container status, as Open reports it.
    static std::string DescribeOpenFailure(bento::Status status);

    const bento::ContainerReader& container() const { return *reader_; }
    // Byte order of OMF values ('II' = little, 'MM' = big).
    bento::ByteOrder byteOrder() const { return order_; }
    VersionType version() const { return version_; }
    const ClassHierarchy& classes() const { return classes_; }

    // The header (object 1) and its object lists, in stored order. Entries naming objects that
    // do not exist are left out (and listed in problems()).
    Object Header() const { return Object(this, bento::kTocObject); }
    const std::vector<Object>& Identifications() const { return identifications_; }
    // HEAD:Mobs; when a file has no such list, every mob object in file order.
    const std::vector<Object>& Mobs() const { return mobs_; }
    const std::vector<Object>& PrimaryMobs() const { return primaryMobs_; }
    const std::vector<Object>& DefinitionObjects() const { return definitions_; }
    const std::vector<Object>& ClassDictionary() const { return classDictionary_; }
    const std::vector<MediaDataInfo>& MediaData() const { return mediaData_; }

    // Any object of the container by ID (invalid when the file has no such object).
    Object Get(bento::ObjectId id) const;
    // OMF objects (those with a class) whose class is `cls` or derives from it, in file order.
    std::vector<Object> ObjectsOfClass(std::string_view cls) const;
    // The four-character class of an object ("" when none).
    std::string_view ClassOf(bento::ObjectId id) const;

    // Mob lookup over every mob object of the file (hashed). Duplicated MobIDs are kept: Find
    // returns the first in file order, FindAll all of them.
    Object FindMob(const MobId& id) const;
    std::vector<Object> FindAllMobs(const MobId& id) const;
    // The media data entry whose MDAT:MobID equals `id`, or null.
    const MediaDataInfo* FindMediaData(const MobId& id) const;
    // Reads part of a media payload (never the whole stream unless asked for it).
    bool ReadMedia(const MediaDataInfo& media, uint64_t offset, std::span<uint8_t> out) const;

    // Irregularities found while opening (dangling header references, missing lists ...).
    const std::vector<std::string>& problems() const { return problems_; }

    // Property ID for a global name (kNoId when the file does not declare it).
    bento::PropertyId PropertyIdOf(std::string_view name) const {
        return reader_->FindProperty(name);
    }

  private:
    explicit OmfFile(std::unique_ptr<bento::ContainerReader> reader);
    bool Index(std::string* error);
    std::vector<Object> HeaderList(std::string_view property);
    void IndexMediaData();

    std::unique_ptr<bento::ContainerReader> reader_;
    bento::ByteOrder order_ = bento::ByteOrder::Little;
    VersionType version_;
    ClassHierarchy classes_;
    // The class of every object that has one, sorted by ID.
    struct ClassEntry {
        bento::ObjectId id;
        char cls[4];
    };
    std::vector<ClassEntry> classOf_;
    std::vector<bento::ObjectId> classed_; // objects with a class, in file order
    std::unordered_map<MobId, std::vector<bento::ObjectId>, MobIdHash> mobIndex_;
    std::vector<Object> identifications_, mobs_, primaryMobs_, definitions_, classDictionary_;
    std::vector<MediaDataInfo> mediaData_;
    std::vector<std::string> problems_;
};

} // namespace omfread
