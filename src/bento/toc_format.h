// Record layouts of the container: the label and the compressed TOC entries. The writer and the
// reader both take their sizes and codes from here.
#pragma once

#include <array>
#include <cstdint>

#include "bento/types.h"

namespace bento::toc {

// TOC opcodes (one byte each, followed by a fixed number of operand bytes).
enum Opcode : uint8_t {
    kNewObject = 0x01,        // u32 object, u32 property, u32 type
    kNewProperty = 0x02,      // u32 property, u32 type
    kNewType = 0x03,          // u32 type
    kGeneration = 0x04,       // u32 generation
    kOffset4Len4 = 0x05,      // final segment
    kContdOffset4Len4 = 0x06, // non-final segment
    kOffset8Len4 = 0x07,
    kContdOffset8Len4 = 0x08,
    kImmediate0 = 0x09, // no operand bytes
    kImmediate1 = 0x0A,
    kImmediate2 = 0x0B,
    kImmediate3 = 0x0C,
    kImmediate4 = 0x0D,
    kContdImmediate4 = 0x0E,
    kReferenceList = 0x0F, // u32 ID of the reference-list object of the next value
    kEndOfBuffer = 0x18,   // rest of the block is padding
    kOffset8Len8 = 0x19,
    kContdOffset8Len8 = 0x1A,
    kNop = 0xFF,
};

inline constexpr uint8_t kInvalidOperandSize = 0xFF;

// Operand bytes that follow each opcode; kInvalidOperandSize for codes that are not entries.
inline constexpr std::array<uint8_t, 256> kOperandSize = [] {
    std::array<uint8_t, 256> t{};
    t.fill(kInvalidOperandSize);
    const uint8_t sizes[] = {0, 12, 8, 4, 4, 8, 8, 12, 12, 0,  4, 4,  4, 4,
                             4, 4,  4, 4, 8, 8, 8, 12, 12, 12, 0, 16, 16};
    for (unsigned i = 1; i < sizeof(sizes); ++i)
        t[i] = sizes[i];
    t[kNop] = 0;
    return t;
}();

inline constexpr uint32_t kBlockUnit = 1024; // the label stores the block size in these units
inline constexpr uint32_t kBlockSize = 1024; // block size this writer uses
inline constexpr uint32_t kGenerationValue = 1;

// ---- label ----
inline constexpr size_t kLabelSize = 24;
inline constexpr uint8_t kLabelMagic[8] = {0xA4, 0x43, 0x4D, 0xA5, 0x48, 0x64, 0x72, 0xD7};
// The 64-bit extended label (24 bytes before the label) starts with this.
inline constexpr uint8_t kExtendedMagic[8] = {0xA5, 0x43, 0x4D, 0xA5, 0x48, 0x64, 0x72, 0xD7};
inline constexpr uint16_t kLabelFlags = 0x0101;
inline constexpr uint16_t kMajorVersion = 2;    // 1.0d5
inline constexpr uint16_t kOldMajorVersion = 1; // 1.0d4
inline constexpr uint16_t kMinorVersion = 0;
// Field offsets inside the label.
inline constexpr size_t kLabelFlagsAt = 8;
inline constexpr size_t kLabelBlockAt = 10;
inline constexpr size_t kLabelMajorAt = 12;
inline constexpr size_t kLabelMinorAt = 14;
inline constexpr size_t kLabelTocOffsetAt = 16;
inline constexpr size_t kLabelTocSizeAt = 20;

} // namespace bento::toc
