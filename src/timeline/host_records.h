#pragma once
// The two records the host hands to addReelClip, laid out byte for byte as the host writes them
// (64-bit, little-endian). This is the only place that knows their layout; everything else
// reads them through these members.
#include <cstddef>
#include <cstdint>

#include "timeline/vary_values.h"

// A block of automation points: a signed count followed directly by `count` points.
// Read it with omfx::ReadPointBlock (point_block.h), which copies the points out one by one.
struct OMFPointBlock {
    int32_t count;
    varyValues points[]; // count entries
};

// The host's event record of one clip. The library uses the first 0x1970 bytes.
// Times and lengths are sample frames at the session's sample rate.
struct OMFEvent_tCS7 {
    uint16_t formatCode;   // 0 WAV, 3 AIFF-C, 4 effect notes, 5 special channel ends
    int16_t sampleSize;    // bits per sample
    uint16_t channelIndex; // written by addReelClip
    uint8_t pad06[2];
    uint32_t reserved08;
    uint32_t timelinePosition; // start of the untrimmed event on the timeline
    uint32_t eventLength;      // untrimmed length
    uint32_t rampUpLength;     // fade-in length at the head
    uint32_t headTrim;
    uint16_t reserved1C;
    uint8_t pad1E[2];
    uint32_t rampDownLength; // fade-out length at the tail
    uint32_t tailTrim;
    uint16_t reserved28;
    uint8_t pad2A[2];
    float startGain;   // clip gain at the start, 1.0 = unity
    float endGain;     // clip gain at the end
    float channelGain; // written by addReelClip
    float reserved38;
    uint16_t channelMapping; // file selection of 2-channel clips
    uint8_t pad3E[2];
    uint32_t sourceOffset; // untrimmed event's position in its media; 0xFFFFFFFF: none
    char clipName[256];
    char fileName[256];   // written by addReelClip: media file name without folder
    char mediaPath[4096]; // written by addReelClip: folder and file name
    uint8_t reserved1244[260];
    uint8_t reserved1348[260];
    uint8_t reserved144C[6];
    uint8_t pad1452[2];
    int32_t channelCount; // channels of the clip
    uint8_t reserved1458[32];
    uint32_t reserved1478[4];
    uint32_t tapeDropFrame;    // the reel's timecode is drop-frame
    uint32_t mediaTypeCode;    // 1 D100, 2 solid, 3 pict, 4 tiff, 5 QT
    char originMediaPath[268]; // the media file as the host first named it
    uint32_t reserved159C;
    uint32_t physicalChannel; // 1-based channel of the media within its source
    uint32_t reserved15A4;
    char reelName[260]; // source reel name, empty for none
    uint8_t reserved16AC[64];
    uint32_t reserved16EC;
    uint8_t reserved16F0[64];
    uint32_t reserved1730;
    uint32_t noMediaCheck; // not 0: no short-media report
    uint32_t reserved1738;
    uint8_t reserved173C[64];
    char reverbSetting[64];   // "None" for none
    char dynamicsSetting[64]; // "None" for none
    char eqSetting[64];       // "None" for none
    char transitionNote[64];  // text attached to the clip's crossfade
    uint32_t reserved187C;
    uint32_t reserved1880;
    uint32_t clipID;
    uint32_t mediaLength;  // sample frames in the clip's media file
    uint32_t tapeOffset;   // position of the media's start on its reel
    uint32_t masterLength; // length of the media's master and file tracks
    uint32_t reserved1894;
    char fxName[64]; // master mob name for clips on the effects track
    uint8_t reserved18D8[32];
    uint8_t reserved18F8[64];
    uint8_t reserved1938[32];
    uint8_t reserved1958[8]; // not copied into events
    OMFPointBlock** gainPointHandle;
    OMFPointBlock** panPointHandle;
};

