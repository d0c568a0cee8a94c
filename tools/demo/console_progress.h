/*
 * Implements the progress interface for a console host. It prints stage changes, numbered item
 * texts and messages, and also keeps every message text and a count of stepped items, which a
 * caller reads back through MessageLog and ItemsStepped after a run. QueryCancel always returns 0,
 * and byte steps, refreshes, stage starts and the unused slots do nothing.
 */
#pragma once
// The demo host's progress object: prints stages and the message log on the console.
#include <cstdint>
#include <string>

#include "timeline/progress_dlg.h"

class ConsoleProgress final : public CProgressDlg {
  public:
    ConsoleProgress();
    ~ConsoleProgress() = default;

    // Everything sent through AddMessage, in order.
    const std::string& MessageLog() const { return log_; }
    uint64_t ItemsStepped() const { return items_; }

    void* msvcScalarDeletingDtor(unsigned) override { return nullptr; }
    void StepItem() override { ++items_; }
    void StepBytes(int) override {}
    void SetItemText(const char* text, int number) override;
    void UnusedSlot4() override {}
    void SetStageText(const char* text, int number) override;
    void UnusedSlot6() override {}
    void AddMessage(const char* text, int number) override;
    void Refresh(int) override {}
    void Update(int) override {}
    void StartStage(int) override {}
    void UnusedSlot11() override {}
    int QueryCancel() override { return 0; }
    void EndRun() override;
    void BeginRun() override;

  private:
    // Holds the last stage text printed, so SetStageText prints a stage only when it differs from
    // the previous one.
    std::string stage_;
    std::string log_;
    uint64_t items_ = 0;
};
