/*
 * Gives the shared fixture its session and its lookups over the exported OMF. Open binds the
 * fixture to the export cached for one media mode. It fails unless the file opened and the
 * export's message log reached its exit line with no failure lines. Every other helper reads
 * through omf() and so depends on Open having succeeded, which SetUp arranges. The lookups then
 * turn MobIDs and track numbers back into objects and decode data kinds, rationals and file source
 * mobs for the rule tests.
 */
#include "conformance/conformance_fixture.h"

#include <cstring>

#include "bento/byte_order.h"

namespace conformance {

void SessionChecks::Open(bool embedAudio) {
    embedded_ = embedAudio;
    session_ = &Exported(embedAudio);
    // A fatal failure here ends SetUp, and gtest then skips the test body, which would otherwise
    // dereference a null omf.
    ASSERT_NE(session_->omf, nullptr) << session_->openError << "\n" << session_->messages;
    ASSERT_NE(session_->messages.find("Exiting OMF Export."), std::string::npos)
        << session_->messages;
    ASSERT_EQ(session_->messages.find("OMF_FAILURE"), std::string::npos) << session_->messages;
    ASSERT_EQ(session_->messages.find("Failure opening file"), std::string::npos)
        << session_->messages;
}

std::map<std::string, bento::ObjectId> SessionChecks::MobsById() const {
    std::map<std::string, bento::ObjectId> mobs;
    for (bento::ObjectId mob : omf().RefArray(bento::kTocObject, "OMFI:HEAD:Mobs")) {
        // Mobs without a readable MobID are left out, and emplace keeps the first mob when two
        // share an ID.
        if (const auto id = omf().MobId(mob, "OMFI:MOBJ:MobID")) {
            mobs.emplace(*id, mob);
        }
    }
    return mobs;
}

std::optional<bento::ObjectId> SessionChecks::SlotByTrackId(bento::ObjectId mob,
                                                            uint32_t trackId) const {
    for (bento::ObjectId slot : omf().RefArray(mob, "OMFI:MOBJ:Slots")) {
        const auto desc = omf().Ref(slot, "OMFI:MSLT:TrackDesc");
        // An empty optional compares unequal to trackId, so slots whose description lacks a
        // TrackID are passed over like those without one.
        if (desc && omf().U32(*desc, "OMFI:TRKD:TrackID") == trackId) {
            return slot;
        }
    }
    return std::nullopt;
}

std::string SessionChecks::DataKind(bento::ObjectId component) const {
    const auto kind = omf().Ref(component, "OMFI:CPNT:DataKind");
    if (!kind) {
        return "";
    }
    return omf().String(*kind, "OMFI:DDEF:DataKindID").value_or("");
}

std::optional<std::pair<int32_t, int32_t>> SessionChecks::Rational(bento::ObjectId object,
                                                                   const char* property) const {
    const bento::Value* v = omf().Prop(object, property);
    // Numerator and denominator are two little-endian 32-bit values; any size other than 8 bytes
    // gives nullopt, which never equals an expected pair.
    if (v == nullptr || v->size != 8) {
        return std::nullopt;
    }
    const std::vector<uint8_t> b = omf().Bytes(*v);
    return std::make_pair(
        static_cast<int32_t>(bento::LoadU32(b.data(), bento::ByteOrder::Little)),
        static_cast<int32_t>(bento::LoadU32(b.data() + 4, bento::ByteOrder::Little)));
}

std::vector<bento::ObjectId> SessionChecks::FileMobs() const {
    std::vector<bento::ObjectId> mobs;
    for (bento::ObjectId mob : omf().RefArray(bento::kTocObject, "OMFI:HEAD:Mobs")) {
        const auto desc = omf().Ref(mob, "OMFI:SMOB:MediaDescription");
        if (omf().ClassOf(mob) == "SMOB" && desc &&
            (omf().ClassOf(*desc) == "AIFD" || omf().ClassOf(*desc) == "WAVD")) {
            mobs.push_back(mob);
        }
    }
    return mobs;
}

std::string ModeName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "Embedded" : "Referenced";
}

} // namespace conformance
