// Writer behaviour, checked by reading the written containers back.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

#include "audio/file_access.h"
#include "bento/byte_order.h"
#include "test_util.h"

namespace bento::testing {
namespace {

// Member initialisation follows declaration order, so on each writer the six properties are
// declared first (a, b, c, ref, refs, media) and the four types after them. That makes ten name
// objects per writer, which the object count in the many-objects test relies on.
struct Names {
    PropertyId a, b, c, ref, refs, media;
    TypeId bytes, objRef, objRefArray, data;
    explicit Names(ContainerWriter& w)
        : a(w.Property("TEST:OBJ:A")), b(w.Property("TEST:OBJ:B")), c(w.Property("TEST:OBJ:C")),
          ref(w.Property("TEST:OBJ:Ref")), refs(w.Property("TEST:OBJ:Refs")),
          media(w.Property("TEST:OBJ:Media")), bytes(w.Type("test:Bytes")),
          objRef(w.Type("test:ObjRef")), objRefArray(w.Type("test:ObjRefArray")),
          data(w.Type("test:Data")) {}
};

// Makes deterministic pseudo-random bytes. The seed is mixed into the starting state, and each
// byte steps a 32-bit multiply-add generator that wraps modulo 2^32, keeping the state's top 8
// bits. Equal (n, seed) always give equal bytes, so tests regenerate the expected value instead of
// keeping a copy. n = 0 gives an empty vector.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return v;
}

// Reads the first four bytes as a little-endian number, so the caller must pass at least four
// bytes.
uint32_t U32(const std::vector<uint8_t>& v) {
    return LoadU32(v.data(), ByteOrder::Little);
}

// Lengths 0 to 5 straddle the immediate limit. Values of up to four bytes must come back as one
// immediate segment, a five-byte value as one ordinary segment, and every length must read back
// unchanged.
TEST(BentoWriter, ValuesOfZeroToFiveBytesRoundTrip) {
    std::vector<uint8_t> file;
    auto w = MemoryWriter(&file);
    Names n(*w);
    std::vector<ObjectId> objs;
    for (size_t len = 0; len <= 5; ++len) {
        objs.push_back(w->NewObject());
        ASSERT_EQ(w->SetValue(objs.back(), n.a, n.bytes, Pattern(len, 7)), Status::Ok);
    }
    ASSERT_EQ(w->Close(), Status::Ok);

    auto r = OpenImage(file);
    for (size_t len = 0; len <= 5; ++len) {
        SCOPED_TRACE(len);
        // The property is looked up by name in the reader rather than reusing n.a, so the name
        // table's round trip is checked too.
        const Value* v = r->Find(objs[len], r->FindProperty("TEST:OBJ:A"));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, r->FindType("test:Bytes"));
        ASSERT_EQ(r->Segments(*v).size(), 1u);
        EXPECT_EQ(r->Segments(*v)[0].immediate, len <= 4);
        EXPECT_EQ(ValueOf(*r, objs[len], n.a), Pattern(len, 7));
    }
}

// A property keeps the slot of its first SetValue even when a later call replaces both its bytes
// and its type. Here c, a, b are set in that order and c is then replaced, so the reader lists c
// (now typed data), a, b.
TEST(BentoWriter, PropertiesKeepTheirFirstSetOrderAndReplaceInPlace) {
    std::vector<uint8_t> file;
    auto w = MemoryWriter(&file);
    Names n(*w);
    const ObjectId o = w->NewObject();
    ASSERT_EQ(w->SetValue(o, n.c, n.bytes, Bytes("first value")), Status::Ok);
    ASSERT_EQ(w->SetValue(o, n.a, n.bytes, Bytes("A")), Status::Ok);
    ASSERT_EQ(w->SetValue(o, n.b, n.bytes, Bytes("B")), Status::Ok);
    ASSERT_EQ(w->SetValue(o, n.c, n.data, Bytes("CC")), Status::Ok); // replaced, new type
    ASSERT_EQ(w->Close(), Status::Ok);

    auto r = OpenImage(file);
    const auto values = r->Values(o);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].property, n.c);
    EXPECT_EQ(values[0].type, n.data);
    EXPECT_EQ(values[1].property, n.a);
    EXPECT_EQ(values[2].property, n.b);
    EXPECT_EQ(ValueOf(*r, o, n.c), Bytes("CC"));
}

