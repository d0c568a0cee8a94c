/*
 * Builds one master mob and one file mob in the open OMF file for each media path not yet in
 * run.masterMobIds. RunMediaWalk sets up the progress stage and visits groups, tracks and events.
 * DescribeEventMedia records each new path's master mob ID as text, so later events with the same
 * path are skipped. The session's embedAudio flag picks DescribeEmbedded, which hands the samples
 * to EmbedSoundData, or DescribeReferenced, which checks disk space and imports a reference to the
 * external file, or a placeholder when the file cannot be opened. Each event also pushes
 * run.timelineEnd forward, and the walk stops at the first flow that does not go on.
 */
#include "writer/media_walk.h"

#include "audio/file_access.h"
#include "effects/attributes.h"
#include "effects/effect_text.h"
#include "platform/win32_file.h"
#include "timeline/progress_dlg.h"
#include "timeline/wf_omf.h"
#include "timeline/wf_omf_event.h"
#include "timeline/wf_omf_track.h"
#include "writer/diagnostics.h"
#include "writer/mob_id_text.h"
#include "writer/run_progress.h"
#include "writer/run_state.h"
#include "writer/sound_data.h"
#include "writer/tape_mob.h"
#include "writer/toolkit_session.h"
#include "writer/track_gain.h"

namespace omfx {
namespace {

// FileMobName cuts longer file names to their last 252 characters.
constexpr std::size_t kFileMobNameChars = 252;
constexpr omfInt32 kMacVolumeFormat = 1;
constexpr omfInt32 kMacDirectory = 757;

// Sets the physical number on the mob's track with ID 1; when no such track is found, nothing
// changes and no error is passed back.
void SetFirstTrackPhysicalNumber(omfHdl_t file, omfMobObj_t mob, omfUInt32 number) {
    omfMSlotObj_t track = nullptr;
    if (FindTrackByTrackID(file, mob, 1, &track) == OM_ERR_NONE) {
        omfiTrackSetPhysicalNum(file, track, number);
    }
}

// Referenced media: the descriptor carries the media length and says the samples are kept
// outside this file, so importers follow the locators instead of looking for media data here.
void MarkDescriptor(omfHdl_t file, omfMobObj_t fileMob, const uint32_t* length) {
    omfObject_t descriptor = nullptr;
    omfsReadObjRef(file, fileMob, kOmfPropMediaDesc, &descriptor);
    // A null length leaves the stored media length as it is and only rewrites the IsOMFI flag;
    // DescribeReferenced calls it that way a second time after the master track is added.
    if (length != nullptr) {
        omfsWriteLength(file, descriptor, kOmfPropMediaLength, *length);
    }
    omfsWriteBoolean(file, descriptor, kOmfPropIsOMFI, false);
    CMReleaseObject(descriptor);
}

omfErr_t ImportReference(omfHdl_t file, omfMobObj_t fileMob, const std::string& path) {
    const auto pathSize = static_cast<omfUInt16>(path.size() + 1); // paths stay under 4096
    omfErr_t status = omfmImportRawRef(file, fileMob, path.c_str(), pathSize);
    // OM_ERR_RETRY_IMPORT gets exactly one more attempt, and the second call's status is returned
    // as it is.
    if (status == OM_ERR_RETRY_IMPORT) {
        status = omfmImportRawRef(file, fileMob, path.c_str(), pathSize);
    }
    return status;
}

uint32_t MasterTrackPhysicalNumber(const EventRecord& event) {
    // formatCode 5 puts the master track on physical number 1; otherwise the event's channel is
    // shifted down by one, so physicalChannel 3 gives 2.
    return event.formatCode == 5 ? 1u : event.physicalChannel - 1u;
}

// Master and file mob of media kept outside the OMF file.
Flow DescribeReferenced(RunState& run, const EventRecord& event, const std::string& path,
                        omfRational_t mediaRate, omfMobObj_t* master) {
    const omfHdl_t file = run.File();
    // Disk space is checked before any mob of this event is created, so a disk stop leaves no mobs
    // for it.
    Flow flow = GuardDiskSpace(run, path.c_str());
    if (!flow.go()) {
        return flow;
    }
    const std::string clipName = FieldText(event.clipName);
    omfErr_t status = omfmMasterMobNew(file, clipName.c_str(), true, master);
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    omfMobObj_t fileMob = nullptr;
    status = omfmFileMobNew(file, FileMobName(event).c_str(), mediaRate,
                            event.formatCode == 0 ? "WAVE" : "AIFC", &fileMob);
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    MarkDescriptor(file, fileMob, &event.masterLength);

    // When the media opens, its reference is imported; otherwise MakePlaceholder fills the file
    // mob instead.
    if (CheckMediaOpens(run, path)) {
        ImportReference(file, fileMob, path);
    } else {
        MakePlaceholder(run, fileMob, event);
    }

    const std::string fileName = FieldText(event.fileName);
    status = omfmMobAddMacLocator(file, fileMob, kMacVolumeFormat, "M-2", kMacDirectory,
                                  fileName.c_str());
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    AddClipOriginAttributes(run.Context(), file, &fileMob);

    // With a reel name, the file mob gets a tape source reference; without one, its source is a
    // nil reference of masterLength on track 1, and that track's physical number is set to 1.
    if (event.reelName[0] != '\0') {
        AddTapeSourceReference(run, fileMob, mediaRate, event);
    } else {
        omfmMobAddNilReference(file, fileMob, 1, event.masterLength, ProcessSoundDataKind(),
                               mediaRate);
        SetFirstTrackPhysicalNumber(file, fileMob, 1);
    }
    CheckMediaOpens(run, path);
    // The master track is added pointing at the file mob. After it, the descriptor's IsOMFI flag
    // is written again, and the master's track 1 is numbered physicalChannel minus one without the
    // formatCode 5 case.
    omfmMobAddMasterTrack(file, *master, run.soundKind, 1, 1, "Master Track", fileMob);
    MarkDescriptor(file, fileMob, nullptr);
    SetFirstTrackPhysicalNumber(file, *master, event.physicalChannel - 1u);
    return Flow::Go();
}

// Master and file mob of media whose samples are copied into the OMF file.
Flow DescribeEmbedded(RunState& run, const EventRecord& event, const std::string& path,
                      omfRational_t mediaRate, omfMobObj_t* master) {
    const omfHdl_t file = run.File();
    const std::string clipName = FieldText(event.clipName);
    omfErr_t status = omfmMasterMobNew(file, clipName.c_str(), true, master);
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    omfMobObj_t fileMob = nullptr;
    // Embedded media are always described as "AIFC", whatever formatCode says, and they get no
    // disk space check.
    status = omfmFileMobNew(file, FileMobName(event).c_str(), mediaRate, "AIFC", &fileMob);
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    const std::string fileName = FieldText(event.fileName);
    status = omfmMobAddMacLocator(file, fileMob, kMacVolumeFormat, "M-2", kMacDirectory,
                                  fileName.c_str());
    if (status != OM_ERR_NONE) {
        return Flow::Failure(status);
    }
    AddClipOriginAttributes(run.Context(), file, &fileMob);
    CheckMediaOpens(run, path);
    // EmbedSoundData receives both mobs and the rate; any flow from it that does not go on, such
    // as a failed stop, is passed up unchanged.
    Flow flow = EmbedSoundData(run, *master, fileMob, mediaRate, event);
    if (!flow.go()) {
        return flow;
    }
    // Unlike the referenced path, the master's physical number here follows
    // MasterTrackPhysicalNumber, so formatCode 5 gives 1.
    SetFirstTrackPhysicalNumber(file, *master, MasterTrackPhysicalNumber(event));
    return Flow::Go();
}

void LookUpDataKinds(RunState& run) {
    const omfHdl_t file = run.File();
    omfErr_t status = OM_ERR_NONE;
    // The data kinds are looked up by name in the open file and kept in run; soundKindRef is given
    // the same value as soundKind.
    omfiDatakindLookup(file, "omfi:data:Picture", &run.pictureKind, &status);
    omfiDatakindLookup(file, "omfi:data:PictureWithMatte", &run.pictureMatteKind, &status);
    omfiDatakindLookup(file, "omfi:data:Sound", &run.soundKind, &status);
    run.soundKindRef = run.soundKind;
}

void ExtendTimelineEnd(RunState& run, const EventRecord& event) {
    // The event's end in samples is its position plus its length plus the ramp-down, less the tail
    // trim; position 1000, length 500, ramp-down 100 and trim 50 end at 1550.
    const uint32_t end =
        event.timelinePosition + event.eventLength + event.rampDownLength - event.tailTrim;
    if (end > run.timelineEnd) {
        // Only a later end moves timelineEnd; the same end is converted from the audio rate to the
        // video rate, rounding down, into timelineEndFrames.
        run.timelineEnd = end;
        omfiConvertEditRate(run.audioRate, end, run.videoRate, kRoundFloor, &run.timelineEndFrames);
    }
}

Flow DescribeEventMedia(RunState& run, CWfOmfEvent& event) {
    run.current = &event;
    const EventRecord& record = event.record;
    // Without a progress dialog this abort check is skipped, but the one after the mobs are made
    // still runs.
    if (CProgressDlg* progress = run.progress) {
        progress->SetItemText(FieldText(record.originMediaPath).c_str(), 0);
        ReportStep(progress, false);
        if (run.Aborted()) {
            return Flow::Abort();
        }
    }
    LookUpDataKinds(run);
    ExtendTimelineEnd(run, record);

    const std::string path = FieldText(record.mediaPath);
    const auto known = run.masterMobIds.find(path);
    // A path with a non-empty recorded ID already has its mobs, so only the first event of each
    // media path makes them; an empty entry counts as missing.
    if (known == run.masterMobIds.end() || known->second.empty()) {
        CheckMediaOpens(run, path);
        // MediaSampleRate turns the session's sample rate into the rational rate that the file mob
        // is created with.
        const omfRational_t mediaRate = MediaSampleRate(run.session->sampleRateNum);
        omfMobObj_t master = nullptr;
        Flow flow = run.session->embedAudio != 0
                        ? DescribeEmbedded(run, record, path, mediaRate, &master)
                        : DescribeReferenced(run, record, path, mediaRate, &master);
        if (!flow.go()) {
            return flow;
        }
        const omfHdl_t file = run.File();
        omfUID_t id{0, 0, 0};
        const omfErr_t status = omfiMobGetMobID(file, master, &id);
        if (status != OM_ERR_NONE) {
            return Flow::Failure(status);
        }
        // The ID is stored as "prefix-major-minor" text; this entry is what later events with the
        // same path find.
        run.masterMobIds[path] = MobIdText(id);
        omfMobObj_t found = nullptr;
        // A failed lookup of the new mob by its ID is only logged, and the walk goes on.
        const omfErr_t lookup = omfsFindSourceMobByID(file, id, &found);
        if (lookup != OM_ERR_NONE) {
            LogToolkitFailure(file, "omfsFindSourceMobByID", lookup);
        }
    }
    if (run.Aborted()) {
        return Flow::Abort();
    }
    return Flow::Go();
}

} // namespace

omfRational_t MediaSampleRate(uint32_t sessionSampleRate) {
    // A session rate of 44056 is written as 440559/10, which is 44055.9; any other rate is written
    // over 1, so 48000 becomes 48000/1.
    if (sessionSampleRate == 44056) {
        return omfRational_t{440559, 10};
    }
    return omfRational_t{static_cast<int32_t>(sessionSampleRate), 1};
}

std::string FileMobName(const EventRecord& event) {
    const std::string name = FieldText(event.fileName);
    // Names of up to 252 characters are used whole; a 260-character name keeps characters 8
    // through 259.
    if (name.size() <= kFileMobNameChars) {
        return name;
    }
    return name.substr(name.size() - kFileMobNameChars);
}

bool CheckMediaOpens(RunState& run, const std::string& mediaPath) {
    // The file is only opened and closed to test that it can be opened; nothing is read from it.
    HANDLE media = OpenExistingFile(mediaPath.c_str());
    if (media == INVALID_HANDLE_VALUE) {
        AddLine(run.progress, "Failure opening file:  ", 6);
        AddLine(run.progress, mediaPath.c_str(), 0);
        return false;
    }
    CloseHandle(media);
    return true;
}

Flow RunMediaWalk(RunState& run) {
    if (CProgressDlg* progress = run.progress) {
        // The counters are reset and the totals set to the session's item count and the run's
        // event count before the stage begins.
        progress->ItemCount = 0;
        progress->ByteCount = 0;
        progress->TotalItems = static_cast<uint32_t>(run.session->itemCount);
        progress->TotalBytes = run.eventCount;
        // references looks only at the event run.current last pointed at; when there is none, the
        // stage text follows embedAudio alone.
        const bool references = run.current != nullptr && run.current->record.formatCode == 5;
        if (run.session->embedAudio == 1 && !references) {
            progress->SetStageText("Making Media Objects  Encapsulating Audio", 4);
        } else {
            progress->SetStageText("Making Media Object References", 5);
        }
        BeginStage(progress);
    }
    if (run.Aborted()) {
        return Flow::Abort();
    }
    return ForEachEntry(run.trackLists, [&run](CTList<CWfOmfTrack*>& group) {
        // timelineEnd restarts at zero for each group, so it holds the end of the group being
        // walked.
        run.timelineEnd = 0;
        return ForEachEntry(&group, [&run](CWfOmfTrack& track) {
            if (CProgressDlg* progress = run.progress) {
                ReportStep(progress, false);
                progress->SetStageText("Extracting Sound Data", 3);
            }
            // The track's gain is kept in run for the event steps of this track.
            run.trackGain = TrackGainOf(track);
            Flow flow = ForEachEntry(&track.events, [&run](CWfOmfEvent& event) {
                return DescribeEventMedia(run, event);
            });
            if (!flow.go()) {
                return flow;
            }
            // After a track's events, an abort is checked again, even without a progress dialog.
            return run.Aborted() ? Flow::Abort() : Flow::Go();
        });
    });
}

} // namespace omfx
