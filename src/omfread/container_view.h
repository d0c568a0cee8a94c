// Container-level dump of a Bento file: the label, every object with its values (property and
// type names, sizes, where the bytes are, the reference list of each reference value) and,
// optionally, the decoded TOC entries. Works on any container the reader opens, OMF or not.
//
// JSON shape:
//   {"label": {"byteOrder": "LE"|"BE", "flags", "blockSize", "majorVersion", "minorVersion",
//              "tocOffset", "tocSize", "extended", "fileSize"},
//    "counts": {"objects", "names", "referenceLists"},
//    "objects": [{"id", "class" (when it has an OMF class), "name" (name objects),
//                 "values": [{"property", "propertyId", "type", "typeId", "size",
//                             "referenceList", "segments": [{"offset", "length"} |
//                                                           {"immediate": "hex"}]}]}],
//    "toc": [{"position", "opcode", "name", "operands": [..], "immediate": "hex"}]}  (optional)
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "bento/container_reader.h"

namespace omfread {

struct ContainerViewOptions {
    bool tocEntries = false; // list every TOC entry as well
};

nlohmann::json ContainerToJson(const bento::ContainerReader& reader,
                               const ContainerViewOptions& options = {});
// Text form of the same facts, one line per object and per value.
std::string ContainerToText(const bento::ContainerReader& reader,
                            const ContainerViewOptions& options = {});

// The same two forms written to `out` object by object, so that the view of a large container is
// never held whole: the text of ContainerToText, and the JSON of ContainerToJson(...).dump(2).
void WriteContainerText(const bento::ContainerReader& reader, const ContainerViewOptions& options,
                        std::ostream& out);
void WriteContainerJson(const bento::ContainerReader& reader, const ContainerViewOptions& options,
                        std::ostream& out);

} // namespace omfread
