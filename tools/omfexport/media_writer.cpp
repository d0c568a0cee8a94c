/*
 * Produces the mono AIFF-C files for each source of the plan, one source after another. For each
 * source, ChannelFiles opens one file per channel, with a header for the planned frame count. A
 * SourceWriter then decodes the source in blocks of 8192 frames: it copies integers when the rates
 * match, and otherwise resamples floats with libsoxr and quantizes them. It trims the output to
 * the planned length and pads any shortfall with silence. Each block passes through Emit, which
 * splits the frames into the channel files and reports progress. The first failure or cancel ends
 * WriteMedia with that result.
 */
#include "media_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <sndfile.h>
#include <soxr.h>

#include "audio/aiff_format.h"
#include "audio/byte_order.h"

namespace omfexport {
namespace {

constexpr int64_t kBlockFrames = 8192;

// The mono AIFF-C files of one source, filled block by block in big-endian sample order.
class ChannelFiles {
  public:
    // bytes_ is 2 or 3, from SourceInfo.bits. Each header states source.frames at the export rate,
    // which is why the writer trims and pads every source to exactly that count.
    ChannelFiles(const SourceMedia& source, const std::string& folder, uint32_t rate)
        : bytes_(source.info.bits / 8) {
        for (const std::string& name : source.files) {
            auto format = std::make_unique<CAIFFormat>();
            const AIFFormatDesc desc{static_cast<uint32_t>(source.frames), rate,
                                     static_cast<uint16_t>(source.info.bits), 1};
            // On the first file that cannot be created, the constructor stops and leaves error_
            // set. Files already created are still closed by the destructor.
            if (format->WriteHeader((folder + "/" + name).c_str(), desc) < 0) {
                error_ = "cannot create " + folder + "/" + name;
                return;
            }
            files_.push_back(std::move(format));
        }
    }
    ~ChannelFiles() {
        for (auto& f : files_) {
            f->CloseFile();
        }
    }
    const std::string& Error() const { return error_; }

    // `samples`: `frames` interleaved frames as integers of the files' sample size.
    bool Write(const std::vector<int32_t>& samples, int64_t frames) {
        const size_t channels = files_.size();
        // One buffer is reused for each channel in turn. The channel's samples are picked from the
        // interleaved block with a stride of channels, then written at byte offset written_ *
        // bytes_, which is the same for every channel.
        std::vector<uint8_t> bytes(static_cast<size_t>(frames) * static_cast<size_t>(bytes_));
        for (size_t c = 0; c < channels; ++c) {
            uint8_t* out = bytes.data();
            for (int64_t i = 0; i < frames; ++i) {
                const auto v =
                    static_cast<uint32_t>(samples[static_cast<size_t>(i) * channels + c]);
                if (bytes_ == 2) {
                    omfx::StoreBE16(out, static_cast<uint16_t>(v));
                } else { // 24 bits: the top three bytes of the shifted word
                    uint8_t word[4];
                    // Example: the 24-bit sample 0x123456 becomes 0x12345600, stored as 12 34 56
                    // 00, and the first three bytes are kept. A 16-bit sample keeps its low 16
                    // bits, so negative values keep their two's-complement form.
                    omfx::StoreBE32(word, v << 8);
                    std::memcpy(out, word, 3);
                }
                out += bytes_;
            }
            if (files_[c]->WriteSoundBytes(static_cast<uint32_t>(written_ * bytes_), bytes.data(),
                                           static_cast<uint32_t>(bytes.size())) < 0) {
                error_ = "cannot write " + files_[c]->FileName();
                return false;
            }
        }
        // written_ advances only after every channel has the block, so all files of the source
        // stay at the same offset.
        written_ += frames;
        return true;
    }

