// The reader on hand-built containers: the other byte order, the extended label, TOC forms our
// writer never produces, and damaged labels and TOCs.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "bento/byte_order.h"
#include "test_util.h"

namespace bento::testing {
namespace {

// Assembles a container image: data area, TOC and label.
struct Image {
    // Byte order for every multi-byte field written into the TOC and the label.
    ByteOrder order = ByteOrder::Little;
    std::vector<uint8_t> data;
    std::vector<uint8_t> toc;
    // Label fields. The refusal tests set major to 1 or 3, or blockUnits to 0, to provoke errors.
    uint16_t major = 2, blockUnits = 1, minor = 0;
    // When set, these replace the computed TOC offset and size in the label, for example to point
    // past the file or over the label.
    std::optional<uint64_t> tocOffset, tocSize; // label overrides
    bool extended = false;                      // offsets in the 64-bit extended label

    // Each appender returns *this so entries chain, as in NewObject(...).Seg(...).
    Image& Op(uint8_t op) {
        toc.push_back(op);
        return *this;
    }
    Image& U32(uint32_t v) {
        uint8_t b[4];
        StoreU32(b, v, order);
        toc.insert(toc.end(), b, b + 4);
        return *this;
    }
    Image& U64(uint64_t v) {
        uint8_t b[8];
        StoreU64(b, v, order);
        toc.insert(toc.end(), b, b + 8);
        return *this;
    }
    Image& Raw(std::vector<uint8_t> bytes) {
        toc.insert(toc.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Opcode 0x01 followed by the object, property and type IDs, each 4 bytes in `order`.
    Image& NewObject(uint32_t o, uint32_t p, uint32_t t) { return Op(0x01).U32(o).U32(p).U32(t); }
    Image& NewProperty(uint32_t p, uint32_t t) { return Op(0x02).U32(p).U32(t); }
    // 0x05 closes a value with a data-area segment; 0x06 marks that more segments of the same
    // value follow. Both carry a 32-bit offset and a 32-bit length.
    Image& Seg(uint32_t off, uint32_t len, bool more = false) {
        return Op(more ? 0x06 : 0x05).U32(off).U32(len);
    }
    // Returns where the bytes start in the data area. The data area begins the file, so this is
    // also a file offset: Put("Hello, ") then Put("world") return 0 and 7.
    uint32_t Put(std::vector<uint8_t> bytes) {
        const auto at = static_cast<uint32_t>(data.size());
        data.insert(data.end(), bytes.begin(), bytes.end());
        return at;
    }
    // A property name object for `name`.
    Image& Name(uint32_t id, const char* name, bool type = false) {
        // The terminating NUL is part of the stored name. The name object uses property 24 for a
        // property name or 23 for a type name, with type 21.
        std::vector<uint8_t> b = Bytes(name);
        b.push_back(0);
        const uint32_t at = Put(b);
        return NewObject(id, type ? 23 : 24, 21).Seg(at, static_cast<uint32_t>(b.size()));
    }

    std::vector<uint8_t> Build() const {
        // Layout: data area at offset 0, then the TOC at offset data.size(), then the optional
        // 24-byte extended label, and the 24-byte label last.
        std::vector<uint8_t> f = data;
        const uint64_t off = f.size();
        f.insert(f.end(), toc.begin(), toc.end());
        // Fixed magic bytes; the other 16 bytes are filled below.
        uint8_t label[24] = {0xA4, 0x43, 0x4D, 0xA5, 0x48, 0x64, 0x72, 0xD7};
        // The flags field; the reference fixtures also carry 0x0101.
        StoreU16(label + 8, 0x0101, order);
        StoreU16(label + 10, blockUnits, order);
        StoreU16(label + 12, major, order);
        StoreU16(label + 14, minor, order);
        // Without overrides, the label points at the TOC exactly as it was built.
        const uint64_t o = tocOffset.value_or(off), s = tocSize.value_or(toc.size());
        // In the extended form, the 64-bit offset and size sit in a second record placed just
        // before the label, and the label's own 32-bit fields are zero.
        if (extended) {
            uint8_t ext[24] = {0xA5, 0x43, 0x4D, 0xA5, 0x48, 0x64, 0x72, 0xD7};
            StoreU64(ext + 8, o, order);
            StoreU64(ext + 16, s, order);
            f.insert(f.end(), ext, ext + 24);
            StoreU32(label + 16, 0, order);
            StoreU32(label + 20, 0, order);
        } else {
            StoreU32(label + 16, static_cast<uint32_t>(o), order);
            StoreU32(label + 20, static_cast<uint32_t>(s), order);
        }
        f.insert(f.end(), label, label + 24);
        return f;
    }
};

TEST(BentoReaderForms, BigEndianContainerWithListsAndContinuedSegments) {
    Image img;
    img.order = ByteOrder::Big;
    // Two property-name objects, 0x10000 and 0x10001, whose names occupy the start of the data
    // area.
    img.Name(0x10000, "TEST:OBJ:Name").Name(0x10001, "TEST:OBJ:Refs");
    const uint32_t a = img.Put(Bytes("Hello, "));
    const uint32_t b = img.Put(Bytes("world"));
    // An array with a 16-bit count in little-endian (OMF) order and big-endian (container) keys;
    // the list maps key 7 to object 0x20000, key 0x20001 to itself.
    std::vector<uint8_t> arr = {2, 0, 0, 0, 0, 7, 0, 2, 0, 1};
    const uint32_t arrAt = img.Put(arr);
    // Two 8-byte big-endian list entries, {key 7, object 0x20000} and {key 0x20001, object
    // 0x20001}, later read through two segments.
    const uint32_t listAt = img.Put({0, 0, 0, 7, 0, 2, 0, 0, 0, 2, 0, 1, 0, 2, 0, 1});
    // The first value has three segments: 7 bytes at a, the 4 immediate bytes "abcd" and 5 bytes
    // at b, which join into the 16 bytes "Hello, abcdworld".
    img.NewObject(0x20000, 0x10000, 0x30000)
        .Seg(a, 7, true)
        .Op(0x0E)
        .Raw(Bytes("abcd")) // a continued immediate segment
        .Seg(b, 5)
        .NewProperty(0x10001, 0x30001)
        .Op(0x0F)
        .U32(0x20002)
        .Seg(arrAt, 10)
        .NewObject(0x20002, 31, 32)
        .Seg(listAt, 8, true)
        .Seg(listAt + 8, 8);
    // Opcode 0x0A stores a one-byte immediate value in a 4-byte slot, so the value reads as just
    // "x".
    img.NewObject(0x20001, 0x10000, 0x30000).Op(0x0A).Raw({'x', 0, 0, 0});
    auto r = OpenImage(img.Build());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Label().order, ByteOrder::Big);
    EXPECT_EQ(ValueOf(*r, 0x20000, 0x10000), Bytes("Hello, abcdworld"));
    EXPECT_EQ(r->Segments(*r->Find(0x20000, 0x10000)).size(), 3u);
    EXPECT_EQ(ValueOf(*r, 0x20001, 0x10000), Bytes("x"));
    EXPECT_EQ(r->FindProperty("TEST:OBJ:Refs"), 0x10001u);
    std::vector<ObjectId> targets;
    // With a little-endian count of 2, the keys 7 and 0x20001 are mapped through list 0x20002 to
    // 0x20000 and 0x20001.
    ASSERT_EQ(r->ReadObjectRefArray(*r->Find(0x20000, 0x10001), ByteOrder::Little, &targets),
              Status::Ok);
    EXPECT_EQ(targets, (std::vector<ObjectId>{0x20000, 0x20001}));
    // Read with the wrong count order the count (0x0200) passes the value's end.
    EXPECT_EQ(r->ReadObjectRefArray(*r->Find(0x20000, 0x10001), ByteOrder::Big, &targets),
              Status::BadFile);
}

TEST(BentoReaderForms, LenientTocForms) {
    Image img;
    img.Name(0x10000, "TEST:A:B");
    // A 0xFF byte between entries does not stop the container from opening.
    img.Op(0xFF);
    // NewType: a second value of the same property; a split object; 64-bit offset forms.
    const uint32_t at = img.Put(Bytes("0123456789"));
    // The first value of 0x20000 gets no data, so its size is 0. Opcode 0x03 adds a second value
    // with type 0x30001, and 0x07 gives it a 64-bit offset with a 32-bit length, 4 bytes: "0123".
    img.NewObject(0x20000, 0x10000, 0x30000).Op(0x09).Op(0x03).U32(0x30001).Op(0x07).U64(at).U32(4);
    img.NewObject(0x20001, 0x10000, 0x30000).Op(0x0D).Raw({1, 2, 3, 4});
    // Object 0x20000 is listed again. Opcode 0x19 uses a 64-bit offset and a 64-bit length, at+4
    // and 6, giving "456789".
    img.NewObject(0x20000, 0x10002, 0x30000).Op(0x19).U64(at + 4).U64(6);
    // An end-of-buffer byte skips the rest of its block, whatever it holds.
    img.Op(0x18);
    // The zero padding fills the rest of the first 1024-byte block, so the next entry starts
    // exactly at TOC byte 1024.
    img.Raw(std::vector<uint8_t>(1024 - img.toc.size(), 0x00));
    img.NewObject(0x20002, 0x10000, 0x30000).Op(0x0B).Raw({7, 8, 0, 0});
    // An object listed after one with a higher ID.
    img.NewObject(0x1FFFF, 0x10000, 0x30000).Op(0x0A).Raw({9, 0, 0, 0});
    auto r = OpenImage(img.Build());
    ASSERT_TRUE(r);
    const auto values = r->Values(0x20000);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].size, 0u);
    EXPECT_EQ(values[1].type, 0x30001u);
    EXPECT_EQ(ValueOf(*r, 0x20000, 0x10002), Bytes("456789"));
    std::vector<uint8_t> second;
    ASSERT_EQ(r->ReadValue(values[1], &second), Status::Ok);
    EXPECT_EQ(second, Bytes("0123"));
    EXPECT_EQ(ValueOf(*r, 0x20002, 0x10000), (std::vector<uint8_t>{7, 8}));
    EXPECT_EQ(ValueOf(*r, 0x1FFFF, 0x10000), (std::vector<uint8_t>{9}));
    EXPECT_TRUE(r->HasObject(0x20001));
    EXPECT_FALSE(r->HasObject(0x20003));
    // The five objects are 0x10000, 0x20000, 0x20001, 0x20002 and 0x1FFFF; listing 0x20000 a
    // second time does not add a sixth.
    EXPECT_EQ(r->Objects().size(), 5u);
    EXPECT_EQ(r->PropertyName(0x10000), "TEST:A:B");
}

TEST(BentoReaderForms, ExtendedLabel) {
    Image img;
    img.extended = true;
    // Minor version 1 is what tells the reader to look for the extended label before the plain
    // one.
    img.minor = 1;
    img.Name(0x10000, "TEST:A:B");
    auto r = OpenImage(img.Build());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Label().extended);
    EXPECT_EQ(r->FindProperty("TEST:A:B"), 0x10000u);
}

