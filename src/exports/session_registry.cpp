/*
 * Owns every session opened for the host in a process-wide vector and remembers the newest one as
 * current. OpenSession first sweeps the entries marked finished, clearing current if its session
 * went with them, then appends the new entry. FindSession only compares the handle's pointer with
 * the owned sessions and never dereferences it.
 */
#include "exports/session_registry.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "timeline/session.h"

namespace omfx {
namespace {

struct Entry {
    std::unique_ptr<COMFbase> session;
    bool finished = false;
};

// Process-wide and unguarded: the host runs one export at a time on its own thread. Whatever is
// left is released when the library is unloaded.
struct Registry {
    std::vector<Entry> entries;
    COMFbase* current = nullptr;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void OpenSession(COMFbase* session) {
    // The session is owned from the first line, so it is freed if the sweep or push_back throws.
    std::unique_ptr<COMFbase> owned(session);
    Registry& r = TheRegistry();
    std::erase_if(r.entries, [](const Entry& e) { return e.finished; });
    if (r.current != nullptr &&
        std::none_of(r.entries.begin(), r.entries.end(),
                     [&](const Entry& e) { return e.session.get() == r.current; })) {
        r.current = nullptr;
    }
    r.entries.push_back(Entry{std::move(owned), false});
    r.current = session;
}

COMFbase* FindSession(void** handle) {
    if (handle == nullptr || *handle == nullptr) {
        return nullptr;
    }
    for (const Entry& e : TheRegistry().entries) {
        if (e.session.get() == *handle) {
            return e.session.get();
        }
    }
    return nullptr;
}

void MarkSessionFinished(COMFbase* session) {
    for (Entry& e : TheRegistry().entries) {
        if (e.session.get() == session) {
            // Every entry holding the pointer is marked, but nothing is freed here: the session
            // and its handle stay usable until the next OpenSession.
            e.finished = true;
        }
    }
}

COMFbase* CurrentSession() {
    return TheRegistry().current;
}

int LiveSessionCount() {
    return static_cast<int>(TheRegistry().entries.size());
}

} // namespace omfx
