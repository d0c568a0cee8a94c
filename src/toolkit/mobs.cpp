// Mobs, tracks and track iteration.
#include "toolkit/omf_determinism.h"
#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_build.h"
#include "toolkit/tk_model.h"

using namespace omfx::tk;

namespace omfx::tk {

namespace {

// Builds {prefix, creation seconds, minor}, where the prefix is 0xFFFFFFFF when the session's
// product ID is 0. Fresh minors are drawn until mobById holds no mob with the same key.
omfUID_t NewMobID(omfFile& f, uint32_t now) {
    const int32_t product = f.session->productID;
    omfUID_t id{product != 0 ? static_cast<uint32_t>(product) : 0xFFFFFFFFu, now,
                omfx::toolkit::TakeMobIdMinor()};
    while (f.mobById.count(KeyOf(id)) != 0) {
        id.minor = omfx::toolkit::TakeMobIdMinor();
    }
    return id;
}

// Puts the mob index in the high half and the track ID in the low half. Mob 3, track 2 gives
// 0x0000000300000002, so distinct pairs never share a key.
uint64_t TrackKey(uint32_t mob, uint32_t trackID) {
    return (uint64_t{mob} << 32) | trackID;
}

} // namespace

// Creates the descriptor object and records its rate in a DescRec, which the object reaches
// through its aux index. MDFL subclasses also get length 0, not-OMFI, the rate, and the codec ID
// and description: AIFC for AIFD, WAVE for every other class. If a setter fails, *descriptor is
// not written, but the object and its DescRec stay.
omfErr_t MakeDescriptor(omfFile& f, Cls cls, omfRational_t sampleRate, uint32_t* descriptor) {
    omfErr_t s = OM_ERR_NONE;
    const uint32_t d = NewObject(f, cls, &s);
    if (d == kNone) {
        return s;
    }
    f.descriptors.push_back(DescRec{sampleRate, 0, kNone});
    f.objects.At(d).aux = static_cast<uint32_t>(f.descriptors.size() - 1);
    if (IsA(cls, Cls::MDFL)) {
        const bool aifc = cls == Cls::AIFD;
        // Each assignment yields a status, and || stops at the first nonzero one.
        if ((s = SetLength(f, d, P::MdflLength, 0)) || (s = SetBool(f, d, P::MdflIsOMFI, false)) ||
            (s = SetRational(f, d, P::MdflSampleRate, sampleRate)) ||
            (s = SetString(f, d, P::MdesKitCodecID, T::String, aifc ? "AIFC" : "WAVE")) ||
            (s = SetString(f, d, P::MdesKitCodecDesc, T::String,
                           aifc ? "AIFC Codec" : "WAVE Codec"))) {
            return s;
        }
    }
    *descriptor = d;
    return OM_ERR_NONE;
}

omfErr_t MakeMob(omfFile& f, Cls cls, const char* name, bool primary, uint32_t descriptor,
                 uint32_t* mob) {
    // Room in the head's mob arrays is checked before anything is created, so a full array fails
    // without leaving a new object. Arrays not yet started are not checked here.
    if (f.headMobs != kNone) {
        if (omfErr_t s = ArrayHasRoom(f, f.headMobs); s != OM_ERR_NONE) {
            return s;
        }
    }
    if (primary && f.headPrimaryMobs != kNone) {
        if (omfErr_t s = ArrayHasRoom(f, f.headPrimaryMobs); s != OM_ERR_NONE) {
            return s;
        }
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t m = NewObject(f, cls, &s);
    if (m == kNone) {
        return s;
    }
    // One clock reading supplies the ID major and both timestamps, so all three agree.
    const uint32_t now = omfx::toolkit::CurrentTimeSeconds();
    // The record caches the ID, name, timestamps and descriptor for the getters. Its slots array
    // is filled in further down.
    MobRec rec{NewMobID(f, now),
               name != nullptr ? KeepString(f, name) : kNone,
               omfTimeStamp_t{now, true},
               omfTimeStamp_t{now, true},
               kNone,
               descriptor,
               kNone};
    f.mobs.push_back(rec);
    const auto recIndex = static_cast<uint32_t>(f.mobs.size() - 1);
    f.objects.At(m).aux = recIndex;
    // The ID is registered before any property is set, so a later failure returns with the object
    // and its ID already in mobById.
    f.mobById.emplace(KeyOf(rec.id), m);

    if (name != nullptr && (s = SetString(f, m, P::MobjName, T::String, name))) {
        return s;
    }
    // Source mobs set creation time, then the media description, then last-modified. Every other
    // class sets last-modified before creation time.
    if (cls == Cls::SMOB) {
        if ((s = SetTimeStamp(f, m, P::MobjCreationTime, rec.created)) ||
            (descriptor != kNone && (s = SetRef(f, m, P::SmobMediaDescription, descriptor))) ||
            (s = SetTimeStamp(f, m, P::MobjLastModified, rec.lastModified))) {
            return s;
        }
    } else if ((s = SetTimeStamp(f, m, P::MobjLastModified, rec.lastModified)) ||
               (s = SetTimeStamp(f, m, P::MobjCreationTime, rec.created))) {
        return s;
    }
    uint32_t slots = kNone;
    if ((s = SetUID(f, m, P::MobjMobID, rec.id)) || (s = StartArray(f, m, P::MobjSlots, &slots))) {
        return s;
    }
    // The record is reached by index because only the copy inside f.mobs may hold the slots array,
    // not the local rec.
    f.mobs[recIndex].slots = slots;

    // The head's mob array is started when the first mob is made, and the primary array when the
    // first primary mob is made.
    if (f.headMobs == kNone && (s = StartArray(f, f.head, P::HeadMobs, &f.headMobs))) {
        return s;
    }
    ArrayAppend(f, f.headMobs, m);
    if (primary) {
        if (f.headPrimaryMobs == kNone &&
            (s = StartArray(f, f.head, P::HeadPrimaryMobs, &f.headPrimaryMobs))) {
            return s;
        }
        ArrayAppend(f, f.headPrimaryMobs, m);
    }
    *mob = m;
    return OM_ERR_NONE;
}

uint32_t FindTrack(const omfFile& f, uint32_t mob, uint32_t trackID) {
    const auto it = f.trackByMobAndID.find(TrackKey(mob, trackID));
    return it == f.trackByMobAndID.end() ? kNone : it->second;
}

// The checks run in order: rate, then a zero track ID, then a duplicate within the same mob. The
// same track ID may appear in different mobs.
omfErr_t CheckNewTrack(const omfFile& f, uint32_t mob, omfRational_t editRate, uint32_t trackID) {
    if (!ValidRate(editRate)) {
        return OM_ERR_BADRATE;
    }
    if (trackID == 0) {
        return OM_ERR_NULL_PARAM;
    }
    return FindTrack(f, mob, trackID) != kNone ? OM_ERR_DUPLICATE : OM_ERR_NONE;
}

omfErr_t AddTrack(omfFile& f, uint32_t mob, omfRational_t editRate, uint32_t segment,
                  int64_t origin, uint32_t trackID, const char* name, uint32_t* track) {
    if (omfErr_t s = CheckNewTrack(f, mob, editRate, trackID); s != OM_ERR_NONE) {
        return s;
    }
    // The mob's slots array is reached through its MobRec, and its room is checked before any
    // object is made.
    const uint32_t slots = f.mobs[f.objects.At(mob).aux].slots;
    if (omfErr_t s = ArrayHasRoom(f, slots); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t slot = NewObject(f, Cls::MSLT, &s);
    if (slot == kNone) {
        return s;
    }
    if ((s = SetRational(f, slot, P::MsltEditRate, editRate)) ||
        (s = SetRef(f, slot, P::MsltSegment, segment))) {
        return s;
    }
    // The track descriptor holds the origin, the track ID, the optional name and, later, the
    // physical track number. The slot refers to it through MsltTrackDesc.
    const uint32_t desc = NewObject(f, Cls::TRKD, &s);
    if (desc == kNone) {
        return s;
    }
    if ((s = SetPosition(f, desc, P::TrkdOrigin, origin)) ||
        (s = SetU32(f, desc, P::TrkdTrackID, T::UInt32, trackID)) ||
        (name != nullptr && (s = SetString(f, desc, P::TrkdTrackName, T::String, name))) ||
        (s = SetRef(f, slot, P::MsltTrackDesc, desc))) {
        return s;
    }
    f.tracks.push_back(TrackRec{editRate, mob, segment, desc, trackID,
                                name != nullptr ? KeepString(f, name) : kNone, origin});
    const auto rec = static_cast<uint32_t>(f.tracks.size() - 1);
    // The slot and its descriptor share one TrackRec, so the aux of either object leads to the
    // same record.
    f.objects.At(slot).aux = rec;
    f.objects.At(desc).aux = rec;
    // The track ID is registered only after every property succeeded, so a failed call leaves it
    // free. Objects already made in that call stay.
    f.trackByMobAndID.emplace(TrackKey(mob, trackID), slot);
    ArrayAppend(f, slots, slot);
    *track = slot;
    return OM_ERR_NONE;
}

// track must be a slot index. The physical number is stored on the slot's descriptor, not on the
// slot.
omfErr_t SetPhysicalTrack(omfFile& f, uint32_t track, uint32_t physical) {
    const uint32_t desc = f.tracks[f.objects.At(track).aux].trackDesc;
    return SetU32(f, desc, P::TrkdPhysicalTrack, T::UInt32, physical);
}

} // namespace omfx::tk

namespace {

// The file of a call and the pointer that receives what the call finds or makes.
omfErr_t FileAndOut(omfHdl_t file, const void* out, omfFile** f) {
    *f = FileOf(file);
    // A bad file handle is reported before a null output pointer.
    if (*f == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    return out == nullptr ? OM_ERR_NULL_PARAM : OM_ERR_NONE;
}

// Creates composition and master mobs, neither of which has a descriptor. The handle is written
// only on success.
omfErr_t NewMobCall(omfHdl_t file, Cls cls, const char* name, bool primary, omfMobObj_t* mob) {
    omfFile* f = nullptr;
    if (omfErr_t s = FileAndOut(file, mob, &f); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t m = kNone;
    if (omfErr_t s = MakeMob(*f, cls, name, primary, kNone, &m); s != OM_ERR_NONE) {
        return s;
    }
    *mob = f->objects.Handle(m);
    return OM_ERR_NONE;
}

// A new source mob with a new media descriptor of class `descriptorClass`.
omfErr_t NewSourceMob(omfFile& f, const char* name, Cls descriptorClass, omfRational_t sampleRate,
                      omfMobObj_t* mob) {
    // A full head mob array returns OM_ERR_TOO_MANY before the descriptor is made, so no
    // descriptor is left without a mob.
    if (f.headMobs != kNone && ArrayHasRoom(f, f.headMobs) != OM_ERR_NONE) {
        return OM_ERR_TOO_MANY;
    }
    uint32_t d = kNone;
    if (omfErr_t s = MakeDescriptor(f, descriptorClass, sampleRate, &d); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t m = kNone;
    if (omfErr_t s = MakeMob(f, Cls::SMOB, name, false, d, &m); s != OM_ERR_NONE) {
        return s;
    }
    *mob = f.objects.Handle(m);
    return OM_ERR_NONE;
}

} // namespace

omfErr_t omfiCompMobNew(omfHdl_t file, const char* name, omfBool isPrimary, omfMobObj_t* mob) {
    return NewMobCall(file, Cls::CMOB, name, isPrimary, mob);
}

omfErr_t omfmMasterMobNew(omfHdl_t file, const char* name, omfBool isPrimary, omfMobObj_t* mob) {
    return NewMobCall(file, Cls::MMOB, name, isPrimary, mob);
}

omfErr_t omfmFileMobNew(omfHdl_t file, const char* name, omfRational_t editRate,
                        const char* codecID, omfMobObj_t* mob) {
    omfFile* f = nullptr;
    if (omfErr_t s = FileAndOut(file, mob, &f); s != OM_ERR_NONE) {
        return s;
    }
    if (codecID == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    // AIFC and WAVE are the only accepted codec IDs. Any other returns OM_ERR_CODEC before the
    // edit rate is checked.
    Cls descriptorClass = Cls::AIFD;
    if (std::string_view(codecID) == "AIFC") {
        descriptorClass = Cls::AIFD;
    } else if (std::string_view(codecID) == "WAVE") {
        descriptorClass = Cls::WAVD;
    } else {
        return OM_ERR_CODEC;
    }
    if (!ValidRate(editRate)) {
        return OM_ERR_BADRATE;
    }
    return NewSourceMob(*f, name, descriptorClass, editRate, mob);
}

omfErr_t omfmTapeMobNew(omfHdl_t file, const char* name, omfMobObj_t* mob) {
    omfFile* f = nullptr;
    if (omfErr_t s = FileAndOut(file, mob, &f); s != OM_ERR_NONE) {
        return s;
    }
    // Tape mobs take no edit rate. Their descriptor gets 0/1, which is never passed through
    // ValidRate.
    return NewSourceMob(*f, name, Cls::MDTP, omfRational_t{0, 1}, mob);
}

omfErr_t omfiMobGetMobID(omfHdl_t file, omfMobObj_t mob, omfUID_t* mobID) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    if (mobID == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    *mobID = f->mobs[f->objects.At(m).aux].id;
    return OM_ERR_NONE;
}

omfErr_t omfiMobGetInfo(omfHdl_t file, omfMobObj_t mob, omfUID_t* mobID, omfInt32 nameSize,
                        char* name, omfTimeStamp_t* lastModified, omfTimeStamp_t* creationTime) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    const MobRec& rec = f->mobs[f->objects.At(m).aux];
    if (mobID != nullptr) {
        *mobID = rec.id;
    }
    // A size of zero or less skips the copy, and the name buffer is then left untouched.
    if (name != nullptr && nameSize > 0) {
        CopyBounded(KeptString(*f, rec.name), name, static_cast<size_t>(nameSize));
    }
    if (lastModified != nullptr) {
        *lastModified = rec.lastModified;
    }
    if (creationTime != nullptr) {
        *creationTime = rec.created;
    }
    return OM_ERR_NONE;
}

omfErr_t omfiMobGetNumTracks(omfHdl_t file, omfMobObj_t mob, omfInt32* numTracks) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    if (numTracks == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    *numTracks = static_cast<omfInt32>(f->arrays[f->mobs[f->objects.At(m).aux].slots].items.size());
    return OM_ERR_NONE;
}

omfErr_t omfsFindSourceMobByID(omfHdl_t file, omfUID_t mobID, omfMobObj_t* mob) {
    omfFile* f = nullptr;
    if (omfErr_t s = FileAndOut(file, mob, &f); s != OM_ERR_NONE) {
        return s;
    }
    const auto it = f->mobById.find(KeyOf(mobID));
    // Master mobs and source mobs can be the source of a clip; composition mobs are not found.
    if (it == f->mobById.end() || f->objects.At(it->second).cls == Cls::CMOB) {
        return OM_ERR_MOB_NOT_FOUND;
    }
    *mob = f->objects.Handle(it->second);
    return OM_ERR_NONE;
}

omfErr_t omfiMobAppendNewTrack(omfHdl_t file, omfMobObj_t mob, omfRational_t editRate,
                               omfSegObj_t segment, omfPosition_t origin, omfTrackID_t trackID,
                               const char* name, omfMSlotObj_t* track) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t seg = kNone;
    // The mob and the segment are resolved before the output pointer is checked, so bad handles
    // are reported before a null track.
    if (omfErr_t s = IndexOf(*f, segment, Cls::SEGM, &seg); s != OM_ERR_NONE) {
        return s;
    }
    if (track == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    uint32_t t = kNone;
    if (omfErr_t s = AddTrack(*f, m, editRate, seg, origin, trackID, name, &t); s != OM_ERR_NONE) {
        return s;
    }
    *track = f->objects.Handle(t);
    return OM_ERR_NONE;
}

omfErr_t FindTrackByTrackID(omfHdl_t file, omfMobObj_t mob, omfTrackID_t trackID,
                            omfMSlotObj_t* track) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    if (track == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    // Looks the track up through the (mob, track ID) key, with no scan of the slots array.
    const uint32_t t = FindTrack(*f, m, trackID);
    if (t == kNone) {
        return OM_ERR_TRACK_NOT_FOUND;
    }
    *track = f->objects.Handle(t);
    return OM_ERR_NONE;
}

omfErr_t omfiTrackSetPhysicalNum(omfHdl_t file, omfMSlotObj_t track, omfUInt32 physicalNum) {
    omfFile* f = nullptr;
    uint32_t t = kNone;
    if (omfErr_t s = Resolve(file, track, Cls::MSLT, &f, &t); s != OM_ERR_NONE) {
        return s;
    }
    return SetPhysicalTrack(*f, t, physicalNum);
}

omfErr_t omfiTrackGetInfo(omfHdl_t file, omfMobObj_t mob, omfMSlotObj_t track,
                          omfRational_t* editRate, omfInt32 nameSize, char* name,
                          omfPosition_t* origin, omfTrackID_t* trackID, omfSegObj_t* segment) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t t = kNone;
    if (omfErr_t s = IndexOf(*f, track, Cls::MSLT, &t); s != OM_ERR_NONE) {
        return s;
    }
    const TrackRec& rec = f->tracks[f->objects.At(t).aux];
    // A slot owned by a different mob is reported as not found, and none of its fields are
    // written.
    if (rec.mob != m) {
        return OM_ERR_TRACK_NOT_FOUND;
    }
    if (editRate != nullptr) {
        *editRate = rec.editRate;
    }
    if (name != nullptr && nameSize > 0) {
        CopyBounded(KeptString(*f, rec.name), name, static_cast<size_t>(nameSize));
    }
    if (origin != nullptr) {
        *origin = rec.origin;
    }
    if (trackID != nullptr) {
        *trackID = rec.trackID;
    }
    if (segment != nullptr) {
        *segment = f->objects.Handle(rec.segment);
    }
    return OM_ERR_NONE;
}

omfErr_t omfiMobSlotGetInfo(omfHdl_t file, omfMSlotObj_t slot, omfRational_t* editRate,
                            omfSegObj_t* segment) {
    omfFile* f = nullptr;
    uint32_t t = kNone;
    if (omfErr_t s = Resolve(file, slot, Cls::MSLT, &f, &t); s != OM_ERR_NONE) {
        return s;
    }
    // Unlike omfiTrackGetInfo, this takes no mob and does not check which mob owns the slot.
    const TrackRec& rec = f->tracks[f->objects.At(t).aux];
    if (editRate != nullptr) {
        *editRate = rec.editRate;
    }
    if (segment != nullptr) {
        *segment = f->objects.Handle(rec.segment);
    }
    return OM_ERR_NONE;
}

// ---------------------------------------------------------------------------------------------
// Iterators
// ---------------------------------------------------------------------------------------------

omfErr_t omfiIteratorAlloc(omfHdl_t file, omfIterHdl_t* iter) {
    omfFile* f = nullptr;
    if (omfErr_t s = FileAndOut(file, iter, &f); s != OM_ERR_NONE) {
        return s;
    }
    // nothrow new turns an allocation failure into OM_ERR_NOMEMORY. The iterator starts with no
    // mob and position 0.
    auto owned = std::unique_ptr<omfIterator>(new (std::nothrow) omfIterator{f, kNone, 0, false});
    if (!owned) {
        return OM_ERR_NOMEMORY;
    }
    omfIterator* it = owned.get();
    // The file owns the iterator through its map. The process-wide Handles set is what later calls
    // check an iterator handle against.
    f->iterators.emplace(it, std::move(owned));
    Handles().iterators.insert(it);
    *iter = it;
    return OM_ERR_NONE;
}

omfErr_t omfiIteratorDispose(omfHdl_t file, omfIterHdl_t iter) {
    omfFile* f = FileOf(file);
    if (f == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    // An unknown iterator, a disposed one or one belonging to another file is rejected with
    // OM_ERR_NULL_PARAM.
    if (iter == nullptr || Handles().iterators.count(iter) == 0 || iter->file != f) {
        return OM_ERR_NULL_PARAM;
    }
    Handles().iterators.erase(iter);
    // Erasing the owning map entry destroys the iterator, so the handle must not be used
    // afterwards.
    f->iterators.erase(iter);
    return OM_ERR_NONE;
}

omfErr_t omfiMobGetNextTrack(omfIterHdl_t iter, omfMobObj_t mob, const omfSearchCrit_t* crit,
                             omfMSlotObj_t* track) {
    // Only the process-wide set is consulted. The file comes from the iterator itself, not from a
    // file handle.
    if (iter == nullptr || Handles().iterators.count(iter) == 0) {
        return OM_ERR_NULL_PARAM;
    }
    omfFile& f = *iter->file;
    uint32_t m = kNone;
    if (omfErr_t s = IndexOf(f, mob, Cls::MOBJ, &m); s != OM_ERR_NONE) {
        return s;
    }
    if (track == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    if (iter->mob != m) {
        // A new mob starts a new walk.
        iter->mob = m;
        iter->position = 0;
        iter->searchDone = false;
    }
    // A track ID search yields at most one result per walk. The first call returns the match or
    // OM_ERR_NO_MORE_OBJECTS, and every later call returns OM_ERR_NO_MORE_OBJECTS until a
    // different mob is passed.
    if (crit != nullptr && crit->searchTag == kByTrackID) {
        if (iter->searchDone) {
            return OM_ERR_NO_MORE_OBJECTS;
        }
        iter->searchDone = true;
        const uint32_t t = FindTrack(f, m, crit->trackID);
        if (t == kNone) {
            return OM_ERR_NO_MORE_OBJECTS;
        }
        *track = f.objects.Handle(t);
        return OM_ERR_NONE;
    }
    // Any search tag other than none or track ID is refused.
    if (crit != nullptr && crit->searchTag != kNoSearch) {
        return OM_ERR_NULL_PARAM;
    }
    const std::vector<uint32_t>& slots = f.arrays[f.mobs[f.objects.At(m).aux].slots].items;
    // Walks the slots in the order they were appended. With two tracks, the calls return slot 0,
    // then slot 1, then OM_ERR_NO_MORE_OBJECTS.
    if (iter->position >= slots.size()) {
        return OM_ERR_NO_MORE_OBJECTS;
    }
    *track = f.objects.Handle(slots[iter->position++]);
    return OM_ERR_NONE;
}
