// The reader on the reference files: container facts from the fixture table, spot checks of
// values (multi-segment arrays and strings, reference lists, media) and the negative fixtures.
#include <gtest/gtest.h>

#include "bento/byte_order.h"
#include "support/reference_files.h"
#include "test_util.h"

namespace bento::testing {
namespace {

using BentoReferenceFiles = ReferenceFilesTest;

// Marks a figure the table does not give. The fields are int64_t, so -1 cannot collide with a real
// offset or count.
constexpr int64_t kAny = -1;

struct Expectation {
    const char* file;
    // Label TOC offset and size, the counts of objects, name objects and reference lists, and the
    // seed value.
    int64_t tocOffset, tocSize, objects, names, lists, seed;
};

// From the fixture README; kAny where it gives no figure.
const Expectation kTable[] = {
    {"Simple2x.omf", 5652, 9044, 286, 206, 31, 0x1011D},
    {"SimpFX2x.omf", 8444, 17680, 457, kAny, 124, kAny},
    {"Complx2x.omf", 127272, 16184, 437, kAny, 98, kAny},
    {"rawRef.omf", 6168, 9308, kAny, kAny, kAny, kAny},
    {"TstAttr2x.omf", 5260, 7424, kAny, kAny, kAny, kAny},
    {"MkComp2x.omf", 121928, 25460, kAny, kAny, 202, kAny},
    {"CompIter.omf", 9236, 22844, kAny, kAny, kAny, kAny},
    {"Media2x.omf", 3402524, 77748, 1323, 228, 511, kAny},
};

// Returns null when the open fails. The EXPECT records the status text, and each caller's
// ASSERT_TRUE then stops the test.
std::unique_ptr<ContainerReader> OpenFixture(const char* name) {
    std::unique_ptr<ContainerReader> r;
    const Status s = ContainerReader::Open(reference_files::Path(name).c_str(), &r);
    EXPECT_EQ(s, Status::Ok) << name << ": " << StatusText(s);
    return r;
}

TEST_F(BentoReferenceFiles, ContainerFactsMatchTheFixtureTable) {
    for (const Expectation& e : kTable) {
        SCOPED_TRACE(e.file);
        auto r = OpenFixture(e.file);
        ASSERT_TRUE(r);
        // All table fixtures share little-endian order, flags 0x0101 and 1024-byte blocks; only
        // the TOC position and the counts differ.
        EXPECT_EQ(r->Label().order, ByteOrder::Little);
        EXPECT_EQ(r->Label().flags, 0x0101);
        EXPECT_EQ(r->Label().blockSize, 1024u);
        EXPECT_EQ(r->Label().tocOffset, uint64_t(e.tocOffset));
        EXPECT_EQ(r->Label().tocSize, uint64_t(e.tocSize));
        if (e.objects != kAny) {
            EXPECT_EQ(r->Objects().size(), size_t(e.objects));
        }
        if (e.names != kAny) {
            EXPECT_EQ(r->NameCount(), size_t(e.names));
        }
        if (e.lists != kAny) {
            EXPECT_EQ(r->ReferenceListCount(), size_t(e.lists));
        }
        if (e.seed != kAny) {
            // The seed is a 4-byte little-endian value on the TOC object.
            const auto seed = ValueOf(*r, kTocObject, well_known::kTocSeed);
            ASSERT_EQ(seed.size(), 4u);
            EXPECT_EQ(LoadU32(seed.data(), ByteOrder::Little), uint32_t(e.seed));
        }
    }
}

// Every readable file: each value reads whole, every property and type in use is named, and
// every value with a reference list resolves.
TEST_F(BentoReferenceFiles, EveryValueAndReferenceOfEveryReadableFileReads) {
    // This list covers more fixtures than the table, but not the negative fixtures, which do not
    // open.
    const char* files[] = {"Simple2x.omf",  "SimpFX2x.omf", "Complx2x.omf",       "rawRef.omf",
                           "TstAttr2x.omf", "Media2x.omf",  "MkComp2x.omf",       "CompIter.omf",
                           "MkTape2x.omf",  "MkDesc2x.omf", "MkOMFLoc.omf",       "DelMob.omf",
                           "CopyMob.omf",   "CvtMod2x.omf", "DupMob2x.omf",       "ManyO2x.omf",
                           "PrivR2x.omf",   "WriteIll.omf", "Complx2x-older.omf", "MkSmpIMA.omf"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        auto r = OpenFixture(file);
        ASSERT_TRUE(r);
        const PropertyId refArray = r->FindType("omfi:ObjRefArray");
        size_t references = 0;
        for (ObjectId id : r->Objects()) {
            for (const Value& v : r->Values(id)) {
                std::vector<uint8_t> bytes;
                ASSERT_EQ(r->ReadValue(v, &bytes), Status::Ok);
                // IDs below kFirstUserId are predefined and need no name object.
                if (v.property >= kFirstUserId) {
                    EXPECT_FALSE(r->PropertyName(v.property).empty()) << std::hex << v.property;
                }
                if (v.type >= kFirstUserId) {
                    EXPECT_FALSE(r->TypeName(v.type).empty()) << std::hex << v.type;
                }
                if (v.referenceList == kNoId)
                    continue;
                ++references;
                EXPECT_TRUE(r->IsReferenceList(v.referenceList));
                // Arrays resolve through ReadObjectRefArray. A 4-byte value is read as a single
                // reference whose target must exist. Values with other sizes are counted but not
                // resolved.
                if (v.type == refArray) {
                    std::vector<ObjectId> targets;
                    EXPECT_EQ(r->ReadObjectRefArray(v, ByteOrder::Little, &targets), Status::Ok);
                } else if (v.size == 4) {
                    ObjectId target = 0;
                    EXPECT_EQ(r->ReadObjectRef(v, &target), Status::Ok);
                    EXPECT_TRUE(r->HasObject(target)) << std::hex << id;
                }
            }
        }
        // The number of values that carry a reference list must equal the number of reference
        // lists in the container.
        EXPECT_EQ(references, r->ReferenceListCount());
    }
}

TEST_F(BentoReferenceFiles, Simple2xHeaderAndReferences) {
    auto r = OpenFixture("Simple2x.omf");
    ASSERT_TRUE(r);
    const auto head = r->Values(kTocObject);
    ASSERT_GE(head.size(), 6u);
    // The first five TOC-object values are the seed and the well-known properties that follow it,
    // in ID order; ObjClass comes sixth.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(head[i].property, well_known::kTocSeed + i);
    }
    EXPECT_EQ(r->PropertyName(head[5].property), "OMFI:OOBJ:ObjClass");
    EXPECT_EQ(ValueOf(*r, kTocObject, head[5].property), Bytes("HEAD"));
    EXPECT_EQ(ValueOf(*r, kTocObject, r->FindProperty("OMFI:HEAD:ByteOrder")), Bytes("II"));