// A name needs a colon, no control or non-ASCII bytes, and fewer than 64 characters. A name
// already used for one kind cannot be declared as the other, and a repeated declaration returns
// the first ID.
TEST(BentoWriter, NamesAreDeclaredOnceAndCheckedForKindAndSyntax) {
    std::vector<uint8_t> file;
    auto w = MemoryWriter(&file);
    const PropertyId p = w->Property("OMFI:CPNT:Length");
    EXPECT_EQ(w->Property("OMFI:CPNT:Length"), p);
    EXPECT_EQ(w->Type("OMFI:CPNT:Length"), kNoId); // already a property name
    // Each bad name fails for both kinds: empty, without a colon, with a control byte, with a
    // UTF-8 letter, and one character over the limit.
    const std::string bad[] = {"", "NoColon", "OMFI:\x01", "OMFI:caf\xC3\xA9",
                               "OMFI:" + std::string(59, 'x')}; // 64 characters
    for (const std::string& name : bad) {
        EXPECT_EQ(w->Property(name), kNoId) << name;
        EXPECT_EQ(w->Type(name), kNoId) << name;
    }
    EXPECT_NE(w->Property("OMFI:" + std::string(58, 'x')), kNoId); // 63 characters
    const ObjectId o = w->NewObject();
    ASSERT_EQ(w->SetValue(o, p, w->Type("omfi:Length32"), Bytes("1234")), Status::Ok);
    ASSERT_EQ(w->Close(), Status::Ok);

    auto r = OpenImage(file);
    EXPECT_EQ(r->FindProperty("OMFI:CPNT:Length"), p);
    EXPECT_EQ(r->PropertyName(p), "OMFI:CPNT:Length");
    EXPECT_EQ(r->TypeName(r->FindType("omfi:Length32")), "omfi:Length32");
    // Three names: OMFI:CPNT:Length, the 63-character property and omfi:Length32. The rejected
    // names and the refused type declaration add none.
    EXPECT_EQ(r->NameCount(), 3u);
}

// Each stored reference gets its own reference-list object, taken from the writer's next ID, so
// NextId() - 1 right after the call is that list. The list holds each distinct target once, in
// order of first appearance. The array value itself keeps every element, repeats included.
TEST(BentoWriter, ReferencesCarryOneListEachWithDistinctTargetsInArrayOrder) {
    std::vector<uint8_t> file;
    auto w = MemoryWriter(&file);
    Names n(*w);
    const ObjectId x = w->NewObject(), y = w->NewObject(), z = w->NewObject();
    for (ObjectId o : {x, y, z}) {
        ASSERT_EQ(w->SetValue(o, n.a, n.bytes, Bytes("obj")), Status::Ok);
    }

    ASSERT_EQ(w->SetObjectRef(x, n.ref, n.objRef, y), Status::Ok);
    const ObjectId refList = w->NextId() - 1; // allocated when the reference was stored
    // z appears twice, so the list keeps only z, y, kTocObject. The container object is accepted
    // as a target.
    const ObjectId arr[] = {z, y, z, kTocObject};
    ASSERT_EQ(w->SetObjectRefArray(x, n.refs, n.objRefArray, arr), Status::Ok);
    const ObjectId arrList = w->NextId() - 1;
    // An empty array still gets a list object, which ends up with no entries.
    ASSERT_EQ(w->SetObjectRefArray(y, n.refs, n.objRefArray, {}), Status::Ok);
    const ObjectId emptyList = w->NextId() - 1;
    // Overwriting a reference keeps its list and rewrites the entries.
    ASSERT_EQ(w->SetObjectRef(z, n.ref, n.objRef, x), Status::Ok);
    const ObjectId zList = w->NextId() - 1;
    // Rewriting z's reference allocates nothing. NextId is unchanged and the same list now holds
    // only y, as checked below.
    ASSERT_EQ(w->SetObjectRef(z, n.ref, n.objRef, y), Status::Ok);
    EXPECT_EQ(w->NextId() - 1, zList);
    ASSERT_EQ(w->Close(), Status::Ok);

    auto r = OpenImage(file);
    ObjectId target = 0;
    const Value* v = r->Find(x, n.ref);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->referenceList, refList);
    ASSERT_EQ(r->ReadObjectRef(*v, &target), Status::Ok);
    EXPECT_EQ(target, y);
    ASSERT_EQ(r->ReadObjectRef(*r->Find(z, n.ref), &target), Status::Ok);
    EXPECT_EQ(target, y);

    std::vector<ObjectId> targets;
    v = r->Find(x, n.refs);
    ASSERT_EQ(r->ReadObjectRefArray(*v, ByteOrder::Little, &targets), Status::Ok);
    EXPECT_EQ(targets, std::vector<ObjectId>(std::begin(arr), std::end(arr)));

    std::vector<ReferenceEntry> list;
    ASSERT_EQ(r->ReadReferenceList(arrList, &list), Status::Ok);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].key, z);
    EXPECT_EQ(list[1].key, y);
    EXPECT_EQ(list[2].key, kTocObject);
    // Every entry's key equals its object, so the keys are the target IDs themselves.
    for (const auto& e : list) {
        EXPECT_EQ(e.key, e.object);
    }
    // One 8-byte segment per entry.
    const auto segs = r->Segments(*r->Find(arrList, well_known::kReferences));
    ASSERT_EQ(segs.size(), 3u);
    for (const auto& s : segs) {
        EXPECT_EQ(s.length, 8u);
    }

    // The empty array: an immediate count of 0 and a list without entries.
    v = r->Find(y, n.refs);
    ASSERT_EQ(r->ReadObjectRefArray(*v, ByteOrder::Little, &targets), Status::Ok);
    EXPECT_TRUE(targets.empty());
    EXPECT_EQ(v->referenceList, emptyList);
    ASSERT_EQ(r->ReadReferenceList(emptyList, &list), Status::Ok);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(r->ReadReferenceList(zList, &list), Status::Ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].object, y);
    // Four lists: x's reference, x's array, y's empty array and z's reference. z's rewrite reused
    // its list instead of adding a fifth.
    EXPECT_EQ(r->ReferenceListCount(), 4u);
    EXPECT_TRUE(r->IsReferenceList(arrList));
    EXPECT_FALSE(r->IsReferenceList(x));
}

