// Whole-export fuzzing: random valid host sessions from a fixed list of seeds, and the sessions
// kept from earlier failures (tests/writer/sessions/*.json), exported through the six entry
// points and checked in the file they wrote. A failing generated session is written to the
// test's output folder as JSON, ready to be kept with the others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "writer/random_session.h"
#include "writer/session_check.h"

namespace {

std::string Describe(const std::vector<std::string>& problems) {
    std::string text;
    for (size_t i = 0; i < problems.size() && i < 40; ++i) {
        text += "  " + problems[i] + "\n";
    }
    return text;
}

// Keeps a failing session where the run can pick it up.
void Keep(const session_fuzz::Session& session) {
    const char* folder = std::getenv("OMFX_SESSION_FAILURES");
    const std::filesystem::path dir = folder != nullptr ? folder : ".";
    std::ofstream(dir / ("session-" + std::to_string(session.seed) + ".json"))
        << session_fuzz::ToJson(session).dump(1) << "\n";
}

// Seeds 1 to OMFX_SESSION_COUNT (600 in an optimised build, fewer with sanitizers: about half a
// minute); OMFX_SESSION_SEEDS="FIRST COUNT" runs others, for a longer search.
TEST(SessionFuzz, GeneratedSessionsExportSoundly) {
    uint64_t first = 1;
    uint64_t count = OMFX_SESSION_COUNT;
    if (const char* seeds = std::getenv("OMFX_SESSION_SEEDS")) {
        char* rest = nullptr;
        first = std::strtoull(seeds, &rest, 10);
        count = std::strtoull(rest, nullptr, 10);
    }
    for (uint64_t seed = first; seed < first + count; ++seed) {
        const session_fuzz::Session session = session_fuzz::Generate(seed);
        const std::vector<std::string> problems = session_fuzz::ExportAndCheck(session);
        if (!problems.empty()) {
            Keep(session);
            ADD_FAILURE() << "seed " << seed << ":\n" << Describe(problems);
        }
    }
}

TEST(SessionFuzz, SessionsThatOnceFailedExportSoundly) {
    const std::filesystem::path dir = OMFX_SESSION_FIXTURES;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::ifstream in(entry.path());
        const session_fuzz::Session session = session_fuzz::FromJson(nlohmann::json::parse(in));
        const std::vector<std::string> problems = session_fuzz::ExportAndCheck(session);
        EXPECT_TRUE(problems.empty()) << entry.path().filename() << ":\n" << Describe(problems);
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no kept sessions in " << dir;
}

// The generator is a pure function of its seed, and a session survives the trip through JSON.
TEST(SessionFuzz, SessionsAreReproducible) {
    const session_fuzz::Session session = session_fuzz::Generate(77);
    EXPECT_EQ(session_fuzz::ToJson(session), session_fuzz::ToJson(session_fuzz::Generate(77)));
    EXPECT_EQ(session_fuzz::ToJson(session_fuzz::FromJson(session_fuzz::ToJson(session))),
              session_fuzz::ToJson(session));
}

} // namespace
