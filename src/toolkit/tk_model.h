// The in-memory side of an OMF file being built.
//
// Every property value is handed to the container writer as soon as the toolkit sets it (so the
// data area fills in the order values are set, and reference lists take their IDs when a reference
// is first stored, as in the reference toolkit's files). The model keeps only what later calls
// read back or change: each object's class, container ID, data kind and length, the mob, track,
// source-clip and descriptor records, and the members of every object-reference array, which are
// written once, at close. Objects live in fixed-size chunks, so handles stay valid while the file
// is open and can be checked without being dereferenced.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bento/container_writer.h"
#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_classes.h"
#include "toolkit/tk_names.h"

namespace omfx::tk {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// Entries an OMF object-reference array can hold (its count is 16 bits).
constexpr size_t kMaxArrayItems = 0xFFFF;

// Entries the toolkit lets an array (other than a sequence's components) take: kMaxArrayItems,
// unless a test lowered it to reach the limit with a small session.
size_t ArrayLimit();
// Lowers the array limit for tests; 0 (or anything above kMaxArrayItems) restores it.
void SetArrayLimitForTesting(size_t limit);

} // namespace omfx::tk

// One OMF object. 24 bytes; what `aux` names depends on the class (see omfFile).
struct omfObject {
    omfx::tk::Cls cls;
    uint8_t flags;
    uint16_t spare;
    uint32_t bentoId;
    uint32_t kind;  // components and control points: index of their DDEF, else kNone
    uint32_t aux;   // class record: array, mob, track, source, descriptor or target index
    int64_t length; // components: length; control points: packed time
};

namespace omfx::tk {

// Object flags.
constexpr uint8_t kFlagSoundKind = 1; // a DDEF of a sound data kind

// Chunked object storage with stable addresses and handle checks that never dereference.
class ObjectStore {
  public:
    // A new object; kNone when memory runs out.
    uint32_t Add(Cls cls, uint32_t bentoId);
    omfObject& At(uint32_t index) { return chunks_[index >> kChunkBits][index & kChunkMask]; }
    const omfObject& At(uint32_t index) const {
        return chunks_[index >> kChunkBits][index & kChunkMask];
    }
    omfObject* Handle(uint32_t index) { return &At(index); }
    // The index of a handle made by this store; false for any other pointer.
    bool Resolve(const omfObject* handle, uint32_t* index) const;
    uint32_t size() const { return count_; }

  private:
    static constexpr uint32_t kChunkBits = 14;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr uint32_t kChunkMask = kChunkSize - 1;
    std::vector<std::unique_ptr<omfObject[]>> chunks_;
    std::vector<std::pair<uintptr_t, uint32_t>> byAddress_; // chunk base -> chunk number, sorted
    uint32_t count_ = 0;
};

// An object-reference array property whose members are written at close.
struct ArrayRec {
    uint32_t owner;
    P property;
    bool dirty;
    std::vector<uint32_t> items;
};

struct MobRec {
    omfUID_t id;
    uint32_t name; // index into omfFile::strings
    omfTimeStamp_t lastModified;
    omfTimeStamp_t created;
    uint32_t slots;      // array
    uint32_t descriptor; // source mobs: the media descriptor object
    uint32_t mediaData;  // file mobs with embedded media: the media data object
};

struct TrackRec {
    omfRational_t editRate;
    uint32_t mob;
    uint32_t segment;
    uint32_t trackDesc;
    uint32_t trackID;
    uint32_t name; // index into omfFile::strings, kNone without a name
    int64_t origin;
};

struct SourceRec {
    omfUID_t id;
    uint32_t trackID;
    int64_t start;
};

struct DescRec {
    omfRational_t sampleRate;
    int64_t length;
    uint32_t locators; // array, kNone until the first locator
};

struct UidKey {
    uint32_t prefix, major, minor;
    bool operator==(const UidKey&) const = default;
};
struct UidHash {
    size_t operator()(const UidKey& k) const {
        uint64_t h = (uint64_t{k.prefix} * 0x9E3779B97F4A7C15ull) ^ (uint64_t{k.major} << 21) ^
                     (uint64_t{k.minor} * 0xC2B2AE3D27D4EB4Full);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};
inline UidKey KeyOf(const omfUID_t& id) {
    return {id.prefix, id.major, id.minor};
}

} // namespace omfx::tk

struct omfSession {
    std::string companyName;
    std::string productName;
    std::string productVersionString;
    std::string platform;
    int32_t productID = 0;
    omfProductVersion_t productVersion{};
    bool mediaInitialised = false;
    std::vector<omfFile*> files;
};

// An iterator over a mob's tracks.
struct omfIterator {
    omfFile* file;
    uint32_t mob;      // kNone before the first call
    uint32_t position; // next slot to look at
    bool searchDone;   // a by-ID search has returned its track
};

// Embedded audio media being written.
struct omfMedia {
    omfFile* file;
    bool wave; // RIFF/WAVE stream instead of AIFF-C
    uint16_t channels;
    uint16_t sampleBits;
    uint32_t bytesPerSample;
    uint32_t fileMob;
    uint32_t descriptor;
    uint32_t mediaData;
    bento::StreamId stream;
    uint64_t frames;
    uint64_t sampleBytes;
    std::vector<uint32_t> clips; // the source clips whose length is the media length
    std::vector<uint8_t> scratch;
};

struct omfFile {
    omfSession* session = nullptr;
    std::string path;
    bool onDisk = false;    // written to `path` (not through a test sink)
    uint64_t sizeLimit = 0; // largest file the container writer accepts
    std::unique_ptr<bento::ContainerWriter> writer;
    omfx::tk::ObjectStore objects;

