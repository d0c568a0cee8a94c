// Block rules of the TOC: entries never straddle a 1024-byte block, a block that cannot take
// the next entry ends with 0x18 and FF padding, the first new-object/new-property entry of each
// block is followed by one generation entry, and the TOC ends on a multiple of 4.
#include <gtest/gtest.h>

#include "bento/toc_encoder.h"

namespace bento {
namespace {

// Appends 9-byte segment entries and 5-byte immediates until the TOC is exactly `target` long.
void FillTo(TocEncoder& enc, size_t target) {
    const uint8_t imm[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    while ((target - enc.bytes().size()) % 5 != 0)
        enc.Segment(0x11, 0x22, true);
    while (enc.bytes().size() < target)
        enc.Immediate(imm, 4);
    ASSERT_EQ(enc.bytes().size(), target);
}

size_t Count(const std::vector<uint8_t>& b, size_t from, size_t to, uint8_t op) {
    size_t n = 0;
    for (size_t i = from; i < to && i < b.size(); ++i)
        n += b[i] == op;
    return n;
}

TEST(BentoTocEncoder, EntryEndingOnABoundaryNeedsNoEndOfBuffer) {
    TocEncoder enc;
    enc.NewObject(1, 2, 19);
    FillTo(enc, 1024);
    enc.NewProperty(3, 19);
    const auto& b = enc.bytes();
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[13], 0x04); // generation after the first entry of block 0
    EXPECT_EQ(b[1024], 0x02);
    EXPECT_EQ(b[1033], 0x04); // and after the first start entry of block 1
}

TEST(BentoTocEncoder, EntryThatDoesNotFitMovesToTheNextBlock) {
    TocEncoder enc;
    enc.NewObject(1, 2, 19);
    FillTo(enc, 1016); // 8 bytes left: a 9-byte segment does not fit
    enc.Segment(0x33, 0x44, false);
    enc.NewProperty(3, 19);
    const auto& b = enc.bytes();
    EXPECT_EQ(b[1016], 0x18);
    for (size_t i = 1017; i < 1024; ++i) {
        EXPECT_EQ(b[i], 0xFF) << i;
    }
    EXPECT_EQ(b[1024], 0x05); // a continuing segment gets no generation entry...
    EXPECT_EQ(b[1033], 0x02); // ...the first start entry of the block does
    EXPECT_EQ(b[1042], 0x04);
    EXPECT_EQ(b.size(), 1047u);
}

TEST(BentoTocEncoder, StartEntryMovesWhenItsGenerationEntryWouldNotFit) {
    TocEncoder enc;
    enc.NewObject(1, 2, 19);
    FillTo(enc, 1024);
    // Block 1 holds only segments and immediates up to 14 bytes before its end: a 13-byte
    // new-object entry would fit, but not together with its generation entry.
    FillTo(enc, 2048 - 14);
    enc.NewObject(0x10000, 24, 21);
    const auto& b = enc.bytes();
    EXPECT_EQ(b[2034], 0x18);
    EXPECT_EQ(b[2048], 0x01);
    EXPECT_EQ(b[2061], 0x04);
    EXPECT_EQ(Count(b, 1024, 2048, 0x04), 0u);
}

TEST(BentoTocEncoder, OnlyTheFirstStartEntryOfABlockGetsAGeneration) {
    TocEncoder enc;
    for (uint32_t i = 0; i < 300; ++i) {
        enc.NewObject(0x10000 + i, 24, 21);
        enc.Segment(i, 8, false);
        enc.NewProperty(7, 8);
        const uint8_t imm[4] = {0x04, 0x04, 0x04, 0x04}; // bytes that look like opcodes
        enc.Immediate(imm, 2);
    }
    enc.Finish();
    const auto& b = enc.bytes();
    size_t pos = 0;
    size_t lastBlockWithGeneration = SIZE_MAX;
    bool startSeenInBlock = false;
    while (pos < b.size()) {
        const size_t block = pos / 1024;
        if (pos % 1024 == 0)
            startSeenInBlock = false;
        const uint8_t op = b[pos];
        size_t size = 0;
        switch (op) {
        case 0x01:
            size = 13;
            break;
        case 0x02:
            size = 9;
            break;
        case 0x04:
            size = 5;
            break;
        case 0x05:
            size = 9;
            break;
        case 0x0B:
            size = 5;
            break;
        case 0x18:
            pos = (block + 1) * 1024;
            continue;
        default:
            FAIL() << "unexpected opcode " << int(op) << " at " << pos;
        }
        ASSERT_LE(pos % 1024 + size, 1024u) << "entry straddles a block at " << pos;
        if (op == 0x04) {
            EXPECT_NE(lastBlockWithGeneration, block) << "two generations in block " << block;
            lastBlockWithGeneration = block;
        }
        if ((op == 0x01 || op == 0x02) && !startSeenInBlock) {
            startSeenInBlock = true;
            EXPECT_EQ(b[pos + size], 0x04) << "first start entry of block " << block;
        }
        pos += size;
    }
    EXPECT_EQ(lastBlockWithGeneration, (b.size() - 1) / 1024);
    EXPECT_EQ(b.size() % 4, 0u);
}

TEST(BentoTocEncoder, FinishRoundsToAMultipleOfFour) {
    for (size_t n = 0; n < 8; ++n) {
        TocEncoder enc;
        enc.NewObject(1, 2, 19);
        const uint8_t imm[4] = {};
        for (size_t i = 0; i < n; ++i)
            enc.Immediate(imm, 4);
        const size_t raw = enc.bytes().size();
        enc.Finish();
        const auto& b = enc.bytes();
        ASSERT_EQ(b.size() % 4, 0u);
        if (raw % 4 == 0) {
            EXPECT_EQ(b.size(), raw);
        } else {
            EXPECT_EQ(b[raw], 0x18);
            EXPECT_EQ(b.size(), raw + (4 - raw % 4));
            for (size_t i = raw + 1; i < b.size(); ++i) {
                EXPECT_EQ(b[i], 0xFF);
            }
        }
    }
}

TEST(BentoTocEncoder, ImmediatesAreLeftJustifiedAndZeroPadded) {
    TocEncoder enc;
    const uint8_t v[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    for (size_t len = 0; len <= 4; ++len)
        enc.Immediate(v, len);
    const std::vector<uint8_t> expected = {0x09,                      //
                                           0x0A, 0xAA, 0,    0,    0, //
                                           0x0B, 0xAA, 0xBB, 0,    0, //
                                           0x0C, 0xAA, 0xBB, 0xCC, 0, //
                                           0x0D, 0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(enc.bytes(), expected);
}

} // namespace
} // namespace bento
