// The data area of a container being written: appends go through a write buffer in front of the
// sink; earlier bytes can be overwritten (patched) in place.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bento/byte_io.h"

namespace bento {

class DataWriter {
  public:
    DataWriter(std::unique_ptr<ByteSink> sink, size_t bufferSize);

    // Offset one past the last byte appended.
    uint64_t end() const { return bufferStart_ + buffer_.size(); }
    Status Append(std::span<const uint8_t> bytes);
    // Appends up to `bytes` bytes of the file `from` from `fromOffset` on, copied by the sink
    // straight from that file (see ByteSink::CopyFromFile); *copied receives how many. The
    // bytes copied are appended even when the copy fails part of the way.
    Status AppendFromFile(void* from, uint64_t fromOffset, uint64_t bytes, uint64_t* copied);
    // Appends `count` copies of `byte`.
    Status Fill(uint8_t byte, size_t count);
    // Overwrites bytes before end().
    Status Patch(uint64_t offset, std::span<const uint8_t> bytes);
    // Moves end() back to `offset` (<= end()); later appends overwrite what lay beyond.
    Status Rewind(uint64_t offset);
    Status Flush();
    // Flushes and closes the sink.
    Status Finish();

  private:
    std::unique_ptr<ByteSink> sink_;
    std::vector<uint8_t> buffer_;
    size_t capacity_;
    uint64_t bufferStart_ = 0; // file offset of buffer_[0]
};

} // namespace bento
