#pragma once
// One export session, played the same way by the Windows host (through omfexport.dll under Wine)
// and by the Linux reference program (through the C++ entry points), so that the two OMF files
// can be compared byte for byte.
//
// The session embeds its audio: the paths of the media folder and of the output file do not
// reach the file, only the media file names do, and those are the same on both sides.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct OMFEvent_tCS7;
struct channelFileNameArray;

namespace omfx::e2e {

// The six entry points and the test switch as the host calls them; the progress object is the
// host's own, passed through untouched.
struct Entries {
    std::function<int(char*, char*, char*, int, int, bool, bool, bool, bool, void**, unsigned int,
                      void*)>
        initializeOMFexport;
    std::function<int(void**)> initializeOMFreels;
    std::function<int(char*, short, short, float, float, void**)> createOMFTimelineTrack;
    std::function<int(OMFEvent_tCS7*, float, channelFileNameArray*, void**)> addReelClip;
    std::function<int(void**)> finishThisOMFTimelineTrack;
    std::function<int(void*, int, void**)> makeOMFFile;
    std::function<void(int)> setDeterministic;
};

// Writes a whole file; false on failure. The name is UTF-8.
using WriteFileFn = std::function<bool(const std::string& utf8Name, const std::vector<uint8_t>&)>;

struct Paths {
    std::string mediaFolder; // with its trailing separator
    std::string outputPath;
};

// The media file names of the session (UTF-8; one is not ASCII).
std::vector<std::string> MediaFileNames();

// A mono 16-bit AIFF-C file ("NONE" compression) of `frames` frames of a sine tone.
std::vector<uint8_t> MakeAiffC(uint32_t sampleRate, uint32_t frames, double frequency);

// Writes the session's media into paths.mediaFolder with `write`. False when a file fails.
bool WriteMedia(const Paths& paths, const WriteFileFn& write);

struct Outcome {
    std::vector<int> results; // the return value of every entry point call, in call order
    void* handle = nullptr;
};

// Plays the session: initializeOMFexport, initializeOMFreels, three host tracks with their
// clips, makeOMFFile. The deterministic switch is on for the whole session and off afterwards.
// Embedded audio by default; with `embedAudio` false the file references the media instead.
Outcome RunSession(const Entries& entries, const Paths& paths, void* progress,
                   bool embedAudio = true);

} // namespace omfx::e2e
