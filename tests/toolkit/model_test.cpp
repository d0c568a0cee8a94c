// Behaviour of the object model behind the calls: sequences and transitions, ordered control
// points, attribute lists, definitions, lookups, iteration and property numbers by class.
#include <algorithm>
#include <cstring>

#include "composition_builder.h"
#include "omfread/omf_json.h"
#include "toolkit_fixture.h"

namespace omfx::toolkit_test {
namespace {

using nlohmann::json;

// Each test builds objects in model.omf, opened in SetUp. Finish closes the file and reads it
// back. TearDown closes the file only when a test stopped before Finish.
class ToolkitModel : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        file_ = Create("model.omf");
        sound_ = Kind(file_, "omfi:data:Sound");
        rational_ = Kind(file_, "omfi:data:Rational");
    }
    // Finish sets file_ to null, so the file is never closed twice.
    void TearDown() override {
        if (file_ != nullptr) {
            omfsCloseFile(file_);
        }
        ToolkitTest::TearDown();
    }
    std::unique_ptr<omfread::OmfFile> Finish() {
        auto read = CloseAndRead(file_, "model.omf");
        file_ = nullptr;
        return read;
    }
    omfSegObj_t Filler(omfLength_t length) {
        omfSegObj_t f = nullptr;
        EXPECT_EQ(omfiFillerNew(file_, sound_, length, &f), OM_ERR_NONE);
        return f;
    }
    // The dissolve definition is created on first use and found by lookup after that, so repeated
    // calls share one definition.
    omfCpntObj_t Transition(omfLength_t length) {
        omfEDefObj_t def = nullptr;
        omfErr_t status = OM_ERR_NONE;
        if (!omfiEffectDefLookup(file_, "omfi:effect:SimpleMonoAudioDissolve", &def, &status)) {
            EXPECT_EQ(omfiEffectDefNew(file_, "omfi:effect:SimpleMonoAudioDissolve", "Dissolve",
                                       nullptr, nullptr, false, &def),
                      OM_ERR_NONE);
        }
        omfEffObj_t effect = nullptr;
        EXPECT_EQ(omfiEffectNew(file_, sound_, length, def, &effect), OM_ERR_NONE);
        omfCpntObj_t tran = nullptr;
        // The cut point is half the length, with integer division: Transition(10) cuts at 5 and
        // Transition(101) at 50.
        EXPECT_EQ(omfiTransitionNew(file_, sound_, length, length / 2, effect, &tran), OM_ERR_NONE);
        return tran;
    }
    omfHdl_t file_ = nullptr;
    omfDDefObj_t sound_ = nullptr;
    omfDDefObj_t rational_ = nullptr;
};

TEST_F(ToolkitModel, TransitionsOverlapTheirNeighboursAndNeedASegmentBefore) {
    omfMobObj_t comp = nullptr;
    ASSERT_EQ(omfiCompMobNew(file_, "Comp", true, &comp), OM_ERR_NONE);
    omfSegObj_t seq = nullptr;
    ASSERT_EQ(omfiSequenceNew(file_, sound_, &seq), OM_ERR_NONE);
    // A transition needs a segment before it, so it cannot start a sequence.
    EXPECT_EQ(omfiSequenceAppendCpnt(file_, seq, Transition(10)), OM_ERR_BAD_TRANSITION);
    ASSERT_EQ(omfiSequenceAppendCpnt(file_, seq, Filler(100)), OM_ERR_NONE);
    // A 101-frame transition cannot overlap a 100-frame filler.
    EXPECT_EQ(omfiSequenceAppendCpnt(file_, seq, Transition(101)), OM_ERR_BAD_TRANSITION);
    // This transition overlaps the last 40 frames of the filler before it.
    ASSERT_EQ(omfiSequenceAppendCpnt(file_, seq, Transition(40)), OM_ERR_NONE);
    // Two transitions in a row are refused.
    EXPECT_EQ(omfiSequenceAppendCpnt(file_, seq, Transition(10)), OM_ERR_BAD_TRANSITION);
    ASSERT_EQ(omfiSequenceAppendCpnt(file_, seq, Filler(60)), OM_ERR_NONE);
    // A transition as long as the segment before it (60 on 60) is accepted.
    ASSERT_EQ(omfiSequenceAppendCpnt(file_, seq, Transition(60)), OM_ERR_NONE);
    ASSERT_EQ(omfiSequenceAppendCpnt(file_, seq, Filler(70)), OM_ERR_NONE);
    // A sequence of another data kind takes nothing of this one.
    omfSegObj_t picture = nullptr;
    ASSERT_EQ(omfiSequenceNew(file_, Kind(file_, "omfi:data:Picture"), &picture), OM_ERR_NONE);
    EXPECT_EQ(omfiSequenceAppendCpnt(file_, picture, Filler(5)), OM_ERR_INVALID_DATAKIND);
    // A sequence cannot be appended to itself.
    EXPECT_EQ(omfiSequenceAppendCpnt(file_, seq, seq), OM_ERR_INVALID_OBJ);
    omfMSlotObj_t track = nullptr;
    ASSERT_EQ(omfiMobAppendNewTrack(file_, comp, {48000, 1}, seq, 0, 1, "T", &track), OM_ERR_NONE);

    const auto read = Finish();
    const json view = omfread::ToJson(*read);
    const json& s = view["mobs"][0]["slots"][0]["segment"];
    // Each transition takes back the frames it overlaps: 100 - 40 + 60 - 60 + 70 = 130. The
    // refused appends add no component, so 5 remain.
    EXPECT_EQ(s["length"], 100 - 40 + 60 - 60 + 70);
    EXPECT_EQ(s["components"].size(), 5u);
    EXPECT_EQ(view["mobs"][0]["slots"][0]["trackName"], "T");
}