    std::vector<omfx::tk::ArrayRec> arrays;
    std::vector<omfx::tk::MobRec> mobs;
    std::vector<omfx::tk::TrackRec> tracks;
    std::vector<omfx::tk::SourceRec> sources;
    std::vector<omfx::tk::DescRec> descriptors;
    std::vector<std::string> strings;

    std::unordered_map<omfx::tk::UidKey, uint32_t, omfx::tk::UidHash> mobById;
    std::unordered_map<uint64_t, uint32_t> trackByMobAndID; // (mob << 32 | track ID) -> MSLT
    std::unordered_map<std::string, uint32_t> dataKinds;    // name -> DDEF
    std::unordered_map<std::string, uint32_t> effectDefs;   // effect ID -> EDEF
    std::unordered_map<uint32_t, uint32_t> userAttributes;  // object -> its ATTR

    uint32_t head = omfx::tk::kNone;
    // Standard data kinds the toolkit itself needs.
    uint32_t kindRational = omfx::tk::kNone;
    uint32_t kindInt32 = omfx::tk::kNone;
    uint32_t kindUInt32 = omfx::tk::kNone;
    uint32_t kindInt16 = omfx::tk::kNone;
    uint32_t kindUInt16 = omfx::tk::kNone;
    uint32_t kindSound = omfx::tk::kNone;
    uint32_t kindTimecode = omfx::tk::kNone;
    uint32_t headDefinitions = omfx::tk::kNone; // arrays of the header
    uint32_t headMobs = omfx::tk::kNone;
    uint32_t headPrimaryMobs = omfx::tk::kNone;
    uint32_t headMediaData = omfx::tk::kNone;
    uint32_t headIdentifications = omfx::tk::kNone;
    omfTimeStamp_t lastModified{};

    bento::PropertyId propertyIds[static_cast<size_t>(omfx::tk::P::Count)] = {};
    bento::TypeId typeIds[static_cast<size_t>(omfx::tk::T::Count)] = {};

    omfErr_t registeredError = OM_ERR_NONE; // the last status given to omfRegErr
    omfErr_t writerError = OM_ERR_NONE;     // the first failure of the container writer

