// omfexport [options] INPUT.otio -o OUTPUT.omf
// omfexport --demo [DIR]
//
// Turns an OpenTimelineIO timeline into an OMF Interchange file, with the audio embedded or
// referenced, by playing the host of the OMF export library.
#include <csignal>
#include <cstdio>
#include <string>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "demo_session.h"
#include "export_run.h"
#include "frame_rate.h"

namespace {

// Shown by --help below the option list; it states how times are rounded to samples, which
// metadata keys the reader takes, and the exit codes.
constexpr const char* kFooter = R"(
Times: every RationalTime is converted exactly (as a fraction) to samples at the export rate and
rounded once, to the nearest sample, halves away from zero; each clip's start, end and fade
edges are rounded on their own, so adjacent clips stay adjacent. A time whose value is not a
whole number of its units must fall exactly on a sample, or the input is refused. Rates within
0.001 of a whole number, or of N*1000/1001 (23.976, 29.97, 59.94), count as exactly that.

Metadata read (track and clip "metadata": {"omfexport": {...}}):
  gain            linear level, 0 to 1.998 (1 = unity)
  gain_db         the same in decibels (gain wins when both are given)
  pan             0 left, 0.5 centre, 1 right (mono clips and tracks; stereo folds it into
                  the channel levels)
  gain_envelope   clips: [[seconds from the clip's start, linear level], ...]
  reel            clips: source reel (tape) name
Other metadata, markers and effects other than time warps are ignored.

Exit codes: 0 written, 1 refused input or failed export, 2 bad usage, 130 cancelled (Ctrl-C).)";

// Installed as the SIGINT handler in main. The first Ctrl-C only asks the export to stop through
// RequestStop, so the run can end along its own path. Restoring the default action means a second
// Ctrl-C ends the process at once.
void OnInterrupt(int) {
    omfexport::RequestStop();
    std::signal(SIGINT, SIG_DFL); // a second Ctrl-C ends the program at once
}

} // namespace

int main(int argc, char** argv) {
    using namespace omfexport;
    CLI::App app{"Turns an OpenTimelineIO timeline (.otio) into an OMF Interchange 2 file."};
    app.footer(kFooter);
    app.get_formatter()->column_width(34);
    ExportOptions options;
    std::string input;
    std::string output;
    // missing starts as "error", so that mode applies when --missing-media is not given. The empty
    // strings mean "not given" and are copied into the options only when filled.
    std::string name, fps, timecode, mediaDir, missing = "error";
    // 0 means --rate was not given. A given value is checked to lie in 8000 to 384000 Hz, so the
    // user cannot give 0.
    unsigned rate = 0;
    bool reference = false;
    bool embed = false;
    bool quiet = false;
    std::string demoDir;

    app.add_option("INPUT", input, "the OpenTimelineIO file (JSON)");
    app.add_option("-o,--output", output, "the OMF file to write");
    app.add_option("--name", name, "composition name (default: the timeline's name)");
    app.add_option("--fps", fps,
                   "timecode frame rate: 23.976, 24, 25, 29.97, 29.97df, 30, 30df "
                   "(default: the rate of the timeline's start time or first clip "
                   "when it is one of these, else 25)")
        ->check(CLI::IsMember(FrameRateNames()));
    app.add_option("--rate", rate,
                   "sample rate of the export in Hz (default: the first "
                   "source's; others are resampled)")
        ->check(CLI::Range(8000u, 384000u));
    // --embed changes nothing by itself, because embedding follows from !reference below. The flag
    // exists so that giving it together with --reference is a usage error.
    auto* embedFlag = app.add_flag("--embed", embed, "embed the audio in the OMF file (default)");
    app.add_flag("--reference", reference,
                 "reference the media files (written into the media folder) instead")
        ->excludes(embedFlag);
    app.add_flag("--gain-option", options.gainOption,
                 "fold clip gains into one constant level per clip (a reader's option)");
    app.add_option("--timecode-start", timecode,
                   "start timecode HH:MM:SS:FF (default: the timeline's global_start_time)");
    app.add_option("--media-dir", mediaDir,
                   "where the AIFF-C media go (default: \"OUTPUT media\" beside the output "
                   "with --reference; with --embed they are removed after the export unless "
                   "this is given)");
    app.add_option("--search-path", options.searchPaths,
                   "a folder where media files that are not at their path are looked for by "
                   "name (repeatable)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--missing-media", missing,
                   "error: stop when a clip's media cannot be found or decoded (default); "
                   "silence: give such clips silent media and say which")
        ->check(CLI::IsMember({"error", "silence"}));
    app.add_flag("-q,--quiet", quiet, "no progress and no messages: only errors and the summary");
    app.add_flag("--json", options.json, "print the summary as JSON");
    app.add_flag("--keep-partial", options.keepPartial,
                 "keep the partial file of a failed or cancelled export as OUTPUT.partial");
    // demoDir stays empty both when --demo is absent and when it is given without a folder, so
    // main tests count() to tell the two apart.
    auto* demo = app.add_option("--demo", demoDir,
                                "write a demo session (generated media and demo.otio) into DIR "
                                "and export it to DIR/demo.omf")
                     ->expected(0, 1)
                     ->type_name("[DIR]");

    // For help, CLI11 prints the text and main returns the code app.exit gives. Any other parse
    // error is printed by app.exit and then turned into the tool's usage exit code.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kExitUsage;
    }
    // --quiet wins. Otherwise the mode is Terminal when stderr is a terminal, and Lines when
    // stderr goes to a pipe or a file.
    options.progress = quiet                   ? ProgressMode::Quiet
                       : isatty(STDERR_FILENO) ? ProgressMode::Terminal
                                               : ProgressMode::Lines;
    options.embed = !reference;
    options.silenceForMissing = missing == "silence";
    // Only values the user gave are copied. Every other field keeps what ExportOptions holds by
    // itself, and the help texts above name those defaults.
    if (!name.empty())
        options.name = name;
    if (!fps.empty())
        options.fps = fps;
    if (rate != 0)
        options.rate = rate;
    if (!timecode.empty())
        options.timecodeStart = timecode;
    if (!mediaDir.empty())
        options.mediaDir = mediaDir;

    // The handler is installed after parsing, so Ctrl-C during parsing or help still ends the
    // program at once. The zeroed struct leaves sa_flags at 0.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    // --demo takes precedence: INPUT and -o are then ignored, and the folder defaults to
    // omfexport-demo in the working directory.
    if (demo->count() > 0) {
        return RunDemo(demoDir.empty() ? std::string("omfexport-demo") : demoDir, options);
    }
    // INPUT and -o are needed only outside demo mode, which is why the parser does not mark them
    // as required.
    if (input.empty() || output.empty()) {
        std::fprintf(stderr,
                     "omfexport: give an input file and -o OUTPUT (or --demo); see --help\n");
        return kExitUsage;
    }
    options.input = input;
    options.output = output;
    return RunExport(options);
}
