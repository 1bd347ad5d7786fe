#pragma once

// Counts calls of the C heap (malloc, calloc, realloc, the aligned forms and
// free) made on one armed thread, including those of shared libraries such
// as FFTW that never go through operator new. The test program's own
// definitions of the heap functions take precedence over the C library's and
// forward to it.
//
// Sanitizer builds bring their own heap; there the counter is unavailable
// and counts nothing.

#include <cstdint>

namespace ampora::test {

class HeapCounter {
 public:
  static bool available();
  static void arm();
  static void disarm();
  static uint64_t calls();
};

}  // namespace ampora::test
