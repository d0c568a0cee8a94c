/*
 * Turns the JSON object view into an indented text tree, two spaces per level, built up in one
 * TextWriter string. ToText walks the view from the top down: header lines, then each mob with its
 * attributes, descriptor, extra properties and slots, where Component descends recursively through
 * each slot's segment, then media objects and problems. A node that carries "error" prints only
 * its class, id and error, and nothing below it is printed. Keys a node lacks are skipped, so the
 * output shows only what the JSON carries.
 */
#include "omfread/omf_text.h"

#include <string_view>

namespace omfread {

namespace {

using nlohmann::json;

// Strings print bare, with no JSON quotes or escaping; every other value, objects and arrays
// included, prints as compact JSON, e.g. 3 gives "3" and true gives "true".
std::string Scalar(const json& v) {
    if (v.is_string())
        return v.get<std::string>();
    return v.dump();
}

// Wraps the Scalar text in quotes without escaping, so a name that contains a quote prints it
// unchanged.
std::string Quoted(const json& v) {
    return "\"" + Scalar(v) + "\"";
}

// "omfi:data:Sound" -> "Sound".
std::string ShortKind(const json& node) {
    if (!node.contains("dataKind"))
        return {};
    std::string k = Scalar(node["dataKind"]);
    constexpr std::string_view prefix = "omfi:data:";
    // The compare clamps to the string's length, so a kind shorter than the prefix, such as
    // "Sound", is simply left as it is.
    if (k.compare(0, prefix.size(), prefix) == 0)
        k.erase(0, prefix.size());
    return k;
}

class TextWriter {
  public:
    // Each Line call appends one newline-terminated line here, and ToText returns the whole
    // string.
    std::string out;

    void Line(int depth, const std::string& text) {
        // Depth 3 gives six spaces of indent.
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += text;
        out += '\n';
    }

    // " key=value" for each key the node has.
    static std::string Fields(const json& node, std::initializer_list<const char*> keys) {
        // Keys come out in the order the list gives, not the JSON order; e.g. {"value": "1/3",
        // "length": 10} with keys length then value gives " length=10 value=1/3".
        std::string s;
        for (const char* k : keys)
            if (node.contains(k))
                s += std::string(" ") + k + "=" + Scalar(node[k]);
        return s;
    }

    void Extra(int depth, const json& node) {
        if (!node.contains("extra"))
            return;
        // Values are dumped as JSON, so string extras keep their quotes, unlike the fields that
        // Fields prints.
        for (const auto& [k, v] : node["extra"].items())
            Line(depth, "+ " + k + " = " + v.dump());
    }

    void Attributes(int depth, const json& list) {
        for (const json& a : list) {
            std::string text = "attribute";
            // An attribute that failed to render prints only its id and error, and nothing is
            // expanded below it.
            if (a.contains("error")) {
                Line(depth, text + " #" + Scalar(a["id"]) + " error=" + Scalar(a["error"]));
                continue;
            }
            text += Fields(a, {"kind"});
            if (a.contains("name"))
                text += " " + Quoted(a["name"]);
            // A scalar value goes on the same line after " = ", quoted when it is a string. An
            // object value, the kind 3 reference, is printed on the lines below, one level deeper.
            if (a.contains("value") && !a["value"].is_object())
                text += " = " + (a["value"].is_string() ? Quoted(a["value"]) : Scalar(a["value"]));
            Line(depth, text);
            if (a.contains("value") && a["value"].is_object()) {
                const json& v = a["value"];
                // An attribute list recurses into Attributes. An object with "dataKind" or
                // "length" is taken as a component. Anything else, such as a bare {"ref",
                // "class"}, prints as one JSON line.
                if (v.contains("attributes"))
                    Attributes(depth + 1, v["attributes"]);
                else if (v.contains("dataKind") || v.contains("length"))
                    Component(depth + 1, v);
                else
                    Line(depth + 1, v.dump());
            }
        }
    }

    void Component(int depth, const json& c) {
        // Nodes without a class print "?" in its place.
        std::string text = c.contains("class") ? Scalar(c["class"]) : std::string("?");
        if (c.contains("error")) {
            Line(depth, text + " #" + (c.contains("id") ? Scalar(c["id"]) : std::string("?")) +
                            " error=" + Scalar(c["error"]));
            return;
        }
        const std::string kind = ShortKind(c);
        if (!kind.empty())
            text += " " + kind;
        // Only the keys present appear, so each class shows its own subset; e.g. an SCLP of kind
        // Sound with length 25 and sourceTrackId 1 prints "SCLP Sound length=25 sourceTrackId=1".
        text += Fields(
            c, {"length",      "effectId",      "cutPoint",      "sourceId",       "sourceTrackId",
                "startTime",   "fadeInLength",  "fadeInType",    "fadeOutLength",  "fadeOutType",
                "value",       "valueHex",      "interpolation", "start",          "fps",
                "drop",        "relativeScope", "relativeSlot",  "bypassOverride", "inputEditRate",
                "inputOffset", "resultOffset"});
        Line(depth, text);
        if (c.contains("attributes"))
            Attributes(depth + 1, c["attributes"]);
        Extra(depth + 1, c);
        // The child lists print in this key order, each child one level deeper than its parent.
        for (const char* key : {"components", "slots", "alternates", "choices"}) {
            if (!c.contains(key))
                continue;
            for (const json& child : c[key]) {
                // Slots that carry argId get an "arg" line, with their value two levels deeper.
                // NEST slots have no argId and are printed as plain components.
                if (std::string_view(key) == "slots" && child.contains("argId")) {
                    Line(depth + 1, "arg " + Scalar(child["argId"]));
                    if (child.contains("value"))
                        Component(depth + 2, child["value"]);
                } else {
                    Component(depth + 1, child);
                }
            }
        }
        // Single-child references print after the lists, as a "key:" label with the child one
        // level below the label.
        for (const char* key : {"effect", "selected", "stillFrame", "inputSegment",
                                "finalRendering", "workingRendering"}) {
            if (c.contains(key)) {
                Line(depth + 1, std::string(key) + ":");
                Component(depth + 2, c[key]);
            }
        }
        // Points print last and flat, showing time, value and edit hint but not their id or data
        // kind.
        if (c.contains("points"))
            for (const json& p : c["points"])
                Line(depth + 1, "point" + Fields(p, {"time", "value", "valueHex", "editHint"}));
    }

