#include "omfread/container_view.h"

#include <cstdio>
#include <vector>

#include "omfread/json_text.h"
#include "omfread/omf_values.h"

namespace omfread {

namespace {

using nlohmann::json;

// Names of the predefined container properties and types this view meets in OMF files.
const char* PredefinedName(uint32_t id) {
    switch (id) {
    case 2:
        return "(TOC seed)";
    case 3:
        return "(TOC min seed)";
    case 4:
        return "(TOC object)";
    case 5:
        return "(container extent)";
    case 6:
        return "(deleted objects)";
    case 19:
        return "(TOC type)";
    case 21:
        return "(7-bit ASCII)";
    case 22:
        return "(8-bit ASCII)";
    case 23:
        return "(global type name)";
    case 24:
        return "(global property name)";
    case 31:
        return "(object references)";
    case 32:
        return "(reference data)";
    default:
        return nullptr;
    }
}

std::string PropertyLabel(const bento::ContainerReader& r, uint32_t id) {
    const std::string_view name = r.PropertyName(id);
    if (!name.empty())
        return std::string(name);
    if (const char* p = PredefinedName(id))
        return p;
    return '#' + std::to_string(id); // a char: GCC 12 -O3 warns falsely on "#" + std::string
}

std::string TypeLabel(const bento::ContainerReader& r, uint32_t id) {
    const std::string_view name = r.TypeName(id);
    if (!name.empty())
        return std::string(name);
    if (const char* p = PredefinedName(id))
        return p;
    return '#' + std::to_string(id);
}

// A short value of an object (class ID or global name), read only when it is small.
std::string SmallText(const bento::ContainerReader& r, const bento::Value& v) {
    std::vector<uint8_t> bytes;
    if (v.size > 256 || r.ReadValue(v, &bytes, 256) != bento::Status::Ok)
        return {};
    return DecodeString(bytes);
}

json ValueJson(const bento::ContainerReader& r, const bento::Value& v) {
    json j{{"property", PropertyLabel(r, v.property)},
           {"propertyId", v.property},
           {"type", TypeLabel(r, v.type)},
           {"typeId", v.type},
           {"size", v.size}};
    if (v.referenceList != bento::kNoId)
        j["referenceList"] = v.referenceList;
    json segs = json::array();
    for (const bento::Segment& s : r.Segments(v)) {
        if (s.immediate)
            segs.push_back(
                json{{"immediate", HexBytes(std::span<const uint8_t>(s.bytes, s.length))}});
        else
            segs.push_back(json{{"offset", s.offset}, {"length", s.length}});
    }
    j["segments"] = std::move(segs);
    return j;
}

// Class and global name of an object, when it has them.
void Identify(const bento::ContainerReader& r, bento::ObjectId id, std::string* cls,
              std::string* name) {
    const bento::PropertyId classProp = r.FindProperty("OMFI:OOBJ:ObjClass");
    for (const bento::Value& v : r.Values(id)) {
        if (classProp != bento::kNoId && v.property == classProp && v.size == 4)
            *cls = SmallText(r, v);
        else if (v.property == 23 || v.property == 24)
            *name = SmallText(r, v);
    }
}

// Decoded operands of an entry (IDs, offsets, lengths); immediates are shown as bytes instead.
int OperandCount(const bento::TocEntry& e) {
    switch (e.opcode) {
    case 0x01:
        return 3;
    case 0x02:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x19:
    case 0x1A:
        return 2;
    default:
        return e.operandSize > 0 ? 1 : 0;
    }
}

} // namespace

json ContainerToJson(const bento::ContainerReader& r, const ContainerViewOptions& options) {
    const bento::LabelInfo& l = r.Label();
    json doc;
    doc["label"] = json{{"byteOrder", l.order == bento::ByteOrder::Little ? "LE" : "BE"},
                        {"flags", l.flags},
                        {"blockSize", l.blockSize},
                        {"majorVersion", l.majorVersion},
                        {"minorVersion", l.minorVersion},
                        {"tocOffset", l.tocOffset},
                        {"tocSize", l.tocSize},
                        {"extended", l.extended},
                        {"fileSize", l.fileSize}};
    doc["counts"] = json{{"objects", r.Objects().size()},
                         {"names", r.NameCount()},
                         {"referenceLists", r.ReferenceListCount()}};
    json objects = json::array();
    for (const bento::ObjectId id : r.Objects()) {
        json o{{"id", id}};
        std::string cls, name;
        Identify(r, id, &cls, &name);
        if (!cls.empty())
            o["class"] = cls;
        if (!name.empty())
            o["name"] = name;
        json values = json::array();
        for (const bento::Value& v : r.Values(id))
            values.push_back(ValueJson(r, v));
        o["values"] = std::move(values);
        objects.push_back(std::move(o));
    }
    doc["objects"] = std::move(objects);
    if (options.tocEntries) {
        std::vector<bento::TocEntry> entries;
        json toc = json::array();
        if (r.ReadTocEntries(&entries) == bento::Status::Ok) {
            for (const bento::TocEntry& e : entries) {
                json j{{"position", e.position},
                       {"opcode", e.opcode},
                       {"name", bento::ContainerReader::OpcodeName(e.opcode)}};
                json ops = json::array();
                const bool immediate = e.opcode >= 0x0A && e.opcode <= 0x0E;
                if (immediate)
                    j["immediate"] = HexBytes(std::span<const uint8_t>(e.immediate, 4));
                else
                    for (int i = 0; i < OperandCount(e); ++i)
                        ops.push_back(e.operand[i]);
                if (!ops.empty())
                    j["operands"] = std::move(ops);
                toc.push_back(std::move(j));
            }
        }
        doc["toc"] = std::move(toc);
    }
    MakeUtf8(doc);
    return doc;
}

std::string ContainerToText(const bento::ContainerReader& r, const ContainerViewOptions& options) {
    const json doc = ContainerToJson(r, options);
    std::string out;
    char buf[512];
    const json& l = doc["label"];
    std::snprintf(buf, sizeof buf,
                  "label: %s flags 0x%04X block %u version %u.%u toc @%llu +%llu file %llu%s\n",
                  l["byteOrder"].get<std::string>().c_str(), l["flags"].get<unsigned>(),
                  l["blockSize"].get<unsigned>(), l["majorVersion"].get<unsigned>(),
                  l["minorVersion"].get<unsigned>(),
                  static_cast<unsigned long long>(l["tocOffset"].get<uint64_t>()),
                  static_cast<unsigned long long>(l["tocSize"].get<uint64_t>()),
                  static_cast<unsigned long long>(l["fileSize"].get<uint64_t>()),
                  l["extended"].get<bool>() ? " (extended label)" : "");
    out += buf;
    const json& c = doc["counts"];
    std::snprintf(buf, sizeof buf, "objects %llu, names %llu, reference lists %llu\n",
                  static_cast<unsigned long long>(c["objects"].get<uint64_t>()),
                  static_cast<unsigned long long>(c["names"].get<uint64_t>()),
                  static_cast<unsigned long long>(c["referenceLists"].get<uint64_t>()));
    out += buf;
    for (const json& o : doc["objects"]) {
        std::snprintf(buf, sizeof buf, "object 0x%X", o["id"].get<unsigned>());
        out += buf;
        if (o.contains("class"))
            out += ' ' + o["class"].get<std::string>();
        if (o.contains("name"))
            out += " name \"" + o["name"].get<std::string>() + "\"";
        out += '\n';
        for (const json& v : o["values"]) {
            out += "  " + v["property"].get<std::string>() + " : " + v["type"].get<std::string>();
            std::snprintf(buf, sizeof buf, " size %llu",
                          static_cast<unsigned long long>(v["size"].get<uint64_t>()));
            out += buf;
            if (v.contains("referenceList")) {
                std::snprintf(buf, sizeof buf, " list 0x%X", v["referenceList"].get<unsigned>());
                out += buf;
            }
            for (const json& s : v["segments"]) {
                if (s.contains("immediate")) {
                    out += " imm " + s["immediate"].get<std::string>();
                } else {
                    std::snprintf(buf, sizeof buf, " @%llu+%llu",
                                  static_cast<unsigned long long>(s["offset"].get<uint64_t>()),
                                  static_cast<unsigned long long>(s["length"].get<uint64_t>()));
                    out += buf;
                }
            }
            out += '\n';
        }
    }
    if (doc.contains("toc")) {
        for (const json& e : doc["toc"]) {
            std::snprintf(buf, sizeof buf, "toc %06llX %02X %s",
                          static_cast<unsigned long long>(e["position"].get<uint64_t>()),
                          e["opcode"].get<unsigned>(), e["name"].get<std::string>().c_str());
            out += buf;
            if (e.contains("immediate"))
                out += " " + e["immediate"].get<std::string>();
            for (const json& op : e.value("operands", json::array())) {
                std::snprintf(buf, sizeof buf, " 0x%llX",
                              static_cast<unsigned long long>(op.get<uint64_t>()));
                out += buf;
            }
            out += '\n';
        }
    }
    return out;
}

} // namespace omfread
