/*
 * Memory versions of the positional sink and source: the sink grows a caller-owned vector to cover
 * each write, and the source serves a read from its own copy only when the range lies wholly
 * inside it.
 */
#include <algorithm>
#include <cstring>

#include "bento/byte_io.h"

namespace bento {

Status MemorySink::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (finished_ || !target_)
        return Status::IoError;
    // Written as subtractions so that offset plus size cannot overflow.
    if (offset > target_->max_size() || bytes.size() > target_->max_size() - offset)
        return Status::IoError;
    const size_t end = static_cast<size_t>(offset) + bytes.size();
    if (target_->size() < end)
        target_->resize(end);
    if (!bytes.empty())
        std::memcpy(target_->data() + offset, bytes.data(), bytes.size());
    return Status::Ok;
}

Status MemorySink::Finish() {
    finished_ = true;
    return Status::Ok;
}

Status MemorySource::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset)
        return Status::Truncated;
    if (!out.empty())
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
    return Status::Ok;
}

} // namespace bento
