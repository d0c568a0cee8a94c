// JSON rendering of an OMF 2 object view. Tests query it to check written files, so the shape
// below is a contract: keys are stable, arrays keep file order (header lists in stored order,
// sequence components in sequence order, ...), and a key is left out when the file does not
// carry the property.
//
// Conventions
//   rational      "num/den" string              e.g. "2997/100", "1/3"
//   MobID         "prefix-major-minor" string, each word as unsigned decimal
//                                               e.g. "4294967295-1019560125-1044440"
//   time stamp    {"seconds": N, "gmt": bool}
//   version       "major.minor"                 e.g. "2.0"
//   data kind     full DataKindID string        e.g. "omfi:data:Sound"
//   "id"          Bento object ID of the node's object (number)
//   "extra"       {"<property name>": value} for every stored property the node does not show
//                 under a key of its own (private and unusual properties); generic values:
//                 numbers, strings, rationals and MobIDs as above, references as
//                 {"ref": id, "class": "XXXX"} (attribute lists as {"attributes": [...]}),
//                 data values as {"size": n, "hex": "<first 32 bytes>", "offset": fileOffset}.
//   text          strings and keys are UTF-8: stored bytes that are valid UTF-8 are kept, any
//                 other byte is read as a Latin-1 character (the typed accessors of OmfFile
//                 return the stored bytes unchanged)
//   "error"       set on a node that could not be rendered: "missing object", "cycle",
//                 "depth limit", "node limit".
//
// Top level
//   {"header": Header, "mobs": [Mob], "mediaData": [MediaData], "problems": ["text", ...]}
// Header
//   {"version", "byteOrder": "II"|"MM", "lastModified", "toolkitVersion": [2,2,0],
//    "identifications": [{"id", "companyName", "productName", "productVersion": {"major",
//        "minor", "tertiary", "patchLevel", "type"}, "productVersionString", "productId",
//        "date", "toolkitVersion", "platform", "idByteOrder"}],
//    "definitions": [{"id", "class": "DDEF", "dataKindId"} |
//                    {"id", "class": "EDEF", "effectId", "effectName", "effectDescription",
//                     "bypass", "isTimeWarp"}],
//    "classDictionary": [{"id", "class": "JPED", "parent": "CDCI"}],
//    "primaryMobs": ["<MobID>"], "extra"}
// Mob
//   {"id", "class", "kind": "composition"|"master"|"file"|"tape"|"film"|"source"|"mob", "name",
//    "mobId", "creationTime", "lastModified", "attributes": [Attribute],
//    "defaultFade": {"length", "type", "editUnit"}          (composition mobs with defaults)
//    "descriptor": Descriptor                               (source mobs)
//    "slots": [Slot], "extra"}
// Slot
//   {"id", "editRate", "segment": Component, and from the track description when present:
//    "trackId", "trackName", "physicalTrack", "origin"}
// Component: common {"id", "class", "dataKind", "length", "attributes"} plus by class
//   SEQU {"components": [Component]}
//   SCLP {"sourceId", "sourceTrackId", "startTime",
//         "fadeInLength", "fadeInType", "fadeOutLength", "fadeOutType"}
//   FILL {}
//   TRAN {"cutPoint", "effect": Component}
//   EFFE {"effectId", "effectName", "bypassOverride", "finalRendering": Component,
//         "workingRendering": Component, "slots": [{"id", "argId", "value": Component}]}
//   CVAL {"value"} decoded by the data kind (Rational "n/d", integers, Boolean, String);
//        {"valueHex"} when the kind is not one of these or the size does not fit it
//   VVAL {"interpolation", "points": [{"id", "time", "dataKind", "value" | "valueHex",
//         "editHint"}]}
//   TCCP {"start", "fps", "drop"}        ECCP {"start", "filmKind", "codeFormat", "header"}
//   NEST {"slots": [Component]}          SREF {"relativeScope", "relativeSlot"}
//   SLCT {"selected": Component, "alternates": [Component]}
//   MGRP {"choices": [Component], "stillFrame": Component}
//   ERAT {"inputSegment": Component, "inputEditRate", "inputOffset", "resultOffset"}
//   PDWN {"inputSegment": Component, "pulldownKind", "phaseFrame", "pulldownDirection"}
// Descriptor
//   {"id", "class", "isOMFI", "sampleRate", "length", "codecId", "codecDesc",
//    "summary": {"size", "format", "channels", "frames", "sampleSize", "sampleRate"},
//    "locators": [{"id", "class", "path" (DOSL/WINL/UNXL), "name" (TXTL), "url" (NETL),
//                  "volume", "dirId", "fileName" (MACL)}],
//    tape: "formFactor", "videoSignal", "tapeFormat", "tapeLength", "manufacturer", "model";
//    film: "filmFormat", "frameRate", "perforationsPerFrame", "filmAspectRatio",
//          "manufacturer", "model"; "extra"}
// Attribute
//   {"id", "kind", "name", "value"}: Kind 1 integer, 2 string, 3 the referenced object
//   (attribute list {"attributes": [...]}, a Component, or {"ref", "class"}).
// MediaData
//   {"id", "class", "mobId", "mob": id of the mob with that MobID (absent when none),
//    "dataProperty", "size", "offset" (file offset of the first payload byte when stored in one
//    piece), "segments",
//    "audio": {"format", "compression", "channels", "frames", "sampleSize", "sampleRate",
//              "sampleOffset", "sampleBytes"}}      (AIFF-C / WAVE payloads; never the bytes)
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "omfread/omf_file.h"

namespace omfread {

struct JsonOptions {
    // List unconsumed properties under "extra".
    bool includeExtra = true;
    // Read the first bytes of each embedded audio stream to report its format under "audio".
    bool audioFacts = true;
    // Walk bounds: nesting depth of components/attributes, and total nodes rendered (0: four
    // times the number of objects in the container, plus 10000; an object reached from several
    // places is rendered at each of them, so the budget keeps shared subtrees from multiplying).
    int maxDepth = 64;
    uint64_t maxNodes = 0;
};

nlohmann::json ToJson(const OmfFile& file, const JsonOptions& options = {});
// One mob, or one component subtree, in the shape above (problems go to *problems if given).
nlohmann::json MobToJson(const OmfFile& file, const Object& mob, const JsonOptions& options = {},
                         nlohmann::json* problems = nullptr);
nlohmann::json ComponentToJson(const OmfFile& file, const Object& component,
                               const JsonOptions& options = {}, nlohmann::json* problems = nullptr);

} // namespace omfread
