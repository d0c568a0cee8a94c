// Status texts, the file's error state, memory and small utility calls.
#include <cstdio>
#include <cstdlib>

#include "toolkit/omf_determinism.h"
#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_model.h"

using namespace omfx::tk;

namespace {

// Pairs a status code with the fixed text reported for it.
struct ErrorText {
    omfErr_t status;
    const char* text;
};

// Searched front to back, so if a status were listed twice only its first text would ever be
// returned; statuses not listed get the "Unknown error" text.
constexpr ErrorText kErrorTexts[] = {
    {OM_ERR_NONE, "Success"},
    {OM_ERR_NOMEMORY, "Memory allocation failed"},
    {OM_ERR_BADSESSION, "Bad session handle"},
    {OM_ERR_BAD_FHDL, "Bad file handle"},
    {OM_ERR_NULLOBJECT, "Null object handle"},
    {OM_ERR_INVALID_OBJ, "Object of the wrong class or not part of this file"},
    {OM_ERR_BADOPEN, "The file could not be created"},
    {OM_ERR_BADCLOSE, "The file could not be written completely"},
    {OM_ERR_FILE_TOO_LARGE, "The file would pass the 4 GiB limit of OMF files"},
    {OM_ERR_BAD_PROP, "Property not defined for this class of object"},
    {OM_ERR_BAD_TYPE, "Value of the wrong type for this property"},
    {OM_ERR_NOT_IN_20, "Not available in OMF 2 files"},
    {OM_ERR_BADRATE, "Invalid edit rate or rational"},
    {OM_ERR_NULL_PARAM, "Null or invalid parameter"},
    {OM_ERR_INVALID_DATAKIND, "Unknown or invalid data kind"},
    {OM_ERR_BADINDEX, "Array index out of range"},
    {OM_ERR_MOB_NOT_FOUND, "No mob with this identifier"},
    {OM_ERR_TRACK_NOT_FOUND, "No track with this identifier"},
    {OM_ERR_RETRY_IMPORT, "Media import should be retried"},
    {OM_ERR_BAD_WRITE, "Write to the file failed"},
    {OM_ERR_INTERNAL_CORRUPTVINFO, "Inconsistent track information"},
    {OM_ERR_MEDIA_OPEN, "Media is already being written"},
    {OM_ERR_NOT_SOURCE_CLIP, "Object is not a source clip"},
    {OM_ERR_TIMECODE, "Invalid timecode"},
    {OM_ERR_BAD_LENGTH, "Invalid length or size"},
    {OM_ERR_FILE_REV, "File revision not supported: only OMF 2 files are written"},
    {OM_ERR_DUPLICATE, "Identifier already in use"},
    {OM_ERR_TOO_MANY, "Too many entries for an OMF array (at most 65535)"},
    {OM_ERR_BAD_TRANSITION, "Transition without a segment to overlap"},
    {OM_ERR_SMALLBUF, "Buffer too small"},
    {OM_ERR_OVERFLOW, "Value out of range"},
    {OM_ERR_BAD_NAME, "Empty or malformed name"},
    {OM_ERR_MEDIA_FORMAT, "Media file header not recognised"},
    {OM_ERR_CODEC, "Codec or sample format not supported"},
    {OM_ERR_MEDIA_READ, "The media file could not be read"},
    {OM_ERR_USER_ABORT, "Aborted by the user"},
    {OM_ERR_NO_MORE_OBJECTS, "No more objects"},
    {OM_ERR_BAD_SEQUENCE, "Track without a sequence"},
    {OM_ERR_INTERNAL, "Internal error"},
};

} // namespace

// Linear search over kErrorTexts. Every returned pointer is a string literal, so it stays valid
// for the whole run and must not be freed.
const char* omfsGetErrorString(omfErr_t status) {
    for (const ErrorText& e : kErrorTexts) {
        if (e.status == status) {
            return e.text;
        }
    }
    return "Unknown error";
}

// Builds "status text (file path[; context])" in buf. snprintf cuts the text to bufSize and still
// terminates it, so a short buffer gives a truncated message rather than an error. Example: status
// OM_ERR_BAD_WRITE after an earlier OM_ERR_NOMEMORY writer error gives "Write to the file failed
// (file <path>; writing failed earlier: Memory allocation failed)".
omfErr_t omfsGetExpandedErrorString(omfHdl_t file, omfErr_t status, omfInt16 bufSize, char* buf) {
    if (buf == nullptr || bufSize <= 0) {
        return OM_ERR_NULL_PARAM;
    }
    const size_t size = static_cast<size_t>(bufSize);
    omfFile* f = FileOf(file);
    // An unknown handle still gets the plain status text, but the call reports OM_ERR_BAD_FHDL.
    if (f == nullptr) {
        std::snprintf(buf, size, "%s", omfsGetErrorString(status));
        return OM_ERR_BAD_FHDL;
    }
    char context[160] = "";
    // At most one context clause is added: the writer's error wins over the registered one, and it
    // is skipped when it equals the status being explained, so the same text never appears twice.
    if (f->writerError != OM_ERR_NONE && f->writerError != status) {
        std::snprintf(context, sizeof context, "; writing failed earlier: %s",
                      omfsGetErrorString(f->writerError));
    } else if (f->registeredError != OM_ERR_NONE) {
        std::snprintf(context, sizeof context, "; error %d registered: %s",
                      static_cast<int>(f->registeredError), omfsGetErrorString(f->registeredError));
    }
    std::snprintf(buf, size, "%s (file %s%s)", omfsGetErrorString(status), f->path.c_str(),
                  context);
    return OM_ERR_NONE;
}

// Only the latest registered status is kept; each call overwrites it, registering OM_ERR_NONE
// clears it, and an unknown handle is ignored.
void omfRegErr(omfHdl_t file, omfErr_t status) {
    if (omfFile* f = FileOf(file)) {
        f->registeredError = status;
    }
}

// A zero-byte request is rounded up to one byte, so a successful call always returns a non-null
// pointer that omfsFree can release.
void* omfsMalloc(size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

void omfsFree(void* ptr) {
    std::free(ptr);
}

// A null pointer is ignored; the time is always marked as GMT.
void omfsGetDateTime(omfTimeStamp_t* time) {
    if (time == nullptr) {
        return;
    }
    time->TimeVal = omfx::toolkit::CurrentTimeSeconds();
    time->IsGMT = true;
}

// Accepts 0 through 4294967295; for example 4294967296 or -1 returns OM_ERR_OVERFLOW and leaves
// *out untouched.
omfErr_t omfsTruncInt64toUInt32(omfInt64 in, omfUInt32* out) {
    if (out == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    if (in < 0 || in > 0xFFFFFFFFll) {
        return OM_ERR_OVERFLOW;
    }
    *out = static_cast<omfUInt32>(in);
    return OM_ERR_NONE;
}

// Checks only that a handle was passed; it does not check which file the object belongs to.
omfErr_t CMReleaseObject(omfObject_t obj) {
    // Every object stays owned by its file until the file is closed; there is nothing to release.
    return obj == nullptr ? OM_ERR_NULLOBJECT : OM_ERR_NONE;
}
