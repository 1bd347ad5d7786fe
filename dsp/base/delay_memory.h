#pragma once

// An owned, zeroed, aligned block of floats: the memory of the delay lines.
// Allocation never throws: a block that cannot be had leaves the memory
// empty (data() null, size() 0) and allocate answers false, so the model
// that asked can stay off and pass its input instead of taking the host
// down. Not copyable: a model that owns one is processed in place.

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "platform/debug_log.h"

namespace VL::DSP {

class DelayMemory {
 public:
  static constexpr std::size_t kAlignment = 64;

  DelayMemory() = default;
  DelayMemory(const DelayMemory&) = delete;
  DelayMemory& operator=(const DelayMemory&) = delete;
  ~DelayMemory() { release(); }

  // Replaces the block by `floats` zeroed floats (editing side only).
  // False, with no memory, when the allocation fails (logged) or the size
  // is 0.
  bool allocate(std::size_t floats) noexcept {
    release();
    if (floats == 0 || floats > (std::size_t(1) << 34)) return false;
    void* p = ::operator new(floats * sizeof(float), std::align_val_t(kAlignment), std::nothrow);
    if (p == nullptr) {
      VL::GP::debugLog("+DSP.Delay", "no memory for a delay line of " + std::to_string(floats) +
                                         " floats; the effect passes its input");
      return false;
    }
    data_ = static_cast<float*>(p);
    size_ = floats;
    clear();
    return true;
  }
  void release() noexcept {
    if (data_ != nullptr) ::operator delete(data_, std::align_val_t(kAlignment));
    data_ = nullptr;
    size_ = 0;
  }
  void clear() noexcept {
    if (data_ != nullptr) std::memset(data_, 0, size_ * sizeof(float));
  }

  float* data() noexcept { return data_; }
  const float* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return data_ == nullptr; }

 private:
  float* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace VL::DSP