TEST(BentoReaderForms, DamagedContainersAreRefused) {
    // A valid base: one name object covering the 9 bytes "some data". Each case below changes one
    // thing.
    auto base = [] {
        Image img;
        img.Put(Bytes("some data"));
        img.NewObject(0x10000, 24, 21).Seg(0, 9);
        return img;
    };
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
        Status status;
    };
    const Case cases[] = {
        {"empty file", [] { return std::vector<uint8_t>{}; }, Status::NotBento},
        {"short text", [] { return Bytes("hello"); }, Status::NotBento},
        {"short container data", [] { return Bytes("OMFI:OOBJ"); }, Status::Truncated},
        {"random bytes",
         [] {
             std::vector<uint8_t> v(5000);
             for (size_t i = 0; i < v.size(); ++i)
                 v[i] = static_cast<uint8_t>(i * 7919 >> 3);
             return v;
         },
         Status::NotBento},
        {"unknown version",
         [&] {
             auto i = base();
             i.major = 3;
             return i.Build();
         },
         Status::BadFile},
        {"1.0d4 little-endian",
         [&] {
             auto i = base();
             i.major = 1;
             return i.Build();
         },
         Status::Unsupported},
        {"1.0d4 big-endian",
         [&] {
             auto i = base();
             i.order = ByteOrder::Big;
             i.major = 1;
             return i.Build();
         },
         Status::Unsupported},
        {"block size 0",
         [&] {
             auto i = base();
             i.blockUnits = 0;
             return i.Build();
         },
         Status::BadFile},
        {"TOC past the end",
         [&] {
             auto i = base();
             // 1000 lies beyond the end of the built file.
             i.tocOffset = 1000;
             return i.Build();
         },
         Status::BadFile},
        {"TOC over the label",
         [&] {
             auto i = base();
             // 40 bytes reach past the TOC into the 24-byte label.
             i.tocSize = 40;
             return i.Build();
         },
         Status::BadFile},
        {"empty TOC",
         [&] {
             auto i = base();
             i.tocSize = 0;
             return i.Build();
         },
         Status::BadFile},
        {"extended label missing",
         [&] {
             auto i = base();
             // Minor 1 calls for an extended label, but `extended` is false, so none is written.
             i.minor = 1;
             i.tocSize = 0;
             return i.Build();
         },
         Status::BadFile},
        {"opcode 0",
         [&] {
             auto i = base();
             // An opcode 0 appended after otherwise valid entries.
             i.Op(0x00);
             return i.Build();
         },
         Status::BadFile},
        {"opcode 0x30",
         [&] {
             auto i = base();
             i.Op(0x30);
             return i.Build();
         },
         Status::BadFile},
        {"entry cut short",
         [&] {
             auto i = base();
             // A segment opcode with its offset but without its length.
             i.Op(0x05).U32(0);
             return i.Build();
         },
         Status::BadFile},
        {"segment before any object",
         [] {
             Image i;
             i.Put(Bytes("xxxx"));
             i.Seg(0, 4);
             return i.Build();
         },
         Status::BadFile},
        {"property before any object",
         [] {
             Image i;
             i.NewProperty(1, 2).Op(0x09);
             return i.Build();
         },
         Status::BadFile},
        {"segment past the end",
         [&] {
             auto i = base();
             i.Seg(5, 100000);
             return i.Build();
         },
         Status::BadFile},
        {"segment offset overflow",
         [&] {
             auto i = base();
             // An offset of ~0 plus a length of 2 overflows 64 bits.
             i.Op(0x19).U64(~0ull).U64(2);
             return i.Build();
         },
         Status::BadFile},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ContainerReader> r;
        // Each damaged image must fail with exactly its status and leave the reader pointer empty.
        EXPECT_EQ(ContainerReader::OpenMemory(c.make(), &r), c.status) << c.what;
        EXPECT_FALSE(r) << c.what;
    }
}

