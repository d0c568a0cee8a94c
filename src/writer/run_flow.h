#pragma once
// How a phase of the conversion run hands control back: go on, or leave by one of the run's exits.
#include <cstdint>

#include "timeline/lists.h"

namespace omfx {

struct Flow {
    enum Kind {
        kGo,        // carry on with the next step
        kAbort,     // the user asked to stop: close the file, end the session, result 0
        kFailure,   // a fatal status: report "OMF_FAILURE", close the file, return the status
        kDiskStop,  // too little disk space for referenced media: result 0
        kEarly,     // a broken track context: return the code without a message
        kFailedStop // the run cannot finish (sample data not written, a clip not made): the
                    // stop steps of an abort, and the run counts as stopped
    };
    Kind kind = kGo;
    int32_t code = 0;

    bool go() const { return kind == kGo; }

    static Flow Go() { return {}; }
    static Flow Abort() { return {kAbort, 0}; }
    static Flow Failure(int32_t status) { return {kFailure, status}; }
    static Flow DiskStop() { return {kDiskStop, 0}; }
    static Flow Early(int32_t status) { return {kEarly, status}; }
    static Flow FailedStop() { return {kFailedStop, 0}; }
};

// Calls `visit` with every non-null entry of `list` in order; stops at the first flow that does
// not go on and returns it. A null list is empty.
template <class T, class Visit> Flow ForEachEntry(CTList<T*>* list, Visit&& visit) {
    if (list == nullptr) {
        return Flow::Go();
    }
    for (T* entry : *list) {
        if (entry == nullptr) {
            continue;
        }
        Flow flow = visit(*entry);
        if (!flow.go()) {
            return flow;
        }
    }
    return Flow::Go();
}

} // namespace omfx
