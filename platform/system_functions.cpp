#include "platform/system_functions.h"

#include "platform/text.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace VL::GP {

namespace {

// The value Windows uses for the current thread's pseudo-handle.
ThreadHandle const kCurrentThread = reinterpret_cast<ThreadHandle>(static_cast<std::intptr_t>(-2));

pthread_t threadOf(ThreadHandle handle) {
  if (handle == kCurrentThread) return pthread_self();
  return static_cast<pthread_t>(reinterpret_cast<std::uintptr_t>(handle));
}

// Names the thread; the name is cut to the system's 15 bytes without
// splitting a character. Naming a thread never fails.
HResult setThreadDescription(ThreadHandle thread, const char16_t* description) {
  std::string name;
  if (description != nullptr) assignUtf8FromWide(name, description, -1);
  if (name.size() > kMaxThreadNameBytes) {
    std::size_t cut = kMaxThreadNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  pthread_setname_np(threadOf(thread), name.c_str());
  return 0;
}

HResult getThreadDescription(ThreadHandle thread, char16_t** description) {
  if (description == nullptr) return -1;
  *description = nullptr;
  char name[64] = {};
  if (pthread_getname_np(threadOf(thread), name, sizeof name) != 0) return -1;
  const std::u16string wide = utf8ToWide(name);
  auto* copy = static_cast<char16_t*>(std::malloc((wide.size() + 1) * sizeof(char16_t)));
  if (copy == nullptr) return -1;
  std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  *description = copy;
  return 0;
}

}  // namespace

ThreadHandle currentThreadPseudoHandle() { return kCurrentThread; }

ThreadHandle threadHandleOf(pthread_t thread) {
  return reinterpret_cast<ThreadHandle>(static_cast<std::uintptr_t>(thread));
}

const Kernel32Functions& kernel32Functions() {
  static const Kernel32Functions functions = [] {
    Kernel32Functions f;
    f.keepLoaded = true;
    // The functions are part of this program; the handle is never closed.
    f.module = dlopen(nullptr, RTLD_LAZY);
    f.GetThreadDescription = getThreadDescription;
    f.SetThreadDescription = setThreadDescription;
    return f;
  }();
  return functions;
}

const User32Functions& user32Functions() {
  static const User32Functions functions = [] {
    User32Functions f;
    f.keepLoaded = true;  // no module here: every function stays null
    return f;
  }();
  return functions;
}

SetThreadDescriptionFunction setThreadDescriptionFunction() { return kernel32Functions().SetThreadDescription; }

GetThreadDpiAwarenessContextFunction getThreadDpiAwarenessContextFunction() {
  return user32Functions().GetThreadDpiAwarenessContext;
}

SetThreadDpiAwarenessContextFunction setThreadDpiAwarenessContextFunction() {
  return user32Functions().SetThreadDpiAwarenessContext;
}

void releaseThreadDescription(char16_t* description) { std::free(description); }

DA::RegularAllocator& guardedBlockPool() {
  static DA::RegularAllocator pool;
  return pool;
}

void* takePooledBlock() { return guardedBlockPool().take(); }

void releasePooledBlock(void* block) {
  if (block == nullptr) return;
  guardedBlockPool().release(block);
}

}  // namespace VL::GP
