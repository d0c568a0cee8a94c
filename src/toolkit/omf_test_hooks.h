#pragma once
// Test hooks for the container behind files made by omfsCreateFile: a lower size limit (to reach
// the 4 GiB checks with small files) and a replacement for the file system (to see I/O failures).
// Both apply to files created after the call.
#include <cstdint>
#include <memory>

#include "bento/byte_io.h"

namespace omfx::toolkit {

// Largest file the toolkit may write; values above 4 GiB - 1 (the default) are clamped to it.
void SetContainerSizeLimit(uint64_t bytes);

// Makes the sink a new file is written to. Returns Ok and fills *out, or a failure.
using SinkFactory = bento::Status (*)(const char* utf8Path, void* context,
                                      std::unique_ptr<bento::ByteSink>* out);
// Files are created through `factory` instead of the file system; null restores the file system.
void SetSinkFactory(SinkFactory factory, void* context);

// Both hooks back to their defaults.
void RestoreDefaultContainerHooks();

} // namespace omfx::toolkit
