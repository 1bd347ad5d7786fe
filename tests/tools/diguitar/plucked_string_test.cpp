// The DI guitar take: deterministic for a seed, at its peak level, finite,
// and each string rings at its pitch and dies away.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/diguitar/plucked_string.h"

namespace {

using VL::TOOLS::DiGuitarSettings;
using VL::TOOLS::PluckedNote;

// The period, in frames, where the autocorrelation of `x` is largest between
// `minLag` and `maxLag`.
size_t strongestPeriod(const std::vector<float>& x, size_t minLag, size_t maxLag) {
  size_t best = 0;
  double bestValue = -1.0;
  for (size_t lag = minLag; lag <= maxLag; ++lag) {
    double sum = 0.0;
    for (size_t i = 0; i + lag < x.size(); ++i) sum += double(x[i]) * double(x[i + lag]);
    if (sum > bestValue) {
      bestValue = sum;
      best = lag;
    }
  }
  return best;
}

double rms(const std::vector<float>& x, size_t from, size_t count) {
  double sum = 0.0;
  for (size_t i = from; i < from + count; ++i) sum += double(x[i]) * double(x[i]);
  return std::sqrt(sum / double(count));
}

TEST(DiGuitar, TheTakeIsTheSameForASeedAndPeaksAtItsLevel) {
  DiGuitarSettings settings;
  settings.seconds = 3.0;
  const std::vector<float> a = VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings);
  const std::vector<float> b = VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings);
  settings.seed = 2;
  const std::vector<float> other = VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings);
  ASSERT_EQ(a.size(), size_t(3.0 * settings.sampleRate));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
  float peak = 0.0f;
  for (float x : a) {
    ASSERT_TRUE(std::isfinite(x));
    peak = std::max(peak, std::fabs(x));
  }
  EXPECT_NEAR(peak, settings.peak, 1e-6);
}

TEST(DiGuitar, AStringRingsAtItsPitchAndDiesAway) {
  const double rate = 48000.0;
  for (const double frequency : {82.41, 110.0, 329.63}) {
    SCOPED_TRACE(frequency);
    const PluckedNote note{0.0, frequency, 1.0, 1.0};
    const std::vector<float> voice = VL::TOOLS::pluckString(note, rate, 7, size_t(rate * 1.5));
    const std::vector<float> window(voice.begin() + 4800, voice.begin() + 4800 + 8192);
    const double period = rate / frequency;
    const size_t found = strongestPeriod(window, size_t(period * 0.7), size_t(period * 1.3));
    EXPECT_NEAR(double(found), period, 1.0);
    // 60 dB over the sustain: after one second it is at least 40 dB down.
    EXPECT_LT(rms(voice, size_t(rate), 2048), 0.01 * rms(voice, 0, 2048));
  }
}

}  // namespace
