#pragma once
// A host clip as the host hands it to addReelClip: an event record whose point handles lead to
// blocks owned here, and a file name table. Records start zeroed with 1 channel, empty point
// blocks, and channel gains of 1.0.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "timeline/host_records.h"

class HostClip {
  public:
    HostClip();
    HostClip(const HostClip&) = delete;
    HostClip& operator=(const HostClip&) = delete;

    OMFEvent_tCS7 record;
    channelFileNameArray files;

    void SetGainPoints(const std::vector<varyValues>& points);
    void SetPanPoints(const std::vector<varyValues>& points);
    // Entry k of the file table.
    void SetFile(int k, const char* name, float gain = 1.0f);

    // Copies `text` into a fixed field, cut to fit and terminated.
    template <std::size_t N> static void SetText(char (&field)[N], const char* text) {
        std::size_t i = 0;
        for (; i + 1 < N && text[i] != '\0'; ++i) {
            field[i] = text[i];
        }
        field[i] = '\0';
    }

  private:
    static void Fill(std::vector<int32_t>& block, const std::vector<varyValues>& points);

    std::vector<int32_t> gainBlock_;
    std::vector<int32_t> panBlock_;
    OMFPointBlock* gainBlockPtr_ = nullptr;
    OMFPointBlock* panBlockPtr_ = nullptr;
};
