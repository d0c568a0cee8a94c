/*
 * Renders an open OmfFile as an nlohmann::json document: the header with its identification,
 * definition, class dictionary and primary mob lists, then each mob in Mobs() with its slots,
 * component trees, descriptors and attributes, then the media data entries, then a list of problem
 * strings. A Renderer performs one walk. Its Node helper records which properties a rendering
 * shows, so that when includeExtra is set the remaining properties are added under "extra" through
 * GenericValue. Its Enter guard keeps a path of object IDs and a node count, so cyclic or very
 * deep graphs end in error nodes rather than in unbounded recursion. The three public entry points
 * each build a fresh Renderer and pass the result through MakeUtf8.
 */
#include "omfread/omf_json.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "omfread/audio_header.h"
#include "omfread/json_text.h"

namespace omfread {

namespace {

using nlohmann::json;

// Formats an ID in upper-case hex with a 0x prefix, so 26 becomes "0x1A". The 16-byte buffer holds
// the longest 32-bit result, "0xFFFFFFFF" plus its NUL.
std::string Hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

json TimeStampJson(const TimeStamp& t) {
    return json{{"seconds", t.seconds}, {"gmt", t.isGmt}};
}

// Versions render as a "major.minor" string rather than an object; major 2 and minor 1 give "2.1".
json VersionJson(const VersionType& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor);
}

json ProductVersionJson(const ProductVersion& v) {
    return json{{"major", v.major},
                {"minor", v.minor},
                {"tertiary", v.tertiary},
                {"patchLevel", v.patchLevel},
                {"type", v.type}};
}

// Walks the object graph once, building JSON and collecting problems.
class Renderer {
  public:
    // When options.maxNodes is zero, the node budget grows with the container at 4 per object plus
    // 10000, so a 500-object file allows 12000 guarded steps. opt_ keeps a reference to options,
    // so the options must outlive the Renderer.
    Renderer(const OmfFile& file, const JsonOptions& options)
        : file_(file), opt_(options),
          maxNodes_(options.maxNodes != 0
                        ? options.maxNodes
                        : 4 * uint64_t{file.container().Objects().size()} + 10000) {}

    json Document();
    json Mob(const Object& mob);
    json Component(const Object& c);
    json& problems() { return problems_; }

  private:
    // Builds one node: records which properties it shows so the rest can go under "extra".
    class Node {
      public:
        // Every node starts with its ID and, when present, its class code. The class property is
        // marked as shown at once, so it never reappears under "extra".
        Node(Renderer& r, const Object& obj) : r_(r), obj_(obj) {
            j_["id"] = obj.id();
            if (!obj.ClassId().empty())
                j_["class"] = std::string(obj.ClassId());
            used_.push_back("OMFI:OOBJ:ObjClass");
        }
        json& j() { return j_; }
        const Object& obj() const { return obj_; }
        // Marks a property as shown. Returns true when the object has it.
        bool Use(std::string_view prop) {
            // The name is recorded even when the object lacks the property, so a caller may Use a
            // name just to keep it out of "extra". used_ holds views, so each name passed in must
            // stay alive until Done.
            used_.push_back(prop);
            return obj_.Has(prop);
        }
        // An absent property adds no key and raises no problem. A present property whose getter
        // returns nullopt is reported as "malformed value", and its key is left out.
        template <typename Getter> void Put(const char* key, std::string_view prop, Getter get) {
            if (!Use(prop))
                return;
            if (auto v = get(prop))
                j_[key] = *v;
            else
                r_.Problem(obj_, std::string(prop) + ": malformed value");
        }
        void Int(const char* key, std::string_view prop) {
            Put(key, prop, [&](std::string_view p) { return obj_.GetInt(p); });
        }
        void Bool(const char* key, std::string_view prop) {
            Put(key, prop, [&](std::string_view p) { return obj_.GetBool(p); });
        }
        void Str(const char* key, std::string_view prop) {
            Put(key, prop, [&](std::string_view p) { return obj_.GetString(p); });
        }
        void Rat(const char* key, std::string_view prop) {
            Put(key, prop, [&](std::string_view p) -> std::optional<std::string> {
                if (auto r = obj_.GetRational(p))
                    return r->ToString();
                return std::nullopt;
            });
        }
        void Uid(const char* key, std::string_view prop) {
            Put(key, prop, [&](std::string_view p) -> std::optional<std::string> {
                if (auto m = obj_.GetMobId(p))
                    return m->ToString();
                return std::nullopt;
            });
        }
        void Time(const char* key, std::string_view prop) {
            Put(key, prop, [&](std::string_view p) -> std::optional<json> {
                if (auto t = obj_.GetTimeStamp(p))
                    return TimeStampJson(*t);
                return std::nullopt;
            });
        }
        // Values over 4096 bytes come back from GetBytes as nullopt, so they are reported as
        // malformed instead of being dumped.
        void Hex(const char* key, std::string_view prop) {
            Put(key, prop, [&](std::string_view p) -> std::optional<std::string> {
                if (auto b = obj_.GetBytes(p, 4096))
                    return HexBytes(*b, b->size());
                return std::nullopt;
            });
        }
        // A single referenced component.
        void Child(const char* key, std::string_view prop) {
            // Only the name is marked here. RefComponent checks that the reference is readable and
            // that its target exists, then recurses through Component.
            if (Use(prop))
                j_[key] = r_.RefComponent(obj_, prop);
        }
        // An array of referenced components.
        void Children(const char* key, std::string_view prop) {
            if (Use(prop))
                j_[key] = r_.RefComponents(obj_, prop);
        }
        // Appends the unshown properties and then moves j_ out, so a Node must not be read after
        // Done.
        json Done() {
            if (r_.opt_.includeExtra)
                r_.AddExtra(j_, obj_, used_);
            return std::move(j_);
        }

      private:
        Renderer& r_;
        Object obj_;
        json j_ = json::object();
        std::vector<std::string_view> used_;
    };

