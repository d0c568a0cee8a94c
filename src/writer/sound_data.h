#pragma once
// Sound data of media files: embedding AIFF-C samples, the free-space guard for referenced media,
// and the header-only placeholder that describes referenced media that cannot be opened.
#include <cstdint>
#include <string>

#include "timeline/host_records.h"
#include "toolkit/omf_toolkit.h"
#include "writer/run_flow.h"

namespace omfx {

struct RunState;

// Size of the one buffer the samples of a media file pass through.
inline constexpr uint32_t kTransferBufferBytes = 10080;
// Result of the failure exit when the transfer buffer cannot be had.
inline constexpr int32_t kNoTransferBuffer = 170;

// Creates the audio media of a file mob in the media file's own sample size and copies the file's
// samples into it, block by block: the event's master length of them (all the file holds when
// that is 0 or more than the file holds, the latter named to the user), recorded in the run's
// embedded sample counts. A media file that is not readable mono AIFF/AIFF-C, that ends before its
// own header says, or that fails a read or seek is named to the user and fails the run
// (OM_ERR_MEDIA_FORMAT, OM_ERR_BAD_LENGTH). Fails
// with the status of the media creation or close, or 170 when no buffer can be had; stops the run
// when the user aborts or a block cannot be written.
Flow EmbedSoundData(RunState& run, omfMobObj_t masterMob, omfMobObj_t fileMob,
                    omfRational_t mediaRate, const OMFEvent_tCS7& event);

// Whether the drive of `mediaPath` has room for another copy of it (see FreeDiskSpaceSuffices).
bool DiskSpaceSuffices(const char* mediaPath);

// The free-space guard of referenced media: reports and stops the run when there is no room.
Flow GuardDiskSpace(RunState& run, const char* mediaPath);

// The two clocks that make a placeholder's name unique.
struct PlaceholderClock {
    uint32_t toolkitTime;    // the toolkit's current date and time
    int64_t calendarSeconds; // the calendar time in seconds
};
using PlaceholderClockFn = PlaceholderClock (*)();
// Replaces the clocks (null restores the real ones), so tests can predict the name.
void SetPlaceholderClockForTesting(PlaceholderClockFn clock);

// "<media folder><toolkit time hex>.<calendar seconds * 60 / 1000 hex>.aif"
std::string PlaceholderName(const std::string& mediaFolder, const PlaceholderClock& clock);

// Writes a header-only AIFF-C file for the event's media (its media length, the session's sample
// rate, its sample size, one channel), imports it as the file mob's media and deletes it again.
// Returns the last import's status.
omfErr_t MakePlaceholder(RunState& run, omfMobObj_t fileMob, const OMFEvent_tCS7& event);

} // namespace omfx