// Replacing a reference with plain bytes retires its list. The list object is left out of the file
// even though its ID was handed out, and the value no longer links to a list.
TEST(BentoWriter, ARetiredReferenceListIsLeftOut) {
    std::vector<uint8_t> file;
    auto w = MemoryWriter(&file);
    Names n(*w);
    const ObjectId x = w->NewObject();
    ASSERT_EQ(w->SetObjectRef(x, n.ref, n.objRef, x), Status::Ok);
    const ObjectId list = w->NextId() - 1;
    ASSERT_EQ(w->SetValue(x, n.ref, n.bytes, Bytes("plain")), Status::Ok);
    ASSERT_EQ(w->Close(), Status::Ok);
    auto r = OpenImage(file);
    EXPECT_FALSE(r->HasObject(list));
    EXPECT_EQ(r->Find(x, n.ref)->referenceList, kNoId);
    EXPECT_EQ(ValueOf(*r, x, n.ref), Bytes("plain"));
}

// Each rejected call returns InvalidArgument but leaves the writer's sticky status at Ok, so the
// stream and Close that follow still succeed.
TEST(BentoWriter, InvalidCallsFailWithoutHarmingTheFile) {
    std::vector<uint8_t> file;
    auto w = MemoryWriter(&file);
    Names n(*w);
    const ObjectId o = w->NewObject();
    const auto v = Bytes("value");
    EXPECT_EQ(w->SetValue(o + 100, n.a, n.bytes, v), Status::InvalidArgument); // unknown object
    EXPECT_EQ(w->SetValue(n.a, n.a, n.bytes, v), Status::InvalidArgument);     // a name object
    EXPECT_EQ(w->SetValue(o, n.bytes, n.bytes, v), Status::InvalidArgument);   // type as property
    EXPECT_EQ(w->SetValue(o, n.a, n.a, v), Status::InvalidArgument);           // property as type
    // A well-known container property cannot be set on a user object.
    EXPECT_EQ(w->SetValue(o, well_known::kTocSeed, n.bytes, v), Status::InvalidArgument);
    EXPECT_EQ(w->SetObjectRef(o, n.ref, n.objRef, o + 100), Status::InvalidArgument);
    // n.a is a name object, which is not accepted as a reference target.
    EXPECT_EQ(w->SetObjectRef(o, n.ref, n.objRef, n.a), Status::InvalidArgument);
    // The count alone is refused here, since every element is the same valid object.
    std::vector<ObjectId> tooMany(65536, o);
    EXPECT_EQ(w->SetObjectRefArray(o, n.refs, n.objRefArray, tooMany), Status::InvalidArgument);

    StreamId s = 0, s2 = 0;
    // No stream has begun yet, so stream 1 is unknown.
    EXPECT_EQ(w->AppendStream(1, v), Status::InvalidArgument);
    ASSERT_EQ(w->BeginStream(o, n.media, n.data, &s), Status::Ok);
    EXPECT_EQ(w->BeginStream(o, n.b, n.data, &s2), Status::InvalidArgument); // one at a time
    EXPECT_EQ(w->SetValue(o, n.media, n.data, v), Status::InvalidArgument);  // being streamed
    // Only the ID handed back by BeginStream is accepted.
    EXPECT_EQ(w->AppendStream(s + 1, v), Status::InvalidArgument);
    // The stream holds five bytes, so the patch below at offset 3 with 3 bytes would reach 6.
    ASSERT_EQ(w->AppendStream(s, v), Status::Ok);
    EXPECT_EQ(w->PatchStream(s, 3, Bytes("abc")), Status::InvalidArgument); // past the end
    ASSERT_EQ(w->EndStream(s), Status::Ok);
    // A stream can be ended once. After that, appends to it are refused while its bytes stay as
    // written.
    EXPECT_EQ(w->EndStream(s), Status::InvalidArgument);
    EXPECT_EQ(w->AppendStream(s, v), Status::InvalidArgument);

    EXPECT_EQ(w->status(), Status::Ok);
    ASSERT_EQ(w->Close(), Status::Ok);
    // After Close the writer refuses everything: a second Close fails and NewObject returns kNoId.
    EXPECT_EQ(w->Close(), Status::InvalidArgument);
    EXPECT_EQ(w->NewObject(), kNoId);
    auto r = OpenImage(file);
    // The five streamed bytes survive all the rejected calls around them.
    EXPECT_EQ(ValueOf(*r, o, n.media), v);
}

