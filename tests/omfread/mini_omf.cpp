/*
 * Builds small OMF-shaped containers in memory through a bento container writer whose memory sink
 * fills bytes_. The constructor writes the header properties and decides from the byte-order
 * string whether integers are stored big-endian. Every value helper ends in Bytes, and every
 * writer call passes through Check, so any failed write throws instead of leaving a half-built
 * fixture. Ref and Refs use the writer's reference calls, while RawRef and RawRefs write the ID
 * bytes directly and so can name objects that do not exist. Finish must come last; it closes the
 * writer and returns the bytes.
 */
#include "mini_omf.h"

#include <stdexcept>

#include "bento/byte_order.h"

namespace omfread::test {

namespace {
// Turns a non-Ok writer status into an exception carrying the status text, so the helpers can
// return void and a failed write still stops the test.
void Check(bento::Status s) {
    if (s != bento::Status::Ok)
        throw std::runtime_error(std::string("container writer: ") + bento::StatusText(s));
}
} // namespace

MiniOmf::MiniOmf(const char* byteOrder, bool writeVersion) {
    // Only the exact string "MM" selects big-endian; "II" or any other string encodes integers
    // little-endian.
    big_ = std::string(byteOrder) == "MM";
    auto sink = std::make_unique<bento::MemorySink>(&bytes_);
    Check(bento::ContainerWriter::Create(std::move(sink), bento::WriterOptions{}, &writer_));
    // The header properties go on the container's kTocObject rather than on an object from
    // NewObject.
    Bytes(bento::kTocObject, "OMFI:OOBJ:ObjClass", "omfi:ClassID", {'H', 'E', 'A', 'D'});
    if (writeVersion)
        Bytes(bento::kTocObject, "OMFI:HEAD:Version", "omfi:VersionType", {2, 0});
    // The two characters are stored raw, not through Encode, so they keep their order whatever
    // big_ is; byteOrder must have at least two characters.
    Bytes(bento::kTocObject, "OMFI:HEAD:ByteOrder", "omfi:Int16",
          {static_cast<uint8_t>(byteOrder[0]), static_cast<uint8_t>(byteOrder[1])});
}

// Keeps the low `size` bytes of value in the OMF order. For example, 0x0102 with size 2 gives
// {0x02, 0x01} little-endian; big-endian, i = 0 shifts by 8, giving {0x01, 0x02}. Negative values
// keep their two's-complement bytes through the uint64_t cast. Higher bytes are dropped, so 300
// with size 1 gives 0x2C. size must stay between 0 and 8, because larger shifts are undefined.
std::vector<uint8_t> MiniOmf::Encode(int64_t value, int size) const {
    std::vector<uint8_t> b(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (big_ ? size - 1 - i : i);
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> shift);
    }
    return b;
}

// The class ID is the first four characters of cls, copied raw, so cls needs at least four
// characters.
bento::ObjectId MiniOmf::Object(const char* cls) {
    const bento::ObjectId id = writer_->NewObject();
    Bytes(id, "OMFI:OOBJ:ObjClass", "omfi:ClassID",
          {static_cast<uint8_t>(cls[0]), static_cast<uint8_t>(cls[1]), static_cast<uint8_t>(cls[2]),
           static_cast<uint8_t>(cls[3])});
    return id;
}

void MiniOmf::Int(bento::ObjectId obj, const char* prop, const char* type, int64_t value,
                  int size) {
    Bytes(obj, prop, type, Encode(value, size));
}

void MiniOmf::Bytes(bento::ObjectId obj, const char* prop, const char* type,
                    const std::vector<uint8_t>& bytes) {
    Check(writer_->SetValue(obj, writer_->Property(prop), writer_->Type(type), bytes));
}

// Stored with one trailing NUL; NULs inside text are kept as they are.
void MiniOmf::Str(bento::ObjectId obj, const char* prop, const std::string& text) {
    std::vector<uint8_t> b(text.begin(), text.end());
    b.push_back(0);
    Bytes(obj, prop, "omfi:String", b);
}

