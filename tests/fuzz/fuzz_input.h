#pragma once

// Shared by the fuzz targets: the check that stops a run, and storages over
// a fuzz input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/storage.h"
#include "platform/stream.h"

namespace ampora_fuzz {

// Names the broken expectation and aborts, so that libFuzzer (or the replay
// driver's test) reports the input that caused it.
[[noreturn]] inline void checkFailed(const char* file, int line, const char* expression) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, expression);
  std::abort();
}

#define FUZZ_CHECK(ok) ((ok) ? void(0) : ::ampora_fuzz::checkFailed(__FILE__, __LINE__, #ok))

// A storage over the input that does not report its size, like a pipe or a
// host's stream: readers cannot check a length against the data left and
// must read in bounded pieces.
class OpaqueStorage final : public VL::GP::IStorage {
 public:
  OpaqueStorage(const uint8_t* data, size_t size) : data_(data), size_(size) {
    mode_ = VL::GP::StorageMode::Read;
    state_ = VL::GP::StorageState::Good;
  }
  uint64_t read(void* buffer, uint64_t count) override {
    if (!good()) return 0;
    const uint64_t n = std::min<uint64_t>(count, size_ - pos_);
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    state_ = n < count ? VL::GP::StorageState::Failed : VL::GP::StorageState::Good;
    return n;
  }
  uint64_t write(const void*, uint64_t) override { return 0; }
  int64_t tell() override { return static_cast<int64_t>(pos_); }
  void seek(int64_t offset, int whence) override {
    const int64_t base = whence == 0 ? 0 : whence == 1 ? static_cast<int64_t>(pos_) : static_cast<int64_t>(size_);
    if (whence == 1 && state_ == VL::GP::StorageState::Failed) return;
    const int64_t target = base + offset;
    if (whence < 0 || whence > 2 || target < 0 || target > static_cast<int64_t>(size_)) {
      state_ = VL::GP::StorageState::Failed;
      return;
    }
    pos_ = static_cast<uint64_t>(target);
    state_ = VL::GP::StorageState::Good;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  uint64_t pos_ = 0;
};

// A read-only memory storage over the input (an empty input gives an empty,
// readable storage).
inline void attachInput(VL::GP::MemoryStorage& storage, const uint8_t* data, size_t size) {
  static const uint8_t none = 0;
  storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(size ? data : &none), size);
}

}  // namespace ampora_fuzz
