// Master mobs made for single clips: one named after a tape clip whose media's master mob bears
// another name, and one per clip of the effects track. Failing toolkit calls are logged and the
// placement goes on with whatever mob ID the source reference holds; clips that find the file's
// mob list full (65,535 mobs) keep referencing their media's master mob and are counted, for the
// notice at the end of the run.
#include <string>

#include "effects/effect_text.h"
#include "timeline/wf_omf_event.h"
#include "writer/composition.h"
#include "writer/diagnostics.h"
#include "writer/run_state.h"
#include "writer/track_ops.h"

namespace omfx {
namespace {

// The mob the source reference names; null (after logging) when the lookup fails.
omfMobObj_t FindReferencedMob(RunState& run) {
    omfMobObj_t found = nullptr;
    const omfErr_t status = omfsFindSourceMobByID(run.File(), run.sourceRef.sourceID, &found);
    if (status != OM_ERR_NONE) {
        LogToolkitFailure(run.File(), "omfsFindSourceMobByID", status);
        return nullptr;
    }
    return found;
}

// A new primary master mob `name` whose track 1 ("Master Track") references `source`, patched to
// `length`; the source reference then names it. Null when the mob could not be made.
omfMobObj_t NewClipMasterMob(RunState& run, const std::string& name, omfMobObj_t source,
                             int64_t length) {
    const omfHdl_t file = run.File();
    omfMobObj_t master = nullptr;
    omfErr_t status = omfmMasterMobNew(file, name.c_str(), true, &master);
    if (status == OM_ERR_TOO_MANY && run.current != run.lastOnSharedMaster) {
        ++run.clipsOnSharedMaster;
        run.lastOnSharedMaster = run.current;
    }
    if (status != OM_ERR_NONE || master == nullptr) {
        LogToolkitFailure(file, "omfmMasterMobNew", status);
        return nullptr;
    }
    status = omfmMobAddMasterTrack(file, master, run.soundKind, 1, 1, "Master Track", source);
    if (status != OM_ERR_NONE) {
        LogToolkitFailure(file, "omfmMobAddMasterTrack", status);
    }
    status = PatchTrackLength(file, master, static_cast<int32_t>(length));
    if (status != OM_ERR_NONE) {
        LogToolkitFailure(file, "PatchTrackLength", status);
    }
    omfUID_t id{0, 0, 0};
    status = omfiMobGetMobID(file, master, &id);
    if (status != OM_ERR_NONE) {
        LogToolkitFailure(file, "omfiMobGetMobID", status);
    } else {
        run.sourceRef.sourceID = id;
    }
    return master;
}

} // namespace

void MakeClipMasterMob(RunState& run) {
    const omfHdl_t file = run.File();
    const omfMobObj_t found = FindReferencedMob(run);
    if (found == nullptr) {
        return; // nothing known to compare with or to reference
    }
    char name[256] = {};
    omfiMobGetInfo(file, found, nullptr, sizeof name, name, nullptr, nullptr);
    const EventRecord& record = run.Record();
    const std::string clipName = FieldText(record.clipName);
    if (FieldText(name) == clipName) {
        return;
    }
    omfMobObj_t fileMob = nullptr;
    if (ResolveFirstTrackSource(file, found, &fileMob) == 0) {
        return; // the media's master mob references nothing a new master could share
    }
    const omfMobObj_t master = NewClipMasterMob(run, clipName, fileMob, record.masterLength);
    if (master == nullptr) {
        return;
    }
    omfMSlotObj_t track = nullptr;
    if (FindTrackByTrackID(file, master, 1, &track) == OM_ERR_NONE) {
        omfiTrackSetPhysicalNum(file, track,
                                record.formatCode == 5 ? 1u : record.physicalChannel - 1u);
    }
}

void MakeEffectsTrackMasterMob(RunState& run, int64_t length) {
    const omfMobObj_t found = FindReferencedMob(run);
    if (found == nullptr) {
        return;
    }
    NewClipMasterMob(run, FieldText(run.Record().fxName), found, length);
}

} // namespace omfx
