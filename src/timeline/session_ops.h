#pragma once
// What the host's track and clip calls do to a session.
#include "timeline/host_records.h"
#include "timeline/session.h"

namespace omfx {

// Makes one mono track per channel of a host track (at most 32), named after the host track and
// channel position, with the host track's gain (pan folded in for 2 channels), and makes them the
// session's current tracks. Current tracks of an earlier host track that were never finished are
// destroyed first.
void CreateTimelineTrack(COMFbase& session, const char* name, short firstChannel,
                         short channelCount, float gain, float pan);

// Copies the clip's record into one event per channel of the clip and appends each to the
// current track of its channel. The host record's channel index is left at the last channel
// processed. Channels without a current track are skipped with a message.
void AddReelClip(COMFbase& session, OMFEvent_tCS7& record, float pan,
                 const channelFileNameArray& files);

// Appends the current tracks not yet appended to the session's track list, in channel order.
void FinishTimelineTrack(COMFbase& session);

} // namespace omfx