    // Guards one step of a walk: depth, cycles along the current path, and the node budget.
    class Enter {
      public:
        // The checks run in the order cycle, depth, budget. For example, with maxDepth 3 and three
        // IDs already on the path, a fourth level is refused with "depth limit reached". Only an
        // accepted step is counted against the budget and pushed onto the path.
        Enter(Renderer& r, const Object& obj) : r_(r) {
            if (std::find(r.path_.begin(), r.path_.end(), obj.id()) != r.path_.end())
                error_ = "cycle";
            else if (static_cast<int>(r.path_.size()) >= r.opt_.maxDepth)
                error_ = "depth limit";
            else if (r.nodes_ >= r.maxNodes_)
                error_ = "node limit";
            if (error_) {
                r.Problem(obj, std::string(error_) + " reached");
                return;
            }
            ++r.nodes_;
            r.path_.push_back(obj.id());
        }
        // Pops only what the constructor pushed, because a refused step left path_ unchanged.
        ~Enter() {
            if (!error_)
                r_.path_.pop_back();
        }
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;
        const char* error() const { return error_; }
        // The node returned in place of a refused object holds its ID, the reason and, when known,
        // its class, with none of its properties.
        json ErrorNode(const Object& obj) const {
            json j{{"id", obj.id()}, {"error", error_}};
            if (!obj.ClassId().empty())
                j["class"] = std::string(obj.ClassId());
            return j;
        }

      private:
        Renderer& r_;
        const char* error_ = nullptr;
    };

    // Produces lines such as "object 0x1A (CMOB): OMFI:MOBJ:Slots: malformed value". The bracketed
    // class is dropped for objects without a class.
    void Problem(const Object& obj, const std::string& text) {
        std::string line = "object " + Hex32(obj.id());
        if (!obj.ClassId().empty())
            line += " (" + std::string(obj.ClassId()) + ")";
        problems_.push_back(line + ": " + text);
    }

    // Used wherever Get cannot find a stored ID. Callers record the matching problem themselves,
    // if they report one at all.
    json Missing(bento::ObjectId id) { return json{{"id", id}, {"error", "missing object"}}; }

    json RefComponent(const Object& owner, std::string_view prop);
    json RefComponents(const Object& owner, std::string_view prop);
    json Header();
    json Identification(const Object& idnt);
    json Definition(const Object& def);
    json Slot(const Object& slot);
    json Descriptor(const Object& desc);
    json Locator(const Object& loc);
    json Attributes(const Object& attr);
    json Attribute(const Object& attb);
    json MediaData(const MediaDataInfo& media);
    json ControlPoint(const Object& point);
    void ComponentBody(Node& n);
    void EffectBody(Node& n);
    void DataValueByKind(Node& n, std::string_view kind, std::string_view prop);
    std::string DataKindOf(const Object& obj, std::string_view prop);
    json RefValue(bento::ObjectId id);
    json GenericValue(const bento::Value& v);
    void AddExtra(json& j, const Object& obj, const std::vector<std::string_view>& used);

    const OmfFile& file_;
    const JsonOptions& opt_;
    // IDs of objects entered and not yet left, innermost last. Cycles are detected only along this
    // path, so an object reached through two separate branches is rendered twice.
    std::vector<bento::ObjectId> path_;
    // Accepted Enter steps over the whole walk; it never decreases. Header, identification,
    // definition, class dictionary, locator and media data nodes do not pass through Enter and are
    // not counted.
    uint64_t nodes_ = 0;
    uint64_t maxNodes_;
    json problems_ = json::array();
};

// ---------------------------------------------------------------- generic values

json Renderer::RefValue(bento::ObjectId id) {
    // Attribute lists are expanded in place through Attributes. Any other existing target is shown
    // only as its ID and class and is not walked, so a generic reference cannot start a recursion
    // of its own.
    const Object target = file_.Get(id);
    if (!target)
        return Missing(id);
    if (target.IsA("ATTR"))
        return json{{"attributes", Attributes(target)}};
    json j{{"ref", id}};
    if (!target.ClassId().empty())
        j["class"] = std::string(target.ClassId());
    return j;
}

// Decodes one stored value by the kind of its declared type, for properties that no rendering
// shows by name. Anything it cannot decode falls through to the raw form at the end.
json Renderer::GenericValue(const bento::Value& v) {
    const bento::ContainerReader& c = file_.container();
    const std::string_view typeName = c.TypeName(v.type);
    const TypeKind kind = KindOfType(typeName);
    const bento::ByteOrder order = file_.byteOrder();

    // A reference that cannot be read, like any failed decode below, falls through to the raw size
    // and hex form.
    if (kind == TypeKind::ObjRef) {
        bento::ObjectId id = bento::kNoId;
        if (c.ReadObjectRef(v, &id) == bento::Status::Ok)
            return RefValue(id);
    } else if (kind == TypeKind::ObjRefArray) {
        std::vector<bento::ObjectId> ids;
        // Reference arrays larger than 1 MiB are not decoded and take the raw form.
        if (v.size <= (1u << 20) && c.ReadObjectRefArray(v, order, &ids) == bento::Status::Ok) {
            json arr = json::array();
            for (const bento::ObjectId id : ids)
                arr.push_back(RefValue(id));
            return arr;
        }
    } else if (kind != TypeKind::Bytes && kind != TypeKind::Unknown && v.size <= (1u << 16)) {
        std::vector<uint8_t> b;
        if (c.ReadValue(v, &b, 1u << 16) == bento::Status::Ok) {
            switch (kind) {
            case TypeKind::Boolean:
                if (auto x = DecodeBoolean(b))
                    return *x;
                break;
            case TypeKind::Signed:
                if (auto x = DecodeSigned(b, order))
                    return *x;
                break;
            case TypeKind::Unsigned:
                if (auto x = DecodeUnsigned(b, order))
                    return *x;
                break;
            case TypeKind::Rational:
                if (auto x = DecodeRational(b, order))
                    return x->ToString();
                break;
            case TypeKind::String:
                // DecodeString returns a value directly, so this case has no fallback break.
                return DecodeString(b);
            case TypeKind::MobId:
                if (auto x = DecodeMobId(b, order))
                    return x->ToString();
                break;
            case TypeKind::TimeStamp:
                if (auto x = DecodeTimeStamp(b, order))
                    return TimeStampJson(*x);
                break;
            case TypeKind::Version:
                if (auto x = DecodeVersion(b))
                    return VersionJson(*x);
                break;
            case TypeKind::ProductVer:
                if (auto x = DecodeProductVersion(b, order))
                    return ProductVersionJson(*x);
                break;
            case TypeKind::ClassId:
                if (auto x = DecodeClassId(b))
                    return *x;
                break;
            case TypeKind::IntArray:
            case TypeKind::CountedArray:
                // The element size comes from the type name, and the last flag tells
                // DecodeIntArray whether this is the counted array form.
                if (auto x = DecodeIntArray(b, ArrayElementSize(typeName),
                                            kind == TypeKind::CountedArray, order))
                    return *x;
                break;
            default:
                break;
            }
        }
    }
    // Raw bytes: size, where they are, and a prefix.
    json j{{"size", v.size}};
    // The type name is left out only for Bytes-kind values.
    if (kind != TypeKind::Bytes)
        j["type"] = std::string(typeName);
    // Reads at most 32 bytes. A 10-byte value gives a 10-byte prefix, and a 1 MB value gives a
    // 32-byte one.
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(v.size, 32)));
    if (c.ReadRange(v, 0, head) == bento::Status::Ok)
        j["hex"] = HexBytes(head);
    const auto segments = c.Segments(v);
    // An offset is reported only for a value held in one data-area segment. Immediate values live
    // in the TOC and have no data offset.
    if (segments.size() == 1 && !segments[0].immediate)
        j["offset"] = segments[0].offset;
    return j;
}

