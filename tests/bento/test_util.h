// Helpers shared by the container tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bento/container_reader.h"
#include "bento/container_writer.h"

namespace bento::testing {

// A writer that writes into `*bytes`.
std::unique_ptr<ContainerWriter> MemoryWriter(std::vector<uint8_t>* bytes,
                                              const WriterOptions& options = {});

// Opens a container image; fails the current test when it does not open.
std::unique_ptr<ContainerReader> OpenImage(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> Bytes(std::string_view s);
std::vector<uint8_t> Hex(std::string_view hex); // "01 02 0a" (spaces and '|' ignored)
std::string ToHex(const std::vector<uint8_t>& bytes);

// The whole value of (object, property) or an empty vector when it has none.
std::vector<uint8_t> ValueOf(const ContainerReader& r, ObjectId object, PropertyId property);

std::vector<uint8_t> ReadFile(const std::string& path);

} // namespace bento::testing
