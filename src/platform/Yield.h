#pragma once

namespace platform {

// The point where a long loop lets other threads and the event loop run.
// Threads here are real threads that the system schedules, so there is
// nothing to do: the call costs nothing, per sample or otherwise.
inline void Yield() {}

}  // namespace platform
