#pragma once
// The six entry points the host calls, with the exact parameter types the host binds to.
// Each returns 42 (makeOMFFile returns 1 when the host declines the run); outcomes reach the
// host through its progress object only. No exception leaves any of them.
struct OMFEvent_tCS7;
struct channelFileNameArray;
class CProgressDlg;

// Opens a new export session and stores it through `handle`.
int initializeOMFexport(char* compositionName, char* outputPath, char* mediaFolder, int frameRate,
                        int sampleRate, bool dropFrame, bool embedAudio, bool gainOption,
                        bool spareFlag, void** handle, unsigned int timecodeStart,
                        CProgressDlg* progress);

// Resets the session's reel and media bookkeeping.
int initializeOMFreels(void** handle);

// Declares one host track: one mono track per channel.
int createOMFTimelineTrack(char* name, short firstChannel, short channelCount, float gain,
                           float pan, void** handle);

// Registers one clip on every channel of the current host track.
int addReelClip(OMFEvent_tCS7* event, float pan, channelFileNameArray* files, void** handle);

// Appends the current host track's mono tracks to the session's track list.
int finishThisOMFTimelineTrack(void** handle);

// Asks the host whether to run, then writes the OMF file and ends the session's timeline.
int makeOMFFile(CProgressDlg* progress, int itemCount, void** handle);
