// CAIFFormat: writing the placeholder header, and reading AIFF/AIFF-C samples in blocks.
#include "audio/aiff_format.h"

#include <cstring>

#include "audio/aiff_header.h"
#include "audio/aiff_parse.h"
#include "audio/diag_log.h"

namespace {

// Names the format object accepts: present and shorter than the name field.
bool NameAccepted(const char* name) {
    // strnlen stops at kAifNameBytes, so an unterminated name is scanned no further, and a name
    // that fills the field is refused.
    return name != nullptr && strnlen(name, kAifNameBytes) < kAifNameBytes;
}

// Moves the file pointer to `offset`. A seek that fails reports the Win32 error; one that lands
// elsewhere is logged and reported as kAifFail.
int32_t SeekTo(HANDLE file, uint64_t offset, const std::string& name) {
    LONG high = static_cast<LONG>(static_cast<uint32_t>(offset >> 32));
    // INVALID_SET_FILE_POINTER can also be the real low half of a large offset. Clearing the error
    // first means only a nonzero error afterwards counts as failure.
    SetLastError(NO_ERROR);
    const DWORD low =
        SetFilePointer(file, static_cast<LONG>(static_cast<uint32_t>(offset)), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER) {
        const DWORD err = GetLastError();
        if (err != NO_ERROR)
            return AifWin32Status(err);
    }
    // The position actually reached is rebuilt from both halves, because a seek can succeed yet
    // land somewhere other than asked.
    const uint64_t landed = (uint64_t{static_cast<uint32_t>(high)} << 32) | low;
    if (landed != offset) {
        WriteLog("Unable to handle file %s", name.c_str());
        return kAifFail;
    }
    return kAifOk;
}

// Reads the header bytes of an open file.
class FileSource final : public omfx::AiffByteSource {
  public:
    // The file size is measured by seeking to the end. A failure is kept in sizeStatus_ with size
    // 0, and callers check SizeStatus before parsing. ReadAt seeks before each read, so the moved
    // pointer does no harm.
    FileSource(HANDLE file, const std::string& name) : file_(file), name_(name) {
        LONG high = 0;
        SetLastError(NO_ERROR);
        const DWORD low = SetFilePointer(file_, 0, &high, FILE_END);
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
            sizeStatus_ = AifWin32Status(GetLastError());
        else
            size_ = (uint64_t{static_cast<uint32_t>(high)} << 32) | low;
    }
    int32_t SizeStatus() const { return sizeStatus_; }
    uint64_t Size() const override { return size_; }
    int32_t ReadAt(uint64_t offset, void* out, uint32_t count) override {
        if (const int32_t st = SeekTo(file_, offset, name_); st != kAifOk)
            return st;
        DWORD got = 0;
        if (!ReadFile(file_, out, count, &got, nullptr))
            return AifWin32Status(GetLastError());
        return got == count ? kAifOk : kAifFail; // the file ended early
    }

  private:
    HANDLE file_;
    // This is a reference, so the source must not outlive the string it was given; OpenRead passes
    // its own fileName_.
    const std::string& name_;
    uint64_t size_ = 0;
    int32_t sizeStatus_ = kAifOk;
};

} // namespace

CAIFFormat::CAIFFormat() = default;

CAIFFormat::~CAIFFormat() = default; // the owned file closes itself

// A write that succeeds but is short is reported as the status for ERROR_WRITE_FAULT.
int32_t CAIFFormat::WriteAt(uint32_t offset, const void* data, uint32_t count) {
    if (const int32_t st = SeekTo(file_->Handle(), offset, fileName_); st != kAifOk)
        return st;
    DWORD written = 0;
    if (!WriteFile(file_->Handle(), data, count, &written, nullptr))
        return AifWin32Status(GetLastError());
    if (written != count)
        return AifWin32Status(ERROR_WRITE_FAULT);
    return kAifOk;
}

int32_t CAIFFormat::WriteHeader(const char* name, const AIFFormatDesc& desc) {
    // BuildAiffHeader runs before the file is created, so a refused description creates nothing. A
    // second header, or a header on an object opened for reading, is refused.
    if (ready_ != 0 || reading_ != 0 || !NameAccepted(name))
        return kAifFail;
    uint8_t header[kAifHeaderBytes];
    if (const int32_t st = omfx::BuildAiffHeader(desc, header); st != kAifOk)
        return st;
    fileName_ = name;
    channels_ = desc.channels;
    sampleSize_ = desc.bitsPerSample;
    sampleRate_ = desc.sampleRate;
    totalSamples_ = desc.totalSamples;
    // Frames drop any remainder, while soundBytes_ counts every sample. For example, 7 samples on
    // 2 channels give 3 frames but 7 samples of bytes.
    sampleFrames_ = desc.totalSamples / desc.channels;
    soundBytes_ = BytesPerSample() * desc.totalSamples; // fits: checked by the header build

    file_ = std::make_unique<CAIFFile>(name);
    if (!file_->CreateNew())
        return kAifFail;
    if (const int32_t st = WriteAt(0, header, sizeof header); st != kAifOk)
        return st;
    // The header writes an SSND offset of 0, so the samples start right after the 74 header bytes.
    dataOffset_ = kAifHeaderBytes;
    ready_ = 1;
    return kAifOk;
}

