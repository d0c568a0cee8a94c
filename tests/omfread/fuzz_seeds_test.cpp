// Writes the small OMF files that seed the OMF reader's fuzz target (fuzz/seeds/omfread): a
// composition with a timecode track and a sound track of filler, dissolve, source clip and
// nested gain scope with attributes; a master mob, a file mob with an AIFF-C descriptor and
// locator; embedded samples; class dictionary, definitions and identification; and a file of the
// rarer classes. Each in both byte orders. Run by hand: OMFX_WRITE_OMF_SEEDS=<folder> with
// --gtest_also_run_disabled_tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mini_omf.h"
#include "omfread/omf_file.h"

namespace omfread::test {
namespace {

using bento::ObjectId;

// A tiny AIFF-C file: 4 frames of 16-bit mono at 48 kHz.
std::vector<uint8_t> TinyAifc() {
    // The file is built chunk by chunk: FORM header, FVER, COMM, then SSND with the 8 sample bytes
    // last. SmallComposition drops exactly those final 8 bytes to make its descriptor summary.
    std::vector<uint8_t> b;
    b.reserve(96);
    // put appends raw bytes. be32 writes a 32-bit value big-endian, as AIFF-C requires whatever
    // the OMF file's own byte order.
    auto put = [&b](std::initializer_list<int> bytes) {
        for (const int v : bytes) {
            b.push_back(static_cast<uint8_t>(v));
        }
    };
    auto be32 = [&put](uint32_t v) {
        put({static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
             static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)});
    };
    // Writes the four-character chunk tag without its terminator.
    auto tag = [&put](const char* t) { put({t[0], t[1], t[2], t[3]}); };
    tag("FORM");
    // The FORM size counts everything after this field: 4 for the AIFC type, 12 for FVER (header
    // plus 4 data bytes), 8 + 24 for COMM and 8 + 16 for SSND. That makes 72, and 80 bytes for the
    // whole file.
    be32(4 + 12 + 8 + 24 + 8 + 16);
    tag("AIFC");
    tag("FVER");
    be32(4);
    be32(0xA2805140);
    tag("COMM");
    // COMM data is 24 bytes: 18 for channels, frames, bits and rate, 4 for the compression type
    // and 2 for an empty name padded to even length.
    be32(24);
    put({0, 1, 0, 0, 0, 4, 0, 16});                  // channels, frames, bits
    put({0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}); // 48000 as an 80-bit float
    tag("NONE");
    put({0, 0});
    tag("SSND");
    // SSND data is a 4-byte offset and a 4-byte block size, both zero, then 4 frames of 2 bytes
    // each.
    be32(16);
    be32(0);
    be32(0);
    put({0, 1, 0, 2, 0xFF, 0xFE, 0x7F, 0xFF});
    return b;
}

// Makes an ATTB that holds a string under `name`. Its kind is written as 2 in a 2-byte field,
// while the _USER attribute below uses kind 3 with an object value.
ObjectId StringAttribute(MiniOmf& m, const char* name, const char* value) {
    const ObjectId a = m.Object("ATTB");
    m.Int(a, "OMFI:ATTB:Kind", "omfi:AttrKind", 2, 2);
    m.Str(a, "OMFI:ATTB:Name", name);
    m.Str(a, "OMFI:ATTB:StringAttribute", value);
    return a;
}

// A mob slot carries `segment` at the given edit rate. Its track description gives origin 0, the
// track ID, a name and physical track 1.
ObjectId Slot(MiniOmf& m, ObjectId segment, int32_t rateNum, int32_t rateDen, int trackId,
              const char* name) {
    const ObjectId slot = m.Object("MSLT");
    m.Rational(slot, "OMFI:MSLT:EditRate", rateNum, rateDen);
    m.Ref(slot, "OMFI:MSLT:Segment", segment);
    const ObjectId desc = m.Object("TRKD");
    m.Int(desc, "OMFI:TRKD:Origin", "omfi:Position32", 0, 4);
    m.Int(desc, "OMFI:TRKD:TrackID", "omfi:UInt32", trackId, 4);
    m.Str(desc, "OMFI:TRKD:TrackName", name);
    m.Int(desc, "OMFI:TRKD:PhysicalTrack", "omfi:UInt32", 1, 4);
    m.Ref(slot, "OMFI:MSLT:TrackDesc", desc);
    return slot;
}

// Every mob ID shares the parts 42 and 1000, so `minor` alone tells the mobs apart. SourceClip
// uses that same minor to point at a mob.
ObjectId Mob(MiniOmf& m, const char* cls, const char* name, uint32_t minor,
             const std::vector<ObjectId>& slots) {
    const ObjectId mob = m.Object(cls);
    m.Uid(mob, "OMFI:MOBJ:MobID", 42, 1000, minor);
    m.Str(mob, "OMFI:MOBJ:Name", name);
    m.Bytes(mob, "OMFI:MOBJ:LastModified", "omfi:TimeStamp", {0, 0, 0, 1, 1});
    m.Refs(mob, "OMFI:MOBJ:Slots", slots);
    return mob;
}

// A sound clip of `length` that names track 1 of the mob with minor `minor`, starting `start` edit
// units in.
ObjectId SourceClip(MiniOmf& m, int64_t length, uint32_t minor, int64_t start) {
    const ObjectId clip = m.Component("SCLP", "omfi:data:Sound", length);
    m.Uid(clip, "OMFI:SCLP:SourceID", 42, 1000, minor);
    m.Int(clip, "OMFI:SCLP:SourceTrackID", "omfi:UInt32", 1, 4);
    m.Int(clip, "OMFI:SCLP:StartTime", "omfi:Position32", start, 4);
    return clip;
}

// The effect ID is stored with its terminating NUL (length + 1 bytes). Bypass argument -1 and the
// time-warp flag set off complete the definition.
ObjectId EffectDef(MiniOmf& m, const char* id, const char* name) {
    const ObjectId def = m.Object("EDEF");
    m.Bytes(def, "OMFI:EDEF:EffectID", "omfi:UniqueName",
            std::vector<uint8_t>(id, id + std::char_traits<char>::length(id) + 1));
    m.Str(def, "OMFI:EDEF:EffectName", name);
    m.Int(def, "OMFI:EDEF:Bypass", "omfi:ArgIDType", -1, 4);
    m.Int(def, "OMFI:EDEF:IsTimeWarp", "omfi:Boolean", 0, 1);
    return def;
}

// Binds an argument ID to a value object inside an effect.
ObjectId EffectSlot(MiniOmf& m, int32_t arg, ObjectId value) {
    const ObjectId slot = m.Object("ESLT");
    m.Int(slot, "OMFI:ESLT:ArgID", "omfi:ArgIDType", arg, 4);
    m.Ref(slot, "OMFI:ESLT:ArgValue", value);
    return slot;
}

// Builds three mobs: a file mob described by an AIFF-C descriptor, a master mob pointing at it,
// and a composition whose clips point at the master.
std::vector<uint8_t> SmallComposition(const char* byteOrder) {
    MiniOmf m(byteOrder);
    const bool big = m.bigEndian();
    // Encodes a rational as numerator then denominator, each 4 bytes in the file's own byte order,
    // for properties stored as raw data values. For example, 100/100 big-endian gives 00 00 00 64
    // 00 00 00 64.
    auto rational = [big](int32_t num, int32_t den) {
        std::vector<uint8_t> b;
        for (const int32_t v : {num, den}) {
            for (int i = 0; i < 4; ++i) {
                const int shift = 8 * (big ? 3 - i : i);
                b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
            }
        }
        return b;
    };

    // File mob with its descriptor, and the master mob that names it.
    const ObjectId locator = m.Object("MACL");
    // A Mac locator names the external file tone.aif by volume name and directory number.
    m.Str(locator, "OMFI:MACL:FileName", "tone.aif");
    m.Str(locator, "OMFI:MACL:VName", "M-2");
    m.Int(locator, "OMFI:MACL:DirID", "omfi:Int32", 757, 4);
    const ObjectId desc = m.Object("AIFD");
    // The descriptor declares OMF-owned media at 48 kHz, 4 samples long, matching TinyAifc.
    m.Int(desc, "OMFI:MDFL:IsOMFI", "omfi:Boolean", 1, 1);
    m.Rational(desc, "OMFI:MDFL:SampleRate", 48000, 1);
    m.Int(desc, "OMFI:MDFL:Length", "omfi:Length32", 4, 4);
    m.Refs(desc, "OMFI:MDES:Locator", {locator});
    const std::vector<uint8_t> aifc = TinyAifc();
    m.Bytes(desc, "OMFI:AIFD:Summary", "omfi:DataValue",
            std::vector<uint8_t>(aifc.begin(), aifc.end() - 8));
    // The file mob's own clip names minor 0, which no mob in this file has, so the chain of
    // sources ends there.
    const ObjectId nilClip = SourceClip(m, 4, 0, 0);
    // Minor 2 is the ID that both the master mob's clip and the embedded media name.
    const ObjectId fileMob = Mob(m, "SMOB", "tone.aif", 2, {Slot(m, nilClip, 48000, 1, 1, "")});
    m.Ref(fileMob, "OMFI:SMOB:MediaDescription", desc);
    const ObjectId master =
        Mob(m, "MMOB", "Tone", 1, {Slot(m, SourceClip(m, 4, 2, 0), 48000, 1, 1, "")});

    // Composition: timecode track, and a sound track [filler][dissolve][clip][gain scope].
    const ObjectId timecode = m.Component("TCCP", "omfi:data:Timecode", 1);
    // 90000 frames at 25 fps puts the timecode start at one hour.
    m.Int(timecode, "OMFI:TCCP:Start", "omfi:Position32", 90000, 4);
    m.Int(timecode, "OMFI:TCCP:FPS", "omfi:UInt16", 25, 2);
    m.Int(timecode, "OMFI:TCCP:Drop", "omfi:Boolean", 0, 1);

    const ObjectId dissolveDef =
        EffectDef(m, "omfi:effect:SimpleMonoAudioDissolve", "Simple Mono Audio Dissolve");
    const ObjectId gainDef = EffectDef(m, "omfi:effect:MonoAudioGain", "Mono Audio Gain");
    // A varying value with two control points, rising from 0/100 at time 0 to 100/100 at time 1.
    // Its interpolation kind is written as 4 bytes.
    const ObjectId level = m.Component("VVAL", "omfi:data:Rational", 2);
    m.Int(level, "OMFI:VVAL:Interpolation", "omfi:InterpKind", 2, 4);
    std::vector<ObjectId> points;
    for (const int32_t v : {0, 100}) {
        const ObjectId point = m.Object("CTLP");
        // Point times are written as rationals directly; point values go through `rational` as raw
        // data bytes.
        m.Rational(point, "OMFI:CTLP:Time", v == 0 ? 0 : 1, 1);
        m.Bytes(point, "OMFI:CTLP:Value", "omfi:DataValue", rational(v, 100));
        m.Int(point, "OMFI:CTLP:EditHint", "omfi:EditHintType", 0, 2);
        m.Ref(point, "OMFI:CTLP:DataKind", m.DataKind("omfi:data:Rational"));
        points.push_back(point);
    }
    m.Refs(level, "OMFI:VVAL:PointList", points);
    // The dissolve effect is 2 long and takes the level curve as argument -3.
    const ObjectId dissolve = m.Component("EFFE", "omfi:data:Sound", 2);
    m.Ref(dissolve, "OMFI:EFFE:EffectKind", dissolveDef);
    m.Int(dissolve, "OMFI:EFFE:BypassOverride", "omfi:ArgIDType", -1, 4);
    m.Refs(dissolve, "OMFI:EFFE:EffectSlots", {EffectSlot(m, -3, level)});
    // The transition is 2 long and overlaps its neighbours, with its cut at 1, midway.
    const ObjectId transition = m.Component("TRAN", "omfi:data:Sound", 2);
    m.Int(transition, "OMFI:TRAN:CutPoint", "omfi:Position32", 1, 4);
    m.Ref(transition, "OMFI:TRAN:Effect", dissolve);

    // This clip sits between the transition and the scope, and plays the master (minor 1) from 0.
    const ObjectId clip = SourceClip(m, 4, 1, 0);
    const ObjectId list = m.Object("ATTR");
    m.Refs(list, "OMFI:ATTR:AttrRefs",
           {StringAttribute(m, "OrigMediaPath", "tone.aif"), StringAttribute(m, "ClipID", "7")});
    // User attributes nest: a _USER attribute of kind 3 whose object value is a list holding the
    // two string attributes.
    const ObjectId user = m.Object("ATTB");
    m.Int(user, "OMFI:ATTB:Kind", "omfi:AttrKind", 3, 2);
    m.Str(user, "OMFI:ATTB:Name", "_USER");
    m.Ref(user, "OMFI:ATTB:ObjAttribute", list);
    const ObjectId attributes = m.Object("ATTR");
    m.Refs(attributes, "OMFI:ATTR:AttrRefs", {user});
    m.Ref(clip, "OMFI:CPNT:UserAttributes", attributes);

    // Inside the scope sits a reference with relative scope 0 and relative slot 1. It is handed to
    // the gain effect as argument -1.
    const ObjectId scopeRef = m.Component("SREF", "omfi:data:Sound", 3);
    m.Int(scopeRef, "OMFI:SREF:RelativeScope", "omfi:UInt32", 0, 4);
    m.Int(scopeRef, "OMFI:SREF:RelativeSlot", "omfi:UInt32", 1, 4);
    const ObjectId gainValue = m.Component("CVAL", "omfi:data:Rational", 3);
    // Numerator and denominator are equal, so the gain is exactly 1 even though both fields hold
    // large values.
    m.Bytes(gainValue, "OMFI:CVAL:Value", "omfi:DataValue", rational(536870912, 536870912));
    const ObjectId gain = m.Component("EFFE", "omfi:data:Sound", 3);
    m.Ref(gain, "OMFI:EFFE:EffectKind", gainDef);
    m.Refs(gain, "OMFI:EFFE:EffectSlots",
           {EffectSlot(m, -1, scopeRef), EffectSlot(m, 1, gainValue)});
    // The nested scope has two slots: first a 3-long clip of the master starting at 1, then the
    // gain effect that refers back into the scope.
    const ObjectId nest = m.Component("NEST", "omfi:data:Sound", 3);
    m.Refs(nest, "OMFI:NEST:Slots", {SourceClip(m, 3, 1, 1), gain});

    const ObjectId gap = m.Component("FILL", "omfi:data:Sound", 2);
    // The length 7 is filler 2 + clip 4 + scope 3, less the 2 that the transition shares with its
    // neighbours.
    const ObjectId sequence = m.Component("SEQU", "omfi:data:Sound", 7);
    m.Refs(sequence, "OMFI:SEQU:Components", {gap, transition, clip, nest});
    // The two slots run at different edit rates: timecode at 25/1 as track 1, and sound at 48000/1
    // as track 2, named A1.
    const ObjectId comp =
        Mob(m, "CMOB", "Seed", 3,
            {Slot(m, timecode, 25, 1, 1, "Time Code Track"), Slot(m, sequence, 48000, 1, 2, "A1")});

    // Embedded samples of the file mob.
    const ObjectId media = m.Object("AIFC");
    // The media data is tied to the file mob by minor 2. The full AIFF-C bytes are embedded,
    // samples included.
    m.Uid(media, "OMFI:MDAT:MobID", 42, 1000, 2);
    m.Bytes(media, "OMFI:AIFC:AudioData", "omfi:DataValue", aifc);

    // Header lists: mobs, media, definitions, class dictionary, identification.
    const ObjectId classEntry = m.Object("CLSD");
    // A class dictionary entry for AIFC whose parent is itself, a loop that any walk up the
    // parents must stop on.
    m.Bytes(classEntry, "OMFI:CLSD:Class", "omfi:ClassID", {'A', 'I', 'F', 'C'});
    m.Ref(classEntry, "OMFI:CLSD:ParentClass", classEntry);
    const ObjectId ident = m.Object("IDNT");
    m.Str(ident, "OMFI:IDNT:CompanyName", "omfexport");
    m.Str(ident, "OMFI:IDNT:ProductName", "fuzz seed");
    m.Int(ident, "OMFI:IDNT:ProductID", "omfi:Int32", 1, 4);
    // Header lists are written as properties of the TOC object. All three mobs go in Mobs; only
    // the composition goes in PrimaryMobs.
    m.Refs(bento::kTocObject, "OMFI:HEAD:Mobs", {fileMob, master, comp});
    m.Refs(bento::kTocObject, "OMFI:HEAD:PrimaryMobs", {comp});
    m.Refs(bento::kTocObject, "OMFI:HEAD:MediaData", {media});
    m.Refs(bento::kTocObject, "OMFI:HEAD:DefinitionObjects",
           {dissolveDef, gainDef, m.DataKind("omfi:data:Sound")});
    m.Refs(bento::kTocObject, "OMFI:HEAD:ClassDictionary", {classEntry});
    m.Refs(bento::kTocObject, "OMFI:HEAD:IdentificationList", {ident});
    return m.Finish();
}

// The rarer classes: tape and film descriptors, a WAVE descriptor, every locator kind, a
// selector, a media group, an edit rate converter, a pulldown and an edge code.
std::vector<uint8_t> SmallOddments(const char* byteOrder) {
    // Builds five mobs: tape and film source mobs, a WAVE file mob, a master mob with a media
    // group, and a composition.
    MiniOmf m(byteOrder);
    const ObjectId tapeDesc = m.Object("MDTP");
    // The tape descriptor's enumerations are written as 2-byte values and its length as 4 bytes.
    m.Int(tapeDesc, "OMFI:MDTP:FormFactor", "omfi:TapeCaseType", 1, 2);
    m.Int(tapeDesc, "OMFI:MDTP:VideoSignal", "omfi:VideoSignalType", 0, 2);
    m.Int(tapeDesc, "OMFI:MDTP:TapeFormat", "omfi:TapeFormatType", 2, 2);
    m.Int(tapeDesc, "OMFI:MDTP:Length", "omfi:UInt32", 60, 4);
    m.Str(tapeDesc, "OMFI:MDTP:Manufacturer", "maker");
    m.Str(tapeDesc, "OMFI:MDTP:Model", "model");
    const ObjectId timecode = m.Component("TCCP", "omfi:data:Timecode", 100);
    m.Int(timecode, "OMFI:TCCP:Start", "omfi:Position32", 0, 4);
    m.Int(timecode, "OMFI:TCCP:FPS", "omfi:UInt16", 30, 2);
    // This is drop-frame timecode at 30 fps, unlike the non-drop 25 fps track in the composition
    // seed.
    m.Int(timecode, "OMFI:TCCP:Drop", "omfi:Boolean", 1, 1);
    const ObjectId tape = Mob(m, "SMOB", "Reel 1", 10, {Slot(m, timecode, 30, 1, 1, "TC")});
    m.Ref(tape, "OMFI:SMOB:MediaDescription", tapeDesc);

    const ObjectId filmDesc = m.Object("MDFM");
    m.Int(filmDesc, "OMFI:MDFM:FilmFormat", "omfi:FilmType", 1, 2);
    m.Int(filmDesc, "OMFI:MDFM:FrameRate", "omfi:UInt32", 24, 4);
    m.Int(filmDesc, "OMFI:MDFM:PerforationsPerFrame", "omfi:UInt8", 4, 1);
    m.Rational(filmDesc, "OMFI:MDFM:FilmAspectRatio", 185, 100);
    // The edge code starts at 16 and has an 8-byte header. The film mob's slot runs at 24/1,
    // matching its 24 fps descriptor.
    const ObjectId edge = m.Component("ECCP", "omfi:data:Edgecode", 10);
    m.Int(edge, "OMFI:ECCP:Start", "omfi:Position32", 16, 4);
    m.Int(edge, "OMFI:ECCP:FilmKind", "omfi:FilmType", 1, 2);
    m.Int(edge, "OMFI:ECCP:CodeFormat", "omfi:EdgeType", 1, 2);
    m.Bytes(edge, "OMFI:ECCP:Header", "omfi:DataValue", {'K', 'N', 0, 1, 2, 3, 4, 5});
    const ObjectId film = Mob(m, "SMOB", "Film", 11, {Slot(m, edge, 24, 1, 1, "Edge")});
    m.Ref(film, "OMFI:SMOB:MediaDescription", filmDesc);

    std::vector<ObjectId> locators;
    // One locator of each kind, each through its own path property, all pointing at the same
    // relative path.
    const struct {
        const char* cls;
        const char* prop;
    } kinds[] = {{"DOSL", "OMFI:DOSL:PathName"},
                 {"WINL", "OMFI:WINL:FullPathName"},
                 {"UNXL", "OMFI:UNXL:PathName"},
                 {"TXTL", "OMFI:TXTL:Name"},
                 {"NETL", "OMFI:NETL:URLString"}};
    for (const auto& kind : kinds) {
        const ObjectId locator = m.Object(kind.cls);
        m.Str(locator, kind.prop, "media/tone.wav");
        locators.push_back(locator);
    }
    // An external WAVE file (IsOMFI 0) at 44.1 kHz, 100 samples long, reachable through all five
    // locators.
    const ObjectId waveDesc = m.Object("WAVD");
    m.Int(waveDesc, "OMFI:MDFL:IsOMFI", "omfi:Boolean", 0, 1);
    m.Rational(waveDesc, "OMFI:MDFL:SampleRate", 44100, 1);
    m.Int(waveDesc, "OMFI:MDFL:Length", "omfi:Length32", 100, 4);
    m.Refs(waveDesc, "OMFI:MDES:Locator", locators);
    // The summary holds 36 bytes of RIFF header data.
    m.Bytes(waveDesc, "OMFI:WAVD:Summary", "omfi:DataValue",
            {'R',  'I',  'F', 'F', 36,   0,    0, 0, 'W', 'A', 'V', 'E',
             'f',  'm',  't', ' ', 16,   0,    0, 0, 1,   0,   1,   0,
             0x44, 0xAC, 0,   0,   0x88, 0x58, 1, 0, 2,   0,   16,  0});
    // The WAVE file mob's clip names minor 10, the tape mob.
    const ObjectId wave =
        Mob(m, "SMOB", "tone.wav", 12, {Slot(m, SourceClip(m, 100, 10, 0), 44100, 1, 1, "")});
    m.Ref(wave, "OMFI:SMOB:MediaDescription", waveDesc);

    // A master mob choosing between two renderings.
    const ObjectId group = m.Component("MGRP", "omfi:data:Sound", 100);
    // Both choices play the WAVE file mob (minor 12); two identical alternatives are enough to
    // exercise the group.
    m.Refs(group, "OMFI:MGRP:Choices", {SourceClip(m, 100, 12, 0), SourceClip(m, 100, 12, 0)});
    // Minor 13 is the mob that the composition's selector and converter clips name.
    const ObjectId master = Mob(m, "MMOB", "Choice", 13, {Slot(m, group, 44100, 1, 1, "")});

    // A composition of a selector, an edit rate converter and a pulldown.
    const ObjectId selector = m.Component("SLCT", "omfi:data:Sound", 50);
    // The selected clip and its one filler alternate are both 50 long.
    m.Ref(selector, "OMFI:SLCT:Selected", SourceClip(m, 50, 13, 0));
    m.Refs(selector, "OMFI:SLCT:Alternates", {m.Component("FILL", "omfi:data:Sound", 50)});
    const ObjectId converter = m.Component("ERAT", "omfi:data:Sound", 50);
    // The converter reads the master from 10 at an input rate of 48000/1, while its own slot runs
    // at 44100/1.
    m.Ref(converter, "OMFI:ERAT:InputSegment", SourceClip(m, 50, 13, 10));
    m.Rational(converter, "OMFI:ERAT:InputEditRate", 48000, 1);
    m.Int(converter, "OMFI:ERAT:InputOffset", "omfi:Position32", 0, 4);
    m.Int(converter, "OMFI:ERAT:ResultOffset", "omfi:Position32", 0, 4);
    // A 4-long pulldown fills the first slot, over a 5-long timecode filler.
    const ObjectId pulldown = m.Component("PDWN", "omfi:data:Timecode", 4);
    m.Ref(pulldown, "OMFI:PDWN:InputSegment", m.Component("FILL", "omfi:data:Timecode", 5));
    m.Int(pulldown, "OMFI:PDWN:PulldownKind", "omfi:PulldownKindType", 0, 2);
    m.Int(pulldown, "OMFI:PDWN:PhaseFrame", "omfi:PhaseFrameType", 1, 4);
    m.Int(pulldown, "OMFI:PDWN:PulldownDirection", "omfi:PulldownDirectionType", 0, 2);
    // 100 is 50 for the selector plus 50 for the converter.
    const ObjectId sequence = m.Component("SEQU", "omfi:data:Sound", 100);
    m.Refs(sequence, "OMFI:SEQU:Components", {selector, converter});
    const ObjectId comp =
        Mob(m, "CMOB", "Oddments", 14,
            {Slot(m, pulldown, 24, 1, 1, "Pulldown"), Slot(m, sequence, 44100, 1, 2, "A1")});
    // These five mobs are the count the test below expects for this file.
    m.Refs(bento::kTocObject, "OMFI:HEAD:Mobs", {tape, film, wave, master, comp});
    m.Refs(bento::kTocObject, "OMFI:HEAD:PrimaryMobs", {comp});
    return m.Finish();
}

// Disabled so normal runs skip it. When enabled it writes four seeds: the composition and oddments
// files in each byte order, named like mini_II.omf and oddments_MM.omf.
TEST(FuzzSeeds, DISABLED_WriteSmallCompositions) {
    const char* out = std::getenv("OMFX_WRITE_OMF_SEEDS");
    // Fails at once when no output folder is given.
    ASSERT_NE(out, nullptr);
    // II is little-endian and MM big-endian; the byte-order test in malformed_test checks MM as
    // big.
    for (const char* order : {"II", "MM"}) {
        for (const bool odd : {false, true}) {
            const std::vector<uint8_t> bytes = odd ? SmallOddments(order) : SmallComposition(order);
            std::string error;
            // Each seed must open from memory with the expected mob count before it is written, so
            // only files the reader accepts become seeds.
            const auto file = OmfFile::OpenMemory(bytes, &error);
            ASSERT_NE(file, nullptr) << error;
            EXPECT_EQ(file->Mobs().size(), odd ? 5u : 3u);
            const std::filesystem::path path =
                std::filesystem::path(out) /
                (std::string(odd ? "oddments_" : "mini_") + order + ".omf");
            // A seed of the same name already in the folder is overwritten.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }
}

} // namespace
} // namespace omfread::test
