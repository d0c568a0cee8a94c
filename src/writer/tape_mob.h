#pragma once
// Tape mobs (one per reel of the clips' source media) and the source references into them.
#include <cstdint>
#include <string>

#include "timeline/event_record.h"
#include "toolkit/omf_toolkit.h"

namespace omfx {

struct RunState;

// The reel name of an event as the tape tables key it: at most 127 characters.
std::string ReelKey(const EventRecord& event);

// The edit rate of tape tracks: the video edit rate with 50 and 60 frame rates halved.
omfRational_t TimecodeEditRate(omfRational_t videoRate);

// Builds a tape mob named `reelName`: a 24-hour timecode track (1), a picture track (2), a sound
// filler track (3) and five sound tracks of scope references (4 to 8), all of the tape day length
// at the timecode edit rate. `drop` is 1 for drop-frame timecode. Refreshes the run's picture and
// sound data kinds. Toolkit statuses are not examined; `*tape` is whatever the toolkit made.
void MakeTapeMob(RunState& run, const char* reelName, omfRational_t videoRate, int32_t drop,
                 omfMobObj_t* tape);

// Points track 1 of a referenced media file mob at the tape mob of the event's reel, at the
// event's tape offset; nothing when no tape mob was made for that reel.
void AddTapeSourceReference(RunState& run, omfMobObj_t fileMob, omfRational_t mediaRate,
                            const EventRecord& event);

} // namespace omfx
