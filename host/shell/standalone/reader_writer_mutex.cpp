#include "host/shell/standalone/reader_writer_mutex.h"

namespace VL::AB {

bool ReaderWriterMutex::tryLockShared() noexcept {
  uint32_t s = state_.load(std::memory_order_relaxed);
  while ((s & kWriter) == 0) {
    if (state_.compare_exchange_weak(s, s + 1, std::memory_order_acquire, std::memory_order_relaxed)) return true;
  }
  return false;
}

void ReaderWriterMutex::lockShared() {
  if (tryLockShared()) return;
  std::unique_lock<std::mutex> lock(waitMutex_);
  changed_.wait(lock, [this] { return tryLockShared(); });
}

void ReaderWriterMutex::unlockShared() noexcept {
  const uint32_t before = state_.fetch_sub(1, std::memory_order_release);
  // The last shared holder wakes the writer waiting for it. Taking the
  // inner mutex orders the wake after the writer's check of the count.
  if ((before & kWriter) != 0 && (before & ~kWriter) == 1) {
    { std::lock_guard<std::mutex> lock(waitMutex_); }
    changed_.notify_all();
  }
}

void ReaderWriterMutex::lock() {
  std::unique_lock<std::mutex> lock(waitMutex_);
  // Writers one at a time; the announcement is made under the inner mutex,
  // so two writers never announce themselves together.
  changed_.wait(lock, [this] { return (state_.load(std::memory_order_acquire) & kWriter) == 0; });
  state_.fetch_or(kWriter, std::memory_order_acquire);
  changed_.wait(lock, [this] { return (state_.load(std::memory_order_acquire) & ~kWriter) == 0; });
}

void ReaderWriterMutex::unlock() noexcept {
  {
    std::lock_guard<std::mutex> lock(waitMutex_);
    state_.fetch_and(~kWriter, std::memory_order_release);
  }
  changed_.notify_all();
}

}  // namespace VL::AB
