#pragma once
// Deleting a file named in UTF-8, as the files the library creates are named.

namespace omfx {

// Deletes the file; false when it could not be deleted (or did not exist).
bool RemoveFileUtf8(const char* name);

} // namespace omfx