TEST(BentoReaderForms, MalformedValuesFailTheirReadsOnly) {
    Image img;
    const uint32_t whole =
        img.Put({0x00, 0x01, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n'});
    // Opcode 0x0C holds 3 immediate bytes, one short of an object reference, so ReadObjectRef
    // fails.
    img.NewObject(0x20000, 0x10000, 0x30000).Op(0x0C).Raw({1, 2, 3, 0}); // 3-byte "reference"
    // Read little-endian, the first two bytes give a count of 0x0100 = 256 entries, but only 4
    // bytes follow.
    img.NewProperty(0x10001, 0x30000).Seg(whole, 6);                     // count 0x0100, 4 bytes
    img.NewProperty(0x10002, 0x30000).Op(0x0F).U32(0x20001).Op(0x0D).U32(0x55);
    // 12 bytes hold one 8-byte entry and a fragment, so the list cannot be read.
    img.NewObject(0x20001, 31, 32).Seg(whole, 12); // a list of 12 bytes: not whole entries
    // A value of many segments that each cover the whole data area.
    img.NewObject(0x20002, 0x10000, 0x30000);
    // 99 continued segments plus one final segment make 100 × 16 = 1600 bytes.
    for (int i = 0; i < 99; ++i)
        img.Seg(whole, 16, true);
    img.Seg(whole, 16);
    auto r = OpenImage(img.Build());
    ASSERT_TRUE(r);
    ObjectId target = 0;
    EXPECT_EQ(r->ReadObjectRef(*r->Find(0x20000, 0x10000), &target), Status::BadFile);
    std::vector<ObjectId> targets;
    EXPECT_EQ(r->ReadObjectRefArray(*r->Find(0x20000, 0x10001), ByteOrder::Little, &targets),
              Status::BadFile);
    // A list that cannot be read leaves the key as the object ID.
    ASSERT_EQ(r->ReadObjectRef(*r->Find(0x20000, 0x10002), &target), Status::Ok);
    EXPECT_EQ(target, 0x55u);
    std::vector<ReferenceEntry> list;
    EXPECT_EQ(r->ReadReferenceList(0x20001, &list), Status::BadFile);
    // 0x20000 is an ordinary object, not a reference list.
    EXPECT_EQ(r->ReadReferenceList(0x20000, &list), Status::InvalidArgument);
    const Value* big = r->Find(0x20002, 0x10000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->size, 1600u);
    std::vector<uint8_t> bytes;
    // A limit of 1000 bytes is below the 1600-byte size; with no limit the same value reads fully.
    EXPECT_EQ(r->ReadValue(*big, &bytes, 1000), Status::TooLarge);
    EXPECT_EQ(r->ReadValue(*big, &bytes), Status::Ok);
}

} // namespace
} // namespace bento::testing
