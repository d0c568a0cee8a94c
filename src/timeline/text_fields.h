#pragma once
// Bounded text copies into the fixed character fields of records and timeline objects.
#include <cstddef>

namespace omfx {

// Copies `src` (null is taken as empty) into `dst` of `dstSize` bytes, always terminating it.
// Returns false when `src` did not fit and was shortened.
bool CopyText(char* dst, std::size_t dstSize, const char* src);

// Copies the first `srcLen` bytes of `src` after the text already in `dst` (which must be
// terminated within `dstSize`), always terminating. Returns false when shortened.
bool AppendText(char* dst, std::size_t dstSize, const char* src, std::size_t srcLen);

// Length of the text in a field of `size` bytes that may lack its terminator.
std::size_t FieldLength(const char* field, std::size_t size);

// Makes sure a field of `size` bytes is terminated, overwriting its last byte when it was not.
// Returns false when the field had to be shortened.
bool TerminateField(char* field, std::size_t size);

} // namespace omfx
