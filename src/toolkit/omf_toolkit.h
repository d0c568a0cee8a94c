#pragma once
// Our OMF Interchange 2 toolkit: the calls through which the export writer builds an OMF file.
//
// Every call returns an omfErr_t status (0 = success) unless noted. Object handles are opaque;
// the writer only stores them and passes them back. Out arguments are left untouched on failure
// unless a call says otherwise.
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------------------------
using omfErr_t = int32_t;
using omfBool = bool;
using omfInt16 = int16_t;
using omfUInt16 = uint16_t;
using omfInt32 = int32_t;
using omfUInt32 = uint32_t;
using omfInt64 = int64_t;
using omfLength_t = int64_t;
using omfPosition_t = int64_t;
using omfFrameOffset_t = int64_t;
using omfTrackID_t = uint32_t;
using omfArgIDType_t = int32_t;
using omfProperty_t = int32_t;       // toolkit property numbers, see kOmfProp* below
using omfClassIDPtr_t = const char*; // four-character class names: "ATTB", "ATTR", "TCCP", ...

struct omfRational_t {
    int32_t numerator;
    int32_t denominator;
};

// A mob's unique identifier.
struct omfUID_t {
    uint32_t prefix;
    uint32_t major;
    uint32_t minor;
};

struct omfTimeStamp_t {
    uint32_t TimeVal; // seconds since 1970-01-01 UTC
    omfBool IsGMT;
};

enum omfDropType_t : int32_t { kTcNonDrop = 0, kTcDrop = 1 };

// A timecode value: start frame, drop flag, whole frames per second.
struct omfTimecode_t {
    int32_t startFrame;
    int32_t drop; // omfDropType_t
    uint16_t fps;
};

struct omfSourceRef_t {
    omfUID_t sourceID;
    omfTrackID_t sourceTrackID;
    omfPosition_t startTime;
};

struct omfProductVersion_t {
    uint16_t major;
    uint16_t minor;
    uint16_t tertiary;
    uint16_t patchLevel;
    int32_t type; // release type
};

struct omfProductIdentification_t {
    const char* companyName;
    const char* productName;
    const char* productVersionString;
    int32_t productID;
    const char* platform;
    omfProductVersion_t productVersion;
};

enum omfFileRev_t : int32_t { kOmfRev1x = 0, kOmfRevIMA = 1, kOmfRev2x = 2 };

// Rounding of omfiConvertEditRate: 0 rounds up, 1 rounds down.
enum omfRounding_t : int32_t { kRoundCeiling = 0, kRoundFloor = 1 };

enum omfAttributeKind_t : int32_t {
    kOMFNullAttribute = 0,
    kOMFIntegerAttribute = 1,
    kOMFStringAttribute = 2,
    kOMFObjectAttribute = 3
};

enum omfInterpKind_t : int32_t { kConstInterp = 1, kLinearInterp = 2 };
enum omfEditHint_t : int32_t {
    kNoEditHint = 0,
    kProportional = 1,
    kRelativeLeft = 2,
    kRelativeRight = 3
};
enum omfDDefMatch_t : int32_t { kExactMatch = 0, kConvertTo = 1, kConvertFrom = 2 };

// Search criterion for omfiMobGetNextTrack; a null pointer or kNoSearch walks every track.
enum omfSearchTag_t : int32_t { kNoSearch = 0, kByTrackID = 1 };
struct omfSearchCrit_t {
    omfSearchTag_t searchTag;
    omfTrackID_t trackID;
};

// Codec of omfmAudioMediaCreate: 0 = uncompressed AIFF-C.
using omfCodecID_t = int32_t;
constexpr omfCodecID_t kOmfCodecNone = 0;

// ---------------------------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------------------------
struct omfSession;
struct omfFile;
struct omfObject;
struct omfIterator;
struct omfMedia;

