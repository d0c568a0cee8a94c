/*
 * Every entry goes through Begin, which reserves the opcode and operand bytes in out_. It first
 * closes the current 1024-byte block with an end-of-buffer byte and FF padding when the entry,
 * plus any generation entry it needs, would not fit. lastStartBlock_ makes only the first
 * new-object or new-property entry of each block carry a generation entry. Segment returns and
 * PatchU32 takes positions from the TOC start, turned into out_ indexes through taken_ as
 * DropTaken discards handed-over blocks.
 */
#include "bento/toc_encoder.h"

#include "bento/byte_order.h"
#include "bento/toc_format.h"

namespace bento {

namespace {
constexpr size_t kBlock = toc::kBlockSize;
// An opcode byte plus a u32 generation.
constexpr size_t kGenerationEntry = 1 + 4;
} // namespace

void TocEncoder::PutU32(uint32_t value) {
    uint8_t b[4];
    StoreU32(b, value, ByteOrder::Little);
    out_.insert(out_.end(), b, b + 4);
}

void TocEncoder::EndBlock() {
    out_.push_back(toc::kEndOfBuffer);
    // Only called when the next entry does not fit, so the end-of-buffer byte itself always fits
    // in the block.
    while (out_.size() % kBlock != 0)
        out_.push_back(0xFF);
}

size_t TocEncoder::Begin(uint8_t opcode, size_t operandBytes, bool* generation) {
    const bool start = opcode == toc::kNewObject || opcode == toc::kNewProperty;
    // lastStartBlock_ starts at SIZE_MAX, so the very first start entry always gets a generation
    // entry.
    bool needsGeneration = start && lastStartBlock_ != size() / kBlock;
    const size_t need = 1 + operandBytes + (needsGeneration ? kGenerationEntry : 0);
    // E.g. at byte 1010 of a block, a NewObject needing 1 + 12 + 5 = 18 bytes would reach 1028, so
    // the block is ended; the entry then opens the new block and must carry a generation entry,
    // which the fresh block has room for.
    if (out_.size() % kBlock + need > kBlock) {
        EndBlock();
        needsGeneration = start; // the first start entry of the fresh block
    }
    if (needsGeneration)
        lastStartBlock_ = size() / kBlock;
    if (generation)
        *generation = needsGeneration;
    out_.push_back(opcode);
    // An index into out_, not a TOC position; the operand bytes are zeroed by the resize and
    // filled in by the caller.
    const size_t operands = out_.size();
    out_.resize(out_.size() + operandBytes);
    return operands;
}

void TocEncoder::PutGeneration() {
    out_.push_back(toc::kGeneration);
    PutU32(toc::kGenerationValue);
}

void TocEncoder::NewObject(uint32_t object, uint32_t property, uint32_t type) {
    bool generation = false;
    const size_t at = Begin(toc::kNewObject, 12, &generation);
    StoreU32(&out_[at], object, ByteOrder::Little);
    StoreU32(&out_[at + 4], property, ByteOrder::Little);
    StoreU32(&out_[at + 8], type, ByteOrder::Little);
    if (generation)
        PutGeneration();
}

void TocEncoder::NewProperty(uint32_t property, uint32_t type) {
    bool generation = false;
    const size_t at = Begin(toc::kNewProperty, 8, &generation);
    StoreU32(&out_[at], property, ByteOrder::Little);
    StoreU32(&out_[at + 4], type, ByteOrder::Little);
    if (generation)
        PutGeneration();
}

void TocEncoder::ReferenceList(uint32_t list) {
    const size_t at = Begin(toc::kReferenceList, 4, nullptr);
    StoreU32(&out_[at], list, ByteOrder::Little);
}

size_t TocEncoder::Segment(uint32_t offset, uint32_t length, bool continued) {
    const size_t at = Begin(continued ? toc::kContdOffset4Len4 : toc::kOffset4Len4, 8, nullptr);
    StoreU32(&out_[at], offset, ByteOrder::Little);
    StoreU32(&out_[at + 4], length, ByteOrder::Little);
    // Turns the out_ index into a position from the TOC start, which stays valid after DropTaken.
    return static_cast<size_t>(taken_ + at);
}

void TocEncoder::Immediate(const uint8_t* bytes, size_t length) {
    if (length == 0) {
        Begin(toc::kImmediate0, 0, nullptr);
        return;
    }
    // The opcode carries the length, e.g. 3 bytes gives kImmediate0 + 3 = 0x0C; the operand is
    // always 4 bytes, and unused ones stay zero.
    const size_t at = Begin(static_cast<uint8_t>(toc::kImmediate0 + length), 4, nullptr);
    for (size_t i = 0; i < length && i < 4; ++i)
        out_[at + i] = bytes[i];
}

void TocEncoder::Finish() {
    finished_ = true;
    // E.g. 1030 bytes get an end-of-buffer byte (1031) and one FF (1032); a length already a
    // multiple of 4 gets nothing.
    if (out_.size() % 4 == 0)
        return;
    out_.push_back(toc::kEndOfBuffer);
    while (out_.size() % 4 != 0)
        out_.push_back(0xFF);
}

void TocEncoder::PatchU32(size_t position, uint32_t value) {
    // position must be at least taken_, i.e. its bytes not yet dropped.
    StoreU32(&out_[position - taken_], value, ByteOrder::Little);
}

std::span<const uint8_t> TocEncoder::CompleteBlocks() const {
    // Before Finish only whole blocks go out, e.g. 2500 bytes yield 2048; after it the partial
    // tail goes too.
    const size_t n = finished_ ? out_.size() : out_.size() / kBlock * kBlock;
    return std::span<const uint8_t>(out_.data(), n);
}

void TocEncoder::DropTaken() {
    const size_t n = CompleteBlocks().size();
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(n));
    // taken_ stays a multiple of the block size until Finish lets a partial block through.
    taken_ += n;
}

} // namespace bento
