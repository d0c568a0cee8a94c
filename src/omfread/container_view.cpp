/*
 * Renders an opened Bento container as text or JSON. VisitContainer passes the label, the counts,
 * every object and, when asked, the TOC entries to a sink in that order. DocSink collects one json
 * document, while TextSink and JsonSink write each part to a stream as it arrives, so only one
 * object's output is built at a time. Objects are identified by their class and global-name
 * values. Properties and types are labelled by the reader's names, a built-in name, or "#id".
 */
#include "omfread/container_view.h"

#include <cstdio>
#include <ostream>
#include <sstream>
#include <vector>

#include "omfread/json_text.h"
#include "omfread/omf_values.h"

namespace omfread {

namespace {

using nlohmann::json;

// Names of the predefined container properties and types this view meets in OMF files.
const char* PredefinedName(uint32_t id) {
    // Only these ids have built-in names; any other gives null, and the caller falls back to the
    // number.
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
    // A name recorded in the container wins over the built-in one; with neither, id 57 shows as
    // "#57".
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
    // Values over 256 bytes are not read at all, and a failed read gives an empty string, which
    // callers treat as absent.
    if (v.size > 256 || r.ReadValue(v, &bytes, 256) != bento::Status::Ok)
        return {};
    return DecodeString(bytes);
}

json ValueJson(const bento::ContainerReader& r, const bento::Value& v) {
    // nlohmann's default json object keeps its keys sorted, so the order these keys are written in
    // does not matter.
    json j{{"property", PropertyLabel(r, v.property)},
           {"propertyId", v.property},
           {"type", TypeLabel(r, v.type)},
           {"typeId", v.type},
           {"size", v.size}};
    if (v.referenceList != bento::kNoId)
        j["referenceList"] = v.referenceList;
    json segs = json::array();
    for (const bento::Segment& s : r.Segments(v)) {
        // Immediate segments hold their bytes in the entry and are shown as hex; the others point
        // into the file by offset and length.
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
    // This is looked up once per object; when the container names no such property, no value is
    // taken as the class.
    const bento::PropertyId classProp = r.FindProperty("OMFI:OOBJ:ObjClass");
    for (const bento::Value& v : r.Values(id)) {
        // Class IDs are four characters, so only a 4-byte value of that property counts. Ids 23
        // and 24 are the global type and property names, and a later one overwrites an earlier
        // one.
        if (classProp != bento::kNoId && v.property == classProp && v.size == 4)
            *cls = SmallText(r, v);
        else if (v.property == 23 || v.property == 24)
            *name = SmallText(r, v);
    }
}

// Decoded operands of an entry (IDs, offsets, lengths); immediates are shown as bytes instead.
int OperandCount(const bento::TocEntry& e) {
    // Opcode 0x01 decodes three operands and the seven listed here decode two; any other shows one
    // when it has operand bytes and none otherwise.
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

json LabelJson(const bento::ContainerReader& r) {
    const bento::LabelInfo& l = r.Label();
    return json{{"byteOrder", l.order == bento::ByteOrder::Little ? "LE" : "BE"},
                {"flags", l.flags},
                {"blockSize", l.blockSize},
                {"majorVersion", l.majorVersion},
                {"minorVersion", l.minorVersion},
                {"tocOffset", l.tocOffset},
                {"tocSize", l.tocSize},
                {"extended", l.extended},
                {"fileSize", l.fileSize}};
}

json CountsJson(const bento::ContainerReader& r) {
    return json{{"objects", r.Objects().size()},
                {"names", r.NameCount()},
                {"referenceLists", r.ReferenceListCount()}};
}

json ObjectJson(const bento::ContainerReader& r, bento::ObjectId id) {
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
    // Class, name and labels are raw file bytes, and nlohmann's dump throws on invalid UTF-8 by
    // default; this pass runs before any sink dumps the object.
    MakeUtf8(o);
    return o;
}

json TocEntryJson(const bento::TocEntry& e) {
    json j{{"position", e.position},
           {"opcode", e.opcode},
           {"name", bento::ContainerReader::OpcodeName(e.opcode)}};
    json ops = json::array();
    // Opcodes 0x0A through 0x0E carry four immediate bytes, which are shown as hex in place of
    // operands.
    const bool immediate = e.opcode >= 0x0A && e.opcode <= 0x0E;
    if (immediate)
        j["immediate"] = HexBytes(std::span<const uint8_t>(e.immediate, 4));
    else
        for (int i = 0; i < OperandCount(e); ++i)
            ops.push_back(e.operand[i]);
    // An entry without operands gets no "operands" key; TocEntryText reads it with an empty
    // default.
    if (!ops.empty())
        j["operands"] = std::move(ops);
    return j;
}

// The parts of the view in document order: the label, the counts, each object (sink.Object(r,
// id)), each TOC entry (when asked for), one at a time, so that a large container is never
// held whole.
template <typename Sink>
void VisitContainer(const bento::ContainerReader& r, const ContainerViewOptions& options,
                    Sink&& sink) {
    // The label must come before the counts, because JsonSink keeps the label and writes it inside
    // Counts.
    sink.Label(LabelJson(r));
    sink.Counts(CountsJson(r));
    for (const bento::ObjectId id : r.Objects())
        sink.Object(r, id);
    if (options.tocEntries) {
        // The TOC array is opened before the entries are read, so a failed read still leaves an
        // empty "toc" part.
        sink.BeginToc();
        std::vector<bento::TocEntry> entries;
        if (r.ReadTocEntries(&entries) == bento::Status::Ok) {
            for (const bento::TocEntry& e : entries)
                sink.TocEntry(TocEntryJson(e));
        }
    }
}

std::string LabelText(const json& l) {
    char buf[512];
    // snprintf cuts a line that would overrun the buffer, so an overlong line is shortened rather
    // than written past the end.
    std::snprintf(buf, sizeof buf,
                  "label: %s flags 0x%04X block %u version %u.%u toc @%llu +%llu file %llu%s\n",
                  l["byteOrder"].get<std::string>().c_str(), l["flags"].get<unsigned>(),
                  l["blockSize"].get<unsigned>(), l["majorVersion"].get<unsigned>(),
                  l["minorVersion"].get<unsigned>(),
                  static_cast<unsigned long long>(l["tocOffset"].get<uint64_t>()),
                  static_cast<unsigned long long>(l["tocSize"].get<uint64_t>()),
                  static_cast<unsigned long long>(l["fileSize"].get<uint64_t>()),
                  l["extended"].get<bool>() ? " (extended label)" : "");
    return buf;
}

std::string CountsText(const json& c) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "objects %llu, names %llu, reference lists %llu\n",
                  static_cast<unsigned long long>(c["objects"].get<uint64_t>()),
                  static_cast<unsigned long long>(c["names"].get<uint64_t>()),
                  static_cast<unsigned long long>(c["referenceLists"].get<uint64_t>()));
    return buf;
}

// Text as the JSON view shows it: bytes that are not UTF-8 are taken as Latin-1.
std::string Utf8(std::string text) {
    return IsValidUtf8(text) ? text : ToUtf8(text);
}

// One object's lines, straight from the reader (the view of a large container has millions).
std::string ObjectText(const bento::ContainerReader& r, bento::ObjectId id) {
    std::string out;
    char buf[512];
    // Object ids print in hex, as do reference-list ids below.
    std::snprintf(buf, sizeof buf, "object 0x%X", id);
    out += buf;
    std::string cls, name;
    Identify(r, id, &cls, &name);
    if (!cls.empty())
        out += ' ' + Utf8(cls);
    if (!name.empty())
        out += " name \"" + Utf8(name) + "\"";
    out += '\n';
    for (const bento::Value& v : r.Values(id)) {
        // Each value is one indented line: property : type, its size, its reference list when it
        // has one, then its segments.
        out += "  " + Utf8(PropertyLabel(r, v.property)) + " : " + Utf8(TypeLabel(r, v.type));
        std::snprintf(buf, sizeof buf, " size %llu", static_cast<unsigned long long>(v.size));
        out += buf;
        if (v.referenceList != bento::kNoId) {
            std::snprintf(buf, sizeof buf, " list 0x%X", v.referenceList);
            out += buf;
        }
        for (const bento::Segment& seg : r.Segments(v)) {
            if (seg.immediate) {
                out += " imm " + HexBytes(std::span<const uint8_t>(seg.bytes, seg.length));
            } else {
                std::snprintf(buf, sizeof buf, " @%llu+%llu",
                              static_cast<unsigned long long>(seg.offset),
                              static_cast<unsigned long long>(seg.length));
                out += buf;
            }
        }
        out += '\n';
    }
    return out;
}

std::string TocEntryText(const json& e) {
    std::string out;
    char buf[512];
    // The position gets at least six hex digits and the opcode two, followed by the reader's name
    // for the opcode.
    std::snprintf(buf, sizeof buf, "toc %06llX %02X %s",
                  static_cast<unsigned long long>(e["position"].get<uint64_t>()),
                  e["opcode"].get<unsigned>(), e["name"].get<std::string>().c_str());
    out += buf;
    if (e.contains("immediate")) {
        out += ' ';
        out += e["immediate"].get<std::string>();
    }
    // value() returns the empty-array default when the key is absent, so an entry without operands
    // adds nothing.
    for (const json& op : e.value("operands", json::array())) {
        std::snprintf(buf, sizeof buf, " 0x%llX",
                      static_cast<unsigned long long>(op.get<uint64_t>()));
        out += buf;
    }
    out += '\n';
    return out;
}

// Writes each part the moment it arrives; BeginToc writes nothing, so the TOC lines follow the
// last object with no heading.
struct TextSink {
    std::ostream& out;
    void Label(const json& l) { out << LabelText(l); }
    void Counts(const json& c) { out << CountsText(c); }
    void Object(const bento::ContainerReader& r, bento::ObjectId id) { out << ObjectText(r, id); }
    void BeginToc() {}
    void TocEntry(const json& e) { out << TocEntryText(e); }
};

// `part` as dump(2) prints it at `depth` levels of nesting (every line after the first
// indented by 2 * depth more spaces).
void DumpNested(std::ostream& out, const json& part, int depth) {
    const std::string text = part.dump(2);
    const std::string indent(static_cast<size_t>(2 * depth), ' ');
    size_t from = 0;
    // For example, {"a": 1} dumps as three lines. At depth 1 the second line gets four spaces
    // before "a" and the closing brace gets two, while the first line is left for the caller to
    // place.
    for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        out.write(text.data() + from, static_cast<std::streamsize>(nl + 1 - from));
        out << indent;
        from = nl + 1;
    }
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

// Writes the document as json::dump(2) does: its keys in order ("counts", "label", "objects",
// "toc"), the arrays element by element.
struct JsonSink {
    std::ostream& out;
    json label;
    bool objects = false; // the objects array is open
    bool tocOpen = false;
    // This is reset for each array, so the first element gets no leading comma.
    bool first = true; // no element in the open array yet

