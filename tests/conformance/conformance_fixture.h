#pragma once
// The parameterised fixture the conformance tests share (embedded / referenced), with lookups
// that several rules need: mobs by identifier, slots by track number, data kinds by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "conformance/conformance_session.h"

namespace conformance {

class SessionChecks : public ::testing::Test {
  protected:
    // Exports (once per process) and opens the session of the given media mode.
    void Open(bool embedAudio);

    bool embedded() const { return embedded_; }
    const ExportedSession& session() const { return *session_; }
    const RawOmf& omf() const { return *session_->omf; }

    // HEAD:Mobs by MobID text.
    std::map<std::string, bento::ObjectId> MobsById() const;
    // The slot (MSLT) of `mob` whose track description has TrackID `trackId`.
    std::optional<bento::ObjectId> SlotByTrackId(bento::ObjectId mob, uint32_t trackId) const;
    // The DataKindID of a component's data kind, "" when it cannot be followed.
    std::string DataKind(bento::ObjectId component) const;
    // An edit rate or other rational as {numerator, denominator}.
    std::optional<std::pair<int32_t, int32_t>> Rational(bento::ObjectId object,
                                                        const char* property) const;
    // File source mobs: mobs whose descriptor is an audio file descriptor (AIFD or WAVD).
    std::vector<bento::ObjectId> FileMobs() const;

  private:
    const ExportedSession* session_ = nullptr;
    bool embedded_ = false;
};

// Rules for both media modes.
class Conformance : public SessionChecks, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override { Open(GetParam()); }
};

class EmbeddedSession : public SessionChecks {
  protected:
    void SetUp() override { Open(true); }
};

class ReferencedSession : public SessionChecks {
  protected:
    void SetUp() override { Open(false); }
};

std::string ModeName(const ::testing::TestParamInfo<bool>& info);

} // namespace conformance
