// Files a reader must refuse with a clear reason, and damaged object graphs it must walk without
// hanging, crashing or inventing values.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mini_omf.h"
#include "omfread/omf_text.h"
#include "support/reference_files.h"
#include "test_util.h"

namespace omfread::test {
namespace {

using nlohmann::json;

// Opens the bytes without a file on disk; on refusal, error receives the reason.
std::unique_ptr<OmfFile> OpenBytes(const std::vector<uint8_t>& bytes, std::string* error) {
    return OmfFile::OpenMemory(bytes, error);
}

// True when any string in the view's problems array contains `text`.
bool AnyProblemContains(const json& view, const std::string& text) {
    for (const json& p : view["problems"])
        if (p.get<std::string>().find(text) != std::string::npos)
            return true;
    return false;
}

// A composition mob with one slot whose segment is `segment`.
bento::ObjectId AddMob(MiniOmf& m, bento::ObjectId segment, const char* name = "Mob") {
    // Every call gives the mob ID 1-2-3 and leaves it out of OMFI:HEAD:Mobs; tests that need it
    // listed add it themselves.
    const bento::ObjectId slot = m.Object("MSLT");
    m.Rational(slot, "OMFI:MSLT:EditRate", 48000, 1);
    m.Ref(slot, "OMFI:MSLT:Segment", segment);
    const bento::ObjectId mob = m.Object("CMOB");
    m.Str(mob, "OMFI:MOBJ:Name", name);
    m.Uid(mob, "OMFI:MOBJ:MobID", 1, 2, 3);
    m.Refs(mob, "OMFI:MOBJ:Slots", {slot});
    return mob;
}

// reason is matched as a substring of the error, so it holds just the distinguishing words.
struct RefusedFile {
    std::string name;
    std::vector<uint8_t> bytes;
    const char* reason;
};

// Each file is refused with its one-line reason.
void ExpectRefused(const std::vector<RefusedFile>& cases) {
    for (const RefusedFile& c : cases) {
        // Tags each failure with the case's name.
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(OpenBytes(c.bytes, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The whole reason must fit on one line, with no newline anywhere.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(OpenFailures, ReasonsForReferenceFilesThatAreNotOmf2) {
    OMFX_REQUIRE_REFERENCE_FILES();
    // Three reference files, each refused for a different reason: an OMF 1 container, an OMF 1
    // model in a newer container, and a cut-off file.
    ExpectRefused({
        {"OMF 1 in an old container", ReadWholeFile(ReferencePath("Simple1x.omf")),
         "OMF 1 file (Bento 1.0d4 container)"},
        {"OMF 1 model in a new container", ReadWholeFile(ReferencePath("MkSmpIMA.omf")),
         "OMF 1 object model"},
        {"truncated", ReadWholeFile(ReferencePath("Complx2x-truncated.omf")), "truncated"},
    });
}

TEST(OpenFailures, ReasonsForFilesThatAreNotOmf2) {
    std::vector<RefusedFile> cases;
    // Empty input and 300 bytes of text both fail before any container is found.
    cases.push_back({"empty", {}, "not an OMF file"});
    cases.push_back({"text", std::vector<uint8_t>(300, 'x'), "not an OMF file"});
    {
        // writeVersion false leaves the header version out, so each case sets it, or not, itself.
        MiniOmf m("II", /*writeVersion=*/false);
        cases.push_back({"no version", m.Finish(), "no OMFI:HEAD:Version"});
    }
    {
        MiniOmf m("II", /*writeVersion=*/false);
        m.Bytes(bento::kTocObject, "OMFI:HEAD:Version", "omfi:VersionType", {1, 0});
        cases.push_back({"version 1.0", m.Finish(), "unsupported OMF version 1.0"});
    }
    {
        MiniOmf m("II", /*writeVersion=*/false);
        // One byte where a version needs two.
        m.Bytes(bento::kTocObject, "OMFI:HEAD:Version", "omfi:VersionType", {2});
        cases.push_back({"short version", m.Finish(), "version value is malformed"});
    }
    ExpectRefused(cases);
    // A path that cannot be opened needs only some reason; its wording is not checked.
    std::string error;
    EXPECT_EQ(OmfFile::Open("/nonexistent/dir/file.omf", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(DamagedGraphs, SequenceContainingItselfIsReportedAsACycle) {
    MiniOmf m;
    const bento::ObjectId fill = m.Component("FILL", "omfi:data:Sound", 10);
    const bento::ObjectId seq = m.Component("SEQU", "omfi:data:Sound", 10);
    // The sequence lists itself as its second component.
    m.Refs(seq, "OMFI:SEQU:Components", {fill, seq});
    AddMob(m, seq);
    std::string error;
    const auto file = OpenBytes(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;
    const json view = ToJson(*file);
    const json& parts = view["mobs"][0]["slots"][0]["segment"]["components"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["class"], "FILL");
    // The self-reference becomes an error node carrying the object ID, and it is also listed in
    // problems and in the text rendering.
    EXPECT_EQ(parts[1]["error"], "cycle");
    EXPECT_EQ(parts[1]["id"], seq);
    EXPECT_TRUE(AnyProblemContains(view, "cycle"));
    EXPECT_NE(ToText(view).find("error=cycle"), std::string::npos);
}

TEST(DamagedGraphs, DeepNestingStopsAtTheDepthLimit) {
    MiniOmf m;
    bento::ObjectId inner = m.Component("FILL", "omfi:data:Sound", 1);
    // 500 nested scopes, far past the depth limit of 40 set below.
    for (int i = 0; i < 500; ++i) {
        const bento::ObjectId nest = m.Component("NEST", "omfi:data:Sound", 1);
        m.Refs(nest, "OMFI:NEST:Slots", {inner});
        inner = nest;
    }
    AddMob(m, inner);
    std::string error;
    const auto file = OpenBytes(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;
    JsonOptions options;
    options.maxDepth = 40;
    const json view = ToJson(*file, options);
    // The error marker appears as a JSON string value.
    EXPECT_NE(view.dump().find("\"depth limit\""), std::string::npos);
    EXPECT_TRUE(AnyProblemContains(view, "depth limit"));
    // The text rendering walks the same (bounded) tree.
    EXPECT_NE(ToText(view).find("error=depth limit"), std::string::npos);
}

TEST(DamagedGraphs, SharedSubtreesCannotMultiplyWithoutBound) {
    // Each level lists the next one twice: 2^40 paths to the bottom.
    MiniOmf m;
    bento::ObjectId below = m.Component("FILL", "omfi:data:Sound", 1);
    // Each level repeats the same child, so one object is reached by many paths. A walker without
    // a node budget would render the bottom filler 2^40 times.
    for (int i = 0; i < 40; ++i) {
        const bento::ObjectId seq = m.Component("SEQU", "omfi:data:Sound", 2);
        m.Refs(seq, "OMFI:SEQU:Components", {below, below});
        below = seq;
    }
    AddMob(m, below);
    std::string error;
    const auto file = OpenBytes(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;
    JsonOptions options;
    // At most 2000 rendered nodes.
    options.maxNodes = 2000;
    const json view = ToJson(*file, options);
    EXPECT_TRUE(AnyProblemContains(view, "node limit"));
    // Every rendered node is counted: at most the budget, plus the error leaves.
    const std::string text = view.dump();
    // Counts every "FILL" string in the dump; fewer than 2000 shows the budget held across the
    // shared subtrees.
    size_t fills = 0;
    for (size_t at = text.find("\"FILL\""); at != std::string::npos;
         at = text.find("\"FILL\"", at + 1))
        ++fills;
    EXPECT_LT(fills, 2000u);
}

TEST(DamagedGraphs, DanglingAndMalformedReferences) {
    MiniOmf m;
    const bento::ObjectId kind = m.DataKind("omfi:data:Sound");
    const bento::ObjectId seq = m.Component("SEQU", "omfi:data:Sound", 30);
    const bento::ObjectId fill = m.Component("FILL", "omfi:data:Sound", 10);
    // One real component and one that does not exist.
    m.RawRefs(seq, "OMFI:SEQU:Components", 2, {fill, 0x7FFF0});
    // A clip whose data kind is missing and whose length has 3 bytes.
    const bento::ObjectId clip = m.Object("SCLP");
    // The data kind names an object that does not exist.
    m.RawRef(clip, "OMFI:CPNT:DataKind", 0x7FFF1);
    // A Length32 should hold 4 bytes; this one holds 3.
    m.Bytes(clip, "OMFI:CPNT:Length", "omfi:Length32", {1, 2, 3});
    // An array whose count promises more IDs than it holds.
    const bento::ObjectId nest = m.Component("NEST", "omfi:data:Sound", 10);
    // The count promises 5 IDs but only one is present.
    m.RawRefs(nest, "OMFI:NEST:Slots", 5, {clip});
    const bento::ObjectId mob = AddMob(m, seq);
    // The list has count 3: the mob, an ID with no object, and a NEST component.
    m.RawRefs(bento::kTocObject, "OMFI:HEAD:Mobs", 3, {mob, 0x7FFF2, nest});
    (void)kind;

    std::string error;
    const auto file = OpenBytes(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;
    // The header list keeps the existing entries in order and reports the missing one.
    ASSERT_EQ(file->Mobs().size(), 2u);
    // The NEST entry is kept although it is not a mob, which is why Mobs() holds 2.
    EXPECT_EQ(file->Mobs()[0].id(), mob);
    ASSERT_EQ(file->problems().size(), 1u);
    EXPECT_NE(file->problems()[0].find("0x7FFF2"), std::string::npos);

    const json view = ToJson(*file);
    const json& parts = view["mobs"][0]["slots"][0]["segment"]["components"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["class"], "FILL");
    EXPECT_EQ(parts[1]["error"], "missing object");
    // The missing ID keeps its place as an error node rather than being dropped, so the part count
    // stays 2.
    EXPECT_EQ(parts[1]["id"], 0x7FFF0);
    EXPECT_TRUE(AnyProblemContains(view, "names missing object 0x7FFF0"));

    // The clip itself, rendered directly: no invented length, both faults listed.
    json problems;
    const json clipView = ComponentToJson(*file, file->Get(clip), {}, &problems);
    EXPECT_FALSE(clipView.contains("length"));
    // The typed accessor also refuses the 3-byte value instead of reading part of it.
    EXPECT_EQ(file->Get(clip).GetInt("OMFI:CPNT:Length"), std::nullopt);
    ASSERT_EQ(problems.size(), 2u) << problems.dump();

    // A reference array shorter than its count reads as nothing, not as garbage.
    EXPECT_EQ(file->Get(nest).GetRefIds("OMFI:NEST:Slots"), std::nullopt);
    const json nestView = ComponentToJson(*file, file->Get(nest), {}, &problems);
    EXPECT_TRUE(nestView["slots"].empty());
    EXPECT_FALSE(problems.empty());
}

TEST(DamagedGraphs, ClassDictionaryLoopEndsTheIsAWalk) {
    MiniOmf m;
    // Two class entries that name each other as parent.
    const bento::ObjectId a = m.Object("CLSD");
    const bento::ObjectId b = m.Object("CLSD");
    m.Bytes(a, "OMFI:CLSD:Class", "omfi:ClassID", {'X', 'X', 'X', 'X'});
    m.Bytes(b, "OMFI:CLSD:Class", "omfi:ClassID", {'Y', 'Y', 'Y', 'Y'});
    m.Ref(a, "OMFI:CLSD:ParentClass", b);
    m.Ref(b, "OMFI:CLSD:ParentClass", a);
    // An object of class XXXX, whose ancestry loops XXXX to YYYY and back to XXXX.
    const bento::ObjectId odd = m.Object("XXXX");
    std::string error;
    const auto file = OpenBytes(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;
    // IsA finds YYYY one step up. For MOBJ it must go round the loop and stop.
    EXPECT_TRUE(file->Get(odd).IsA("YYYY"));
    EXPECT_FALSE(file->Get(odd).IsA("MOBJ"));
    // Only the XXXX object counts; the two dictionary entries are of class CLSD.
    EXPECT_EQ(file->ObjectsOfClass("YYYY").size(), 1u);
}

TEST(ByteOrder, BigEndianValuesDecodeInTheHeadersOrder) {
    MiniOmf m("MM");
    // 70000 needs more than 16 bits, so a wrong byte order would give a different number.
    const bento::ObjectId clip = m.Component("SCLP", "omfi:data:Sound", 70000);
    // The first part is all ones and must read back as 4294967295, which shows it is decoded
    // unsigned.
    m.Uid(clip, "OMFI:SCLP:SourceID", 0xFFFFFFFF, 1019560125, 1044440);
    m.Int(clip, "OMFI:SCLP:SourceTrackID", "omfi:UInt32", 3, 4);
    // An 8-byte signed start of -5 checks sign handling in big-endian 64-bit values.
    m.Int(clip, "OMFI:SCLP:StartTime", "omfi:Position64", -5, 8);
    m.Int(clip, "OMFI:SCLP:FadeInType", "omfi:FadeType", 2, 2);
    const bento::ObjectId seq = m.Component("SEQU", "omfi:data:Sound", 70000);
    m.Refs(seq, "OMFI:SEQU:Components", {clip});
    m.Refs(bento::kTocObject, "OMFI:HEAD:Mobs", {AddMob(m, seq)});
    std::string error;
    const auto file = OpenBytes(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(file->byteOrder(), bento::ByteOrder::Big);
    const json view = ToJson(*file);
    EXPECT_EQ(view["header"]["byteOrder"], "MM");
    ASSERT_EQ(view["mobs"].size(), 1u) << view.dump(1);
    ASSERT_EQ(view["mobs"][0].value("slots", json::array()).size(), 1u) << view.dump(1);
    const json& slot = view["mobs"][0]["slots"][0];
    EXPECT_EQ(slot["editRate"], "48000/1");
    const json& c = slot["segment"]["components"][0];
    EXPECT_EQ(c["length"], 70000);
    EXPECT_EQ(c["sourceId"], "4294967295-1019560125-1044440");
    EXPECT_EQ(c["sourceTrackId"], 3);
    EXPECT_EQ(c["startTime"], -5);
    EXPECT_EQ(c["fadeInType"], 2);
    EXPECT_EQ(c["dataKind"], "omfi:data:Sound");
    EXPECT_EQ(view["mobs"][0]["mobId"], "1-2-3");
    EXPECT_TRUE(view["problems"].empty()) << view["problems"].dump();
}

TEST(Text, EightBitNamesRenderAsValidJson) {
    MiniOmf m;
    const bento::ObjectId fill = m.Component("FILL", "omfi:data:Sound", 1);
    // The name mixes lone 0xE9 bytes, which are not valid UTF-8, with the valid UTF-8 pair C3 A9.
    const bento::ObjectId mob = AddMob(m, fill, "Caf\xE9 \xC3\xA9t\xE9");
    // The class ID's last byte, 0xD0, is outside ASCII.
    m.Bytes(fill, "OMFI:OOBJ:ObjClass", "omfi:ClassID", {'F', 'I', 'L', 0xD0});
    std::string error;
    const auto file = OpenBytes(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;
    // The typed accessor returns the stored bytes; the JSON holds valid UTF-8.
    EXPECT_EQ(file->Get(mob).GetString("OMFI:MOBJ:Name"), "Caf\xE9 \xC3\xA9t\xE9");
    const json view = ToJson(*file);
    ASSERT_EQ(view["mobs"].size(), 1u);
    // Each lone byte is taken as Latin-1 and re-encoded, so 0xE9 becomes C3 A9. The existing UTF-8
    // pair passes through unchanged.
    EXPECT_EQ(view["mobs"][0]["name"], "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9");
    // 0xD0 likewise becomes C3 90.
    EXPECT_EQ(view["mobs"][0]["slots"][0]["segment"]["class"], "FIL\xC3\x90");
    // nlohmann::json's dump throws on invalid UTF-8 by default, so a clean dump shows the
    // conversion held.
    EXPECT_NO_THROW(view.dump());
    EXPECT_NO_THROW(ToText(view));
}

TEST(MobLookup, FindsEveryMobObjectByMobId) {
    MiniOmf m;
    // a and c share the ID 7-8-9 across classes MMOB and SMOB; b differs only in its last part.
    const bento::ObjectId a = m.Object("MMOB");
    m.Uid(a, "OMFI:MOBJ:MobID", 7, 8, 9);
    const bento::ObjectId b = m.Object("SMOB");
    m.Uid(b, "OMFI:MOBJ:MobID", 7, 8, 10);
    const bento::ObjectId c = m.Object("SMOB");
    m.Uid(c, "OMFI:MOBJ:MobID", 7, 8, 9);
    m.Refs(bento::kTocObject, "OMFI:HEAD:Mobs", {a, b, c});
    std::string error;
    const auto file = OpenBytes(m.Finish(), &error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(file->FindMob(MobId{7, 8, 10}).id(), b);
    // When two mobs share an ID, FindMob returns the first in header list order.
    EXPECT_EQ(file->FindMob(MobId{7, 8, 9}).id(), a);
    const auto both = file->FindAllMobs(MobId{7, 8, 9});
    ASSERT_EQ(both.size(), 2u);
    // FindAllMobs keeps header order, so c comes second.
    EXPECT_EQ(both[1].id(), c);
    // An ID that none of the three mobs has gives an invalid object.
    EXPECT_FALSE(file->FindMob(MobId{0, 0, 0}).valid());
    // A default Object has no properties, and its accessors return empty instead of failing.
    EXPECT_FALSE(Object().Has("OMFI:MOBJ:MobID"));
    EXPECT_EQ(Object().GetInt("OMFI:CPNT:Length"), std::nullopt);
}

} // namespace
} // namespace omfread::test
