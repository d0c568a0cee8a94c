/*
 * Answers parent and ancestry questions for OMF classes. Parent looks in the file's own
 * definitions first and falls back to a static child-to-parent table built once from kParents. IsA
 * and StandardBase walk those links upward, each bounded at 32 steps so that a cycle in the file's
 * definitions ends the walk.
 */
#include "omfread/class_hierarchy.h"

#include <iterator>
#include <utility>

namespace omfread {

namespace {

// Child -> parent for every standard OMF 2 class.
constexpr std::pair<std::string_view, std::string_view> kParents[] = {
    {"HEAD", "OOBJ"}, {"IDNT", "OOBJ"}, {"CLSD", "OOBJ"}, {"DDEF", "OOBJ"}, {"EDEF", "OOBJ"},
    {"ESLT", "OOBJ"}, {"CTLP", "OOBJ"}, {"MSLT", "OOBJ"}, {"TRKD", "OOBJ"}, {"ATTB", "OOBJ"},
    {"ATTR", "OOBJ"}, {"DORA", "OOBJ"}, {"ANIM", "DORA"}, {"CPNT", "OOBJ"}, {"TRAN", "CPNT"},
    {"SEGM", "CPNT"}, {"SEQU", "SEGM"}, {"SCLP", "SEGM"}, {"FILL", "SEGM"}, {"TCCP", "SEGM"},
    {"ECCP", "SEGM"}, {"EFFE", "SEGM"}, {"CVAL", "SEGM"}, {"VVAL", "SEGM"}, {"NEST", "SEGM"},
    {"SREF", "SEGM"}, {"SLCT", "SEGM"}, {"MGRP", "SEGM"}, {"ERAT", "SEGM"}, {"PDWN", "SEGM"},
    {"MOBJ", "OOBJ"}, {"CMOB", "MOBJ"}, {"MMOB", "MOBJ"}, {"SMOB", "MOBJ"}, {"MDES", "OOBJ"},
    {"MDFL", "MDES"}, {"AIFD", "MDFL"}, {"WAVD", "MDFL"}, {"TIFD", "MDFL"}, {"DIDD", "MDFL"},
    {"CDCI", "DIDD"}, {"RGBA", "DIDD"}, {"MDTP", "MDES"}, {"MDFM", "MDES"}, {"MDAT", "OOBJ"},
    {"AIFC", "MDAT"}, {"WAVE", "MDAT"}, {"TIFF", "MDAT"}, {"IDAT", "MDAT"}, {"JPEG", "IDAT"},
    {"LOCR", "OOBJ"}, {"DOSL", "LOCR"}, {"MACL", "LOCR"}, {"UNXL", "LOCR"}, {"TXTL", "LOCR"},
    {"WINL", "LOCR"}, {"NETL", "LOCR"},
};

} // namespace

std::string_view ClassHierarchy::StandardParent(std::string_view cls) {
    static const std::unordered_map<std::string_view, std::string_view> parents(
        std::begin(kParents), std::end(kParents));
    const auto it = parents.find(cls);
    // OOBJ is not a key of the table, so it gets the empty view just like an unknown class.
    return it == parents.end() ? std::string_view{} : it->second;
}

std::string_view ClassHierarchy::StandardBase(std::string_view cls) const {
    for (int step = 0; step < 32 && !cls.empty(); ++step) {
        // The standard check comes before the file's links. A file class XMOB with parent CMOB
        // fails the check, the walk moves to CMOB, and CMOB is returned.
        if (cls == "OOBJ" || !StandardParent(cls).empty())
            return cls;
        cls = Parent(cls);
    }
    return {};
}

void ClassHierarchy::Define(const std::string& cls, const std::string& parent) {
    // A later Define of the same class replaces its parent.
    if (!parent.empty() && parent != cls)
        defined_[cls] = parent;
}

std::string_view ClassHierarchy::Parent(std::string_view cls) const {
    // The map is keyed by std::string, so the view is copied for the lookup. The view returned
    // points at the stored string, which a later Define of that class replaces.
    const auto it = defined_.find(std::string(cls));
    if (it != defined_.end())
        return it->second;
    return StandardParent(cls);
}

bool ClassHierarchy::IsA(std::string_view cls, std::string_view ancestor) const {
    // No real hierarchy is deeper than a handful of levels; the bound stops dictionary loops.
    for (int step = 0; step < 32 && !cls.empty(); ++step) {
        if (cls == ancestor)
            return true;
        cls = Parent(cls);
    }
    return false;
}

} // namespace omfread