// A stream of 5 MiB + 3 bytes must land as one contiguous segment, even though other values are
// set while it is open. Those values are parked and written after the stream's bytes, yet each
// keeps its place in its object's property order.
TEST(BentoWriter, LargeStreamIsOneContiguousSegmentWithParkedValuesAfterIt) {
    std::vector<uint8_t> file;
    WriterOptions options;
    options.bufferSize = 64 * 1024; // smaller than the stream: patches reach the sink
    auto w = MemoryWriter(&file, options);
    Names n(*w);
    const ObjectId before = w->NewObject(), media = w->NewObject(), during = w->NewObject();
    ASSERT_EQ(w->SetValue(before, n.a, n.bytes, Bytes("set before the stream")), Status::Ok);

    const std::vector<uint8_t> payload = Pattern(5 * 1024 * 1024 + 3, 42);
    StreamId s = 0;
    ASSERT_EQ(w->SetValue(media, n.a, n.bytes, Bytes("MDAT")), Status::Ok);
    ASSERT_EQ(w->BeginStream(media, n.media, n.data, &s), Status::Ok);
    size_t pos = 0;
    // Chunk sizes run 1, 10, 37, 118, … (chunk * 3 + 7), so appends cross buffer boundaries at
    // irregular offsets. The last chunk is clipped to what remains.
    for (size_t chunk = 1; pos < payload.size(); chunk = chunk * 3 + 7) {
        const size_t len = std::min(chunk, payload.size() - pos);
        ASSERT_EQ(w->AppendStream(s, std::span(payload).subspan(pos, len)), Status::Ok);
        pos += len;
    }
    // Values set while the stream is open, including references and their lists.
    ASSERT_EQ(w->SetValue(during, n.a, n.bytes, Bytes("set during the stream")), Status::Ok);
    ASSERT_EQ(w->SetObjectRef(during, n.ref, n.objRef, media), Status::Ok);
    ASSERT_EQ(w->SetValue(media, n.b, n.bytes, Bytes("after the media property")), Status::Ok);
    // StreamSize counts only appended bytes; the values parked above add nothing.
    EXPECT_EQ(w->StreamSize(s), payload.size());

    std::vector<uint8_t> expected = payload;
    const auto head = Bytes("FORM-patched");
    const auto tail = Bytes("end");
    ASSERT_EQ(w->PatchStream(s, 0, head), Status::Ok);                  // long flushed
    ASSERT_EQ(w->PatchStream(s, payload.size() - 3, tail), Status::Ok); // still buffered
    // Each patch is mirrored in expected, so the final comparison covers patched and unpatched
    // bytes alike.
    std::copy(head.begin(), head.end(), expected.begin());
    std::copy(tail.begin(), tail.end(), expected.end() - 3);
    ASSERT_EQ(w->EndStream(s), Status::Ok);
    const auto late = Bytes("SSND");
    ASSERT_EQ(w->PatchStream(s, 100, late), Status::Ok); // after the end, before Close
    std::copy(late.begin(), late.end(), expected.begin() + 100);
    ASSERT_EQ(w->Close(), Status::Ok);

    auto r = OpenImage(file);
    const Value* v = r->Find(media, n.media);
    ASSERT_NE(v, nullptr);
    // A single segment exactly as long as the payload shows nothing set during the stream was
    // written inside it.
    ASSERT_EQ(r->Segments(*v).size(), 1u);
    const Segment seg = r->Segments(*v)[0];
    EXPECT_EQ(seg.length, payload.size());
    EXPECT_EQ(ValueOf(*r, media, n.media), expected);
    // A range in the middle, without loading the value.
    std::vector<uint8_t> range(1000);
    ASSERT_EQ(r->ReadRange(*v, 3000000, range), Status::Ok);
    EXPECT_TRUE(std::equal(range.begin(), range.end(), expected.begin() + 3000000));
    // A 1000-byte read starting 10 bytes before the end would run past the value, and it is
    // refused rather than shortened.
    EXPECT_EQ(r->ReadRange(*v, payload.size() - 10, range), Status::InvalidArgument);

    // The values set while the stream was open lie after it; the property order is kept.
    const Value* parked = r->Find(during, n.a);
    ASSERT_NE(parked, nullptr);
    // The parked value's first segment starts at or after the stream's last byte.
    EXPECT_GE(r->Segments(*parked)[0].offset, seg.offset + seg.length);
    EXPECT_EQ(ValueOf(*r, during, n.a), Bytes("set during the stream"));
    ObjectId target = 0;
    ASSERT_EQ(r->ReadObjectRef(*r->Find(during, n.ref), &target), Status::Ok);
    EXPECT_EQ(target, media);
    std::vector<ReferenceEntry> list;
    ASSERT_EQ(r->ReadReferenceList(r->Find(during, n.ref)->referenceList, &list), Status::Ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].object, media);
    const auto props = r->Values(media);
    // media holds a, media, b in first-set order: a was set before BeginStream, b while the stream
    // was open.
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[1].property, n.media);
    EXPECT_EQ(ValueOf(*r, media, n.b), Bytes("after the media property"));
    EXPECT_EQ(ValueOf(*r, before, n.a), Bytes("set before the stream"));
}

