#pragma once
// What an event keeps of the host's record of its clip: the fields the export reads, with the
// texts as strings of their real length. The host's record is 6,488 bytes, most of them
// reserved bytes and fixed text fields (a 4 KiB media path); a large session keeps hundreds of
// thousands of events, so each keeps only this.
#include <cstdint>
#include <string>

#include "timeline/host_records.h"

struct EventRecord {
    uint16_t formatCode = 0; // 0 WAV, 3 AIFF-C, 4 effect notes, 5 special channel ends
    int16_t sampleSize = 0;
    uint16_t channelIndex = 0;
    uint16_t channelMapping = 0;
    uint32_t timelinePosition = 0;
    uint32_t eventLength = 0;
    uint32_t rampUpLength = 0;
    uint32_t headTrim = 0;
    uint32_t rampDownLength = 0;
    uint32_t tailTrim = 0;
    float startGain = 0.0f;
    float endGain = 0.0f;
    float channelGain = 0.0f;
    uint32_t sourceOffset = 0;
    int32_t channelCount = 0;
    uint32_t tapeDropFrame = 0;
    uint32_t mediaTypeCode = 0;
    uint32_t physicalChannel = 0;
    uint32_t noMediaCheck = 0;
    uint32_t clipID = 0;
    uint32_t mediaLength = 0;
    uint32_t tapeOffset = 0;
    uint32_t masterLength = 0;
    std::string clipName;
    std::string fileName;  // set by addReelClip: media file name without folder
    std::string mediaPath; // set by addReelClip: folder and file name
    std::string originMediaPath;
    std::string reelName;
    std::string reverbSetting;
    std::string dynamicsSetting;
    std::string eqSetting;
    std::string transitionNote;
    std::string fxName;
};

namespace omfx {

// Copies what an event keeps from a host record. A text ends at its first zero byte; one the
// host left unterminated loses the last byte of its field, as a terminated copy of the field
// would. fileName and mediaPath are left as they are (addReelClip sets them). Returns false
// when a text had to be shortened.
bool CopyEventRecord(const OMFEvent_tCS7& host, EventRecord* out);

} // namespace omfx
