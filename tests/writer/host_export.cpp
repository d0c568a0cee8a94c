/*
 * Drives the export entry points the way a host does, for tests. Declare opens a session, declares
 * the reels and one mono track "A1" holding each planned clip, and returns the handle that Export
 * passes on to makeOMFFile. The return codes of these calls are not checked, so a failing run
 * shows only in the progress log, which Completed reads. MakeRepeatable pins the clock and mob
 * identifiers, so repeated exports can be compared byte for byte. FolderNames, EmbeddedSamples and
 * WriteBytes prepare and inspect files around a run.
 */
#include "writer/host_export.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "exports/omf_exports.h"
#include "omfread/audio_header.h"
#include "omfread/omf_file.h"
#include "support/host_clip.h"
#include "toolkit/omf_determinism.h"

namespace host_export {

void* Declare(const ExportPlan& plan, CProgressDlg* progress) {
    void* handle = nullptr;
    // The entry points take non-const char pointers, so each text is first copied into a local
    // string.
    std::string composition = "Take";
    std::string output = plan.output;
    std::string media = plan.mediaFolder;
    initializeOMFexport(composition.data(), output.data(), media.data(), 2500, 48000, false,
                        plan.embed, false, false, &handle, 0, progress);
    initializeOMFreels(&handle);
    std::string track = "A1";
    createOMFTimelineTrack(track.data(), 1, 1, 1.0f, 0.5f, &handle);
    // Clip IDs count from 1 in plan order. Each clip is named after its media file and gets no
    // reel name.
    uint32_t clipID = 1;
    for (const ClipPlan& c : plan.clips) {
        HostClip clip;
        clip.record.timelinePosition = c.position;
        clip.record.eventLength = c.length;
        clip.record.clipID = clipID++;
        clip.record.formatCode = c.formatCode;
        clip.record.sampleSize = c.sampleSize;
        clip.record.mediaTypeCode = 1;
        clip.record.physicalChannel = 1;
        clip.record.channelCount = 1;
        clip.record.mediaLength = c.mediaLength;
        clip.record.masterLength = c.masterLength;
        clip.record.startGain = 1.0f;
        clip.record.endGain = 1.0f;
        HostClip::SetText(clip.record.clipName, c.file.c_str());
        HostClip::SetText(clip.record.reverbSetting, "None");
        HostClip::SetText(clip.record.eqSetting, "None");
        HostClip::SetText(clip.record.dynamicsSetting, "None");
        clip.SetFile(0, c.file.c_str());
        addReelClip(&clip.record, 0.5f, &clip.files, &handle);
    }
    finishThisOMFTimelineTrack(&handle);
    return handle;
}

void Export(const ExportPlan& plan, CProgressDlg* progress, CProgressDlg* makeProgress) {
    void* handle = Declare(plan, progress);
    // A separate `makeProgress` lets a test watch only the writing stage; when it is null, the
    // declaring object is reused.
    makeOMFFile(makeProgress != nullptr ? makeProgress : progress, 4, &handle);
}

bool Completed(const RecordingProgress& progress) {
    const std::string log = progress.MessageLog();
    // A run counts as complete only when the closing report is present and neither failure line
    // appears.
    return log.find("Exiting OMF Export.") != std::string::npos &&
           log.find("OMF_FAILURE") == std::string::npos &&
           log.find("There was a failure indicated") == std::string::npos;
}

void MakeRepeatable() {
    // These settings apply to every later export in the process, not just the next one.
    omfx::toolkit::SetFixedClock(1000000000u);
    omfx::toolkit::SetNextMobIdMinor(1);
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    // directory_iterator yields entries in no set order, hence the sort before returning.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::vector<uint8_t>> EmbeddedSamples(const std::string& omfPath) {
    std::vector<std::vector<uint8_t>> media;
    std::string error;
    const auto file = omfread::OmfFile::Open(omfPath.c_str(), &error);
    // An unreadable file gives an empty list, not an error.
    if (!file) {
        return media;
    }
    for (const omfread::MediaDataInfo& m : file->MediaData()) {
        std::vector<uint8_t> image(static_cast<size_t>(m.extent.size));
        // A medium that cannot be read or parsed still adds an empty entry, so the result keeps
        // one entry per medium, in file order.
        if (!file->ReadMedia(m, 0, image)) {
            media.emplace_back();
            continue;
        }
        const auto header = omfread::ParseAudioHeader(image, image.size());
        if (!header || !header->hasSamples) {
            media.emplace_back();
            continue;
        }
        // Only the sample bytes are kept, sliced from the header's sample offset for its sample
        // byte count.
        const auto begin = image.begin() + static_cast<long>(header->sampleOffset);
        media.emplace_back(begin, begin + static_cast<long>(header->sampleBytes));
    }
    return media;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Truncates any existing file, so empty `bytes` leaves a 0-byte file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace host_export
