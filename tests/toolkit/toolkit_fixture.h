// Shared set-up of the toolkit tests: a session with a fixed clock and mob IDs, scratch files, a
// small AIFF-C maker, and reading a written file back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "omfread/omf_file.h"
#include "toolkit/omf_toolkit.h"

namespace omfx::toolkit_test {

constexpr uint32_t kFixedTime = 1700000000;
constexpr uint32_t kFirstMinor = 1000;
constexpr int32_t kProductID = 551;

// A test with a session, a scratch folder and repeatable time and mob IDs.
class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A path in the test's scratch folder.
    std::string PathOf(const std::string& name) const;
    // Creates an OMF file in the scratch folder (asserting success).
    omfHdl_t Create(const std::string& name);
    omfDDefObj_t Kind(omfHdl_t file, const char* name);
    // Closes the file and opens it with the object view (asserting both).
    std::unique_ptr<omfread::OmfFile> CloseAndRead(omfHdl_t file, const std::string& name);

    omfSessionHdl_t session_ = nullptr;
    std::filesystem::path dir_;
};

// The product identification every test session uses.
const omfProductIdentification_t& TestIdentification();

// Writes an AIFF-C file of 16-bit mono samples (big-endian in the file) at `rate` hertz.
void WriteAiffC(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate);
// Writes a RIFF/WAVE file of 16-bit PCM samples.
void WriteWave(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate,
               uint16_t channels);

std::vector<uint8_t> ReadAll(const std::string& path);

// The names of an object's properties in stored order.
std::vector<std::string> PropertyNames(const omfread::Object& object);

} // namespace omfx::toolkit_test
