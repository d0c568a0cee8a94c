// Media calls: master tracks, source references, locators, referenced media and embedded audio.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "audio/byte_order.h"
#include "toolkit/omf_toolkit.h"
#include "toolkit/tk_build.h"
#include "toolkit/tk_media.h"
#include "toolkit/tk_media_headers.h"
#include "toolkit/tk_model.h"

using namespace omfx::tk;
using omfx::StoreBE32;
using omfx::StoreLE16;
using omfx::StoreLE32;

namespace {

// A source reference with zero mob ID, zero track and zero position, used for tracks that lead to
// no further source.
constexpr omfSourceRef_t kNilReference{{0, 0, 0}, 0, 0};
// Sample bytes converted per pass through the media's scratch buffer.
constexpr size_t kScratchBytes = 1u << 16;

// The descriptor of a source mob, or kNone.
uint32_t DescriptorOf(const omfFile& f, uint32_t mob) {
    // Objects of other classes give kNone; for a source mob, aux indexes its record in f.mobs.
    const omfObject& o = f.objects.At(mob);
    return o.cls == Cls::SMOB ? f.mobs[o.aux].descriptor : kNone;
}

// Checks a file and a source mob whose descriptor is a file descriptor (AIFD or WAVD).
omfErr_t FileMobArg(omfHdl_t file, omfMobObj_t fileMob, omfFile** f, uint32_t* mob,
                    uint32_t* descriptor) {
    // The descriptor only has to be an MDES or one of its subclasses; callers needing an audio
    // file descriptor also check IsAudioFileDescriptor.
    if (omfErr_t s = Resolve(file, fileMob, Cls::SMOB, f, mob); s != OM_ERR_NONE) {
        return s;
    }
    *descriptor = DescriptorOf(**f, *mob);
    if (*descriptor == kNone || !IsA((*f)->objects.At(*descriptor).cls, Cls::MDES)) {
        return OM_ERR_INVALID_OBJ;
    }
    return OM_ERR_NONE;
}

bool IsAudioFileDescriptor(const omfFile& f, uint32_t descriptor) {
    const Cls cls = f.objects.At(descriptor).cls;
    return cls == Cls::AIFD || cls == Cls::WAVD;
}

// Appends a locator to a descriptor's locator list, starting the list on first use.
omfErr_t AddLocator(omfFile& f, uint32_t descriptor, uint32_t locator) {
    DescRec& d = f.descriptors[f.objects.At(descriptor).aux];
    // The locator list is started only on first use, so a descriptor without locators writes no
    // empty MdesLocator array.
    if (d.locators == kNone) {
        uint32_t array = kNone;
        if (omfErr_t s = StartArray(f, descriptor, P::MdesLocator, &array); s != OM_ERR_NONE) {
            return s;
        }
        f.descriptors[f.objects.At(descriptor).aux].locators = array;
    }
    ArrayAppend(f, f.descriptors[f.objects.At(descriptor).aux].locators, locator);
    return OM_ERR_NONE;
}

// Called before the locator object is created, so a full list is refused without leaving a new,
// unattached locator behind.
omfErr_t LocatorRoom(const omfFile& f, uint32_t descriptor) {
    const DescRec& d = f.descriptors[f.objects.At(descriptor).aux];
    return d.locators == kNone ? OM_ERR_NONE : ArrayHasRoom(f, d.locators);
}

// A path in Windows form (drive letter, backslashes, network name) is a DOS locator; any other
// path a Unix one.
bool LooksLikeWindowsPath(const char* path) {
    // Examples: "C:\media\a.aif" is DOS by its backslash, "D:/a.wav" by its drive letter,
    // "/media/a.wav" is Unix. path[1] is only read after path[0] proved to be a letter, so a
    // one-character path is read no further than its terminator.
    if (std::strchr(path, '\\') != nullptr) {
        return true;
    }
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// A new track of `mob` whose segment is a source clip.
omfErr_t AddClipTrack(omfFile& f, uint32_t mob, omfRational_t rate, uint32_t trackID, uint32_t kind,
                      int64_t length, const omfSourceRef_t& ref, const char* name, uint32_t* clip,
                      uint32_t* track) {
    if (omfErr_t s = CheckNewTrack(f, mob, rate, trackID); s != OM_ERR_NONE) {
        return s;
    }
    // Zero is allowed: embedded media creates its tracks with length 0 and FinishMedia sets the
    // real length later.
    if (length < 0) {
        return OM_ERR_BAD_LENGTH;
    }
    uint32_t c = kNone;
    if (omfErr_t s = MakeSourceClip(f, kind, length, ref, &c); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t t = kNone;
    if (omfErr_t s = AddTrack(f, mob, rate, c, 0, trackID, name, &t); s != OM_ERR_NONE) {
        return s;
    }
    if (clip != nullptr) {
        *clip = c;
    }
    if (track != nullptr) {
        *track = t;
    }
    return OM_ERR_NONE;
}

// Little-endian samples to the stream's byte order: AIFF-C samples are big-endian; WAVE keeps
// little-endian, and its 8-bit samples are unsigned (the input, like AIFF-C, is signed).
void ConvertSamples(const omfMedia& m, const uint8_t* in, uint8_t* out, size_t bytes) {
    // Example conversions: a signed 8-bit WAVE sample 0x80 (-128) becomes 0x00 and 0x7F (127)
    // becomes 0xFF; a 24-bit AIFF-C sample 01 02 03 becomes 03 02 01.
    const uint32_t n = m.bytesPerSample;
    if (m.wave) {
        std::memcpy(out, in, bytes);
        if (n == 1) {
            for (size_t i = 0; i < bytes; ++i) {
                out[i] = static_cast<uint8_t>(out[i] ^ 0x80);
            }
        }
        return;
    }
    if (n == 1) {
        std::memcpy(out, in, bytes);
        return;
    }
    // Only whole samples are reversed; callers pass byte counts that are multiples of the sample
    // size, because the scratch buffer is sized to whole samples.
    for (size_t i = 0; i + n <= bytes; i += n) {
        for (uint32_t k = 0; k < n; ++k) {
            out[i + k] = in[i + n - 1 - k];
        }
    }
}

} // namespace

namespace omfx::tk {

// Closes out an embedded stream: pads odd sample data to an even length, patches the size fields
// at fixed header offsets from the final stream size, ends the stream, then writes the frame count
// as the descriptor length and as the length of each clip recorded in m.clips. Any failure becomes
// the file's writer error unless one is already set.
omfErr_t FinishMedia(omfMedia& m) {
    omfFile& f = *m.file;
    bento::ContainerWriter& w = *f.writer;
    omfErr_t s = OM_ERR_NONE;
    // RIFF and IFF chunks are word-aligned, so odd sample data gets one zero byte; the data size
    // fields still hold the unpadded sampleBytes.
    if (m.sampleBytes % 2 != 0) {
        const uint8_t pad = 0;
        s = FromBento(w.AppendStream(m.stream, std::span<const uint8_t>(&pad, 1)));
    }
    // Read after the pad, so the outer RIFF or FORM size includes it; both are the stream size
    // minus 8 bytes of chunk ID and size field.
    const uint64_t size = w.StreamSize(m.stream);
    uint8_t b[4];
    if (s == OM_ERR_NONE && m.wave) {
        StoreLE32(b, static_cast<uint32_t>(size - 8));
        s = FromBento(w.PatchStream(m.stream, kWaveRiffSizeAt, b));
        if (s == OM_ERR_NONE) {
            StoreLE32(b, static_cast<uint32_t>(m.sampleBytes));
            s = FromBento(w.PatchStream(m.stream, kWaveDataSizeAt, b));
        }
    } else if (s == OM_ERR_NONE) {
        // For AIFF-C the FORM size, the frame count and the sound chunk size (sample bytes plus 8)
        // are patched.
        StoreBE32(b, static_cast<uint32_t>(size - 8));
        s = FromBento(w.PatchStream(m.stream, kAifcFormSizeAt, b));
        if (s == OM_ERR_NONE) {
            StoreBE32(b, static_cast<uint32_t>(m.frames));
            s = FromBento(w.PatchStream(m.stream, kAifcFramesAt, b));
        }
        if (s == OM_ERR_NONE) {
            StoreBE32(b, static_cast<uint32_t>(m.sampleBytes + 8));
            s = FromBento(w.PatchStream(m.stream, kAifcSoundSizeAt, b));
        }
    }
    if (s == OM_ERR_NONE) {
        s = FromBento(w.EndStream(m.stream));
    }
    const auto frames = static_cast<int64_t>(m.frames);
    if (s == OM_ERR_NONE) {
        s = SetLength(f, m.descriptor, P::MdflLength, frames);
        f.descriptors[f.objects.At(m.descriptor).aux].length = frames;
    }
    // The clips are the file mob and master mob tracks created with length 0 by
    // omfmAudioMediaCreate; each one gets the same frame count.
    for (uint32_t clip : m.clips) {
        if (s != OM_ERR_NONE) {
            break;
        }
        s = UpdateLength(f, clip, frames);
    }
    if (s != OM_ERR_NONE && f.writerError == OM_ERR_NONE) {
        f.writerError = s;
    }
    return s;
}

} // namespace omfx::tk

// The master track copies the edit rate and segment length of the file mob's track and references
// the file mob's ID, that track and position 0. Zero track IDs are refused, and the master track
// ID must still be unused.
omfErr_t omfmMobAddMasterTrack(omfHdl_t file, omfMobObj_t masterMob, omfDDefObj_t datakind,
                               omfTrackID_t masterTrackID, omfTrackID_t fileTrackID,
                               const char* trackName, omfMobObj_t fileMob) {
    omfFile* f = nullptr;
    uint32_t master = kNone;
    uint32_t source = kNone;
    uint32_t kind = kNone;
    if (omfErr_t s = Resolve(file, masterMob, Cls::MMOB, &f, &master); s != OM_ERR_NONE) {
        return s;
    }
    if (omfErr_t s = IndexOf(*f, fileMob, Cls::SMOB, &source); s != OM_ERR_NONE) {
        return s;
    }
    if (omfErr_t s = DataKindOf(*f, datakind, &kind); s != OM_ERR_NONE) {
        return s;
    }
    if (masterTrackID == 0 || fileTrackID == 0) {
        return OM_ERR_NULL_PARAM;
    }
    if (FindTrack(*f, master, masterTrackID) != kNone) {
        return OM_ERR_DUPLICATE;
    }
    uint32_t fileTrack = FindTrack(*f, source, fileTrackID);
    if (fileTrack == kNone) {
        // A file mob given no source reference still needs the track the master track points
        // at: it gets a nil reference of the media's length at the media's rate.
        const uint32_t d = DescriptorOf(*f, source);
        // A missing track is only created for a descriptor of class MDFL or a subclass; otherwise
        // the call fails with OM_ERR_TRACK_NOT_FOUND.
        if (d == kNone || !IsA(f->objects.At(d).cls, Cls::MDFL)) {
            return OM_ERR_TRACK_NOT_FOUND;
        }
        const DescRec rec = f->descriptors[f->objects.At(d).aux];
        if (omfErr_t s = AddClipTrack(*f, source, rec.sampleRate, fileTrackID, f->kindSound,
                                      rec.length, kNilReference, nullptr, nullptr, &fileTrack);
            s != OM_ERR_NONE) {
            return s;
        }
    }
    const TrackRec ft = f->tracks[f->objects.At(fileTrack).aux];
    const omfSourceRef_t ref{f->mobs[f->objects.At(source).aux].id, fileTrackID, 0};
    // Example: a file track of 48000 samples at 48000/1 gives a master track of length 48000 at
    // 48000/1.
    return AddClipTrack(*f, master, ft.editRate, masterTrackID, kind,
                        f->objects.At(ft.segment).length, ref, trackName, nullptr, nullptr);
}

// Both mobs may be of any mob class; the edit rate and track ID are checked by CheckNewTrack
// inside AddClipTrack, and sourceOffset becomes the reference's start position without a range
// check here.
omfErr_t omfmMobAddPhysSourceRef(omfHdl_t file, omfMobObj_t mob, omfRational_t editRate,
                                 omfTrackID_t trackID, omfDDefObj_t datakind, omfMobObj_t sourceMob,
                                 omfPosition_t sourceOffset, omfTrackID_t sourceTrackID,
                                 omfLength_t length) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    uint32_t source = kNone;
    uint32_t kind = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    if (omfErr_t s = IndexOf(*f, sourceMob, Cls::MOBJ, &source); s != OM_ERR_NONE) {
        return s;
    }
    if (omfErr_t s = DataKindOf(*f, datakind, &kind); s != OM_ERR_NONE) {
        return s;
    }
    const omfSourceRef_t ref{f->mobs[f->objects.At(source).aux].id, sourceTrackID, sourceOffset};
    return AddClipTrack(*f, m, editRate, trackID, kind, length, ref, nullptr, nullptr, nullptr);
}

// Adds a track whose clip references nothing, checked like any other new clip track.
omfErr_t omfmMobAddNilReference(omfHdl_t file, omfMobObj_t mob, omfTrackID_t trackID,
                                omfLength_t length, omfDDefObj_t datakind, omfRational_t editRate) {
    omfFile* f = nullptr;
    uint32_t m = kNone;
    uint32_t kind = kNone;
    if (omfErr_t s = Resolve(file, mob, Cls::MOBJ, &f, &m); s != OM_ERR_NONE) {
        return s;
    }
    if (omfErr_t s = DataKindOf(*f, datakind, &kind); s != OM_ERR_NONE) {
        return s;
    }
    return AddClipTrack(*f, m, editRate, trackID, kind, length, kNilReference, nullptr, nullptr,
                        nullptr);
}

// Checks run in order: file mob, null names, room in the locator list, and only then is the MACL
// object created. dirID is stored as its 32-bit pattern, so -1 is written as 0xFFFFFFFF.
omfErr_t omfmMobAddMacLocator(omfHdl_t file, omfMobObj_t fileMob, omfInt32 fileFormat,
                              const char* volumeName, omfInt32 dirID, const char* fileName) {
    (void)fileFormat; // the locator records where the file is, not what it holds
    omfFile* f = nullptr;
    uint32_t mob = kNone;
    uint32_t d = kNone;
    if (omfErr_t s = FileMobArg(file, fileMob, &f, &mob, &d); s != OM_ERR_NONE) {
        return s;
    }
    if (volumeName == nullptr || fileName == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    if (omfErr_t s = LocatorRoom(*f, d); s != OM_ERR_NONE) {
        return s;
    }
    omfErr_t s = OM_ERR_NONE;
    const uint32_t loc = NewObject(*f, Cls::MACL, &s);
    if (loc == kNone) {
        return s;
    }
    if ((s = SetString(*f, loc, P::MaclVName, T::String, volumeName)) ||
        (s = SetU32(*f, loc, P::MaclDirID, T::Int32, static_cast<uint32_t>(dirID))) ||
        (s = SetString(*f, loc, P::MaclFileName, T::String, fileName))) {
        return s;
    }
    return AddLocator(*f, d, loc);
}

omfErr_t omfmImportRawRef(omfHdl_t file, omfMobObj_t fileMob, const char* path,
                          omfUInt16 pathSize) {
    omfFile* f = nullptr;
    uint32_t mob = kNone;
    uint32_t d = kNone;
    if (omfErr_t s = FileMobArg(file, fileMob, &f, &mob, &d); s != OM_ERR_NONE) {
        return s;
    }
    if (!IsAudioFileDescriptor(*f, d)) {
        return OM_ERR_INVALID_OBJ;
    }
    // The path must be non-empty and hold a terminator within pathSize bytes, so the string calls
    // below stay inside the buffer; "abcd" with pathSize 4 is refused.
    if (path == nullptr || pathSize == 0 || std::memchr(path, '\0', pathSize) == nullptr ||
        path[0] == '\0') {
        return OM_ERR_NULL_PARAM;
    }
    if (omfErr_t s = LocatorRoom(*f, d); s != OM_ERR_NONE) {
        return s;
    }
    AudioFormat format;
    // The media header is read before anything is written, but its result only decides what is
    // added after the locator.
    const MediaReadResult read = ReadMediaFormat(path, &format);
    omfErr_t s = OM_ERR_NONE;
    // The media stays outside the OMF file.
    if ((s = SetBool(*f, d, P::MdflIsOMFI, false)) != OM_ERR_NONE) {
        return s;
    }
    // The locator is added even when the file could not be read, so the reference is not lost.
    const bool dos = LooksLikeWindowsPath(path);
    const uint32_t loc = NewObject(*f, dos ? Cls::DOSL : Cls::UNXL, &s);
    if (loc == kNone) {
        return s;
    }
    if ((s = SetString(*f, loc, dos ? P::DoslPathName : P::UnxlPathName, T::String, path)) ||
        (s = AddLocator(*f, d, loc))) {
        return s;
    }
    if (read == MediaReadResult::Ok) {
        const bool aifc = f->objects.At(d).cls == Cls::AIFD;
        // The summary form follows the descriptor's class: an AIFF-C header for AIFD, a WAVE
        // summary for WAVD.
        const std::vector<uint8_t> summary = aifc ? AifcHeader(format) : WaveSummary(format);
        if ((s = SetBytes(*f, d, aifc ? P::AifdSummary : P::WavdSummary, T::DataValue, summary))) {
            return s;
        }
        const DescRec& rec = f->descriptors[f->objects.At(d).aux];
        // A length already set on the descriptor is kept; a file reporting zero frames sets none.
        if (rec.length == 0 && format.frames > 0) {
            // Without a length from the caller, the file's own frame count is the media length.
            if ((s = SetLength(*f, d, P::MdflLength, static_cast<int64_t>(format.frames)))) {
                return s;
            }
            f->descriptors[f->objects.At(d).aux].length = static_cast<int64_t>(format.frames);
        }
    }
    // On a read failure the file's IsOMFI flag and locator stay in place, and only the status
    // tells the caller that no summary or length was stored.
    if (read == MediaReadResult::CannotOpen) {
        return OM_ERR_BADOPEN;
    }
    return read == MediaReadResult::Ok ? OM_ERR_NONE : OM_ERR_MEDIA_FORMAT;
}

// Every check runs before any object is created, so a refused call leaves the file unchanged.
// Master tracks trackID through trackID+channels-1 and file mob tracks 1 through channels are
// created, one per channel.
omfErr_t omfmAudioMediaCreate(omfHdl_t file, omfMobObj_t masterMob, omfTrackID_t trackID,
                              omfMobObj_t fileMob, omfRational_t sampleRate, omfCodecID_t codec,
                              omfInt16 sampleSize, omfInt16 numChannels, omfMediaHdl_t* media) {
    omfFile* f = nullptr;
    uint32_t source = kNone;
    uint32_t d = kNone;
    if (omfErr_t s = FileMobArg(file, fileMob, &f, &source, &d); s != OM_ERR_NONE) {
        return s;
    }
    uint32_t master = kNone;
    if (omfErr_t s = IndexOf(*f, masterMob, Cls::MMOB, &master); s != OM_ERR_NONE) {
        return s;
    }
    if (!IsAudioFileDescriptor(*f, d)) {
        return OM_ERR_INVALID_OBJ;
    }
    if (media == nullptr || trackID == 0) {
        return OM_ERR_NULL_PARAM;
    }
    if (codec != kOmfCodecNone || sampleSize < 1 || sampleSize > 32 || numChannels < 1) {
        return OM_ERR_CODEC;
    }
    if (!ValidRate(sampleRate)) {
        return OM_ERR_BADRATE;
    }
    if (f->media) {
        return OM_ERR_MEDIA_OPEN; // one embedded stream is written at a time
    }
    const auto channels = static_cast<uint32_t>(numChannels);
    const MobRec& sourceRec = f->mobs[f->objects.At(source).aux];
    if (sourceRec.mediaData != kNone) {
        return OM_ERR_DUPLICATE;
    }
    // Example: trackID 0xFFFFFFFF with 2 channels needs 0x100000000 as its last ID, which is
    // refused.
    if (uint64_t{trackID} + channels - 1 > 0xFFFFFFFFull) {
        return OM_ERR_OVERFLOW;
    }
    for (uint32_t c = 0; c < channels; ++c) {
        if (FindTrack(*f, master, trackID + c) != kNone) {
            return OM_ERR_DUPLICATE;
        }
    }
    if (f->headMediaData != kNone && ArrayHasRoom(*f, f->headMediaData) != OM_ERR_NONE) {
        return OM_ERR_TOO_MANY;
    }

    auto m = std::unique_ptr<omfMedia>(new (std::nothrow) omfMedia{});
    if (!m) {
        return OM_ERR_NOMEMORY;
    }
    m->file = f;
    m->wave = f->objects.At(d).cls == Cls::WAVD;
    m->channels = static_cast<uint16_t>(channels);
    m->sampleBits = static_cast<uint16_t>(sampleSize);
    // Sample size in bits is rounded up to whole bytes: 8 bits take 1, 12 and 16 take 2, 24 take
    // 3.
    m->bytesPerSample = (static_cast<uint32_t>(sampleSize) + 7u) / 8u;
    m->fileMob = source;
    m->descriptor = d;
    AudioFormat format;
    format.channels = m->channels;
    format.sampleBits = m->sampleBits;
    format.sampleRate = static_cast<double>(sampleRate.numerator) / sampleRate.denominator;

    // The descriptor: media inside this file, its rate and the header summary.
    omfErr_t s = OM_ERR_NONE;
    // The summary uses the same builders as omfmImportRawRef: a WAVE summary for WAVD, an AIFF-C
    // header for AIFD.
    const std::vector<uint8_t> summary = m->wave ? WaveSummary(format) : AifcHeader(format);
    if ((s = SetBool(*f, d, P::MdflIsOMFI, true)) ||
        (s = SetRational(*f, d, P::MdflSampleRate, sampleRate)) ||
        (s = SetBytes(*f, d, m->wave ? P::WavdSummary : P::AifdSummary, T::DataValue, summary))) {
        return s;
    }
    f->descriptors[f->objects.At(d).aux].sampleRate = sampleRate;

    // One file mob track per channel, each a nil reference of the media's length.
    for (uint32_t c = 1; c <= channels; ++c) {
        // A track that already exists is kept and not added to m.clips, so FinishMedia does not
        // change its length.
        if (FindTrack(*f, source, c) != kNone) {
            continue;
        }
        uint32_t clip = kNone;
        uint32_t track = kNone;
        if ((s = AddClipTrack(*f, source, sampleRate, c, f->kindSound, 0, kNilReference, nullptr,
                              &clip, &track)) ||
            (s = SetPhysicalTrack(*f, track, c))) {
            return s;
        }
        m->clips.push_back(clip);
    }

    // The media data object, linked to the file mob by its mob ID, and its stream.
    const Cls dataClass = m->wave ? Cls::WAVE : Cls::AIFC;
    // The media data object carries the file mob's ID; recording it in the file mob's record makes
    // a second create for the same mob fail with OM_ERR_DUPLICATE.
    m->mediaData = NewObject(*f, dataClass, &s);
    if (m->mediaData == kNone) {
        return s;
    }
    if ((s = SetUID(*f, m->mediaData, P::MdatMobID, sourceRec.id))) {
        return s;
    }
    if (f->headMediaData == kNone &&
        (s = StartArray(*f, f->head, P::HeadMediaData, &f->headMediaData))) {
        return s;
    }
    ArrayAppend(*f, f->headMediaData, m->mediaData);
    f->mobs[f->objects.At(source).aux].mediaData = m->mediaData;

    const P dataProperty = m->wave ? P::WaveAudioData : P::AifcAudioData;
    // The stream starts with a full header whose size fields FinishMedia patches once the sample
    // count is known.
    s = FromBento(f->writer->BeginStream(f->objects.At(m->mediaData).bentoId,
                                         PropertyId(*f, dataProperty), TypeId(*f, T::DataValue),
                                         &m->stream));
    if (s == OM_ERR_NONE) {
        const std::vector<uint8_t> header = m->wave ? WaveHeader(format) : AifcHeader(format);
        s = FromBento(f->writer->AppendStream(m->stream, header));
    }
    // m is not yet handed to the file, so on this failure the unique_ptr frees it on return.
    if (s != OM_ERR_NONE) {
        if (f->writerError == OM_ERR_NONE) {
            f->writerError = s;
        }
        return s;
    }

    // The master mob's tracks, one per channel, each clipping the file mob's track.
    const omfUID_t sourceID = f->mobs[f->objects.At(source).aux].id;
    // Master track trackID+c references file mob track c+1: with trackID 5 and two channels, track
    // 5 uses file track 1 and track 6 file track 2. The first failure stops the loop.
    for (uint32_t c = 0; c < channels; ++c) {
        uint32_t clip = kNone;
        if ((s = AddClipTrack(*f, master, sampleRate, trackID + c, f->kindSound, 0,
                              omfSourceRef_t{sourceID, c + 1, 0}, nullptr, &clip, nullptr))) {
            break;
        }
        m->clips.push_back(clip);
    }
    // The scratch buffer holds whole samples only: for 3-byte samples 65536 minus 65536 mod 3 (1)
    // gives 65535 bytes.
    m->scratch.resize(kScratchBytes - kScratchBytes % m->bytesPerSample);
    // From here the file owns the media: even when a master track failed, the stream is finished
    // when the file is closed.
    omfMedia* handle = m.get();
    f->media = std::move(m);
    // The handle set is what WritableMedia and omfmMediaClose check before they touch a handle.
    Handles().media.insert(handle);
    // On a master track failure the caller gets no handle, yet f->media is set, so a further
    // create on this file returns OM_ERR_MEDIA_OPEN.
    if (s != OM_ERR_NONE) {
        return s;
    }
    *media = handle;
    return OM_ERR_NONE;
}

namespace {

// The media of a sample write and the state of its file: OM_ERR_NULL_PARAM for no open media,
// the file's error when it has one.
omfErr_t WritableMedia(omfMediaHdl_t media) {
    // The handle is looked up in the set before it is dereferenced, so a closed handle is refused
    // without being read. Returning the writer error makes every write after a failure fail with
    // that same status.
    if (media == nullptr || Handles().media.count(media) == 0) {
        return OM_ERR_NULL_PARAM;
    }
    return media->file->writerError;
}

// The stream's 32-bit sizes, and the container's 4 GiB, must hold `bytes` more sample bytes
// (plus a pad byte and the TOC that follows); a write that would not fit is refused before
// anything is written, so the file stays whole.
omfErr_t RoomFor(const omfMedia& m, omfUInt32 nSamples, uint64_t bytes) {
    // Three limits: the frame count must fit in 32 bits, header plus sample data plus a pad byte
    // must fit the 32-bit chunk sizes, and the container's data plus the new bytes and pad must
    // stay within f.sizeLimit.
    const uint64_t headerBytes = m.wave ? kWaveHeaderBytes : kAifcHeaderBytes;
    if (m.frames + nSamples > 0xFFFFFFFFull ||
        headerBytes + m.sampleBytes + bytes + 1 > 0xFFFFFFFFull ||
        m.file->writer->DataSize() + bytes + 1 > m.file->sizeLimit) {
        return OM_ERR_FILE_TOO_LARGE;
    }
    return OM_ERR_NONE;
}

// A failed append: the file's error from now on.
omfErr_t WriteFailed(omfFile& f, omfErr_t s) {
    // Only the first failure is kept as the file's writer error.
    if (f.writerError == OM_ERR_NONE) {
        f.writerError = s;
    }
    return s;
}

} // namespace

omfErr_t omfmWriteDataSamples(omfMediaHdl_t media, omfUInt32 nSamples, const void* buffer,
                              omfUInt32 bufferSize) {
    if (omfErr_t s = WritableMedia(media); s != OM_ERR_NONE) {
        return s;
    }
    if (nSamples == 0) {
        return OM_ERR_NONE;
    }
    if (buffer == nullptr) {
        return OM_ERR_NULL_PARAM;
    }
    omfMedia& m = *media;
    omfFile& f = *m.file;
    // nSamples counts frames, one sample per channel: 1000 frames of 16-bit stereo need 1000 × 2 ×
    // 2 = 4000 bytes, and bufferSize must be at least that.
    const uint64_t bytes = uint64_t{nSamples} * m.bytesPerSample * m.channels;
    if (bytes > bufferSize) {
        return OM_ERR_SMALLBUF;
    }
    if (omfErr_t s = RoomFor(m, nSamples, bytes); s != OM_ERR_NONE) {
        return s;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint64_t done = 0;
    // Each pass converts whole samples into scratch and appends them. The counters advance only
    // after every pass succeeded; a failed pass sets the writer error, which stops all later
    // writes.
    while (done < bytes) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes - done, m.scratch.size()));
        ConvertSamples(m, in + done, m.scratch.data(), n);
        const omfErr_t s = FromBento(
            f.writer->AppendStream(m.stream, std::span<const uint8_t>(m.scratch.data(), n)));
        if (s != OM_ERR_NONE) {
            return WriteFailed(f, s);
        }
        done += n;
    }
    m.frames += nSamples;
    m.sampleBytes += bytes;
    return OM_ERR_NONE;
}

