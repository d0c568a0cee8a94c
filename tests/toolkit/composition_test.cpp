// A composition built through the toolkit calls the way the export writer makes one, read back
// and compared with what the reference toolkit's files hold: the object graph, the header, the
// property names, types and order, reference lists and the embedded audio.
#include <algorithm>
#include <map>
#include <set>

#include "bento/container_reader.h"
#include "composition_builder.h"
#include "omfread/omf_json.h"
#include "support/reference_files.h"
#include "toolkit_fixture.h"

namespace omfx::toolkit_test {
namespace {

using nlohmann::json;

// Edit rate for the tape and timecode tracks; ToJson shows it as "2500/100", so both parts must
// stay as written for the text comparisons.
const omfRational_t kVideo{2500, 100};
// Audio edit and sample rate for the media and composition tracks; it appears as "48000/1" in the
// read-back view.
const omfRational_t kAudio{48000, 1};

// Builds n samples that rise by 300 per step from -9000. For example, Ramp(101) runs from -9000 to
// 21000. The values stay within int16 only for n up to 140.
std::vector<int16_t> Ramp(size_t n) {
    std::vector<int16_t> samples(n);
    for (size_t i = 0; i < n; ++i) {
        samples[i] = static_cast<int16_t>(static_cast<int>(i) * 300 - 9000);
    }
    return samples;
}

class ToolkitComposition : public ToolkitTest {
  protected:
    // Builds the composition and reads it back.
    std::unique_ptr<omfread::OmfFile> Build() {
        // The creation order of the tape, referenced media, embedded media and then the
        // composition is what the mob order and mob-ID tests expect. Each new mob takes the next
        // minor counter value.
        omfHdl_t f = Create("comp.omf");
        MakeTapeMob(f, "Reel 1", kVideo, false);
        refPath_ = PathOf("ref.aif");
        // Writes the 480-sample file that the referenced media points at. Its length matches the
        // 480 passed to MakeReferencedMedia and checked on the descriptor.
        WriteAiffC(refPath_, std::vector<int16_t>(480, 5), 48000);
        omfMobObj_t tape = nullptr;
        // The tape is the first mob made, so its ID carries kFirstMinor. Looking it up by ID
        // instead of keeping MakeTapeMob's result also exercises omfsFindSourceMobByID.
        omfUID_t tapeID{551, kFixedTime, kFirstMinor};
        EXPECT_EQ(omfsFindSourceMobByID(f, tapeID, &tape), OM_ERR_NONE);
        omfMobObj_t masterRef =
            MakeReferencedMedia(f, "Ref clip", refPath_.c_str(), kAudio, 480, tape);
        omfMobObj_t masterEmb = MakeEmbeddedMedia(f, "Emb clip", Ramp(101), kAudio);

        omfMobObj_t comp = nullptr;
        EXPECT_EQ(omfiCompMobNew(f, "Comp", true, &comp), OM_ERR_NONE);
        omfTrackHdl_t tc = nullptr;
        EXPECT_EQ(omfcSimpleTimecodeTrackNew(f, comp, 1, "Time Code Track", kVideo, 25,
                                             {90000, kTcNonDrop, 25}, &tc),
                  OM_ERR_NONE);
        EXPECT_EQ(omfcSimpleTrackClose(tc), OM_ERR_NONE);

        omfTrackHdl_t a1 = nullptr;
        EXPECT_EQ(omfcSimpleTrackNew(f, comp, 2, "A1", kAudio, "omfi:data:Sound", &a1),
                  OM_ERR_NONE);
        omfMSlotObj_t found = nullptr;
        // The slot found by track ID must be the same object the track handle holds, or the
        // physical number below would land on another slot.
        EXPECT_EQ(FindTrackByTrackID(f, comp, 2, &found), OM_ERR_NONE);
        EXPECT_EQ(found, a1->track);
        // The composition test reads this back as physicalTrack 1 on A1.
        EXPECT_EQ(omfiTrackSetPhysicalNum(f, found, 1), OM_ERR_NONE);
        omfSegObj_t fill = nullptr;
        EXPECT_EQ(omfiFillerNew(f, a1->datakind, 100, &fill), OM_ERR_NONE);
        EXPECT_EQ(omfiSequenceAppendCpnt(f, a1->sequence, fill), OM_ERR_NONE);
        // Takes 300 samples of the referenced master starting at 20. The user attributes go on
        // this clip, and the test reads them back in the same order.
        omfSegObj_t clip1 = ClipOf(f, masterRef, 300, 20);
        AddUserAttributes(f, clip1, {{"OrigMediaPath", "C:\\media\\ref.aif"}, {"ClipID", "1"}});
        EXPECT_EQ(omfiSequenceAppendCpnt(f, a1->sequence, clip1), OM_ERR_NONE);
        // The dissolve sits between the clip and the gain scope and overlaps both. This is why the
        // sequence length drops by its 200.
        AppendDissolve(a1, 200);
        // The level {1, 3} is read back as the gain effect's constant "1/3".
        AppendGainScope(a1, ClipOf(f, masterEmb, 250, 0), 250, {1, 3});
        EXPECT_EQ(omfiFillerNew(f, a1->datakind, 50, &fill), OM_ERR_NONE);
        EXPECT_EQ(omfiSequenceAppendCpnt(f, a1->sequence, fill), OM_ERR_NONE);
        EXPECT_EQ(omfcSimpleTrackClose(a1), OM_ERR_NONE);

        omfTrackHdl_t a2 = nullptr;
        EXPECT_EQ(omfcSimpleTrackNew(f, comp, 3, "A2", kAudio, "omfi:data:Sound", &a2),
                  OM_ERR_NONE);
        // A2 holds the embedded master whole, so its length is the 101 samples of Ramp(101).
        EXPECT_EQ(omfiSequenceAppendCpnt(f, a2->sequence, ClipOf(f, masterEmb, 101, 0)),
                  OM_ERR_NONE);
        EXPECT_EQ(omfcSimpleTrackClose(a2), OM_ERR_NONE);
        // Closes the file and reopens it with the reader, so every test sees the written bytes
        // rather than the toolkit's in-memory objects.
        return CloseAndRead(f, "comp.omf");
    }

