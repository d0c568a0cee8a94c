/*
 * Builds host clip input for tests: a zeroed one-channel record whose gain and pan handles lead to
 * point blocks stored in this object.
 */
#include "support/host_clip.h"

#include <cstring>

HostClip::HostClip() {
    std::memset(&record, 0, sizeof record);
    std::memset(&files, 0, sizeof files);
    record.channelCount = 1;
    for (float& gain : files.gains) {
        gain = 1.0f;
    }
    SetGainPoints({});
    SetPanPoints({});
}

void HostClip::Fill(std::vector<int32_t>& block, const std::vector<varyValues>& points) {
    // Layout is a count followed by two int32 slots per point, so two points give [2, t0, v0, t1,
    // v1].
    block.assign(1 + 2 * points.size(), 0);
    block[0] = static_cast<int32_t>(points.size());
    std::size_t at = 1;
    for (const varyValues& p : points) {
        std::memcpy(&block[at], &p, sizeof p);
        at += 2;
    }
}

void HostClip::SetGainPoints(const std::vector<varyValues>& points) {
    Fill(gainBlock_, points);
    // Refilling can move the vector's storage, so the pointer is reset here; the handle aims at
    // this member rather than at the data.
    gainBlockPtr_ = reinterpret_cast<OMFPointBlock*>(gainBlock_.data());
    record.gainPointHandle = &gainBlockPtr_;
}

void HostClip::SetPanPoints(const std::vector<varyValues>& points) {
    Fill(panBlock_, points);
    panBlockPtr_ = reinterpret_cast<OMFPointBlock*>(panBlock_.data());
    record.panPointHandle = &panBlockPtr_;
}

void HostClip::SetFile(int k, const char* name, float gain) {
    SetText(files.entries[k].name, name);
    files.gains[k] = gain;
}
