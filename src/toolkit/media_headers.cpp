/*
 * Builds fixed-size AIFF-C and WAVE headers for an AudioFormat, and reads the format back from an
 * existing file. Each builder zeroes a buffer of the header's size and writes chunk codes, sizes
 * and format fields at fixed offsets. The sound or data size and the frame count are left 0 at
 * offsets named by the header constants. ReadMediaFormat opens the path through a positional Win32
 * reader and passes a file that starts with RIFF to ParseWaveHeader. Any other file is closed and
 * handed to the AIFF layer.
 */
#include <cmath>
#include <cstring>
#include <memory>

#include "audio/aiff_format.h"
#include "audio/byte_order.h"
#include "audio/file_access.h"
#include "platform/win32_file.h"
#include "toolkit/tk_media_headers.h"

namespace omfx::tk {

namespace {

// Copies the four code characters without the terminating zero of the literal, so the vector must
// hold at least at + 4 bytes.
void Put(std::vector<uint8_t>& v, size_t at, const char (&code)[5]) {
    std::memcpy(v.data() + at, code, 4);
}

// Rounds to the nearest whole hertz, so 44100.4 gives 44100. The negated test also catches NaN,
// which gives 0 like any rate that is not positive. Rates at or above 4294967295 clamp to
// 0xFFFFFFFF.
uint32_t WholeHertz(double rate) {
    if (!(rate > 0)) {
        return 0;
    }
    return rate >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(std::lround(rate));
}

uint32_t BytesPerSample(const AudioFormat& f) {
    // Rounds the bit depth up to whole bytes: 12 bits give 2 and 24 bits give 3.
    return (uint32_t{f.sampleBits} + 7u) / 8u;
}

// Writes a 24-byte PCM fmt chunk: the 8-byte code and size (16), then the tag, channels, rate,
// byte rate, block align and bits. For example, 2 channels of 16 bits at 48000 Hz give a block
// align of 4 and a byte rate of 192000.
void PutFmtChunk(std::vector<uint8_t>& v, size_t at, const AudioFormat& f) {
    const uint32_t rate = WholeHertz(f.sampleRate);
    const uint32_t blockAlign = BytesPerSample(f) * f.channels;
    Put(v, at, "fmt ");
    StoreLE32(v.data() + at + 4, 16);
    StoreLE16(v.data() + at + 8, 1); // PCM
    StoreLE16(v.data() + at + 10, f.channels);
    StoreLE32(v.data() + at + 12, rate);
    StoreLE32(v.data() + at + 16, rate * blockAlign);
    StoreLE16(v.data() + at + 20, static_cast<uint16_t>(blockAlign));
    StoreLE16(v.data() + at + 22, f.sampleBits);
}

// Positional reads through the file layer.
class Win32Reader final : public MediaBytes {
  public:
    explicit Win32Reader(const char* path) : handle_(OpenExistingFile(path)) {}
    ~Win32Reader() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    Win32Reader(const Win32Reader&) = delete;
    Win32Reader& operator=(const Win32Reader&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Seeks with the 64-bit offset split into a low and a high half, then reads. A short read
    // counts as failure.
    bool ReadAt(uint64_t offset, uint8_t* out, uint32_t count) override {
        LONG high = static_cast<LONG>(offset >> 32);
        // INVALID_SET_FILE_POINTER is also a legal low half for large offsets, so the last error
        // is cleared first. Only a nonzero error then marks a failed seek.
        SetLastError(NO_ERROR);
        const DWORD low = SetFilePointer(handle_, static_cast<LONG>(static_cast<uint32_t>(offset)),
                                         &high, FILE_BEGIN);
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
            return false;
        }
        DWORD got = 0;
        return ReadFile(handle_, out, count, &got, nullptr) && got == count;
    }

