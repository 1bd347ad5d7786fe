#pragma once

// A reader-writer mutex with writer preference, as the standalone host's
// device handle and device list need it:
// - tryLockShared never waits: it fails while a writer holds the mutex or
//   has announced itself, so queries made during a device change answer
//   their defaults at once;
// - lockShared waits while a writer holds the mutex or has announced
//   itself;
// - lock first waits for other writers, then announces itself (from then on
//   new shared entries fail or wait) and waits until every shared holder
//   has left.
//
// Not recursive in either mode. The shared entries are one atomic
// compare-and-exchange when they succeed; only waiting takes the inner
// mutex.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace VL::AB {

class ReaderWriterMutex {
 public:
  ReaderWriterMutex() = default;
  ReaderWriterMutex(const ReaderWriterMutex&) = delete;
  ReaderWriterMutex& operator=(const ReaderWriterMutex&) = delete;

  bool tryLockShared() noexcept;
  void lockShared();
  void unlockShared() noexcept;
  void lock();
  void unlock() noexcept;

  // A writer holds the mutex or waits for the shared holders to leave.
  bool writerPresent() const noexcept { return (state_.load(std::memory_order_acquire) & kWriter) != 0; }
  // Current shared holders.
  uint32_t sharedHolders() const noexcept { return state_.load(std::memory_order_acquire) & ~kWriter; }

 private:
  static constexpr uint32_t kWriter = 0x80000000u;

  // Bit 31: a writer announced itself or holds the mutex; bits 0 to 30:
  // the shared holders.
  std::atomic<uint32_t> state_{0};
  std::mutex waitMutex_;
  std::condition_variable changed_;
};

// Scoped shared entry that only tries.
class TrySharedLock {
 public:
  explicit TrySharedLock(ReaderWriterMutex& mutex) noexcept : mutex_(mutex), owns_(mutex.tryLockShared()) {}
  ~TrySharedLock() {
    if (owns_) mutex_.unlockShared();
  }
  TrySharedLock(const TrySharedLock&) = delete;
  TrySharedLock& operator=(const TrySharedLock&) = delete;
  bool owns() const noexcept { return owns_; }
  // Leaves the shared entry before the scope ends.
  void release() noexcept {
    if (owns_) mutex_.unlockShared();
    owns_ = false;
  }

 private:
  ReaderWriterMutex& mutex_;
  bool owns_;
};

// Scoped shared entry that waits.
class SharedLock {
 public:
  explicit SharedLock(ReaderWriterMutex& mutex) : mutex_(mutex) { mutex_.lockShared(); }
  ~SharedLock() { mutex_.unlockShared(); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

 private:
  ReaderWriterMutex& mutex_;
};

// Scoped exclusive entry.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(ReaderWriterMutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~ExclusiveLock() { mutex_.unlock(); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  ReaderWriterMutex& mutex_;
};

}  // namespace VL::AB
