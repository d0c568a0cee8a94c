#pragma once
// The process-wide toolkit session shared by all writers: opened by the first live writer, ended
// by the run that completes (or by the last writer's end), and the count of live writers.
#include <cstdint>

#include "toolkit/omf_toolkit.h"

namespace omfx {

// The product identification every session is opened with.
const omfProductIdentification_t& WriterProductIdentification();

// Counts a new writer. The first one opens the session (begin, then media init); a failing call
// is returned and the writer is not counted (and no session stays open).
omfErr_t AcquireToolkitSession();

// Uncounts a writer. The last one ends a session that is still open; returns that end's status.
// The session handle is cleared whenever the count reaches 0.
omfErr_t ReleaseToolkitSession();

// Ends the open session now (the run's own end); the handle is cleared. Returns the end's status,
// 0 when no session was open.
omfErr_t EndToolkitSession();

omfSessionHdl_t ToolkitSession();
uint32_t LiveWriterCount();

// The second handle of the sound data kind, looked up at each run's set-up.
omfDDefObj_t& ProcessSoundDataKind();

} // namespace omfx
