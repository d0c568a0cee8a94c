// Builds the bytes of a compressed TOC: fixed-size entries in 1024-byte blocks, a 0x18 end-of-
// buffer byte plus FF padding when the next entry does not fit, a generation entry after the
// first new-object / new-property entry of every block, and a length rounded to 4 bytes.
//
// The bytes collect in memory until the caller takes them: TakeCompleteBlocks hands over every
// finished block, so a large TOC can go to disk as it is made while the encoder holds at most
// one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bento {

class TocEncoder {
  public:
    void NewObject(uint32_t object, uint32_t property, uint32_t type);
    void NewProperty(uint32_t property, uint32_t type);
    void ReferenceList(uint32_t list);
    // A segment in the data area; `continued` for every segment of a value but the last.
    // Returns the position of the operands from the start of the TOC (for later patching).
    size_t Segment(uint32_t offset, uint32_t length, bool continued);
    // An immediate value of 0 to 4 bytes.
    void Immediate(const uint8_t* bytes, size_t length);
    // Rounds the TOC to a multiple of 4 bytes; call once, after the last entry.
    void Finish();

    // Overwrites 4 operand bytes at `position` (a value known only once the TOC is sized); the
    // bytes must not have been taken yet.
    void PatchU32(size_t position, uint32_t value);

    // Bytes encoded so far, taken ones included.
    uint64_t size() const { return taken_ + out_.size(); }
    // The bytes not taken yet (the whole TOC when nothing was taken).
    const std::vector<uint8_t>& bytes() const { return out_; }
    // Every complete block not taken yet, or after Finish every byte not taken yet. The span
    // stays valid until DropTaken.
    std::span<const uint8_t> CompleteBlocks() const;
    // Forgets the bytes CompleteBlocks returned.
    void DropTaken();

  private:
    // Starts an entry of `operandBytes` operand bytes (ending the block first when it does not
    // fit); returns where the operands go. *generation tells whether a generation entry must
    // follow the entry.
    size_t Begin(uint8_t opcode, size_t operandBytes, bool* generation);
    void PutGeneration();
    void PutU32(uint32_t value);
    void EndBlock();

    std::vector<uint8_t> out_; // bytes from offset taken_ on
    uint64_t taken_ = 0;       // a multiple of the block size until Finish
    bool finished_ = false;
    size_t lastStartBlock_ = SIZE_MAX; // block holding the latest new-object/property entry
};

} // namespace bento
