#pragma once
// What the builder tests share: an OMF file with a composition mob and one sound track to build
// into, an event to build from, and the finished file read back as JSON.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "effects/build_context.h"
#include "omfread/omf_file.h"
#include "omfread/omf_json.h"
#include "timeline/wf_omf_event.h"
#include "toolkit/omf_toolkit.h"

namespace effects_test {

using nlohmann::json;

inline constexpr omfTrackID_t kSoundTrackID = 2;
inline constexpr omfRational_t kSampleRate{48000, 1};

// Text copied into a fixed record field, cut to fit and terminated.
template <std::size_t N> void SetField(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}
// Text of an event record.
inline void SetField(std::string& field, const std::string& text) {
    field = text;
}

// Appends `point` values to a point list.
inline void SetPoints(CMList<varyValues>& list, const std::vector<varyValues>& points) {
    list.Clear();
    for (const varyValues& p : points) {
        list.Append(p);
    }
}

// An open OMF file with composition mob "Effects" and sound track 2 "A1" at 48000/1; Finish()
// closes it and reads it back.
class OmfBuild {
  public:
    OmfBuild() {
        static int serial = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("omfx_effects_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) +
                  ".omf"))
                    .string();
        omfProductIdentification_t ident{
            "Test", "Effects tests", "1.0", 1, "Linux", omfProductVersion_t{1, 0, 0, 0, 0}};
        EXPECT_EQ(omfsBeginSession(&ident, &session_), OM_ERR_NONE);
        EXPECT_EQ(omfsCreateFile(path_.c_str(), session_, kOmfRev2x, &file), OM_ERR_NONE);
        EXPECT_EQ(omfiCompMobNew(file, "Effects", true, &comp_), OM_ERR_NONE);
        EXPECT_EQ(omfcSimpleTrackNew(file, comp_, kSoundTrackID, "A1", kSampleRate,
                                     "omfi:data:Sound", &track),
                  OM_ERR_NONE);
        ctx.file = file;
        ctx.event = &event;
        ctx.videoEditRate = omfRational_t{30000, 1001};
        ctx.audioEditRate = kSampleRate;
        ctx.trackName = "A1";
        ctx.clipLength = 1000;
        event.record.startGain = 1.0f;
        event.record.endGain = 1.0f;
        event.record.channelGain = 1.0f;
        event.record.mediaTypeCode = 1;
        event.record.formatCode = 3;
        SetField(event.record.reverbSetting, "None");
        SetField(event.record.eqSetting, "None");
        SetField(event.record.dynamicsSetting, "None");
    }
    ~OmfBuild() {
        if (session_ != nullptr) {
            omfsEndSession(session_);
        }
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    OmfBuild(const OmfBuild&) = delete;
    OmfBuild& operator=(const OmfBuild&) = delete;

    omfDDefObj_t Kind(const char* name) {
        omfDDefObj_t def = nullptr;
        omfErr_t status = OM_ERR_NONE;
        EXPECT_TRUE(omfiDatakindLookup(file, name, &def, &status)) << name;
        return def;
    }
    omfSegObj_t SourceClip(int64_t length, const char* kind = "omfi:data:Sound") {
        omfSegObj_t clip = nullptr;
        const omfSourceRef_t ref{omfUID_t{0, 0, 0}, 0, 0};
        EXPECT_EQ(omfiSourceClipNew(file, Kind(kind), length, ref, &clip), OM_ERR_NONE);
        return clip;
    }
    omfSegObj_t Filler(int64_t length) {
        omfSegObj_t filler = nullptr;
        EXPECT_EQ(omfiFillerNew(file, track->datakind, length, &filler), OM_ERR_NONE);
        return filler;
    }
    void Append(omfCpntObj_t component) {
        EXPECT_EQ(omfiSequenceAppendCpnt(file, track->sequence, component), OM_ERR_NONE);
    }

    // Another track of the composition, closed by Finish().
    omfTrackHdl_t AddTrack(omfTrackID_t trackID, const char* datakindName) {
        omfTrackHdl_t other = nullptr;
        EXPECT_EQ(
            omfcSimpleTrackNew(file, comp_, trackID, "other", kSampleRate, datakindName, &other),
            OM_ERR_NONE);
        others_.push_back(other);
        return other;
    }

    // Closes the tracks and the file and reads the file back.
    json Finish() {
        for (omfTrackHdl_t other : others_) {
            EXPECT_EQ(omfcSimpleTrackClose(other), OM_ERR_NONE);
        }
        EXPECT_EQ(omfcSimpleTrackClose(track), OM_ERR_NONE);
        EXPECT_EQ(omfsCloseFile(file), OM_ERR_NONE);
        EXPECT_EQ(omfsEndSession(session_), OM_ERR_NONE);
        session_ = nullptr;
        std::string error;
        read_ = omfread::OmfFile::Open(path_.c_str(), &error);
        if (!read_) {
            ADD_FAILURE() << "cannot read back: " << error;
            return json::object();
        }
        return omfread::ToJson(*read_);
    }
    // The file read back by Finish().
    const omfread::OmfFile& read() const { return *read_; }

    omfHdl_t file = nullptr;
    omfTrackHdl_t track = nullptr;
    CWfOmfEvent event;
    omfx::BuildContext ctx;

  private:
    std::string path_;
    omfSessionHdl_t session_ = nullptr;
    omfMobObj_t comp_ = nullptr;
    std::vector<omfTrackHdl_t> others_;
    std::unique_ptr<omfread::OmfFile> read_;
};

// The components of a composition track's sequence (the sound track by default).
inline json Components(const json& omf, omfTrackID_t trackID = kSoundTrackID) {
    for (const json& mob : omf.value("mobs", json::array())) {
        if (mob.value("kind", "") != "composition") {
            continue;
        }
        for (const json& slot : mob.value("slots", json::array())) {
            if (slot.value("trackId", int64_t{-1}) == trackID) {
                return slot["segment"].value("components", json::array());
            }
        }
    }
    ADD_FAILURE() << "no track " << trackID << " in the composition";
    return json::array();
}

// The effect definitions of the file with this effect ID.
inline std::vector<json> EffectDefs(const json& omf, const std::string& effectId) {
    std::vector<json> defs;
    for (const json& def : omf["header"].value("definitions", json::array())) {
        if (def.value("class", "") == "EDEF" && def.value("effectId", "") == effectId) {
            defs.push_back(def);
        }
    }
    return defs;
}

// A node's attributes as "name=value" (kind 2) or "name:<n entries>" (kind 3 lists).
inline std::vector<std::string> Attributes(const json& node) {
    std::vector<std::string> out;
    for (const json& a : node.value("attributes", json::array())) {
        if (a.value("kind", 0) == 2) {
            out.push_back(a.value("name", "") + "=" + a.value("value", ""));
        } else {
            out.push_back(a.value("name", "") + ":" + std::to_string(a.value("kind", 0)));
        }
    }
    return out;
}

// The entries of a node's "_USER" attribute list as "name=value", checking the list's shape:
// one object attribute named "_USER" holding string attributes.
inline std::vector<std::string> UserList(const json& node) {
    const json attrs = node.value("attributes", json::array());
    if (attrs.size() != 1 || attrs[0].value("name", "") != "_USER" ||
        attrs[0].value("kind", 0) != 3) {
        ADD_FAILURE() << "no single _USER list attribute: " << attrs.dump();
        return {};
    }
    std::vector<std::string> out;
    for (const json& entry : attrs[0]["value"].value("attributes", json::array())) {
        EXPECT_EQ(entry.value("kind", 0), 2) << entry.dump();
        out.push_back(entry.value("name", "") + "=" + entry.value("value", ""));
    }
    return out;
}

// The effect slots of an EFFE node as "argId:class".
inline std::vector<std::string> SlotShapes(const json& effect) {
    std::vector<std::string> out;
    for (const json& slot : effect.value("slots", json::array())) {
        out.push_back(std::to_string(slot.value("argId", 0)) + ":" +
                      slot["value"].value("class", ""));
    }
    return out;
}

// The value of the effect slot with this argument ID (null when none, first when several).
inline json SlotValue(const json& effect, int argId) {
    for (const json& slot : effect.value("slots", json::array())) {
        if (slot.value("argId", 0) == argId) {
            return slot["value"];
        }
    }
    return nullptr;
}

// The control points of a VVAL as "time=value".
inline std::vector<std::string> Points(const json& vval) {
    std::vector<std::string> out;
    for (const json& p : vval.value("points", json::array())) {
        out.push_back(p.value("time", "") + "=" + p.value("value", ""));
    }
    return out;
}

} // namespace effects_test