using omfSessionHdl_t = omfSession*;
using omfHdl_t = omfFile*;
using omfObject_t = omfObject*;
using omfMobObj_t = omfObject*;
using omfMSlotObj_t = omfObject*;
using omfSegObj_t = omfObject*;
using omfCpntObj_t = omfObject*;
using omfEffObj_t = omfObject*;
using omfESlotObj_t = omfObject*;
using omfDDefObj_t = omfObject*;
using omfEDefObj_t = omfObject*;
using omfIterHdl_t = omfIterator*;
using omfMediaHdl_t = omfMedia*;

// Track context of the simple-track conveniences. The writer reads these members directly.
constexpr uint32_t kOmfcTrackCookie = 0x5452414B; // 'TRAK'
struct omfcSimpleTrack {
    uint32_t cookie; // kOmfcTrackCookie while the context is valid
    omfHdl_t file;
    omfMobObj_t mob;
    omfMSlotObj_t track;
    omfSegObj_t sequence; // components are appended here
    omfDDefObj_t datakind;
};
using omfTrackHdl_t = omfcSimpleTrack*;

// ---------------------------------------------------------------------------------------------
// Property numbers, mapped to OMF properties by the class of the object they are written on
// ---------------------------------------------------------------------------------------------
// A number written on a class it means nothing for is refused with OM_ERR_BAD_PROP. 141 is an
// effect slot's ArgID, an effect definition's Bypass and an effect's BypassOverride; a transition
// has no argument of its own, so on a transition it sets the BypassOverride of the transition's
// effect. 18 (the 32-bit length of revision 1 files) is the component length. 29 appends to the
// attribute list of a mob (OMFI:MOBJ:UserAttributes) or a component, effects included
// (OMFI:CPNT:UserAttributes); the list is made with the first attribute.
constexpr omfProperty_t kOmfPropAttbKind = 10;    // ATTB kind
constexpr omfProperty_t kOmfPropAttbName = 11;    // ATTB name
constexpr omfProperty_t kOmfPropAttbInt = 12;     // ATTB integer value
constexpr omfProperty_t kOmfPropAttbString = 13;  // ATTB string value
constexpr omfProperty_t kOmfPropAttbObject = 14;  // ATTB object value
constexpr omfProperty_t kOmfPropAttrRefs = 16;    // ATTR array of attributes
constexpr omfProperty_t kOmfPropLength32 = 18;    // component length, 32-bit (revision 1 files)
constexpr omfProperty_t kOmfPropAttributes = 29;  // attributes of a component, mob or effect
constexpr omfProperty_t kOmfPropDataKind = 30;    // component data kind
constexpr omfProperty_t kOmfPropLength = 31;      // component length
constexpr omfProperty_t kOmfPropIsOMFI = 62;      // media descriptor: media inside this file
constexpr omfProperty_t kOmfPropMediaLength = 64; // file descriptor length
constexpr omfProperty_t kOmfPropTcFPS = 103;      // timecode frames per second
constexpr omfProperty_t kOmfPropTcStart = 105;    // timecode start
constexpr omfProperty_t kOmfPropTcDrop = 106;     // timecode drop flag
constexpr omfProperty_t kOmfPropArgID = 141;      // argument identifier / bypass value
constexpr omfProperty_t kOmfPropMediaDesc = 177;  // source mob media descriptor