// Streams of 0 to 5 bytes are appended one byte at a time, with a value parked before EndStream.
// They are stored like SetValue values, as immediates up to four bytes. A patch made after
// EndStream must still reach these short streams.
TEST(BentoWriter, ShortStreamsBecomeImmediates) {
    std::vector<uint8_t> file;
    auto w = MemoryWriter(&file);
    Names n(*w);
    std::vector<ObjectId> objs;
    for (size_t len = 0; len <= 5; ++len) {
        objs.push_back(w->NewObject());
        StreamId s = 0;
        ASSERT_EQ(w->BeginStream(objs.back(), n.media, n.data, &s), Status::Ok);
        const auto bytes = Pattern(len, 3);
        for (uint8_t b : bytes) {
            ASSERT_EQ(w->AppendStream(s, std::span(&b, 1)), Status::Ok);
        }
        ASSERT_EQ(w->SetValue(objs.back(), n.a, n.bytes, Bytes("parked value")), Status::Ok);
        ASSERT_EQ(w->EndStream(s), Status::Ok);
        // Only streams of at least two bytes have an offset 1 to patch.
        if (len >= 2) {
            ASSERT_EQ(w->PatchStream(s, 1, Bytes("Z")), Status::Ok);
        }
    }
    ASSERT_EQ(w->Close(), Status::Ok);
    auto r = OpenImage(file);
    for (size_t len = 0; len <= 5; ++len) {
        SCOPED_TRACE(len);
        auto expected = Pattern(len, 3);
        if (len >= 2)
            expected[1] = 'Z';
        const Value* v = r->Find(objs[len], n.media);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(r->Segments(*v)[0].immediate, len <= 4);
        EXPECT_EQ(ValueOf(*r, objs[len], n.media), expected);
        EXPECT_EQ(ValueOf(*r, objs[len], n.a), Bytes("parked value"));
    }
}

// Walks the TOC of a written file and checks the layout rules the writer promises.
void ExpectTocLayout(const std::vector<uint8_t>& file, const ContainerReader& r) {
    std::vector<TocEntry> entries;
    ASSERT_EQ(r.ReadTocEntries(&entries), Status::Ok);
    // Entry positions are relative to the TOC start, while tocOffset places that start in the
    // file.
    const uint64_t tocStart = r.Label().tocOffset;
    EXPECT_EQ(tocStart % 4, 0u);
    EXPECT_EQ(r.Label().tocSize % 4, 0u);
    ObjectId lastObject = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TocEntry& e = entries[i];
        // The opcode byte plus operand must stay inside one 1024-byte block. For example, an entry
        // at block offset 1020 with an 8-byte operand would end at 1029 and fail.
        ASSERT_LE(e.position % 1024 + 1 + e.operandSize, 1024u) << "straddles at " << e.position;
        // 0x18 ends a block early. The rest of that block, or of the TOC if the TOC ends first,
        // must be 0xFF padding.
        if (e.opcode == 0x18) {
            const uint64_t blockEnd =
                std::min<uint64_t>((e.position / 1024 + 1) * 1024, r.Label().tocSize);
            for (uint64_t p = e.position + 1; p < blockEnd; ++p) {
                ASSERT_EQ(file[tocStart + p], 0xFF) << p;
            }
            // Only needed when the next entry would not have fit.
            if (i + 1 < entries.size()) {
                const TocEntry& next = entries[i + 1];
                const bool nextIsStart = next.opcode == 0x01 || next.opcode == 0x02;
                // A start entry (0x01 or 0x02) also needs room for the 5-byte generation entry
                // that follows it. For a 0x01 entry with a 12-byte operand after an end marker at
                // offset 1010, 1010 + 13 + 5 = 1028 > 1024, so the early end was needed.
                const size_t need = 1 + next.operandSize + (nextIsStart ? 5 : 0);
                EXPECT_GT(e.position % 1024 + need, 1024u) << "needless end of buffer";
            }
        }
        if (e.opcode == 0x01) {
            // Object IDs must rise across the whole TOC.
            const auto id = static_cast<ObjectId>(e.operand[0]);
            EXPECT_GT(id, lastObject) << "objects out of order";
            lastObject = id;
        }
    }
}

