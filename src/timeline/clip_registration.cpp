// A host clip becomes one event per channel: a copy of the host's record with that channel's
// media file, gain and pan, appended to the channel's current track.
#include <cstdio>
#include <cstring>
#include <memory>

#include "timeline/point_block.h"
#include "timeline/session_ops.h"
#include "timeline/text_fields.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"

namespace omfx {
namespace {

// The longest media path an event takes (the host record's field holds as many and its zero).
constexpr std::size_t kMaxMediaPath = sizeof(OMFEvent_tCS7::mediaPath) - 1;

// Points the event at the media file of file table entry `entry`: file name, and the session's
// media folder followed directly by it. Returns false when the path was too long and was cut.
bool SetMediaFile(CWfOmfEvent& event, const COMFbase& session, const channelFileNameArray& files,
                  int entry) {
    const char* name = files.entries[entry].name;
    EventRecord& r = event.record;
    r.fileName.assign(name, FieldLength(name, sizeof files.entries[entry].name));
    r.mediaPath.assign(session.mediaFolder,
                       FieldLength(session.mediaFolder, sizeof session.mediaFolder));
    r.mediaPath += r.fileName;
    if (r.mediaPath.size() <= kMaxMediaPath)
        return true;
    r.mediaPath.resize(kMaxMediaPath);
    return false;
}

void AppendPanPair(CWfOmfEvent& event, uint32_t length, float value) {
    event.panPoints.Append(varyValues{0, value});
    event.panPoints.Append(varyValues{static_cast<int32_t>(length), value});
}

} // namespace

void AddReelClip(COMFbase& session, OMFEvent_tCS7& record, float pan,
                 const channelFileNameArray& files) {
    char line[480];
    const int channels = record.channelCount;
    // Clip length from its start to its end, in the record's unsigned arithmetic.
    const uint32_t length = record.eventLength + record.rampUpLength + record.rampDownLength -
                            record.headTrim - record.tailTrim;
    const std::size_t clipNameLen = FieldLength(record.clipName, sizeof record.clipName);
    const int clipNameShown = static_cast<int>(clipNameLen < 200 ? clipNameLen : 200);
    bool textsShortened = false;
    int skipped = 0;

    for (int k = 0; k < kMaxChannels && k < channels; ++k) {
        record.channelIndex = static_cast<uint16_t>(k);
        if (k >= session.currentTrackCount || session.currentTracks[k] == nullptr) {
            ++skipped; // no track of the current host track for this channel
            continue;
        }
        auto event = std::make_unique<CWfOmfEvent>(record);
        textsShortened |= !event->textsWhole();
        ReadPointBlock(record.gainPointHandle, event->gainPoints);
        ReadPointBlock(record.panPointHandle, event->panPoints);

        int fileEntry = k;
        float gain = files.gains[k];
        if (channels == 1) {
            AppendPanPair(*event, length, pan);
        } else if (channels == 2) {
            const uint16_t mapping = record.channelMapping;
            if (k == 0) {
                if (mapping == 2 || mapping == 4) {
                    fileEntry = 1;
                }
                AppendPanPair(*event, length, 0.0f);
                if (pan > 0.51f) {
                    gain = (1.0f - (pan - 0.5f) * 2.0f) * files.gains[0];
                }
            } else {
                if (mapping == 2 || mapping == 3) {
                    fileEntry = 0;
                }
                AppendPanPair(*event, length, 1.0f);
                if (pan < 0.49f) {
                    gain = pan * 2.0f * files.gains[1];
                }
            }
        }
        if (!SetMediaFile(*event, session, files, fileEntry)) {
            std::snprintf(line, sizeof line,
                          "Clip \"%.*s\" channel %d: the media path is longer than %zu characters "
                          "and was cut; its media will not be found.\n",
                          clipNameShown, record.clipName, k + 1, kMaxMediaPath);
            session.Report(line);
        }
        event->record.channelGain = gain;
        session.currentTracks[k]->events.Append(event.get());
        event.release(); // the track owns it now
    }

    if (textsShortened) {
        std::snprintf(line, sizeof line,
                      "Clip \"%.*s\": a text of its record was not terminated and was shortened.\n",
                      clipNameShown, record.clipName);
        session.Report(line);
    }
    if (skipped > 0) {
        std::snprintf(line, sizeof line,
                      "Clip \"%.*s\": %d of its channels have no track on the current host track "
                      "and were left out.\n",
                      clipNameShown, record.clipName, skipped);
        session.Report(line);
    }
}

} // namespace omfx
