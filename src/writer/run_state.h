#pragma once
// Everything the phases of one conversion run share. The run owns its tables; the timeline, the
// progress object and the writer are borrowed.
#include <cstdint>
#include <map>
#include <string>

#include "effects/build_context.h"
#include "timeline/host_records.h"
#include "toolkit/omf_toolkit.h"
#include "writer/omf_format.h"

class CWfOmf;
class CWfOmfTrack;
class CWfOmfEvent;
class CProgressDlg;
class COMFFormatPrivate;

namespace omfx {

// Positions and lengths of the clip being placed, in samples, derived from its event record with
// 32-bit wrapping arithmetic.
struct ClipValues {
    uint32_t visibleStart = 0; // S: timeline position + head trim
    uint32_t rampStart = 0;    // H: S - ramp-up length
    uint32_t rampUp = 0;       // R: S - H, possibly adjusted while the clip is classified
    uint32_t length = 0;       // Lc
    uint32_t startTime = 0;    // T: position of the clip's start in its media
    uint32_t halfFrame = 0;    // F: samples in half a video frame
};

struct RunState {
    COMFFormat* writer = nullptr;
    CWfOmf* session = nullptr;
    CProgressDlg* progress = nullptr; // null: nothing is reported and no abort is possible
    COMFFormatPrivate* priv = nullptr;

    std::string compositionName;
    std::string outputPath;
    TrackGroupList* trackLists = nullptr;
    uint32_t eventCount = 0;

    omfRational_t videoRate{0, 1};
    omfRational_t audioRate{0, 1};
    omfPosition_t samplesPerFrame = 0;

    omfDDefObj_t pictureKind = nullptr;
    omfDDefObj_t pictureMatteKind = nullptr;
    omfDDefObj_t soundKind = nullptr;
    omfDDefObj_t soundKindRef = nullptr; // media kind of physical source references

    CWfOmfEvent* current = nullptr; // the event being handled; null until the first one
    omfRational_t trackGain{kGainOne, kGainOne};

    // media path -> master mob identifier text; reel name -> tape mob identifier text and handle
    std::map<std::string, std::string> masterMobIds;
    std::map<std::string, std::string> tapeIds;
    std::map<std::string, omfMobObj_t> tapeMobs;
    // media path -> samples embedded from it
    std::map<std::string, uint32_t> embeddedSamples;

    // End of the latest track group's clips, in samples and in video frames.
    uint32_t timelineEnd = 0;
    omfPosition_t timelineEndFrames = 0;

    // Composition.
    omfMobObj_t compositionMob = nullptr;
    uint32_t trackStart = 0;
    uint32_t nextTrackID = 2;
    CWfOmfTrack* channel = nullptr; // the mono track being built
    omfTrackHdl_t mainTrack = nullptr;
    omfTrackHdl_t overlapTrack = nullptr;
    uint32_t position = 0;
    uint32_t overlapPosition = 0;
    uint32_t pendingRampDown = 0;
    uint32_t overlapPendingRampDown = 0;
    omfSegObj_t lastComponent = nullptr;
    // Samples at the end of the last segment of the main and the overlap track that no
    // transition covers yet: the longest dissolve that can still follow it.
    uint32_t mainTail = 0;
    uint32_t overlapTail = 0;
    CWfOmfEvent* lastPlaced = nullptr;

    // The clip being placed.
    ClipValues clip;
    omfSourceRef_t sourceRef{};
    uint64_t rampUpUsed = 0;
    omfSegObj_t clipComponent = nullptr;

    static constexpr int32_t kGainOne = 536870912; // 2^29

    omfHdl_t File() const;
    // The record of the current event; only valid while an event is current.
    OMFEvent_tCS7& Record() const;
    bool Aborted() const { return writer->IsAborted() != 0; }

    // The context handed to the effect and attribute builders for the current event and
    // channel.
    BuildContext Context();
};

} // namespace omfx