// Properties with no registered name are keyed as '#' followed by their numeric property ID, for
// example "#70".
void Renderer::AddExtra(json& j, const Object& obj, const std::vector<std::string_view>& used) {
    json extra = json::object();
    const bento::ContainerReader& c = file_.container();
    for (const bento::Value& v : obj.Values()) {
        std::string_view name = c.PropertyName(v.property);
        std::string key = name.empty() ? '#' + std::to_string(v.property) : std::string(name);
        if (v.property < bento::kFirstUserId && name.empty())
            continue; // container bookkeeping on object 1
        // Names already shown by the node are skipped. When the same property appears more than
        // once, the first value wins.
        if (std::find(used.begin(), used.end(), name) != used.end() || extra.contains(key))
            continue;
        extra[key] = GenericValue(v);
    }
    if (extra.empty())
        return;
    // Slot merges its track descriptor's finished JSON, including any "extra", before its own
    // Done, which is how an "extra" object can already be present here.
    if (j.contains("extra") && j["extra"].is_object())
        j["extra"].update(extra); // keys already there (from a merged child) stay first
    else
        j["extra"] = std::move(extra);
}

// ---------------------------------------------------------------- header

json Renderer::Identification(const Object& idnt) {
    // Not guarded by Enter: identifications are rendered straight from the header list, with no
    // depth, cycle or budget checks.
    Node n(*this, idnt);
    n.Str("companyName", "OMFI:IDNT:CompanyName");
    n.Str("productName", "OMFI:IDNT:ProductName");
    n.Put("productVersion", "OMFI:IDNT:ProductVersion",
          [&](std::string_view p) -> std::optional<json> {
              if (auto v = idnt.GetProductVersion(p))
                  return ProductVersionJson(*v);
              return std::nullopt;
          });
    n.Str("productVersionString", "OMFI:IDNT:ProductVersionString");
    n.Int("productId", "OMFI:IDNT:ProductID");
    n.Time("date", "OMFI:IDNT:Date");
    n.Put("toolkitVersion", "OMFI:IDNT:ToolkitVersion",
          [&](std::string_view p) -> std::optional<json> {
              if (auto v = idnt.GetProductVersion(p))
                  return ProductVersionJson(*v);
              return std::nullopt;
          });
    n.Str("platform", "OMFI:IDNT:Platform");
    // Two equal bytes 'I' or 'M' render as "II" or "MM". Any other two-byte value renders as an
    // integer, and values of other sizes are reported as malformed.
    n.Put("idByteOrder", "OMFI:IDNT:IDByteOrder", [&](std::string_view p) -> std::optional<json> {
        const auto b = idnt.GetBytes(p, 2);
        if (!b || b->size() != 2)
            return std::nullopt;
        if ((*b)[0] == (*b)[1] && ((*b)[0] == 'I' || (*b)[0] == 'M'))
            return std::string(2, static_cast<char>((*b)[0]));
        return *idnt.GetInt(p);
    });
    return n.Done();
}

// Both DDEF and EDEF properties are tried on every definition object, and only those present
// appear.
json Renderer::Definition(const Object& def) {
    Node n(*this, def);
    n.Str("dataKindId", "OMFI:DDEF:DataKindID");
    n.Str("effectId", "OMFI:EDEF:EffectID");
    n.Str("effectName", "OMFI:EDEF:EffectName");
    n.Str("effectDescription", "OMFI:EDEF:EffectDescription");
    n.Int("bypass", "OMFI:EDEF:Bypass");
    // The lower-case spelling is marked as shown only when the upper-case one gave no value, so a
    // file holding both spellings shows the lower-case one under "extra".
    n.Bool("isTimeWarp", "OMFI:EDEF:IsTimeWarp");
    // Older toolkit builds spell the flag with a lower-case i.
    if (!n.j().contains("isTimeWarp"))
        n.Bool("isTimeWarp", "OMFI:EDEF:isTimeWarp");
    return n.Done();
}