  private:
    HANDLE handle_;
};

} // namespace

std::vector<uint8_t> AifcHeader(const AudioFormat& f) {
    std::vector<uint8_t> v(kAifcHeaderBytes, 0);
    Put(v, 0, "FORM");
    // The FORM size counts every byte after its own 8-byte code and size field.
    StoreBE32(v.data() + kAifcFormSizeAt, kAifcHeaderBytes - 8);
    Put(v, 8, "AIFC");
    Put(v, 12, "COMM");
    // A COMM size of 38 covers channels (2), frames (4), bits (2), the 10-byte extended rate, the
    // compression code (4) and the 16-byte padded name. The name is a length byte at 42, text at
    // 43 to 56 and a pad byte at 57, so SSND begins at 58.
    StoreBE32(v.data() + 16, 38);
    StoreBE16(v.data() + 20, f.channels);
    StoreBE32(v.data() + kAifcFramesAt, 0);
    StoreBE16(v.data() + 26, f.sampleBits);
    DoubleToExtended80(f.sampleRate, v.data() + 28);
    Put(v, 38, "NONE");
    v[42] = 14; // Pascal string "Not Compressed" and its pad byte
    std::memcpy(v.data() + 43, "Not Compressed", 14);
    Put(v, 58, "SSND");
    StoreBE32(v.data() + kAifcSoundSizeAt, 0);
    // offset and block size stay 0
    return v;
}

std::vector<uint8_t> WaveHeader(const AudioFormat& f) {
    std::vector<uint8_t> v(kWaveHeaderBytes, 0);
    Put(v, 0, "RIFF");
    // The RIFF size counts every byte after its own 8-byte code and size field.
    StoreLE32(v.data() + kWaveRiffSizeAt, kWaveHeaderBytes - 8);
    Put(v, 8, "WAVE");
    PutFmtChunk(v, 12, f);
    Put(v, 36, "data");
    StoreLE32(v.data() + kWaveDataSizeAt, 0);
    return v;
}

// Writes the same RIFF and fmt chunks as WaveHeader but no data chunk, sized by kWaveSummaryBytes.
std::vector<uint8_t> WaveSummary(const AudioFormat& f) {
    std::vector<uint8_t> v(kWaveSummaryBytes, 0);
    Put(v, 0, "RIFF");
    StoreLE32(v.data() + 4, kWaveSummaryBytes - 8);
    Put(v, 8, "WAVE");
    PutFmtChunk(v, 12, f);
    return v;
}

MediaReadResult ParseWaveHeader(MediaBytes& file, AudioFormat* out) {
    uint8_t head[12];
    if (!file.ReadAt(0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        return MediaReadResult::NotRecognised;
    }
    // riffEnd bounds the chunk walk. The 64-bit sum keeps a stored size near 2^32 from wrapping.
    const uint64_t riffEnd = uint64_t{LoadLE32(head + 4)} + 8;
    AudioFormat f;
    bool haveFormat = false;
    uint32_t blockAlign = 0;
    uint64_t at = 12;
    // Chunks in any order until both the format and the data are seen.
    for (int guard = 0; guard < 1024 && at + 8 <= riffEnd; ++guard) {
        uint8_t chunk[8];
        if (!file.ReadAt(at, chunk, 8)) {
            break;
        }
        const uint32_t size = LoadLE32(chunk + 4);
        // Only the first 16 bytes of fmt are read. Tag 0xFFFE passes the check, but any extension
        // after those 16 bytes is not read.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            uint8_t fmt[16];
            if (!file.ReadAt(at + 8, fmt, 16)) {
                break;
            }
            const uint16_t tag = LoadLE16(fmt);
            f.channels = LoadLE16(fmt + 2);
            f.sampleRate = LoadLE32(fmt + 4);
            blockAlign = LoadLE16(fmt + 12);
            f.sampleBits = LoadLE16(fmt + 14);
            haveFormat = (tag == 1 || tag == 0xFFFE) && f.channels > 0 && f.sampleBits > 0 &&
                         f.sampleBits <= 32 && blockAlign > 0;
            if (!haveFormat) {
                return MediaReadResult::NotRecognised;
            }
        } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
            // Frames count whole blocks: a 9600-byte data chunk with a block align of 4 gives 2400
            // frames. A data chunk met before fmt is skipped like any other chunk.
            f.frames = size / blockAlign;
            *out = f;
            return MediaReadResult::Ok;
        }
        // Chunks are padded to even length, so an odd size adds one byte: a 9-byte chunk moves the
        // cursor by 18.
        at += 8 + uint64_t{size} + (size & 1);
    }
    return MediaReadResult::NotRecognised;
}

MediaReadResult ReadMediaFormat(const char* path, AudioFormat* out) {
    {
        // The scope closes the Win32 handle before the AIFF layer opens the same path.
        Win32Reader file(path);
        if (!file.IsOpen()) {
            return MediaReadResult::CannotOpen;
        }
        uint8_t magic[4];
        if (file.ReadAt(0, magic, 4) && std::memcmp(magic, "RIFF", 4) == 0) {
            return ParseWaveHeader(file, out);
        }
    }
    // Every file that does not start with RIFF goes here. When the AIFF layer cannot open the
    // file, the result is NotRecognised rather than CannotOpen.
    std::unique_ptr<CAIFFormat> aiff(OpenForReading(path));
    if (!aiff) {
        return MediaReadResult::NotRecognised;
    }
    AudioFormat f;
    f.channels = aiff->Channels();
    f.sampleBits = aiff->SampleSize();
    f.sampleRate = aiff->SampleRate();
    f.frames = aiff->SampleFrames();
    // The fields are copied out before CloseReading, and the unique_ptr then deletes the object.
    CloseReading(aiff.get());
    *out = f;
    return MediaReadResult::Ok;
}

} // namespace omfx::tk
