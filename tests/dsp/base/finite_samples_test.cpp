#include "dsp/base/finite_samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

float fromBits(uint32_t bits) {
  float x = 0.0f;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

}  // namespace

// Every value that is not finite is found wherever it sits in a block (the
// check runs over whole blocks, vectorised), and only those values are
// replaced: the largest finite values, denormals and signed zeros stay.
TEST(FiniteSamples, EveryNonFiniteValueIsFoundAndOnlyThoseAreZeroed) {
  const struct {
    float value;
    bool finite;
  } cases[] = {{0.0f, true},
               {-0.0f, true},
               {1e-40f, true},
               {std::numeric_limits<float>::max(), true},
               {-std::numeric_limits<float>::max(), true},
               {kNaN, false},
               {-kNaN, false},
               {fromBits(0x7f800001u), false},  // a signalling NaN
               {fromBits(0xffffffffu), false},
               {kInf, false},
               {-kInf, false}};
  for (const auto& c : cases) {
    for (const int32_t frames : {1, 7, 21, 128}) {
      for (int32_t at : {0, frames / 2, frames - 1}) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << at << " of " << frames);
        std::vector<float> x(size_t(frames), 0.25f);
        x[size_t(at)] = c.value;
        EXPECT_EQ(VL::DSP::allSamplesFinite(x.data(), frames), c.finite);
        const std::vector<float> before = x;
        EXPECT_EQ(VL::DSP::zeroNonFiniteSamples(x.data(), frames), !c.finite);
        for (int32_t i = 0; i < frames; ++i) {
          if (i == at && !c.finite) {
            EXPECT_EQ(x[size_t(i)], 0.0f);
          } else {
            EXPECT_EQ(std::memcmp(&x[size_t(i)], &before[size_t(i)], sizeof(float)), 0) << i;
          }
        }
      }
    }
  }
  EXPECT_TRUE(VL::DSP::allSamplesFinite(nullptr, 16));
  EXPECT_FALSE(VL::DSP::zeroNonFiniteSamples(nullptr, 16));
}