json Renderer::Header() {
    // The header node carries no "id". Version and byte order are taken from what the file parsed
    // when it was opened, and the matching properties are only marked as shown.
    const Object head = file_.Header();
    Node n(*this, head);
    n.j().erase("id");
    n.j()["version"] = VersionJson(file_.version());
    n.Use("OMFI:HEAD:Version");
    n.j()["byteOrder"] = file_.byteOrder() == bento::ByteOrder::Little ? "II" : "MM";
    n.Use("OMFI:HEAD:ByteOrder");
    n.Time("lastModified", "OMFI:HEAD:LastModified");
    n.Put("toolkitVersion", "OMFI:HEAD:ToolkitVersion",
          [&](std::string_view p) { return head.GetIntArray(p); });

    json ids = json::array();
    for (const Object& o : file_.Identifications())
        ids.push_back(Identification(o));
    n.j()["identifications"] = std::move(ids);
    n.Use("OMFI:HEAD:IdentificationList");

    json defs = json::array();
    for (const Object& o : file_.DefinitionObjects())
        defs.push_back(Definition(o));
    n.j()["definitions"] = std::move(defs);
    n.Use("OMFI:HEAD:DefinitionObjects");

    json dict = json::array();
    // Each dictionary entry shows its own class code and its parent's code. The parent's code is
    // read from the CLSD object that ParentClass names, and a reference to anything without a
    // Class value is reported.
    for (const Object& o : file_.ClassDictionary()) {
        Node d(*this, o);
        d.Put("class", "OMFI:CLSD:Class", [&](std::string_view p) { return o.GetClassIdValue(p); });
        if (d.Use("OMFI:CLSD:ParentClass")) {
            const Object parent = o.GetRef("OMFI:CLSD:ParentClass");
            if (auto cls = parent ? parent.GetClassIdValue("OMFI:CLSD:Class") : std::nullopt)
                d.j()["parent"] = *cls;
            else
                Problem(o, "OMFI:CLSD:ParentClass: does not name a class entry");
        }
        dict.push_back(d.Done());
    }
    // The list is emitted only when the header has the property, so a file without it has no
    // "classDictionary" key rather than an empty array.
    if (head.Has("OMFI:HEAD:ClassDictionary"))
        n.j()["classDictionary"] = std::move(dict);
    n.Use("OMFI:HEAD:ClassDictionary");

    json primary = json::array();
    // Primary mobs appear only as MobID strings; their full rendering is in the "mobs" section.
    for (const Object& o : file_.PrimaryMobs()) {
        if (auto id = o.GetMobId("OMFI:MOBJ:MobID"))
            primary.push_back(id->ToString());
        else
            Problem(o, "listed as a primary mob but has no MobID");
    }
    if (head.Has("OMFI:HEAD:PrimaryMobs"))
        n.j()["primaryMobs"] = std::move(primary);
    n.Use("OMFI:HEAD:PrimaryMobs");
    // Mobs and MediaData are marked as shown because Document renders them in sections of their
    // own.
    n.Use("OMFI:HEAD:Mobs");
    n.Use("OMFI:HEAD:MediaData");
    return n.Done();
}

// ---------------------------------------------------------------- mobs

json Renderer::Mob(const Object& mob) {
    Enter guard(*this, mob);
    if (guard.error())
        return guard.ErrorNode(mob);
    Node n(*this, mob);
    const char* kind = "mob";
    // The descriptor is resolved up front because it decides a source mob's kind and is rendered
    // further down.
    const Object desc = mob.GetRef("OMFI:SMOB:MediaDescription");
    // Classes are tested in the order CMOB, MMOB, SMOB. A source mob is named by its descriptor's
    // class: MDFL gives "file", MDTP "tape", MDFM "film", and anything else, including no
    // descriptor, gives "source". Classes matching none of these stay "mob".
    if (mob.IsA("CMOB"))
        kind = "composition";
    else if (mob.IsA("MMOB"))
        kind = "master";
    else if (mob.IsA("SMOB"))
        kind = desc.IsA("MDFL")   ? "file"
               : desc.IsA("MDTP") ? "tape"
               : desc.IsA("MDFM") ? "film"
                                  : "source";
    n.j()["kind"] = kind;
    n.Str("name", "OMFI:MOBJ:Name");
    n.Uid("mobId", "OMFI:MOBJ:MobID");
    n.Time("creationTime", "OMFI:MOBJ:CreationTime");
    n.Time("lastModified", "OMFI:MOBJ:LastModified");
    n.Int("appCode", "OMFI:MOBJ:AppCode");
    if (n.Use("OMFI:MOBJ:UserAttributes")) {
        const Object attr = mob.GetRef("OMFI:MOBJ:UserAttributes");
        if (attr.IsA("ATTR"))
            n.j()["attributes"] = Attributes(attr);
        else
            Problem(mob, "OMFI:MOBJ:UserAttributes does not name an attribute list");
    }
    // The three composition defaults are gathered into one "defaultFade" object through a second
    // Node on the same mob. That Node's Done is never called, so it adds no "extra", and the outer
    // node marks the three names itself.
    if (mob.Has("OMFI:CMOB:DefFadeLength") || mob.Has("OMFI:CMOB:DefFadeType") ||
        mob.Has("OMFI:CMOB:DefFadeEditUnit")) {
        Node fade(*this, mob);
        fade.Int("length", "OMFI:CMOB:DefFadeLength");
        fade.Int("type", "OMFI:CMOB:DefFadeType");
        fade.Rat("editUnit", "OMFI:CMOB:DefFadeEditUnit");
        json f = fade.j();
        f.erase("id");
        f.erase("class");
        n.j()["defaultFade"] = std::move(f);
        n.Use("OMFI:CMOB:DefFadeLength");
        n.Use("OMFI:CMOB:DefFadeType");
        n.Use("OMFI:CMOB:DefFadeEditUnit");
    }
    // A descriptor reference that resolves to nothing renders as Missing with the stored ID, or
    // with 0 when the reference itself cannot be read.
    if (n.Use("OMFI:SMOB:MediaDescription")) {
        if (desc)
            n.j()["descriptor"] = Descriptor(desc);
        else
            n.j()["descriptor"] = Missing(mob.GetRefId("OMFI:SMOB:MediaDescription").value_or(0));
    }
    if (n.Use("OMFI:MOBJ:Slots")) {
        json slots = json::array();
        // Missing slots keep their place as Missing entries, so array positions match the stored
        // list.
        if (const auto ids = mob.GetRefIds("OMFI:MOBJ:Slots")) {
            for (const bento::ObjectId id : *ids) {
                const Object slot = file_.Get(id);
                slots.push_back(slot ? Slot(slot) : Missing(id));
                if (!slot)
                    Problem(mob, "OMFI:MOBJ:Slots names missing object " + Hex32(id));
            }
        } else {
            Problem(mob, "OMFI:MOBJ:Slots: malformed value");
        }
        n.j()["slots"] = std::move(slots);
    }
    return n.Done();
}

