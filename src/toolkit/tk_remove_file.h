// Removing a file named in UTF-8, through the same file layer that created it.
#pragma once

namespace omfx::tk {

// Deletes the file; false when it could not be deleted (or did not exist).
bool RemoveFileUtf8(const char* utf8Path);

} // namespace omfx::tk
