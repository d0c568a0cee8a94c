// Container-level rules that independent readers apply before they look at any OMF object: the
// label, object 1, declared names, the TOC's opcodes and blocks, and the reference lists.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bento/byte_order.h"
#include "conformance/conformance_fixture.h"

namespace conformance {
namespace {

using bento::ObjectId;
namespace wk = bento::well_known;

// Opening at the end makes tellg the file size; the read takes the last min(size, count) bytes, so
// a short file returns fewer, which the caller's size check catches.
std::vector<uint8_t> LastBytes(const std::string& path, size_t count) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<size_t>(in.tellg());
    std::vector<uint8_t> bytes(std::min(size, count));
    in.seekg(static_cast<std::streamoff>(size - bytes.size()));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

using ContainerRules = Conformance;

// The last 24 bytes are the label: fixed leading bytes, flags, block size, version, then the TOC's
// offset and size; the TOC object's extents must agree with it.
TEST_P(ContainerRules, LabelIsTheLast24BytesWithMajorVersion2AndMatchesObject1) {
    const std::vector<uint8_t> label = LastBytes(session().outputPath, 24);
    ASSERT_EQ(label.size(), 24u);
    const std::array<uint8_t, 8> magic = {0xA4, 0x43, 0x4D, 0xA5, 0x48, 0x64, 0x72, 0xD7};
    EXPECT_TRUE(std::equal(magic.begin(), magic.end(), label.begin()));
    EXPECT_EQ(bento::LoadU16(&label[8], bento::ByteOrder::Little), 0x0101); // flags
    EXPECT_EQ(bento::LoadU16(&label[10], bento::ByteOrder::Little), 1);     // 1024-byte blocks
    EXPECT_EQ(label[12], 2); // major version 2, little-endian
    EXPECT_EQ(label[13], 0);
    EXPECT_EQ(bento::LoadU16(&label[14], bento::ByteOrder::Little), 0);
    const uint32_t tocOffset = bento::LoadU32(&label[16], bento::ByteOrder::Little);
    const uint32_t tocSize = bento::LoadU32(&label[20], bento::ByteOrder::Little);
    EXPECT_NE(tocSize, 0u);
    // The TOC plus the label must end the file: offset 10000 and size 500 require a file of 10524
    // bytes.
    EXPECT_EQ(uint64_t{tocOffset} + tocSize + 24, omf().fileSize()); // nothing after the label

    const auto& reader = omf().reader();
    // The TOC object also records the TOC and the whole container as extents, each as one segment
    // in the file; the container one spans from 0 to the file size.
    const bento::Value* toc = reader.Find(bento::kTocObject, wk::kTocExtent);
    const bento::Value* container = reader.Find(bento::kTocObject, wk::kContainerExtent);
    ASSERT_NE(toc, nullptr);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(reader.Segments(*toc).size(), 1u);
    ASSERT_EQ(reader.Segments(*container).size(), 1u);
    EXPECT_FALSE(reader.Segments(*toc)[0].immediate);
    EXPECT_EQ(reader.Segments(*toc)[0].offset, tocOffset);
    EXPECT_EQ(reader.Segments(*toc)[0].length, tocSize);
    EXPECT_FALSE(reader.Segments(*container)[0].immediate);
    EXPECT_EQ(reader.Segments(*container)[0].offset, 0u);
    EXPECT_EQ(reader.Segments(*container)[0].length, omf().fileSize());
}

TEST_P(ContainerRules, Object1ComesFirstWithItsTocPropertiesThenTheHeader) {
    const auto& reader = omf().reader();
    ASSERT_FALSE(reader.Objects().empty());
    EXPECT_EQ(reader.Objects()[0], bento::kTocObject);
    std::vector<bento::TocEntry> entries;
    ASSERT_EQ(reader.ReadTocEntries(&entries), bento::Status::Ok);
    ASSERT_FALSE(entries.empty());
    // Opcode 1 opens an object, so the first entry must open object 1.
    EXPECT_EQ(entries[0].opcode, 1);
    EXPECT_EQ(entries[0].operand[0], bento::kTocObject);

    // The container's own properties (all below 32, type 19) before any header property.
    const auto values = reader.Values(bento::kTocObject);
    std::vector<uint32_t> leading;
    size_t i = 0;
    // The loop stops at the first property of 32 or more; every later one must then be at least
    // kFirstUserId.
    for (; i < values.size() && values[i].property < 32; ++i) {
        leading.push_back(values[i].property);
        EXPECT_EQ(values[i].type, wk::kTocType) << values[i].property;
    }
    // Exactly properties 2 to 6, in that order.
    EXPECT_EQ(leading, (std::vector<uint32_t>{2, 3, 4, 5, 6}));
    for (; i < values.size(); ++i) {
        EXPECT_GE(values[i].property, bento::kFirstUserId) << "container property after header";
    }
    // The seed is an immediate 4-byte value one past the highest ID.
    const bento::Value* seed = reader.Find(bento::kTocObject, wk::kTocSeed);
    ASSERT_NE(seed, nullptr);
    ASSERT_TRUE(omf().IsImmediate(*seed));
    ASSERT_EQ(seed->size, 4u);
    // The seed is read in the label's byte order; with a highest object ID of 812 it must hold
    // 813.
    const ObjectId highest = *std::max_element(reader.Objects().begin(), reader.Objects().end());
    EXPECT_EQ(bento::LoadU32(omf().Bytes(*seed).data(), reader.Label().order), highest + 1);

    EXPECT_EQ(omf().ClassOf(bento::kTocObject), "HEAD");
    const bento::Value* order = omf().Prop(bento::kTocObject, "OMFI:HEAD:ByteOrder");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(omf().TypeOf(*order), "omfi:Int16");
    // II in ByteOrder marks little-endian data, in step with the label's little-endian version
    // byte.
    EXPECT_EQ(omf().Bytes(*order), (std::vector<uint8_t>{'I', 'I'}));
    const bento::Value* version = omf().Prop(bento::kTocObject, "OMFI:HEAD:Version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(omf().Bytes(*version), (std::vector<uint8_t>{2, 0}));
}

// Checks that the types and properties readers look up are declared, then that each object
// carrying a global name is a well-formed name object whose name is used once.
TEST_P(ContainerRules, ReadersRequiredNamesAreDeclaredOnceEachInTheExpectedForm) {
    const auto& reader = omf().reader();
    for (const char* type : {"omfi:DataValue", "omfi:ClassID", "omfi:ObjRef", "omfi:ObjRefArray",
                             "omfi:String", "omfi:UID"}) {
        // FindType and FindProperty give kNoId for a name the file never declared.
        EXPECT_NE(reader.FindType(type), bento::kNoId) << type;
    }
    for (const char* property :
         {"OMFI:OOBJ:ObjClass",  "OMFI:MOBJ:Slots",       "OMFI:MOBJ:MobID",
          "OMFI:MOBJ:Name",      "OMFI:MSLT:Segment",     "OMFI:MSLT:EditRate",
          "OMFI:MSLT:TrackDesc", "OMFI:TRKD:TrackName",   "OMFI:SEQU:Components",
          "OMFI:CPNT:Length",    "OMFI:SCLP:SourceID",    "OMFI:SCLP:StartTime",
          "OMFI:TRAN:Effect",    "OMFI:EFFE:EffectKind",  "OMFI:EDEF:EffectID",
          "OMFI:NEST:Slots",     "OMFI:EFFE:EffectSlots", "OMFI:ESLT:ArgValue",
          "OMFI:ESLT:ArgID",     "OMFI:CVAL:Value",       "OMFI:MDAT:MobID",
          "OMFI:HEAD:MediaData", "OMFI:HEAD:ByteOrder"}) {
        EXPECT_NE(reader.FindProperty(property), bento::kNoId) << property;
    }

    // Name objects: exactly one value, type 7-bit ASCII, one offset segment, NUL-terminated,
    // under 64 bytes, and no name declared twice.
    std::set<std::string> seen;
    size_t nameObjects = 0;
    for (ObjectId id : reader.Objects()) {
        const auto values = reader.Values(id);
        // An object is a name object when any of its values is a global property or type name; it
        // must then hold that value and nothing else.
        const bool named = std::any_of(values.begin(), values.end(), [](const bento::Value& v) {
            return v.property == wk::kGlobalPropertyName || v.property == wk::kGlobalTypeName;
        });
        if (!named) {
            continue;
        }
        ++nameObjects;
        ASSERT_EQ(values.size(), 1u) << id;
        EXPECT_GE(id, bento::kFirstUserId);
        EXPECT_EQ(values[0].type, wk::kAscii7) << id;
        const auto segments = reader.Segments(values[0]);
        ASSERT_EQ(segments.size(), 1u) << id;
        EXPECT_FALSE(segments[0].immediate) << id;
        const std::vector<uint8_t> bytes = omf().Bytes(values[0]);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.back(), 0) << id;
        // The size includes the terminating NUL, so a name may have at most 63 characters; the NUL
        // is dropped before the duplicate check.
        EXPECT_LT(bytes.size(), 65u) << id;
        const std::string name(bytes.begin(), bytes.end() - 1);
        EXPECT_TRUE(seen.insert(name).second) << "declared twice: " << name;
    }
    EXPECT_EQ(nameObjects, reader.NameCount());
}

// Walks the raw TOC entries: opcodes from the portable set, no entry crossing a 1024-byte block,
// each object opened once, and objects after object 1 in rising ID order.
TEST_P(ContainerRules, TocUsesOnlyPortableOpcodesAndKeepsEntriesInsideBlocksAndObjectsWhole) {
    const auto& reader = omf().reader();
    std::vector<bento::TocEntry> entries;
    ASSERT_EQ(reader.ReadTocEntries(&entries), bento::Status::Ok);
    const uint64_t block = reader.Label().blockSize;
    ASSERT_EQ(block, 1024u);
    // The TOC size must be a whole number of 4-byte units.
    EXPECT_EQ(reader.Label().tocSize % 4, 0u);
    std::map<uint64_t, int> newObjects;
    uint64_t previous = 0;
    for (const bento::TocEntry& e : entries) {
        // 1-15 and 24 only; no multi-typed values (3) and no 64-bit segments (7, 8).
        const bool allowed = (e.opcode >= 1 && e.opcode <= 15) || e.opcode == 24;
        EXPECT_TRUE(allowed) << "opcode " << int{e.opcode} << " at " << e.position;
        EXPECT_NE(e.opcode, 3) << e.position;
        EXPECT_NE(e.opcode, 7) << e.position;
        EXPECT_NE(e.opcode, 8) << e.position;
        // An entry is its opcode byte and operands, and must end inside its block: at offset 1016
        // a 4-byte operand ends at 1021, but a 9-byte one would reach 1026 and fail.
        EXPECT_LE(e.position % block + 1 + e.operandSize, block) << "straddles at " << e.position;
        if (e.opcode == 1) {
            // ++ yields the new count, so it is 1 only the first time; a second opcode 1 for an ID
            // means the object's entries were split.
            EXPECT_EQ(++newObjects[e.operand[0]], 1) << "object split: " << e.operand[0];
            // Object 1 is exempt from the order check but still sets previous, so every later
            // object must have a higher ID than it.
            if (e.operand[0] != bento::kTocObject) {
                EXPECT_GT(e.operand[0], previous) << "objects out of ID order";
            }
            previous = e.operand[0];
        }
    }
}

// Checks each ObjRef or ObjRefArray value outside the lists themselves. It needs a reference list
// of its own, with one 8-byte segment per entry, keys equal to object IDs, and the distinct
// targets in the value's order.
TEST_P(ContainerRules, EveryReferenceHasItsOwnListWithOneIdKeyedEntryPerSegment) {
    const auto& reader = omf().reader();
    const bento::TypeId refType = reader.FindType("omfi:ObjRef");
    const bento::TypeId arrayType = reader.FindType("omfi:ObjRefArray");
    std::set<ObjectId> listsUsed;
    size_t references = 0;
    for (ObjectId id : reader.Objects()) {
        // Reference-list objects are checked only through the values that point at them.
        if (reader.IsReferenceList(id)) {
            continue;
        }
        for (const bento::Value& v : reader.Values(id)) {
            const bool isRef = v.type == refType;
            const bool isArray = v.type == arrayType;
            if (!isRef && !isArray) {
                EXPECT_EQ(v.referenceList, bento::kNoId) << "list on a plain value of " << id;
                continue;
            }
            ++references;
            const std::string where =
                std::to_string(id) + "/" + std::string(reader.PropertyName(v.property));
            ASSERT_NE(v.referenceList, bento::kNoId) << "reference without a list: " << where;
            ASSERT_TRUE(reader.IsReferenceList(v.referenceList)) << where;
            // insert fails when an earlier reference already claimed this list.
            EXPECT_TRUE(listsUsed.insert(v.referenceList).second) << "shared list: " << where;

            std::vector<ObjectId> targets;
            const std::vector<uint8_t> bytes = omf().Bytes(v);
            if (isRef) {
                // A single reference is an immediate 4-byte object ID in the label's byte order.
                ASSERT_EQ(bytes.size(), 4u) << where;
                EXPECT_TRUE(omf().IsImmediate(v)) << where;
                targets.push_back(bento::LoadU32(bytes.data(), reader.Label().order));
            } else {
                ASSERT_GE(bytes.size(), 2u) << where;
                // An array is a 2-byte count, read little-endian, followed by 4-byte IDs in the
                // label's order: a count of 3 needs 2 + 12 = 14 bytes.
                const size_t count = bento::LoadU16(bytes.data(), bento::ByteOrder::Little);
                ASSERT_EQ(bytes.size(), 2 + 4 * count) << "array size: " << where;
                for (size_t i = 0; i < count; ++i) {
                    targets.push_back(
                        bento::LoadU32(bytes.data() + 2 + 4 * i, reader.Label().order));
                }
            }
            // The list: one 8-byte segment per entry, key == ID, the distinct targets in order.
            const auto listValues = reader.Values(v.referenceList);
            ASSERT_EQ(listValues.size(), 1u) << where;
            for (const bento::Segment& s : reader.Segments(listValues[0])) {
                EXPECT_FALSE(s.immediate) << where;
                EXPECT_EQ(s.length, 8u) << where;
            }
            std::vector<bento::ReferenceEntry> entries;
            ASSERT_EQ(reader.ReadReferenceList(v.referenceList, &entries), bento::Status::Ok);
            std::vector<ObjectId> listed;
            for (const bento::ReferenceEntry& e : entries) {
                EXPECT_EQ(e.key, e.object) << where;
                listed.push_back(e.object);
            }
            // Repeated targets appear once in the list, where they first occur: targets 7, 9, 7
            // expect the list 7, 9.
            std::vector<ObjectId> distinct;
            for (ObjectId t : targets) {
                EXPECT_TRUE(reader.HasObject(t)) << "dangling reference " << t << " in " << where;
                if (std::find(distinct.begin(), distinct.end(), t) == distinct.end()) {
                    distinct.push_back(t);
                }
            }
            EXPECT_EQ(listed, distinct) << where;
        }
    }
    // A lower bound, so a session that yields few references fails.
    EXPECT_GT(references, 100u);
    // Each list was used at most once above, so equal counts mean no list is left without a
    // reference.
    EXPECT_EQ(listsUsed.size(), reader.ReferenceListCount()) << "lists nothing uses";
}

// Sizes of the fixed-size types, as independent readers demand them exactly.
const std::map<std::string, size_t>& FixedSizes() {
    // Built once on first use; types missing here get no exact-size check.
    static const std::map<std::string, size_t> sizes = {
        {"omfi:Boolean", 1},
        {"omfi:Int8", 1},
        {"omfi:UInt8", 1},
        {"omfi:Int16", 2},
        {"omfi:UInt16", 2},
        {"omfi:Int32", 4},
        {"omfi:UInt32", 4},
        {"omfi:Int64", 8},
        {"omfi:UInt64", 8},
        {"omfi:Length32", 4},
        {"omfi:Length64", 8},
        {"omfi:Position32", 4},
        {"omfi:Position64", 8},
        {"omfi:Rational", 8},
        {"omfi:UID", 12},
        {"omfi:TimeStamp", 5},
        {"omfi:VersionType", 2},
        {"omfi:ProductVersion", 10},
        {"omfi:ClassID", 4},
        {"omfi:ObjRef", 4},
        {"omfi:ArgIDType", 4},
        {"omfi:AttrKind", 2},
        {"omfi:InterpKind", 2},
        {"omfi:EditHintType", 2},
        {"omfi:FadeType", 2},
        {"omfi:TapeCaseType", 2},
        {"omfi:VideoSignalType", 2},
        {"omfi:TapeFormatType", 2},
        {"omfi:PhysicalMobType", 2},
        {"omfi:JPEGTableIDType", 4},
    };
    return sizes;
}

// Every typed value outside container bookkeeping must have a declared type and the exact size for
// fixed-size types. Text must end in a NUL. Each value must sit in an immediate or in the data
// area according to its size and kind.
TEST_P(ContainerRules, TypedValuesHaveTheirExactSizesShortNumbersImmediateAndTextInTheDataArea) {
    const auto& reader = omf().reader();
    std::set<std::string> typesSeen;
    for (ObjectId id : reader.Objects()) {
        for (const bento::Value& v : reader.Values(id)) {
            if (v.type == wk::kTocType || v.type == wk::kAscii7 || v.type == wk::kReferenceData) {
                continue; // container bookkeeping, names, reference lists
            }
            const std::string type = omf().TypeOf(v);
            const std::string where = type + " " + std::string(reader.PropertyName(v.property)) +
                                      " on " + std::to_string(id);
            // An empty TypeOf result means the value's type was never declared.
            ASSERT_FALSE(type.empty()) << "undeclared type on " << id;
            typesSeen.insert(type);
            const auto fixed = FixedSizes().find(type);
            // Fixed-size types must match the table exactly; String and UniqueName need a trailing
            // NUL, and Int32Array a whole number of 4-byte elements.
            if (fixed != FixedSizes().end()) {
                EXPECT_EQ(v.size, fixed->second) << where;
            } else if (type == "omfi:String" || type == "omfi:UniqueName") {
                const std::vector<uint8_t> bytes = omf().Bytes(v);
                EXPECT_TRUE(!bytes.empty() && bytes.back() == 0) << "unterminated " << where;
            } else if (type == "omfi:Int32Array") {
                EXPECT_EQ(v.size % 4, 0u) << where;
            }
            // Readers take integers, lengths, class IDs and references from immediates only, and
            // some take strings only from the data area, however short.
            const bool text = type == "omfi:String" || type == "omfi:UniqueName";
            // Values of 4 bytes or fewer, text excepted, must be immediate; text and longer values
            // may have no immediate segment, so a 2-byte String and an 8-byte Rational both live
            // in the data area.
            if (v.size <= 4 && !text) {
                EXPECT_TRUE(omf().IsImmediate(v)) << where;
            } else {
                for (const bento::Segment& s : reader.Segments(v)) {
                    EXPECT_FALSE(s.immediate) << where;
                }
            }
        }
    }
    // count on a set is 0 or 1, so each listed type must occur at least once in the session.
    for (const char* used : {"omfi:Boolean", "omfi:Int32", "omfi:UInt32", "omfi:Length32",
                             "omfi:Position32", "omfi:Rational", "omfi:UID", "omfi:TimeStamp",
                             "omfi:ClassID", "omfi:ArgIDType", "omfi:InterpKind"}) {
        EXPECT_EQ(typesSeen.count(used), 1u) << "the session should use " << used;
    }
}

// Both media modes again, named by ModeName.
INSTANTIATE_TEST_SUITE_P(Media, ContainerRules, ::testing::Bool(), ModeName);

} // namespace
} // namespace conformance
