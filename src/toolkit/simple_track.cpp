// Simple-track conveniences. A simple track is made whole at once: the track exists (and can be
// found by its ID) from omfcSimpleTrackNew on, with its sequence as its segment; components
// appended to the context's sequence are in the track. omfcSimpleTrackClose only ends the context.
#include <new>

#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_build.h"
#include "toolkit/tk_model.h"

using namespace omfx::tk;

namespace {

// The file's trackContexts map takes ownership of the context. The global registry keeps only its
// address, so that track handles can be checked.
omfErr_t NewContext(omfFile& f, uint32_t mob, uint32_t track, uint32_t sequence, uint32_t kind,
                    omfTrackHdl_t* out) {
    auto owned = std::unique_ptr<omfcSimpleTrack>(new (std::nothrow) omfcSimpleTrack{});
    if (!owned) {
        return OM_ERR_NOMEMORY;
    }
    omfcSimpleTrack* ctx = owned.get();
    // Unregister and omfcSimpleTrackClose zero this cookie; a zero cookie makes
    // omfcSimpleTrackClose reject the handle.
    ctx->cookie = kOmfcTrackCookie;
    ctx->file = &f;
    ctx->mob = f.objects.Handle(mob);
    ctx->track = f.objects.Handle(track);
    // A sequence of kNone, as a timecode track passes, leaves the context with no sequence.
    ctx->sequence = sequence != kNone ? f.objects.Handle(sequence) : nullptr;
    ctx->datakind = f.objects.Handle(kind);
    f.trackContexts.emplace(ctx, std::move(owned));
    Handles().trackContexts.insert(ctx);
    *out = ctx;
    return OM_ERR_NONE;
}

} // namespace

// Makes an empty SEQU of the named data kind with length 0, adds it to the mob as a track at
// origin 0, and returns a context for that sequence.
omfErr_t omfcSimpleTrackNew(omfHdl_t file, omfMobObj_t mob, omfTrackID_t trackID, const char* name,
                            omfRational_t editRate, const char* datakindName,
                            omfTrackHdl_t* track) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    if (track == nullptr || datakindName == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    // The data kind is looked up by name among the kinds the file defines.
    const auto kindIt = f->dataKinds.find(datakindName);
    if (kindIt == f->dataKinds.end()) {
        return OM_ERR_INVALID_DATAKIND;
    }
    const uint32_t kind = kindIt->second;
    // The rate, a track ID of 0 and a duplicate ID are all checked before any object is created.
    if (omfErr_t s = CheckNewTrack(*f, m, editRate, trackID); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t seq = NewListComponent(*f, Cls::SEQU, kind, 0, P::SequComponents, &s);
    if (seq == kNone) {
        return s;
    }
    uint32_t t = kNone;
    if ((s = AddTrack(*f, m, editRate, seq, 0, trackID, name, &t)) != OM_ERR_NONE) {
        return s;
    }
    return NewContext(*f, m, t, seq, kind, track);
}

// Unlike omfcSimpleTrackNew, the segment is a TCCP of the given length and the context has no
// sequence to append to.
omfErr_t omfcSimpleTimecodeTrackNew(omfHdl_t file, omfMobObj_t mob, omfTrackID_t trackID,
                                    const char* name, omfRational_t editRate, omfLength_t length,
                                    omfTimecode_t timecode, omfTrackHdl_t* track) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    if (track == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    if (!ValidRate(editRate)) {
        return OM_ERR_BADRATE;
    }
    if (length < 0) {
        return OM_ERR_BAD_LENGTH;
    }
    if (timecode.fps == 0 || timecode.startFrame < 0) {
        return OM_ERR_TIMECODE;
    }
    if (omfErr_t s = CheckNewTrack(*f, m, editRate, trackID); s != OM_ERR_NONE) {
        return s;
    }
    // The timecode is the track's segment itself, as in the reference toolkit's compositions.
    omfErr_t s = OM_ERR_NONE;
    const uint32_t tc = NewComponent(*f, Cls::TCCP, f->kindTimecode, length, &s);
    if (tc == kNone) {
        return s;
    }
    // Each setter's status is kept in s; the first nonzero one stops the chain and is returned.
    if ((s = SetPosition(*f, tc, P::TccpStart, timecode.startFrame)) ||
        (s = SetU16(*f, tc, P::TccpFPS, T::UInt16, timecode.fps)) ||
        (s = SetBool(*f, tc, P::TccpDrop, timecode.drop == kTcDrop))) {
        return s;
    }
    uint32_t t = kNone;
    if ((s = AddTrack(*f, m, editRate, tc, 0, trackID, name, &t)) != OM_ERR_NONE) {
        return s;
    }
    return NewContext(*f, m, t, kNone, f->kindTimecode, track);
}

// Ends only the context; the track and its components stay in the mob. An unknown or already
// closed handle gives OM_ERR_NULL_PARAM.
omfErr_t omfcSimpleTrackClose(omfTrackHdl_t track) {
    if (track == nullptr || Handles().trackContexts.count(track) == 0 ||
        track->cookie != kOmfcTrackCookie) {
        return OM_ERR_NULL_PARAM;
    }
    omfFile* f = FileOf(track->file);
    if (f == nullptr) {
        return OM_ERR_BAD_FHDL;
    }
    track->cookie = 0;
    Handles().trackContexts.erase(track);
    // Erasing the entry destroys the context it owns, so the handle must not be used again.
    f->trackContexts.erase(track);
    return OM_ERR_NONE;
}