    // HEAD:Mobs: three segments (6 + 4 + 4 bytes), list 0x100EA with one segment per entry.
    const Value* mobs = r->Find(kTocObject, r->FindProperty("OMFI:HEAD:Mobs"));
    ASSERT_NE(mobs, nullptr);
    EXPECT_EQ(mobs->referenceList, 0x100EAu);
    EXPECT_EQ(r->Segments(*mobs).size(), 3u);
    std::vector<ObjectId> targets;
    ASSERT_EQ(r->ReadObjectRefArray(*mobs, ByteOrder::Little, &targets), Status::Ok);
    // The array's three keys go through list 0x100EA; in this file each key equals its target ID,
    // as list[1] shows.
    EXPECT_EQ(targets, (std::vector<ObjectId>{0x100E9, 0x100F5, 0x10100}));
    std::vector<ReferenceEntry> list;
    ASSERT_EQ(r->ReadReferenceList(0x100EA, &list), Status::Ok);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].key, 0x100F5u);
    EXPECT_EQ(list[1].object, 0x100F5u);

    const Value* segment = r->Find(0x100ED, r->FindProperty("OMFI:MSLT:Segment"));
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->referenceList, 0x100EEu);
    ObjectId target = 0;
    ASSERT_EQ(r->ReadObjectRef(*segment, &target), Status::Ok);
    EXPECT_EQ(target, 0x100EBu);

    std::vector<TocEntry> entries;
    // Raw entries in file order: the first is NewObject 0x01, followed by 0x04 and 0x0D, as at the
    // start of any TOC.
    ASSERT_EQ(r->ReadTocEntries(&entries), Status::Ok);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0].opcode, 0x01);
    EXPECT_EQ(entries[1].opcode, 0x04);
    EXPECT_EQ(entries[2].opcode, 0x0D);
    EXPECT_STREQ(ContainerReader::OpcodeName(entries[0].opcode), "NewObject");
}

