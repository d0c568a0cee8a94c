// A tiny container compared byte for byte with a hand-derived image: label, TOC layout of
// object 1, name objects, reference list and the data area (values in set order, then the
// names sorted by their bytes, then FF padding to a 4-byte boundary).
#include <gtest/gtest.h>

#include "test_util.h"

namespace bento::testing {
namespace {

TEST(BentoGolden, TinyContainerIsByteExact) {
    std::vector<uint8_t> file;
    auto w = MemoryWriter(&file);
    const PropertyId objClass = w->Property("OMFI:OOBJ:ObjClass"); // 0x10000
    const TypeId classId = w->Type("omfi:ClassID");                // 0x10001
    const PropertyId mobs = w->Property("OMFI:HEAD:Mobs");         // 0x10002
    const TypeId refArray = w->Type("omfi:ObjRefArray");           // 0x10003
    const ObjectId mob = w->NewObject();                           // 0x10004
    ASSERT_EQ(mob, 0x10004u);
    ASSERT_EQ(w->SetValue(kTocObject, objClass, classId, Bytes("HEAD")), Status::Ok);
    ASSERT_EQ(w->SetValue(mob, objClass, classId, Bytes("CMOB")), Status::Ok);
    const ObjectId targets[] = {mob};
    ASSERT_EQ(w->SetObjectRefArray(kTocObject, mobs, refArray, targets),
              Status::Ok); // list 0x10005
    ASSERT_EQ(w->Close(), Status::Ok);

    const std::vector<uint8_t> expected = Hex(
        // data area
        "01 00 04 00 01 00"                                        // @0  HEAD:Mobs = [0x10004]
        "04 00 01 00 04 00 01 00"                                  // @6  list entry {key, ID}
        "4f 4d 46 49 3a 48 45 41 44 3a 4d 6f 62 73 00"             // @14 OMFI:HEAD:Mobs
        "4f 4d 46 49 3a 4f 4f 42 4a 3a 4f 62 6a 43 6c 61 73 73 00" // @29 OMFI:OOBJ:ObjClass
        "6f 6d 66 69 3a 43 6c 61 73 73 49 44 00"                   // @48 omfi:ClassID
        "6f 6d 66 69 3a 4f 62 6a 52 65 66 41 72 72 61 79 00"       // @61 omfi:ObjRefArray
        "ff ff"                                                    // pad to the TOC at 80
        // TOC
        "01 01000000 02000000 13000000 | 04 01000000 | 0d 06000100" // seed
        "02 03000000 13000000 | 0d 00000100"                        // min seed
        "02 04000000 13000000 | 05 50000000 fc000000"               // TOC extent
        "02 05000000 13000000 | 05 00000000 64010000"               // container extent
        "02 06000000 13000000 | 0d 00000000"                        // deleted
        "02 00000100 01000100 | 0d 48454144"                        // ObjClass 'HEAD'
        "02 02000100 03000100 | 0f 05000100 | 05 00000000 06000000" // HEAD:Mobs
        "01 00000100 18000000 15000000 | 05 1d000000 13000000"      // property name
        "01 01000100 17000000 15000000 | 05 30000000 0d000000"      // type name
        "01 02000100 18000000 15000000 | 05 0e000000 0f000000"
        "01 03000100 17000000 15000000 | 05 3d000000 11000000"
        "01 04000100 00000100 01000100 | 0d 434d4f42"          // the mob
        "01 05000100 1f000000 20000000 | 05 06000000 08000000" // its reference list
        // label
        "a4 43 4d a5 48 64 72 d7 | 0101 | 0100 | 0200 | 0000 | 50000000 | fc000000");
    EXPECT_EQ(ToHex(file), ToHex(expected));
}

} // namespace
} // namespace bento::testing
