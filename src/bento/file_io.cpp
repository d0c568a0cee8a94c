// Files for the container layer, through the platform's Win32 file calls.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "audio/file_access.h"
#include "bento/byte_io.h"
#include "platform/win32_file.h"

namespace bento {

namespace {

// Caps each ReadFile or WriteFile call so its byte count fits the call's 32-bit count.
constexpr size_t kMaxChunk = 1u << 30; // bytes per ReadFile / WriteFile call
// Bytes per read of a copy through memory.
constexpr size_t kCopyChunk = 1u << 16;

// Lets a HANDLE travel through the byte layer's void* parameters, such as the source of
// CopyFromFile, without conversion.
static_assert(std::is_same_v<HANDLE, void*>, "file handles pass through the byte layer as void*");

// SetFilePointer takes the offset as a low and a high 32-bit half, and its failure value can also
// be a real low half, so the last error is cleared first and only counts as a failure when it is
// set.
bool Seek(HANDLE file, uint64_t offset) {
    LONG high = static_cast<LONG>(offset >> 32);
    SetLastError(NO_ERROR);
    const DWORD low =
        SetFilePointer(file, static_cast<LONG>(static_cast<uint32_t>(offset)), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

// Owns the handle; Finish closes it and marks it invalid, so the destructor only closes a handle
// that Finish has not.
class FileSink final : public ByteSink {
  public:
    explicit FileSink(HANDLE file) : file_(file) {}
    ~FileSink() override {
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_);
    }

    Status WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
        // Every write seeks first, because DataWriter writes at earlier offsets as well as at the
        // end.
        if (file_ == INVALID_HANDLE_VALUE || !Seek(file_, offset))
            return Status::IoError;
        while (!bytes.empty()) {
            const auto n = static_cast<DWORD>(std::min(bytes.size(), kMaxChunk));
            DWORD written = 0;
            // A short write counts as a failure, as does a failed call.
            if (!WriteFile(file_, bytes.data(), n, &written, nullptr) || written != n)
                return Status::IoError;
            bytes = bytes.subspan(n);
        }
        return Status::Ok;
    }

    // Copies in chunks of at most kMaxChunk through omfxCopyFileRange, adding each chunk's count
    // to *copied before looking at the result, so a failed copy still reports its progress;
    // readFailed tells a source read error (SourceError) from a write error (IoError).
    Status CopyFromFile(uint64_t offset, void* from, uint64_t fromOffset, uint64_t bytes,
                        uint64_t* copied) override {
        *copied = 0;
        if (file_ == INVALID_HANDLE_VALUE)
            return Status::IoError;
        while (*copied < bytes) {
            const auto n = static_cast<DWORD>(std::min<uint64_t>(bytes - *copied, kMaxChunk));
            DWORD done = 0;
            bool readFailed = false;
            const BOOL ok = omfxCopyFileRange(from, fromOffset + *copied, file_, offset + *copied,
                                              n, &done, &readFailed);
            *copied += done;
            if (!ok)
                return readFailed ? Status::SourceError : Status::IoError;
            if (done < n)
                break; // the end of `from`
        }
        return Status::Ok;
    }

    Status Finish() override {
        if (file_ == INVALID_HANDLE_VALUE)
            return Status::Ok;
        const BOOL closed = CloseHandle(file_);
        // Marked invalid so the destructor does not close the handle a second time and a repeated
        // Finish returns Ok.
        file_ = INVALID_HANDLE_VALUE;
        return closed ? Status::Ok : Status::IoError;
    }

  private:
    HANDLE file_;
};

class FileSource final : public ByteSource {
  public:
    FileSource(HANDLE file, uint64_t size) : file_(file), size_(size) {}
    ~FileSource() override { CloseHandle(file_); }

    uint64_t Size() const override { return size_; }

    Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override {
        // The whole range must lie within the size taken at open; e.g. size 100, offset 90, 20
        // bytes gives Truncated.
        if (offset > size_ || out.size() > size_ - offset)
            return Status::Truncated;
        if (out.empty())
            return Status::Ok;
        if (!Seek(file_, offset))
            return Status::IoError;
        while (!out.empty()) {
            const auto n = static_cast<DWORD>(std::min(out.size(), kMaxChunk));
            DWORD read = 0;
            if (!ReadFile(file_, out.data(), n, &read, nullptr))
                return Status::IoError;
            // No bytes before the span is filled means the file is now shorter than the size
            // recorded at open.
            if (read == 0)
                return Status::Truncated; // the file shrank under us
            out = out.subspan(read);
        }
        return Status::Ok;
    }

  private:
    HANDLE file_;
    uint64_t size_;
};

} // namespace

// Copies by reading the source into a buffer of min(bytes, 64 KiB) and writing each piece with
// WriteAt; with bytes 0 the loop never runs and Ok is returned. Read failures give SourceError,
// write failures the sink's own status.
Status ByteSink::CopyFromFile(uint64_t offset, void* from, uint64_t fromOffset, uint64_t bytes,
                              uint64_t* copied) {
    *copied = 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(bytes, kCopyChunk)));
    while (*copied < bytes) {
        // Each read is placed at fromOffset + *copied explicitly rather than left to the handle's
        // current file position.
        if (!Seek(from, fromOffset + *copied))
            return Status::SourceError;
        const auto n = static_cast<DWORD>(std::min<uint64_t>(bytes - *copied, buffer.size()));
        DWORD got = 0;
        if (!ReadFile(from, buffer.data(), n, &got, nullptr))
            return Status::SourceError;
        // A read of zero bytes is the end of the source; the copy stops with Ok and *copied tells
        // how much was written.
        if (got == 0)
            break; // the end of `from`
        if (Status s = WriteAt(offset + *copied, std::span<const uint8_t>(buffer.data(), got));
            s != Status::Ok)
            return s;
        *copied += got;
    }
    return Status::Ok;
}

Status CreateFileSink(const char* utf8Path, std::unique_ptr<ByteSink>* out) {
    // A null path or output gives InvalidArgument before any file is touched.
    if (!utf8Path || !out)
        return Status::InvalidArgument;
    HANDLE file = CreateNewFile(utf8Path);
    if (file == INVALID_HANDLE_VALUE)
        return Status::IoError;
    *out = std::make_unique<FileSink>(file);
    return Status::Ok;
}

Status OpenFileSource(const char* utf8Path, std::unique_ptr<ByteSource>* out) {
    if (!utf8Path || !out)
        return Status::InvalidArgument;
    HANDLE file = OpenExistingFile(utf8Path);
    if (file == INVALID_HANDLE_VALUE)
        return Status::IoError;
    LONG high = 0;
    SetLastError(NO_ERROR);
    // The file size comes from seeking to the end, using the same cleared-error test as Seek.
    const DWORD low = SetFilePointer(file, 0, &high, FILE_END);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        CloseHandle(file);
        return Status::IoError;
    }
    // Joins the two halves, e.g. high 1 and low 0x10 give 0x100000010.
    const uint64_t size = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low;
    *out = std::make_unique<FileSource>(file, size);
    return Status::Ok;
}

} // namespace bento
