// Opens arbitrary bytes as an OMF 2 file and renders everything the object view offers: the
// container dump, the JSON and text object views, typed reads of every property, the timeline
// view of every composition and a range read of every media payload. Nothing may crash, hang or read outside the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "omfread/container_view.h"
#include "omfread/omf_file.h"
#include "omfread/omf_json.h"
#include "omfread/omf_text.h"
#include "omfread/omf_walk.h"
#include "omfread/timeline_view.h"

namespace {

void TypedReads(const omfread::OmfFile& file) {
    const bento::ContainerReader& c = file.container();
    for (const bento::ObjectId id : c.Objects()) {
        const omfread::Object obj = file.Get(id);
        obj.IsA("CPNT");
        for (const bento::Value& v : obj.Values()) {
            const std::string name(c.PropertyName(v.property));
            obj.GetInt(name);
            obj.GetString(name);
            obj.GetRational(name);
            obj.GetMobId(name);
            obj.GetTimeStamp(name);
            obj.GetIntArray(name);
            obj.GetRefArray(name);
            obj.GetRef(name);
            obj.Extent(name);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::unique_ptr<bento::ContainerReader> reader;
    if (bento::ContainerReader::OpenMemory(bytes, &reader) != bento::Status::Ok)
        return 0;
    omfread::ContainerViewOptions containerOptions;
    containerOptions.tocEntries = true;
    omfread::ContainerToText(*reader, containerOptions);

    std::string error;
    const auto file = omfread::OmfFile::FromContainer(std::move(reader), &error);
    if (!file)
        return 0;
    const nlohmann::json view = omfread::ToJson(*file);
    view.dump();
    omfread::ToText(view);
    TypedReads(*file);
    for (const omfread::Object& mob : file->Mobs()) {
        omfread::Walk(mob, [](const omfread::WalkStep&) { return true; });
        omfread::FindSlot(mob, 1);
    }
    omfread::ReadTimelines(*file);
    for (const omfread::MediaDataInfo& media : file->MediaData()) {
        uint8_t tail[16];
        if (media.extent.size >= sizeof tail)
            file->ReadMedia(media, media.extent.size - sizeof tail, tail);
    }
    return 0;
}
