#pragma once
// A thin OMF view straight over the container reader: properties looked up by their declared
// names, values decoded by hand in the file's byte order. It deliberately shares nothing with the
// product's own OMF object view, so that the checks see the bytes an independent reader sees.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bento/container_reader.h"

namespace conformance {

class RawOmf {
  public:
    // Opens the container; null with *error set when it cannot be read.
    static std::unique_ptr<RawOmf> Open(const std::string& path, std::string* error);

    const bento::ContainerReader& reader() const { return *reader_; }
    uint64_t fileSize() const { return reader_->Label().fileSize; }

    // The value of the named property on `object`, or null (also when the name is undeclared).
    const bento::Value* Prop(bento::ObjectId object, std::string_view property) const;
    std::string TypeOf(const bento::Value& value) const;
    std::vector<uint8_t> Bytes(const bento::Value& value) const;
    bool IsImmediate(const bento::Value& value) const;

    // Decoded values; nullopt when the property is missing or has another size.
    std::string ClassOf(bento::ObjectId object) const; // "" when the object has none
    std::optional<std::string> String(bento::ObjectId object, std::string_view property) const;
    // A string as importers that take string values only from the data area read it: nullopt
    // also when any part of the value is held immediate in the TOC.
    std::optional<std::string> DataAreaString(bento::ObjectId object,
                                              std::string_view property) const;
    std::optional<uint32_t> U32(bento::ObjectId object, std::string_view property) const;
    std::optional<int64_t> Integer(bento::ObjectId object, std::string_view property) const;
    std::optional<bento::ObjectId> Ref(bento::ObjectId object, std::string_view property) const;
    std::vector<bento::ObjectId> RefArray(bento::ObjectId object, std::string_view property) const;
    // A 12-byte mob identifier as "prefix-major-minor"; nullopt when absent or mis-sized.
    std::optional<std::string> MobId(bento::ObjectId object, std::string_view property) const;

    // Every object whose class is `cls`, in TOC order.
    std::vector<bento::ObjectId> ObjectsOfClass(std::string_view cls) const;

  private:
    std::unique_ptr<bento::ContainerReader> reader_;
};

} // namespace conformance