TEST_F(ToolkitModel, ControlPointsStayInTimeOrder) {
    omfSegObj_t vv = nullptr;
    // The value varies over 1000 frames with linear interpolation.
    ASSERT_EQ(omfiVaryValueNew(file_, rational_, 1000, kLinearInterp, &vv), OM_ERR_NONE);
    const omfRational_t values[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    // The times are given out of order, and each point is placed by its time value.
    const omfRational_t times[] = {{1000, 1000}, {0, 1000}, {500, 1000}, {1, 1}, {-5, 1000}};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(omfiVaryValueAddPoint(file_, vv, times[i], kNoEditHint, rational_, 8, &values[i]),
                  OM_ERR_NONE);
    }
    // A zero denominator in the time reports BADRATE, 3 bytes for an 8-byte rational report
    // BAD_LENGTH, and interpolation kind 3 reports BAD_TYPE.
    EXPECT_EQ(omfiVaryValueAddPoint(file_, vv, {1, 0}, kNoEditHint, rational_, 8, &values[0]),
              OM_ERR_BADRATE);
    EXPECT_EQ(omfiVaryValueAddPoint(file_, vv, {1, 2}, kNoEditHint, rational_, 3, &values[0]),
              OM_ERR_BAD_LENGTH);
    EXPECT_EQ(omfiVaryValueNew(file_, rational_, 1, static_cast<omfInterpKind_t>(3), &vv),
              OM_ERR_BAD_TYPE);
    const auto read = Finish();
    const auto vvals = read->ObjectsOfClass("VVAL");
    ASSERT_EQ(vvals.size(), 1u);
    const json j = omfread::ComponentToJson(*read, vvals[0]);
    std::vector<std::string> order;
    // Times and values keep the numerator and denominator they were given, not a reduced fraction.
    for (const json& p : j["points"]) {
        order.push_back(p["time"].get<std::string>() + "=" + p["value"].get<std::string>());
    }
    // -5/1000 first; 1000/1000 and 1/1 are the same time and keep the order they came in.
    EXPECT_EQ(order, (std::vector<std::string>{"-5/1000=5/1", "0/1000=2/1", "500/1000=3/1",
                                               "1000/1000=1/1", "1/1=4/1"}));
}

TEST_F(ToolkitModel, ValuesAreStoredInTheirKindsNaturalForm) {
    struct Case {
        const char* kind;
        std::vector<uint8_t> in;
        std::vector<uint8_t> stored;
    };
    // The pair is 2^28 (0x10000000) and 2^29 (0x20000000). Each expected stored value below has
    // its low byte first.
    const int32_t gain[2] = {268435456, 536870912};
    std::vector<uint8_t> gainBytes(8);
    std::memcpy(gainBytes.data(), gain, 8);
    // The numerator alone, 2^28 over 2^29, is 1/2, so it is stored as the same eight bytes as the
    // full pair.
    std::vector<uint8_t> numerator(gainBytes.begin(), gainBytes.begin() + 4);
    const Case cases[] = {
        {"omfi:data:Rational", gainBytes, {0, 0, 0, 16, 0, 0, 0, 32}},
        // a rational given by its numerator alone is numerator / 2^29
        {"omfi:data:Rational", numerator, {0, 0, 0, 16, 0, 0, 0, 32}},
        {"omfi:data:String", {'N', 'o', 'n', 'e', 0}, {'N', 'o', 'n', 'e', 0}},
        {"omfi:data:Boolean", {1}, {1}},
    };
    for (const Case& c : cases) {
        omfSegObj_t cv = nullptr;
        ASSERT_EQ(omfiConstValueNew(file_, Kind(file_, c.kind), 10,
                                    static_cast<omfInt32>(c.in.size()), c.in.data(), &cv),
                  OM_ERR_NONE);
    }
    omfSegObj_t cv = nullptr;
    // 6 bytes is neither a full rational nor a numerator, so it reports BAD_LENGTH. Null data
    // reports NULL_PARAM, and a length of -1 reports BAD_LENGTH.
    EXPECT_EQ(omfiConstValueNew(file_, rational_, 10, 6, gainBytes.data(), &cv), OM_ERR_BAD_LENGTH);
    EXPECT_EQ(omfiConstValueNew(file_, rational_, 10, 8, nullptr, &cv), OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfiConstValueNew(file_, rational_, -1, 8, gainBytes.data(), &cv), OM_ERR_BAD_LENGTH);
    const auto read = Finish();
    const auto cvals = read->ObjectsOfClass("CVAL");
    ASSERT_EQ(cvals.size(), std::size(cases));
    for (size_t i = 0; i < cvals.size(); ++i) {
        // The values are read back in creation order, and the refused calls left no value, so the
        // index matches the case.
        EXPECT_EQ(cvals[i].GetBytes("OMFI:CVAL:Value"), cases[i].stored) << i;
    }
}