    // Set by Build. The referenced-media test compares the locator path and the file mob's user
    // attribute against it.
    std::string refPath_;
};

// The reference files whose encodings the written file is held against.
std::vector<std::unique_ptr<omfread::OmfFile>> ReferenceFiles() {
    // A file that fails to open records a non-fatal failure and is left out, and the remaining
    // files are still returned.
    std::vector<std::unique_ptr<omfread::OmfFile>> files;
    for (const char* name : {"rawRef.omf", "SimpFX2x.omf", "Complx2x.omf", "TstAttr2x.omf",
                             "MkTape2x.omf", "Media2x.omf", "MkComp2x.omf", "CompIter.omf"}) {
        std::string error;
        const std::string path = reference_files::Path(name);
        auto file = omfread::OmfFile::Open(path.c_str(), &error);
        EXPECT_TRUE(file) << path << ": " << error;
        if (file) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

// Keeps only names starting with "OMFI:", in the order PropertyNames gives them, so the order
// comparisons ignore any other properties.
std::vector<std::string> OmfPropertyNames(const omfread::Object& object) {
    std::vector<std::string> names;
    for (const std::string& n : PropertyNames(object)) {
        // rfind with position 0 only matches at the start, so this is a prefix test.
        if (n.rfind("OMFI:", 0) == 0) {
            names.push_back(n);
        }
    }
    return names;
}

// Returns the first mob with that name. Mobs without a name compare as "". For "Ref clip" the
// master is returned, because it is created before its file mob of the same name.
const json& MobNamed(const json& view, const std::string& name) {
    for (const json& mob : view["mobs"]) {
        if (mob.value("name", "") == name) {
            return mob;
        }
    }
    // A static null value gives the failure path a reference that outlives the call.
    static const json none;
    ADD_FAILURE() << "no mob " << name;
    return none;
}

// Builds the "prefix-major-minor" text that ToJson uses for mob IDs. A null ID gives "0-0-0", as
// on the embedded file mob's source clip.
std::string MobIdText(const omfUID_t& id) {
    return std::to_string(id.prefix) + "-" + std::to_string(id.major) + "-" +
           std::to_string(id.minor);
}

// The header's OMFI properties must come in exactly this order, not merely all be present.
TEST_F(ToolkitComposition, HeaderListsEveryMobDefinitionAndMediaObject) {
    const auto file = Build();
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->problems().empty());
    EXPECT_EQ(OmfPropertyNames(file->Header()),
              (std::vector<std::string>{"OMFI:OOBJ:ObjClass", "OMFI:HEAD:Version",
                                        "OMFI:HEAD:ByteOrder", "OMFI:HEAD:LastModified",
                                        "OMFI:HEAD:DefinitionObjects", "OMFI:HEAD:ToolkitVersion",
                                        "OMFI:HEAD:IdentificationList", "OMFI:HEAD:Mobs",
                                        "OMFI:HEAD:PrimaryMobs", "OMFI:HEAD:MediaData"}));
    const json view = omfread::ToJson(*file);
    const json& head = view["header"];
    EXPECT_EQ(head["version"], "2.0");
    EXPECT_EQ(head["byteOrder"], "II");
    EXPECT_EQ(head["toolkitVersion"], json({2, 2, 0}));
    EXPECT_EQ(head["lastModified"]["seconds"], kFixedTime);

    // The 24 standard data kinds, then the effect definitions in the order they were made.
    const json& defs = head["definitions"];
    // 26 is the 24 data kinds plus the two effect definitions made by AppendDissolve and
    // AppendGainScope.
    ASSERT_EQ(defs.size(), 26u);
    EXPECT_EQ(defs[0]["dataKindId"], "omfi:data:NoDatakind");
    EXPECT_EQ(defs[19]["dataKindId"], "omfi:data:Sound");
    EXPECT_EQ(defs[23]["dataKindId"], "omfi:data:Edgecode");
    EXPECT_EQ(defs[24]["effectId"], "omfi:effect:SimpleMonoAudioDissolve");
    EXPECT_EQ(defs[24]["bypass"], -1);
    EXPECT_EQ(defs[24]["isTimeWarp"], false);
    EXPECT_EQ(defs[25]["effectId"], "omfi:effect:MonoAudioGain");

    const json& ident = head["identifications"].at(0);
    EXPECT_EQ(ident["companyName"], "Test Company");
    EXPECT_EQ(ident["productName"], "Toolkit Test");
    EXPECT_EQ(ident["productId"], kProductID);
    EXPECT_EQ(ident["platform"], "Pc");
    EXPECT_EQ(ident["idByteOrder"], "II");
    EXPECT_EQ(ident["productVersion"],
              json({{"major", 7}, {"minor", 1}, {"tertiary", 0}, {"patchLevel", 1}, {"type", 2}}));
    EXPECT_EQ(ident["date"]["seconds"], kFixedTime);

    // Mobs in creation order; the masters and the composition are primary.
    std::vector<std::string> kinds;
    for (const json& mob : view["mobs"]) {
        kinds.push_back(mob["kind"].get<std::string>() + ":" + mob.value("name", ""));
    }
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"tape:Reel 1", "master:Ref clip", "file:Ref clip",
                                        "master:Emb clip", "file:Emb clip", "composition:Comp"}));
    // The two masters and the composition. The composition was made last, so it is the third
    // primary mob and mob index 5.
    EXPECT_EQ(head["primaryMobs"].size(), 3u);
    EXPECT_EQ(head["primaryMobs"][2], view["mobs"][5]["mobId"]);
    // Only the embedded media has a media-data object. The referenced media lives in the outside
    // AIFF-C file.
    ASSERT_EQ(view["mediaData"].size(), 1u);
    EXPECT_EQ(view["mediaData"][0]["class"], "AIFC");
    EXPECT_EQ(view["mediaData"][0]["mobId"], view["mobs"][4]["mobId"]); // the file mob
}

