// Toolkit throughput: building clip structures of the kind the export writer makes (a source
// clip with an attribute list, a dissolve, a gain scope) and closing the file.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "toolkit/omf_toolkit.h"

namespace {

// Returns the named data kind, or null when the lookup leaves def unset; the status is not
// checked.
omfDDefObj_t Kind(omfHdl_t file, const char* name) {
    omfDDefObj_t def = nullptr;
    omfErr_t status = OM_ERR_NONE;
    omfiDatakindLookup(file, name, &def, &status);
    return def;
}

// Attaches to obj a _USER object attribute whose ATTR list holds two string attributes: the media
// path first, then clipID.
void AddOrigin(omfHdl_t f, omfObject_t obj, const std::string& clipID) {
    omfObject_t list = nullptr, path = nullptr, id = nullptr, user = nullptr;
    omfsObjectNew(f, "ATTR", &list);
    omfsObjectNew(f, "ATTB", &path);
    omfsObjectNew(f, "ATTB", &id);
    omfsObjectNew(f, "ATTB", &user);
    omfsWriteAttrKind(f, user, kOmfPropAttbKind, kOMFObjectAttribute);
    omfsWriteString(f, user, kOmfPropAttbName, "_USER");
    omfsWriteAttrKind(f, path, kOmfPropAttbKind, kOMFStringAttribute);
    omfsWriteString(f, path, kOmfPropAttbName, "OrigMediaPath");
    omfsWriteString(f, path, kOmfPropAttbString, "C:\\Media\\Session\\Audio Files\\take.aif");
    omfsWriteAttrKind(f, id, kOmfPropAttbKind, kOMFStringAttribute);
    omfsWriteString(f, id, kOmfPropAttbName, "ClipID");
    omfsWriteString(f, id, kOmfPropAttbString, clipID.c_str());
    omfsAppendObjRefArray(f, list, kOmfPropAttrRefs, path);
    omfsPutNthObjRefArray(f, list, kOmfPropAttrRefs, id, 2);
    omfsWriteObjRef(f, user, kOmfPropAttbObject, list);
    omfsAppendAttribute(f, obj, kOmfPropAttributes, user);
}

// Writes one file. It holds a master mob with a 1<<30-sample nil reference on track 1 for every
// clip to point at. It also holds a composition mob whose tracks, numbered 2 to tracks+1, take the
// clips in turn. If the file cannot be created, the session is ended and nothing is built.
void BuildAndClose(int clips, int tracks) {
    omfSessionHdl_t session = nullptr;
    const omfProductIdentification_t ident{"Bench", "Toolkit bench", "1.0", 551,
                                           "Pc",    {1, 0, 0, 0, 1}};
    omfsBeginSession(&ident, &session);
    omfHdl_t f = nullptr;
    if (omfsCreateFile("toolkit_bench.omf", session, kOmfRev2x, &f) != OM_ERR_NONE) {
        omfsEndSession(session);
        return;
    }
    omfDDefObj_t sound = Kind(f, "omfi:data:Sound");
    omfDDefObj_t rational = Kind(f, "omfi:data:Rational");
    omfMobObj_t master = nullptr;
    omfmMasterMobNew(f, "Master", true, &master);
    omfmMobAddNilReference(f, master, 1, 1 << 30, sound, {48000, 1});
    omfUID_t masterID{};
    omfiMobGetMobID(f, master, &masterID);
    omfMobObj_t comp = nullptr;
    omfiCompMobNew(f, "Bench", true, &comp);
    const omfArgIDType_t bypass = -1;
    omfEDefObj_t gainDef = nullptr, dissolveDef = nullptr;
    omfiEffectDefNew(f, "omfi:effect:MonoAudioGain", "Mono Audio Gain", "", &bypass, false,
                     &gainDef);
    omfiEffectDefNew(f, "omfi:effect:SimpleMonoAudioDissolve", "Simple Mono Audio Dissolve", "",
                     &bypass, false, &dissolveDef);
    std::vector<omfTrackHdl_t> track(static_cast<size_t>(tracks));
    for (int t = 0; t < tracks; ++t) {
        omfcSimpleTrackNew(f, comp, static_cast<omfTrackID_t>(t + 2), "A", {48000, 1},
                           "omfi:data:Sound", &track[static_cast<size_t>(t)]);
    }
    // Equal numerator and denominator, so the constant gain is exactly 1.
    const omfRational_t unity{536870912, 536870912};
    for (int i = 0; i < clips; ++i) {
        omfTrackHdl_t t = track[static_cast<size_t>(i % tracks)];
        omfSegObj_t clip = nullptr;
        omfiSourceClipNew(f, sound, 1000, omfSourceRef_t{masterID, 1, i}, &clip);
        AddOrigin(f, clip, std::to_string(i));
        // From the second round on, every track already holds a clip, so a 100-long dissolve
        // transition is appended before the new clip; with 16 tracks, clip 16 is the first to get
        // one.
        if (i >= tracks) {
            omfSegObj_t level = nullptr;
            omfiVaryValueNew(f, rational, 100, kLinearInterp, &level);
            // The dissolve level runs linearly from 0 at the start of the transition to 1 at its
            // end.
            const omfRational_t from{0, 100}, to{100, 100};
            omfiVaryValueAddPoint(f, level, {0, 10000}, kNoEditHint, rational, 8, &from);
            omfiVaryValueAddPoint(f, level, {10000, 10000}, kNoEditHint, rational, 8, &to);
            omfEffObj_t effect = nullptr;
            omfiEffectNew(f, sound, 100, dissolveDef, &effect);
            omfESlotObj_t slot = nullptr;
            omfiEffectAddNewSlot(f, effect, -3, level, &slot);
            omfiEffectSetBypassOverride(f, effect, -1);
            omfCpntObj_t tran = nullptr;
            omfiTransitionNew(f, sound, 100, 50, effect, &tran);
            omfsWriteArgIDType(f, tran, kOmfPropArgID, -1);
            omfiSequenceAppendCpnt(f, t->sequence, tran);
        }
        // Each clip is wrapped in a nested scope. Slot one is the clip, and slot two is a gain
        // effect whose input slot holds a scope reference and whose level is the unity constant.
        omfSegObj_t scope = nullptr;
        omfiNestedScopeNew(f, sound, 1000, &scope);
        omfiNestedScopeAppendSlot(f, scope, clip);
        omfEffObj_t gain = nullptr;
        omfiEffectNew(f, sound, 1000, gainDef, &gain);
        omfSegObj_t ref = nullptr;
        omfiScopeRefNew(f, sound, 1000, 0, 1, &ref);
        omfESlotObj_t slot = nullptr;
        omfiEffectAddNewSlot(f, gain, -1, ref, &slot);
        omfSegObj_t constant = nullptr;
        omfiConstValueNew(f, rational, 1000, 8, &unity, &constant);
        omfiEffectAddNewSlot(f, gain, 1, constant, &slot);
        omfiEffectSetBypassOverride(f, gain, -1);
        omfiNestedScopeAppendSlot(f, scope, gain);
        omfiSequenceAppendCpnt(f, t->sequence, scope);
    }
    // Tracks are closed before the file; then the file is closed and the session ended.
    for (omfTrackHdl_t t : track) {
        omfcSimpleTrackClose(t);
    }
    omfsCloseFile(f);
    omfsEndSession(session);
}

// Each iteration rebuilds toolkit_bench.omf from scratch with 16 tracks; the items processed are
// the clips.
void BM_ToolkitClipStructures(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BuildAndClose(clips, 16);
    }
    state.SetItemsProcessed(state.iterations() * clips);
}
// Runs at 1000, 10000 and 100000 clips, reported in milliseconds.
BENCHMARK(BM_ToolkitClipStructures)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