omfErr_t omfmWriteDataSamplesFromFile(omfMediaHdl_t media, omfUInt32 nSamples, void* file,
                                      omfInt64 offset, omfUInt32* samplesCopied) {
    if (omfErr_t s = WritableMedia(media); s != OM_ERR_NONE) {
        return s;
    }
    if (file == nullptr || samplesCopied == nullptr || offset < 0) {
        return OM_ERR_NULL_PARAM;
    }
    *samplesCopied = 0;
    omfMedia& m = *media;
    omfFile& f = *m.file;
    const uint64_t frameBytes = uint64_t{m.bytesPerSample} * m.channels;
    // The product is computed in 64 bits because frameBytes is 64-bit.
    const uint64_t bytes = nSamples * frameBytes;
    if (omfErr_t s = RoomFor(m, nSamples, bytes); s != OM_ERR_NONE) {
        return s;
    }
    uint64_t copied = 0;
    // No ConvertSamples pass is made here; the bytes go to the stream as AppendStreamFromFile
    // delivers them.
    const bento::Status status = f.writer->AppendStreamFromFile(
        m.stream, file, static_cast<uint64_t>(offset), bytes, &copied);
    // The counters follow what was actually copied even after a failure, so the patched header
    // sizes match the stream; 4001 copied bytes with 4-byte frames count 1000 frames and 4001
    // sample bytes.
    m.frames += copied / frameBytes;
    m.sampleBytes += copied;
    *samplesCopied = static_cast<omfUInt32>(copied / frameBytes);
    // A failure to read the source file does not set the writer error, so later writes can still
    // proceed; any other failure does set it.
    if (status == bento::Status::SourceError) {
        return OM_ERR_MEDIA_READ;
    }
    if (status != bento::Status::Ok) {
        return WriteFailed(f, FromBento(status));
    }
    return OM_ERR_NONE;
}

// The handle is invalid after this call even when FinishMedia fails; that failure is already
// stored as the file's writer error.
omfErr_t omfmMediaClose(omfMediaHdl_t media) {
    if (media == nullptr || Handles().media.count(media) == 0) {
        return OM_ERR_NULL_PARAM;
    }
    omfFile& f = *media->file;
    const omfErr_t s = FinishMedia(*media);
    // FinishMedia runs before the media is destroyed, and the handle leaves the set before its
    // object is freed, so the set never holds a dangling pointer.
    Handles().media.erase(media);
    f.media.reset();
    return s;
}