json Renderer::Slot(const Object& slot) {
    Enter guard(*this, slot);
    if (guard.error())
        return guard.ErrorNode(slot);
    Node n(*this, slot);
    n.Rat("editRate", "OMFI:MSLT:EditRate");
    n.Child("segment", "OMFI:MSLT:Segment");
    if (n.Use("OMFI:MSLT:TrackDesc")) {
        const Object desc = slot.GetRef("OMFI:MSLT:TrackDesc");
        if (desc) {
            // The track descriptor gets no node of its own in the output. Its fields, and any
            // "extra" it gathered, are merged flat into the slot after its id and class are
            // dropped, and it does not pass through Enter.
            Node t(*this, desc);
            t.Int("trackId", "OMFI:TRKD:TrackID");
            t.Str("trackName", "OMFI:TRKD:TrackName");
            t.Int("physicalTrack", "OMFI:TRKD:PhysicalTrack");
            t.Int("origin", "OMFI:TRKD:Origin");
            json tj = t.Done();
            tj.erase("id");
            tj.erase("class");
            n.j().update(tj);
        } else {
            Problem(slot, "OMFI:MSLT:TrackDesc names a missing object");
        }
    }
    return n.Done();
}

// ---------------------------------------------------------------- components

std::string Renderer::DataKindOf(const Object& obj, std::string_view prop) {
    // Returns "" both for a dangling reference, which is reported, and for a definition without
    // DataKindID, which is not. Callers then fall back to hex output.
    const Object ddef = obj.GetRef(prop);
    if (!ddef) {
        Problem(obj, std::string(prop) + " does not name an existing data definition");
        return {};
    }
    return ddef.GetString("OMFI:DDEF:DataKindID").value_or("");
}

json Renderer::RefComponent(const Object& owner, std::string_view prop) {
    const auto id = owner.GetRefId(prop);
    if (!id) {
        Problem(owner, std::string(prop) + ": malformed reference");
        // An unreadable reference yields an error node with no "id", since no target ID is known.
        return json{{"error", "malformed reference"}};
    }
    const Object target = file_.Get(*id);
    if (!target) {
        Problem(owner, std::string(prop) + " names missing object " + Hex32(*id));
        return Missing(*id);
    }
    return Component(target);
}

json Renderer::RefComponents(const Object& owner, std::string_view prop) {
    json arr = json::array();
    const auto ids = owner.GetRefIds(prop);
    if (!ids) {
        Problem(owner, std::string(prop) + ": malformed reference array");
        // A malformed array gives an empty JSON array. Dangling IDs in a readable array keep their
        // place as Missing entries.
        return arr;
    }
    for (const bento::ObjectId id : *ids) {
        const Object target = file_.Get(id);
        if (!target) {
            Problem(owner, std::string(prop) + " names missing object " + Hex32(id));
            arr.push_back(Missing(id));
        } else {
            arr.push_back(Component(target));
        }
    }
    return arr;
}

void Renderer::DataValueByKind(Node& n, std::string_view kind, std::string_view prop) {
    const Object& obj = n.obj();
    if (!n.Use(prop))
        return;
    // The value is decoded by its owner's data kind, not by the stored property type. Values over
    // 64 KiB are reported as unreadable.
    const auto bytes = obj.GetBytes(prop, 1u << 16);
    if (!bytes) {
        Problem(obj, std::string(prop) + ": unreadable value");
        return;
    }
    const bento::ByteOrder order = file_.byteOrder();
    std::optional<json> value;
    if (kind == "omfi:data:Rational") {
        if (auto r = DecodeRational(*bytes, order))
            value = r->ToString();
    } else if (kind == "omfi:data:Int32" || kind == "omfi:data:Int16" || kind == "omfi:data:Int8") {
        if (auto v = DecodeSigned(*bytes, order))
            value = *v;
    } else if (kind == "omfi:data:UInt32" || kind == "omfi:data:UInt16" ||
               kind == "omfi:data:UInt8") {
        if (auto v = DecodeUnsigned(*bytes, order))
            value = *v;
    } else if (kind == "omfi:data:Boolean") {
        if (auto v = DecodeBoolean(*bytes))
            value = *v;
    } else if (kind == "omfi:data:String" || kind == "omfi:data:Char") {
        value = DecodeString(*bytes);
    }
    // Unrecognised kinds, an empty kind and failed decodes all fall back to the whole value as hex
    // under "valueHex".
    if (value)
        n.j()["value"] = *value;
    else
        n.j()["valueHex"] = HexBytes(*bytes, bytes->size());
}

