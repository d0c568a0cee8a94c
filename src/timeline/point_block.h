#pragma once
// Reading the host's automation point blocks.
#include "timeline/host_records.h"
#include "timeline/lists.h"
#include "timeline/vary_values.h"

namespace omfx {

// Appends the points of the block behind `handle` to `points`, in block order, when the block
// holds more than one point; a single point, an empty block, a negative count or a null handle
// or block pointer give nothing. Returns the number of points appended.
int ReadPointBlock(OMFPointBlock* const* handle, CMList<varyValues>& points);

} // namespace omfx