TEST_F(ToolkitModel, AttributeListsAreKeptPerObject) {
    omfMobObj_t master = nullptr;
    ASSERT_EQ(omfmMasterMobNew(file_, "M", false, &master), OM_ERR_NONE);
    omfSegObj_t clip = Filler(10);
    AddUserAttributes(file_, master, {{"a", "1"}});
    // Both calls on the clip add to one list, which with the integer attribute below ends with 3
    // entries.
    AddUserAttributes(file_, clip, {{"b", "2"}, {"c", "3"}});
    AddUserAttributes(file_, clip, {{"d", "4"}});
    omfObject_t number = nullptr;
    ASSERT_EQ(omfsObjectNew(file_, "ATTB", &number), OM_ERR_NONE);
    // An integer attribute is built from its properties: kind, name and value.
    ASSERT_EQ(omfsWriteAttrKind(file_, number, kOmfPropAttbKind, kOMFIntegerAttribute),
              OM_ERR_NONE);
    ASSERT_EQ(omfsWriteString(file_, number, kOmfPropAttbName, "n"), OM_ERR_NONE);
    ASSERT_EQ(omfsWriteInt32(file_, number, kOmfPropAttbInt, -32), OM_ERR_NONE);
    ASSERT_EQ(omfsAppendAttribute(file_, clip, kOmfPropAttributes, number), OM_ERR_NONE);
    omfObject_t list = nullptr;
    // Asking this integer attribute for an object reference reports BAD_PROP.
    EXPECT_EQ(omfsReadObjRef(file_, number, kOmfPropAttbObject, &list), OM_ERR_BAD_PROP);

    // Replacing an entry of a list keeps its position.
    omfObject_t attr = nullptr;
    ASSERT_EQ(omfsObjectNew(file_, "ATTR", &attr), OM_ERR_NONE);
    omfObject_t x = nullptr;
    omfObject_t y = nullptr;
    ASSERT_EQ(omfsObjectNew(file_, "ATTB", &x), OM_ERR_NONE);
    ASSERT_EQ(omfsObjectNew(file_, "ATTB", &y), OM_ERR_NONE);
    // The list is empty, so index 2 reports BADINDEX. Index 1 then appends x, index 2 appends a
    // copy, index 1 replaces x with y, and index 0 reports BADINDEX. The final list is y, x.
    EXPECT_EQ(omfsPutNthObjRefArray(file_, attr, kOmfPropAttrRefs, x, 2), OM_ERR_BADINDEX);
    EXPECT_EQ(omfsPutNthObjRefArray(file_, attr, kOmfPropAttrRefs, x, 1), OM_ERR_NONE);
    EXPECT_EQ(omfsPutNthObjRefArray(file_, attr, kOmfPropAttrRefs, x, 2), OM_ERR_NONE);
    EXPECT_EQ(omfsPutNthObjRefArray(file_, attr, kOmfPropAttrRefs, y, 1), OM_ERR_NONE);
    EXPECT_EQ(omfsPutNthObjRefArray(file_, attr, kOmfPropAttrRefs, y, 0), OM_ERR_BADINDEX);
    // A filler cannot go into an attribute list, so the call reports INVALID_OBJ.
    EXPECT_EQ(omfsAppendObjRefArray(file_, attr, kOmfPropAttrRefs, clip), OM_ERR_INVALID_OBJ);

    const auto read = Finish();
    const auto mob = read->Mobs().at(0);
    EXPECT_TRUE(mob.Has("OMFI:MOBJ:UserAttributes"));
    const auto fill = read->ObjectsOfClass("FILL").at(0);
    const omfread::Object clipList = fill.GetRef("OMFI:CPNT:UserAttributes");
    ASSERT_TRUE(clipList);
    EXPECT_EQ(clipList.GetRefArray("OMFI:ATTR:AttrRefs").size(), 3u); // two "_USER", one integer
    const auto third = clipList.GetRefArray("OMFI:ATTR:AttrRefs")[2];
    // The integer kind is stored as 1.
    EXPECT_EQ(third.GetInt("OMFI:ATTB:Kind"), 1);
    EXPECT_EQ(third.GetInt("OMFI:ATTB:IntAttribute"), -32);
    const auto lists = read->ObjectsOfClass("ATTR");
    // The list built by hand is taken as the last ATTR read back.
    const omfread::Object replaced = lists.back();
    const auto ids = replaced.GetRefIds("OMFI:ATTR:AttrRefs");
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 2u);
    // After the replacement, the two entries refer to different objects.
    EXPECT_NE((*ids)[0], (*ids)[1]);
}

