/*
 * Decodes OMF properties straight from the Bento container. Open wraps a ContainerReader, Prop
 * turns a property name into its declared id and finds the value on an object, and each typed
 * accessor reads that value with Bytes before decoding it. Numbers use the little-endian
 * kOmfOrder, while object keys in Ref and RefArray use the byte order from the container label. A
 * missing property, a wrong size or a failed read gives nullopt, an empty vector or "" instead of
 * an error. ClassOf drives ObjectsOfClass, and DataAreaString puts a segment check in front of
 * String.
 */
#include "conformance/raw_omf.h"

#include <cstdio>

#include "bento/byte_order.h"

namespace conformance {

namespace {
constexpr bento::ByteOrder kOmfOrder = bento::ByteOrder::Little; // the files say 'II'
} // namespace

std::unique_ptr<RawOmf> RawOmf::Open(const std::string& path, std::string* error) {
    auto view = std::unique_ptr<RawOmf>(new RawOmf());
    const bento::Status status = bento::ContainerReader::Open(path.c_str(), &view->reader_);
    if (status != bento::Status::Ok) {
        *error = bento::StatusText(status);
        return nullptr;
    }
    return view;
}

const bento::Value* RawOmf::Prop(bento::ObjectId object, std::string_view property) const {
    const bento::PropertyId id = reader_->FindProperty(property);
    // An undeclared name gives kNoId, and the object lookup is then skipped.
    return id == bento::kNoId ? nullptr : reader_->Find(object, id);
}

std::string RawOmf::TypeOf(const bento::Value& value) const {
    return std::string(reader_->TypeName(value.type));
}

std::vector<uint8_t> RawOmf::Bytes(const bento::Value& value) const {
    std::vector<uint8_t> bytes;
    // A failed read leaves the result empty, so String returns nullopt and Integer finds no
    // matching size.
    if (reader_->ReadValue(value, &bytes) != bento::Status::Ok) {
        bytes.clear();
    }
    return bytes;
}

bool RawOmf::IsImmediate(const bento::Value& value) const {
    const auto segments = reader_->Segments(value);
    // Immediate only when the whole value is a single immediate segment; a value split over
    // several segments counts as not immediate here.
    return segments.size() == 1 && segments[0].immediate;
}

std::string RawOmf::ClassOf(bento::ObjectId object) const {
    const bento::Value* v = Prop(object, "OMFI:OOBJ:ObjClass");
    // Class tags are exactly four bytes, such as "AIFC"; any other size means no class.
    if (v == nullptr || v->size != 4) {
        return "";
    }
    const std::vector<uint8_t> b = Bytes(*v);
    return std::string(b.begin(), b.end());
}

std::optional<std::string> RawOmf::String(bento::ObjectId object, std::string_view property) const {
    const bento::Value* v = Prop(object, property);
    if (v == nullptr) {
        return std::nullopt;
    }
    const std::vector<uint8_t> b = Bytes(*v);
    // A string must end in a NUL; an empty or unterminated value gives nullopt.
    if (b.empty() || b.back() != 0) {
        return std::nullopt;
    }
    std::string text(b.begin(), b.end() - 1);
    // The final NUL is dropped and the text is then cut at the first inner NUL, so "DX\0\0" gives
    // "DX".
    return text.substr(0, text.find('\0'));
}

std::optional<std::string> RawOmf::DataAreaString(bento::ObjectId object,
                                                  std::string_view property) const {
    const bento::Value* v = Prop(object, property);
    if (v == nullptr) {
        return std::nullopt;
    }
    // Any immediate segment rejects the value, even when other segments are in the data area.
    for (const bento::Segment& segment : reader_->Segments(*v)) {
        if (segment.immediate) {
            return std::nullopt;
        }
    }
    return String(object, property);
}

std::optional<uint32_t> RawOmf::U32(bento::ObjectId object, std::string_view property) const {
    const bento::Value* v = Prop(object, property);
    if (v == nullptr || v->size != 4) {
        return std::nullopt;
    }
    return bento::LoadU32(Bytes(*v).data(), kOmfOrder);
}

std::optional<int64_t> RawOmf::Integer(bento::ObjectId object, std::string_view property) const {
    const bento::Value* v = Prop(object, property);
    if (v == nullptr) {
        return std::nullopt;
    }
    const std::vector<uint8_t> b = Bytes(*v);
    // The byte count picks the width, and the value is sign-extended, so the two bytes FF FF give
    // -1.
    switch (b.size()) {
    case 2:
        return static_cast<int16_t>(bento::LoadU16(b.data(), kOmfOrder));
    case 4:
        return static_cast<int32_t>(bento::LoadU32(b.data(), kOmfOrder));
    case 8:
        return static_cast<int64_t>(bento::LoadU64(b.data(), kOmfOrder));
    default:
        return std::nullopt;
    }
}

std::optional<bento::ObjectId> RawOmf::Ref(bento::ObjectId object,
                                           std::string_view property) const {
    const bento::Value* v = Prop(object, property);
    if (v == nullptr || v->size != 4) {
        return std::nullopt;
    }
    // The raw key, as readers that ignore the reference lists take it.
    return bento::LoadU32(Bytes(*v).data(), reader_->Label().order);
}

std::vector<bento::ObjectId> RawOmf::RefArray(bento::ObjectId object,
                                              std::string_view property) const {
    std::vector<bento::ObjectId> ids;
    const bento::Value* v = Prop(object, property);
    if (v == nullptr) {
        return ids;
    }
    const std::vector<uint8_t> b = Bytes(*v);
    if (b.size() < 2) {
        return ids;
    }
    // A 16-bit count is followed by 4-byte keys.
    const size_t count = bento::LoadU16(b.data(), kOmfOrder);
    // The loop stops at count or at the end of the bytes, whichever comes first; 10 bytes with a
    // count of 3 give 2 keys.
    for (size_t i = 0; i < count && 2 + 4 * i + 4 <= b.size(); ++i) {
        ids.push_back(bento::LoadU32(b.data() + 2 + 4 * i, reader_->Label().order));
    }
    return ids;
}

std::optional<std::string> RawOmf::MobId(bento::ObjectId object, std::string_view property) const {
    const bento::Value* v = Prop(object, property);
    // Twelve bytes hold three 32-bit fields.
    if (v == nullptr || v->size != 12) {
        return std::nullopt;
    }
    const std::vector<uint8_t> b = Bytes(*v);
    char text[48];
    // Each field is printed in decimal, giving text like "1-2-3"; three maximal fields and two
    // dashes take 32 characters, which fits in 48.
    std::snprintf(text, sizeof text, "%u-%u-%u", bento::LoadU32(b.data(), kOmfOrder),
                  bento::LoadU32(b.data() + 4, kOmfOrder), bento::LoadU32(b.data() + 8, kOmfOrder));
    return std::string(text);
}

std::vector<bento::ObjectId> RawOmf::ObjectsOfClass(std::string_view cls) const {
    std::vector<bento::ObjectId> out;
    for (bento::ObjectId id : reader_->Objects()) {
        // An object without a class gives "", so it matches only an empty cls.
        if (ClassOf(id) == cls) {
            out.push_back(id);
        }
    }
    return out;
}

} // namespace conformance
