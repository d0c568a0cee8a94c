/*
 * Two operations on a mob's tracks, each through its own toolkit iterator. One rewrites the length
 * of every track segment, choosing the 32-bit or 64-bit length property by file revision. The
 * other resolves the mob that the first track's source clip references. Once its iterator is
 * allocated, each disposes of it on every return or throw path. Neither keeps state between calls.
 */
#include "writer/track_ops.h"

namespace omfx {

omfErr_t PatchTrackLength(omfHdl_t file, omfMobObj_t mob, int32_t length) {
    omfFileRev_t revision = kOmfRev2x;
    omfErr_t status = omfsFileGetRev(file, &revision);
    if (status != OM_ERR_NONE) {
        return status;
    }
    // Revision 1.x and IMA files take a 32-bit length, so the value is narrowed once here. A
    // failing narrowing returns before any segment is written.
    const bool oldRevision = revision == kOmfRev1x || revision == kOmfRevIMA;
    omfUInt32 length32 = 0;
    if (oldRevision) {
        status = omfsTruncInt64toUInt32(static_cast<omfInt64>(length), &length32);
        if (status != OM_ERR_NONE) {
            return status;
        }
    }

    omfInt32 trackCount = 0;
    status = omfiMobGetNumTracks(file, mob, &trackCount);
    if (status != OM_ERR_NONE) {
        return status;
    }
    omfIterHdl_t iterator = nullptr;
    status = omfiIteratorAlloc(file, &iterator);
    if (status != OM_ERR_NONE) {
        return status;
    }
    // The loop stops at the first failure; segments already rewritten by then stay rewritten.
    for (omfInt32 i = 0; i < trackCount && status == OM_ERR_NONE; ++i) {
        omfMSlotObj_t track = nullptr;
        status = omfiMobGetNextTrack(iterator, mob, nullptr, &track);
        if (status != OM_ERR_NONE) {
            break;
        }
        omfSegObj_t segment = nullptr;
        status =
            omfiTrackGetInfo(file, mob, track, nullptr, 0, nullptr, nullptr, nullptr, &segment);
        if (status != OM_ERR_NONE) {
            break;
        }
        if (oldRevision) {
            status =
                omfsWriteInt32(file, segment, kOmfPropLength32, static_cast<omfInt32>(length32));
        } else {
            status = omfsWriteLength(file, segment, kOmfPropLength, length);
        }
    }
    // On failure the iterator is still disposed, but the earlier status is returned, not the
    // disposal's.
    if (status != OM_ERR_NONE) {
        omfiIteratorDispose(file, iterator);
        return status;
    }
    return omfiIteratorDispose(file, iterator);
}

int ResolveFirstTrackSource(omfHdl_t file, omfMobObj_t mob, omfMobObj_t* referenced) {
    omfIterHdl_t iterator = nullptr;
    omfErr_t status = omfiIteratorAlloc(file, &iterator);
    if (status != OM_ERR_NONE) {
        throw static_cast<int>(status);
    }
    // Only the first track is fetched. The iterator is disposed right after, before the track's
    // slot is inspected.
    const omfSearchCrit_t everyTrack{kNoSearch, 0};
    omfMSlotObj_t track = nullptr;
    status = omfiMobGetNextTrack(iterator, mob, &everyTrack, &track);
    // A mob with no track is a normal 0 result, not an error. It is remembered here so the
    // iterator can be disposed before returning.
    const bool noTrack = status == OM_ERR_NO_MORE_OBJECTS;
    if (status != OM_ERR_NONE && !noTrack) {
        omfiIteratorDispose(file, iterator); // the iterator must not outlive the throw
        throw static_cast<int>(status);
    }
    status = omfiIteratorDispose(file, iterator);
    if (status != OM_ERR_NONE) {
        throw static_cast<int>(status);
    }
    if (noTrack) {
        return 0;
    }
    omfSegObj_t segment = nullptr;
    status = omfiMobSlotGetInfo(file, track, nullptr, &segment);
    if (status != OM_ERR_NONE) {
        throw static_cast<int>(status);
    }
    omfErr_t kindStatus = OM_ERR_NONE;
    // A first segment of any other kind gives 0.
    if (!omfiIsASourceClip(file, segment, &kindStatus)) {
        return 0;
    }
    // A failed resolve gives 0 instead of throwing, unlike the earlier toolkit failures.
    return omfiSourceClipResolveRef(file, segment, referenced) == OM_ERR_NONE ? 1 : 0;
}

} // namespace omfx