TEST_F(ToolkitModel, DefinitionsAreFoundByName) {
    omfDDefObj_t def = nullptr;
    omfErr_t status = OM_ERR_NONE;
    // A failed data kind lookup returns false, sets INVALID_DATAKIND and nulls the output.
    EXPECT_FALSE(omfiDatakindLookup(file_, "omfi:data:Nothing", &def, &status));
    EXPECT_EQ(status, OM_ERR_INVALID_DATAKIND);
    EXPECT_EQ(def, nullptr);
    // StereoSound counts as a sound kind even under an exact match.
    EXPECT_TRUE(omfiIsSoundKind(file_, sound_, kExactMatch, &status));
    EXPECT_TRUE(omfiIsSoundKind(file_, Kind(file_, "omfi:data:StereoSound"), kExactMatch, &status));
    EXPECT_FALSE(omfiIsSoundKind(file_, rational_, kExactMatch, &status));
    EXPECT_EQ(status, OM_ERR_NONE);
    // A rational kind is simply not sound, with status NONE. A filler is not a data kind at all,
    // so the status becomes INVALID_DATAKIND.
    EXPECT_FALSE(omfiIsSoundKind(file_, Filler(1), kExactMatch, &status));
    EXPECT_EQ(status, OM_ERR_INVALID_DATAKIND);

    omfEDefObj_t edef = nullptr;
    // The status is preset to INTERNAL to show that an effect lookup miss resets it to NONE,
    // unlike a data kind miss.
    status = OM_ERR_INTERNAL;
    EXPECT_FALSE(omfiEffectDefLookup(file_, "omfi:effect:MonoAudioPan", &edef, &status));
    EXPECT_EQ(status, OM_ERR_NONE);
    ASSERT_EQ(omfiEffectDefNew(file_, "omfi:effect:MonoAudioPan", "Mono Audio Pan", "Splits",
                               nullptr, false, &edef),
              OM_ERR_NONE);
    omfEDefObj_t again = nullptr;
    EXPECT_TRUE(omfiEffectDefLookup(file_, "omfi:effect:MonoAudioPan", &again, &status));
    EXPECT_EQ(again, edef);
    EXPECT_EQ(omfiEffectDefNew(file_, "omfi:effect:MonoAudioPan", "x", "y", nullptr, false, &again),
              OM_ERR_DUPLICATE);
    // The rejected names are an empty name, a name with no colon, one with a control character and
    // a 64-character name. The last one is built from adjacent literals: 12 + 31 + 21 characters.
    for (const char* bad : {"", "noColon", "omfi:effect:\x01",
                            "omfi:effect:"
                            "0123456789012345678901234567890"
                            "123456789012345678901"}) {
        EXPECT_EQ(omfiEffectDefNew(file_, bad, "x", "y", nullptr, false, &again), OM_ERR_BAD_NAME)
            << bad;
    }
    const auto read = Finish();
    const auto defs = read->DefinitionObjects();
    // The definition created here is read back last, at index 24. It was given no bypass, so none
    // is stored.
    ASSERT_EQ(defs.size(), 25u);
    EXPECT_FALSE(defs[24].Has("OMFI:EDEF:Bypass")); // none given
}

