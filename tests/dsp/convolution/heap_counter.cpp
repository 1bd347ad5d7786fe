#include "heap_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {

thread_local bool t_armed = false;
std::atomic<uint64_t> g_calls{0};

inline void count() {
  if (t_armed) g_calls.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace ampora::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
bool HeapCounter::available() { return false; }
#else
bool HeapCounter::available() { return true; }
#endif

void HeapCounter::arm() {
  g_calls.store(0);
  t_armed = true;
}

void HeapCounter::disarm() { t_armed = false; }

uint64_t HeapCounter::calls() { return g_calls.load(); }

}  // namespace ampora::test

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// glibc's own entry points, which its public heap functions call.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* p);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
  count();
  return __libc_malloc(size);
}

void free(void* p) {
  if (p != nullptr) count();
  __libc_free(p);
}

void* calloc(size_t n, size_t size) {
  count();
  return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size) {
  count();
  return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  count();
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
}
#endif
