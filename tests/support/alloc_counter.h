#pragma once

// Counting replacement of the global operator new and delete.
//
// A test arms counting on one thread; from then on every heap allocation
// (and release) made through operator new/delete on that thread is counted,
// until it disarms. Other threads are never counted. Use it to prove that a
// real-time path does not touch the heap:
//
//   AllocationCounter::arm();
//   run the audio path ...
//   AllocationCounter::disarm();
//   EXPECT_EQ(AllocationCounter::allocations(), 0u);
//
// Linking this file replaces operator new/delete for the whole test
// program; unarmed, they behave as the standard ones (malloc and free).

#include <cstdint>

namespace ampora::test {

class AllocationCounter {
 public:
  // Starts counting on the calling thread and clears the counts.
  static void arm();
  // Stops counting on the calling thread; the counts stay readable.
  static void disarm();
  static bool armed();
  // Allocations and releases counted since the last arm().
  static uint64_t allocations();
  static uint64_t deallocations();
};

// Arms for the lifetime of the object.
class ScopedAllocationCounter {
 public:
  ScopedAllocationCounter() { AllocationCounter::arm(); }
  ~ScopedAllocationCounter() { AllocationCounter::disarm(); }
  ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
  ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;
  uint64_t allocations() const { return AllocationCounter::allocations(); }
};

}  // namespace ampora::test
