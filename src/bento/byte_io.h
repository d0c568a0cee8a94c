// Positional byte input and output used by the container writer and reader. Files go through the
// platform file layer; memory versions serve tests, tools and fuzzing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bento/types.h"

namespace bento {

// Where a container is written. Writes may revisit earlier offsets (patches of stream headers).
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes all of `bytes` at `offset`, extending the output when needed. IoError on failure.
    virtual Status WriteAt(uint64_t offset, std::span<const uint8_t> bytes) = 0;
    // Flushes and closes the output; the sink accepts no more writes afterwards.
    virtual Status Finish() = 0;
    // Copies up to `bytes` bytes of the file `from` (a handle of the platform file layer, open
    // for reading), starting at `fromOffset`, to `offset`. *copied receives the bytes copied:
    // fewer when `from` ends first. SourceError when reading `from` failed, IoError when writing
    // failed. This version reads through memory; a file sink copies between the files directly.
    virtual Status CopyFromFile(uint64_t offset, void* from, uint64_t fromOffset, uint64_t bytes,
                                uint64_t* copied);
};

// Where a container is read from. Reads never extend past Size().
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Fills all of `out` from `offset`; Truncated when the range passes Size(), IoError on failure.
    virtual Status ReadAt(uint64_t offset, std::span<uint8_t> out) const = 0;
};

// Creates (or truncates) a file for writing. The path is UTF-8.
Status CreateFileSink(const char* utf8Path, std::unique_ptr<ByteSink>* out);
// Opens an existing file for reading. The path is UTF-8.
Status OpenFileSource(const char* utf8Path, std::unique_ptr<ByteSource>* out);

// An in-memory sink writing into a vector the caller owns (and keeps alive while writing).
class MemorySink final : public ByteSink {
  public:
    explicit MemorySink(std::vector<uint8_t>* target) : target_(target) {}
    Status WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override;
    Status Finish() override;

  private:
    std::vector<uint8_t>* target_;
    bool finished_ = false;
};

// An in-memory source holding its own copy of the bytes.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    explicit MemorySource(std::vector<uint8_t>&& bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    Status ReadAt(uint64_t offset, std::span<uint8_t> out) const override;

  private:
    std::vector<uint8_t> bytes_;
};

} // namespace bento