static_assert(offsetof(OMFPointBlock, points) == 4);
static_assert(offsetof(OMFEvent_tCS7, formatCode) == 0x0000);
static_assert(offsetof(OMFEvent_tCS7, sampleSize) == 0x0002);
static_assert(offsetof(OMFEvent_tCS7, channelIndex) == 0x0004);
static_assert(offsetof(OMFEvent_tCS7, pad06) == 0x0006);
static_assert(offsetof(OMFEvent_tCS7, reserved08) == 0x0008);
static_assert(offsetof(OMFEvent_tCS7, timelinePosition) == 0x000C);
static_assert(offsetof(OMFEvent_tCS7, eventLength) == 0x0010);
static_assert(offsetof(OMFEvent_tCS7, rampUpLength) == 0x0014);
static_assert(offsetof(OMFEvent_tCS7, headTrim) == 0x0018);
static_assert(offsetof(OMFEvent_tCS7, reserved1C) == 0x001C);
static_assert(offsetof(OMFEvent_tCS7, pad1E) == 0x001E);
static_assert(offsetof(OMFEvent_tCS7, rampDownLength) == 0x0020);
static_assert(offsetof(OMFEvent_tCS7, tailTrim) == 0x0024);
static_assert(offsetof(OMFEvent_tCS7, reserved28) == 0x0028);
static_assert(offsetof(OMFEvent_tCS7, pad2A) == 0x002A);
static_assert(offsetof(OMFEvent_tCS7, startGain) == 0x002C);
static_assert(offsetof(OMFEvent_tCS7, endGain) == 0x0030);
static_assert(offsetof(OMFEvent_tCS7, channelGain) == 0x0034);
static_assert(offsetof(OMFEvent_tCS7, reserved38) == 0x0038);
static_assert(offsetof(OMFEvent_tCS7, channelMapping) == 0x003C);
static_assert(offsetof(OMFEvent_tCS7, pad3E) == 0x003E);
static_assert(offsetof(OMFEvent_tCS7, sourceOffset) == 0x0040);
static_assert(offsetof(OMFEvent_tCS7, clipName) == 0x0044);
static_assert(offsetof(OMFEvent_tCS7, fileName) == 0x0144);
static_assert(offsetof(OMFEvent_tCS7, mediaPath) == 0x0244);
static_assert(offsetof(OMFEvent_tCS7, reserved1244) == 0x1244);
static_assert(offsetof(OMFEvent_tCS7, reserved1348) == 0x1348);
static_assert(offsetof(OMFEvent_tCS7, reserved144C) == 0x144C);
static_assert(offsetof(OMFEvent_tCS7, pad1452) == 0x1452);
static_assert(offsetof(OMFEvent_tCS7, channelCount) == 0x1454);
static_assert(offsetof(OMFEvent_tCS7, reserved1458) == 0x1458);
static_assert(offsetof(OMFEvent_tCS7, reserved1478) == 0x1478);
static_assert(offsetof(OMFEvent_tCS7, tapeDropFrame) == 0x1488);
static_assert(offsetof(OMFEvent_tCS7, mediaTypeCode) == 0x148C);
static_assert(offsetof(OMFEvent_tCS7, originMediaPath) == 0x1490);
static_assert(offsetof(OMFEvent_tCS7, reserved159C) == 0x159C);
static_assert(offsetof(OMFEvent_tCS7, physicalChannel) == 0x15A0);
static_assert(offsetof(OMFEvent_tCS7, reserved15A4) == 0x15A4);
static_assert(offsetof(OMFEvent_tCS7, reelName) == 0x15A8);
static_assert(offsetof(OMFEvent_tCS7, reserved16AC) == 0x16AC);
static_assert(offsetof(OMFEvent_tCS7, reserved16EC) == 0x16EC);
static_assert(offsetof(OMFEvent_tCS7, reserved16F0) == 0x16F0);
static_assert(offsetof(OMFEvent_tCS7, reserved1730) == 0x1730);
static_assert(offsetof(OMFEvent_tCS7, noMediaCheck) == 0x1734);
static_assert(offsetof(OMFEvent_tCS7, reserved1738) == 0x1738);
static_assert(offsetof(OMFEvent_tCS7, reserved173C) == 0x173C);
static_assert(offsetof(OMFEvent_tCS7, reverbSetting) == 0x177C);
static_assert(offsetof(OMFEvent_tCS7, dynamicsSetting) == 0x17BC);
static_assert(offsetof(OMFEvent_tCS7, eqSetting) == 0x17FC);
static_assert(offsetof(OMFEvent_tCS7, transitionNote) == 0x183C);
static_assert(offsetof(OMFEvent_tCS7, reserved187C) == 0x187C);
static_assert(offsetof(OMFEvent_tCS7, reserved1880) == 0x1880);
static_assert(offsetof(OMFEvent_tCS7, clipID) == 0x1884);
static_assert(offsetof(OMFEvent_tCS7, mediaLength) == 0x1888);
static_assert(offsetof(OMFEvent_tCS7, tapeOffset) == 0x188C);
static_assert(offsetof(OMFEvent_tCS7, masterLength) == 0x1890);
static_assert(offsetof(OMFEvent_tCS7, reserved1894) == 0x1894);
static_assert(offsetof(OMFEvent_tCS7, fxName) == 0x1898);
static_assert(offsetof(OMFEvent_tCS7, reserved18D8) == 0x18D8);
static_assert(offsetof(OMFEvent_tCS7, reserved18F8) == 0x18F8);
static_assert(offsetof(OMFEvent_tCS7, reserved1938) == 0x1938);
static_assert(offsetof(OMFEvent_tCS7, reserved1958) == 0x1958);
static_assert(offsetof(OMFEvent_tCS7, gainPointHandle) == 0x1960);
static_assert(offsetof(OMFEvent_tCS7, panPointHandle) == 0x1968);
static_assert(sizeof(OMFEvent_tCS7) == 0x1970);

// One channel's entry of the host's file name table.
struct channelFileNameEntry {
    uint32_t word;  // not read
    char name[124]; // media file name, null-terminated within the field
};

// The host's per-channel media file names and gains of one clip (first 4228 bytes).
struct channelFileNameArray {
    channelFileNameEntry entries[32]; // entry k for channel position k
    uint32_t word;                    // not read
    float gains[32];                  // gain multiplier of channel k
};

static_assert(sizeof(channelFileNameEntry) == 128);
static_assert(offsetof(channelFileNameEntry, name) == 4);
static_assert(offsetof(channelFileNameArray, entries) == 0);
static_assert(offsetof(channelFileNameArray, word) == 4096);
static_assert(offsetof(channelFileNameArray, gains) == 4100);
static_assert(sizeof(channelFileNameArray) == 4228);
