// Feeds arbitrary bytes to the container reader and exercises every read it offers on whatever
// opens. The reader must never read outside the input, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bento/container_reader.h"

namespace {

constexpr uint64_t kMaxValue = 1u << 20;

void Exercise(const bento::ContainerReader& r) {
    using namespace bento;
    std::vector<TocEntry> entries;
    r.ReadTocEntries(&entries);
    for (const TocEntry& e : entries)
        ContainerReader::OpcodeName(e.opcode);
    std::vector<uint8_t> bytes;
    std::vector<ObjectId> targets;
    std::vector<ReferenceEntry> list;
    for (ObjectId id : r.Objects()) {
        for (const Value& v : r.Values(id)) {
            r.PropertyName(v.property);
            r.TypeName(v.type);
            r.ReadValue(v, &bytes, kMaxValue);
            uint8_t tail[3];
            if (v.size >= 3)
                r.ReadRange(v, v.size - 3, tail);
            r.ReadRange(v, v.size / 2, tail); // fails cleanly when it passes the end
            ObjectId target = 0;
            r.ReadObjectRef(v, &target);
            r.ReadObjectRefArray(v, ByteOrder::Little, &targets);
            r.ReadObjectRefArray(v, ByteOrder::Big, &targets);
            r.Find(id, v.property, v.type);
        }
        if (r.IsReferenceList(id))
            r.ReadReferenceList(id, &list);
    }
    r.FindProperty("OMFI:OOBJ:ObjClass");
    r.FindType("omfi:ObjRefArray");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<bento::ContainerReader> reader;
    if (bento::ContainerReader::OpenMemory(std::span<const uint8_t>(data, size), &reader) ==
        bento::Status::Ok)
        Exercise(*reader);
    return 0;
}
