/*
 * Turns the raw bytes of stored OMF property values into typed values. KindOfType maps a type's
 * global name to a TypeKind, and ArrayElementSize gives the element width for the array names.
 * Each Decode function checks that the byte count fits its type and reads multi-byte fields with
 * the bento loaders, in the byte order the caller passes. A length that does not fit yields
 * nullopt rather than a partial value. DecodeSigned builds on DecodeUnsigned, and DecodeIntArray
 * on DecodeSigned, while HexBytes gives a bounded text form for values no decoder takes.
 */
#include "omfread/omf_values.h"

#include <cstdio>
#include <unordered_map>

#include "bento/byte_order.h"

namespace omfread {

std::string MobId::ToString() const {
    char buf[40];
    // Each word is printed unsigned, so a stored -1 prefix appears as 4294967295. Forty bytes hold
    // three ten-digit words, two dashes and the terminating NUL.
    std::snprintf(buf, sizeof buf, "%u-%u-%u", prefix, major, minor);
    return buf;
}

std::string Rational::ToString() const {
    char buf[32];
    // Both parts are printed signed, so {-1, 2} gives "-1/2". Thirty-two bytes fit two
    // eleven-character ints, the slash and the NUL.
    std::snprintf(buf, sizeof buf, "%d/%d", num, den);
    return buf;
}

TypeKind KindOfType(std::string_view typeName) {
    // The table is built once, on the first call. Its keys view string literals, so they stay
    // valid for the program's life. Several names share a kind; for example, enumeration names
    // such as omfi:FadeType are read as Unsigned.
    static const std::unordered_map<std::string_view, TypeKind> kinds = {
        {"omfi:Boolean", TypeKind::Boolean},
        {"omfi:Int8", TypeKind::Signed},
        {"omfi:Int16", TypeKind::Signed},
        {"omfi:Int32", TypeKind::Signed},
        {"omfi:Int64", TypeKind::Signed},
        {"omfi:Long", TypeKind::Signed},
        {"omfi:Short", TypeKind::Signed},
        {"omfi:TrackType", TypeKind::Signed},
        {"omfi:Position32", TypeKind::Signed},
        {"omfi:Position64", TypeKind::Signed},
        {"omfi:ArgIDType", TypeKind::Signed},
        {"omfi:AttrKind", TypeKind::Signed},
        {"omfi:JPEGTableIDType", TypeKind::Signed},
        {"omfi:UInt8", TypeKind::Unsigned},
        {"omfi:UInt16", TypeKind::Unsigned},
        {"omfi:UInt32", TypeKind::Unsigned},
        {"omfi:UInt64", TypeKind::Unsigned},
        {"omfi:Length32", TypeKind::Unsigned},
        {"omfi:Length64", TypeKind::Unsigned},
        {"omfi:FadeType", TypeKind::Unsigned},
        {"omfi:InterpKind", TypeKind::Unsigned},
        {"omfi:EditHintType", TypeKind::Unsigned},
        {"omfi:PhysicalMobType", TypeKind::Unsigned},
        {"omfi:TapeCaseType", TypeKind::Unsigned},
        {"omfi:VideoSignalType", TypeKind::Unsigned},
        {"omfi:TapeFormatType", TypeKind::Unsigned},
        {"omfi:FilmType", TypeKind::Unsigned},
        {"omfi:EdgeType", TypeKind::Unsigned},
        {"omfi:ColorSitingType", TypeKind::Unsigned},
        {"omfi:PulldownKindType", TypeKind::Unsigned},
        {"omfi:PulldownDirectionType", TypeKind::Unsigned},
        {"omfi:LayoutType", TypeKind::Unsigned},
        {"omfi:PhaseFrameType", TypeKind::Unsigned},
        {"omfi:Rational", TypeKind::Rational},
        {"omfi:String", TypeKind::String},
        {"omfi:UniqueName", TypeKind::String},
        {"omfi:UID", TypeKind::MobId},
        {"omfi:TimeStamp", TypeKind::TimeStamp},
        {"omfi:VersionType", TypeKind::Version},
        {"omfi:ProductVersion", TypeKind::ProductVer},
        {"omfi:ClassID", TypeKind::ClassId},
        {"omfi:ObjectTag", TypeKind::ClassId},
        {"omfi:ObjRef", TypeKind::ObjRef},
        {"omfi:ObjRefArray", TypeKind::ObjRefArray},
        {"omfi:Int32Array", TypeKind::IntArray},
        {"omfi:Int64Array", TypeKind::IntArray},
        {"omfi:Position32Array", TypeKind::CountedArray},
        {"omfi:Position64Array", TypeKind::CountedArray},
        {"omfi:DataValue", TypeKind::Bytes},
        {"omfi:VarLenBytes", TypeKind::Bytes},
    };
    const auto it = kinds.find(typeName);
    // Any name not in the table, including a different letter case, yields Unknown.
    return it == kinds.end() ? TypeKind::Unknown : it->second;
}

size_t ArrayElementSize(std::string_view typeName) {
    // Only these four names have a size. For example, "omfi:Position32Array" elements are 4 bytes
    // each, read after the array's count.
    if (typeName == "omfi:Int32Array" || typeName == "omfi:Position32Array")
        return 4;
    if (typeName == "omfi:Int64Array" || typeName == "omfi:Position64Array")
        return 8;
    return 0;
}

std::optional<uint64_t> DecodeUnsigned(std::span<const uint8_t> b, bento::ByteOrder order) {
    // The width comes from the stored length alone, so an empty or 3-byte value gives nullopt. A
    // single byte needs no byte order.
    switch (b.size()) {
    case 1:
        return b[0];
    case 2:
        return bento::LoadU16(b.data(), order);
    case 4:
        return bento::LoadU32(b.data(), order);
    case 8:
        return bento::LoadU64(b.data(), order);
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> DecodeSigned(std::span<const uint8_t> b, bento::ByteOrder order) {
    const auto u = DecodeUnsigned(b, order);
    if (!u)
        return std::nullopt;
    // Narrowing to the signed type of the same width, then widening, sign-extends. For example, 2
    // bytes that load as 65534 become -2 through int16_t. The default branch is reached only for 8
    // bytes, because every other size already returned nullopt above.
    switch (b.size()) {
    case 1:
        return static_cast<int8_t>(*u);
    case 2:
        return static_cast<int16_t>(*u);
    case 4:
        return static_cast<int32_t>(*u);
    default:
        return static_cast<int64_t>(*u);
    }
}

std::optional<bool> DecodeBoolean(std::span<const uint8_t> b) {
    // Any nonzero byte counts as true, and a value of any other length is rejected.
    if (b.size() != 1)
        return std::nullopt;
    return b[0] != 0;
}

std::optional<Rational> DecodeRational(std::span<const uint8_t> b, bento::ByteOrder order) {
    if (b.size() != 8)
        return std::nullopt;
    // The numerator is in the first four bytes and the denominator in the next four, each
    // reinterpreted as signed. A zero denominator is kept as it is, so callers must check for it
    // before dividing.
    return Rational{static_cast<int32_t>(bento::LoadU32(b.data(), order)),
                    static_cast<int32_t>(bento::LoadU32(b.data() + 4, order))};
}

std::optional<MobId> DecodeMobId(std::span<const uint8_t> b, bento::ByteOrder order) {
    if (b.size() != 12)
        return std::nullopt;
    // Three 32-bit words, prefix first. Twelve zero bytes give the zero id that IsZero detects.
    return MobId{bento::LoadU32(b.data(), order), bento::LoadU32(b.data() + 4, order),
                 bento::LoadU32(b.data() + 8, order)};
}

std::optional<TimeStamp> DecodeTimeStamp(std::span<const uint8_t> b, bento::ByteOrder order) {
    // Accepts the 5-byte form and the 4, 6 and 8-byte variants. The seconds always come from the
    // first four bytes.
    if (b.size() != 4 && b.size() != 5 && b.size() != 6 && b.size() != 8)
        return std::nullopt;
    TimeStamp t;
    t.seconds = bento::LoadU32(b.data(), order);
    // The GMT flag is the fifth byte when there is one, so a 4-byte stamp is always local. Bytes
    // after the fifth are ignored.
    t.isGmt = b.size() > 4 && b[4] != 0;
    return t;
}

std::optional<VersionType> DecodeVersion(std::span<const uint8_t> b) {
    if (b.size() != 2)
        return std::nullopt;
    // Two single bytes, major then minor, so no byte order applies.
    return VersionType{b[0], b[1]};
}

std::optional<ProductVersion> DecodeProductVersion(std::span<const uint8_t> b,
                                                   bento::ByteOrder order) {
    // Five 16-bit fields: major, minor, tertiary, patch level and type, at offsets 0, 2, 4, 6 and
    // 8.
    if (b.size() != 10)
        return std::nullopt;
    ProductVersion v;
    v.major = bento::LoadU16(b.data(), order);
    v.minor = bento::LoadU16(b.data() + 2, order);
    v.tertiary = bento::LoadU16(b.data() + 4, order);
    v.patchLevel = bento::LoadU16(b.data() + 6, order);
    v.type = bento::LoadU16(b.data() + 8, order);
    return v;
}

std::string DecodeString(std::span<const uint8_t> b) {
    // Stops at the first NUL, so "ab\0cd" gives "ab". Without a NUL the whole span is taken, and
    // an empty span gives an empty string.
    size_t n = 0;
    while (n < b.size() && b[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(b.data()), n);
}

std::optional<std::string> DecodeClassId(std::span<const uint8_t> b) {
    if (b.size() != 4)
        return std::nullopt;
    // The four bytes are copied in file order, with no byte swapping and no stop at a NUL.
    return std::string(reinterpret_cast<const char*>(b.data()), 4);
}

std::optional<std::vector<int64_t>> DecodeIntArray(std::span<const uint8_t> b, size_t elementSize,
                                                   bool counted, bento::ByteOrder order) {
    // Only 4- and 8-byte elements are accepted. The 0 that ArrayElementSize returns for a
    // non-array name ends here as nullopt.
    if (elementSize != 4 && elementSize != 8)
        return std::nullopt;
    size_t count = 0;
    if (counted) {
        // A counted array opens with a 16-bit count, and the rest must hold exactly that many
        // elements. For example, a count of 3 with 4-byte elements needs 2 + 12 = 14 bytes in all.
        if (b.size() < 2)
            return std::nullopt;
        count = bento::LoadU16(b.data(), order);
        b = b.subspan(2);
        if (b.size() != count * elementSize)
            return std::nullopt;
    } else {
        // Without a count, the length must be a whole number of elements. For example, 12 bytes of
        // 8-byte elements is rejected.
        if (b.size() % elementSize != 0)
            return std::nullopt;
        count = b.size() / elementSize;
    }
    std::vector<int64_t> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back(*DecodeSigned(b.subspan(i * elementSize, elementSize), order));
    return out;
}

std::optional<uint16_t> DecodeArrayCount(std::span<const uint8_t> b, bento::ByteOrder order) {
    // An empty value reads as a count of zero, but a single stray byte is rejected.
    if (b.empty())
        return uint16_t{0};
    if (b.size() < 2)
        return std::nullopt;
    return bento::LoadU16(b.data(), order);
}

std::string HexBytes(std::span<const uint8_t> b, size_t maxBytes) {
    static const char digits[] = "0123456789abcdef";
    // Output is capped at maxBytes. A 100-byte value with the default cap of 64 gives 128
    // characters, and a cap of zero gives "".
    const size_t n = b.size() < maxBytes ? b.size() : maxBytes;
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // The high nibble comes first, so the byte 0x0A prints as "0a".
        out.push_back(digits[b[i] >> 4]);
        out.push_back(digits[b[i] & 15]);
    }
    return out;
}

} // namespace omfread