TEST_F(ToolkitModel, TracksAreFoundByIdAndWalkedInOrder) {
    omfMobObj_t mob = nullptr;
    ASSERT_EQ(omfiCompMobNew(file_, "Comp", true, &mob), OM_ERR_NONE);
    omfMSlotObj_t tracks[3] = {};
    // The IDs are out of order, which shows that iteration follows the order of appending, not ID
    // order.
    const omfTrackID_t ids[3] = {7, 2, 9};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(omfiMobAppendNewTrack(file_, mob, {48000, 1}, Filler(10 * (i + 1)), 0, ids[i],
                                        nullptr, &tracks[i]),
                  OM_ERR_NONE);
    }
    omfMSlotObj_t dup = nullptr;
    // A duplicate track ID reports DUPLICATE, and a zero rate denominator reports BADRATE. After
    // both failures the output is still null.
    EXPECT_EQ(omfiMobAppendNewTrack(file_, mob, {48000, 1}, Filler(1), 0, 2, nullptr, &dup),
              OM_ERR_DUPLICATE);
    EXPECT_EQ(omfiMobAppendNewTrack(file_, mob, {48000, 0}, Filler(1), 0, 3, nullptr, &dup),
              OM_ERR_BADRATE);
    EXPECT_EQ(dup, nullptr);
    omfInt32 count = 0;
    ASSERT_EQ(omfiMobGetNumTracks(file_, mob, &count), OM_ERR_NONE);
    EXPECT_EQ(count, 3);

    omfIterHdl_t iter = nullptr;
    ASSERT_EQ(omfiIteratorAlloc(file_, &iter), OM_ERR_NONE);
    for (int i = 0; i < 3; ++i) {
        omfMSlotObj_t t = nullptr;
        // The iterator returns tracks 7, 2 and 9, in the order they were appended.
        ASSERT_EQ(omfiMobGetNextTrack(iter, mob, nullptr, &t), OM_ERR_NONE);
        EXPECT_EQ(t, tracks[i]);
        omfTrackID_t id = 0;
        omfSegObj_t seg = nullptr;
        omfRational_t rate{};
        ASSERT_EQ(omfiTrackGetInfo(file_, mob, t, &rate, 0, nullptr, nullptr, &id, &seg),
                  OM_ERR_NONE);
        EXPECT_EQ(id, ids[i]);
        EXPECT_EQ(rate.numerator, 48000);
        // Patch a track's length the way the writer does, through its segment.
        ASSERT_EQ(omfsWriteLength(file_, seg, kOmfPropLength, 1000 + i), OM_ERR_NONE);
        omfSegObj_t again = nullptr;
        ASSERT_EQ(omfiMobSlotGetInfo(file_, t, nullptr, &again), OM_ERR_NONE);
        EXPECT_EQ(again, seg);
    }
    omfMSlotObj_t t = nullptr;
    // After the last track, each further call keeps reporting NO_MORE_OBJECTS.
    EXPECT_EQ(omfiMobGetNextTrack(iter, mob, nullptr, &t), OM_ERR_NO_MORE_OBJECTS);
    EXPECT_EQ(omfiMobGetNextTrack(iter, mob, nullptr, &t), OM_ERR_NO_MORE_OBJECTS);
    const omfSearchCrit_t byId{kByTrackID, 9};
    omfIterHdl_t search = nullptr;
    ASSERT_EQ(omfiIteratorAlloc(file_, &search), OM_ERR_NONE);
    // The search by track ID 9 finds only the third track.
    ASSERT_EQ(omfiMobGetNextTrack(search, mob, &byId, &t), OM_ERR_NONE);
    EXPECT_EQ(t, tracks[2]);
    EXPECT_EQ(omfiMobGetNextTrack(search, mob, &byId, &t), OM_ERR_NO_MORE_OBJECTS);
    EXPECT_EQ(omfiIteratorDispose(file_, search), OM_ERR_NONE);
    // Disposing a handle a second time, or using it after disposal, reports NULL_PARAM.
    EXPECT_EQ(omfiIteratorDispose(file_, search), OM_ERR_NULL_PARAM);
    EXPECT_EQ(omfiMobGetNextTrack(search, mob, nullptr, &t), OM_ERR_NULL_PARAM);
    // iter is left for the file's close to release.

    EXPECT_EQ(FindTrackByTrackID(file_, mob, 3, &t), OM_ERR_TRACK_NOT_FOUND);
    ASSERT_EQ(FindTrackByTrackID(file_, mob, 2, &t), OM_ERR_NONE);
    EXPECT_EQ(t, tracks[1]);
    const auto read = Finish();
    const json view = omfread::ToJson(*read);
    EXPECT_EQ(view["mobs"][0]["slots"][2]["segment"]["length"], 1002);
}