// 100000 objects with mixed immediate, ordinary and reference values push the TOC past a thousand
// 1024-byte blocks.
TEST(BentoWriter, ManyObjectsCrossManyTocBlocks) {
    std::vector<uint8_t> file;
    auto w = MemoryWriter(&file);
    Names n(*w);
    constexpr uint32_t kObjects = 100000;
    std::vector<ObjectId> objs(kObjects);
    for (uint32_t i = 0; i < kObjects; ++i) {
        objs[i] = w->NewObject();
        uint8_t b[4];
        StoreU32(b, i, ByteOrder::Little);
        // Values of 1 to 4 bytes, chosen by i % 4, all fit as immediates.
        ASSERT_EQ(w->SetValue(objs[i], n.a, n.bytes, std::span(b, 1 + i % 4)), Status::Ok);
        if (i % 3 == 0) {
            // Every third object also gets a 5- to 15-byte value, which is too long for an
            // immediate.
            ASSERT_EQ(w->SetValue(objs[i], n.b, n.data, Pattern(5 + i % 11, i)), Status::Ok);
        }
        if (i % 5 == 1) {
            // Objects with i % 5 == 1 point back at the previous object, and each such reference
            // adds a list object.
            ASSERT_EQ(w->SetObjectRef(objs[i], n.ref, n.objRef, objs[i - 1]), Status::Ok);
        }
    }
    ASSERT_EQ(w->Close(), Status::Ok);

    auto r = OpenImage(file);
    EXPECT_GT(r->Label().tocSize, 1000u * 1024u);
    ExpectTocLayout(file, *r);
    // Object 1 first with the five container properties, seed = next free ID.
    const auto head = r->Values(kTocObject);
    ASSERT_EQ(head.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // The five container properties use consecutive IDs starting at kTocSeed.
        EXPECT_EQ(head[i].property, well_known::kTocSeed + i);
    }
    EXPECT_EQ(r->Objects()[0], kTocObject);
    // The seed equals the next ID the writer would hand out, and the writer still reports it after
    // Close.
    EXPECT_EQ(U32(ValueOf(*r, kTocObject, well_known::kTocSeed)), w->NextId());
    EXPECT_EQ(U32(ValueOf(*r, kTocObject, well_known::kTocMinSeed)), kFirstUserId);
    // head[2] describes the TOC's own extent, and head[3] spans the whole file.
    const auto tocExtent = r->Segments(head[2])[0];
    EXPECT_EQ(tocExtent.offset, r->Label().tocOffset);
    EXPECT_EQ(tocExtent.length, r->Label().tocSize);
    EXPECT_EQ(r->Segments(head[3])[0].length, file.size());
    // The count is the container object, the ten name objects from Names, the user objects, and
    // one list per i with i % 5 == 1. That last group is (100000 + 3) / 5 = 20000.
    EXPECT_EQ(r->Objects().size(), 1 + 10 + kObjects + (kObjects + 3) / 5);
    // Every 997th object is sampled, so values are checked without reading all 100000.
    for (uint32_t i = 0; i < kObjects; i += 997) {
        uint8_t b[4];
        StoreU32(b, i, ByteOrder::Little);
        EXPECT_EQ(ValueOf(*r, objs[i], n.a), std::vector<uint8_t>(b, b + 1 + i % 4));
        if (i % 3 == 0) {
            EXPECT_EQ(ValueOf(*r, objs[i], n.b), Pattern(5 + i % 11, i));
        }
    }
}

// The size limit covers the whole file, TOC and label included. The exact size of an unlimited
// build passes, while one byte less fails with TooLarge and leaves nothing a reader will open.
TEST(BentoWriter, SizeLimitIsExactAndAFailedFileNeverGetsALabel) {
    auto build = [](const WriterOptions& options, std::vector<uint8_t>* file) {
        auto w = MemoryWriter(file, options);
        Names n(*w);
        const ObjectId o = w->NewObject();
        // Results inside build are not checked; only Close's status is returned, and the later
        // cases show it reports an earlier sticky error.
        w->SetValue(o, n.a, n.bytes, Pattern(300, 1));
        StreamId s = 0;
        w->BeginStream(o, n.media, n.data, &s);
        w->AppendStream(s, Pattern(2000, 2));
        w->EndStream(s);
        return w->Close();
    };
    std::vector<uint8_t> file;
    ASSERT_EQ(build(WriterOptions{}, &file), Status::Ok);
    const uint64_t size = file.size();

    WriterOptions exact;
    exact.sizeLimit = size;
    file.clear();
    EXPECT_EQ(build(exact, &file), Status::Ok);
    EXPECT_EQ(file.size(), size);

    // One byte less: the data still fits, the TOC and label do not.
    WriterOptions tight;
    tight.sizeLimit = size - 1;
    file.clear();
    EXPECT_EQ(build(tight, &file), Status::TooLarge);
    std::unique_ptr<ContainerReader> r;
    EXPECT_NE(ContainerReader::OpenMemory(file, &r), Status::Ok);

    // A limit inside the stream: the append fails, the error sticks, Close reports it.
    WriterOptions small;
    // With 1000 bytes, the 900-byte append fits and the next 200 bytes would cross the limit.
    small.sizeLimit = 1000;
    file.clear();
    auto w = MemoryWriter(&file, small);
    Names n(*w);
    const ObjectId o = w->NewObject();
    StreamId s = 0;
    ASSERT_EQ(w->BeginStream(o, n.media, n.data, &s), Status::Ok);
    ASSERT_EQ(w->AppendStream(s, Pattern(900, 1)), Status::Ok);
    EXPECT_EQ(w->AppendStream(s, Pattern(200, 1)), Status::TooLarge);
    // The error sticks, so every later call returns TooLarge, including an unrelated SetValue.
    EXPECT_EQ(w->status(), Status::TooLarge);
    EXPECT_EQ(w->SetValue(o, n.a, n.bytes, Bytes("x")), Status::TooLarge);
    EXPECT_EQ(w->EndStream(s), Status::TooLarge);
    EXPECT_EQ(w->Close(), Status::TooLarge);
    EXPECT_NE(ContainerReader::OpenMemory(file, &r), Status::Ok);

    // Values parked behind an open stream count towards the limit too.
    file.clear();
    w = MemoryWriter(&file, small);
    Names m(*w);
    const ObjectId p = w->NewObject();
    ASSERT_EQ(w->BeginStream(p, m.media, m.data, &s), Status::Ok);
    ASSERT_EQ(w->AppendStream(s, Pattern(600, 1)), Status::Ok);
    // 600 streamed bytes plus a 500-byte parked value exceed 1000, so SetValue itself reports
    // TooLarge.
    EXPECT_EQ(w->SetValue(p, m.a, m.bytes, Pattern(500, 1)), Status::TooLarge);
    EXPECT_EQ(w->Close(), Status::TooLarge);
}