// Collects, over all reference files, every type each property name is written with. A property
// passes if our type is any one of them.
TEST_F(ToolkitComposition, PropertiesUseTheReferenceFilesTypes) {
    OMFX_REQUIRE_REFERENCE_FILES();
    const auto file = Build();
    ASSERT_TRUE(file);
    const auto references = ReferenceFiles();
    std::map<std::string, std::set<std::string>> seen; // property -> types the references use
    for (const auto& ref : references) {
        const auto& c = ref->container();
        for (bento::ObjectId id : c.Objects()) {
            for (const bento::Value& v : c.Values(id)) {
                // A name can map to several types, since the reference files need not agree with
                // each other.
                seen[std::string(c.PropertyName(v.property))].insert(
                    std::string(c.TypeName(v.type)));
            }
        }
    }
    // Properties no reference file carries.
    const std::map<std::string, std::string> ownTypes = {
        {"OMFI:CPNT:UserAttributes", "omfi:ObjRef"},
        {"OMFI:MACL:VName", "omfi:String"},
        {"OMFI:MACL:DirID", "omfi:Int32"},
        {"OMFI:MACL:FileName", "omfi:String"},
        {"OMFI:EFFE:BypassOverride", "omfi:ArgIDType"}};
    const auto& c = file->container();
    size_t checked = 0;
    for (bento::ObjectId id : c.Objects()) {
        for (const bento::Value& v : c.Values(id)) {
            const std::string name(c.PropertyName(v.property));
            if (name.rfind("OMFI:", 0) != 0) {
                continue;
            }
            const std::string type(c.TypeName(v.type));
            // Properties in ownTypes are held to their one listed type instead of the reference
            // set.
            if (auto own = ownTypes.find(name); own != ownTypes.end()) {
                EXPECT_EQ(type, own->second) << name;
            } else {
                // ASSERT stops at the first property unknown to every reference, because indexing
                // seen with it would otherwise insert an empty set.
                ASSERT_TRUE(seen.count(name)) << name << " is in no reference file";
                EXPECT_TRUE(seen[name].count(type)) << name << " written as " << type;
            }
            ++checked;
        }
    }
    // A floor on the count shows the loop really walked a populated file and did not pass on an
    // empty one.
    EXPECT_GT(checked, 500u);
}

