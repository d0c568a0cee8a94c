/*
 * Opens the file with the OMF reader, converts it to JSON and prints everything from that JSON.
 * The output is the file size, each composition mob's slots with a compact chain of components, a
 * count of mobs per kind, and the number and total sample bytes of embedded media streams. Missing
 * keys fall back to defaults, so a sparse file prints blanks or zeros instead of failing.
 */
#include "file_summary.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "omfread/omf_file.h"
#include "omfread/omf_json.h"

namespace demo {
namespace {

// F filler, X transition, N wrapped clip, C source clip, each with its length in samples.
std::string ChainText(const nlohmann::json& segment) {
    std::string text;
    for (const auto& c : segment.value("components", nlohmann::json::array())) {
        const std::string cls = c.value("class", "");
        // A class not in the table prints its own name. For example, a filler of 100 followed by a
        // clip of 480 gives "F100 C480".
        const char* word = cls == "FILL"   ? "F"
                           : cls == "TRAN" ? "X"
                           : cls == "NEST" ? "N"
                           : cls == "SCLP" ? "C"
                                           : cls.c_str();
        if (!text.empty()) {
            text += ' ';
        }
        text += word + std::to_string(c.value("length", int64_t{0}));
    }
    return text;
}

} // namespace

bool PrintFileSummary(const std::string& path) {
    std::string error;
    auto file = omfread::OmfFile::Open(path.c_str(), &error);
    if (!file) {
        std::printf("  cannot read %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    const nlohmann::json omf = omfread::ToJson(*file);
    // file_size failures are ignored; on error the standard makes it return the largest uintmax_t
    // value, which is then printed.
    std::error_code ignored;
    std::printf("  %s (%llu bytes)\n", path.c_str(),
                static_cast<unsigned long long>(std::filesystem::file_size(path, ignored)));

    // std::map keeps the kinds sorted, so counts print in name order; a mob with no kind is
    // counted under "?".
    std::map<std::string, int> kinds;
    for (const auto& mob : omf.value("mobs", nlohmann::json::array())) {
        ++kinds[mob.value("kind", "?")];
        if (mob.value("kind", "") != "composition") {
            continue;
        }
        std::printf("  composition \"%s\"\n", mob.value("name", "").c_str());
        for (const auto& slot : mob.value("slots", nlohmann::json::array())) {
            const nlohmann::json& segment = slot.value("segment", nlohmann::json::object());
            std::printf("    track %lld %-20s", static_cast<long long>(slot.value("trackId", 0)),
                        slot.value("trackName", "").c_str());
            if (slot.contains("physicalTrack")) {
                std::printf(" out %lld", static_cast<long long>(slot.value("physicalTrack", 0)));
            }
            std::printf("  %s %lld @ %s\n", segment.value("class", "").c_str(),
                        static_cast<long long>(segment.value("length", int64_t{0})),
                        slot.value("editRate", "").c_str());
            const std::string chain = ChainText(segment);
            if (!chain.empty()) {
                std::printf("      %s\n", chain.c_str());
            }
        }
    }
    std::printf("  mobs:");
    for (const auto& [kind, count] : kinds) {
        std::printf(" %d %s", count, kind.c_str());
    }
    std::printf("\n");
    uint64_t sampleBytes = 0;
    const nlohmann::json media = omf.value("mediaData", nlohmann::json::array());
    for (const auto& m : media) {
        // A stream with no audio object or no sampleBytes adds 0.
        sampleBytes += m.value("audio", nlohmann::json::object()).value("sampleBytes", 0ull);
    }
    std::printf("  embedded media: %zu streams, %llu sample bytes\n", media.size(),
                static_cast<unsigned long long>(sampleBytes));
    return true;
}

} // namespace demo
