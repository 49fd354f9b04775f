#pragma once

namespace engine {

// Whether this build can start threads. A browser page built without them
// (threads there need cross-origin isolation headers that many static hosts
// cannot send) does on the frame loop what would go to a thread elsewhere.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

}  // namespace engine
