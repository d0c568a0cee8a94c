#pragma once
// Test-only switches the DLL exports for the end-to-end tests. Not for hosts.

namespace omfx::win {

// On: the OMF toolkit takes its clock and mob identifiers from fixed test sources, so two exports
// of the same session (for example one by this DLL under Windows and one by the Linux build)
// write identical bytes. Off: real time and unique identifiers again.
void SetDeterministicForTesting(bool enable);

} // namespace omfx::win