TEST_F(ToolkitComposition, PropertiesComeInTheReferenceOrder) {
    OMFX_REQUIRE_REFERENCE_FILES();
    const auto file = Build();
    ASSERT_TRUE(file);
    const auto references = ReferenceFiles();
    // For each class, the first object we wrote is compared with the first reference object of
    // that exact class that shares at least two OMFI properties with it.
    for (const char* cls : {"CMOB", "MMOB", "SMOB", "MSLT", "TRKD", "SEQU", "SCLP", "FILL",
                            "TRAN", "ESLT", "CVAL", "VVAL", "CTLP", "NEST", "SREF", "EDEF",
                            "DDEF", "IDNT", "AIFD", "AIFC", "ATTB", "ATTR", "UNXL"}) {
        const auto ours = file->ObjectsOfClass(cls);
        ASSERT_FALSE(ours.empty()) << cls;
        bool compared = false;
        for (const auto& ref : references) {
            for (const omfread::Object& theirs : ref->ObjectsOfClass(cls)) {
                // ObjectsOfClass can yield objects whose own class ID differs. Those are skipped
                // so that only same-class layouts are compared.
                if (theirs.ClassId() != cls) {
                    continue;
                }
                // Both orders restricted to the properties both objects have.
                const auto a = OmfPropertyNames(ours.front());
                const auto b = OmfPropertyNames(theirs);
                std::vector<std::string> onlyA, onlyB;
                // onlyA is our names filtered to those the reference also has, in our order, and
                // onlyB is the reverse. For example, ours {ObjClass, X, Y} against theirs
                // {ObjClass, Y, X, Z} gives {ObjClass, X, Y} and {ObjClass, Y, X}, which fails.
                for (const auto& n : a) {
                    if (std::count(b.begin(), b.end(), n))
                        onlyA.push_back(n);
                }
                for (const auto& n : b) {
                    if (std::count(a.begin(), a.end(), n))
                        onlyB.push_back(n);
                }
                // With fewer than two shared names, no order can be compared, so the next
                // reference object is tried.
                if (onlyA.size() < 2) {
                    continue;
                }
                EXPECT_EQ(onlyA, onlyB) << cls;
                // ObjClass must lead our property list whatever the reference holds.
                EXPECT_EQ(a.front(), "OMFI:OOBJ:ObjClass") << cls;
                compared = true;
                break;
            }
            if (compared) {
                break;
            }
        }
        EXPECT_TRUE(compared) << "no reference object of class " << cls;
    }
}

