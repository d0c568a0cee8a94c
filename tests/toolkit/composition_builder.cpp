/*
 * Builds OMF toolkit objects for tests: a tape mob with timecode, picture and sound tracks; master
 * mobs with embedded or referenced sound media; and dissolve transitions and gain-scoped clips
 * appended to a track's sequence. Every toolkit call is wrapped in a gtest expectation, so a
 * failure is reported but the helper carries on and may return or use a null handle. The tape mob
 * and media masters feed MakeReferencedMedia and ClipOf, and the track handles passed to the
 * Append helpers supply the file, datakind and sequence that new components go into.
 */
#include "composition_builder.h"

#include <gtest/gtest.h>

namespace omfx::toolkit_test {

namespace {

omfDDefObj_t Kind(omfHdl_t file, const char* name) {
    omfDDefObj_t def = nullptr;
    omfErr_t status = OM_ERR_NONE;
    EXPECT_TRUE(omfiDatakindLookup(file, name, &def, &status)) << name;
    return def;
}

// Reuses an effect definition already registered in the file, so repeated dissolves or gain scopes
// share one. Otherwise it expects the lookup to have raised no error and creates the definition
// with bypass -1.
omfEDefObj_t EffectDef(omfHdl_t file, const char* id, const char* name, const char* desc) {
    omfEDefObj_t def = nullptr;
    omfErr_t status = OM_ERR_NONE;
    if (omfiEffectDefLookup(file, id, &def, &status)) {
        return def;
    }
    EXPECT_EQ(status, OM_ERR_NONE);
    const omfArgIDType_t bypass = -1;
    EXPECT_EQ(omfiEffectDefNew(file, id, name, desc, &bypass, false, &def), OM_ERR_NONE);
    return def;
}

// Wraps the single component in a sequence of the given kind and appends it as a track with the
// given id. It then looks the track up by id, checks the lookup finds the same object, and sets
// the physical number on it.
void AddTrack(omfHdl_t file, omfMobObj_t mob, omfRational_t rate, omfTrackID_t id,
              omfSegObj_t component, omfDDefObj_t kind, omfUInt32 physical) {
    omfSegObj_t seq = nullptr;
    EXPECT_EQ(omfiSequenceNew(file, kind, &seq), OM_ERR_NONE);
    EXPECT_EQ(omfiSequenceAppendCpnt(file, seq, component), OM_ERR_NONE);
    omfMSlotObj_t track = nullptr;
    EXPECT_EQ(omfiMobAppendNewTrack(file, mob, rate, seq, 0, id, nullptr, &track), OM_ERR_NONE);
    omfMSlotObj_t found = nullptr;
    EXPECT_EQ(FindTrackByTrackID(file, mob, id, &found), OM_ERR_NONE);
    EXPECT_EQ(found, track);
    EXPECT_EQ(omfiTrackSetPhysicalNum(file, found, physical), OM_ERR_NONE);
}

} // namespace

// Parses a zero timecode at videoRate to get the frame rate. day then holds the offset for 24, 0,
// 0, 0 at that rate and the chosen drop mode, and every tape track uses it as its length.
omfMobObj_t MakeTapeMob(omfHdl_t file, const char* name, omfRational_t videoRate, bool drop) {
    omfTimecode_t tc{};
    EXPECT_EQ(omfsStringToTimecode("00:00:00:00", videoRate, &tc), OM_ERR_NONE);
    omfFrameOffset_t day = 0;
    EXPECT_EQ(TimecodeToOffset(static_cast<omfInt16>(tc.fps), 24, 0, 0, 0,
                               drop ? kTcDrop : kTcNonDrop, &day),
              OM_ERR_NONE);
    omfMobObj_t tape = nullptr;
    EXPECT_EQ(omfmTapeMobNew(file, name, &tape), OM_ERR_NONE);
    omfObject_t tccp = nullptr;
    // The timecode segment is built by hand as a TCCP object holding the fps, drop flag, start 0,
    // datakind and length.
    EXPECT_EQ(omfsObjectNew(file, "TCCP", &tccp), OM_ERR_NONE);
    EXPECT_EQ(omfsWriteUInt16(file, tccp, kOmfPropTcFPS, tc.fps), OM_ERR_NONE);
    EXPECT_EQ(omfsWriteBoolean(file, tccp, kOmfPropTcDrop, drop), OM_ERR_NONE);
    EXPECT_EQ(omfsWritePosition(file, tccp, kOmfPropTcStart, 0), OM_ERR_NONE);
    EXPECT_EQ(omfsWriteObjRef(file, tccp, kOmfPropDataKind, Kind(file, "omfi:data:Timecode")),
              OM_ERR_NONE);
    EXPECT_EQ(omfsWriteLength(file, tccp, kOmfPropLength, day), OM_ERR_NONE);
    AddTrack(file, tape, videoRate, 1, tccp, Kind(file, "omfi:data:Timecode"), 1);
    // Track 2 is picture filler and track 3 is sound filler, both of length day and physical
    // number 1.
    for (omfTrackID_t id = 2; id <= 3; ++id) {
        omfDDefObj_t kind = Kind(file, id == 2 ? "omfi:data:Picture" : "omfi:data:Sound");
        omfSegObj_t filler = nullptr;
        EXPECT_EQ(omfiFillerNew(file, kind, day, &filler), OM_ERR_NONE);
        AddTrack(file, tape, videoRate, id, filler, kind, 1);
    }
    // Tracks 4 to 8 are sound scope references in scope 0 with relative slot id - 1, and get
    // physical numbers id - 2, that is 2 to 6.
    for (omfTrackID_t id = 4; id <= 8; ++id) {
        omfSegObj_t ref = nullptr;
        EXPECT_EQ(omfiScopeRefNew(file, Kind(file, "omfi:data:Sound"), day, 0, id - 1, &ref),
                  OM_ERR_NONE);
        AddTrack(file, tape, videoRate, id, ref, Kind(file, "omfi:data:Sound"), id - 2);
    }
    return tape;
}

// Wraps the name/value pairs as string attributes in an ATTR list, then attaches that list to the
// object through one object-kind attribute named "_USER". With no entries the list is created
// without references.
void AddUserAttributes(omfHdl_t file, omfObject_t object,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
    omfObject_t list = nullptr;
    EXPECT_EQ(omfsObjectNew(file, "ATTR", &list), OM_ERR_NONE);
    // All items are created before any is written so that each has a handle for the reference
    // array.
    std::vector<omfObject_t> items(entries.size());
    for (auto& item : items) {
        EXPECT_EQ(omfsObjectNew(file, "ATTB", &item), OM_ERR_NONE);
    }
    omfObject_t user = nullptr;
    EXPECT_EQ(omfsObjectNew(file, "ATTB", &user), OM_ERR_NONE);
    EXPECT_EQ(omfsWriteAttrKind(file, user, kOmfPropAttbKind, kOMFObjectAttribute), OM_ERR_NONE);
    EXPECT_EQ(omfsWriteString(file, user, kOmfPropAttbName, "_USER"), OM_ERR_NONE);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(omfsWriteAttrKind(file, items[i], kOmfPropAttbKind, kOMFStringAttribute),
                  OM_ERR_NONE);
        EXPECT_EQ(omfsWriteString(file, items[i], kOmfPropAttbName, entries[i].first.c_str()),
                  OM_ERR_NONE);
        EXPECT_EQ(omfsWriteString(file, items[i], kOmfPropAttbString, entries[i].second.c_str()),
                  OM_ERR_NONE);
        // The first item goes in by append. Each later one is put at 1-based position i + 1, so
        // item i ends at position i + 1 in the new list.
        if (i == 0) {
            EXPECT_EQ(omfsAppendObjRefArray(file, list, kOmfPropAttrRefs, items[i]), OM_ERR_NONE);
        } else {
            EXPECT_EQ(omfsPutNthObjRefArray(file, list, kOmfPropAttrRefs, items[i],
                                            static_cast<omfInt32>(i + 1)),
                      OM_ERR_NONE);
        }
    }
    EXPECT_EQ(omfsWriteObjRef(file, user, kOmfPropAttbObject, list), OM_ERR_NONE);
    EXPECT_EQ(omfsAppendAttribute(file, object, kOmfPropAttributes, user), OM_ERR_NONE);
}

