// The Linux side of the Windows end-to-end comparison: plays the session of e2e_scenario through
// the C++ entry points and writes <folder>/export.omf, the file that omfexport.dll must reproduce
// byte for byte under Wine.
//
//   omfx_e2e_native <folder>
//
// Exit status 0 when every entry point answered 42 and a run that reported its normal end left a
// file behind; the progress messages are printed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "exports/omf_exports.h"
#include "support/recording_progress.h"
#include "tests/win/e2e_scenario.h"
#include "win/test_hooks.h"

namespace {

omfx::e2e::Entries DirectEntries() {
    omfx::e2e::Entries e;
    // Each lambda matches the scenario's host-shaped function type and calls the C++ entry point
    // directly. The opaque progress pointer is cast back to CProgressDlg*.
    e.initializeOMFexport = [](char* c, char* o, char* m, int fr, int sr, bool d, bool em, bool g,
                               bool s, void** h, unsigned int tc, void* p) {
        return initializeOMFexport(c, o, m, fr, sr, d, em, g, s, h, tc,
                                   static_cast<CProgressDlg*>(p));
    };
    e.initializeOMFreels = [](void** h) { return initializeOMFreels(h); };
    e.createOMFTimelineTrack = [](char* n, short f, short c, float g, float p, void** h) {
        return createOMFTimelineTrack(n, f, c, g, p, h);
    };
    e.addReelClip = [](OMFEvent_tCS7* ev, float p, channelFileNameArray* f, void** h) {
        return addReelClip(ev, p, f, h);
    };
    e.finishThisOMFTimelineTrack = [](void** h) { return finishThisOMFTimelineTrack(h); };
    e.makeOMFFile = [](void* p, int n, void** h) {
        return makeOMFFile(static_cast<CProgressDlg*>(p), n, h);
    };
    // Converts the int switch to the bool the hook takes.
    e.setDeterministic = [](int on) { omfx::win::SetDeterministicForTesting(on != 0); };
    return e;
}

// Truncates any existing file. Returns false if opening or writing failed.
bool WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    // Clears the previous run's folder so no stale output or media is left. Any error here is
    // overwritten by the next call.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder / "media", ec);
    // ec reflects create_directories, which clears it on success.
    if (ec) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 1;
    }

    omfx::e2e::Paths paths;
    // The trailing slash lets media names be appended straight to the folder.
    paths.mediaFolder = (folder / "media").string() + "/";
    paths.outputPath = (folder / "export.omf").string();
    if (!omfx::e2e::WriteMedia(paths, WriteFile)) {
        std::fprintf(stderr, "cannot write the media\n");
        return 1;
    }

    RecordingProgress progress;
    progress.queryCancelAnswer = 0;
    const omfx::e2e::Outcome outcome =
        omfx::e2e::RunSession(DirectEntries(), paths, static_cast<CProgressDlg*>(&progress));

    std::printf("%s", progress.MessageLog().c_str());
    int failures = 0;
    for (size_t i = 0; i < outcome.results.size(); ++i) {
        // 42 is the answer expected from each entry point call. Every call that differs is listed
        // and counted.
        if (outcome.results[i] != 42) {
            std::fprintf(stderr, "entry point call %zu answered %d\n", i, outcome.results[i]);
            ++failures;
        }
    }
    // Only a run whose log shows the normal end is required to have left an output file.
    const bool ranToTheEnd = progress.MessageLog().find("Exiting OMF Export.") != std::string::npos;
    if (ranToTheEnd && std::filesystem::file_size(paths.outputPath, ec) == 0) {
        std::fprintf(stderr, "the run ended normally but %s is missing or empty\n",
                     paths.outputPath.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