// Each object-reference value must own a reference list of its own whose entries name its distinct
// targets in first-seen order.
TEST_F(ToolkitComposition, EveryReferenceHasItsOwnListNamingItsTargets) {
    const auto file = Build();
    ASSERT_TRUE(file);
    const bento::ContainerReader& c = file->container();
    std::set<bento::ObjectId> lists;
    size_t references = 0;
    for (bento::ObjectId id : c.Objects()) {
        for (const bento::Value& v : c.Values(id)) {
            const std::string_view type = c.TypeName(v.type);
            if (type != "omfi:ObjRef" && type != "omfi:ObjRefArray") {
                continue;
            }
            ++references;
            ASSERT_NE(v.referenceList, bento::kNoId) << c.PropertyName(v.property);
            // insert returns false when a list ID was already used by an earlier value.
            EXPECT_TRUE(lists.insert(v.referenceList).second) << "a list shared by two values";
            std::vector<bento::ObjectId> targets;
            if (type == "omfi:ObjRef") {
                bento::ObjectId t = 0;
                ASSERT_EQ(c.ReadObjectRef(v, &t), bento::Status::Ok);
                targets.push_back(t);
            } else {
                // Arrays are read little-endian, matching the "II" byte order the header reports.
                ASSERT_EQ(c.ReadObjectRefArray(v, bento::ByteOrder::Little, &targets),
                          bento::Status::Ok);
            }
            std::vector<bento::ReferenceEntry> entries;
            ASSERT_EQ(c.ReadReferenceList(v.referenceList, &entries), bento::Status::Ok);
            // Repeated targets appear once in the list, so the targets are deduplicated before
            // comparing. For example, targets {7, 9, 7} must give entries {7, 9}.
            std::vector<bento::ObjectId> distinct;
            for (bento::ObjectId t : targets) {
                EXPECT_TRUE(c.HasObject(t));
                if (std::find(distinct.begin(), distinct.end(), t) == distinct.end()) {
                    distinct.push_back(t);
                }
            }
            // Both the key and the object of each entry are expected to be the target ID itself.
            ASSERT_EQ(entries.size(), distinct.size()) << c.PropertyName(v.property);
            for (size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(entries[i].key, distinct[i]);
                EXPECT_EQ(entries[i].object, distinct[i]);
            }
        }
    }
    EXPECT_GT(references, 100u);
    // Every list in the container belongs to some reference value, so none is left over.
    EXPECT_EQ(c.ReferenceListCount(), lists.size());
}

