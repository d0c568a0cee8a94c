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
    line_ += text;
    for (std::size_t end = line_.find('\n'); end != std::string::npos; end = line_.find('\n')) {
        const std::string line = line_.substr(0, end);
        if (!line.empty()) {
            std::printf("    | %s\n", line.c_str());
        }
        line_.erase(0, end + 1);
    }
}

void ConsoleProgress::BeginRun() {
    std::printf("    run started\n");
}

void ConsoleProgress::EndRun() {
    if (!line_.empty()) {
        std::printf("    | %s\n", line_.c_str());
        line_.clear();
    }
    std::printf("    run ended (%llu items)\n", static_cast<unsigned long long>(items_));
}