TEST_F(ToolkitModel, MobsAreFoundByIdAndDescribeThemselves) {
    omfMobObj_t master = nullptr;
    omfMobObj_t comp = nullptr;
    ASSERT_EQ(omfmMasterMobNew(file_, "A long master mob name", true, &master), OM_ERR_NONE);
    ASSERT_EQ(omfiCompMobNew(file_, "Comp", true, &comp), OM_ERR_NONE);
    omfUID_t id{};
    ASSERT_EQ(omfiMobGetMobID(file_, master, &id), OM_ERR_NONE);
    // The master is the first mob made, so its ID takes the product prefix, the fixed clock and
    // the first minor value.
    EXPECT_EQ(id.prefix, static_cast<uint32_t>(kProductID));
    EXPECT_EQ(id.major, kFixedTime);
    EXPECT_EQ(id.minor, kFirstMinor);
    omfMobObj_t found = nullptr;
    ASSERT_EQ(omfsFindSourceMobByID(file_, id, &found), OM_ERR_NONE);
    EXPECT_EQ(found, master);
    omfUID_t compID{};
    ASSERT_EQ(omfiMobGetMobID(file_, comp, &compID), OM_ERR_NONE);
    omfMobObj_t untouched = master;
    // A composition mob is not a source mob, so this lookup misses. A miss leaves the output as it
    // was.
    EXPECT_EQ(omfsFindSourceMobByID(file_, compID, &untouched), OM_ERR_MOB_NOT_FOUND);
    EXPECT_EQ(omfsFindSourceMobByID(file_, omfUID_t{0, 0, 0}, &untouched), OM_ERR_MOB_NOT_FOUND);
    EXPECT_EQ(untouched, master);

    // With an 8-byte buffer, the name is cut to 7 characters plus the NUL.
    char name[8] = "xxxxxxx";
    omfTimeStamp_t created{};
    ASSERT_EQ(omfiMobGetInfo(file_, master, nullptr, sizeof name, name, nullptr, &created),
              OM_ERR_NONE);
    EXPECT_STREQ(name, "A long ");
    EXPECT_EQ(created.TimeVal, kFixedTime);

    omfSegObj_t clip = nullptr;
    // The clip refers to the master's track 1 and starts at 9.
    ASSERT_EQ(omfiSourceClipNew(file_, sound_, 5, omfSourceRef_t{id, 1, 9}, &clip), OM_ERR_NONE);
    omfMobObj_t resolved = nullptr;
    ASSERT_EQ(omfiSourceClipResolveRef(file_, clip, &resolved), OM_ERR_NONE);
    EXPECT_EQ(resolved, master);
    omfDDefObj_t kind = nullptr;
    omfLength_t length = 0;
    omfSourceRef_t ref{};
    ASSERT_EQ(omfiSourceClipGetInfo(file_, clip, &kind, &length, &ref), OM_ERR_NONE);
    EXPECT_EQ(kind, sound_);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(ref.startTime, 9);
    omfErr_t status = OM_ERR_INTERNAL;
    EXPECT_TRUE(omfiIsASourceClip(file_, clip, &status));
    EXPECT_EQ(status, OM_ERR_NONE);
    omfSegObj_t filler = Filler(3);
    EXPECT_FALSE(omfiIsASourceClip(file_, filler, &status));
    // A filler is not a source clip, so getting its info or resolving it reports NOT_SOURCE_CLIP.
    EXPECT_EQ(omfiSourceClipGetInfo(file_, filler, &kind, &length, &ref), OM_ERR_NOT_SOURCE_CLIP);
    EXPECT_EQ(omfiSourceClipResolveRef(file_, filler, &resolved), OM_ERR_NOT_SOURCE_CLIP);
    omfSegObj_t nil = nullptr;
    ASSERT_EQ(omfiSourceClipNew(file_, sound_, 5, omfSourceRef_t{}, &nil), OM_ERR_NONE);
    EXPECT_EQ(omfiSourceClipResolveRef(file_, nil, &resolved), OM_ERR_MOB_NOT_FOUND);
}

TEST_F(ToolkitModel, PropertyNumbersMeanWhatTheObjectsClassMakesOfThem) {
    omfObject_t attb = nullptr;
    ASSERT_EQ(omfsObjectNew(file_, "ATTB", &attb), OM_ERR_NONE);
    omfObject_t tccp = nullptr;
    ASSERT_EQ(omfsObjectNew(file_, "TCCP", &tccp), OM_ERR_NONE);
    omfSegObj_t filler = Filler(10);
    // Numbers that mean nothing for the class.
    EXPECT_EQ(omfsWriteString(file_, tccp, kOmfPropAttbName, "x"), OM_ERR_BAD_PROP);
    EXPECT_EQ(omfsWriteUInt16(file_, attb, kOmfPropTcFPS, 25), OM_ERR_BAD_PROP);
    EXPECT_EQ(omfsWriteBoolean(file_, filler, kOmfPropIsOMFI, true), OM_ERR_BAD_PROP);
    EXPECT_EQ(omfsWriteLength(file_, attb, kOmfPropLength, 1), OM_ERR_BAD_PROP);
    EXPECT_EQ(omfsWriteArgIDType(file_, filler, kOmfPropArgID, -1), OM_ERR_BAD_PROP);
    // On an ATTB, kind 9 is out of range and reports BAD_TYPE.
    EXPECT_EQ(omfsWriteAttrKind(file_, attb, kOmfPropAttbKind, static_cast<omfAttributeKind_t>(9)),
              OM_ERR_BAD_TYPE);
    // A filler given as a data kind reports INVALID_DATAKIND, and a negative length reports
    // BAD_LENGTH.
    EXPECT_EQ(omfsWriteObjRef(file_, filler, kOmfPropDataKind, filler), OM_ERR_INVALID_DATAKIND);
    EXPECT_EQ(omfsWriteLength(file_, filler, kOmfPropLength, -5), OM_ERR_BAD_LENGTH);
    // The 32-bit length number is the component length.
    EXPECT_EQ(omfsWriteInt32(file_, filler, kOmfPropLength32, 77), OM_ERR_NONE);
    // Generic creation is limited to the classes that can be completed through properties.
    omfObject_t obj = nullptr;
    // CMOB, an unknown class and a 5-character name are all refused, and the output stays null.
    EXPECT_EQ(omfsObjectNew(file_, "CMOB", &obj), OM_ERR_INVALID_OBJ);
    EXPECT_EQ(omfsObjectNew(file_, "XXXX", &obj), OM_ERR_INVALID_OBJ);
    EXPECT_EQ(omfsObjectNew(file_, "ATTBX", &obj), OM_ERR_INVALID_OBJ);
    EXPECT_EQ(obj, nullptr);

    // 141 on a transition is the bypass override of the effect it performs.
    omfCpntObj_t tran = Transition(20);
    // On a transition, ArgID -2 is written as the bypass override of its effect, not as an ArgID
    // of its own.
    ASSERT_EQ(omfsWriteArgIDType(file_, tran, kOmfPropArgID, -2), OM_ERR_NONE);
    const auto read = Finish();
    const auto trans = read->ObjectsOfClass("TRAN");
    ASSERT_EQ(trans.size(), 1u);
    EXPECT_FALSE(trans[0].Has("OMFI:ESLT:ArgID"));
    EXPECT_EQ(trans[0].GetRef("OMFI:TRAN:Effect").GetInt("OMFI:EFFE:BypassOverride"), -2);
    EXPECT_EQ(read->ObjectsOfClass("FILL").at(0).GetInt("OMFI:CPNT:Length"), 77);
}

