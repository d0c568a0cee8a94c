/*
 * Supplies the shared fixture of the toolkit tests and a few file helpers. SetUp pins the clock
 * and the next mob ID minor, makes an empty scratch folder unique to the process and test, and
 * opens a session; TearDown ends the session, restores the default clock, IDs and container hooks,
 * and deletes the folder. Tests make files with Create, look up data kinds with Kind, and check
 * what was written by closing the file and reopening it in the object reader with CloseAndRead.
 * Free functions write small AIFF-C and WAVE files byte by byte, read a whole file back, and list
 * an object's property names.
 */
#include "toolkit_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "audio/byte_order.h"
#include "toolkit/omf_determinism.h"
#include "toolkit/omf_test_hooks.h"

namespace omfx::toolkit_test {

// A function-local static is built once, so the pointer handed to omfsBeginSession stays valid for
// as long as any session lasts.
const omfProductIdentification_t& TestIdentification() {
    static const omfProductIdentification_t ident{"Test Company", "Toolkit Test", "1.0",
                                                  kProductID,     "Pc",           {7, 1, 0, 1, 2}};
    return ident;
}

void ToolkitTest::SetUp() {
    // Both are set before the session begins, so every object created in it sees the fixed time
    // and the fixed run of mob IDs.
    omfx::toolkit::SetFixedClock(kFixedTime);
    omfx::toolkit::SetNextMobIdMinor(kFirstMinor);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process ID keeps parallel test processes apart, and the suite and test names keep tests
    // apart; remove_all then clears anything left by an earlier run with the same name.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("omfx_toolkit_") + std::to_string(::getpid()) + "_" +
            info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(omfsBeginSession(&TestIdentification(), &session_), OM_ERR_NONE);
    ASSERT_EQ(omfmInit(session_), OM_ERR_NONE);
}

void ToolkitTest::TearDown() {
    // Skipped when SetUp stopped before a session was opened.
    if (session_ != nullptr) {
        EXPECT_EQ(omfsEndSession(session_), OM_ERR_NONE);
    }
    omfx::toolkit::RestoreDefaultClockAndIds();
    omfx::toolkit::RestoreDefaultContainerHooks();
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string ToolkitTest::PathOf(const std::string& name) const {
    return (dir_ / name).string();
}

omfHdl_t ToolkitTest::Create(const std::string& name) {
    omfHdl_t file = nullptr;
    // EXPECT rather than ASSERT, so on failure the test carries on with a null handle.
    EXPECT_EQ(omfsCreateFile(PathOf(name).c_str(), session_, kOmfRev2x, &file), OM_ERR_NONE);
    return file;
}

omfDDefObj_t ToolkitTest::Kind(omfHdl_t file, const char* name) {
    omfDDefObj_t def = nullptr;
    // Preset to an error so that a lookup which never writes the status still fails the check.
    omfErr_t status = OM_ERR_INTERNAL;
    EXPECT_TRUE(omfiDatakindLookup(file, name, &def, &status)) << name;
    EXPECT_EQ(status, OM_ERR_NONE);
    return def;
}

std::unique_ptr<omfread::OmfFile> ToolkitTest::CloseAndRead(omfHdl_t file,
                                                            const std::string& name) {
    // The file is closed first so its contents are complete on disk before the reader opens it; a
    // failed open yields null and prints the reader's message.
    EXPECT_EQ(omfsCloseFile(file), OM_ERR_NONE);
    std::string error;
    auto read = omfread::OmfFile::Open(PathOf(name).c_str(), &error);
    EXPECT_TRUE(read) << error;
    return read;
}

void WriteAiffC(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate) {
    // The 74-byte header is FORM (12) plus the COMM chunk (8 + 38) plus the SSND header and its
    // offset and block-size fields (16); those last two stay zero from the vector's
    // initialisation.
    std::vector<uint8_t> bytes(74 + samples.size() * 2);
    uint8_t* p = bytes.data();
    const auto sampleBytes = static_cast<uint32_t>(samples.size() * 2);
    std::memcpy(p, "FORM", 4);
    StoreBE32(p + 4, static_cast<uint32_t>(bytes.size() - 8));
    std::memcpy(p + 8, "AIFCCOMM", 8);
    // 38 = channels 2 + frame count 4 + sample size 2 + rate 10 + compression type 4 + the 16-byte
    // name "\x0eNot Compressed" padded to even length.
    StoreBE32(p + 16, 38);
    StoreBE16(p + 20, 1);
    StoreBE32(p + 22, static_cast<uint32_t>(samples.size()));
    StoreBE16(p + 26, 16);
    // 80-bit extended sample rate: exponent 16383 + 31 - leading zeros, mantissa normalised.
    int shift = 0;
    // Shifts until the top bit is set; for 48000, whose highest bit is 2^15, shift is 16, the
    // exponent is 16383 + 15, and the mantissa is 48000 << 16.
    while (((rate << shift) & 0x80000000u) == 0) {
        ++shift;
    }
    StoreBE16(p + 28, static_cast<uint16_t>(16383 + 31 - shift));
    // Only the high 32 bits of the 64-bit mantissa are written; the low 32 stay zero.
    StoreBE32(p + 30, rate << shift);
    std::memcpy(p + 38, "NONE\x0eNot Compressed\0", 20);
    std::memcpy(p + 58, "SSND", 4);
    // The SSND size counts the 8 bytes of offset and block size as well as the samples.
    StoreBE32(p + 62, sampleBytes + 8);
    for (size_t i = 0; i < samples.size(); ++i) {
        StoreBE16(p + 74 + 2 * i, static_cast<uint16_t>(samples[i]));
    }
    // The temporary stream is flushed and closed at the end of this statement.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void WriteWave(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate,
               uint16_t channels) {
    // Samples are stored as given, so for several channels they must already be interleaved and
    // the count covers all channels.
    std::vector<uint8_t> bytes(44 + samples.size() * 2);
    uint8_t* p = bytes.data();
    std::memcpy(p, "RIFF", 4);
    StoreLE32(p + 4, static_cast<uint32_t>(bytes.size() - 8));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    StoreLE32(p + 16, 16);
    StoreLE16(p + 20, 1);
    StoreLE16(p + 22, channels);
    StoreLE32(p + 24, rate);
    StoreLE32(p + 28, rate * 2 * channels);
    StoreLE16(p + 32, static_cast<uint16_t>(2 * channels));
    StoreLE16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    StoreLE32(p + 40, static_cast<uint32_t>(samples.size() * 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        StoreLE16(p + 44 + 2 * i, static_cast<uint16_t>(samples[i]));
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator copies raw bytes without skipping whitespace; a missing file gives an
    // empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> PropertyNames(const omfread::Object& object) {
    std::vector<std::string> names;
    const auto& reader = object.file()->container();
    // Each stored value carries only a property ID, which the container reader turns into a name.
    for (const bento::Value& v : object.Values()) {
        names.emplace_back(reader.PropertyName(v.property));
    }
    return names;
}

} // namespace omfx::toolkit_test
