#pragma once
// A stand-in for the host's progress object that records every call in order, with its
// arguments (texts copied) and the four progress counters as they stood at the call.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "timeline/progress_dlg.h"

struct ProgressCall {
    std::string op;   // StepItem, StepBytes, SetItemText, SetStageText, AddMessage, Refresh,
                      // Update, StartStage, QueryCancel, EndRun, BeginRun
    std::string text; // the text argument, if the operation has one
    int number = 0;   // the message number or the int argument
    uint32_t totalItems = 0;
    uint32_t itemCount = 0;
    uint32_t totalBytes = 0;
    uint32_t byteCount = 0;
};

class RecordingProgress final : public CProgressDlg {
  public:
    RecordingProgress(); // every field zero
    ~RecordingProgress() = default;

    // The answer of QueryCancel (1 refuses the run).
    int queryCancelAnswer = 2;
    // Called after every recorded call.
    std::function<void(const ProgressCall&)> onCall;

    // After the n-th call (1-based) of `op`, calls the installed AbortCallback with ParentObj,
    // as the host does when the user asks to stop. Fires once; nothing happens when no callback
    // is installed at that moment.
    void AbortAfter(const std::string& op, int n);
    bool abortFired() const { return abortFired_; }

    std::vector<ProgressCall> calls;

    int Count(const std::string& op) const;
    std::vector<std::string> Texts(const std::string& op) const;
    std::vector<std::string> Ops() const;
    // Every AddMessage text, concatenated.
    std::string MessageLog() const;
    void Clear() { calls.clear(); }

    void* msvcScalarDeletingDtor(unsigned) override;
    void StepItem() override;
    void StepBytes(int n) override;
    void SetItemText(const char* text, int number) override;
    void UnusedSlot4() override;
    void SetStageText(const char* text, int number) override;
    void UnusedSlot6() override;
    void AddMessage(const char* text, int number) override;
    void Refresh(int flag) override;
    void Update(int flag) override;
    void StartStage(int flag) override;
    void UnusedSlot11() override;
    int QueryCancel() override;
    void EndRun() override;
    void BeginRun() override;

  private:
    void Record(const char* op, const char* text, int number);

    std::string abortOp_;
    int abortAt_ = 0;
    bool abortFired_ = false;
};