TEST_F(ToolkitModel, PropertyWritesCheckHandlesThenTheValueThenTheNumber) {
    omfObject_t attb = nullptr;
    ASSERT_EQ(omfsObjectNew(file_, "ATTB", &attb), OM_ERR_NONE);
    omfObject_t tccp = nullptr;
    ASSERT_EQ(omfsObjectNew(file_, "TCCP", &tccp), OM_ERR_NONE);
    const auto badKind = static_cast<omfAttributeKind_t>(9);
    struct Case {
        const char* what;
        omfErr_t status;
        omfErr_t expected;
    };
    // Every call runs in array order while the array is built, and the checks run afterwards.
    const Case cases[] = {
        {"no file", omfsWriteString(nullptr, attb, kOmfPropAttbName, "x"), OM_ERR_BAD_FHDL},
        {"no object", omfsWriteUInt16(file_, nullptr, kOmfPropTcFPS, 25), OM_ERR_NULLOBJECT},
        {"null text, wrong number", omfsWriteString(file_, tccp, kOmfPropAttbName, nullptr),
         OM_ERR_NULL_PARAM},
        {"negative length, wrong number", omfsWriteLength(file_, attb, kOmfPropLength, -1),
         OM_ERR_BAD_LENGTH},
        {"bad kind, wrong number", omfsWriteAttrKind(file_, tccp, kOmfPropAttbKind, badKind),
         OM_ERR_BAD_PROP},
        {"number of another write", omfsWritePosition(file_, tccp, kOmfPropTcFPS, 1),
         OM_ERR_BAD_PROP},
        {"frame rate", omfsWriteUInt16(file_, tccp, kOmfPropTcFPS, 25), OM_ERR_NONE},
        {"drop frame", omfsWriteBoolean(file_, tccp, kOmfPropTcDrop, true), OM_ERR_NONE},
        {"start", omfsWritePosition(file_, tccp, kOmfPropTcStart, 90000), OM_ERR_NONE},
        {"integer value", omfsWriteInt32(file_, attb, kOmfPropAttbInt, -3), OM_ERR_NONE},
        {"string value", omfsWriteString(file_, attb, kOmfPropAttbString, "v"), OM_ERR_NONE},
        {"kind", omfsWriteAttrKind(file_, attb, kOmfPropAttbKind, kOMFIntegerAttribute),
         OM_ERR_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, c.expected) << c.what;
    }
}

TEST_F(ToolkitModel, MasterTrackOfAFileMobWithoutTracksGetsANilTrack) {
    omfMobObj_t master = nullptr;
    omfMobObj_t fileMob = nullptr;
    ASSERT_EQ(omfmMasterMobNew(file_, "M", true, &master), OM_ERR_NONE);
    ASSERT_EQ(omfmFileMobNew(file_, "F", {44100, 1}, "WAVE", &fileMob), OM_ERR_NONE);
    omfObject_t desc = nullptr;
    ASSERT_EQ(omfsReadObjRef(file_, fileMob, kOmfPropMediaDesc, &desc), OM_ERR_NONE);
    // The file mob's new track, and the master track that clips it, both take the 4410 written to
    // the descriptor.
    ASSERT_EQ(omfsWriteLength(file_, desc, kOmfPropMediaLength, 4410), OM_ERR_NONE);
    ASSERT_EQ(omfmMobAddMasterTrack(file_, master, sound_, 1, 1, "Master Track", fileMob),
              OM_ERR_NONE);
    // Master track 1 already exists, so the call reports DUPLICATE.
    EXPECT_EQ(omfmMobAddMasterTrack(file_, master, sound_, 1, 1, "Again", fileMob),
              OM_ERR_DUPLICATE);
    omfMobObj_t tape = nullptr;
    ASSERT_EQ(omfmTapeMobNew(file_, "T", &tape), OM_ERR_NONE);
    // The tape mob has no track 1, so the call reports TRACK_NOT_FOUND.
    EXPECT_EQ(omfmMobAddMasterTrack(file_, master, sound_, 2, 1, "Tape", tape),
              OM_ERR_TRACK_NOT_FOUND);
    // The codec name MP3 is refused with CODEC.
    EXPECT_EQ(omfmFileMobNew(file_, "G", {44100, 1}, "MP3", &fileMob), OM_ERR_CODEC);
    const auto read = Finish();
    const json view = omfread::ToJson(*read);
    const json& fileTrack = view["mobs"][1]["slots"].at(0);
    EXPECT_EQ(fileTrack["trackId"], 1);
    EXPECT_EQ(fileTrack["editRate"], "44100/1");
    EXPECT_EQ(fileTrack["segment"]["length"], 4410);
    EXPECT_EQ(fileTrack["segment"]["sourceId"], "0-0-0");
    EXPECT_EQ(view["mobs"][0]["slots"][0]["segment"]["length"], 4410);
    EXPECT_EQ(view["mobs"][1]["descriptor"]["class"], "WAVD");
    EXPECT_EQ(view["mobs"][1]["descriptor"]["codecId"], "WAVE");
}