// Eight bytes: the numerator, then the denominator, each four bytes in the OMF order.
void MiniOmf::Rational(bento::ObjectId obj, const char* prop, int32_t num, int32_t den) {
    std::vector<uint8_t> b = Encode(num, 4);
    const std::vector<uint8_t> d = Encode(den, 4);
    b.insert(b.end(), d.begin(), d.end());
    Bytes(obj, prop, "omfi:Rational", b);
}

// Twelve bytes: prefix, major and minor, each four bytes in the OMF order.
void MiniOmf::Uid(bento::ObjectId obj, const char* prop, uint32_t prefix, uint32_t major,
                  uint32_t minor) {
    std::vector<uint8_t> b;
    for (const uint32_t w : {prefix, major, minor}) {
        const std::vector<uint8_t> e = Encode(w, 4);
        b.insert(b.end(), e.begin(), e.end());
    }
    Bytes(obj, prop, "omfi:UID", b);
}

void MiniOmf::Ref(bento::ObjectId obj, const char* prop, bento::ObjectId target) {
    Check(
        writer_->SetObjectRef(obj, writer_->Property(prop), writer_->Type("omfi:ObjRef"), target));
}

void MiniOmf::Refs(bento::ObjectId obj, const char* prop,
                   const std::vector<bento::ObjectId>& targets) {
    // The container writer stores array counts little-endian; a big-endian OMF file needs its
    // count in the OMF order, so those arrays are written without a reference list.
    if (big_) {
        // The count is narrowed to uint16_t, so more than 65535 targets would wrap.
        RawRefs(obj, prop, static_cast<uint16_t>(targets.size()), targets);
        return;
    }
    Check(writer_->SetObjectRefArray(obj, writer_->Property(prop),
                                     writer_->Type("omfi:ObjRefArray"), targets));
}

void MiniOmf::RawRef(bento::ObjectId obj, const char* prop, uint32_t target) {
    // Object IDs are in the container order, which this writer keeps little-endian.
    std::vector<uint8_t> b(4);
    // The ID stays little-endian even in an "MM" file; only the array count written in RawRefs
    // follows the OMF order.
    bento::StoreU32(b.data(), target, bento::ByteOrder::Little);
    Bytes(obj, prop, "omfi:ObjRef", b);
}

// count is written independently of targets.size(), so a fixture can claim more or fewer entries
// than it supplies. For example, count 3 with two targets gives 2 + 8 = 10 bytes.
void MiniOmf::RawRefs(bento::ObjectId obj, const char* prop, uint16_t count,
                      const std::vector<uint32_t>& targets) {
    std::vector<uint8_t> b = Encode(count, 2);
    for (const uint32_t t : targets) {
        uint8_t id[4];
        bento::StoreU32(id, t, bento::ByteOrder::Little);
        b.insert(b.end(), id, id + 4);
    }
    Bytes(obj, prop, "omfi:ObjRefArray", b);
}

// A linear search of kinds_ means each kind string gets one DDEF object; a second call with the
// same string returns the first ID.
bento::ObjectId MiniOmf::DataKind(const std::string& kind) {
    for (const auto& [name, id] : kinds_)
        if (name == kind)
            return id;
    const bento::ObjectId id = Object("DDEF");
    std::vector<uint8_t> b(kind.begin(), kind.end());
    b.push_back(0);
    Bytes(id, "OMFI:DDEF:DataKindID", "omfi:UniqueName", b);
    kinds_.emplace_back(kind, id);
    return id;
}

// DataKind runs before Object(cls), so the first use of a kind creates its DDEF before the
// component. The length is written in four bytes, so values beyond 32 bits lose their high bytes.
bento::ObjectId MiniOmf::Component(const char* cls, const char* kind, int64_t length) {
    const bento::ObjectId kindId = DataKind(kind);
    const bento::ObjectId id = Object(cls);
    Ref(id, "OMFI:CPNT:DataKind", kindId);
    Int(id, "OMFI:CPNT:Length", "omfi:Length32", length, 4);
    return id;
}

// bytes_ is complete only after Close succeeds; the return is a copy of the member.
std::vector<uint8_t> MiniOmf::Finish() {
    Check(writer_->Close());
    return bytes_;
}

} // namespace omfread::test
