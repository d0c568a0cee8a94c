#include "console_progress.h"

#include <cstdio>
#include <cstring>

ConsoleProgress::ConsoleProgress() {
    ParentObj = nullptr;
    TotalItems = 0;
    ItemCount = 0;
    TotalBytes = 0;
    ByteCount = 0;
    std::memset(hostPrivate, 0, sizeof hostPrivate);
    AbortCallback = nullptr;
}

void ConsoleProgress::SetItemText(const char* text, int number) {
    // Fixed item texts name sub-steps worth showing; varying ones (file names) are too many.
    if (number != 0 && text != nullptr) {
        std::printf("      - %s\n", text);
    }
}

void ConsoleProgress::SetStageText(const char* text, int) {
    if (text == nullptr || stage_ == text || *text == '\0') {
        return;
    }
    stage_ = text;
    std::printf("    [%s]\n", text);
}

void ConsoleProgress::AddMessage(const char* text, int) {
    if (text == nullptr) {
        return;
    }
    log_ += text;
    // Each message on a line of its own (the bare line ends the export sends are dropped).
    std::string message = text;
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    if (!message.empty()) {
        std::printf("    | %s\n", message.c_str());
    }
}

void ConsoleProgress::BeginRun() {
    std::printf("    run started\n");
}

void ConsoleProgress::EndRun() {
    std::printf("    run ended (%llu items)\n", static_cast<unsigned long long>(items_));
}
