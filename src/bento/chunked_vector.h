// A growing array kept in fixed-size chunks: appending never moves earlier elements (references
// stay valid) and never needs room for a second copy, so millions of small records cost their
// own size and no more than one partly filled chunk besides.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace bento {

template <class T, unsigned kChunkBits = 16> class ChunkedVector {
  public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return chunks_[i >> kChunkBits][i & kMask]; }
    const T& operator[](size_t i) const { return chunks_[i >> kChunkBits][i & kMask]; }
    T& back() { return (*this)[size_ - 1]; }

    T& push_back(const T& value) {
        if ((size_ >> kChunkBits) == chunks_.size())
            chunks_.push_back(std::make_unique<T[]>(kChunk));
        T& slot = (*this)[size_];
        slot = value;
        ++size_;
        return slot;
    }

  private:
    static constexpr size_t kChunk = size_t{1} << kChunkBits;
    static constexpr size_t kMask = kChunk - 1;
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
};

} // namespace bento