TEST_F(ToolkitComposition, CompositionTracksHoldTheirComponents) {
    const auto file = Build();
    ASSERT_TRUE(file);
    const json view = omfread::ToJson(*file);
    const json& comp = MobNamed(view, "Comp");
    ASSERT_EQ(comp["slots"].size(), 3u);

    const json& tc = comp["slots"][0];
    EXPECT_EQ(tc["trackId"], 1);
    EXPECT_EQ(tc["trackName"], "Time Code Track");
    EXPECT_EQ(tc["editRate"], "2500/100");
    EXPECT_EQ(tc["segment"]["class"], "TCCP");
    EXPECT_EQ(tc["segment"]["dataKind"], "omfi:data:Timecode");
    EXPECT_EQ(tc["segment"]["length"], 25);
    EXPECT_EQ(tc["segment"]["start"], 90000);
    EXPECT_EQ(tc["segment"]["fps"], 25);
    EXPECT_EQ(tc["segment"]["drop"], false);

    const json& a1 = comp["slots"][1];
    EXPECT_EQ(a1["trackName"], "A1");
    EXPECT_EQ(a1["physicalTrack"], 1);
    EXPECT_EQ(a1["editRate"], "48000/1");
    const json& seq = a1["segment"];
    EXPECT_EQ(seq["class"], "SEQU");
    // 100 + 300 - 200 (the transition overlaps its neighbours) + 250 + 50
    EXPECT_EQ(seq["length"], 500);
    std::vector<std::string> classes;
    for (const json& c : seq["components"]) {
        classes.push_back(c["class"]);
    }
    EXPECT_EQ(classes, (std::vector<std::string>{"FILL", "SCLP", "TRAN", "NEST", "FILL"}));

    const json& clip = seq["components"][1];
    // MobNamed returns the master here, so the clip must point at the master, not the file mob.
    EXPECT_EQ(clip["sourceId"], MobNamed(view, "Ref clip")["mobId"]);
    EXPECT_EQ(clip["sourceTrackId"], 1);
    EXPECT_EQ(clip["startTime"], 20);
    const json& user = clip["attributes"].at(0);
    EXPECT_EQ(user["kind"], 3);
    EXPECT_EQ(user["name"], "_USER");
    EXPECT_EQ(user["value"]["attributes"][0]["name"], "OrigMediaPath");
    EXPECT_EQ(user["value"]["attributes"][0]["value"], "C:\\media\\ref.aif");
    EXPECT_EQ(user["value"]["attributes"][1]["value"], "1");

    const json& tran = seq["components"][2];
    EXPECT_EQ(tran["length"], 200);
    EXPECT_EQ(tran["cutPoint"], 100);
    const json& dissolve = tran["effect"];
    EXPECT_EQ(dissolve["effectId"], "omfi:effect:SimpleMonoAudioDissolve");
    EXPECT_EQ(dissolve["bypassOverride"], -1);
    ASSERT_EQ(dissolve["slots"].size(), 1u);
    // The dissolve carries one slot, the level curve under argument ID -3.
    EXPECT_EQ(dissolve["slots"][0]["argId"], -3);
    const json& level = dissolve["slots"][0]["value"];
    EXPECT_EQ(level["interpolation"], 2);
    ASSERT_EQ(level["points"].size(), 2u);
    EXPECT_EQ(level["points"][0]["time"], "0/10000"); // added second, kept first
    EXPECT_EQ(level["points"][0]["value"], "0/100");
    EXPECT_EQ(level["points"][1]["time"], "10000/10000");

    const json& nest = seq["components"][3];
    ASSERT_EQ(nest["slots"].size(), 2u);
    EXPECT_EQ(nest["slots"][0]["class"], "SCLP");
    const json& gain = nest["slots"][1];
    EXPECT_EQ(gain["effectId"], "omfi:effect:MonoAudioGain");
    // The gain effect has three slots: the scope reference as input, the constant level, and the
    // envelope.
    ASSERT_EQ(gain["slots"].size(), 3u);
    EXPECT_EQ(gain["slots"][0]["argId"], -1);
    EXPECT_EQ(gain["slots"][0]["value"]["class"], "SREF");
    EXPECT_EQ(gain["slots"][0]["value"]["relativeScope"], 0);
    EXPECT_EQ(gain["slots"][0]["value"]["relativeSlot"], 1);
    EXPECT_EQ(gain["slots"][1]["argId"], 1);
    EXPECT_EQ(gain["slots"][1]["value"]["value"], "1/3");
    EXPECT_EQ(gain["slots"][2]["argId"], 2);
    // The envelope's last point ends at 250/250, the full length of the 250-sample scope.
    EXPECT_EQ(gain["slots"][2]["value"]["points"][1]["time"], "250/250");

    const json& a2 = comp["slots"][2];
    EXPECT_EQ(a2["trackId"], 3);
    // A2 is the single 101-sample clip with no fillers or transitions.
    EXPECT_EQ(a2["segment"]["length"], 101);
}