TEST_F(BentoReferenceFiles, MultiSegmentStringsAndShrunkenArrays) {
    auto comp = OpenFixture("MkComp2x.omf");
    ASSERT_TRUE(comp);
    const Value* name = comp->Find(0x10179, comp->FindProperty("OMFI:MOBJ:Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(comp->Segments(*name).size(), 2u);
    // The two segments join into one 9-byte string that includes its NUL.
    EXPECT_EQ(ValueOf(*comp, 0x10179, name->property), Bytes(std::string_view("Lisa Mob\0", 9)));
    std::vector<uint8_t> across(3); // a range across the segment boundary
    // Offset 6 with a length of 3 spans the boundary between the two segments and reads "ob\0".
    ASSERT_EQ(comp->ReadRange(*name, 6, across), Status::Ok);
    EXPECT_EQ(across, Bytes(std::string_view("ob\0", 3)));

    // An array emptied after it was written: 2 bytes at an offset, its list keeps 9 entries.
    auto del = OpenFixture("DelMob.omf");
    ASSERT_TRUE(del);
    const Value* mobs = del->Find(kTocObject, del->FindProperty("OMFI:HEAD:Mobs"));
    ASSERT_NE(mobs, nullptr);
    EXPECT_FALSE(del->Segments(*mobs)[0].immediate);
    // Targets are prefilled, so an empty result shows the read replaces the vector rather than
    // appending to it.
    std::vector<ObjectId> targets{1, 2};
    ASSERT_EQ(del->ReadObjectRefArray(*mobs, ByteOrder::Little, &targets), Status::Ok);
    EXPECT_TRUE(targets.empty());
    std::vector<ReferenceEntry> list;
    ASSERT_EQ(del->ReadReferenceList(mobs->referenceList, &list), Status::Ok);
    EXPECT_EQ(list.size(), 9u);
}

TEST_F(BentoReferenceFiles, EmbeddedAudioStreamsAreSingleSegments) {
    auto r = OpenFixture("Complx2x.omf");
    ASSERT_TRUE(r);
    const Value* media = r->Find(kTocObject, r->FindProperty("OMFI:HEAD:MediaData"));
    ASSERT_NE(media, nullptr);
    std::vector<ObjectId> mdats;
    ASSERT_EQ(r->ReadObjectRefArray(*media, ByteOrder::Little, &mdats), Status::Ok);
    ASSERT_EQ(mdats.size(), 3u);
    const PropertyId audio = r->FindProperty("OMFI:AIFC:AudioData");
    // The first media object is skipped; the second and third each hold 58932 bytes of audio in
    // one segment.
    for (ObjectId id : {mdats[1], mdats[2]}) {
        const Value* v = r->Find(id, audio);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->size, 58932u);
        EXPECT_EQ(r->Segments(*v).size(), 1u);
        std::vector<uint8_t> form(12);
        // The first 12 bytes are the stream's header: "FORM", a 4-byte size, then the form type
        // "AIFC".
        ASSERT_EQ(r->ReadRange(*v, 0, form), Status::Ok);
        EXPECT_EQ(std::string(form.begin(), form.begin() + 4), "FORM");
        EXPECT_EQ(std::string(form.begin() + 8, form.end()), "AIFC");
    }
}

TEST_F(BentoReferenceFiles, NegativeFixturesAreClassified) {
    struct Case {
        const char* file;
        Status status;
    };
    const Case cases[] = {
        {"Simple1x.omf", Status::Unsupported},         // 1.0d4 container (OMF 1)
        {"Complx2x-truncated.omf", Status::Truncated}, // first 1109 bytes, no label
    };
    for (const Case& c : cases) {
        std::unique_ptr<ContainerReader> r;
        EXPECT_EQ(ContainerReader::Open(reference_files::Path(c.file).c_str(), &r), c.status)
            << c.file;
        EXPECT_FALSE(r);
    }
    // Label version 2 with the OMF 1 object model: the container is fine; its header says 1.0.
    auto ima = OpenFixture("MkSmpIMA.omf");
    ASSERT_TRUE(ima);
    // This file has no 2.x header version property; the 1.x version property holds the bytes 1, 0.
    EXPECT_EQ(ima->FindProperty("OMFI:HEAD:Version"), kNoId);
    EXPECT_EQ(ValueOf(*ima, kTocObject, ima->FindProperty("OMFI:Version")),
              (std::vector<uint8_t>{1, 0}));
}

} // namespace
} // namespace bento::testing