json Renderer::ControlPoint(const Object& point) {
    Enter guard(*this, point);
    if (guard.error())
        return guard.ErrorNode(point);
    Node n(*this, point);
    n.Rat("time", "OMFI:CTLP:Time");
    // The kind stays empty when the point has no DataKind, so its value is shown as hex.
    std::string kind;
    if (n.Use("OMFI:CTLP:DataKind")) {
        kind = DataKindOf(point, "OMFI:CTLP:DataKind");
        n.j()["dataKind"] = kind;
    }
    DataValueByKind(n, kind, "OMFI:CTLP:Value");
    n.Int("editHint", "OMFI:CTLP:EditHint");
    return n.Done();
}

void Renderer::EffectBody(Node& n) {
    const Object& effe = n.obj();
    if (n.Use("OMFI:EFFE:EffectKind")) {
        // The effect definition is summarised by its ID and name strings instead of being rendered
        // as an object.
        const Object edef = effe.GetRef("OMFI:EFFE:EffectKind");
        if (edef) {
            if (auto id = edef.GetString("OMFI:EDEF:EffectID"))
                n.j()["effectId"] = *id;
            if (auto name = edef.GetString("OMFI:EDEF:EffectName"))
                n.j()["effectName"] = *name;
        } else {
            Problem(effe, "OMFI:EFFE:EffectKind names a missing object");
        }
    }
    n.Int("bypassOverride", "OMFI:EFFE:BypassOverride");
    n.Child("finalRendering", "OMFI:EFFE:FinalRendering");
    n.Child("workingRendering", "OMFI:EFFE:WorkingRendering");
    if (n.Use("OMFI:EFFE:EffectSlots")) {
        json slots = json::array();
        const auto ids = effe.GetRefIds("OMFI:EFFE:EffectSlots");
        if (!ids)
            Problem(effe, "OMFI:EFFE:EffectSlots: malformed value");
        for (const bento::ObjectId id : ids.value_or(std::vector<bento::ObjectId>{})) {
            const Object eslt = file_.Get(id);
            if (!eslt) {
                Problem(effe, "OMFI:EFFE:EffectSlots names missing object " + Hex32(id));
                slots.push_back(Missing(id));
                continue;
            }
            // Each effect slot is guarded on its own, and its ArgValue is rendered as a full
            // component.
            Enter guard(*this, eslt);
            if (guard.error()) {
                slots.push_back(guard.ErrorNode(eslt));
                continue;
            }
            Node s(*this, eslt);
            s.Int("argId", "OMFI:ESLT:ArgID");
            s.Child("value", "OMFI:ESLT:ArgValue");
            slots.push_back(s.Done());
        }
        n.j()["slots"] = std::move(slots);
    }
}

void Renderer::ComponentBody(Node& n) {
    const Object& c = n.obj();
    // Dispatch on the standard class the object is (private subclasses act as their base).
    const std::string_view base = file_.classes().StandardBase(c.ClassId());
    const auto is = [&](const char* k) { return base == k; };
    std::string kind;
    // The data kind is read before the class branches because the CVAL branch uses it to decode
    // its value.
    if (n.Use("OMFI:CPNT:DataKind")) {
        kind = DataKindOf(c, "OMFI:CPNT:DataKind");
        n.j()["dataKind"] = kind;
    }
    n.Int("length", "OMFI:CPNT:Length");
    if (n.Use("OMFI:CPNT:UserAttributes")) {
        const Object attr = c.GetRef("OMFI:CPNT:UserAttributes");
        if (attr.IsA("ATTR"))
            n.j()["attributes"] = Attributes(attr);
        else
            Problem(c, "OMFI:CPNT:UserAttributes does not name an attribute list");
    }

    // Properties of classes outside these branches are never marked as shown, so with includeExtra
    // they appear under "extra" through GenericValue.
    if (is("SEQU")) {
        n.Children("components", "OMFI:SEQU:Components");
    } else if (is("SCLP")) {
        n.Uid("sourceId", "OMFI:SCLP:SourceID");
        n.Int("sourceTrackId", "OMFI:SCLP:SourceTrackID");
        n.Int("startTime", "OMFI:SCLP:StartTime");
        n.Int("fadeInLength", "OMFI:SCLP:FadeInLength");
        n.Int("fadeInType", "OMFI:SCLP:FadeInType");
        n.Int("fadeOutLength", "OMFI:SCLP:FadeOutLength");
        n.Int("fadeOutType", "OMFI:SCLP:FadeOutType");
    } else if (is("TRAN")) {
        n.Int("cutPoint", "OMFI:TRAN:CutPoint");
        n.Child("effect", "OMFI:TRAN:Effect");
    } else if (is("EFFE")) {
        EffectBody(n);
    } else if (is("CVAL")) {
        DataValueByKind(n, kind, "OMFI:CVAL:Value");
    } else if (is("VVAL")) {
        n.Int("interpolation", "OMFI:VVAL:Interpolation");
        if (n.Use("OMFI:VVAL:PointList")) {
            json points = json::array();
            const auto ids = c.GetRefIds("OMFI:VVAL:PointList");
            if (!ids)
                Problem(c, "OMFI:VVAL:PointList: malformed value");
            for (const bento::ObjectId id : ids.value_or(std::vector<bento::ObjectId>{})) {
                const Object p = file_.Get(id);
                points.push_back(p ? ControlPoint(p) : Missing(id));
                if (!p)
                    Problem(c, "OMFI:VVAL:PointList names missing object " + Hex32(id));
            }
            n.j()["points"] = std::move(points);
        }
    } else if (is("TCCP")) {
        n.Int("start", "OMFI:TCCP:Start");
        n.Int("fps", "OMFI:TCCP:FPS");
        n.Bool("drop", "OMFI:TCCP:Drop");
    } else if (is("ECCP")) {
        n.Int("start", "OMFI:ECCP:Start");
        n.Int("filmKind", "OMFI:ECCP:FilmKind");
        n.Int("codeFormat", "OMFI:ECCP:CodeFormat");
        n.Hex("header", "OMFI:ECCP:Header");
    } else if (is("NEST")) {
        n.Children("slots", "OMFI:NEST:Slots");
    } else if (is("SREF")) {
        n.Int("relativeScope", "OMFI:SREF:RelativeScope");
        n.Int("relativeSlot", "OMFI:SREF:RelativeSlot");
    } else if (is("SLCT")) {
        n.Child("selected", "OMFI:SLCT:Selected");
        n.Children("alternates", "OMFI:SLCT:Alternates");
    } else if (is("MGRP")) {
        n.Children("choices", "OMFI:MGRP:Choices");
        n.Child("stillFrame", "OMFI:MGRP:StillFrame");
    } else if (is("ERAT")) {
        n.Child("inputSegment", "OMFI:ERAT:InputSegment");
        n.Rat("inputEditRate", "OMFI:ERAT:InputEditRate");
        n.Int("inputOffset", "OMFI:ERAT:InputOffset");
        n.Int("resultOffset", "OMFI:ERAT:ResultOffset");
    } else if (is("PDWN")) {
        n.Child("inputSegment", "OMFI:PDWN:InputSegment");
        n.Int("pulldownKind", "OMFI:PDWN:PulldownKind");
        n.Int("phaseFrame", "OMFI:PDWN:PhaseFrame");
        n.Int("pulldownDirection", "OMFI:PDWN:PulldownDirection");
    }
}

