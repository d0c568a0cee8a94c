#pragma once
// Our progress object for the library: one redrawn progress line with the stage and item texts
// on a terminal, plain lines elsewhere, nothing when quiet. It prints the library's messages and,
// after Ctrl-C, presses Stop through the abort callback the library installed.
#include <chrono>
#include <cstdint>
#include <set>
#include <string>

#include "timeline/progress_dlg.h"

namespace omfexport {

enum class ProgressMode { Terminal, Lines, Quiet };

// Set from the SIGINT handler; read by the progress object on the export's own thread.
void RequestStop();
bool StopRequested();

class ConsoleProgress final : public CProgressDlg {
  public:
    explicit ConsoleProgress(ProgressMode mode);
    ~ConsoleProgress();
    ConsoleProgress(const ConsoleProgress&) = delete;
    ConsoleProgress& operator=(const ConsoleProgress&) = delete;

    // Stages of our own (reading the timeline, preparing media) on the same line.
    void Stage(const std::string& stage);
    void Item(const std::string& item);
    void Fraction(int64_t done, int64_t total);
    // A line of its own above the progress line (not shown when quiet).
    void Line(const std::string& text);
    // Clears the progress line for good.
    void Finish();

    const std::string& MessageLog() const { return log_; }
    // True once Stop was pressed through the library's abort callback.
    bool StopPressed() const { return stopPressed_; }

    void* msvcScalarDeletingDtor(unsigned) override { return nullptr; }
    void StepItem() override { Poll(); }
    void StepBytes(int) override { Poll(); }
    void SetItemText(const char* text, int number) override;
    void UnusedSlot4() override {}
    void SetStageText(const char* text, int number) override;
    void UnusedSlot6() override {}
    void AddMessage(const char* text, int number) override;
    void Refresh(int) override { Poll(); }
    void Update(int) override { Poll(); }
    void StartStage(int) override { Poll(); }
    void UnusedSlot11() override {}
    int QueryCancel() override { return StopRequested() ? 1 : 0; }
    void EndRun() override {}
    void BeginRun() override {}

  private:
    void Poll();
    void Draw(bool force);
    void ClearLine();

    ProgressMode mode_;
    std::string stage_;
    std::set<std::string> shownStages_;
    std::string item_;
    std::string pendingMessage_;
    std::string log_;
    int64_t done_ = 0;
    int64_t total_ = 0;
    bool drawn_ = false;
    bool stopPressed_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace omfexport