// A sink that fails once `budget` bytes have been written.
class FailingSink final : public ByteSink {
  public:
    FailingSink(std::vector<uint8_t>* bytes, size_t budget) : inner_(bytes), budget_(budget) {}
    // A write larger than the remaining budget is refused whole, never partly written, so budget 0
    // fails the very first write.
    Status WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
        if (bytes.size() > budget_)
            return Status::IoError;
        // The budget shrinks only by the size of writes that were let through.
        budget_ -= bytes.size();
        return inner_.WriteAt(offset, bytes);
    }
    Status Finish() override { return inner_.Finish(); }

  private:
    MemorySink inner_;
    size_t budget_;
};

// Three budgets are tried. 0 fails the first write, and 100000 fails partway through the
// 200000-byte stream of 50 appends of 4000. 200010 lets the whole stream through but not the TOC
// and label.
TEST(BentoWriter, WriteFailureIsStickyAndLeavesNoLabel) {
    for (size_t budget : {size_t{0}, size_t{100000}, size_t{200010}}) {
        SCOPED_TRACE(budget);
        std::vector<uint8_t> file;
        std::unique_ptr<ContainerWriter> w;
        WriterOptions options;
        // With a 4096-byte buffer, appends reach the sink, so the failure shows up in AppendStream
        // itself.
        options.bufferSize = 4096;
        ASSERT_EQ(
            ContainerWriter::Create(std::make_unique<FailingSink>(&file, budget), options, &w),
            Status::Ok);
        Names n(*w);
        const ObjectId o = w->NewObject();
        StreamId s = 0;
        ASSERT_EQ(w->BeginStream(o, n.media, n.data, &s), Status::Ok);
        Status appended = Status::Ok;
        // Looping stops at the first failed append, so appended keeps that failure.
        for (int i = 0; i < 50 && appended == Status::Ok; ++i)
            appended = w->AppendStream(s, Pattern(4000, i));
        // EndStream's result is not checked; Close must still report the sticky IoError.
        w->EndStream(s);
        const Status closed = w->Close();
        if (budget < 200000) {
            EXPECT_EQ(appended, Status::IoError);
            EXPECT_EQ(closed, Status::IoError);
        } else {
            EXPECT_EQ(appended, Status::Ok);
            EXPECT_EQ(closed, Status::IoError); // the TOC or label could not be written
        }
        std::unique_ptr<ContainerReader> r;
        EXPECT_NE(ContainerReader::OpenMemory(file, &r), Status::Ok);
    }
}

// Without Close no label is written, whether the writer was abandoned explicitly or just
// destroyed, so the image opens as NotBento.
TEST(BentoWriter, AbandonedFileHasNoLabel) {
    for (bool explicitAbandon : {true, false}) {
        std::vector<uint8_t> file;
        {
            auto w = MemoryWriter(&file);
            Names n(*w);
            const ObjectId o = w->NewObject();
            ASSERT_EQ(w->SetValue(o, n.a, n.bytes, Pattern(5000, 9)), Status::Ok);
            if (explicitAbandon) {
                w->Abandon();
                // Close after Abandon is refused.
                EXPECT_EQ(w->Close(), Status::InvalidArgument);
            }
        } // destroyed without Close
        std::unique_ptr<ContainerReader> r;
        EXPECT_EQ(ContainerReader::OpenMemory(file, &r), Status::NotBento);
    }
}

