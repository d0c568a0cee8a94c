/*
 * Builds writers over an in-memory byte vector, opens byte images as readers, and converts between
 * text, hex text and byte vectors for the container tests. Setup failures are recorded with
 * EXPECT, so each helper still returns. The test then goes on with whatever came back: a writer or
 * reader that may be null, or an empty vector.
 */
#include "test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace bento::testing {

std::unique_ptr<ContainerWriter> MemoryWriter(std::vector<uint8_t>* bytes,
                                              const WriterOptions& options) {
    std::unique_ptr<ContainerWriter> w;
    // EXPECT, not ASSERT, because gtest's ASSERT macros can only be used in functions returning
    // void.
    EXPECT_EQ(ContainerWriter::Create(std::make_unique<MemorySink>(bytes), options, &w),
              Status::Ok);
    return w;
}

std::unique_ptr<ContainerReader> OpenImage(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<ContainerReader> r;
    const Status s = ContainerReader::OpenMemory(bytes, &r);
    EXPECT_EQ(s, Status::Ok) << StatusText(s);
    return r;
}

std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

std::vector<uint8_t> Hex(std::string_view hex) {
    std::vector<uint8_t> out;
    // -1 means no high digit is pending. Other characters are skipped, so "0a|1 b" gives {0x0a,
    // 0x1b}, and a trailing lone digit is dropped.
    int nibble = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back(static_cast<uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            s += ' ';
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

std::vector<uint8_t> ValueOf(const ContainerReader& r, ObjectId object, PropertyId property) {
    std::vector<uint8_t> out;
    if (const Value* v = r.Find(object, property)) {
        EXPECT_EQ(r.ReadValue(*v, &out), Status::Ok);
    }
    return out;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace bento::testing
