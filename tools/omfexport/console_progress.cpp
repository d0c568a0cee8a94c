/*
 * Turns the library's progress-dialog calls and the tool's own stage calls into console output.
 * Each entry point updates the stage, item or fraction state and then calls Draw, which repaints a
 * single line on a terminal. Line and Finish clear that line before printing above it. Poll is
 * reached from most library callbacks; it passes a pending Ctrl-C to the library's abort callback
 * once and copies the library's byte counters into the fraction.
 */
#include "console_progress.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/ioctl.h>
#include <unistd.h>

namespace omfexport {
namespace {

// Volatile sig_atomic_t so a signal handler may write it; nothing here resets it, so once set,
// every later Poll and QueryCancel sees the stop.
volatile std::sig_atomic_t g_stop = 0;

// Column count of the terminal behind stderr; 80 when stderr is not a terminal or reports 10
// columns or fewer, so Draw always has room for its ellipsis.
size_t TerminalWidth() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) {
        return size.ws_col;
    }
    return 80;
}

} // namespace

void RequestStop() {
    g_stop = 1;
}
bool StopRequested() {
    return g_stop != 0;
}

ConsoleProgress::ConsoleProgress(ProgressMode mode) : mode_(mode) {
    // Zeroes the fields inherited from CProgressDlg; Poll calls AbortCallback only once something
    // has set it to non-null.
    ParentObj = nullptr;
    TotalItems = 0;
    ItemCount = 0;
    TotalBytes = 0;
    ByteCount = 0;
    std::memset(hostPrivate, 0, sizeof hostPrivate);
    AbortCallback = nullptr;
}

ConsoleProgress::~ConsoleProgress() {
    Finish();
}

void ConsoleProgress::Poll() {
    // stopPressed_ makes the callback fire at most once per object, however often Poll runs after
    // the stop request.
    if (StopRequested() && !stopPressed_ && AbortCallback != nullptr) {
        stopPressed_ = true;
        // The library stores a one-argument function in the zero-argument field.
        reinterpret_cast<void (*)(void*)>(AbortCallback)(ParentObj);
        Line("stopping ...");
    }
    // When byte totals are reported they replace any fraction set by Fraction, and Stage's reset
    // to zero lasts only until the next Poll.
    if (TotalBytes > 0) {
        done_ = ByteCount;
        total_ = TotalBytes;
    }
    Draw(false);
}

void ConsoleProgress::Stage(const std::string& stage) {
    // Repeating the current stage returns early so its item text and fraction are not wiped.
    if (stage == stage_) {
        return;
    }
    stage_ = stage;
    item_.clear();
    done_ = total_ = 0;
    // Plain lines name each stage once; the library returns to some stages many times.
    if (mode_ == ProgressMode::Lines && shownStages_.insert(stage).second) {
        std::fprintf(stderr, "omfexport: %s\n", stage.c_str());
    }
    Draw(true);
}

void ConsoleProgress::Item(const std::string& item) {
    item_ = item;
    Draw(false);
}

void ConsoleProgress::Fraction(int64_t done, int64_t total) {
    done_ = done;
    total_ = total;
    Draw(false);
}

void ConsoleProgress::SetItemText(const char* text, int) {
    if (text != nullptr) {
        Item(text);
    }
    Poll();
}

void ConsoleProgress::SetStageText(const char* text, int) {
    if (text != nullptr && *text != '\0') {
        Stage(text);
    }
    Poll();
}

void ConsoleProgress::AddMessage(const char* text, int number) {
    if (text == nullptr) {
        return;
    }
    log_ += text;
    pendingMessage_ += text;
    // Example: AddMessage("a", 0) then AddMessage("b\n", 0) prints one line "  ab", while
    // AddMessage("x", 5) prints "  x" at once.
    if (number != 0) {
        pendingMessage_ += '\n'; // a fixed text is a line of its own
    }
    // A line ends with its own "\n" message or with a text that carries one.
    size_t end;
    while ((end = pendingMessage_.find('\n')) != std::string::npos) {
        const std::string line = pendingMessage_.substr(0, end);
        pendingMessage_.erase(0, end + 1);
        if (!line.empty()) {
            Line("  " + line);
        }
    }
}

void ConsoleProgress::Line(const std::string& text) {
    if (mode_ == ProgressMode::Quiet) {
        return;
    }
    ClearLine();
    std::fprintf(stderr, "%s\n", text.c_str());
    Draw(true);
}

void ConsoleProgress::Finish() {
    // A message never ended by a newline is printed as it stands, so it is still shown when the
    // destructor calls Finish.
    if (!pendingMessage_.empty()) {
        const std::string rest = pendingMessage_;
        pendingMessage_.clear();
        Line("  " + rest);
    }
    ClearLine();
    // With stage_ empty, Draw does nothing until the next Stage call.
    stage_.clear();
}

void ConsoleProgress::ClearLine() {
    if (mode_ == ProgressMode::Terminal && drawn_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }
}

void ConsoleProgress::Draw(bool force) {
    if (mode_ != ProgressMode::Terminal || stage_.empty()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Unforced redraws are limited to one per 50 ms; forced ones (a stage change, after a Line)
    // always repaint.
    if (!force && drawn_ && now - lastDraw_ < std::chrono::milliseconds(50)) {
        return;
    }
    lastDraw_ = now;
    std::string line = "[" + stage_ + "]";
    // min clamps overshoot to 100%; done 3 of total 8 gives 300 / 8 = 37%.
    if (total_ > 0) {
        char pct[16];
        std::snprintf(pct, sizeof pct, " %3d%%",
                      static_cast<int>(100 * std::min(done_, total_) / total_));
        line += pct;
    }
    if (!item_.empty()) {
        line += "  " + item_;
    }
    const size_t width = TerminalWidth() - 1;
    // Example: at 80 columns width is 79, head 39 and the tail 37, giving 39 + 3 + 37 = 79
    // characters.
    if (line.size() > width) {
        // Keep the end of long item texts (file names end in what tells them apart).
        const size_t head = std::min(line.size(), width / 2);
        line = line.substr(0, head) + "..." + line.substr(line.size() - (width - head - 3));
    }
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

} // namespace omfexport
