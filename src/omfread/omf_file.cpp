/*
 * Presents a Bento container as an OMF 2 file. OmfFile opens the container, checks the header
 * object and indexes it; Object pairs an OmfFile pointer with an object id and gives typed access
 * to that object's properties. Index must succeed before any lookup. It fixes the byte order,
 * builds the sorted class table, the class hierarchy, the MobID index, the header lists and the
 * media data records, and it collects non-fatal issues in problems_. Each Object getter finds the
 * value, reads at most a size limit of bytes, decodes them in the file's byte order, and returns
 * nullopt on any failure.
 */
#include "omfread/omf_file.h"

#include <algorithm>

#include <cstdio>

namespace omfread {

namespace {

// Property read from every object during Index to learn its four-byte class.
constexpr std::string_view kObjClass = "OMFI:OOBJ:ObjClass";

// Values the object view decodes for typed access are small; anything bigger is not one.
constexpr uint64_t kMaxTypedValue = 1u << 20;

// Uppercase hex with no padding, so id 26 prints as 0x1A.
std::string Hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

} // namespace

// ---------------------------------------------------------------- Object

std::string_view Object::ClassId() const {
    // A default Object has no file, so it has no class and yields an empty view.
    return file_ ? file_->ClassOf(id_) : std::string_view{};
}

bool Object::IsA(std::string_view ancestor) const {
    const std::string_view cls = ClassId();
    return !cls.empty() && file_->classes().IsA(cls, ancestor);
}

const bento::Value* Object::Find(std::string_view property) const {
    if (!file_)
        return nullptr;
    // Property names are turned into ids through the file; a name the container never uses gives
    // kNoId and so no value.
    const bento::PropertyId pid = file_->PropertyIdOf(property);
    if (pid == bento::kNoId)
        return nullptr;
    return file_->container().Find(id_, pid);
}

std::string_view Object::TypeName(std::string_view property) const {
    const bento::Value* v = Find(property);
    return v ? file_->container().TypeName(v->type) : std::string_view{};
}

std::span<const bento::Value> Object::Values() const {
    return file_ ? file_->container().Values(id_) : std::span<const bento::Value>{};
}

std::optional<std::vector<uint8_t>> Object::GetBytes(std::string_view property,
                                                     uint64_t maxSize) const {
    const bento::Value* v = Find(property);
    // The size is checked before anything is read, so an oversized value is refused without
    // touching its bytes; ReadValue also gets maxSize as a bound.
    if (!v || v->size > maxSize)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    if (file_->container().ReadValue(*v, &bytes, maxSize) != bento::Status::Ok)
        return std::nullopt;
    return bytes;
}

std::optional<int64_t> Object::GetInt(std::string_view property) const {
    const bento::Value* v = Find(property);
    if (!v)
        return std::nullopt;
    // Only integer-like kinds are decoded, and the kind comes from the value's stored type name.
    const TypeKind kind = KindOfType(file_->container().TypeName(v->type));
    if (kind != TypeKind::Signed && kind != TypeKind::Unsigned && kind != TypeKind::Boolean)
        return std::nullopt;
    // At most 8 bytes are read, so a wider value yields nullopt.
    const auto bytes = GetBytes(property, 8);
    if (!bytes)
        return std::nullopt;
    if (kind == TypeKind::Signed)
        return DecodeSigned(*bytes, file_->byteOrder());
    // Unsigned and Boolean kinds go through the unsigned decoder, and the result is converted to
    // int64_t.
    const auto u = DecodeUnsigned(*bytes, file_->byteOrder());
    if (!u)
        return std::nullopt;
    return static_cast<int64_t>(*u);
}

std::optional<bool> Object::GetBool(std::string_view property) const {
    const auto bytes = GetBytes(property, 8);
    return bytes ? DecodeBoolean(*bytes) : std::nullopt;
}

std::optional<std::string> Object::GetString(std::string_view property) const {
    const auto bytes = GetBytes(property, kMaxTypedValue);
    if (!bytes)
        return std::nullopt;
    return DecodeString(*bytes);
}

std::optional<Rational> Object::GetRational(std::string_view property) const {
    const auto bytes = GetBytes(property, 8);
    return bytes ? DecodeRational(*bytes, file_->byteOrder()) : std::nullopt;
}

std::optional<MobId> Object::GetMobId(std::string_view property) const {
    const auto bytes = GetBytes(property, 12);
    return bytes ? DecodeMobId(*bytes, file_->byteOrder()) : std::nullopt;
}

std::optional<TimeStamp> Object::GetTimeStamp(std::string_view property) const {
    const auto bytes = GetBytes(property, 8);
    return bytes ? DecodeTimeStamp(*bytes, file_->byteOrder()) : std::nullopt;
}

std::optional<VersionType> Object::GetVersion(std::string_view property) const {
    const auto bytes = GetBytes(property, 2);
    return bytes ? DecodeVersion(*bytes) : std::nullopt;
}

std::optional<ProductVersion> Object::GetProductVersion(std::string_view property) const {
    const auto bytes = GetBytes(property, 10);
    return bytes ? DecodeProductVersion(*bytes, file_->byteOrder()) : std::nullopt;
}

std::optional<std::string> Object::GetClassIdValue(std::string_view property) const {
    const auto bytes = GetBytes(property, 4);
    return bytes ? DecodeClassId(*bytes) : std::nullopt;
}

std::optional<std::vector<int64_t>> Object::GetIntArray(std::string_view property) const {
    const bento::Value* v = Find(property);
    if (!v)
        return std::nullopt;
    const std::string_view type = file_->container().TypeName(v->type);
    // The element size is derived from the array type name; zero means the type is not an integer
    // array.
    const size_t element = ArrayElementSize(type);
    if (element == 0)
        return std::nullopt;
    const auto bytes = GetBytes(property, kMaxTypedValue);
    if (!bytes)
        return std::nullopt;
    // The counted flag tells DecodeIntArray whether the type is of the CountedArray kind.
    return DecodeIntArray(*bytes, element, KindOfType(type) == TypeKind::CountedArray,
                          file_->byteOrder());
}

std::optional<bento::ObjectId> Object::GetRefId(std::string_view property) const {
    const bento::Value* v = Find(property);
    bento::ObjectId id = bento::kNoId;
    if (!v || file_->container().ReadObjectRef(*v, &id) != bento::Status::Ok)
        return std::nullopt;
    return id;
}

std::optional<std::vector<bento::ObjectId>> Object::GetRefIds(std::string_view property) const {
    const bento::Value* v = Find(property);
    std::vector<bento::ObjectId> ids;
    if (!v || v->size > kMaxTypedValue ||
        file_->container().ReadObjectRefArray(*v, file_->byteOrder(), &ids) != bento::Status::Ok)
        return std::nullopt;
    return ids;
}

Object Object::GetRef(std::string_view property) const {
    const auto id = GetRefId(property);
    // A reference to an object the container lacks yields an empty Object through Get.
    return id ? file_->Get(*id) : Object();
}

std::vector<Object> Object::GetRefArray(std::string_view property) const {
    std::vector<Object> out;
    if (const auto ids = GetRefIds(property)) {
        out.reserve(ids->size());
        // Ids naming no object are dropped silently, so the result can be shorter than the stored
        // array. HeaderList instead records each missing id as a problem.
        for (const bento::ObjectId id : *ids)
            if (const Object target = file_->Get(id))
                out.push_back(target);
    }
    return out;
}

std::optional<ValueExtent> Object::Extent(std::string_view property) const {
    const bento::Value* v = Find(property);
    if (!v)
        return std::nullopt;
    ValueExtent e;
    e.size = v->size;
    const auto segments = file_->container().Segments(*v);
    e.segments = static_cast<uint32_t>(segments.size());
    // The value counts as immediate only when it has at least one segment and every segment is
    // immediate; a value with no segments is not immediate.
    e.immediate = !segments.empty();
    for (const bento::Segment& s : segments)
        e.immediate = e.immediate && s.immediate;
    // fileOffset is set only for a value held in a single non-immediate segment; a value split
    // across segments has no one offset.
    if (segments.size() == 1 && !segments[0].immediate)
        e.fileOffset = segments[0].offset;
    return e;
}

bool Object::ReadRange(std::string_view property, uint64_t offset, std::span<uint8_t> out) const {
    const bento::Value* v = Find(property);
    return v && file_->container().ReadRange(*v, offset, out) == bento::Status::Ok;
}

// ---------------------------------------------------------------- OmfFile

OmfFile::OmfFile(std::unique_ptr<bento::ContainerReader> reader) : reader_(std::move(reader)) {}

// Turns each open failure status into a message; any other status falls back to the library's
// status text.
std::string OmfFile::DescribeOpenFailure(bento::Status status) {
    switch (status) {
    case bento::Status::NotBento:
        return "not an OMF file (no Bento container label at the end)";
    case bento::Status::Truncated:
        return "truncated file (the container label is missing)";
    case bento::Status::Unsupported:
        return "OMF 1 file (Bento 1.0d4 container); only OMF 2 files are read";
    case bento::Status::IoError:
        return "cannot read the file";
    case bento::Status::BadFile:
        return "damaged container (label or table of contents inconsistent)";
    default:
        return std::string("cannot open the container: ") + bento::StatusText(status);
    }
}

std::unique_ptr<OmfFile> OmfFile::Open(const char* utf8Path, std::string* error) {
    std::unique_ptr<bento::ContainerReader> reader;
    const bento::Status status = bento::ContainerReader::Open(utf8Path, &reader);
    if (status != bento::Status::Ok) {
        if (error)
            *error = DescribeOpenFailure(status);
        return nullptr;
    }
    return FromContainer(std::move(reader), error);
}

std::unique_ptr<OmfFile> OmfFile::OpenMemory(std::span<const uint8_t> bytes, std::string* error) {
    std::unique_ptr<bento::ContainerReader> reader;
    const bento::Status status = bento::ContainerReader::OpenMemory(bytes, &reader);
    if (status != bento::Status::Ok) {
        if (error)
            *error = DescribeOpenFailure(status);
        return nullptr;
    }
    return FromContainer(std::move(reader), error);
}

// Both open paths end here. A container that opens but fails indexing still gives nullptr, with
// the indexing reason placed in error.
std::unique_ptr<OmfFile> OmfFile::FromContainer(std::unique_ptr<bento::ContainerReader> reader,
                                                std::string* error) {
    if (!reader) {
        if (error)
            *error = "no container";
        return nullptr;
    }
    std::unique_ptr<OmfFile> file(new OmfFile(std::move(reader)));
    std::string why;
    if (!file->Index(&why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return file;
}

Object OmfFile::Get(bento::ObjectId id) const {
    // Objects are only made for ids the container holds; any other id gives an empty Object.
    return reader_->HasObject(id) ? Object(this, id) : Object();
}

std::string_view OmfFile::ClassOf(bento::ObjectId id) const {
    // Binary search works because Index sorts classOf_ by id after filling it.
    const auto it =
        std::lower_bound(classOf_.begin(), classOf_.end(), id,
                         [](const ClassEntry& e, bento::ObjectId k) { return e.id < k; });
    return it == classOf_.end() || it->id != id ? std::string_view{}
                                                : std::string_view(it->cls, sizeof it->cls);
}

std::vector<Object> OmfFile::ObjectsOfClass(std::string_view cls) const {
    std::vector<Object> out;
    // Only objects whose class was readable are scanned, in the order Index recorded them.
    for (const bento::ObjectId id : classed_)
        if (classes_.IsA(ClassOf(id), cls))
            out.emplace_back(this, id);
    return out;
}

Object OmfFile::FindMob(const MobId& id) const {
    const auto it = mobIndex_.find(id);
    // Several mobs can share a MobID; this returns the first one indexed, and FindAllMobs returns
    // them all.
    return it == mobIndex_.end() || it->second.empty() ? Object()
                                                       : Object(this, it->second.front());
}

std::vector<Object> OmfFile::FindAllMobs(const MobId& id) const {
    std::vector<Object> out;
    const auto it = mobIndex_.find(id);
    if (it != mobIndex_.end())
        for (const bento::ObjectId m : it->second)
            out.emplace_back(this, m);
    return out;
}

const MediaDataInfo* OmfFile::FindMediaData(const MobId& id) const {
    // Linear scan that returns the first media data record with a matching MobID; records without
    // a MobID never match.
    for (const MediaDataInfo& m : mediaData_)
        if (m.mobId && *m.mobId == id)
            return &m;
    return nullptr;
}

bool OmfFile::ReadMedia(const MediaDataInfo& media, uint64_t offset, std::span<uint8_t> out) const {
    // A record with no data value has an empty dataProperty and cannot be read.
    return !media.dataProperty.empty() && media.object.ReadRange(media.dataProperty, offset, out);
}

std::vector<Object> OmfFile::HeaderList(std::string_view property) {
    std::vector<Object> out;
    const Object head = Header();
    // An absent list yields an empty result without a problem; a present but unreadable list is
    // recorded as a problem.
    if (!head.Has(property))
        return out;
    const auto ids = head.GetRefIds(property);
    if (!ids) {
        problems_.push_back(std::string(property) + ": unreadable object reference array");
        return out;
    }
    for (const bento::ObjectId id : *ids) {
        if (reader_->HasObject(id))
            out.emplace_back(this, id);
        else
            problems_.push_back(std::string(property) + " names missing object " + Hex32(id));
    }
    return out;
}

void OmfFile::IndexMediaData() {
    for (const Object& mdat : HeaderList("OMFI:HEAD:MediaData")) {
        MediaDataInfo info;
        info.object = mdat;
        info.mobId = mdat.GetMobId("OMFI:MDAT:MobID");
        if (info.mobId) {
            info.mob = FindMob(*info.mobId);
            if (!info.mob)
                problems_.push_back("media data " + Hex32(mdat.id()) + " has no mob with MobID " +
                                    info.mobId->ToString());
        }
        // The payload is the first DataValue of the object, whatever its property is called.
        for (const bento::Value& v : mdat.Values()) {
            // The payload is chosen by its type kind being Bytes, not by the property's name.
            const TypeKind kind = KindOfType(reader_->TypeName(v.type));
            if (kind == TypeKind::Bytes) {
                info.dataProperty = std::string(reader_->PropertyName(v.property));
                info.extent = *mdat.Extent(info.dataProperty);
                break;
            }
        }
        if (info.dataProperty.empty())
            problems_.push_back("media data " + Hex32(mdat.id()) + " has no data value");
        // Records are kept even when they lack a MobID, a mob or a payload, so mediaData_ has one
        // entry per live object in the header list.
        mediaData_.push_back(std::move(info));
    }
}

bool OmfFile::Index(std::string* error) {
    const Object head = Header();
    // error is written without a null check; FromContainer always passes its own string. Without
    // kTocObject there is no header to examine, so indexing stops.
    if (!reader_->HasObject(bento::kTocObject)) {
        *error = "no OMF header (container object 1 is missing)";
        return false;
    }
    // OMF 1 files carry their class in OMFI:ObjID and no OMFI:HEAD:Version, even when they sit
    // in a 1.0d5 container; the stored version value is what tells the generations apart.
    const auto version = head.GetVersion("OMFI:HEAD:Version");
    // Failure causes are checked in order: OMF 1 markers first, then a Version value that exists
    // but does not decode, then a missing value.
    if (!version) {
        if (head.Has("OMFI:Version") || head.Has("OMFI:ObjID"))
            *error = "OMF 1 object model (no OMFI:HEAD:Version); only OMF 2 files are read";
        else if (head.Has("OMFI:HEAD:Version"))
            *error = "header version value is malformed";
        else
            *error = "not an OMF 2 file (the header has no OMFI:HEAD:Version)";
        return false;
    }
    version_ = *version;
    // Only the major version is checked; any minor version of 2 is accepted.
    if (version_.major != 2) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "unsupported OMF version %u.%u; only OMF 2 files are read",
                      version_.major, version_.minor);
        *error = buf;
        return false;
    }

    const auto order = head.GetBytes("OMFI:HEAD:ByteOrder", 2);
    // "MM" selects big-endian and "II" little-endian. Anything else falls back to the container
    // label's order and is only recorded as a problem.
    if (order && order->size() == 2 && (*order)[0] == 'M' && (*order)[1] == 'M')
        order_ = bento::ByteOrder::Big;
    else if (order && order->size() == 2 && (*order)[0] == 'I' && (*order)[1] == 'I')
        order_ = bento::ByteOrder::Little;
    else {
        order_ = reader_->Label().order;
        problems_.push_back("OMFI:HEAD:ByteOrder missing or unknown; using the container order");
    }

    // Classes of every object.
    const bento::PropertyId classProp = reader_->FindProperty(kObjClass);
    // When no object uses the class property, classOf_ stays empty and no object has a class.
    if (classProp != bento::kNoId) {
        for (const bento::ObjectId id : reader_->Objects()) {
            const bento::Value* v = reader_->Find(id, classProp);
            // Only four-byte class values are recorded; objects with other sizes are skipped
            // silently.
            if (!v || v->size != 4)
                continue;
            ClassEntry entry{id, {}};
            auto* bytes = reinterpret_cast<uint8_t*>(entry.cls);
            if (reader_->ReadRange(*v, 0, std::span<uint8_t>(bytes, 4)) != bento::Status::Ok)
                continue;
            classOf_.push_back(entry);
            // classed_ keeps container order, while classOf_ is sorted by id next for ClassOf's
            // binary search.
            classed_.push_back(id);
        }
        std::sort(classOf_.begin(), classOf_.end(),
                  [](const ClassEntry& a, const ClassEntry& b) { return a.id < b.id; });
    }
    // A header of the wrong class is recorded but does not stop indexing.
    if (ClassOf(bento::kTocObject) != "HEAD")
        problems_.push_back("object 1 is not of class HEAD");

    // Classes the file defines itself.
    for (const bento::ObjectId id : classed_) {
        // This pass needs ClassOf, so it runs after the sort. A definition is added only when both
        // the class and its parent's class can be read.
        if (ClassOf(id) != "CLSD")
            continue;
        const Object clsd(this, id);
        const auto cls = clsd.GetClassIdValue("OMFI:CLSD:Class");
        const Object parent = clsd.GetRef("OMFI:CLSD:ParentClass");
        const auto parentCls = parent ? parent.GetClassIdValue("OMFI:CLSD:Class") : std::nullopt;
        if (cls && parentCls)
            classes_.Define(*cls, *parentCls);
    }

    // IsA here relies on the hierarchy just defined, so objects whose class derives from MOBJ are
    // also indexed by MobID.
    for (const bento::ObjectId id : classed_) {
        const Object obj(this, id);
        if (!obj.IsA("MOBJ"))
            continue;
        if (const auto mobId = obj.GetMobId("OMFI:MOBJ:MobID"))
            mobIndex_[*mobId].push_back(id);
        else
            problems_.push_back("mob " + Hex32(id) + " has no readable MobID");
    }

    identifications_ = HeaderList("OMFI:HEAD:IdentificationList");
    definitions_ = HeaderList("OMFI:HEAD:DefinitionObjects");
    classDictionary_ = HeaderList("OMFI:HEAD:ClassDictionary");
    primaryMobs_ = HeaderList("OMFI:HEAD:PrimaryMobs");
    // Without a Mobs list, every object whose class is or derives from MOBJ stands in for it.
    if (head.Has("OMFI:HEAD:Mobs")) {
        mobs_ = HeaderList("OMFI:HEAD:Mobs");
    } else {
        problems_.push_back("header has no OMFI:HEAD:Mobs; listing every mob object instead");
        mobs_ = ObjectsOfClass("MOBJ");
    }
    // Runs last because it calls FindMob, which needs the completed mobIndex_.
    IndexMediaData();
    return true;
}

} // namespace omfread