// ---------------------------------------------------------------------------------------------
// Status codes (0 = success)
// ---------------------------------------------------------------------------------------------
constexpr omfErr_t OM_ERR_NONE = 0;
constexpr omfErr_t OM_ERR_NOMEMORY = 1;
constexpr omfErr_t OM_ERR_BADSESSION = 2;
constexpr omfErr_t OM_ERR_BAD_FHDL = 3;
constexpr omfErr_t OM_ERR_NULLOBJECT = 4;
constexpr omfErr_t OM_ERR_INVALID_OBJ = 5;
constexpr omfErr_t OM_ERR_BADOPEN = 6;
constexpr omfErr_t OM_ERR_BADCLOSE = 7;
constexpr omfErr_t OM_ERR_FILE_TOO_LARGE = 8;
constexpr omfErr_t OM_ERR_BAD_PROP = 9;
constexpr omfErr_t OM_ERR_BAD_TYPE = 10;
constexpr omfErr_t OM_ERR_NOT_IN_20 = 11;
constexpr omfErr_t OM_ERR_BADRATE = 12;
constexpr omfErr_t OM_ERR_NULL_PARAM = 13;
constexpr omfErr_t OM_ERR_INVALID_DATAKIND = 14;
constexpr omfErr_t OM_ERR_BADINDEX = 15;
constexpr omfErr_t OM_ERR_MOB_NOT_FOUND = 16;
constexpr omfErr_t OM_ERR_TRACK_NOT_FOUND = 17;
constexpr omfErr_t OM_ERR_RETRY_IMPORT = 18; // omfmImportRawRef: try once more
constexpr omfErr_t OM_ERR_BAD_WRITE = 19;
constexpr omfErr_t OM_ERR_INTERNAL_CORRUPTVINFO = 20;
constexpr omfErr_t OM_ERR_MEDIA_OPEN = 21;
constexpr omfErr_t OM_ERR_NOT_SOURCE_CLIP = 22;
constexpr omfErr_t OM_ERR_TIMECODE = 23;
constexpr omfErr_t OM_ERR_BAD_LENGTH = 24;
constexpr omfErr_t OM_ERR_FILE_REV = 25;         // a file revision this toolkit does not write
constexpr omfErr_t OM_ERR_DUPLICATE = 26;        // the effect ID or track ID is already taken
constexpr omfErr_t OM_ERR_TOO_MANY = 27;         // an OMF array would pass 65535 entries
constexpr omfErr_t OM_ERR_BAD_TRANSITION = 28;   // a transition with no segment to overlap
constexpr omfErr_t OM_ERR_SMALLBUF = 29;         // a buffer smaller than the data it should hold
constexpr omfErr_t OM_ERR_OVERFLOW = 30;         // a value that does not fit its target type
constexpr omfErr_t OM_ERR_BAD_NAME = 31;         // an empty or malformed unique name
constexpr omfErr_t OM_ERR_MEDIA_FORMAT = 32;     // media whose header cannot be read
constexpr omfErr_t OM_ERR_CODEC = 33;            // a codec or sample format not supported
constexpr omfErr_t OM_ERR_MEDIA_READ = 34;       // a file to copy samples from could not be read
constexpr omfErr_t OM_ERR_USER_ABORT = 116;      // the writer's own: an abort seen in a point loop
constexpr omfErr_t OM_ERR_NO_MORE_OBJECTS = 150; // an iterator has no more items
constexpr omfErr_t OM_ERR_BAD_SEQUENCE = 169;    // a track context without a sequence
constexpr omfErr_t OM_ERR_INTERNAL = 190;

// ---------------------------------------------------------------------------------------------
// Sessions, files, errors, memory
// ---------------------------------------------------------------------------------------------
omfErr_t omfsBeginSession(const omfProductIdentification_t* ident, omfSessionHdl_t* session);
// Files of the session that are still open are abandoned: they are not written out, and their
// partial files are removed.
omfErr_t omfsEndSession(omfSessionHdl_t session);
omfErr_t omfmInit(omfSessionHdl_t session);
// Creates (truncates) the OMF file at a UTF-8 path. Only kOmfRev2x files are written
// (OM_ERR_FILE_REV otherwise). A new file holds the standard data definitions and the session's
// identification.
omfErr_t omfsCreateFile(const char* path, omfSessionHdl_t session, omfFileRev_t rev,
                        omfHdl_t* file);
