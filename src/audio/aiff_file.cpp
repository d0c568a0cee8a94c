// A Win32 file and its name.
#include "audio/aiff_format.h"
#include "audio/file_access.h"

// A null name is kept as an empty string.
CAIFFile::CAIFFile(const char* name) : name_(name != nullptr ? name : "") {}

CAIFFile::~CAIFFile() {
    Close();
}

// Close runs first, so a reopen never leaves the earlier handle open. CreateNew does the same.
bool CAIFFile::OpenExisting() {
    Close();
    handle_ = OpenExistingFile(name_.c_str());
    return IsOpen();
}

bool CAIFFile::CreateNew() {
    Close();
    handle_ = CreateNewFile(name_.c_str());
    return IsOpen();
}

void CAIFFile::Close() {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}