TEST_F(ToolkitComposition, TapeMobHasEightTracksOfOneDay) {
    const auto file = Build();
    ASSERT_TRUE(file);
    const json view = omfread::ToJson(*file);
    const json& tape = MobNamed(view, "Reel 1");
    EXPECT_EQ(tape["kind"], "tape");
    EXPECT_EQ(tape["descriptor"]["class"], "MDTP");
    ASSERT_EQ(tape["slots"].size(), 8u);
    // Tracks 1-3 all report physical track 1, and tracks 4-8 count up from 2.
    const int physical[8] = {1, 1, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 8; ++i) {
        const json& slot = tape["slots"][i];
        EXPECT_EQ(slot["trackId"], i + 1);
        EXPECT_EQ(slot["physicalTrack"], physical[i]);
        EXPECT_EQ(slot["editRate"], "2500/100");
        EXPECT_EQ(slot["segment"]["length"], 2160000); // 24 h at 25 fps
    }
    const json& tccp = tape["slots"][0]["segment"]["components"][0];
    EXPECT_EQ(tccp["class"], "TCCP");
    EXPECT_EQ(tccp["fps"], 25);
    EXPECT_EQ(tape["slots"][4]["segment"]["components"][0]["relativeSlot"], 4);
    // The timecode component keeps the order its properties were written in.
    EXPECT_EQ(
        OmfPropertyNames(file->ObjectsOfClass("TCCP").front()),
        (std::vector<std::string>{"OMFI:OOBJ:ObjClass", "OMFI:TCCP:FPS", "OMFI:TCCP:Drop",
                                  "OMFI:TCCP:Start", "OMFI:CPNT:DataKind", "OMFI:CPNT:Length"}));
}

// The referenced file mob is mob index 2, made right after its master.
TEST_F(ToolkitComposition, ReferencedMediaIsDescribedWithLocatorsAndSourceReference) {
    const auto file = Build();
    ASSERT_TRUE(file);
    const json view = omfread::ToJson(*file);
    const json& fileMob = view["mobs"][2];
    ASSERT_EQ(fileMob["kind"], "file");
    const json& desc = fileMob["descriptor"];
    EXPECT_EQ(desc["class"], "AIFD");
    EXPECT_EQ(desc["isOMFI"], false); // the import marks the media as outside the file
    EXPECT_EQ(desc["length"], 480);
    EXPECT_EQ(desc["sampleRate"], "48000/1");
    EXPECT_EQ(desc["codecId"], "AIFC");
    EXPECT_EQ(desc["codecDesc"], "AIFC Codec");
    // The summary has the same 74-byte length as the AIFF-C header in the embedded-stream test.
    EXPECT_EQ(desc["summary"]["size"], 74);
    EXPECT_EQ(desc["summary"]["channels"], 1);
    EXPECT_EQ(desc["summary"]["frames"], 0);
    EXPECT_EQ(desc["summary"]["sampleSize"], 16);
    // The path locator comes first and the Mac locator second, and both are checked by position.
    ASSERT_EQ(desc["locators"].size(), 2u);
    EXPECT_EQ(desc["locators"][0]["class"], "UNXL");
    EXPECT_EQ(desc["locators"][0]["path"], refPath_);
    EXPECT_EQ(desc["locators"][1]["class"], "MACL");
    EXPECT_EQ(desc["locators"][1]["volume"], "M-2");
    EXPECT_EQ(desc["locators"][1]["dirId"], 757);
    EXPECT_EQ(desc["locators"][1]["fileName"], "Ref clip");
    // The file mob's user attribute carries the same path the path locator does.
    EXPECT_EQ(fileMob["attributes"][0]["value"]["attributes"][0]["value"], refPath_);

    const json& track = fileMob["slots"].at(0);
    EXPECT_EQ(track["physicalTrack"], 1);
    // The file mob's track points into the tape mob's track 2.
    EXPECT_EQ(track["segment"]["sourceId"], MobNamed(view, "Reel 1")["mobId"]);
    EXPECT_EQ(track["segment"]["sourceTrackId"], 2);
    EXPECT_EQ(track["segment"]["startTime"], 3600);
    EXPECT_EQ(track["segment"]["length"], 480);

    const json& master = view["mobs"][1];
    EXPECT_EQ(master["slots"][0]["trackName"], "Master Track");
    EXPECT_EQ(master["slots"][0]["segment"]["sourceId"], fileMob["mobId"]);
    EXPECT_EQ(master["slots"][0]["segment"]["length"], 480);
}

