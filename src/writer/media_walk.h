#pragma once
// The media walk: one master mob and one file mob per media file, embedded or referenced, the
// master mob table the composition reads, and the timeline end.
#include <string>

#include "timeline/event_record.h"
#include "toolkit/omf_toolkit.h"
#include "writer/run_flow.h"

namespace omfx {

struct RunState;

Flow RunMediaWalk(RunState& run);

// The sample rate written for media: 440559/10 for a 44056 Hz session, else the rate over 1.
omfRational_t MediaSampleRate(uint32_t sessionSampleRate);

// The file mob's name: the last 252 characters of the event's file name.
std::string FileMobName(const EventRecord& event);

// Opens and closes the media file; when it cannot be opened, reports "Failure opening file:  "
// and the path. Returns whether it opened.
bool CheckMediaOpens(RunState& run, const std::string& mediaPath);

} // namespace omfx