// A real file is written by path and read back through ContainerReader::Open. The test also checks
// the IoError codes for a missing file and for a folder that does not exist.
TEST(BentoWriter, FileRoundTripThroughThePlatformLayer) {
    const std::string path = ::testing::TempDir() + "bento_writer_roundtrip.bin";
    std::unique_ptr<ContainerWriter> w;
    ASSERT_EQ(ContainerWriter::Create(path.c_str(), &w), Status::Ok);
    Names n(*w);
    const ObjectId o = w->NewObject();
    // The container object also takes user properties.
    ASSERT_EQ(w->SetValue(kTocObject, n.a, n.bytes, Bytes("HEAD")), Status::Ok);
    StreamId s = 0;
    ASSERT_EQ(w->BeginStream(o, n.media, n.data, &s), Status::Ok);
    const auto payload = Pattern(3 * 1024 * 1024, 5);
    ASSERT_EQ(w->AppendStream(s, payload), Status::Ok);
    ASSERT_EQ(w->PatchStream(s, 0, Bytes("FORM")), Status::Ok);
    ASSERT_EQ(w->EndStream(s), Status::Ok);
    ASSERT_EQ(w->Close(), Status::Ok);

    std::unique_ptr<ContainerReader> r;
    ASSERT_EQ(ContainerReader::Open(path.c_str(), &r), Status::Ok);
    auto expected = payload;
    std::copy_n("FORM", 4, expected.begin());
    EXPECT_EQ(ValueOf(*r, o, n.media), expected);
    // The size recorded in the label must match the bytes actually on disk.
    EXPECT_EQ(r->Label().fileSize, ReadFile(path).size());
    r.reset();
    std::remove(path.c_str());

    EXPECT_EQ(ContainerReader::Open((path + ".missing").c_str(), &r), Status::IoError);
    EXPECT_EQ(ContainerWriter::Create("/nonexistent-folder/x.omf", &w), Status::IoError);
}

// Ranges of an existing file are copied into a stream, once with a file sink and once with a
// memory sink, and the result is compared byte for byte.
TEST(BentoWriter, StreamCopiedFromAFileHoldsTheFileBytes) {
    const std::string source = ::testing::TempDir() + "bento_copy_source.bin";
    const auto sourceBytes = Pattern(3 * 1024 * 1024 + 5, 9);
    {
        FILE* f = std::fopen(source.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(sourceBytes.data(), 1, sourceBytes.size(), f);
        std::fclose(f);
    }
    HANDLE from = OpenExistingFile(source.c_str());
    ASSERT_NE(from, INVALID_HANDLE_VALUE);
    const uint64_t mib = 1024 * 1024;
    // Copied file to file by a file sink, through memory by any other.
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "file sink" : "memory sink");
        const std::string path = ::testing::TempDir() + "bento_copy.bin";
        std::vector<uint8_t> image;
        std::unique_ptr<ContainerWriter> w;
        if (toFile) {
            ASSERT_EQ(ContainerWriter::Create(path.c_str(), &w), Status::Ok);
        } else {
            w = MemoryWriter(&image);
        }
        Names n(*w);
        const ObjectId o = w->NewObject();
        StreamId s = 0;
        ASSERT_EQ(w->BeginStream(o, n.media, n.data, &s), Status::Ok);
        // It is preset to a nonzero value, so the failed copy below is seen to reset it to 0.
        uint64_t copied = 7;
        // A stream short enough to be stored immediate keeps its bytes in memory.
        EXPECT_EQ(w->AppendStreamFromFile(s, from, 0, 10, &copied), Status::InvalidArgument);
        ASSERT_EQ(w->AppendStream(s, Bytes("HEAD")), Status::Ok);
        // 2 MiB are taken from offset 100 of the 3 MiB + 5 byte source.
        ASSERT_EQ(w->AppendStreamFromFile(s, from, 100, 2 * mib, &copied), Status::Ok);
        EXPECT_EQ(copied, 2 * mib);
        // Past the end of the file: fewer bytes, no failure.
        ASSERT_EQ(w->AppendStreamFromFile(s, from, 3 * mib, 1000, &copied), Status::Ok);
        // Only 5 of the 1000 bytes asked for remain past 3 MiB in the source.
        EXPECT_EQ(copied, 5u);
        // A file that cannot be read fails the copy, not the writer.
        EXPECT_EQ(w->AppendStreamFromFile(s, INVALID_HANDLE_VALUE, 0, 10, &copied),
                  Status::SourceError);
        EXPECT_EQ(copied, 0u);
        ASSERT_EQ(w->AppendStream(s, Bytes("TAIL")), Status::Ok);
        // 4 + 2 MiB + 5 + 4 = 2 MiB + 13 bytes.
        EXPECT_EQ(w->StreamSize(s), 2 * mib + 13);
        ASSERT_EQ(w->EndStream(s), Status::Ok);
        ASSERT_EQ(w->Close(), Status::Ok);

        std::vector<uint8_t> expected = Bytes("HEAD");
        expected.insert(expected.end(), sourceBytes.begin() + 100,
                        sourceBytes.begin() + 100 + 2 * mib);
        expected.insert(expected.end(), sourceBytes.end() - 5, sourceBytes.end());
        const auto tail = Bytes("TAIL");
        expected.insert(expected.end(), tail.begin(), tail.end());
        // The file-sink image is read back from disk, while the memory image is used directly.
        auto r = OpenImage(toFile ? ReadFile(path) : image);
        EXPECT_EQ(ValueOf(*r, o, n.media), expected);
        std::remove(path.c_str());
    }
    CloseHandle(from);
    std::remove(source.c_str());
}

} // namespace
} // namespace bento::testing
