/*
 * Builds one tape mob per reel: a timecode track plus picture, sound filler and scope-reference
 * tracks, each one day long at the timecode edit rate. AddTapeSourceReference later finds that
 * tape in run.tapeMobs by ReelKey and points a file mob's track 1 at it, at the event's tape
 * offset. Toolkit calls here are made in order, and their statuses are mostly not examined.
 */
#include "writer/tape_mob.h"

#include "effects/effect_text.h"
#include "effects/time_arith.h"
#include "writer/run_state.h"

namespace omfx {
namespace {

constexpr omfTrackID_t kTimecodeTrack = 1;
constexpr omfTrackID_t kPictureTrack = 2;
constexpr omfTrackID_t kSoundFillerTrack = 3;
constexpr omfTrackID_t kFirstScopeTrack = 4;
constexpr omfTrackID_t kLastScopeTrack = 8;

// Does nothing when the mob has no track with that ID.
void SetPhysicalNumber(omfHdl_t file, omfMobObj_t mob, omfTrackID_t trackID, omfUInt32 number) {
    omfMSlotObj_t track = nullptr;
    if (FindTrackByTrackID(file, mob, trackID, &track) == OM_ERR_NONE) {
        omfiTrackSetPhysicalNum(file, track, number);
    }
}

// A sequence of `kind` holding `component`, added to the tape as track `trackID`.
void AddSingleComponentTrack(omfHdl_t file, omfMobObj_t tape, omfRational_t rate, omfDDefObj_t kind,
                             omfCpntObj_t component, omfTrackID_t trackID) {
    omfSegObj_t sequence = nullptr;
    omfiSequenceNew(file, kind, &sequence);
    omfiSequenceAppendCpnt(file, sequence, component);
    omfMSlotObj_t track = nullptr;
    omfiMobAppendNewTrack(file, tape, rate, sequence, 0, trackID, nullptr, &track);
}

} // namespace

std::string ReelKey(const EventRecord& event) {
    // Keys are cut to 127 characters, so reel names that differ only beyond that share one tape.
    constexpr std::size_t kReelNameChars = 127;
    std::string name = FieldText(event.reelName);
    if (name.size() > kReelNameChars) {
        name.resize(kReelNameChars);
    }
    return name;
}

omfRational_t TimecodeEditRate(omfRational_t videoRate) {
    omfRational_t rate = videoRate;
    // Only the numerator is tested, and the denominator is kept: 5994/100 becomes 2997/100 and
    // 60/1 becomes 30/1, while any other numerator, such as 24/1, passes through unchanged.
    switch (videoRate.numerator) {
    case 5994:
        rate.numerator = 2997;
        break;
    case 6000:
        rate.numerator = 3000;
        break;
    case 60:
        rate.numerator = 30;
        break;
    case 50:
        rate.numerator = 25;
        break;
    case 5000:
        rate.numerator = 2500;
        break;
    default:
        break;
    }
    return rate;
}

void MakeTapeMob(RunState& run, const char* reelName, omfRational_t videoRate, int32_t drop,
                 omfMobObj_t* tape) {
    const omfHdl_t file = run.File();
    const omfRational_t tapeRate = TimecodeEditRate(videoRate);
    const omfDropType_t dropType = drop == 1 ? kTcDrop : kTcNonDrop;

    omfFrameOffset_t dayLength = 0;
    // dayLength is the offset of 24:00:00:00 at the nominal frame rate; at 25 non-drop frames per
    // second a day is 25 × 86400 = 2160000 frames. The timecode, filler and scope tracks all span
    // it.
    TimecodeToOffset(static_cast<omfInt16>(NominalFramesPerSecond(videoRate)), 24, 0, 0, 0,
                     dropType, &dayLength);

    omfTimecode_t timecode{0, kTcNonDrop, 0};
    // The parsed timecode is used only for its fps; its drop type is set from `drop`, not from the
    // string.
    omfsStringToTimecode("00:00:00:00", videoRate, &timecode);
    if (drop == 1) {
        timecode.drop = kTcDrop;
    }

    omfErr_t status = OM_ERR_NONE;
    // These lookups overwrite the run's data kinds and share one status that is never read.
    omfiDatakindLookup(file, "omfi:data:Picture", &run.pictureKind, &status);
    omfiDatakindLookup(file, "omfi:data:Sound", &run.soundKind, &status);

    omfmTapeMobNew(file, reelName, tape);
    const omfMobObj_t mob = *tape;

    omfObject_t timecodeComponent = nullptr;
    // The timecode component is built property by property: frame rate, drop flag, start 0, data
    // kind and day length.
    omfsObjectNew(file, "TCCP", &timecodeComponent);
    omfDDefObj_t timecodeKind = nullptr;
    omfiDatakindLookup(file, "omfi:data:Timecode", &timecodeKind, &status);
    omfsWriteUInt16(file, timecodeComponent, kOmfPropTcFPS, timecode.fps);
    omfsWriteBoolean(file, timecodeComponent, kOmfPropTcDrop, drop == 1);
    omfsWritePosition(file, timecodeComponent, kOmfPropTcStart, 0);
    omfsWriteObjRef(file, timecodeComponent, kOmfPropDataKind, timecodeKind);
    omfsWriteLength(file, timecodeComponent, kOmfPropLength, dayLength);
    AddSingleComponentTrack(file, mob, tapeRate, timecodeKind, timecodeComponent, kTimecodeTrack);
    SetPhysicalNumber(file, mob, kTimecodeTrack, 1);

    const struct {
        omfTrackID_t id;
        omfDDefObj_t kind;
    } fillerTracks[] = {{kPictureTrack, run.pictureKind}, {kSoundFillerTrack, run.soundKind}};
    for (const auto& filler : fillerTracks) {
        omfSegObj_t component = nullptr;
        omfiFillerNew(file, filler.kind, dayLength, &component);
        AddSingleComponentTrack(file, mob, tapeRate, filler.kind, component, filler.id);
        SetPhysicalNumber(file, mob, filler.id, 1);
    }

    // Tracks 4 to 8 pass id - 1 (3 to 7) to the scope reference and get physical numbers id - 2 (2
    // to 6); track 4, for example, gets 3 and 2.
    for (omfTrackID_t id = kFirstScopeTrack; id <= kLastScopeTrack; ++id) {
        omfSegObj_t component = nullptr;
        omfiScopeRefNew(file, run.soundKind, dayLength, 0, id - 1, &component);
        AddSingleComponentTrack(file, mob, tapeRate, run.soundKind, component, id);
        SetPhysicalNumber(file, mob, id, id - 2);
    }
}

void AddTapeSourceReference(RunState& run, omfMobObj_t fileMob, omfRational_t mediaRate,
                            const EventRecord& event) {
    const auto found = run.tapeMobs.find(ReelKey(event));
    if (found == run.tapeMobs.end()) {
        return; // no tape was made for this reel (its clips are not tape media)
    }
    const omfHdl_t file = run.File();
    const omfRational_t tapeRate = TimecodeEditRate(run.videoRate);
    omfPosition_t start = 0;
    // The offset is converted from media rate to tape rate, rounding up. At 48000/1 media and a
    // 30/1 tape, 96000 samples give 60 frames, and 48001 give 31.
    omfiConvertEditRate(mediaRate, event.tapeOffset, tapeRate, kRoundCeiling, &start);
    const uint32_t start32 = static_cast<uint32_t>(start);
    // The reference uses physicalChannel + 1 and spans the event's master length, starting at the
    // converted offset.
    omfmMobAddPhysSourceRef(file, fileMob, mediaRate, 1, run.soundKindRef, found->second, start32,
                            event.physicalChannel + 1, event.masterLength);
    // Format code 5 gets physical number 1; any other code gets physicalChannel - 1, so channel 3
    // gives 2.
    SetPhysicalNumber(file, fileMob, 1, event.formatCode == 5 ? 1 : event.physicalChannel - 1);
}

} // namespace omfx
