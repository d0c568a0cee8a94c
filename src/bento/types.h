// Identifiers, well-known IDs and status codes shared by the container writer and reader.
#pragma once

#include <cstdint>

namespace bento {

// Objects, properties and types share one 32-bit ID space inside a container: a property or type
// ID is the ID of the object that carries its global name.
using ObjectId = uint32_t;
using PropertyId = uint32_t;
using TypeId = uint32_t;
// Handle of an open stream value of a ContainerWriter.
using StreamId = uint32_t;

inline constexpr uint32_t kNoId = 0;      // "no object / property / type"
inline constexpr ObjectId kTocObject = 1; // the TOC object; OMF keeps its header here as well
inline constexpr ObjectId kFirstUserId = 0x10000; // IDs of user objects and name objects start here

// Predefined IDs below kFirstUserId that the container format itself uses.
namespace well_known {
inline constexpr PropertyId kTocSeed = 2;         // next unused object ID
inline constexpr PropertyId kTocMinSeed = 3;      // lowest user ID (kFirstUserId)
inline constexpr PropertyId kTocExtent = 4;       // offset and size of the TOC
inline constexpr PropertyId kContainerExtent = 5; // offset 0 and size of the whole container
inline constexpr PropertyId kTocDeleted = 6;      // deleted-objects marker, always 0
inline constexpr TypeId kTocType = 19;            // type of every value of the properties above
inline constexpr TypeId kAscii7 = 21;             // type of global-name values
inline constexpr PropertyId kGlobalTypeName = 23;
inline constexpr PropertyId kGlobalPropertyName = 24;
inline constexpr PropertyId kReferences = 31; // property of a reference-list object
inline constexpr TypeId kReferenceData = 32;  // type of a reference-list value
} // namespace well_known

// Largest container this code writes: every offset and length must fit 32 bits.
inline constexpr uint64_t kMaxContainerSize = 0xFFFFFFFFull;

enum class ByteOrder : uint8_t { Little, Big };

enum class Status : uint8_t {
    Ok,
    IoError,         // the file could not be created, read or written
    TooLarge,        // the container would pass the size limit (4 GiB), or a read exceeds its cap
    BadFile,         // a container whose label or TOC is damaged or inconsistent
    NotBento,        // no container label: not a container at all
    Truncated,       // the file ends early (looks like container data but has no label)
    Unsupported,     // a container of an older format generation (1.0d4), e.g. an OMF 1 file
    InvalidArgument, // a call with an unknown ID, a bad name, a range outside a value, ...
    SourceError,     // a file whose bytes were to be copied into the container could not be read
};

// A short English description of a status, e.g. for a diagnostic line. Never null.
const char* StatusText(Status status);

} // namespace bento
