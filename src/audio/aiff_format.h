// Uncompressed AIFF-C files: the 74-byte header written for placeholder media, and reading the
// samples of AIFF and AIFF-C media in blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/aiff_status.h"
#include "platform/win32_file.h"

// Longest file name kept, terminator included; a name of this many bytes or more is refused.
constexpr size_t kAifNameBytes = 8000;
// Size of the header WriteHeader writes; the sample data starts right after it.
constexpr uint32_t kAifHeaderBytes = 74;

// A Win32 file and its name. Closes the file when destroyed.
class CAIFFile {
  public:
    explicit CAIFFile(const char* name);
    virtual ~CAIFFile();
    CAIFFile(const CAIFFile&) = delete;
    CAIFFile& operator=(const CAIFFile&) = delete;

    const std::string& Name() const { return name_; }
    HANDLE Handle() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // OpenExistingFile / CreateNewFile on the name; false when the handle is invalid.
    bool OpenExisting();
    bool CreateNew();
    void Close();

  private:
    std::string name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Format of the header to write.
struct AIFFormatDesc {
    uint32_t totalSamples;  // samples of all channels together
    uint32_t sampleRate;    // whole hertz
    uint16_t bitsPerSample; // 1..32
    uint16_t channels;      // at least 1
};

class CAIFFormat {
  public:
    CAIFFormat();
    virtual ~CAIFFormat();
    CAIFFormat(const CAIFFormat&) = delete;
    CAIFFormat& operator=(const CAIFFormat&) = delete;

    // Creates (or truncates) the file `name` and writes the 74-byte AIFF-C header for `desc`.
    // Sets ready on success; the file stays open until CloseFile or destruction. Refuses (kAifFail,
    // nothing created) a null or over-long name, 0 channels, a sample size of 0 or over 32 bits,
    // and sound data that would not fit the header's 32-bit sizes.
    int32_t WriteHeader(const char* name, const AIFFormatDesc& desc);
    // Writes `count` raw (big-endian) sample bytes at `byteOffset` bytes into the sound data of a
    // file whose header this object wrote. For tools and tests that make media files.
    int32_t WriteSoundBytes(uint32_t byteOffset, const void* data, uint32_t count);

    // Opens `name` and parses its header (see OpenForReading). Returns kAifOk or
    // kAifFramesComputed on success.
    int32_t OpenRead(const char* name);
    // See ReadSamples.
    int32_t Read(uint32_t count, void* buffer, uint32_t first, uint32_t* got);
    // Where the samples [first, first + count) lie in the file, for copying them without reading
    // them here: the file, the byte offset of sample `first`, and how many of their bytes the
    // sound data holds (fewer at its end: what Read would read). False when the object is not
    // open for reading or the samples' bytes pass 32 bits.
    bool SampleRange(uint32_t first, uint32_t count, HANDLE* file, uint64_t* offset,
                     uint32_t* bytes) const;
    // Closes the file (reading or written); the format fields stay.
    void CloseFile();

    bool IsReady() const { return ready_ != 0; }
    bool IsReading() const { return reading_ != 0; }
    const std::string& FileName() const { return fileName_; }
    uint16_t Channels() const { return channels_; }
    uint16_t SampleSize() const { return sampleSize_; } // bits per sample
    uint32_t BytesPerSample() const { return (uint32_t{sampleSize_} + 7u) / 8u; }
    uint32_t SampleRate() const { return sampleRate_; }
    uint32_t TotalSamples() const { return totalSamples_; }
    uint32_t SampleFrames() const { return sampleFrames_; }
    uint32_t DataOffset() const { return dataOffset_; }
    // Sample bytes the file's sound chunk holds (reading only).
    uint32_t SoundBytes() const { return soundBytes_; }

  private:
    friend int32_t CloseReading(CAIFFormat* format);
    int32_t WriteAt(uint32_t offset, const void* data, uint32_t count);

    std::unique_ptr<CAIFFile> file_;
    std::string fileName_;
    uint32_t reading_ = 0;
    uint32_t ready_ = 0;
    uint16_t channels_ = 0;
    uint16_t sampleSize_ = 0;
    uint32_t sampleRate_ = 0;
    uint32_t totalSamples_ = 0;
    uint32_t sampleFrames_ = 0;
    uint32_t dataOffset_ = 0;
    uint32_t soundBytes_ = 0;
};

// Opens an AIFF or uncompressed AIFF-C file for reading. Returns the format object (the caller
// closes it with CloseReading and deletes it), or nullptr when the file cannot be opened or its
// format is not accepted.
CAIFFormat* OpenForReading(const char* name);
// Reads `count` samples (all channels, interleaved as stored) starting at sample index `first`
// into `buffer`, which must hold count x bytes per sample bytes; never writes more. *got receives
// the whole samples actually read (fewer at the end of the file). Returns kAifOk, the status of a
// failed seek or read, or kAifFail for a null argument, a format object not open for reading, or
// a byte count beyond 32 bits.
int32_t ReadSamples(CAIFFormat* format, uint32_t count, void* buffer, uint32_t first,
                    uint32_t* got);
// Closes the file and clears the reading flag. Returns 0 (kAifFail for null).
int32_t CloseReading(CAIFFormat* format);

// Reverses the byte order of each whole sample in `buffer` (16 and 24 bits; other sizes are left
// as they are). Bytes past `bytes` are never touched; a trailing partial sample stays as it is.
void SwapSampleBytes(void* buffer, uint32_t bytes, int bitsPerSample);

// IEEE 754 80-bit extended values (the sample rate of a "COMM" chunk), big-endian.
void DoubleToExtended80(double value, uint8_t out[10]);
double Extended80ToDouble(const uint8_t in[10]);
