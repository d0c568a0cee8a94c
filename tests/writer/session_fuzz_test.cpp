// Whole-export fuzzing: random valid host sessions from a fixed list of seeds, and the sessions
// kept from earlier failures (tests/writer/sessions/*.json), exported through the six entry
// points and checked in the file they wrote. A failing generated session is written to the
// test's output folder as JSON, ready to be kept with the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"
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

// Seeds 1 to OMFX_SESSION_COUNT (800 in an optimised build, fewer with sanitizers: about half a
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

namespace seeds {

session_fuzz::Clip SmallClip(uint32_t id, uint32_t position, uint32_t length, int channels,
                             int media) {
    session_fuzz::Clip c;
    c.clipID = id;
    c.name = "c" + std::to_string(id);
    c.reel = id % 2 == 1 ? "R1" : "";
    c.position = position;
    c.length = length;
    c.channelGains.assign(static_cast<size_t>(channels), 1.0f);
    for (int ch = 0; ch < channels; ++ch) {
        c.media.push_back(media + ch);
    }
    return c;
}

session_fuzz::Session SmallSession(int sampleRate, bool embed) {
    session_fuzz::Session s;
    s.sampleRate = sampleRate;
    s.embed = embed;
    for (int m = 0; m < 3; ++m) {
        s.media.push_back(session_fuzz::Media{"s" + std::to_string(m) + ".aif", 0, 7u + m});
    }
    return s;
}

// Fits the media to the clips that play them.
void SizeMedia(session_fuzz::Session& s) {
    for (const session_fuzz::Track& t : s.tracks) {
        for (const session_fuzz::Clip& c : t.clips) {
            for (int m : c.media) {
                uint32_t& frames = s.media[static_cast<size_t>(m)].frames;
                frames = std::max(frames, c.sourceOffset + c.length + c.rampDown + 16);
            }
        }
    }
}

} // namespace seeds

// Writes small exports of ours into $OMFX_WRITE_OMF_SEEDS (two of the OMF reader's fuzz seeds in
// fuzz/seeds/omfread were made with it): fades, a crossfade, an overlap track, gain and pan
// points, effect notes, tape mobs, referenced and embedded media.
TEST(SessionFuzz, DISABLED_WriteOmfReaderSeeds) {
    const char* out = std::getenv("OMFX_WRITE_OMF_SEEDS");
    ASSERT_NE(out, nullptr);
    using seeds::SmallClip;
    std::vector<std::pair<std::string, session_fuzz::Session>> sessions;
    {
        session_fuzz::Session s = seeds::SmallSession(44100, false);
        s.frameRate = 3000;
        session_fuzz::Track t{"V", 1, 1.0f, 0.5f, {}};
        session_fuzz::Clip a = SmallClip(1, 0, 40, 1, 0);
        a.rampDown = 800;
        session_fuzz::Clip b = SmallClip(2, 840, 40, 1, 1);
        b.rampUp = 800;
        b.sourceOffset = 800;
        b.gainPoints = {{0, 0.5f}, {400, 1.0f}, {1640, 0.7f}};
        b.panPoints = {{0, 0.2f}, {1640, 0.2f}};
        session_fuzz::Clip c = SmallClip(3, 860, 10, 1, 2);
        t.clips = {a, b, c};
        s.tracks.push_back(t);
        session_fuzz::Track st{"M", 2, 0.8f, 0.7f, {}};
        session_fuzz::Clip d = SmallClip(4, 100, 900, 2, 0);
        d.rampUp = 760;
        d.sourceOffset = 760;
        d.formatCode = 4;
        d.startGain = 0.5f;
        st.clips = {d};
        s.tracks.push_back(st);
        sessions.emplace_back("fades_referenced", s);
    }
    {
        session_fuzz::Session s = seeds::SmallSession(48000, true);
        session_fuzz::Track t{"A", 1, 1.0f, 0.5f, {}};
        t.clips = {SmallClip(1, 0, 20, 1, 0), SmallClip(2, 20, 12, 1, 1),
                   SmallClip(3, 40, 8, 1, 0)};
        s.tracks.push_back(t);
        sessions.emplace_back("embedded16", s);
    }
    for (auto& [name, session] : sessions) {
        seeds::SizeMedia(session);
        ScratchDir dir("omfx_seed");
        EXPECT_EQ(session_fuzz::ExportAndCheck(session, dir.path()), std::vector<std::string>{})
            << name;
        std::filesystem::copy_file(dir.File("session.omf"),
                                   std::filesystem::path(out) / (name + ".omf"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
