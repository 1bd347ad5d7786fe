#pragma once

// A 64-byte aligned array of floats owned by a DSP object (dry copies,
// scratch blocks). allocate() and release() run off the audio thread (in an
// effect's prepare or release); the audio thread only reads and writes the
// elements. The buffer is move-only, so a live DSP object and a copy of it
// never share one heap block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace VL::DSP {

class AlignedBuffer {
 public:
  static constexpr std::size_t kAlignment = 64;

  AlignedBuffer() = default;
  ~AlignedBuffer() { release(); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
  AlignedBuffer(AlignedBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  AlignedBuffer& operator=(AlignedBuffer&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }

  // Frees the old block and allocates `count` zeroed floats. A count of 0
  // (or one whose byte size overflows) or a failed allocation leaves the
  // buffer empty and returns false; nothing throws.
  bool allocate(std::size_t count) noexcept {
    release();
    if (count == 0 || count > SIZE_MAX / sizeof(float)) return false;
    void* block = ::operator new(count * sizeof(float), std::align_val_t(kAlignment), std::nothrow);
    if (block == nullptr) return false;
    std::memset(block, 0, count * sizeof(float));
    data_ = static_cast<float*>(block);
    size_ = count;
    return true;
  }

  void release() noexcept {
    if (data_ != nullptr) ::operator delete(data_, std::align_val_t(kAlignment), std::nothrow);
    data_ = nullptr;
    size_ = 0;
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
