// Host tracks become one mono track per channel, named after the host track and the channel's
// position, with the host track's gain; a stereo track folds its pan into the two gains.
#include <cstdio>
#include <cstring>

#include "timeline/gain_rational.h"
#include "timeline/session_ops.h"
#include "timeline/text_fields.h"
#include "timeline/wf_omf_track.h"
#include "timeline/wf_omf_track_list.h"

namespace omfx {
namespace {

const char* const kSurroundSuffixes[6] = {"L", "R", "Ls", "Rs", "C", "LFE"};

// Name of mono track k of a host track with n channels; false when it had to be shortened.
bool MakeTrackName(char (&out)[256], const char* base, int n, int k) {
    int written;
    if (n == 1) {
        written = std::snprintf(out, sizeof out, "%s", base);
    } else if (n == 2 || n == 6) {
        written = std::snprintf(out, sizeof out, "%s_%s", base, kSurroundSuffixes[k]);
    } else {
        written = std::snprintf(out, sizeof out, "%s_%d", base, k + 1);
    }
    return written >= 0 && static_cast<std::size_t>(written) < sizeof out;
}

// Gain multiplier of mono track k: the host track's gain, with the pan folded in for stereo.
// Single precision throughout; pans from 0.49 to 0.51 inclusive leave both channels alone.
float TrackGain(int n, int k, float gain, float pan) {
    if (n == 2 && k == 0 && pan > 0.51f) {
        return (1.0f - (pan - 0.5f) * 2.0f) * gain;
    }
    if (n == 2 && k == 1 && pan < 0.49f) {
        return pan * 2.0f * gain;
    }
    return gain;
}

} // namespace

void CreateTimelineTrack(COMFbase& session, const char* name, short firstChannel,
                         short channelCount, float gain, float pan) {
    char line[320];
    if (name == nullptr) {
        name = "";
    }
    // Tracks of a host track that was never finished would otherwise be lost to everyone.
    for (int k = 0; k < session.pendingTrackCount; ++k) {
        delete session.currentTracks[k];
        session.currentTracks[k] = nullptr;
    }
    session.pendingTrackCount = 0;

    int n = channelCount;
    if (n > kMaxChannels) {
        std::snprintf(line, sizeof line,
                      "Track \"%.200s\" has %d channels; only the first %d are exported.\n", name,
                      n, kMaxChannels);
        session.Report(line);
        n = kMaxChannels;
    }
    session.firstChannel = static_cast<uint16_t>(firstChannel);
    session.channelCount = static_cast<int16_t>(n);

    const int made = n > 1 ? n : 1;
    session.currentTrackCount = 0;
    bool nameShortened = false;
    bool gainLimited = false;
    for (int k = 0; k < made; ++k) {
        auto* track = new CWfOmfTrack;
        nameShortened |= !MakeTrackName(track->name, name, n, k);
        track->channelNumber = static_cast<uint16_t>(static_cast<uint16_t>(firstChannel) + k);
        bool clamped = false;
        track->gain = GainToRational(TrackGain(n, k, gain, pan), &clamped);
        gainLimited |= clamped;
        session.currentTracks[k] = track;
        session.currentTrackCount = k + 1;
        session.pendingTrackCount = k + 1;
    }
    session.currentTrackCount = made;
    if (nameShortened) {
        std::snprintf(line, sizeof line,
                      "Track \"%.200s\": the track names were shortened to %zu characters.\n", name,
                      sizeof(CWfOmfTrack::name) - 1);
        session.Report(line);
    }
    if (gainLimited) {
        std::snprintf(line, sizeof line,
                      "Track \"%.200s\": gain %g is outside the range that can be written and "
                      "was limited.\n",
                      name, static_cast<double>(gain));
        session.Report(line);
    }
}

void FinishTimelineTrack(COMFbase& session) {
    if (session.trackList == nullptr || session.trackList->tracks == nullptr) {
        return; // the timeline was already handed over: the tracks stay with the session
    }
    for (int k = 0; k < session.pendingTrackCount; ++k) {
        session.trackList->tracks->Append(session.currentTracks[k]);
    }
    session.pendingTrackCount = 0;
}

} // namespace omfx