    std::unordered_map<omfIterator*, std::unique_ptr<omfIterator>> iterators;
    std::unordered_map<omfcSimpleTrack*, std::unique_ptr<omfcSimpleTrack>> trackContexts;
    std::unique_ptr<omfMedia> media; // the media being written, if any
};

namespace omfx::tk {

// Handles alive in the process, so that a call can refuse a stale or foreign pointer without
// dereferencing it.
struct HandleRegistry {
    std::unordered_set<omfSession*> sessions;
    std::unordered_set<omfFile*> files;
    std::unordered_set<omfIterator*> iterators;
    std::unordered_set<omfMedia*> media;
    std::unordered_set<omfcSimpleTrack*> trackContexts;
};
HandleRegistry& Handles();

// ---- handle checks ----
// The open file behind a handle, or null.
omfFile* FileOf(omfHdl_t handle);
// The index of an object of `file`: OM_ERR_NULLOBJECT for null, OM_ERR_INVALID_OBJ for a pointer
// that is not one of the file's objects.
omfErr_t IndexOf(omfFile& file, const omfObject* handle, uint32_t* index);
// As IndexOf, and the object must be of class `base` or derived from it (else OM_ERR_INVALID_OBJ).
omfErr_t IndexOf(omfFile& file, const omfObject* handle, Cls base, uint32_t* index);
// A data kind argument: a DDEF of the file (else OM_ERR_INVALID_DATAKIND).
omfErr_t DataKindOf(omfFile& file, const omfObject* handle, uint32_t* index);
// The first arguments of most calls: the open file behind `handle` (else OM_ERR_BAD_FHDL) in *file,
// and the index of `object` in it, checked as IndexOf checks it.
omfErr_t Resolve(omfHdl_t handle, const omfObject* object, omfFile** file, uint32_t* index);
omfErr_t Resolve(omfHdl_t handle, const omfObject* object, Cls base, omfFile** file,
                 uint32_t* index);

// ---- writing through to the container ----
omfErr_t FromBento(bento::Status status);
bento::PropertyId PropertyId(omfFile& file, P p);
bento::TypeId TypeId(omfFile& file, T t);
// A new object of `cls` with its class property set; kNone with *status on failure.
uint32_t NewObject(omfFile& file, Cls cls, omfErr_t* status);
omfErr_t SetBytes(omfFile& file, uint32_t object, P p, T t, std::span<const uint8_t> bytes);
// Text (String, UniqueName) goes to the data area however short it is, never immediate in the
// TOC: some importers read string values only from there, and would lose a name like "VO".
omfErr_t SetString(omfFile& file, uint32_t object, P p, T t, const char* text);
omfErr_t SetU8(omfFile& file, uint32_t object, P p, T t, uint8_t v);
omfErr_t SetU16(omfFile& file, uint32_t object, P p, T t, uint16_t v);
omfErr_t SetU32(omfFile& file, uint32_t object, P p, T t, uint32_t v);
omfErr_t SetBool(omfFile& file, uint32_t object, P p, bool v);
// Length32 when the value fits 32 bits, else Length64; negative lengths are refused.
omfErr_t SetLength(omfFile& file, uint32_t object, P p, int64_t v);
// Position32 when the value fits 32 bits, else Position64.
omfErr_t SetPosition(omfFile& file, uint32_t object, P p, int64_t v);
omfErr_t SetRational(omfFile& file, uint32_t object, P p, omfRational_t v);
omfErr_t SetUID(omfFile& file, uint32_t object, P p, const omfUID_t& v);
omfErr_t SetTimeStamp(omfFile& file, uint32_t object, P p, const omfTimeStamp_t& v);
omfErr_t SetRef(omfFile& file, uint32_t object, P p, uint32_t target);
// Starts an array property (written empty now, with its members at close); *array receives it.
omfErr_t StartArray(omfFile& file, uint32_t owner, P p, uint32_t* array);
// Room for one more member (OM_ERR_TOO_MANY when full).
omfErr_t ArrayHasRoom(const omfFile& file, uint32_t array);
void ArrayAppend(omfFile& file, uint32_t array, uint32_t item);
// ArrayHasRoom, then ArrayAppend.
omfErr_t ArrayAdd(omfFile& file, uint32_t array, uint32_t item);

// Copies `text` into buf[0..size), always terminated when size > 0.
void CopyBounded(const char* text, char* buf, size_t size);
// A new string kept for later reads; its index.
uint32_t KeepString(omfFile& file, const char* text);
inline const char* KeptString(const omfFile& file, uint32_t index) {
    return index == kNone ? "" : file.strings[index].c_str();
}

// Rational arithmetic helpers.
bool ValidRate(omfRational_t rate);
// Packs a control point time into a component length field and back.
int64_t PackTime(omfRational_t time);
omfRational_t UnpackTime(int64_t packed);
// -1, 0, 1 as a < b, a == b, a > b (denominators non-zero).
int CompareRationals(omfRational_t a, omfRational_t b);

} // namespace omfx::tk
