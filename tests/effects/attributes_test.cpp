// Clip identity and clip origin attribute lists, read back from the written file.
#include <cstring>

#include "effects/attributes.h"
#include "effects_fixture.h"

namespace {

using namespace effects_test;
using Strings = std::vector<std::string>;

// Codes 2 to 5 have names; 0, 6 and any other code read back as "unknown=" followed by the code
// taken as a signed 32-bit number, so -3 cast to 4294967293 still prints as -3.
TEST(ClipIdentityAttributes, OneListPerFillerWithTheMediaTypeText) {
    struct Case {
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {{0, "unknown=0"},
                          {2, "solid"},
                          {3, "pict"},
                          {4, "tiff"},
                          {5, "QT"},
                          {6, "unknown=6"},
                          {static_cast<uint32_t>(-3), "unknown=-3"}};
    // One builder serves all cases: fillers are appended in table order, so component i is case i,
    // and the clip and reel names set here are shared by every list.
    OmfBuild b;
    SetField(b.event.record.clipName, "Door slam");
    SetField(b.event.record.reelName, "R12");
    for (const Case& c : cases) {
        b.event.record.mediaTypeCode = c.code;
        // The ID wraps in 32 bits: for code -3, 40 + 4294967293 gives 37, which the expected text
        // below reproduces with its signed cast.
        b.event.record.clipID = 40 + c.code;
        omfSegObj_t filler = b.Filler(100);
        omfx::AddClipIdentityAttributes(b.ctx, b.track, &filler);
        b.Append(filler);
    }
    const json components = Components(b.Finish());
    ASSERT_EQ(components.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(components[i]["class"], "FILL");
        const std::string id = std::to_string(static_cast<int32_t>(40 + cases[i].code));
        // Each list holds string attributes inside one _USER list, in the order name, reel, media
        // type, then clip ID.
        EXPECT_EQ(UserList(components[i]),
                  (Strings{"NameTag=Door slam", "ReelName=R12",
                           std::string("MediaType=") + cases[i].text, "ClipID=" + id}));
    }
}

// The fixture leaves the clip and reel names unset, and those entries are still written with empty
// values; 0xFFFFFFFF prints as -1 because the ID is read as signed.
TEST(ClipIdentityAttributes, EmptyTextsAreWrittenAndClipIdMinusOne) {
    OmfBuild b;
    b.event.record.mediaTypeCode = 2;
    b.event.record.clipID = 0xFFFFFFFFu;
    omfSegObj_t filler = b.Filler(10);
    omfx::AddClipIdentityAttributes(b.ctx, b.track, &filler);
    b.Append(filler);
    const json components = Components(b.Finish());
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(UserList(components[0]),
              (Strings{"NameTag=", "ReelName=", "MediaType=solid", "ClipID=-1"}));
}

// The origin list is attached through the file handle rather than a track, and the path keeps its
// backslashes and space unchanged.
TEST(ClipOriginAttributes, PathThenClipIdOnTheSourceClip) {
    OmfBuild b;
    SetField(b.event.record.originMediaPath, "C:\\Audio\\take 3.wav");
    b.event.record.clipID = 12345;
    omfSegObj_t clip = b.SourceClip(500);
    omfx::AddClipOriginAttributes(b.ctx, b.file, &clip);
    b.Append(clip);

    // An empty path is still an entry.
    b.event.record.originMediaPath[0] = '\0';
    b.event.record.clipID = 0;
    omfSegObj_t second = b.SourceClip(500);
    omfx::AddClipOriginAttributes(b.ctx, b.file, &second);
    b.Append(second);

    const json components = Components(b.Finish());
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0]["class"], "SCLP");
    EXPECT_EQ(UserList(components[0]),
              (Strings{"OrigMediaPath=C:\\Audio\\take 3.wav", "ClipID=12345"}));
    EXPECT_EQ(UserList(components[1]), (Strings{"OrigMediaPath=", "ClipID=0"}));
}

TEST(ClipOriginAttributes, LongestPathIsKeptWhole) {
    OmfBuild b;
    // One less than the field's size: the longest text the fixed OMFEvent_tCS7 field holds with
    // its terminator, so any cut would show as a shorter path.
    const std::string path(sizeof(OMFEvent_tCS7::originMediaPath) - 1, 'p');
    b.event.record.originMediaPath = path;
    omfSegObj_t clip = b.SourceClip(10);
    omfx::AddClipOriginAttributes(b.ctx, b.file, &clip);
    b.Append(clip);
    const json components = Components(b.Finish());
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(UserList(components[0]), (Strings{"OrigMediaPath=" + path, "ClipID=0"}));
}

// Both texts read the unsigned code as signed 32-bit: 0x80000000 gives the minimum, 0x7FFFFFFF the
// maximum, and 1 has no name, so it falls to the unknown form.
TEST(AttributeTexts, MediaTypeAndClipIdAtTheirExtremes) {
    EXPECT_EQ(omfx::MediaTypeText(0x80000000u), "unknown=-2147483648");
    EXPECT_EQ(omfx::MediaTypeText(1), "unknown=1");
    EXPECT_EQ(omfx::ClipIdText(0x80000000u), "-2147483648");
    EXPECT_EQ(omfx::ClipIdText(0x7FFFFFFFu), "2147483647");
}

} // namespace
