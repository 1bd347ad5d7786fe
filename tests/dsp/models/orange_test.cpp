#include "dsp/models/orange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/orange_coefficients.h"
#include "dsp/coefficients/speaker_load_coefficients.h"

using VL::DSP::OraOrange;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

struct Amp {
  OraOrange model;
  explicit Amp(bool active = true, float rate = kRate, int32_t block = kBlock) {
    EXPECT_TRUE(model.initialize());
    model.prepare(rate, block, 1);
    if (active) {
      model.activate(false);
      model.advanceBypassFade();
    }
  }
  ~Amp() { model.release(); }
  std::vector<float> run(const std::vector<float>& x, int32_t block = kBlock,
                         const std::function<void(OraOrange&, size_t)>& perBlock = {}) {
    std::vector<float> l = x, r = x;
    size_t index = 0;
    for (size_t done = 0; done < l.size(); done += size_t(block), ++index) {
      if (perBlock) perBlock(model, index);
      const int32_t n = int32_t(std::min(size_t(block), l.size() - done));
      float* io[2] = {l.data() + done, r.data() + done};
      model.process(io, io, n);
      model.advanceBypassFade();
    }
    return l;
  }
};

std::vector<float> sine(size_t frames, float level, double hz, double rate = kRate) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) x[i] = float(level * std::sin(2.0 * M_PI * hz * double(i) / rate));
  return x;
}

double peak(const std::vector<float>& x, size_t from = 0) {
  double p = 0.0;
  for (size_t i = from; i < x.size(); ++i) p = std::max(p, std::fabs(double(x[i])));
  return p;
}

double rms(const std::vector<float>& x, size_t from = 0) {
  double s = 0.0;
  for (size_t i = from; i < x.size(); ++i) s += double(x[i]) * x[i];
  return std::sqrt(s / double(std::max<size_t>(1, x.size() - from)));
}

double hzOf(float coefficient, const OraOrange& m) { return double(coefficient) / double(m.rate().omegaScale); }

TEST(OraOrangeTest, PlaysAndRestsSilent) {
  Amp a;
  const std::vector<float> silence(size_t(kRate), 0.0f);
  EXPECT_LT(peak(a.run(silence)), 1e-6) << "a second of silence after a reset";
  const auto y = a.run(sine(size_t(kRate / 2), 0.2f, 220.0));
  for (float v : y) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(rms(y, y.size() / 2), 1e-3);
  EXPECT_LT(peak(y), 4.0);
}

}  // namespace
