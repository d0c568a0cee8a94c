/*
 * Builds and releases the session. The constructor allocates the timeline root and an empty track
 * list and records any refusal from CheckSettings. It then copies the rates, flags and texts into
 * the root and the media folder whether or not the settings were refused, so a refused session is
 * fully formed but carries a non-empty refusal. The destructor releases by ownership stage:
 * pending current tracks, then tracks still in the track list, then the root. Report forwards a
 * line to the host's progress object when one is set.
 */
#include "timeline/session.h"

#include <cstdio>
#include <cstring>

#include "timeline/progress_dlg.h"
#include "timeline/text_fields.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_track.h"
#include "timeline/wf_omf_track_list.h"

namespace {

// Video edit rate from hundredths of a frame per second: the three NTSC rates are exact
// fractions over 1001, every other rate is v/100.
void SetEditRate(CWfOmf& root, int frameRate) {
    // Example: 2997 gives 30000/1001, while 2500 falls to the default and gives 2500/100, that is
    // 25 frames per second.
    switch (frameRate) {
    case 2997:
        root.editRateNum = 30000;
        root.editRateDen = 1001;
        break;
    case 2398:
        root.editRateNum = 24000;
        root.editRateDen = 1001;
        break;
    case 5994:
        root.editRateNum = 60000;
        root.editRateDen = 1001;
        break;
    default:
        // CheckSettings refuses rates above 65535, so this 16-bit cast keeps every accepted rate
        // unchanged.
        root.editRateNum = static_cast<uint16_t>(frameRate);
        root.editRateDen = 100;
        break;
    }
}

// Why settings cannot give a usable file, or nothing.
std::string CheckSettings(const omfx::ExportSettings& s) {
    char text[160];
    if (s.outputPath == nullptr || s.outputPath[0] == '\0') {
        return "OMF export refused: no output path was given.\n";
    }
    if (std::strlen(s.outputPath) >= sizeof(CWfOmf::outputPath)) {
        std::snprintf(text, sizeof text,
                      "OMF export refused: the output path is longer than %zu characters.\n",
                      sizeof(CWfOmf::outputPath) - 1);
        return text;
    }
    // A null media folder passes here and is later copied as empty. With the 4096-byte mediaFolder
    // field, 4095 characters pass and 4096 are refused, because the terminator must fit.
    if (s.mediaFolder != nullptr && std::strlen(s.mediaFolder) >= sizeof(COMFbase::mediaFolder)) {
        std::snprintf(text, sizeof text,
                      "OMF export refused: the media folder is longer than %zu characters.\n",
                      sizeof(COMFbase::mediaFolder) - 1);
        return text;
    }
    if (s.frameRate <= 0 || s.frameRate > 65535) {
        std::snprintf(text, sizeof text, "OMF export refused: unsupported frame rate %d.\n",
                      s.frameRate);
        return text;
    }
    if (s.sampleRate <= 0) {
        std::snprintf(text, sizeof text, "OMF export refused: unsupported sample rate %d.\n",
                      s.sampleRate);
        return text;
    }
    // An empty string means the settings are usable.
    return {};
}

} // namespace

COMFbase::COMFbase(const omfx::ExportSettings& settings)
    : root(nullptr), trackList(nullptr), firstChannel(0), channelCount(0), currentTracks{},
      progress(settings.progress), currentTrackCount(0), pendingTrackCount(0), reelCounters{} {
    std::memset(mediaFolder, 0, sizeof mediaFolder);
    root = new CWfOmf;
    trackList = new CWfOmfTrackList;

    // The check runs only after root and trackList exist, so even a refused session owns both and
    // the destructor releases them the same way.
    refusal = CheckSettings(settings);

    root->sampleRateNum = static_cast<uint32_t>(settings.sampleRate);
    root->sampleRateDen = 1;
    SetEditRate(*root, settings.frameRate);
    root->dropFrame = settings.dropFrame ? 1 : 0;
    root->embedAudio = settings.embedAudio ? 1 : 0;
    root->gainOption = settings.gainOption ? 1 : 0;
    // The two spare flags are always written as an opposite pair: spareFlag true gives 0 then 1,
    // false gives 1 then 0.
    root->spareFlags[0] = settings.spareFlag ? 0 : 1;
    root->spareFlags[1] = settings.spareFlag ? 1 : 0;
    root->timecodeStart = settings.timecodeStart;
    root->progress = settings.progress;
    // A refused session keeps whatever fits; it never reaches the writer.
    omfx::CopyText(root->outputPath, sizeof root->outputPath, settings.outputPath);
    omfx::CopyText(mediaFolder, sizeof mediaFolder, settings.mediaFolder);
    // Only the composition name is shortened with a message; an over-long output path or media
    // folder is already recorded in refusal instead.
    if (!omfx::CopyText(root->compositionName, sizeof root->compositionName,
                        settings.compositionName)) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "The composition name is longer than %zu characters and was shortened.\n",
                      sizeof root->compositionName - 1);
        Report(line);
    }
}

COMFbase::~COMFbase() {
    // Tracks made but never finished belong to no list yet.
    for (int k = 0; k < pendingTrackCount; ++k) {
        delete currentTracks[k];
    }
    if (trackList != nullptr) {
        // Tracks finished but never handed to the root (no export ran).
        omfx::DestroyTrackGroup(trackList->tracks);
        trackList->tracks = nullptr;
        delete trackList;
    }
    // The root is released last; once the export ran it is null, and deleting null does nothing.
    delete root;
}

void COMFbase::ResetReels() {
    missingFiles.Clear();
    for (int i = 0; i < 5; ++i) {
        reelTables[i].clear();
    }
    for (uint32_t& counter : reelCounters) {
        counter = 0;
    }
    for (std::string& text : reelTexts) {
        text.clear();
    }
}

void COMFbase::Report(const char* line) const {
    // Without a progress object the line is dropped.
    if (progress != nullptr) {
        progress->AddMessage(line, 0);
    }
}
