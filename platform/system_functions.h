#pragma once

// System functions that callers look up at run time and the process-wide
// guarded block pool.
//
// The records below keep the shape of the lazily bound system groups
// (thread descriptions; per-thread DPI awareness). Each pointer is null when
// the platform has no such function, and callers fall back when it is null.
// Here:
// - SetThreadDescription names a thread with pthread_setname_np, the name
//   cut to 15 bytes (at a character boundary); it never fails.
// - GetThreadDescription reads the name back with pthread_getname_np.
// - There is no per-thread DPI awareness: the user-interface group has no
//   module and all four DPI functions are null.

#include "platform/block_pool.h"

#include <cstdint>
#include <pthread.h>

namespace VL::GP {

// A thread as the system functions take it: the pseudo-handle of the
// calling thread, or the handle of a given thread.
using ThreadHandle = void*;
ThreadHandle currentThreadPseudoHandle();
ThreadHandle threadHandleOf(pthread_t thread);

// Status results: 0 success, negative failure.
using HResult = std::int32_t;

using DpiAwarenessContext = void*;
using WindowHandle = void*;

using GetThreadDescriptionFunction = HResult (*)(ThreadHandle thread, char16_t** description);
using SetThreadDescriptionFunction = HResult (*)(ThreadHandle thread, const char16_t* description);
using GetDpiForWindowFunction = std::uint32_t (*)(WindowHandle window);
using GetWindowDpiAwarenessContextFunction = DpiAwarenessContext (*)(WindowHandle window);
using GetThreadDpiAwarenessContextFunction = DpiAwarenessContext (*)();
using SetThreadDpiAwarenessContextFunction = DpiAwarenessContext (*)(DpiAwarenessContext context);

// The kernel group: thread descriptions.
struct Kernel32Functions {
  bool keepLoaded = false;  // the module is never unloaded
  void* module = nullptr;   // where the functions live (the running program)
  // Stores a copy of the thread's name, to be freed with
  // releaseThreadDescription().
  GetThreadDescriptionFunction GetThreadDescription = nullptr;
  SetThreadDescriptionFunction SetThreadDescription = nullptr;
};

// The user-interface group: DPI awareness.
struct User32Functions {
  bool keepLoaded = false;
  void* module = nullptr;
  GetDpiForWindowFunction GetDpiForWindow = nullptr;
  GetWindowDpiAwarenessContextFunction GetWindowDpiAwarenessContext = nullptr;
  GetThreadDpiAwarenessContextFunction GetThreadDpiAwarenessContext = nullptr;
  SetThreadDpiAwarenessContextFunction SetThreadDpiAwarenessContext = nullptr;
};

// The records, made once on first use (thread-safe) and read-only after.
const Kernel32Functions& kernel32Functions();
const User32Functions& user32Functions();

SetThreadDescriptionFunction setThreadDescriptionFunction();
GetThreadDpiAwarenessContextFunction getThreadDpiAwarenessContextFunction();
SetThreadDpiAwarenessContextFunction setThreadDpiAwarenessContextFunction();

// Frees a description returned by GetThreadDescription.
void releaseThreadDescription(char16_t* description);

// Longest thread name the system keeps, in bytes.
constexpr std::size_t kMaxThreadNameBytes = 15;

// ---------------------------------------------------------------------------
// The guarded block pool: the process-wide DA::RegularAllocator (blocks of
// DA::RegularAllocator::kDefaultElementSize bytes), made on first use and
// destroyed at process exit. User-interface code returns list nodes to it.

DA::RegularAllocator& guardedBlockPool();
// Takes a block; throws std::bad_alloc when memory runs out.
void* takePooledBlock();
// Gives a block back; a null block does nothing. A chunk other than the
// first whose last block comes back is returned to the heap.
void releasePooledBlock(void* block);

}  // namespace VL::GP
