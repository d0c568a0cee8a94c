// Whole-export fuzzing: the input picks a random valid host session (its bytes are folded into
// the generator's seed), which is exported through the six entry points and checked in the file
// it wrote. A session whose export is unsound stops the run, with its description printed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "writer/random_session.h"
#include "writer/session_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t seed = 0xCBF29CE484222325ull; // FNV-1a over the input
    for (size_t i = 0; i < size; ++i) {
        seed = (seed ^ data[i]) * 0x100000001B3ull;
    }
    const session_fuzz::Session session = session_fuzz::Generate(seed);
    const std::vector<std::string> problems = session_fuzz::ExportAndCheck(session);
    if (!problems.empty()) {
        for (const std::string& p : problems) {
            std::fprintf(stderr, "%s\n", p.c_str());
        }
        std::fprintf(stderr, "%s\n", session_fuzz::ToJson(session).dump().c_str());
        std::abort();
    }
    return 0;
}