int32_t CAIFFormat::WriteSoundBytes(uint32_t byteOffset, const void* data, uint32_t count) {
    if (ready_ == 0 || reading_ != 0 || file_ == nullptr || !file_->IsOpen() ||
        (data == nullptr && count != 0))
        return kAifFail;
    // Only inside the sound data the header declares.
    if (uint64_t{byteOffset} + count > soundBytes_)
        return kAifFail;
    if (count == 0)
        return kAifOk;
    return WriteAt(kAifHeaderBytes + byteOffset, data, count);
}

// reading_ is set before the open, so a failed open still leaves the object marked for reading.
// ready_ is set only on success, and the returned status may be kAifFramesComputed.
int32_t CAIFFormat::OpenRead(const char* name) {
    if (ready_ != 0 || !NameAccepted(name))
        return kAifFail;
    reading_ = 1;
    fileName_ = name;
    file_ = std::make_unique<CAIFFile>(name);
    if (!file_->OpenExisting())
        return kAifFail;
    FileSource source(file_->Handle(), fileName_);
    if (source.SizeStatus() != kAifOk)
        return source.SizeStatus();
    omfx::AiffLayout layout;
    const int32_t st = omfx::ParseAiffLayout(source, &layout);
    if (st < 0)
        return st;
    channels_ = layout.channels;
    sampleSize_ = layout.sampleSize;
    sampleRate_ = layout.sampleRate;
    sampleFrames_ = layout.sampleFrames;
    dataOffset_ = layout.dataOffset;
    soundBytes_ = layout.soundBytes;
    // The parse refuses a channels x frames product over 32 bits, so this cast keeps the whole
    // value.
    totalSamples_ = static_cast<uint32_t>(uint64_t{channels_} * sampleFrames_); // checked by parse
    ready_ = 1;
    return st;
}

bool CAIFFormat::SampleRange(uint32_t first, uint32_t count, HANDLE* file, uint64_t* offset,
                             uint32_t* bytes) const {
    if (reading_ == 0 || ready_ == 0 || file_ == nullptr || !file_->IsOpen())
        return false;
    // The products are formed in 64 bits, so neither count nor first can wrap them. For example, 3
    // bytes per sample with count 2^31 asks 6 GiB and is refused.
    const uint64_t bytesPerSample = BytesPerSample();
    const uint64_t wanted = bytesPerSample * count;
    if (wanted > UINT32_MAX)
        return false;
    // Only the sound data: bytes of any chunk after it are no samples.
    const uint64_t start = bytesPerSample * first;
    // A first sample at or past the end of the sound data gives 0 bytes, yet still returns true.
    const uint64_t left = start < soundBytes_ ? soundBytes_ - start : 0;
    *file = file_->Handle();
    *offset = dataOffset_ + start;
    *bytes = static_cast<uint32_t>(wanted < left ? wanted : left);
    return true;
}

int32_t CAIFFormat::Read(uint32_t count, void* buffer, uint32_t first, uint32_t* got) {
    if (got != nullptr)
        *got = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    uint64_t offset = 0;
    uint32_t toRead = 0;
    if ((buffer == nullptr && count != 0) || !SampleRange(first, count, &file, &offset, &toRead))
        return kAifFail;
    // Reading past the end of the data is not an error: it returns kAifOk with *got 0.
    if (toRead == 0)
        return kAifOk;
    if (const int32_t st = SeekTo(file, offset, fileName_); st != kAifOk)
        return st;
    DWORD read = 0;
    if (!ReadFile(file, buffer, toRead, &read, nullptr))
        return AifWin32Status(GetLastError());
    if (got != nullptr)
        *got = static_cast<uint32_t>(read / BytesPerSample());
    return kAifOk;
}

void CAIFFormat::CloseFile() {
    file_.reset();
}

CAIFFormat* OpenForReading(const char* name) {
    auto format = std::make_unique<CAIFFormat>();
    // On failure the unique_ptr deletes the object, which closes any file it opened.
    if (format->OpenRead(name) < 0)
        return nullptr;
    return format.release();
}

int32_t ReadSamples(CAIFFormat* format, uint32_t count, void* buffer, uint32_t first,
                    uint32_t* got) {
    if (format == nullptr) {
        if (got != nullptr)
            *got = 0;
        return kAifFail;
    }
    return format->Read(count, buffer, first, got);
}

int32_t CloseReading(CAIFFormat* format) {
    if (format == nullptr)
        return kAifFail;
    // ready_ stays 1, so a later OpenRead on this object is refused. With reading_ cleared,
    // SampleRange and Read fail.
    format->file_.reset();
    format->reading_ = 0;
    return kAifOk;
}

void SwapSampleBytes(void* buffer, uint32_t bytes, int bitsPerSample) {
    if (buffer == nullptr)
        return;
    auto* p = static_cast<uint8_t*>(buffer);
    if (bitsPerSample == 16) {
        // The loop stops when fewer than 2 bytes remain, so i never passes bytes. With 5 bytes it
        // swaps the pairs at 0 and 2 and leaves the last byte.
        for (uint32_t i = 0; bytes - i >= 2 && i < bytes; i += 2) {
            const uint8_t t = p[i];
            p[i] = p[i + 1];
            p[i + 1] = t;
        }
    } else if (bitsPerSample == 24) {
        // Each 3-byte sample swaps its first and third bytes, and the middle byte stays in place.
        for (uint32_t i = 0; i < bytes && bytes - i >= 3; i += 3) {
            const uint8_t t = p[i];
            p[i] = p[i + 2];
            p[i + 2] = t;
        }
    }
}
