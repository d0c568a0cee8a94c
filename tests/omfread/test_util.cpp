/*
 * Helpers the tests share: reference files are found by name, opened with a failed expectation
 * carrying the open error, and turned into object-view JSON whose mob and slot arrays are searched
 * by field value. Missing fields are read through json::value defaults, so a view without "mobs"
 * or a mob without "slots" yields no match rather than throwing.
 */
#include "test_util.h"

#include <fstream>
#include <iterator>

#include "support/reference_files.h"

namespace omfread::test {

std::string ReferencePath(const std::string& name) {
    return reference_files::Path(name);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces build the end-of-stream iterator; a path that does not open gives an empty
    // vector, not an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<OmfFile> OpenReference(const std::string& name) {
    std::string error;
    auto file = OmfFile::Open(ReferencePath(name).c_str(), &error);
    EXPECT_NE(file, nullptr) << name << ": " << error;
    return file;
}

nlohmann::json ReferenceJson(const std::string& name) {
    const auto file = OpenReference(name);
    // An unopened file gives an empty object, so later lookups find nothing instead of
    // dereferencing null.
    return file ? ToJson(*file) : nlohmann::json::object();
}

std::vector<nlohmann::json> MobsNamed(const nlohmann::json& view, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& mob : view.value("mobs", nlohmann::json::array()))
        if (mob.value("name", "") == name)
            out.push_back(mob);
    return out;
}

nlohmann::json SlotWithTrack(const nlohmann::json& mob, int trackId) {
    for (const auto& slot : mob.value("slots", nlohmann::json::array()))
        if (slot.value("trackId", -1) == trackId)
            return slot;
    return nullptr;
}

std::vector<std::string> Classes(const nlohmann::json& nodes) {
    std::vector<std::string> out;
    // Nodes without a class show as "?", which keeps each output position matching its node.
    for (const auto& n : nodes)
        out.push_back(n.value("class", "?"));
    return out;
}

} // namespace omfread::test
