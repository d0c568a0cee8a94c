// Builds OMF structures through the toolkit calls the way the export writer makes them: tape
// mobs, embedded and referenced media, attribute lists, dissolves and gain scopes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/omf_toolkit.h"

namespace omfx::toolkit_test {

// Every call below expects success (gtest EXPECTs inside).

// A tape mob: timecode track 1, picture filler track 2, sound filler track 3 and scope
// references on tracks 4-8, each a one-component sequence of the tape day length.
omfMobObj_t MakeTapeMob(omfHdl_t file, const char* name, omfRational_t videoRate, bool drop);

// A "_USER" object attribute holding a list of string attributes, appended to `object`.
void AddUserAttributes(omfHdl_t file, omfObject_t object,
                       const std::vector<std::pair<std::string, std::string>>& entries);

// Master mob + file mob with the samples embedded as AIFF-C; returns the master mob.
omfMobObj_t MakeEmbeddedMedia(omfHdl_t file, const char* name, const std::vector<int16_t>& samples,
                              omfRational_t rate, omfMobObj_t* fileMob = nullptr);

// Master mob + file mob describing the media file at `path`, with a tape source reference when
// `tape` is given; returns the master mob.
omfMobObj_t MakeReferencedMedia(omfHdl_t file, const char* name, const char* path,
                                omfRational_t rate, omfLength_t length, omfMobObj_t tape,
                                omfMobObj_t* fileMob = nullptr);

// Appends a SimpleMonoAudioDissolve transition of `length` to the track.
void AppendDissolve(omfTrackHdl_t track, omfLength_t length);

// Appends `clip` wrapped in a nested scope whose last slot is a MonoAudioGain effect reading the
// clip through a scope reference, with a constant level and a two-point envelope.
void AppendGainScope(omfTrackHdl_t track, omfSegObj_t clip, omfLength_t length,
                     omfRational_t level);

// A source clip of the first track of `master`.
omfSegObj_t ClipOf(omfHdl_t file, omfMobObj_t master, omfLength_t length, omfPosition_t start);

} // namespace omfx::toolkit_test
