#pragma once
// The sessions this library has opened for the host, and the most recent one. A handle is only
// acted on when it names a session in this list, so a stale or foreign pointer does nothing.
class COMFbase;

namespace omfx {

// Takes ownership of a new session and makes it the current one. Sessions whose export has run
// are released first (the host has no call to release them itself).
void OpenSession(COMFbase* session);

// The live session named by *handle, or null (null handle, null or unknown pointer).
COMFbase* FindSession(void** handle);

// Records that the session's export has run; it is released at the next OpenSession.
void MarkSessionFinished(COMFbase* session);

// The session opened last, or null.
COMFbase* CurrentSession();

// Number of live sessions (for tests).
int LiveSessionCount();

} // namespace omfx
