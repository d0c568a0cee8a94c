#pragma once
// Attribute lists hung on placed components, and the attribute helpers the effect builders share.
//
// A user attribute list is one "_USER" attribute (ATTB, object kind) whose value is an ATTR
// holding named string attributes in a fixed order; it is appended to the annotated object's
// attributes. Toolkit statuses are not examined here: a failing call leaves a list incomplete
// and the clip is placed all the same.
#include <cstdint>
#include <span>
#include <string>

#include "effects/build_context.h"
#include "toolkit/omf_toolkit.h"

namespace omfx {

struct NamedText {
    const char* name;
    std::string value;
};

// Makes a string attribute (ATTB of string kind) with its name and text; null when the toolkit
// could not make the object.
omfObject_t MakeStringAttribute(omfHdl_t file, const char* name, const char* text);

// Builds a user attribute list with `entries` in order and appends its "_USER" attribute to the
// attributes of `target` (a component, mob or effect).
void HangUserAttributeList(omfHdl_t file, omfObject_t target, std::span<const NamedText> entries);

// "MediaType" text of a media type code: 2 solid, 3 pict, 4 tiff, 5 QT, else "unknown=<code>"
// with the code as a signed number.
std::string MediaTypeText(uint32_t mediaTypeCode);

// The host's clip ID as a signed decimal.
std::string ClipIdText(uint32_t clipID);

// NameTag, ReelName, MediaType and ClipID of the current event, on `*component` (the filler that
// stands for a clip without sound media). The file is the track's.
void AddClipIdentityAttributes(const BuildContext& ctx, omfTrackHdl_t track,
                               omfObject_t* component);

// OrigMediaPath and ClipID of the current event, on `*component`.
void AddClipOriginAttributes(const BuildContext& ctx, omfHdl_t file, omfObject_t* component);

} // namespace omfx