// Writes everything built in the file and closes it; the handle is invalid afterwards, whatever
// the status. A file whose close failed is not a valid OMF file: it is removed
// (OM_ERR_FILE_TOO_LARGE when it would pass 4 GiB, OM_ERR_BADCLOSE or OM_ERR_BAD_WRITE when writing
// failed, OM_ERR_TOO_MANY when a header list passes 65535 entries). Media still open are
// finished first. A sequence with more than 65535 components is written as nested sequences of
// at most 65535 components, none starting or ending with a transition.
omfErr_t omfsCloseFile(omfHdl_t file);
omfErr_t omfsFileGetRev(omfHdl_t file, omfFileRev_t* rev);
const char* omfsGetErrorString(omfErr_t status);
// Writes the error text with context from the file into buf (always terminated within bufSize).
omfErr_t omfsGetExpandedErrorString(omfHdl_t file, omfErr_t status, omfInt16 bufSize, char* buf);
// Records a status found by the caller in the file's error state.
void omfRegErr(omfHdl_t file, omfErr_t status);
void* omfsMalloc(size_t size);
void omfsFree(void* ptr);
// The current time in UTC seconds (IsGMT true), from the clock of toolkit/omf_determinism.h.
void omfsGetDateTime(omfTimeStamp_t* time);
omfErr_t omfsTruncInt64toUInt32(omfInt64 in, omfUInt32* out);
// Releases a handle obtained by a read call (no-op for objects the file keeps).
omfErr_t CMReleaseObject(omfObject_t obj);

// ---------------------------------------------------------------------------------------------
// Objects and properties
// ---------------------------------------------------------------------------------------------
// Makes an object of a class whose properties can all be written through the property calls:
// "ATTB", "ATTR", "TCCP" or "FILL" (OM_ERR_INVALID_OBJ for any other).
omfErr_t omfsObjectNew(omfHdl_t file, omfClassIDPtr_t classID, omfObject_t* obj);
omfErr_t omfsWriteAttrKind(omfHdl_t file, omfObject_t obj, omfProperty_t prop,
                           omfAttributeKind_t v);
omfErr_t omfsWriteString(omfHdl_t file, omfObject_t obj, omfProperty_t prop, const char* v);
omfErr_t omfsWriteObjRef(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t v);
omfErr_t omfsReadObjRef(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t* v);
omfErr_t omfsAppendObjRefArray(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t v);
// Puts v at position index (1-based) of the array; index may be one past the end (append).
omfErr_t omfsPutNthObjRefArray(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t v,
                               omfInt32 index);
// Appends an attribute (ATTB) to the attribute array of a component, mob or effect.
omfErr_t omfsAppendAttribute(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfObject_t attb);
omfErr_t omfsWriteUInt16(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfUInt16 v);
omfErr_t omfsWriteInt32(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfInt32 v);
omfErr_t omfsWriteBoolean(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfBool v);
omfErr_t omfsWritePosition(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfPosition_t v);
omfErr_t omfsWriteLength(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfLength_t v);
omfErr_t omfsWriteArgIDType(omfHdl_t file, omfObject_t obj, omfProperty_t prop, omfArgIDType_t v);

// ---------------------------------------------------------------------------------------------
// Definitions
// ---------------------------------------------------------------------------------------------
// Finds (or, for a known data kind, registers) the data definition; returns whether one was found
// and sets *status.
omfBool omfiDatakindLookup(omfHdl_t file, const char* datakindName, omfDDefObj_t* def,
                           omfErr_t* status);
// Finds an effect definition registered in the file; returns false with status 0 when there is
// none.
omfBool omfiEffectDefLookup(omfHdl_t file, const char* effectID, omfEDefObj_t* def,
                            omfErr_t* status);
omfErr_t omfiEffectDefNew(omfHdl_t file, const char* effectID, const char* name,
                          const char* description, const omfArgIDType_t* bypass, omfBool isTimeWarp,
                          omfEDefObj_t* def);
omfBool omfiIsSoundKind(omfHdl_t file, omfDDefObj_t def, omfDDefMatch_t match, omfErr_t* status);

