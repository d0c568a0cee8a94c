/*
 * Copies the fields an event keeps from the host's fixed-size clip record into an EventRecord,
 * turning each fixed text field into a string through CopyField, and reports whether every text
 * was terminated within its field.
 */
#include "timeline/event_record.h"

#include <cstring>

namespace omfx {
namespace {

// The text of a fixed field, cut to size - 1 bytes when unterminated. False when cut.
template <std::size_t N> bool CopyField(const char (&field)[N], std::string* out) {
    // strnlen stops at N when the field has no zero byte; a 32-byte field with none gives 32, so
    // 31 bytes are kept and the result is false.
    const std::size_t length = ::strnlen(field, N);
    out->assign(field, length < N ? length : N - 1);
    return length < N;
}

} // namespace

bool CopyEventRecord(const OMFEvent_tCS7& h, EventRecord* out) {
    EventRecord& r = *out;
    r.formatCode = h.formatCode;
    r.sampleSize = h.sampleSize;
    r.channelIndex = h.channelIndex;
    r.channelMapping = h.channelMapping;
    r.timelinePosition = h.timelinePosition;
    r.eventLength = h.eventLength;
    r.rampUpLength = h.rampUpLength;
    r.headTrim = h.headTrim;
    r.rampDownLength = h.rampDownLength;
    r.tailTrim = h.tailTrim;
    r.startGain = h.startGain;
    r.endGain = h.endGain;
    r.channelGain = h.channelGain;
    r.sourceOffset = h.sourceOffset;
    r.channelCount = h.channelCount;
    r.tapeDropFrame = h.tapeDropFrame;
    r.mediaTypeCode = h.mediaTypeCode;
    r.physicalChannel = h.physicalChannel;
    r.noMediaCheck = h.noMediaCheck;
    r.clipID = h.clipID;
    r.mediaLength = h.mediaLength;
    r.tapeOffset = h.tapeOffset;
    r.masterLength = h.masterLength;
    // Using &= rather than && keeps every CopyField call running after one returns false, so all
    // texts are copied either way.
    bool whole = true;
    whole &= CopyField(h.clipName, &r.clipName);
    whole &= CopyField(h.originMediaPath, &r.originMediaPath);
    whole &= CopyField(h.reelName, &r.reelName);
    whole &= CopyField(h.reverbSetting, &r.reverbSetting);
    whole &= CopyField(h.dynamicsSetting, &r.dynamicsSetting);
    whole &= CopyField(h.eqSetting, &r.eqSetting);
    whole &= CopyField(h.transitionNote, &r.transitionNote);
    whole &= CopyField(h.fxName, &r.fxName);
    return whole;
}

} // namespace omfx
