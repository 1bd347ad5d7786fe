#include "dsp/models/wah_mccoy.h"

#include "dsp/coefficients/wah_mccoy_coefficients.h"

namespace VL::DSP {

static_assert(isImageCopyable<WahMcCoy>, "the wah is copied as an image");

bool WahMcCoy::onInitialize() {
  clearWah();
  sections_ = WahMcCoySections{};
  t_ = u_ = 0.0f;
  k0_ = k1_ = 1.0f;
  updatePedal();
  return true;
}

// The fixed bass shelf and the warp constants at the new rate, then the
// stored pedal's lanes, landed at once.
void WahMcCoy::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  using namespace wahMcCoy;
  prepareRamp(sampleRate, blockSize);
  t_ = prewarp(kPeakWarp, sampleRate);
  u_ = prewarp(kShelfWarp, sampleRate);
  k0_ = 1.0f + u_ * kShelfScale;
  k1_ = 1.0f - u_ * kShelfScale;
  const float e = prewarp(kShelfPole, sampleRate);
  const float p = float(kShelfPole), z = float(kShelfZero);
  WahMcCoySections::Section& s = sections_.shelf;
  s.b0 = (e + z) / (e + p);
  s.b1 = (z - e) / (e + p);
  s.a1 = (e - p) / (e + p);
  s.b2 = s.a2 = 0.0f;
  land();
}

void WahMcCoy::updatePedal() noexcept {
  using namespace wahMcCoy;
  const float x = pedal_;
  target(kOmegaLane, centreOmega(x));
  target(kQLane, quality(x));
  target(kPeakLane, peakTerm(x, t_));
  target(kShelfLane, shelfOmega(x));
}

void WahMcCoy::formCoefficients() noexcept {
  const float w = ramp_.current[kOmegaLane], g = ramp_.current[kQLane];
  const float h = ramp_.current[kPeakLane], p = ramp_.current[kShelfLane];
  const float tt = t_ * t_, ww = w * w;
  const float d = g * (tt + ww) + w * t_;
  WahMcCoySections::Section& b = sections_.band;
  if (d != 0.0f) {
    b.b0 = w * h / d;
    b.b2 = -b.b0;
    b.a1 = 2.0f * g * (tt - ww) / d;
    b.a2 = (w * t_ - g * (tt + ww)) / d;
  } else {
    b.b0 = b.b2 = b.a1 = b.a2 = 0.0f;
  }
  WahMcCoySections::Section& s = sections_.treble;
  const float n = u_ + p;
  if (n != 0.0f) {
    s.b0 = p * k0_ / n;
    s.b1 = p * k1_ / n;
    s.a1 = (u_ - p) / n;
  } else {
    s.b0 = s.b1 = s.a1 = 0.0f;
  }
}

}  // namespace VL::DSP
