#include "host/core/thread_helpers.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <xmmintrin.h>

#include <thread>

#include "platform/timing.h"

using VL::AB::microsecondsFromCounter;

TEST(ThreadHelpers, NamingNeverFailsAndCutsLongNames) {
  std::string seen, seenShort;
  std::thread t([&] {
    EXPECT_NO_THROW(VL::AB::setCurrentThreadName("Audio Background Worker"));
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen = name;
    VL::AB::setCurrentThreadName("VADI_Worker");
    pthread_getname_np(pthread_self(), name, sizeof name);
    seenShort = name;
  });
  t.join();
  EXPECT_EQ(seen, "Audio Backgroun");
  EXPECT_EQ(seenShort, "VADI_Worker");
}

TEST(ThreadHelpers, LoweringThePriorityDoesNotThrow) {
  std::thread t([] { EXPECT_NO_THROW(VL::AB::setCurrentThreadPriorityLowest()); });
  t.join();
}

TEST(ThreadHelpers, MicrosecondsDoNotOverflowForLargeCounterValues) {
  EXPECT_EQ(microsecondsFromCounter(2500000, 10000000), 250000u);
  EXPECT_EQ(microsecondsFromCounter(0, 1000000000), 0u);
  // Near 2^63 at a nanosecond counter: c x 10^6 would overflow 64 bits.
  const uint64_t c = (uint64_t(1) << 63) - 1;
  EXPECT_EQ(microsecondsFromCounter(c, 1000000000), c / 1000u);
  EXPECT_EQ(microsecondsFromCounter(c, 3), (c / 3) * 1000000u + (c % 3) * 1000000u / 3);
  EXPECT_EQ(microsecondsFromCounter(5, 0), 0u);

  uint64_t last = VL::AB::microsecondsNow();
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = VL::AB::microsecondsNow();
    EXPECT_GE(now, last);
    last = now;
  }
}

// Every audio entry opens an audio context; the outermost scope puts the
// thread into the processing float mode (flush-to-zero, denormals-are-zero)
// for the whole of it and gives the caller its own mode back, exactly.
TEST(ThreadHelpers, TheAudioContextFlushesDenormalsAndRestoresTheCallersMode) {
  constexpr uint32_t kFlushBits = 0x8040u;
  const uint32_t original = _mm_getcsr();
  // A caller without flushing, rounding towards zero.
  const uint32_t caller = (original & ~kFlushBits & ~0x6000u) | 0x6000u;
  _mm_setcsr(caller);
  volatile float tiny = 1e-20f;
  EXPECT_NE(tiny * tiny * 1e10f, 0.0f) << "the caller keeps its denormals";
  const uint32_t callerWithFlags = _mm_getcsr();  // the product raised status flags
  {
    const VL::AB::AudioContextScope outer;
    EXPECT_TRUE(VL::AB::inAudioContext());
    EXPECT_EQ(_mm_getcsr() & 0xFFC0u, VL::GP::kProcessingMxcsr & 0xFFC0u);
    EXPECT_EQ(tiny * tiny * 1e10f, 0.0f) << "a denormal product is flushed";
    {
      const VL::AB::AudioContextScope inner;
      EXPECT_EQ(_mm_getcsr() & kFlushBits, kFlushBits);
    }
    EXPECT_TRUE(VL::AB::inAudioContext());
    EXPECT_EQ(_mm_getcsr() & kFlushBits, kFlushBits) << "an inner scope leaves the mode to the outermost";
  }
  EXPECT_FALSE(VL::AB::inAudioContext());
  EXPECT_EQ(_mm_getcsr(), callerWithFlags) << "exactly, status flags included";
  _mm_setcsr(original);
}