json Renderer::Component(const Object& c) {
    Enter guard(*this, c);
    if (guard.error())
        return guard.ErrorNode(c);
    Node n(*this, c);
    // An object that is not a component is still rendered in full; the problem line only flags it.
    if (!c.IsA("CPNT"))
        Problem(c, "expected a component");
    ComponentBody(n);
    return n.Done();
}

// ---------------------------------------------------------------- attributes

json Renderer::Attribute(const Object& attb) {
    Enter guard(*this, attb);
    if (guard.error())
        return guard.ErrorNode(attb);
    Node n(*this, attb);
    n.Int("kind", "OMFI:ATTB:Kind");
    n.Str("name", "OMFI:ATTB:Name");
    // The Int, String and Obj forms all write the same "value" key in that order, so when an
    // attribute holds more than one, the last present form wins.
    if (n.Use("OMFI:ATTB:IntAttribute")) {
        if (auto v = attb.GetInt("OMFI:ATTB:IntAttribute"))
            n.j()["value"] = *v;
        else
            Problem(attb, "OMFI:ATTB:IntAttribute: malformed value");
    }
    if (n.Use("OMFI:ATTB:StringAttribute")) {
        if (auto v = attb.GetString("OMFI:ATTB:StringAttribute"))
            n.j()["value"] = *v;
        else
            Problem(attb, "OMFI:ATTB:StringAttribute: malformed value");
    }
    if (n.Use("OMFI:ATTB:ObjAttribute")) {
        const auto id = attb.GetRefId("OMFI:ATTB:ObjAttribute");
        const Object target = id ? file_.Get(*id) : Object();
        if (!target) {
            Problem(attb, "OMFI:ATTB:ObjAttribute names a missing object");
            n.j()["value"] = Missing(id.value_or(0));
        } else if (target.IsA("CPNT")) {
            n.j()["value"] = Component(target);
        } else {
            n.j()["value"] = RefValue(*id);
        }
    }
    return n.Done();
}

json Renderer::Attributes(const Object& attr) {
    json arr = json::array();
    Enter guard(*this, attr);
    // A refused step returns an empty array, and the reason appears only in the problem list.
    if (guard.error())
        return arr;
    const auto ids = attr.GetRefIds("OMFI:ATTR:AttrRefs");
    if (!ids) {
        // A list without AttrRefs is empty without comment; only a present but unreadable value is
        // reported.
        if (attr.Has("OMFI:ATTR:AttrRefs"))
            Problem(attr, "OMFI:ATTR:AttrRefs: malformed value");
        return arr;
    }
    for (const bento::ObjectId id : *ids) {
        const Object attb = file_.Get(id);
        if (!attb) {
            Problem(attr, "OMFI:ATTR:AttrRefs names missing object " + Hex32(id));
            arr.push_back(Missing(id));
        } else {
            arr.push_back(Attribute(attb));
        }
    }
    return arr;
}

// ---------------------------------------------------------------- media

json Renderer::Locator(const Object& loc) {
    // One method serves every locator class. The four path properties share the key "path", so the
    // last one present wins. Locators do not pass through Enter.
    Node n(*this, loc);
    n.Str("path", "OMFI:DOSL:PathName");
    n.Str("path", "OMFI:WINL:PathName");
    n.Str("path", "OMFI:WINL:FullPathName");
    n.Str("path", "OMFI:UNXL:PathName");
    n.Str("name", "OMFI:TXTL:Name");
    n.Str("url", "OMFI:NETL:URLString");
    n.Str("volume", "OMFI:MACL:VName");
    n.Int("dirId", "OMFI:MACL:DirID");
    n.Str("fileName", "OMFI:MACL:FileName");
    return n.Done();
}

