// Plain value types of OMF 2 properties and their decoding from stored bytes. Every byte-order
// decision of the object view is made here: numbers, rationals, mob IDs, time stamps and count
// prefixes are read in the OMF byte order (the header's ByteOrder), while class IDs, version
// pairs and strings are byte arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bento/types.h"

namespace omfread {

// Identity of a mob: {prefix, major, minor}. All zero means "no source".
struct MobId {
    uint32_t prefix = 0; // stored as a signed word; -1 reads as 4294967295
    uint32_t major = 0;
    uint32_t minor = 0;

    bool IsZero() const { return prefix == 0 && major == 0 && minor == 0; }
    // "prefix-major-minor", each word printed as an unsigned decimal.
    std::string ToString() const;
    friend bool operator==(const MobId&, const MobId&) = default;
};

struct MobIdHash {
    size_t operator()(const MobId& id) const noexcept {
        uint64_t h = id.prefix;
        h = h * 0x9E3779B97F4A7C15ull ^ id.major;
        h = h * 0x9E3779B97F4A7C15ull ^ id.minor;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

struct Rational {
    int32_t num = 0;
    int32_t den = 0;
    // "num/den".
    std::string ToString() const;
    friend bool operator==(const Rational&, const Rational&) = default;
};

struct TimeStamp {
    uint32_t seconds = 0; // since 1970-01-01
    bool isGmt = false;
};

struct VersionType {
    uint8_t major = 0;
    uint8_t minor = 0;
};

struct ProductVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t tertiary = 0;
    uint16_t patchLevel = 0;
    uint16_t type = 0;
};

// How a stored OMF type is interpreted. Decided from the type's global name.
enum class TypeKind : uint8_t {
    Unknown,      // anything unrecognised: raw bytes
    Boolean,      // omfi:Boolean
    Signed,       // Int8..Int64, Position32/64, ArgIDType, AttrKind, JPEGTableIDType
    Unsigned,     // UInt8..UInt64, Length32/64, 16-bit enumerations
    Rational,     // omfi:Rational
    String,       // omfi:String, omfi:UniqueName
    MobId,        // omfi:UID
    TimeStamp,    // omfi:TimeStamp
    Version,      // omfi:VersionType
    ProductVer,   // omfi:ProductVersion
    ClassId,      // omfi:ClassID, omfi:ObjectTag
    ObjRef,       // omfi:ObjRef
    ObjRefArray,  // omfi:ObjRefArray
    IntArray,     // Int32Array / Int64Array: elements only
    CountedArray, // Position32Array / Position64Array: u16 count then elements
    Bytes,        // omfi:DataValue, omfi:VarLenBytes
};

TypeKind KindOfType(std::string_view typeName);
// Element size of an array kind (4 or 8) from the type name; 0 when not an array type.
size_t ArrayElementSize(std::string_view typeName);

// ---- decoders: nullopt when the byte count does not fit the type ----
// Integers of 1, 2, 4 or 8 bytes; sign-extended when `isSigned`.
std::optional<int64_t> DecodeSigned(std::span<const uint8_t> b, bento::ByteOrder order);
std::optional<uint64_t> DecodeUnsigned(std::span<const uint8_t> b, bento::ByteOrder order);
std::optional<bool> DecodeBoolean(std::span<const uint8_t> b);
std::optional<Rational> DecodeRational(std::span<const uint8_t> b, bento::ByteOrder order);
std::optional<MobId> DecodeMobId(std::span<const uint8_t> b, bento::ByteOrder order);
// 5-byte form, plus the 4/6/8-byte variants of old files (seconds first, then the flag byte).
std::optional<TimeStamp> DecodeTimeStamp(std::span<const uint8_t> b, bento::ByteOrder order);
std::optional<VersionType> DecodeVersion(std::span<const uint8_t> b);
std::optional<ProductVersion> DecodeProductVersion(std::span<const uint8_t> b,
                                                   bento::ByteOrder order);
// Text up to the first NUL (or the whole value when there is none).
std::string DecodeString(std::span<const uint8_t> b);
// Four characters; nullopt unless exactly 4 bytes.
std::optional<std::string> DecodeClassId(std::span<const uint8_t> b);
// Array of `elementSize`-byte signed integers, optionally after a u16 count.
std::optional<std::vector<int64_t>> DecodeIntArray(std::span<const uint8_t> b, size_t elementSize,
                                                   bool counted, bento::ByteOrder order);
// The 16-bit count that opens an ObjRefArray (0 for an empty value).
std::optional<uint16_t> DecodeArrayCount(std::span<const uint8_t> b, bento::ByteOrder order);

// Lowercase hex of up to `maxBytes` bytes ("" for none).
std::string HexBytes(std::span<const uint8_t> b, size_t maxBytes = 64);

} // namespace omfread
