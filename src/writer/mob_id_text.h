#pragma once
// Mob identifiers as the run's tables keep them: "prefix-major-minor", each part unsigned decimal.
#include <string>

#include "toolkit/omf_toolkit.h"

namespace omfx {

std::string MobIdText(const omfUID_t& id);

// Reads a table text back: the prefix from the start of the text, the major part after the first
// '-', the minor part after the last '-'. An empty text (no table entry) gives prefix 0, which
// marks a clip without media.
omfUID_t ParseMobIdText(const std::string& text);

} // namespace omfx