  private:
    int bytes_;
    int64_t written_ = 0;
    std::vector<std::unique_ptr<CAIFFormat>> files_;
    std::string error_;
};

int32_t Quantize(float v, int bits) {
    // Maps [-1, 1) onto the signed range of the given bits. For 16 bits the scale is 32768: 0.5
    // gives 16384, 1.0 clamps to 32767 and -1.0 gives -32768.
    const double scale = std::ldexp(1.0, bits - 1);
    const double q = std::nearbyint(static_cast<double>(v) * scale);
    return static_cast<int32_t>(std::clamp(q, -scale, scale - 1));
}

class SourceWriter {
  public:
    SourceWriter(const SourceMedia& source, uint32_t rate, const MediaProgress& progress)
        : source_(source), rate_(rate), progress_(progress),
          channels_(static_cast<size_t>(source.info.channels)) {}

    MediaResult Run(ChannelFiles& files, std::string* error) {
        if (source_.silence) {
            return Pad(files, source_.frames, error);
        }
        SF_INFO info{};
        SNDFILE* sf = sf_open(source_.path.c_str(), SFM_READ, &info);
        if (sf == nullptr) {
            *error = "cannot decode " + source_.path + " (" + sf_strerror(nullptr) + ")";
            return MediaResult::Failed;
        }
        // With this set, integer reads of float or double files scale full level to the full
        // integer range rather than converting the raw values.
        sf_command(sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        // Matching rates copy integers. Any other rate goes through libsoxr.
        const MediaResult result = info.samplerate == static_cast<int>(rate_)
                                       ? Copy(sf, files, error)
                                       : Resample(sf, info, files, error);
        sf_close(sf);
        if (result != MediaResult::Written) {
            return result;
        }
        // Frames the decoder did not deliver are filled with silence, whether the file was shorter
        // than the plan or the resampler stopped early. This way every file reaches
        // source_.frames.
        return Pad(files, source_.frames - done_, error);
    }

  private:
    // Same rate: integer samples straight through, so 16- and 24-bit media stay bit-exact.
    MediaResult Copy(SNDFILE* sf, ChannelFiles& files, std::string* error) {
        std::vector<int32_t> block(static_cast<size_t>(kBlockFrames) * channels_);
        // sf_readf_int returns samples in the top bits of a 32-bit word, and shifting by 32 - bits
        // brings them down. Example: for 16 bits the shift is 16, so 0x7FFF0000 becomes 0x7FFF.
        const int shift = 32 - source_.info.bits;
        while (done_ < source_.frames) {
            // Never asks for more than the plan's remaining frames, so a longer file is cut at
            // source_.frames.
            const sf_count_t want = std::min<int64_t>(kBlockFrames, source_.frames - done_);
            const sf_count_t got = sf_readf_int(sf, block.data(), want);
            // A return of 0 or less ends the copy, and Run pads whatever is left.
            if (got <= 0) {
                break;
            }
            for (size_t i = 0; i < static_cast<size_t>(got) * channels_; ++i) {
                block[i] >>= shift;
            }
            if (!Emit(files, block, got, error)) {
                return MediaResult::Failed;
            }
            if (Cancelled()) {
                return MediaResult::Cancelled;
            }
        }
        return MediaResult::Written;
    }

    MediaResult Resample(SNDFILE* sf, const SF_INFO& info, ChannelFiles& files,
                         std::string* error) {
        soxr_error_t soxrError = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
        soxr_t soxr = soxr_create(info.samplerate, rate_, static_cast<unsigned>(channels_),
                                  &soxrError, &io, &quality, nullptr);
        if (soxr == nullptr) {
            *error = std::string("cannot resample ") + source_.path + ": " + soxrError;
            return MediaResult::Failed;
        }
        std::vector<float> in(static_cast<size_t>(kBlockFrames) * channels_);
        // The buffer holds one block's expected output plus slack. Example: 44100 Hz to 48000 Hz
        // gives 8192 * 48000 / 44100 = 8916 frames, plus 64.
        const size_t outCapacity =
            static_cast<size_t>(kBlockFrames * rate_ / static_cast<uint32_t>(info.samplerate)) + 64;
        std::vector<float> out(outCapacity * channels_);
        std::vector<int32_t> ints(out.size());
        MediaResult result = MediaResult::Written;
        bool ended = false;
        while (result == MediaResult::Written && done_ < source_.frames) {
            sf_count_t got = 0;
            if (!ended) {
                got = sf_readf_float(sf, in.data(), kBlockFrames);
                // Once the file returns no frames, later passes only drain what the resampler
                // still holds.
                ended = got <= 0;
            }
            size_t used = 0;
            size_t made = 0;
            // At the end, feeding no input flushes what the resampler still holds.
            soxrError = soxr_process(soxr, ended ? nullptr : in.data(),
                                     ended ? 0 : static_cast<size_t>(got), &used, out.data(),
                                     outCapacity, &made);
            if (soxrError != nullptr) {
                *error = std::string("cannot resample ") + source_.path + ": " + soxrError;
                result = MediaResult::Failed;
                break;
            }
            // Output past the planned length is dropped. Example: with 100 frames left and 300
            // made, only 100 are written, and the loop then ends on done_.
            const int64_t keep =
                std::min<int64_t>(static_cast<int64_t>(made), source_.frames - done_);
            for (size_t i = 0; i < static_cast<size_t>(keep) * channels_; ++i) {
                ints[i] = Quantize(out[i], source_.info.bits);
            }
            // keep can be 0 while the resampler is still filling up. Such passes write nothing but
            // still check for cancel.
            if (keep > 0 && !Emit(files, ints, keep, error)) {
                result = MediaResult::Failed;
            } else if (Cancelled()) {
                result = MediaResult::Cancelled;
            } else if (ended && made == 0) {
                break; // flushed; any frames still missing become silence
            }
        }
        soxr_delete(soxr);
        return result;
    }

    MediaResult Pad(ChannelFiles& files, int64_t frames, std::string* error) {
        // Zeros of the integer sample type are silence at any bit depth.
        std::vector<int32_t> zeros(static_cast<size_t>(kBlockFrames) * channels_, 0);
        while (frames > 0) {
            const int64_t n = std::min(frames, kBlockFrames);
            if (!Emit(files, zeros, n, error)) {
                return MediaResult::Failed;
            }
            frames -= n;
            if (Cancelled()) {
                return MediaResult::Cancelled;
            }
        }
        return MediaResult::Written;
    }

    bool Emit(ChannelFiles& files, const std::vector<int32_t>& block, int64_t frames,
              std::string* error) {
        if (!files.Write(block, frames)) {
            *error = files.Error();
            return false;
        }
        done_ += frames;
        // Each callback may be empty; an empty std::function is simply not called.
        if (progress_.step) {
            progress_.step(done_, source_.frames);
        }
        return true;
    }

    bool Cancelled() const { return progress_.cancelled && progress_.cancelled(); }

    const SourceMedia& source_;
    uint32_t rate_;
    const MediaProgress& progress_;
    size_t channels_;
    int64_t done_ = 0;
};

} // namespace

MediaResult WriteMedia(const HostTimeline& plan, const std::string& folder,
                       const MediaProgress& progress, std::string* error) {
    for (size_t i = 0; i < plan.sources.size(); ++i) {
        const SourceMedia& source = plan.sources[i];
        if (progress.startSource) {
            // Silent sources have no file path, so they are reported by their origin.
            progress.startSource(i, source.silence ? "silence for " + source.origin : source.path);
        }
        // Each source gets its own ChannelFiles, which closes that source's files at the end of
        // the iteration, before the next source starts.
        ChannelFiles files(source, folder, plan.sampleRate);
        if (!files.Error().empty()) {
            *error = files.Error();
            return MediaResult::Failed;
        }
        // A fresh SourceWriter per source starts its frame count done_ at 0.
        const MediaResult result =
            SourceWriter(source, plan.sampleRate, progress).Run(files, error);
        if (result != MediaResult::Written) {
            return result;
        }
    }
    return MediaResult::Written;
}

} // namespace omfexport
