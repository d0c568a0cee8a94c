/*
 * Buffers appended bytes in memory and writes them to the ByteSink at bufferStart_, the file
 * offset of the first buffered byte, so buffer_ always covers bufferStart_ up to end(). Appends
 * too large for the buffer go straight to the sink, and copies from another file flush first so
 * the sink's direct copy lands after everything buffered. Patch and Rewind reach back either into
 * the buffer or, for older offsets, into the sink after a flush. Finish flushes and then closes
 * the sink.
 */
#include "bento/data_writer.h"

#include <algorithm>
#include <cstring>

namespace bento {

DataWriter::DataWriter(std::unique_ptr<ByteSink> sink, size_t bufferSize)
    : sink_(std::move(sink)), capacity_(std::max<size_t>(bufferSize, 4096)) {
    buffer_.reserve(capacity_);
}

Status DataWriter::Flush() {
    if (buffer_.empty())
        return Status::Ok;
    // On failure buffer_ and bufferStart_ stay as they were, so a later Flush writes the same
    // bytes at the same offset again.
    const Status s = sink_->WriteAt(bufferStart_, buffer_);
    if (s != Status::Ok)
        return s;
    bufferStart_ += buffer_.size();
    buffer_.clear();
    return Status::Ok;
}

Status DataWriter::Append(std::span<const uint8_t> bytes) {
    // Flushes before the append would overflow: with capacity 4096 and 4000 bytes buffered,
    // appending 200 first writes out the 4000 and then buffers the 200.
    if (buffer_.size() + bytes.size() > capacity_) {
        if (Status s = Flush(); s != Status::Ok)
            return s;
    }
    // The buffer is empty here for any span this large, so writing it directly at bufferStart_
    // keeps the bytes in order.
    if (bytes.size() >= capacity_) {
        const Status s = sink_->WriteAt(bufferStart_, bytes);
        if (s != Status::Ok)
            return s;
        bufferStart_ += bytes.size();
        return Status::Ok;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return Status::Ok;
}

Status DataWriter::AppendFromFile(void* from, uint64_t fromOffset, uint64_t bytes,
                                  uint64_t* copied) {
    *copied = 0;
    if (Status s = Flush(); s != Status::Ok)
        return s;
    const Status s = sink_->CopyFromFile(bufferStart_, from, fromOffset, bytes, copied);
    // Advanced by what was copied even when the copy failed, so end() covers the bytes that
    // reached the file.
    bufferStart_ += *copied;
    return s;
}

Status DataWriter::Fill(uint8_t byte, size_t count) {
    uint8_t chunk[256];
    // Feeds Append from one 256-byte pattern, e.g. count 600 appends 256, 256 and then 88 bytes.
    std::memset(chunk, byte, sizeof chunk);
    while (count > 0) {
        const size_t n = std::min(count, sizeof chunk);
        if (Status s = Append(std::span<const uint8_t>(chunk, n)); s != Status::Ok)
            return s;
        count -= n;
    }
    return Status::Ok;
}

Status DataWriter::Patch(uint64_t offset, std::span<const uint8_t> bytes) {
    // Written as a subtraction so that offset plus size cannot wrap around.
    if (offset > end() || bytes.size() > end() - offset)
        return Status::InvalidArgument;
    if (offset >= bufferStart_) {
        std::memcpy(buffer_.data() + (offset - bufferStart_), bytes.data(), bytes.size());
        return Status::Ok;
    }
    // The range starts before the buffer, so the buffer is written out first and the sink write
    // comes after it, and no older buffered bytes land on top of the patch later.
    if (Status s = Flush(); s != Status::Ok)
        return s;
    return sink_->WriteAt(offset, bytes);
}

Status DataWriter::Rewind(uint64_t offset) {
    if (offset > end())
        return Status::InvalidArgument;
    if (offset >= bufferStart_) {
        // The cut falls inside the buffer, so dropping its tail is enough.
        buffer_.resize(static_cast<size_t>(offset - bufferStart_));
        return Status::Ok;
    }
    buffer_.clear();
    // Bytes already in the sink beyond offset stay there until later appends overwrite them.
    bufferStart_ = offset;
    return Status::Ok;
}

Status DataWriter::Finish() {
    const Status flushed = Flush();
    const Status finished = sink_->Finish();
    // The sink is closed even when the flush failed; a flush error is reported ahead of the close
    // result.
    return flushed != Status::Ok ? flushed : finished;
}

} // namespace bento
