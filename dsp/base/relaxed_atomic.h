#pragma once

// A value that one thread writes and another reads without a lock (a read-out
// the editor polls while the audio thread updates it, a flag the audio thread
// clears while the editing side set it), in a DSP object that is copied as an
// image. std::atomic cannot be copied; this wrapper copies by a relaxed load
// and store, so a model that holds one stays image-copyable (isImageCopyable).
//
// Every access is relaxed: the value carries no other memory with it. Where a
// reader must also see what the writer stored before (a result and its
// "ready" flag), the flag uses release/acquire through storeRelease and
// loadAcquire. Never allocates, locks or throws (T must be lock-free).

#include <atomic>

namespace VL::DSP {

template <class T>
class RelaxedAtomic {
 public:
  static_assert(std::atomic<T>::is_always_lock_free, "the audio thread may not take a lock");

  constexpr RelaxedAtomic() noexcept : value_(T{}) {}
  constexpr RelaxedAtomic(T value) noexcept : value_(value) {}  // NOLINT: a value stands for its wrapper
  RelaxedAtomic(const RelaxedAtomic& other) noexcept : value_(other.load()) {}
  RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept {
    store(other.load());
    return *this;
  }
  RelaxedAtomic& operator=(T value) noexcept {
    store(value);
    return *this;
  }

  T load() const noexcept { return value_.load(std::memory_order_relaxed); }
  void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }
  T exchange(T value) noexcept { return value_.exchange(value, std::memory_order_relaxed); }
  operator T() const noexcept { return load(); }  // NOLINT: reads like the plain value

  // For a flag that publishes values written before it.
  void storeRelease(T value) noexcept { value_.store(value, std::memory_order_release); }
  T loadAcquire() const noexcept { return value_.load(std::memory_order_acquire); }
  T exchangeAcquireRelease(T value) noexcept { return value_.exchange(value, std::memory_order_acq_rel); }

 private:
  std::atomic<T> value_;
};

}  // namespace VL::DSP