TEST_F(ToolkitModel, EffectsTakeSlotsRenderingsAndAttributes) {
    omfEDefObj_t def = nullptr;
    const omfArgIDType_t bypass = -1;
    ASSERT_EQ(omfiEffectDefNew(file_, "omfi:effect:Zivur100private", "D100private", "Private",
                               &bypass, false, &def),
              OM_ERR_NONE);
    omfEffObj_t effect = nullptr;
    ASSERT_EQ(omfiEffectNew(file_, sound_, 40, def, &effect), OM_ERR_NONE);
    omfSegObj_t clip = nullptr;
    ASSERT_EQ(omfiSourceClipNew(file_, sound_, 40, omfSourceRef_t{}, &clip), OM_ERR_NONE);
    // The same clip serves as both final and working rendering, and it reads back with one ID.
    ASSERT_EQ(omfiEffectSetFinalRender(file_, effect, clip), OM_ERR_NONE);
    ASSERT_EQ(omfiEffectSetWorkingRender(file_, effect, clip), OM_ERR_NONE);
    // Only a source clip can be a rendering, so the filler reports NOT_SOURCE_CLIP.
    EXPECT_EQ(omfiEffectSetFinalRender(file_, effect, Filler(40)), OM_ERR_NOT_SOURCE_CLIP);
    ASSERT_EQ(omfiEffectSetBypassOverride(file_, effect, -1), OM_ERR_NONE);
    omfObject_t note = nullptr;
    ASSERT_EQ(omfsObjectNew(file_, "ATTB", &note), OM_ERR_NONE);
    ASSERT_EQ(omfsWriteAttrKind(file_, note, kOmfPropAttbKind, kOMFStringAttribute), OM_ERR_NONE);
    ASSERT_EQ(omfsWriteString(file_, note, kOmfPropAttbName, "AudioEQ"), OM_ERR_NONE);
    ASSERT_EQ(omfsWriteString(file_, note, kOmfPropAttbString, "None"), OM_ERR_NONE);
    ASSERT_EQ(omfsAppendAttribute(file_, effect, kOmfPropAttributes, note), OM_ERR_NONE);
    omfSegObj_t text = nullptr;
    // The 5 bytes are "None" and its NUL.
    ASSERT_EQ(omfiConstValueNew(file_, Kind(file_, "omfi:data:String"), 40, 5, "None", &text),
              OM_ERR_NONE);
    omfESlotObj_t slot = nullptr;
    ASSERT_EQ(omfiEffectAddNewSlot(file_, effect, 3, text, &slot), OM_ERR_NONE);
    // Neither the effect itself nor a transition can be a slot value; both report INVALID_OBJ.
    EXPECT_EQ(omfiEffectAddNewSlot(file_, effect, 4, effect, &slot), OM_ERR_INVALID_OBJ);
    omfCpntObj_t tran = Transition(4);
    EXPECT_EQ(omfiEffectAddNewSlot(file_, effect, 5, tran, &slot), OM_ERR_INVALID_OBJ);
    omfCpntObj_t badCut = nullptr;
    // A cut point of 11 lies past the 10-frame length.
    EXPECT_EQ(omfiTransitionNew(file_, sound_, 10, 11, effect, &badCut), OM_ERR_BAD_TRANSITION);

    const auto read = Finish();
    const auto effects = read->ObjectsOfClass("EFFE");
    const json j = omfread::ComponentToJson(*read, effects.at(0));
    EXPECT_EQ(j["effectId"], "omfi:effect:Zivur100private");
    EXPECT_EQ(j["finalRendering"]["class"], "SCLP");
    EXPECT_EQ(j["workingRendering"]["id"], j["finalRendering"]["id"]);
    EXPECT_EQ(j["bypassOverride"], -1);
    EXPECT_EQ(j["slots"][0]["argId"], 3);
    EXPECT_EQ(j["slots"][0]["value"]["value"], "None");
    EXPECT_EQ(j["attributes"][0]["name"], "AudioEQ");
    EXPECT_EQ(j["attributes"][0]["value"], "None");
    const auto names = PropertyNames(effects[0]);
    // Appending attributes to the effect leaves exactly one UserAttributes property.
    EXPECT_EQ(std::count(names.begin(), names.end(), "OMFI:CPNT:UserAttributes"), 1);
}

} // namespace
} // namespace omfx::toolkit_test
