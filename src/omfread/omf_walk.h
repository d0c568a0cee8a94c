// Depth-first walk over the objects a root object owns: every object reached through its
// reference properties (slots, segments, components, effect slots and values, renderings,
// control points, attributes, descriptors, locators, ...), in property order and array order.
// Shared definitions (DDEF, EDEF, CLSD) are reached from many places and are not entered.
// The walk never revisits an object on the current path (cycles), stops at a depth limit and
// skips references to objects that do not exist, counting each case; a visit budget keeps
// shared subtrees from multiplying.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "omfread/omf_file.h"

namespace omfread {

struct WalkStep {
    Object object;
    Object parent;        // invalid for the root
    std::string_view via; // property of the parent that leads here ("" for the root)
    int depth = 0;        // 0 for the root
};

struct WalkResult {
    uint64_t visited = 0;
    uint64_t cycles = 0;        // references back to an object on the current path
    uint64_t depthLimited = 0;  // objects not entered because of the depth limit
    uint64_t missing = 0;       // references to objects that do not exist
    uint64_t budgetLimited = 0; // objects not entered because the visit budget ran out
    bool stopped = false;       // the visitor asked to stop
};

// Calls `visit` for the root and every owned object. Return false from `visit` to stop.
// An object reached along several paths is visited once per path; `maxVisits` bounds the total
// (0: four times the number of objects in the container, plus 10000).
WalkResult Walk(const Object& root, const std::function<bool(const WalkStep&)>& visit,
                int maxDepth = 64, uint64_t maxVisits = 0);

// The slot of `mob` whose track description has this TrackID (invalid when none).
Object FindSlot(const Object& mob, uint32_t trackId);

} // namespace omfread
