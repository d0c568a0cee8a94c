// Writes small OMF-shaped containers in memory, for fixtures the reference files do not have:
// cycles, dangling references, wrongly sized values, other byte orders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bento/container_writer.h"

namespace omfread::test {

class MiniOmf {
  public:
    // A header with class HEAD, version 2.0 and the given OMF byte order ("II" or "MM"); pass
    // writeVersion = false to leave the version out.
    explicit MiniOmf(const char* byteOrder = "II", bool writeVersion = true);

    bool bigEndian() const { return big_; }
    // A new object of class `cls`.
    bento::ObjectId Object(const char* cls);
    // Values; integers are stored in the OMF byte order with `size` bytes.
    void Int(bento::ObjectId obj, const char* prop, const char* type, int64_t value, int size);
    void Bytes(bento::ObjectId obj, const char* prop, const char* type,
               const std::vector<uint8_t>& bytes);
    void Str(bento::ObjectId obj, const char* prop, const std::string& text);
    void Rational(bento::ObjectId obj, const char* prop, int32_t num, int32_t den);
    void Uid(bento::ObjectId obj, const char* prop, uint32_t prefix, uint32_t major,
             uint32_t minor);
    // A reference with its reference list (the target must exist). In big-endian files arrays
    // are written as RawRefs.
    void Ref(bento::ObjectId obj, const char* prop, bento::ObjectId target);
    void Refs(bento::ObjectId obj, const char* prop, const std::vector<bento::ObjectId>& targets);
    // A reference stored as plain bytes, without a list: may name anything.
    void RawRef(bento::ObjectId obj, const char* prop, uint32_t target);
    void RawRefs(bento::ObjectId obj, const char* prop, uint16_t count,
                 const std::vector<uint32_t>& targets);
    // A data kind object for `kind` (e.g. "omfi:data:Sound"), created once per kind.
    bento::ObjectId DataKind(const std::string& kind);
    // A component with class, data kind and 4-byte length.
    bento::ObjectId Component(const char* cls, const char* kind, int64_t length);

    // Closes the container and returns its bytes.
    std::vector<uint8_t> Finish();

  private:
    std::vector<uint8_t> Encode(int64_t value, int size) const;

    std::unique_ptr<bento::ContainerWriter> writer_;
    std::vector<uint8_t> bytes_; // the sink writes here
    bool big_ = false;
    std::vector<std::pair<std::string, bento::ObjectId>> kinds_;
};

} // namespace omfread::test
