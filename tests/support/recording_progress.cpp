/*
 * Records each call the library makes on the progress object, together with the four progress
 * counters as they stood at that call. It can also fire the host's abort callback once, after the
 * n-th call of a chosen operation. Every operation goes through Record, and the unused slots abort
 * the process. QueryCancel records queryCancelAnswer and then returns it.
 */
#include "support/recording_progress.h"

#include <cstdlib>
#include <cstring>

RecordingProgress::RecordingProgress() {
    ParentObj = nullptr;
    TotalItems = 0;
    ItemCount = 0;
    TotalBytes = 0;
    ByteCount = 0;
    std::memset(hostPrivate, 0, sizeof hostPrivate);
    AbortCallback = nullptr;
}

void RecordingProgress::AbortAfter(const std::string& op, int n) {
    abortOp_ = op;
    abortAt_ = n;
    // Re-arming clears the fired flag, so a new AbortAfter can fire even after an earlier one has.
    abortFired_ = false;
}

void RecordingProgress::Record(const char* op, const char* text, int number) {
    ProgressCall call;
    call.op = op;
    if (text != nullptr) {
        call.text = text;
    }
    call.number = number;
    call.totalItems = TotalItems;
    call.itemCount = ItemCount;
    call.totalBytes = TotalBytes;
    call.byteCount = ByteCount;
    // The call is stored before onCall and the abort check, so onCall sees the stored copy and
    // Count already includes this call.
    calls.push_back(call);
    if (onCall) {
        onCall(calls.back());
    }
    // The count must equal abortAt_ exactly, so AbortAfter("Update", 2) fires on the second Update
    // only. An abortAt_ of 0 or less never fires, and a call missed for lack of a callback is not
    // retried, since later counts only grow unless calls is cleared.
    if (!abortFired_ && abortAt_ > 0 && call.op == abortOp_ && Count(abortOp_) == abortAt_ &&
        AbortCallback != nullptr) {
        // Set before the callback runs, so a callback that itself reaches Record cannot fire a
        // second time.
        abortFired_ = true;
        // The field is declared without arguments; the function stored in it takes ParentObj.
        auto callback = reinterpret_cast<void (*)(void*)>(AbortCallback);
        callback(ParentObj);
    }
}

int RecordingProgress::Count(const std::string& op) const {
    int n = 0;
    for (const ProgressCall& c : calls) {
        n += c.op == op ? 1 : 0;
    }
    return n;
}

// Operations recorded without text contribute empty strings, so the result has one entry per
// matching call.
std::vector<std::string> RecordingProgress::Texts(const std::string& op) const {
    std::vector<std::string> texts;
    for (const ProgressCall& c : calls) {
        if (c.op == op) {
            texts.push_back(c.text);
        }
    }
    return texts;
}

std::vector<std::string> RecordingProgress::Ops() const {
    std::vector<std::string> ops;
    for (const ProgressCall& c : calls) {
        ops.push_back(c.op);
    }
    return ops;
}

std::string RecordingProgress::MessageLog() const {
    std::string log;
    for (const ProgressCall& c : calls) {
        if (c.op == "AddMessage") {
            // Texts are joined with no separator between them.
            log += c.text;
        }
    }
    return log;
}

// Slot 0 stands for the host's deleting destructor, which the library never calls.
void* RecordingProgress::msvcScalarDeletingDtor(unsigned) {
    std::abort();
}
void RecordingProgress::StepItem() {
    Record("StepItem", nullptr, 0);
}
void RecordingProgress::StepBytes(int n) {
    Record("StepBytes", nullptr, n);
}
void RecordingProgress::SetItemText(const char* text, int number) {
    Record("SetItemText", text, number);
}
void RecordingProgress::UnusedSlot4() {
    std::abort();
}
void RecordingProgress::SetStageText(const char* text, int number) {
    Record("SetStageText", text, number);
}
void RecordingProgress::UnusedSlot6() {
    std::abort();
}
void RecordingProgress::AddMessage(const char* text, int number) {
    Record("AddMessage", text, number);
}
void RecordingProgress::Refresh(int flag) {
    Record("Refresh", nullptr, flag);
}
void RecordingProgress::Update(int flag) {
    Record("Update", nullptr, flag);
}
void RecordingProgress::StartStage(int flag) {
    Record("StartStage", nullptr, flag);
}
void RecordingProgress::UnusedSlot11() {
    std::abort();
}
int RecordingProgress::QueryCancel() {
    // The answer is stored as the call's number, so tests can see what was returned.
    Record("QueryCancel", nullptr, queryCancelAnswer);
    return queryCancelAnswer;
}
void RecordingProgress::EndRun() {
    Record("EndRun", nullptr, 0);
}
void RecordingProgress::BeginRun() {
    Record("BeginRun", nullptr, 0);
}
