#pragma once
// Two mob operations of clip placement.
#include <cstdint>

#include "toolkit/omf_toolkit.h"

namespace omfx {

// Writes `length` as the length of every track segment of `mob` (32-bit length property in
// revision 0 and 1 files, the 64-bit one otherwise). Returns the first failing status, else the
// iterator disposal's status.
omfErr_t PatchTrackLength(omfHdl_t file, omfMobObj_t mob, int32_t length);

// Finds the mob that the first track of `mob` references through its source clip. Returns 1 and
// sets `*referenced` when it was resolved; 0 when the mob has no track, its first segment is not
// a source clip or the reference cannot be resolved. Other toolkit failures are thrown as an int
// status (caught by the export driver).
int ResolveFirstTrackSource(omfHdl_t file, omfMobObj_t mob, omfMobObj_t* referenced);

} // namespace omfx
