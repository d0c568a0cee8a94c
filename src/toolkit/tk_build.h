// Builders shared by the toolkit calls: mobs, tracks and components as the calls make them, after
// the caller has checked its arguments.
#pragma once

#include "toolkit/tk_model.h"

namespace omfx::tk {

// A new mob of class CMOB, MMOB or SMOB (with its descriptor), listed in the header's mobs and,
// when primary, its primary mobs.
omfErr_t MakeMob(omfFile& file, Cls cls, const char* name, bool primary, uint32_t descriptor,
                 uint32_t* mob);
// A new media descriptor of class `cls` (AIFD, WAVD, MDTP); file descriptors get their length 0,
// IsOMFI false, sample rate and codec names.
omfErr_t MakeDescriptor(omfFile& file, Cls cls, omfRational_t sampleRate, uint32_t* descriptor);

// The track of `mob` with `trackID`, or kNone.
uint32_t FindTrack(const omfFile& file, uint32_t mob, uint32_t trackID);
// Whether `mob` can take a new track: OM_ERR_BADRATE for a rate that is not positive,
// OM_ERR_NULL_PARAM for a track ID of 0, OM_ERR_DUPLICATE for one the mob already has.
omfErr_t CheckNewTrack(const omfFile& file, uint32_t mob, omfRational_t editRate, uint32_t trackID);
// Appends a new track (slot with a track description) to `mob`, after CheckNewTrack.
omfErr_t AddTrack(omfFile& file, uint32_t mob, omfRational_t editRate, uint32_t segment,
                  int64_t origin, uint32_t trackID, const char* name, uint32_t* track);
omfErr_t SetPhysicalTrack(omfFile& file, uint32_t track, uint32_t physical);

// A new component with its data kind (kNone: none) and length (checked not negative).
uint32_t NewComponent(omfFile& file, Cls cls, uint32_t kind, int64_t length, omfErr_t* status);
// NewComponent, holding the object-reference array `list` (a sequence's components, a nested
// scope's slots), started empty.
uint32_t NewListComponent(omfFile& file, Cls cls, uint32_t kind, int64_t length, P list,
                          omfErr_t* status);
omfErr_t MakeSourceClip(omfFile& file, uint32_t kind, int64_t length, const omfSourceRef_t& ref,
                        uint32_t* clip);
// Sets a component's length in the model and in the file.
omfErr_t UpdateLength(omfFile& file, uint32_t component, int64_t length);

// Appends a component to a sequence, keeping the sequence length (a transition overlaps its
// neighbours and shortens the sequence by its own length).
omfErr_t AppendToSequence(omfFile& file, uint32_t sequence, uint32_t component);

} // namespace omfx::tk
