#include "writer/sound_data.h"

#include <algorithm>
#include <ctime>

#include "audio/aiff_format.h"
#include "audio/byte_order.h"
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

// Media whose samples cannot all be had: the file is named to the user with what went wrong, and
// the run fails (an export with part of its sound missing is no export).
Flow MediaFault(RunState& run, const std::string& path, const std::string& detail, omfErr_t code) {
    WriteLogf("%s: %s\n", path.c_str(), detail.c_str());
    AddLine(run.progress, "Failure reading file:  ", 0);
    AddLine(run.progress, path.c_str(), 0);
    AddLine(run.progress, detail.c_str(), 0);
    return Flow::Failure(code);
}

// The samples to copy: the master length the host declared, or all the file holds when it
// declared none. A file whose own header holds fewer is embedded whole and named to the user:
// clips that need more of it are reported with the media length checks.
uint32_t SamplesToCopy(RunState& run, const std::string& path, const CAIFFormat& reader,
                       const OMFEvent_tCS7& event) {
    const uint32_t held = reader.TotalSamples();
    if (int{reader.SampleSize()} != event.sampleSize) {
        // The file's own format decides: its samples are embedded as they are.
        WriteLogf("Sample size of %s is %u bits, its clip says %d; embedded at %u bits\n",
                  path.c_str(), unsigned{reader.SampleSize()}, int{event.sampleSize},
                  unsigned{reader.SampleSize()});
    }
    if (event.masterLength == 0 || event.masterLength <= held) {
        return event.masterLength != 0 ? event.masterLength : held;
    }
    AddLine(run.progress, "The media file holds fewer samples than its clip declares:  ", 0);
    AddLine(run.progress, path.c_str(), 0);
    AddLine(run.progress,
            FormatText("It holds %u of the %u samples declared; all it holds are embedded.", held,
                       event.masterLength)
                .c_str(),
            0);
    return held;
}

// Reads the block of `count` samples at `first`; anything short of all of them is a fault of the
// media, never its end.
Flow ReadBlock(RunState& run, CAIFFormat& reader, uint32_t first, uint32_t count, void* buffer,
               uint32_t total) {
    uint32_t got = 0;
    const int32_t status = ReadSamples(&reader, count, buffer, first, &got);
    if (status < 0) {
        return MediaFault(run, reader.FileName(),
                          FormatText("Reading sample %u of %u failed (status 0x%08X).", first,
                                     total, static_cast<uint32_t>(status)),
                          OM_ERR_BAD_LENGTH);
    }
    if (got != count) {
        return MediaFault(run, reader.FileName(),
                          FormatText("It ended after %u of the %u samples its header declares.",
                                     first + got, total),
                          OM_ERR_BAD_LENGTH);
    }
    return Flow::Go();
}

// The toolkit takes samples in little-endian order and stores them big-endian again: every sample
// of the block is reversed by its width in bytes, whatever its size in bits (20 bits take 3 bytes
// like 24, 32 bits take 4).
void ToToolkitOrder(void* buffer, uint32_t bytes, uint32_t bytesPerSample) {
    if (bytesPerSample != 4) {
        SwapSampleBytes(buffer, bytes, static_cast<int>(8 * bytesPerSample));
        return;
    }
    auto* p = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; bytes - i >= 4 && i < bytes; i += 4) {
        StoreLE32(p + i, LoadBE32(p + i));
    }
}

// Copies `total` samples of `reader` through `buffer` into `media`, block by block.
Flow CopySamples(RunState& run, omfMediaHdl_t media, void* buffer, CAIFFormat& reader,
                 uint32_t total) {
    const uint32_t bytesPerSample = reader.BytesPerSample();
    const uint32_t blockSamples = kTransferBufferBytes / bytesPerSample;

    CProgressDlg* const progress = run.progress;
    if (progress != nullptr) {
        progress->StepItem();
        progress->ByteCount = 0;
        progress->TotalBytes = total;
        progress->SetStageText("Converting Sound File", 1);
        progress->SetItemText(reader.FileName().c_str(), 0);
        BeginStage(progress);
        if (run.Aborted()) {
            return Flow::Abort();
        }
    }

    for (uint32_t position = 0; position < total;) {
        const uint32_t count = std::min(blockSamples, total - position);
        Flow flow = ReadBlock(run, reader, position, count, buffer, total);
        if (!flow.go()) {
            return flow;
        }
        if (progress != nullptr) {
            progress->StepBytes(static_cast<int>(count));
            progress->Refresh(0);
            progress->Update(0);
        }
        position += count;
        ToToolkitOrder(buffer, count * bytesPerSample, bytesPerSample);
        const omfErr_t written = omfmWriteDataSamples(media, count, buffer, kTransferBufferBytes);
        if (written != OM_ERR_NONE) {
            ReportFatalWrite(progress, written);
            return Flow::FailedStop();
        }
    }
    if (progress != nullptr) {
        progress->ByteCount = total;
        progress->Refresh(0);
        progress->Update(0);
    }
    return Flow::Go();
}

} // namespace

Flow EmbedSoundData(RunState& run, omfMobObj_t masterMob, omfMobObj_t fileMob,
                    omfRational_t mediaRate, const OMFEvent_tCS7& event) {
    // The samples come from the media file whatever its format code says: a file this library
    // cannot read fails the run rather than leave an empty medium under clips that play it.
    const std::string path = FieldText(event.mediaPath);
    ReaderCloser reader{OpenForReading(path.c_str())};
    if (reader.reader == nullptr) {
        return MediaFault(run, path,
                          "It cannot be read as AIFF or AIFF-C sound, so its samples cannot be "
                          "embedded.",
                          OM_ERR_MEDIA_FORMAT);
    }
    if (reader.reader->Channels() != 1) {
        // The medium made for a clip channel is mono: interleaved channels would play as one.
        return MediaFault(run, path,
                          FormatText("It has %u channels; only mono files can be embedded.",
                                     unsigned{reader.reader->Channels()}),
                          OM_ERR_MEDIA_FORMAT);
    }
    const uint32_t total = SamplesToCopy(run, path, *reader.reader, event);
    const omfHdl_t file = run.File();
    omfMediaHdl_t media = nullptr;
    omfErr_t status =
        omfmAudioMediaCreate(file, masterMob, 1, fileMob, mediaRate, kOmfCodecNone,
                             static_cast<omfInt16>(reader.reader->SampleSize()), 1, &media);
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    void* buffer = omfsMalloc(kTransferBufferBytes);
    if (buffer == nullptr) {
        omfmMediaClose(media);
        return Flow::Failure(kNoTransferBuffer);
    }
    const Flow flow = CopySamples(run, media, buffer, *reader.reader, total);
    omfsFree(buffer);
    status = omfmMediaClose(media);
    if (!flow.go()) {
        return flow;
    }
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    run.embeddedSamples[path] = total;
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

omfErr_t MakePlaceholder(RunState& run, omfMobObj_t fileMob, const OMFEvent_tCS7& event) {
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