json Renderer::Descriptor(const Object& desc) {
    Enter guard(*this, desc);
    if (guard.error())
        return guard.ErrorNode(desc);
    Node n(*this, desc);
    n.Bool("isOMFI", "OMFI:MDFL:IsOMFI");
    n.Rat("sampleRate", "OMFI:MDFL:SampleRate");
    n.Int("length", "OMFI:MDFL:Length");
    n.Str("codecId", "OMFI:MDES:KitCodecID");
    n.Str("codecDesc", "OMFI:MDES:KitCodecDesc");
    for (const char* prop : {"OMFI:AIFD:Summary", "OMFI:WAVD:Summary"}) {
        if (!n.Use(prop))
            continue;
        json s;
        // The summary size comes from the value's extent, or 0 when it cannot be found. A parsed
        // audio header gives format facts; otherwise the first 32 bytes are shown as hex. A
        // descriptor holding both summaries keeps the WAVD one as "summary".
        const auto ext = desc.Extent(prop);
        s["size"] = ext ? ext->size : 0;
        if (const auto bytes = desc.GetBytes(prop, 1u << 16)) {
            if (const auto h = ParseAudioHeader(*bytes, bytes->size())) {
                s["format"] = h->format;
                s["channels"] = h->channels;
                s["frames"] = h->frames;
                s["sampleSize"] = h->sampleSize;
                s["sampleRate"] = h->sampleRate;
            } else {
                s["hex"] = HexBytes(*bytes, 32);
            }
        }
        n.j()["summary"] = std::move(s);
    }
    if (n.Use("OMFI:MDES:Locator")) {
        json locs = json::array();
        const auto ids = desc.GetRefIds("OMFI:MDES:Locator");
        if (!ids)
            Problem(desc, "OMFI:MDES:Locator: malformed value");
        for (const bento::ObjectId id : ids.value_or(std::vector<bento::ObjectId>{})) {
            const Object loc = file_.Get(id);
            locs.push_back(loc ? Locator(loc) : Missing(id));
            if (!loc)
                Problem(desc, "OMFI:MDES:Locator names missing object " + Hex32(id));
        }
        n.j()["locators"] = std::move(locs);
    }
    // Tape and film properties are tried on every descriptor. Both write "manufacturer" and
    // "model", so the MDFM values win when both are present.
    n.Int("formFactor", "OMFI:MDTP:FormFactor");
    n.Int("videoSignal", "OMFI:MDTP:VideoSignal");
    n.Int("tapeFormat", "OMFI:MDTP:TapeFormat");
    n.Int("tapeLength", "OMFI:MDTP:Length");
    n.Str("manufacturer", "OMFI:MDTP:Manufacturer");
    n.Str("model", "OMFI:MDTP:Model");
    n.Int("filmFormat", "OMFI:MDFM:FilmFormat");
    n.Int("frameRate", "OMFI:MDFM:FrameRate");
    n.Int("perforationsPerFrame", "OMFI:MDFM:PerforationsPerFrame");
    n.Rat("filmAspectRatio", "OMFI:MDFM:FilmAspectRatio");
    n.Str("manufacturer", "OMFI:MDFM:Manufacturer");
    n.Str("model", "OMFI:MDFM:Model");
    return n.Done();
}

json Renderer::MediaData(const MediaDataInfo& media) {
    Node n(*this, media.object);
    n.Uid("mobId", "OMFI:MDAT:MobID");
    // The linked source mob is shown only by its object ID; the mob itself is rendered in the
    // "mobs" section.
    if (media.mob)
        n.j()["mob"] = media.mob.id();
    if (!media.dataProperty.empty()) {
        n.Use(media.dataProperty);
        n.j()["dataProperty"] = media.dataProperty;
        n.j()["size"] = media.extent.size;
        n.j()["segments"] = media.extent.segments;
        if (media.extent.fileOffset)
            n.j()["offset"] = *media.extent.fileOffset;
        if (opt_.audioFacts) {
            // Only the first 4096 bytes are read, but the full payload size is passed to
            // ParseAudioHeader. A 2097152-byte payload, for example, gives a 4096-byte head
            // together with the size 2097152.
            std::vector<uint8_t> head(
                static_cast<size_t>(std::min<uint64_t>(media.extent.size, 4096)));
            if (file_.ReadMedia(media, 0, head)) {
                if (const auto h = ParseAudioHeader(head, media.extent.size)) {
                    json a{{"format", h->format},         {"compression", h->compression},
                           {"channels", h->channels},     {"frames", h->frames},
                           {"sampleSize", h->sampleSize}, {"sampleRate", h->sampleRate}};
                    if (h->hasSamples) {
                        a["sampleOffset"] = h->sampleOffset;
                        a["sampleBytes"] = h->sampleBytes;
                    }
                    n.j()["audio"] = std::move(a);
                }
            }
        }
    }
    return n.Done();
}

json Renderer::Document() {
    json doc;
    // The header is rendered first, so its problems come before those of the mobs and media. The
    // file's own open problems are placed ahead of all walk problems.
    doc["header"] = Header();
    json mobs = json::array();
    for (const Object& mob : file_.Mobs())
        mobs.push_back(Mob(mob));
    doc["mobs"] = std::move(mobs);
    json media = json::array();
    for (const MediaDataInfo& m : file_.MediaData())
        media.push_back(MediaData(m));
    doc["mediaData"] = std::move(media);
    json problems = json::array();
    for (const std::string& p : file_.problems())
        problems.push_back(p);
    for (auto& p : problems_)
        problems.push_back(std::move(p));
    doc["problems"] = std::move(problems);
    return doc;
}

} // namespace

nlohmann::json ToJson(const OmfFile& file, const JsonOptions& options) {
    Renderer r(file, options);
    json doc = r.Document();
    // MakeUtf8 runs once over the finished document, problem list included.
    MakeUtf8(doc);
    return doc;
}

nlohmann::json MobToJson(const OmfFile& file, const Object& mob, const JsonOptions& options,
                         nlohmann::json* problems) {
    // A fresh Renderer means the node budget and path start empty for each call. *problems
    // receives only this walk's problems, not the file's open problems.
    Renderer r(file, options);
    json j = r.Mob(mob);
    MakeUtf8(j);
    if (problems) {
        *problems = std::move(r.problems());
        MakeUtf8(*problems);
    }
    return j;
}

nlohmann::json ComponentToJson(const OmfFile& file, const Object& component,
                               const JsonOptions& options, nlohmann::json* problems) {
    // Like MobToJson, this starts a fresh walk at the component, so its depth limit counts from
    // the component rather than from an enclosing mob.
    Renderer r(file, options);
    json j = r.Component(component);
    MakeUtf8(j);
    if (problems) {
        *problems = std::move(r.problems());
        MakeUtf8(*problems);
    }
    return j;
}

} // namespace omfread