// ---------------------------------------------------------------------------------------------
// Mobs and tracks
// ---------------------------------------------------------------------------------------------
omfErr_t omfiCompMobNew(omfHdl_t file, const char* name, omfBool isPrimary, omfMobObj_t* mob);
omfErr_t omfmMasterMobNew(omfHdl_t file, const char* name, omfBool isPrimary, omfMobObj_t* mob);
// codecID is the media format name: "AIFC" or "WAVE".
omfErr_t omfmFileMobNew(omfHdl_t file, const char* name, omfRational_t editRate,
                        const char* codecID, omfMobObj_t* mob);
omfErr_t omfmTapeMobNew(omfHdl_t file, const char* name, omfMobObj_t* mob);
omfErr_t omfiMobGetMobID(omfHdl_t file, omfMobObj_t mob, omfUID_t* mobID);
// Any out argument may be null; the name is always terminated within nameSize.
omfErr_t omfiMobGetInfo(omfHdl_t file, omfMobObj_t mob, omfUID_t* mobID, omfInt32 nameSize,
                        char* name, omfTimeStamp_t* lastModified, omfTimeStamp_t* creationTime);
omfErr_t omfiMobGetNumTracks(omfHdl_t file, omfMobObj_t mob, omfInt32* numTracks);
// Finds a master or source mob by its ID (composition mobs are not sources).
omfErr_t omfsFindSourceMobByID(omfHdl_t file, omfUID_t mobID, omfMobObj_t* mob);
// name may be null (an unnamed track).
omfErr_t omfiMobAppendNewTrack(omfHdl_t file, omfMobObj_t mob, omfRational_t editRate,
                               omfSegObj_t segment, omfPosition_t origin, omfTrackID_t trackID,
                               const char* name, omfMSlotObj_t* track);
omfErr_t FindTrackByTrackID(omfHdl_t file, omfMobObj_t mob, omfTrackID_t trackID,
                            omfMSlotObj_t* track);
omfErr_t omfiTrackSetPhysicalNum(omfHdl_t file, omfMSlotObj_t track, omfUInt32 physicalNum);
// Any out argument may be null.
omfErr_t omfiTrackGetInfo(omfHdl_t file, omfMobObj_t mob, omfMSlotObj_t track,
                          omfRational_t* editRate, omfInt32 nameSize, char* name,
                          omfPosition_t* origin, omfTrackID_t* trackID, omfSegObj_t* segment);
omfErr_t omfiMobSlotGetInfo(omfHdl_t file, omfMSlotObj_t slot, omfRational_t* editRate,
                            omfSegObj_t* segment);

// Iteration over a mob's tracks.
omfErr_t omfiIteratorAlloc(omfHdl_t file, omfIterHdl_t* iter);
omfErr_t omfiIteratorDispose(omfHdl_t file, omfIterHdl_t iter);
// Returns OM_ERR_NO_MORE_OBJECTS after the last track.
omfErr_t omfiMobGetNextTrack(omfIterHdl_t iter, omfMobObj_t mob, const omfSearchCrit_t* crit,
                             omfMSlotObj_t* track);

// ---------------------------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------------------------
omfErr_t omfiSequenceNew(omfHdl_t file, omfDDefObj_t datakind, omfSegObj_t* sequence);
// Appends a segment or transition and updates the sequence length (a transition overlaps its
// neighbours, so it shortens the sequence by its own length).
omfErr_t omfiSequenceAppendCpnt(omfHdl_t file, omfSegObj_t sequence, omfCpntObj_t component);
omfErr_t omfiFillerNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                       omfSegObj_t* filler);
omfErr_t omfiSourceClipNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                           omfSourceRef_t sourceRef, omfSegObj_t* clip);
omfErr_t omfiSourceClipGetInfo(omfHdl_t file, omfSegObj_t clip, omfDDefObj_t* datakind,
                               omfLength_t* length, omfSourceRef_t* sourceRef);
