// The OMF 2 classes the toolkit knows: their four-character codes and the class tree.
#pragma once

#include <cstdint>
#include <string_view>

namespace omfx::tk {

enum class Cls : uint8_t {
    OOBJ,
    HEAD,
    IDNT,
    CLSD,
    DDEF,
    EDEF,
    ESLT,
    CTLP,
    MSLT,
    TRKD,
    ATTB,
    ATTR,
    CPNT,
    TRAN,
    SEGM,
    SEQU,
    SCLP,
    FILL,
    TCCP,
    ECCP,
    EFFE,
    CVAL,
    VVAL,
    NEST,
    SREF,
    SLCT,
    MGRP,
    ERAT,
    PDWN,
    MOBJ,
    CMOB,
    MMOB,
    SMOB,
    MDES,
    MDFL,
    AIFD,
    WAVD,
    TIFD,
    DIDD,
    CDCI,
    RGBA,
    MDTP,
    MDFM,
    MDAT,
    AIFC,
    WAVE,
    TIFF,
    IDAT,
    JPEG,
    LOCR,
    DOSL,
    MACL,
    UNXL,
    TXTL,
    WINL,
    NETL,
    Count
};

// The four characters of a class, e.g. "SCLP".
const char* ClassCode(Cls cls);
// The class of a four-character code; false for a code that is not an OMF 2 class.
bool ClassFromCode(std::string_view code, Cls* out);
// True when `cls` is `base` or derives from it.
bool IsA(Cls cls, Cls base);
// Classes that are only ever made through their own toolkit calls (the header, mobs, media data)
// or that are abstract.
bool MadeOnlyByToolkit(Cls cls);

} // namespace omfx::tk