    void Label(const json& l) { label = l; }
    void Counts(const json& c) {
        out << "{\n  \"counts\": ";
        DumpNested(out, c, 1);
        out << ",\n  \"label\": ";
        DumpNested(out, label, 1);
        out << ",\n  \"objects\": [";
        objects = true;
    }
    void Element(const json& e) {
        // Elements sit at depth 2, four spaces in, where dump(2) places the entries of an array
        // that is a member of the top-level object.
        out << (first ? "\n    " : ",\n    ");
        first = false;
        DumpNested(out, e, 2);
    }
    // An empty array prints as "[]", as dump(2) prints it; a filled one closes on its own line two
    // spaces in.
    void CloseArray() { out << (first ? "]" : "\n  ]"); }
    void Object(const bento::ContainerReader& r, bento::ObjectId id) { Element(ObjectJson(r, id)); }
    void BeginToc() {
        // The objects array is closed before the "toc" key opens a new one, and first is reset for
        // it.
        CloseArray();
        objects = false;
        out << ",\n  \"toc\": [";
        tocOpen = true;
        first = true;
    }
    void TocEntry(const json& e) { Element(e); }
    // Closes whichever array is still open (objects when no TOC was asked for), then the document.
    // The caller must call it after the visit. No newline follows the closing brace, as with dump.
    void Finish() {
        CloseArray();
        out << "\n}";
    }
};

} // namespace

json ContainerToJson(const bento::ContainerReader& r, const ContainerViewOptions& options) {
    struct DocSink {
        json doc;
        void Label(json l) { doc["label"] = std::move(l); }
        void Counts(json c) {
            doc["counts"] = std::move(c);
            // "objects" is created together with the counts, so a container without objects still
            // gets an empty array.
            doc["objects"] = json::array();
        }
        void Object(const bento::ContainerReader& r, bento::ObjectId id) {
            doc["objects"].push_back(ObjectJson(r, id));
        }
        void BeginToc() { doc["toc"] = json::array(); }
        void TocEntry(json e) { doc["toc"].push_back(std::move(e)); }
    } sink;
    VisitContainer(r, options, sink);
    // The document is moved out so it is not copied whole.
    return std::move(sink.doc);
}

std::string ContainerToText(const bento::ContainerReader& r, const ContainerViewOptions& options) {
    std::ostringstream out;
    // The text is built through the streaming writer, so the returned string and a stream get the
    // same text.
    WriteContainerText(r, options, out);
    return out.str();
}

void WriteContainerText(const bento::ContainerReader& r, const ContainerViewOptions& options,
                        std::ostream& out) {
    VisitContainer(r, options, TextSink{out});
}

void WriteContainerJson(const bento::ContainerReader& r, const ContainerViewOptions& options,
                        std::ostream& out) {
    // The label starts empty and is filled by the visit before Counts writes it; Finish must
    // follow the visit to close the open array and the document.
    JsonSink sink{out, {}};
    VisitContainer(r, options, sink);
    sink.Finish();
}

} // namespace omfread