omfBool omfiIsASourceClip(omfHdl_t file, omfObject_t obj, omfErr_t* status);
// Finds the mob a source clip references.
omfErr_t omfiSourceClipResolveRef(omfHdl_t file, omfSegObj_t clip, omfMobObj_t* mob);
omfErr_t omfiScopeRefNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                         omfUInt32 relScope, omfUInt32 relSlot, omfSegObj_t* scopeRef);
omfErr_t omfiNestedScopeNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                            omfSegObj_t* scope);
omfErr_t omfiNestedScopeAppendSlot(omfHdl_t file, omfSegObj_t scope, omfSegObj_t value);
omfErr_t omfiEffectNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                       omfEDefObj_t effectDef, omfEffObj_t* effect);
omfErr_t omfiEffectAddNewSlot(omfHdl_t file, omfEffObj_t effect, omfArgIDType_t argID,
                              omfSegObj_t value, omfESlotObj_t* slot);
omfErr_t omfiEffectSetBypassOverride(omfHdl_t file, omfEffObj_t effect, omfArgIDType_t argID);
omfErr_t omfiEffectSetFinalRender(omfHdl_t file, omfEffObj_t effect, omfSegObj_t clip);
omfErr_t omfiEffectSetWorkingRender(omfHdl_t file, omfEffObj_t effect, omfSegObj_t clip);
// valueSize bytes of value are stored (a rational is 8 bytes: numerator then denominator; with
// valueSize 4 only the numerator is given). Values of the Rational data kind are always stored as
// full 8-byte rationals: a numerator given alone is the fixed-point value numerator / 2^29 (the
// scale of this toolkit's gain values); other sizes are refused. Int16/UInt16/Int32/UInt32 values
// of their natural size are stored in the file's byte order; other kinds byte for byte.
omfErr_t omfiConstValueNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                           omfInt32 valueSize, const void* value, omfSegObj_t* constValue);
omfErr_t omfiVaryValueNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                          omfInterpKind_t interpolation, omfSegObj_t* varyValue);
omfErr_t omfiVaryValueAddPoint(omfHdl_t file, omfSegObj_t varyValue, omfRational_t time,
                               omfEditHint_t editHint, omfDDefObj_t datakind, omfInt32 valueSize,
                               const void* value);
omfErr_t omfiTransitionNew(omfHdl_t file, omfDDefObj_t datakind, omfLength_t length,
                           omfPosition_t cutPoint, omfEffObj_t effect, omfCpntObj_t* transition);

// ---------------------------------------------------------------------------------------------
// Simple tracks (conveniences)
// ---------------------------------------------------------------------------------------------
omfErr_t omfcSimpleTrackNew(omfHdl_t file, omfMobObj_t mob, omfTrackID_t trackID, const char* name,
                            omfRational_t editRate, const char* datakindName, omfTrackHdl_t* track);
// The timecode component is the track's segment itself; the context's sequence is null.
omfErr_t omfcSimpleTimecodeTrackNew(omfHdl_t file, omfMobObj_t mob, omfTrackID_t trackID,
                                    const char* name, omfRational_t editRate, omfLength_t length,
                                    omfTimecode_t timecode, omfTrackHdl_t* track);
// Finishes the track (its sequence becomes the track's segment) and frees the context.
omfErr_t omfcSimpleTrackClose(omfTrackHdl_t track);

// ---------------------------------------------------------------------------------------------
// Media
// ---------------------------------------------------------------------------------------------
// The master track clips the file mob's track at that track's rate and length. A file mob without
// that track first gets it as a nil reference of its descriptor's length and sample rate.
omfErr_t omfmMobAddMasterTrack(omfHdl_t file, omfMobObj_t masterMob, omfDDefObj_t datakind,
                               omfTrackID_t masterTrackID, omfTrackID_t fileTrackID,
                               const char* trackName, omfMobObj_t fileMob);
omfErr_t omfmMobAddPhysSourceRef(omfHdl_t file, omfMobObj_t mob, omfRational_t editRate,
                                 omfTrackID_t trackID, omfDDefObj_t datakind, omfMobObj_t sourceMob,
                                 omfPosition_t sourceOffset, omfTrackID_t sourceTrackID,
                                 omfLength_t length);
