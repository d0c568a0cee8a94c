/*
 * Walks an object graph depth first from a root. Walk sets the visit budget and starts a Walker at
 * the root. Walker::Visit calls the visitor, pushes the object's id onto the path and hands it to
 * Children, which sends each ObjRef and ObjRefArray target through Enter. Enter skips missing
 * targets, shared definitions, cycles and objects past the depth or budget limit, then recurses
 * into Visit. All counters live in the walker's result, and a false from the visitor unwinds every
 * level at once. FindSlot is a separate lookup of a mob's slot by track id.
 */
#include "omfread/omf_walk.h"

#include <algorithm>
#include <vector>

namespace omfread {

namespace {

class Walker {
  public:
    Walker(const std::function<bool(const WalkStep&)>& visit, int maxDepth, uint64_t maxVisits)
        : visit_(visit), maxDepth_(maxDepth), maxVisits_(maxVisits) {}

    // Returns false when the visitor stopped the walk.
    bool Visit(const WalkStep& step) {
        // Counted before the visitor runs, so the root, and a visit that stops the walk, both
        // count toward the budget.
        ++result.visited;
        if (!visit_(step)) {
            result.stopped = true;
            return false;
        }
        // The path holds only the chain from the root to here. It is popped once the children are
        // done, so an object reached again through another branch is entered again.
        path_.push_back(step.object.id());
        const bool go = Children(step);
        path_.pop_back();
        return go;
    }

    WalkResult result;

  private:
    bool Enter(const Object& parent, std::string_view via, bento::ObjectId id, int depth) {
        const Object target = parent.file()->Get(id);
        if (!target) {
            ++result.missing;
            return true;
        }
        // Shared definitions are skipped without being counted, so the data kind and effect
        // definitions that many components point to are not walked each time.
        if (target.IsA("DDEF") || target.IsA("EDEF") || target.IsA("CLSD"))
            return true;
        // Linear search of the current path: a target is refused only when it is an ancestor, not
        // when it was seen on another branch.
        if (std::find(path_.begin(), path_.end(), id) != path_.end()) {
            ++result.cycles;
            return true;
        }
        if (depth > maxDepth_) {
            ++result.depthLimited;
            return true;
        }
        // Checked before each child. Once the budget is reached, every further reference is
        // counted here rather than entered.
        if (result.visited >= maxVisits_) {
            ++result.budgetLimited;
            return true;
        }
        return Visit(WalkStep{target, parent, via, depth});
    }

    bool Children(const WalkStep& step) {
        const Object& obj = step.object;
        const bento::ContainerReader& c = obj.file()->container();
        for (const bento::Value& v : obj.Values()) {
            const std::string_view type = c.TypeName(v.type);
            const std::string_view via = c.PropertyName(v.property);
            if (type == "omfi:ObjRef") {
                bento::ObjectId id = bento::kNoId;
                // A reference that fails to read is skipped without being counted.
                if (c.ReadObjectRef(v, &id) == bento::Status::Ok &&
                    !Enter(obj, via, id, step.depth + 1))
                    return false;
            } else if (type == "omfi:ObjRefArray") {
                std::vector<bento::ObjectId> ids;
                if (c.ReadObjectRefArray(v, obj.file()->byteOrder(), &ids) != bento::Status::Ok)
                    continue;
                for (const bento::ObjectId id : ids)
                    if (!Enter(obj, via, id, step.depth + 1))
                        return false;
            }
        }
        return true;
    }

    const std::function<bool(const WalkStep&)>& visit_;
    const int maxDepth_;
    const uint64_t maxVisits_;
    std::vector<bento::ObjectId> path_;
};

} // namespace

WalkResult Walk(const Object& root, const std::function<bool(const WalkStep&)>& visit, int maxDepth,
                uint64_t maxVisits) {
    if (maxVisits == 0 && root)
        maxVisits = 4 * uint64_t{root.file()->container().Objects().size()} + 10000;
    Walker walker(visit, maxDepth, maxVisits);
    if (root)
        walker.Visit(WalkStep{root, Object(), {}, 0});
    return walker.result;
}

Object FindSlot(const Object& mob, uint32_t trackId) {
    // Returns the first slot whose track description has the matching TrackID. A slot without a
    // description is passed over.
    for (const Object& slot : mob.GetRefArray("OMFI:MOBJ:Slots")) {
        const Object desc = slot.GetRef("OMFI:MSLT:TrackDesc");
        if (desc && desc.GetInt("OMFI:TRKD:TrackID") == int64_t{trackId})
            return slot;
    }
    return Object();
}

} // namespace omfread
