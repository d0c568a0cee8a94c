#include "writer/sound_data.h"

#include <algorithm>
#include <ctime>

#include "audio/aiff_format.h"
#include "audio/diag_log.h"
#include "audio/file_access.h"
#include "effects/effect_text.h"
#include "platform/win32_file.h"
#include "timeline/progress_dlg.h"
#include "timeline/wf_omf.h"
#include "writer/file_removal.h"
#include "writer/run_progress.h"
#include "writer/run_state.h"
#include "writer/text_format.h"

namespace omfx {
namespace {

PlaceholderClockFn g_clock = nullptr;

PlaceholderClock RealClock() {
    omfTimeStamp_t now{0, false};
    omfsGetDateTime(&now);
    return PlaceholderClock{now.TimeVal, static_cast<int64_t>(std::time(nullptr))};
}

void ReportFatalWrite(CProgressDlg* progress, omfErr_t status) {
    const char* reason = omfsGetErrorString(status);
    const std::string line =
        FormatText("*** Fatal Error %1d: omfmWriteDataSamples after MYconvWAVtoAIFF %s\n", status,
                   reason != nullptr ? reason : "");
    AddLine(progress, line.c_str(), 0);
}

struct ReaderCloser {
    CAIFFormat* reader;
    ~ReaderCloser() {
        if (reader != nullptr) {
            CloseReading(reader);
            delete reader;
        }
    }
};

// Copies the samples of the event's AIFF-C media through `buffer` into `media`.
Flow CopySamples(RunState& run, omfMediaHdl_t media, void* buffer, const EventRecord& event) {
    const std::string path = FieldText(event.mediaPath);
    ReaderCloser reader{OpenForReading(path.c_str())};
    if (reader.reader == nullptr) {
        return Flow::Go(); // media left without samples
    }
    const int bytesPerSample = (event.sampleSize + 7) / 8;
    if (bytesPerSample <= 0) {
        return Flow::Go();
    }
    if (reader.reader->BytesPerSample() != static_cast<uint32_t>(bytesPerSample)) {
        // The file's samples would not fit the media created for the clip (nor the buffer's
        // block of them): copy nothing rather than overrun or mix sample sizes.
        WriteLogf("Sample size of %s (%u bits) differs from its clip's (%d bits); no samples "
                  "copied\n",
                  path.c_str(), unsigned{reader.reader->SampleSize()}, int{event.sampleSize});
        return Flow::Go();
    }
    const uint32_t blockSamples = kTransferBufferBytes / static_cast<uint32_t>(bytesPerSample);
    const int64_t total = event.masterLength;
    int64_t position = 0;

    CProgressDlg* const progress = run.progress;
    if (progress != nullptr) {
        progress->StepItem();
        progress->ByteCount = 0;
        progress->TotalBytes = event.masterLength;
        progress->SetStageText("Converting Sound File", 1);
        progress->SetItemText(path.c_str(), 0);
        BeginStage(progress);
        if (run.Aborted()) {
            return Flow::Abort();
        }
    }

    for (;;) {
        const int64_t count = std::min<int64_t>(blockSamples, total - position);
        uint32_t got = 0;
        if (count > 0) {
            ReadSamples(reader.reader, static_cast<uint32_t>(count), buffer,
                        static_cast<uint32_t>(position), &got);
        }
        if (got == 0) {
            break;
        }
        if (progress != nullptr) {
            progress->StepBytes(static_cast<int>(got));
            progress->Refresh(0);
            progress->Update(0);
        }
        position += got;
        SwapSampleBytes(buffer, got * static_cast<uint32_t>(event.sampleSize) / 8u,
                        event.sampleSize);
        const omfErr_t written = omfmWriteDataSamples(media, got, buffer, kTransferBufferBytes);
        if (written != OM_ERR_NONE) {
            ReportFatalWrite(progress, written);
            return Flow::FailedStop();
        }
        if (got < blockSamples) {
            break; // the last, short block
        }
    }
    if (progress != nullptr) {
        progress->ByteCount = event.masterLength;
        progress->Refresh(0);
        progress->Update(0);
    }
    return Flow::Go();
}

} // namespace

Flow EmbedSoundData(RunState& run, omfMobObj_t masterMob, omfMobObj_t fileMob,
                    omfRational_t mediaRate, const EventRecord& event) {
    const omfHdl_t file = run.File();
    omfMediaHdl_t media = nullptr;
    omfErr_t status = omfmAudioMediaCreate(file, masterMob, 1, fileMob, mediaRate, kOmfCodecNone,
                                           event.sampleSize, 1, &media);
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    void* buffer = omfsMalloc(kTransferBufferBytes);
    if (buffer == nullptr) {
        omfmMediaClose(media);
        return Flow::Failure(kNoTransferBuffer);
    }
    // Every format code but WAV (0) names AIFF-C media, the effect-notes (4) and special channel
    // end (5) clips included: their file mobs are described as AIFF-C, so their samples belong in
    // the file just as those of plain AIFF-C clips (3) do. Leaving them out would leave an empty
    // media stream under clips that play it.
    Flow flow = Flow::Go();
    if (event.formatCode != 0) {
        flow = CopySamples(run, media, buffer, event);
    }
    omfsFree(buffer);
    status = omfmMediaClose(media);
    if (!flow.go()) {
        return flow;
    }
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    return Flow::Go();
}

bool DiskSpaceSuffices(const char* mediaPath) {
    WIN32_FIND_DATAA found{};
    uint64_t size = 0;
    HANDLE search = FindFirstFileA(mediaPath, &found);
    if (search != INVALID_HANDLE_VALUE) {
        size = found.nFileSizeLow;
        FindClose(search);
    }
    return FreeDiskSpaceSuffices(size, mediaPath) != 0;
}

Flow GuardDiskSpace(RunState& run, const char* mediaPath) {
    if (DiskSpaceSuffices(mediaPath)) {
        return Flow::Go();
    }
    AddLine(run.progress, "Insufficient Disk Space!", 3);
    AddLine(run.progress, "Aborting!", 4);
    return Flow::DiskStop();
}

void SetPlaceholderClockForTesting(PlaceholderClockFn clock) {
    g_clock = clock;
}

std::string PlaceholderName(const std::string& mediaFolder, const PlaceholderClock& clock) {
    const uint32_t scaled = static_cast<uint32_t>(clock.calendarSeconds * 60 / 1000);
    return mediaFolder + FormatText("%x.%x.aif", clock.toolkitTime, scaled);
}

omfErr_t MakePlaceholder(RunState& run, omfMobObj_t fileMob, const EventRecord& event) {
    const PlaceholderClock clock = g_clock != nullptr ? g_clock() : RealClock();
    const std::string name = PlaceholderName(run.session->mediaPrefix, clock);
    {
        CAIFFormat format;
        const AIFFormatDesc desc{event.mediaLength, run.session->sampleRateNum,
                                 static_cast<uint16_t>(event.sampleSize), 1};
        format.WriteHeader(name.c_str(), desc);
        format.CloseFile();
    }
    omfErr_t status = OM_ERR_BADOPEN;
    if (name.size() < 0xFFFF) {
        const auto nameSize = static_cast<omfUInt16>(name.size() + 1);
        status = omfmImportRawRef(run.File(), fileMob, name.c_str(), nameSize);
        if (status == OM_ERR_RETRY_IMPORT) {
            status = omfmImportRawRef(run.File(), fileMob, name.c_str(), nameSize);
        }
    }
    RemoveFileUtf8(name.c_str());
    return status;
}

} // namespace omfx
