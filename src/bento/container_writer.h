// Writes a little-endian Bento 1.0d5 container with a compressed TOC, laid out the way the
// reference OMF toolkit lays out its files:
//
//   data area | FF padding to a 4-byte boundary | TOC | 24-byte label
//
// * Value bytes longer than 4 bytes go to the data area in the order they are set; values of
//   0 to 4 bytes are stored immediate in the TOC. Stream values are written to disk as they are
//   appended and always occupy one contiguous segment; values set while a stream is open are kept
//   in memory and follow the stream when it ends.
// * Property and type names are declared once each (a name object with a global-name property);
//   their strings are written at Close, as the last thing in the data area, sorted by byte value.
// * Every object reference gets its own reference-list object (property 31, type 32) holding one
//   8-byte {key, ID} entry per distinct target, key == object ID, one segment per entry; the value
//   itself carries the target IDs and is preceded by the list's ID in the TOC.
// * IDs are handed out densely from 0x10000 in creation order (name objects, objects and list
//   objects interleaved). The TOC lists object 1 first (seed, min seed, TOC extent, container
//   extent, deleted marker, then its own properties), then every other object in ascending ID
//   order, properties in the order they were first set. It is written in 1024-byte blocks: an
//   entry never straddles a block, a block that cannot take the next entry ends with 0x18 and FF
//   padding, the first new-object/new-property entry of a block is followed by a generation
//   entry (04 01000000), and the TOC is rounded to a multiple of 4 with 0x18 and FF bytes.
//
// Memory: until Close the writer keeps 16 bytes per property value and 8 per object ID (values
// set while a stream is open, and values with a reference list and more than 4 bytes, 8 more);
// the TOC goes to the file block by block as Close encodes it.
//
// Error model: the first failure (I/O, size limit) is sticky. Every later call returns it, and
// Close returns it without writing the label, so a failed file never looks complete; the caller
// deletes it. A writer destroyed without Close abandons its file the same way.
//
// Not thread-safe; one writer per file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "bento/byte_io.h"
#include "bento/types.h"

namespace bento {

struct WriterOptions {
    // Largest file the writer may produce. Any write that would pass it fails with TooLarge.
    // Tests lower it to exercise the check; it can never be raised above kMaxContainerSize.
    uint64_t sizeLimit = kMaxContainerSize;
    // Size of the write buffer in front of the sink.
    size_t bufferSize = 1u << 20;
};

class ContainerWriter {
  public:
    // Creates (or truncates) the file at `utf8Path`. On success *out holds the writer.
    static Status Create(const char* utf8Path, std::unique_ptr<ContainerWriter>* out);
    static Status Create(const char* utf8Path, const WriterOptions& options,
                         std::unique_ptr<ContainerWriter>* out);
    // Writes to any sink (memory, a test double). The writer owns the sink.
    static Status Create(std::unique_ptr<ByteSink> sink, const WriterOptions& options,
                         std::unique_ptr<ContainerWriter>* out);

    ~ContainerWriter();
    ContainerWriter(const ContainerWriter&) = delete;
    ContainerWriter& operator=(const ContainerWriter&) = delete;

    // The ID of the property or type with this global name, declaring it on first use (constant
    // time, hashed). A name is printable ASCII with at least one ':' and at most 63 characters;
    // it must not be used both as a property and as a type name. A container takes up to 4,095
    // names. Returns kNoId for a name that breaks these rules, when the names are used up, or
    // when the writer has failed or is closed.
    PropertyId Property(std::string_view globalName);
    TypeId Type(std::string_view globalName);

    // A new, empty object. IDs are dense from 0x10000. kTocObject (1) always exists and takes
    // the OMF header's properties. An object that never receives a value is left out of the
    // TOC. Returns kNoId when the writer has failed or is closed.
    ObjectId NewObject();

    // Sets a property value: 0-4 bytes immediate, longer ones in the data area. Setting a property
    // the object already has replaces its value (and type) in place, keeping the property's
    // position; the old bytes stay unreferenced in the data area.
    // InvalidArgument: unknown object, an ID that is not a declared property / type, or a
    // property currently being streamed.
    Status SetValue(ObjectId object, PropertyId property, TypeId type,
                    std::span<const uint8_t> bytes);
    // Like SetValue, but a value of 1 to 4 bytes goes to the data area too (offset-stored), for
    // values that some readers take only from there (strings).
    Status SetValueInDataArea(ObjectId object, PropertyId property, TypeId type,
                              std::span<const uint8_t> bytes);

    // An object reference: the value is the 4-byte target ID (little-endian), with its own
    // reference list. The target must be an object of this writer (or kTocObject).
    Status SetObjectRef(ObjectId from, PropertyId property, TypeId type, ObjectId to);
    // An array of references: a 16-bit little-endian count followed by the target IDs; its
    // reference list names each distinct target once, in array order. At most 65535 targets.
    // An empty array is stored as the immediate count 0 with a list holding no entries.
    Status SetObjectRefArray(ObjectId from, PropertyId property, TypeId type,
                             std::span<const ObjectId> to);

    // A stream value written straight to the file as one contiguous segment (embedded media).
    // One stream may be open at a time; other values set meanwhile are kept in memory and go to
    // the data area after the stream when it ends. The stream's property takes its position
    // among the object's properties at BeginStream.
    Status BeginStream(ObjectId object, PropertyId property, TypeId type, StreamId* out);
    Status AppendStream(StreamId stream, std::span<const uint8_t> bytes);
    // Appends up to `bytes` bytes of the file `from` (a handle of the platform file layer, open for
    // reading), starting at `fromOffset`, copied from file to file without passing through this
    // process where the system allows. *copied receives how many: fewer when `from` ends first.
    // The stream must already hold at least 4 bytes (a stream of up to 4 bytes is stored
    // immediate, from bytes kept in memory). SourceError when reading `from` failed: the bytes
    // copied before stay in the stream and the writer stays usable. A failed write is the
    // writer's error like any other.
    Status AppendStreamFromFile(StreamId stream, void* from, uint64_t fromOffset, uint64_t bytes,
                                uint64_t* copied);
    // Overwrites bytes already appended (e.g. header sizes known only at the end). Allowed
    // while the stream is open and after EndStream, until Close. The range must lie within the
    // bytes appended so far.
    Status PatchStream(StreamId stream, uint64_t offsetInStream, std::span<const uint8_t> bytes);
    Status EndStream(StreamId stream);
    // Bytes appended to a stream so far (0 for an unknown stream).
    uint64_t StreamSize(StreamId stream) const;

    // Ends an open stream, writes the name strings, the TOC and the label, and closes the file.
    // Returns Ok only when the complete container is on disk; otherwise the first error.
    Status Close();

    // Gives up on the file: closes it without writing a TOC or label (the file therefore never
    // reads as a container). Later calls fail with InvalidArgument. The caller deletes the file.
    void Abandon();

    // Ok while the writer is healthy, otherwise its first error.
    Status status() const;
    // Bytes written or reserved in the data area so far (streams and values).
    uint64_t DataSize() const;
    // The next object ID the writer would hand out.
    ObjectId NextId() const;

  private:
    struct Impl;
    explicit ContainerWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace bento