// Creates a master mob and an AIFC file mob and writes the samples as 16-bit, one-channel,
// uncompressed audio. The media is closed before the master is returned, and the file mob is
// returned only if fileMobOut is given.
omfMobObj_t MakeEmbeddedMedia(omfHdl_t file, const char* name, const std::vector<int16_t>& samples,
                              omfRational_t rate, omfMobObj_t* fileMobOut) {
    omfMobObj_t master = nullptr;
    omfMobObj_t fileMob = nullptr;
    EXPECT_EQ(omfmMasterMobNew(file, name, true, &master), OM_ERR_NONE);
    EXPECT_EQ(omfmFileMobNew(file, name, rate, "AIFC", &fileMob), OM_ERR_NONE);
    EXPECT_EQ(omfmMobAddMacLocator(file, fileMob, 1, "M-2", 757, name), OM_ERR_NONE);
    omfMediaHdl_t media = nullptr;
    EXPECT_EQ(omfmAudioMediaCreate(file, master, 1, fileMob, rate, kOmfCodecNone, 16, 1, &media),
              OM_ERR_NONE);
    // Samples arrive little-endian, in blocks.
    std::vector<uint8_t> le(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Masking after the shift keeps negative samples correct: -2 (0xFFFE) becomes the bytes FE
        // FF.
        le[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
        le[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
    }
    const size_t block = 5;
    // Writes five samples per call, so the last block may be shorter: 12 samples are written as 5,
    // 5 and 2. The size argument is the number of bytes left from the block's start.
    for (size_t at = 0; at < samples.size(); at += block) {
        const size_t n = std::min(block, samples.size() - at);
        EXPECT_EQ(omfmWriteDataSamples(media, static_cast<omfUInt32>(n), le.data() + 2 * at,
                                       static_cast<omfUInt32>(le.size() - 2 * at)),
                  OM_ERR_NONE);
    }
    EXPECT_EQ(omfmMediaClose(media), OM_ERR_NONE);
    if (fileMobOut != nullptr) {
        *fileMobOut = fileMob;
    }
    return master;
}

// Describes external media by path instead of writing samples. The descriptor gets the length and
// the IsOMFI flag and is released, and the raw reference length counts the terminating zero.
omfMobObj_t MakeReferencedMedia(omfHdl_t file, const char* name, const char* path,
                                omfRational_t rate, omfLength_t length, omfMobObj_t tape,
                                omfMobObj_t* fileMobOut) {
    omfMobObj_t master = nullptr;
    omfMobObj_t fileMob = nullptr;
    EXPECT_EQ(omfmMasterMobNew(file, name, true, &master), OM_ERR_NONE);
    EXPECT_EQ(omfmFileMobNew(file, name, rate, "AIFC", &fileMob), OM_ERR_NONE);
    omfObject_t desc = nullptr;
    EXPECT_EQ(omfsReadObjRef(file, fileMob, kOmfPropMediaDesc, &desc), OM_ERR_NONE);
    EXPECT_EQ(omfsWriteLength(file, desc, kOmfPropMediaLength, length), OM_ERR_NONE);
    EXPECT_EQ(omfsWriteBoolean(file, desc, kOmfPropIsOMFI, true), OM_ERR_NONE);
    EXPECT_EQ(CMReleaseObject(desc), OM_ERR_NONE);
    EXPECT_EQ(omfmImportRawRef(file, fileMob, path, static_cast<omfUInt16>(strlen(path) + 1)),
              OM_ERR_NONE);
    EXPECT_EQ(omfmMobAddMacLocator(file, fileMob, 1, "M-2", 757, name), OM_ERR_NONE);
    AddUserAttributes(file, fileMob, {{"OrigMediaPath", path}, {"ClipID", "7"}});
    // With a tape, the file mob's track 1 is given a physical source reference into that tape mob.
    // Without one, a nil reference of the same length is added instead.
    if (tape != nullptr) {
        EXPECT_EQ(omfmMobAddPhysSourceRef(file, fileMob, rate, 1, Kind(file, "omfi:data:Sound"),
                                          tape, 3600, 2, length),
                  OM_ERR_NONE);
    } else {
        EXPECT_EQ(
            omfmMobAddNilReference(file, fileMob, 1, length, Kind(file, "omfi:data:Sound"), rate),
            OM_ERR_NONE);
    }
    // Track 1 of the file mob is given physical number 1 before the master's track 1 is pointed at
    // it.
    omfMSlotObj_t fileTrack = nullptr;
    EXPECT_EQ(FindTrackByTrackID(file, fileMob, 1, &fileTrack), OM_ERR_NONE);
    EXPECT_EQ(omfiTrackSetPhysicalNum(file, fileTrack, 1), OM_ERR_NONE);
    EXPECT_EQ(omfmMobAddMasterTrack(file, master, Kind(file, "omfi:data:Sound"), 1, 1,
                                    "Master Track", fileMob),
              OM_ERR_NONE);
    if (fileMobOut != nullptr) {
        *fileMobOut = fileMob;
    }
    return master;
}

// Builds a transition of the given length whose cut point is length / 2 (20 gives 10). Its effect
// holds a level that rises linearly from 0/100 to 100/100, placed in argument slot -3.
void AppendDissolve(omfTrackHdl_t track, omfLength_t length) {
    omfHdl_t file = track->file;
    omfDDefObj_t rational = Kind(file, "omfi:data:Rational");
    omfSegObj_t level = nullptr;
    EXPECT_EQ(omfiVaryValueNew(file, rational, length, kLinearInterp, &level), OM_ERR_NONE);
    const omfRational_t zero{0, 100};
    const omfRational_t one{100, 100};
    // Added last point first: the point list is kept in time order.
    EXPECT_EQ(omfiVaryValueAddPoint(file, level, {10000, 10000}, kNoEditHint, rational, 8, &one),
              OM_ERR_NONE);
    EXPECT_EQ(omfiVaryValueAddPoint(file, level, {0, 10000}, kNoEditHint, rational, 8, &zero),
              OM_ERR_NONE);
    omfEDefObj_t def =
        EffectDef(file, "omfi:effect:SimpleMonoAudioDissolve", "Simple Mono Audio Dissolve",
                  "Combines two mono audio streams using a simple linear equation");
    omfEffObj_t effect = nullptr;
    EXPECT_EQ(omfiEffectNew(file, track->datakind, length, def, &effect), OM_ERR_NONE);
    omfESlotObj_t slot = nullptr;
    EXPECT_EQ(omfiEffectAddNewSlot(file, effect, -3, level, &slot), OM_ERR_NONE);
    EXPECT_EQ(omfiEffectSetBypassOverride(file, effect, -1), OM_ERR_NONE);
    omfCpntObj_t transition = nullptr;
    EXPECT_EQ(omfiTransitionNew(file, track->datakind, length, length / 2, effect, &transition),
              OM_ERR_NONE);
    EXPECT_EQ(omfsWriteArgIDType(file, transition, kOmfPropArgID, -1), OM_ERR_NONE);
    EXPECT_EQ(omfiSequenceAppendCpnt(file, track->sequence, transition), OM_ERR_NONE);
}

// Appends a nested scope. Its first slot is the clip, and its second is a gain effect whose input
// slot -1 is a scope reference (scope 0, relative slot 1) to the preceding slot, with a constant
// level in slot 1 and an envelope in slot 2.
void AppendGainScope(omfTrackHdl_t track, omfSegObj_t clip, omfLength_t length,
                     omfRational_t level) {
    omfHdl_t file = track->file;
    omfDDefObj_t rational = Kind(file, "omfi:data:Rational");
    omfSegObj_t scope = nullptr;
    EXPECT_EQ(omfiNestedScopeNew(file, track->datakind, length, &scope), OM_ERR_NONE);
    EXPECT_EQ(omfiNestedScopeAppendSlot(file, scope, clip), OM_ERR_NONE);
    omfEDefObj_t def = EffectDef(file, "omfi:effect:MonoAudioGain", "Mono Audio Gain",
                                 "Changes the volume of a mono audio stream using a multiplier");
    omfEffObj_t gain = nullptr;
    EXPECT_EQ(omfiEffectNew(file, track->datakind, length, def, &gain), OM_ERR_NONE);
    omfSegObj_t ref = nullptr;
    EXPECT_EQ(omfiScopeRefNew(file, track->datakind, length, 0, 1, &ref), OM_ERR_NONE);
    omfESlotObj_t slot = nullptr;
    EXPECT_EQ(omfiEffectAddNewSlot(file, gain, -1, ref, &slot), OM_ERR_NONE);
    omfSegObj_t constant = nullptr;
    EXPECT_EQ(omfiConstValueNew(file, rational, length, 8, &level, &constant), OM_ERR_NONE);
    EXPECT_EQ(omfiEffectAddNewSlot(file, gain, 1, constant, &slot), OM_ERR_NONE);
    EXPECT_EQ(omfiEffectSetBypassOverride(file, gain, -1), OM_ERR_NONE);
    omfSegObj_t envelope = nullptr;
    EXPECT_EQ(omfiVaryValueNew(file, rational, length, kLinearInterp, &envelope), OM_ERR_NONE);
    // Gains are rationals over 536870912, so half is 0.5 and full is 1.0.
    const omfRational_t half{268435456, 536870912};
    const omfRational_t full{536870912, 536870912};
    // The envelope times are fractions of the length: for length 100 the points sit at 0/100 and
    // 100/100. The length is narrowed to int32.
    const auto den = static_cast<int32_t>(length);
    EXPECT_EQ(omfiVaryValueAddPoint(file, envelope, {0, den}, kNoEditHint, rational, 8, &half),
              OM_ERR_NONE);
    EXPECT_EQ(omfiVaryValueAddPoint(file, envelope, {den, den}, kNoEditHint, rational, 8, &full),
              OM_ERR_NONE);
    EXPECT_EQ(omfiEffectAddNewSlot(file, gain, 2, envelope, &slot), OM_ERR_NONE);
    EXPECT_EQ(omfiNestedScopeAppendSlot(file, scope, gain), OM_ERR_NONE);
    EXPECT_EQ(omfiSequenceAppendCpnt(file, track->sequence, scope), OM_ERR_NONE);
}

// Returns a sound source clip that refers to track 1 of the master mob, starting at start, with
// the given length.
omfSegObj_t ClipOf(omfHdl_t file, omfMobObj_t master, omfLength_t length, omfPosition_t start) {
    omfUID_t id{};
    EXPECT_EQ(omfiMobGetMobID(file, master, &id), OM_ERR_NONE);
    omfSegObj_t clip = nullptr;
    EXPECT_EQ(omfiSourceClipNew(file, Kind(file, "omfi:data:Sound"), length,
                                omfSourceRef_t{id, 1, start}, &clip),
              OM_ERR_NONE);
    return clip;
}

} // namespace omfx::toolkit_test
