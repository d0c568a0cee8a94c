// Names as an importer that takes string values only from the data area reads them: every text
// the file holds is there, however short ("DX", "FX", "Pc", "sfx", "301").
#include <map>
#include <set>
#include <string>

#include "conformance/conformance_fixture.h"

namespace conformance {
namespace {

using bento::ObjectId;
using NameRules = Conformance;

TEST_P(NameRules, AnImporterReadingStringsOnlyFromTheDataAreaFindsEveryName) {
    // "CLASS property" -> every text found there by such an importer.
    std::map<std::string, std::multiset<std::string>> found;
    const auto& reader = omf().reader();
    for (ObjectId id : reader.Objects()) {
        for (const bento::Value& v : reader.Values(id)) {
            const std::string type = omf().TypeOf(v);
            // Only values typed as strings or unique names are checked; all other types are
            // skipped.
            if (type != "omfi:String" && type != "omfi:UniqueName") {
                continue;
            }
            const std::string property(reader.PropertyName(v.property));
            const auto text = omf().DataAreaString(id, property);
            // A value with any immediate segment gives nullopt here and fails the test, even when
            // String could still decode it.
            EXPECT_TRUE(text.has_value()) << property << " on " << id << " is not in the data area";
            // The two readings must agree, so cutting the text at a NUL cannot hide a difference.
            EXPECT_EQ(text, omf().String(id, property)) << property << " on " << id;
            if (text) {
                found[omf().ClassOf(id) + " " + property].insert(*text);
            }
        }
    }

    struct Name {
        const char* where;
        const char* text;
    };
    // Short texts are included because they are the ones small enough to be stored immediately in
    // the TOC.
    const Name expected[] = {
        {"CMOB OMFI:MOBJ:Name", kCompositionName},
        {"TRKD OMFI:TRKD:TrackName", "DX"},
        {"TRKD OMFI:TRKD:TrackName", "DX_Overlap"},
        {"TRKD OMFI:TRKD:TrackName", "MX_L"},
        {"TRKD OMFI:TRKD:TrackName", "FX"},
        {"MMOB OMFI:MOBJ:Name", "Door"},
        {"SMOB OMFI:MOBJ:Name", "sfx"},
        {"SMOB OMFI:MOBJ:Name", "REEL 003"},
        {"MACL OMFI:MACL:FileName", "sfx"},
        {"IDNT OMFI:IDNT:Platform", "Pc"},
        {"EDEF OMFI:EDEF:EffectName", "Mono Audio Gain"},
        {"EDEF OMFI:EDEF:EffectID", "omfi:effect:MonoAudioPan"},
        {"DDEF OMFI:DDEF:DataKindID", "omfi:data:Sound"},
        {"ATTB OMFI:ATTB:Name", "_USER"},
        {"ATTB OMFI:ATTB:Name", "ClipID"},
        {"ATTB OMFI:ATTB:StringAttribute", "301"},
        {"AIFD OMFI:MDES:KitCodecID", "AIFC"},
    };
    for (const Name& name : expected) {
        // operator[] adds an empty set for an unseen key, so a missing class or property reports
        // as not found.
        EXPECT_TRUE(found[name.where].contains(name.text))
            << name.where << " \"" << name.text << "\" not found";
    }
}

INSTANTIATE_TEST_SUITE_P(Media, NameRules, ::testing::Bool(), ModeName);

} // namespace
} // namespace conformance
