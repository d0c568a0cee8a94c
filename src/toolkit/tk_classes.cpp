/*
 * Maps each Cls value to its four-character code, its parent class and whether it is made only
 * through toolkit calls. All three come from one table indexed by the enum value. Codes are found
 * by scanning that table. Ancestry is found by following parent links up to OOBJ, which is its own
 * parent.
 */
#include "toolkit/tk_classes.h"

#include <array>

namespace omfx::tk {

namespace {

struct ClassInfo {
    const char* code;
    Cls parent;
    bool toolkitOnly; // abstract, or made only by dedicated calls
};

// Row i describes Cls value i, so adding an enum value without its row at the same place shifts
// every later class.
constexpr std::array<ClassInfo, static_cast<size_t>(Cls::Count)> kClasses = {{
    {"OOBJ", Cls::OOBJ, true},  {"HEAD", Cls::OOBJ, true},  {"IDNT", Cls::OOBJ, true},
    {"CLSD", Cls::OOBJ, false}, {"DDEF", Cls::OOBJ, true},  {"EDEF", Cls::OOBJ, true},
    {"ESLT", Cls::OOBJ, false}, {"CTLP", Cls::OOBJ, false}, {"MSLT", Cls::OOBJ, true},
    {"TRKD", Cls::OOBJ, true},  {"ATTB", Cls::OOBJ, false}, {"ATTR", Cls::OOBJ, false},
    {"CPNT", Cls::OOBJ, true},  {"TRAN", Cls::CPNT, false}, {"SEGM", Cls::CPNT, true},
    {"SEQU", Cls::SEGM, false}, {"SCLP", Cls::SEGM, false}, {"FILL", Cls::SEGM, false},
    {"TCCP", Cls::SEGM, false}, {"ECCP", Cls::SEGM, false}, {"EFFE", Cls::SEGM, false},
    {"CVAL", Cls::SEGM, false}, {"VVAL", Cls::SEGM, false}, {"NEST", Cls::SEGM, false},
    {"SREF", Cls::SEGM, false}, {"SLCT", Cls::SEGM, false}, {"MGRP", Cls::SEGM, false},
    {"ERAT", Cls::SEGM, false}, {"PDWN", Cls::SEGM, false}, {"MOBJ", Cls::OOBJ, true},
    {"CMOB", Cls::MOBJ, true},  {"MMOB", Cls::MOBJ, true},  {"SMOB", Cls::MOBJ, true},
    {"MDES", Cls::OOBJ, true},  {"MDFL", Cls::MDES, true},  {"AIFD", Cls::MDFL, true},
    {"WAVD", Cls::MDFL, true},  {"TIFD", Cls::MDFL, true},  {"DIDD", Cls::MDFL, true},
    {"CDCI", Cls::DIDD, true},  {"RGBA", Cls::DIDD, true},  {"MDTP", Cls::MDES, true},
    {"MDFM", Cls::MDES, true},  {"MDAT", Cls::OOBJ, true},  {"AIFC", Cls::MDAT, true},
    {"WAVE", Cls::MDAT, true},  {"TIFF", Cls::MDAT, true},  {"IDAT", Cls::MDAT, true},
    {"JPEG", Cls::IDAT, true},  {"LOCR", Cls::OOBJ, true},  {"DOSL", Cls::LOCR, true},
    {"MACL", Cls::LOCR, true},  {"UNXL", Cls::LOCR, true},  {"TXTL", Cls::LOCR, true},
    {"WINL", Cls::LOCR, true},  {"NETL", Cls::LOCR, true},
}};

const ClassInfo& Info(Cls cls) {
    return kClasses[static_cast<size_t>(cls)];
}

} // namespace

const char* ClassCode(Cls cls) {
    return Info(cls).code;
}

bool ClassFromCode(std::string_view code, Cls* out) {
    if (code.size() != 4) {
        return false;
    }
    // A linear scan; when nothing matches, *out is left unchanged.
    for (size_t i = 0; i < kClasses.size(); ++i) {
        if (code == kClasses[i].code) {
            *out = static_cast<Cls>(i);
            return true;
        }
    }
    return false;
}

bool IsA(Cls cls, Cls base) {
    // OOBJ is checked explicitly because its parent is itself. IsA(SEQU, CPNT) goes SEQU, SEGM,
    // CPNT and is true; IsA(SEQU, MOBJ) reaches OOBJ and is false.
    for (;;) {
        if (cls == base) {
            return true;
        }
        if (cls == Cls::OOBJ) {
            return false;
        }
        cls = Info(cls).parent;
    }
}

bool MadeOnlyByToolkit(Cls cls) {
    // For example, true for HEAD and CMOB and false for SEQU and SCLP.
    return Info(cls).toolkitOnly;
}

} // namespace omfx::tk
