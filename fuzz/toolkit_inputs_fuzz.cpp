// The toolkit's parsers of outside input: timecode text, edit-rate arithmetic on arbitrary
// numbers and the RIFF/WAVE header of a referenced media file. The first byte picks the parser.
#include <cstdint>
#include <cstring>
#include <string>

#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_media_headers.h"

namespace {

// Serves the fuzz input as media bytes. It keeps only the pointer, so it must not outlive the
// input buffer.
class MemoryBytes final : public omfx::tk::MediaBytes {
  public:
    MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool ReadAt(uint64_t offset, uint8_t* out, uint32_t count) override {
        // offset is checked first, so size_ - offset cannot wrap, and offset + count is never
        // formed. For example, offset 10 with count 0xFFFFFFFF on 20 bytes fails instead of
        // wrapping.
        if (offset > size_ || count > size_ - offset) {
            return false;
        }
        std::memcpy(out, data_ + offset, count);
        return true;
    }

  private:
    const uint8_t* data_;
    size_t size_;
};

// memcpy allows any alignment. The four bytes are taken in host order and read as a signed value.
int32_t Word(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // Once the selector byte is dropped, each parser sees only the remaining bytes. An empty input
    // does nothing.
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    if (mode == 0) {
        const std::string text(reinterpret_cast<const char*>(data), size);
        omfTimecode_t tc{};
        // The rate comes from the text itself: the numerator is 1..256 from the first byte and the
        // denominator 1..3 from the second. With no bytes it is 25/1.
        const omfRational_t rate{size > 0 ? data[0] + 1 : 25, size > 1 ? (data[1] % 3) + 1 : 1};
        omfsStringToTimecode(text.c_str(), rate, &tc);
    } else if (mode == 1 && size >= 24) {
        omfPosition_t out = 0;
        int64_t position = 0;
        std::memcpy(&position, data + 16, 8);
        omfiConvertEditRate({Word(data), Word(data + 4)}, position, {Word(data + 8), Word(data + 12)},
                            static_cast<omfRounding_t>(position & 1), &out);
        omfFrameOffset_t offset = 0;
        TimecodeToOffset(static_cast<omfInt16>(Word(data)), static_cast<omfInt16>(data[4]),
                         static_cast<omfInt16>(data[5]), static_cast<omfInt16>(data[6]),
                         static_cast<omfInt16>(data[7]), data[8] & 1 ? kTcDrop : kTcNonDrop,
                         &offset);
    } else if (mode == 2) {
        MemoryBytes bytes(data, size);
        omfx::tk::AudioFormat format;
        omfx::tk::ParseWaveHeader(bytes, &format);
    }
    return 0;
}