    void Descriptor(int depth, const json& d) {
        // Here "error" is an ordinary field, so summary, locators and extra lines still follow it.
        Line(depth, "descriptor " + (d.contains("class") ? Scalar(d["class"]) : std::string("?")) +
                        Fields(d, {"isOMFI", "sampleRate", "length", "codecId", "formFactor",
                                   "videoSignal", "tapeFormat", "tapeLength", "manufacturer",
                                   "model", "filmFormat", "frameRate", "error"}));
        if (d.contains("summary"))
            Line(depth + 1,
                 "summary" + Fields(d["summary"], {"size", "format", "channels", "frames",
                                                   "sampleSize", "sampleRate"}));
        if (d.contains("locators"))
            for (const json& l : d["locators"])
                Line(
                    depth + 1,
                    "locator " + (l.contains("class") ? Scalar(l["class"]) : std::string("?")) +
                        Fields(l, {"path", "name", "url", "volume", "dirId", "fileName", "error"}));
        Extra(depth + 1, d);
    }

    void Mob(const json& m) {
        std::string text = "mob " + (m.contains("class") ? Scalar(m["class"]) : std::string("?"));
        if (m.contains("error")) {
            Line(0, text + " #" + Scalar(m["id"]) + " error=" + Scalar(m["error"]));
            return;
        }
        if (m.contains("kind"))
            text += " " + Scalar(m["kind"]);
        if (m.contains("name"))
            text += " " + Quoted(m["name"]);
        if (m.contains("mobId"))
            text += " " + Scalar(m["mobId"]);
        // Mob lines sit at depth 0, their slots at depth 1 and the slot segments at depth 2.
        Line(0, text);
        if (m.contains("defaultFade"))
            Line(1, "default fade" + Fields(m["defaultFade"], {"length", "type", "editUnit"}));
        if (m.contains("attributes"))
            Attributes(1, m["attributes"]);
        if (m.contains("descriptor"))
            Descriptor(1, m["descriptor"]);
        Extra(1, m);
        if (!m.contains("slots"))
            return;
        for (const json& s : m["slots"]) {
            if (s.contains("error")) {
                Line(1, "slot #" + Scalar(s["id"]) + " error=" + Scalar(s["error"]));
                continue;
            }
            // A slot's extra properties print before its segment, which can be a deep tree.
            std::string st = "slot" + Fields(s, {"trackId", "physicalTrack", "editRate", "origin"});
            if (s.contains("trackName"))
                st += " " + Quoted(s["trackName"]);
            Line(1, st);
            Extra(2, s);
            if (s.contains("segment"))
                Component(2, s["segment"]);
        }
    }

    void Header(const json& h) {
        // A header without a version or byte order shows "?" for it.
        Line(0, "OMF " + Scalar(h.value("version", json("?"))) + " byte order " +
                    Scalar(h.value("byteOrder", json("?"))) + Fields(h, {"toolkitVersion"}));
        for (const json& i : h.value("identifications", json::array()))
            Line(1, "identification" +
                        Fields(i, {"companyName", "productName", "productId", "platform"}));
        // Data definitions are only counted, and the count line prints even when it is zero. Every
        // other definition gets a line of its own.
        int ddefs = 0;
        for (const json& d : h.value("definitions", json::array())) {
            if (d.value("class", "") == "DDEF")
                ++ddefs;
            else
                Line(1, "definition " + Scalar(d.value("class", json("?"))) +
                            Fields(d, {"effectId", "effectName", "bypass", "isTimeWarp"}));
        }
        Line(1, "data definitions: " + std::to_string(ddefs));
        for (const json& c : h.value("classDictionary", json::array()))
            Line(1, "class" + Fields(c, {"class", "parent"}));
        if (h.contains("primaryMobs"))
            Line(1, "primary mobs: " + h["primaryMobs"].dump());
        Extra(1, h);
    }
};

} // namespace

// The sections always come in the order header, mobs, media data, problems. A missing section
// defaults to an empty array and prints nothing.
std::string ToText(const json& view) {
    TextWriter w;
    if (view.contains("header"))
        w.Header(view["header"]);
    for (const json& m : view.value("mobs", json::array()))
        w.Mob(m);
    for (const json& d : view.value("mediaData", json::array())) {
        // Media lines sit at depth 0, and their audio facts go one level deeper. The audio line
        // leaves out "compression".
        std::string text =
            "media " + Scalar(d.value("class", json("?"))) +
            TextWriter::Fields(d, {"mobId", "mob", "dataProperty", "size", "offset", "segments"});
        w.Line(0, text);
        if (d.contains("audio"))
            w.Line(1, "audio" + TextWriter::Fields(d["audio"],
                                                   {"format", "channels", "frames", "sampleSize",
                                                    "sampleRate", "sampleOffset", "sampleBytes"}));
    }
    // Each problem prints at depth 0, after everything else.
    for (const json& p : view.value("problems", json::array()))
        w.Line(0, "problem: " + Scalar(p));
    return w.out;
}

} // namespace omfread
