/*
 * Builds OMF attribute objects through the toolkit: single string attributes, and user attribute
 * lists. HangUserAttributeList creates the ATTR, one ATTB per entry and the "_USER" ATTB before
 * writing any property, then links the list into "_USER" and "_USER" onto the target. The clip
 * helpers read the current event record from the BuildContext, turn its fields into texts such as
 * media type names and signed clip IDs, and pass them to that function; without an event or
 * component they add nothing.
 */
#include "effects/attributes.h"

#include <cstdio>
#include <vector>

#include "effects/effect_text.h"
#include "timeline/wf_omf_event.h"

namespace omfx {

omfObject_t MakeStringAttribute(omfHdl_t file, const char* name, const char* text) {
    omfObject_t attb = nullptr;
    // Only the object creation is checked; property writes that fail leave the attribute
    // incomplete.
    if (omfsObjectNew(file, "ATTB", &attb) != OM_ERR_NONE) {
        return nullptr;
    }
    omfsWriteAttrKind(file, attb, kOmfPropAttbKind, kOMFStringAttribute);
    omfsWriteString(file, attb, kOmfPropAttbName, name);
    omfsWriteString(file, attb, kOmfPropAttbString, text);
    return attb;
}

void HangUserAttributeList(omfHdl_t file, omfObject_t target, std::span<const NamedText> entries) {
    // Objects are made first (list, entries, then "_USER"), then filled, so that they sit in the
    // file in that order.
    omfObject_t list = nullptr;
    omfsObjectNew(file, "ATTR", &list);
    std::vector<omfObject_t> attbs(entries.size(), nullptr);
    for (omfObject_t& attb : attbs) {
        omfsObjectNew(file, "ATTB", &attb);
    }
    omfObject_t user = nullptr;
    omfsObjectNew(file, "ATTB", &user);

    omfsWriteAttrKind(file, user, kOmfPropAttbKind, kOMFObjectAttribute);
    omfsWriteString(file, user, kOmfPropAttbName, "_USER");

    for (std::size_t i = 0; i < entries.size(); ++i) {
        omfsWriteAttrKind(file, attbs[i], kOmfPropAttbKind, kOMFStringAttribute);
        omfsWriteString(file, attbs[i], kOmfPropAttbName, entries[i].name);
        omfsWriteString(file, attbs[i], kOmfPropAttbString, entries[i].value.c_str());
        // The first entry is appended and each later one is put at the 1-based index i + 1, e.g.
        // the second entry at index 2.
        if (i == 0) {
            omfsAppendObjRefArray(file, list, kOmfPropAttrRefs, attbs[i]);
        } else {
            omfsPutNthObjRefArray(file, list, kOmfPropAttrRefs, attbs[i],
                                  static_cast<omfInt32>(i + 1));
        }
    }

    // The list is linked into "_USER" only once every entry is filled, and "_USER" is attached to
    // the target last.
    omfsWriteObjRef(file, user, kOmfPropAttbObject, list);
    omfsAppendAttribute(file, target, kOmfPropAttributes, user);
}

std::string MediaTypeText(uint32_t mediaTypeCode) {
    switch (mediaTypeCode) {
    case 2:
        return "solid";
    case 3:
        return "pict";
    case 4:
        return "tiff";
    case 5:
        return "QT";
    default: {
        char text[32];
        // The code prints as signed, e.g. 0xFFFFFFFF gives "unknown=-1"; 32 bytes hold the prefix
        // and any 32-bit value.
        std::snprintf(text, sizeof text, "unknown=%d", static_cast<int32_t>(mediaTypeCode));
        return text;
    }
    }
}

std::string ClipIdText(uint32_t clipID) {
    char text[16];
    // 16 bytes hold the longest signed 32-bit value, "-2147483648", and its terminator.
    std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(clipID));
    return text;
}

void AddClipIdentityAttributes(const BuildContext& ctx, omfTrackHdl_t track,
                               omfObject_t* component) {
    if (ctx.event == nullptr || component == nullptr) {
        return;
    }
    const EventRecord& rec = ctx.event->record;
    // The array order is the order of the entries in the list.
    const NamedText entries[] = {
        {"NameTag", FieldText(rec.clipName)},
        {"ReelName", FieldText(rec.reelName)},
        {"MediaType", MediaTypeText(rec.mediaTypeCode)},
        {"ClipID", ClipIdText(rec.clipID)},
    };
    // The track's file is used when a track is given, else the context's file.
    omfHdl_t file = track != nullptr ? track->file : ctx.file;
    HangUserAttributeList(file, *component, entries);
}

void AddClipOriginAttributes(const BuildContext& ctx, omfHdl_t file, omfObject_t* component) {
    if (ctx.event == nullptr || component == nullptr) {
        return;
    }
    const EventRecord& rec = ctx.event->record;
    const NamedText entries[] = {
        {"OrigMediaPath", FieldText(rec.originMediaPath)},
        {"ClipID", ClipIdText(rec.clipID)},
    };
    HangUserAttributeList(file, *component, entries);
}

} // namespace omfx