// The embedded samples must appear as one contiguous AIFF-C stream, with its header followed by
// the big-endian samples.
TEST_F(ToolkitComposition, EmbeddedAudioIsOneAiffcStreamWithTheSourceSamples) {
    const auto file = Build();
    ASSERT_TRUE(file);
    const auto& media = file->MediaData().at(0);
    // A single segment means the stream was not split across the container, so one ReadMedia call
    // returns all of it.
    EXPECT_EQ(media.extent.segments, 1u);
    const auto samples = Ramp(101);
    // 74 header bytes plus 101 samples of 2 bytes each gives 276 bytes.
    ASSERT_EQ(media.extent.size, 74u + 202u);
    std::vector<uint8_t> stream(media.extent.size);
    ASSERT_TRUE(file->ReadMedia(media, 0, stream));
    const uint8_t header[74] = {'F', 'O', 'R',  'M',  0,    0,    1,   12,  'A', 'I', 'F', 'C', 'C',
                                'O', 'M', 'M',  0,    0,    0,    38,  0,   1,   0,   0,   0,   101,
                                0,   16,  0x40, 0x0E, 0xBB, 0x80, 0,   0,   0,   0,   0,   0,   'N',
                                'O', 'N', 'E',  14,   'N',  'o',  't', ' ', 'C', 'o', 'm', 'p', 'r',
                                'e', 's', 's',  'e',  'd',  0,    'S', 'S', 'N', 'D', 0,   0,   0,
                                210, 0,   0,    0,    0,    0,    0,   0,   0};
    EXPECT_TRUE(std::equal(header, header + 74, stream.begin()));
    // Each sample is stored high byte first. For example, sample 0 is -9000, which is 0xDCD8 as
    // uint16, and is written as 0xDC then 0xD8.
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        EXPECT_EQ(stream[74 + 2 * i], v >> 8) << i;
        EXPECT_EQ(stream[75 + 2 * i], v & 0xFF) << i;
    }
    // The summary is the header as it was before any sample: sizes and frames 0.
    const omfread::Object desc = media.mob.GetRef("OMFI:SMOB:MediaDescription");
    const auto summary = desc.GetBytes("OMFI:AIFD:Summary");
    ASSERT_TRUE(summary);
    std::vector<uint8_t> expected(header, header + 74);
    // The summary must equal the header except at these four bytes, which the test sets to the
    // values it expects there.
    expected[6] = 0;
    expected[7] = 66;
    expected[25] = 0;
    expected[65] = 0;
    EXPECT_EQ(*summary, expected);
    EXPECT_EQ(desc.GetBool("OMFI:MDFL:IsOMFI"), true);
    EXPECT_EQ(desc.GetInt("OMFI:MDFL:Length"), 101);

    const json view = omfread::ToJson(*file);
    const json& fileMob = view["mobs"][4];
    EXPECT_EQ(fileMob["slots"][0]["physicalTrack"], 1);
    EXPECT_EQ(fileMob["slots"][0]["segment"]["length"], 101);
    // The embedded file mob's source clip points at no mob, which ToJson shows as the null ID.
    EXPECT_EQ(fileMob["slots"][0]["segment"]["sourceId"], "0-0-0");
    const json& master = view["mobs"][3];
    EXPECT_EQ(master["slots"][0]["segment"]["sourceId"], fileMob["mobId"]);
    EXPECT_EQ(master["slots"][0]["segment"]["length"], 101);
}

// Each mob's ID is the product ID, the fixed creation time and a minor counter that goes up by one
// per mob in creation order.
TEST_F(ToolkitComposition, MobIdsFollowProductTimeAndCounter) {
    const auto file = Build();
    ASSERT_TRUE(file);
    const json view = omfread::ToJson(*file);
    for (size_t i = 0; i < view["mobs"].size(); ++i) {
        // Mob i in view order carries kFirstMinor + i, so a skipped or reused counter value would
        // shift every later mob.
        const omfUID_t expected{static_cast<uint32_t>(kProductID), kFixedTime,
                                kFirstMinor + static_cast<uint32_t>(i)};
        EXPECT_EQ(view["mobs"][i]["mobId"], MobIdText(expected));
        EXPECT_EQ(view["mobs"][i]["creationTime"]["seconds"], kFixedTime);
    }
}

} // namespace
} // namespace omfx::toolkit_test