omfErr_t omfmMobAddNilReference(omfHdl_t file, omfMobObj_t mob, omfTrackID_t trackID,
                                omfLength_t length, omfDDefObj_t datakind, omfRational_t editRate);
// Adds a Macintosh locator (volume, directory id, file name) to a file mob's descriptor.
omfErr_t omfmMobAddMacLocator(omfHdl_t file, omfMobObj_t fileMob, omfInt32 fileFormat,
                              const char* volumeName, omfInt32 dirID, const char* fileName);
// Describes media kept outside the OMF file: reads the media file's header into the file mob's
// descriptor and adds a locator with the path. pathSize counts the path with its NUL.
// The descriptor gets IsOMFI false, a summary of the file's format (an AIFF-C header for an AIFD,
// a RIFF/WAVE header for a WAVD, whatever the file's own format) and, when the caller gave no
// length, the file's frame count. The locator (DOSL for a Windows path, UNXL otherwise) is added
// even when the file cannot be opened (OM_ERR_BADOPEN) or read (OM_ERR_MEDIA_FORMAT).
// OM_ERR_RETRY_IMPORT is never returned.
omfErr_t omfmImportRawRef(omfHdl_t file, omfMobObj_t fileMob, const char* path, omfUInt16 pathSize);
// Creates embedded audio media for a file mob (and its master mob's track).
omfErr_t omfmAudioMediaCreate(omfHdl_t file, omfMobObj_t masterMob, omfTrackID_t trackID,
                              omfMobObj_t fileMob, omfRational_t sampleRate, omfCodecID_t codec,
                              omfInt16 sampleSize, omfInt16 numChannels, omfMediaHdl_t* media);
// Appends nSamples little-endian sample frames from buffer (bufferSize bytes available); they are
// stored big-endian in the AIFF-C stream (little-endian in a WAVE stream, 8-bit samples made
// unsigned there). Samples that would pass 4 GiB are refused with OM_ERR_FILE_TOO_LARGE before
// anything is written, so the file stays whole.
omfErr_t omfmWriteDataSamples(omfMediaHdl_t media, omfUInt32 nSamples, const void* buffer,
                              omfUInt32 bufferSize);
// Appends up to nSamples sample frames taken straight from `file` (a Win32 file handle open for
// reading) at byte `offset`, where they are stored in the stream's own byte order (big-endian for
// AIFF-C media, as in AIFF-C files): they are copied as they are, from file to file without
// passing through memory where the system allows. *samplesCopied receives the whole frames
// copied: fewer than nSamples when the file ends first (the bytes of a frame it cuts short are
// appended but not counted). OM_ERR_MEDIA_READ when reading the file fails: the frames copied
// before stay and the OMF file stays usable. Size checks and write failures as for
// omfmWriteDataSamples.
omfErr_t omfmWriteDataSamplesFromFile(omfMediaHdl_t media, omfUInt32 nSamples, void* file,
                                      omfInt64 offset, omfUInt32* samplesCopied);
omfErr_t omfmMediaClose(omfMediaHdl_t media);

// ---------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------
// Converts a position between edit rates.
omfErr_t omfiConvertEditRate(omfRational_t srcRate, omfPosition_t srcPosition,
                             omfRational_t destRate, omfRounding_t howRound,
                             omfPosition_t* destPosition);
// Parses "hh:mm:ss:ff" (or ';' separators for drop frame) at a frame rate.
omfErr_t omfsStringToTimecode(const char* text, omfRational_t frameRate, omfTimecode_t* timecode);
// Frame count of a time at whole frames per second, with or without drop-frame counting.
omfErr_t TimecodeToOffset(omfInt16 fps, omfInt16 hours, omfInt16 minutes, omfInt16 seconds,
                          omfInt16 frames, omfDropType_t drop, omfFrameOffset_t* result);
