#include "dsp/models/ora_baby.h"

#include "dsp/coefficients/ora_baby_coefficients.h"

namespace VL::DSP {

static_assert(isImageCopyable<OraBaby>, "the wah is copied as an image");

bool OraBaby::onInitialize() {
  clearWah();
  sections_ = OraBabySections{};
  k_ = 0.0f;
  ramp_.setTarget(kFadeLane, 1.0f);
  ramp_.snapToTargets();
  updatePedal();
  return true;
}

// The fixed sections at the new rate, then the stored pedal's lanes,
// landed at once.
void OraBaby::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  prepareRamp(sampleRate, blockSize);
  k_ = oraBaby::bilinearConstant(sampleRate);
  const float w = oraBaby::kFixedPole;
  sections_.hpC0 = k_ / (k_ + w);
  sections_.hpC1 = (k_ - w) / (k_ + w);
  land();
}

void OraBaby::updatePedal() noexcept {
  using namespace oraBaby;
  const float x = pedal_;
  target(0, highPassBlend(x));
  target(1, directLevel(x));
  target(2, bandBlend(x));
  target(3, resonanceLevel(x));
  target(kOmegaLane, pedalOmega(x));
  target(kQLane, resonanceQ(x));
  target(kFixedQLane, fixedBandQ(x));
}

void OraBaby::formCoefficients() noexcept {
  const float* c = ramp_.current;
  OraBabySections::design(sections_.fixed, k_, oraBaby::kFixedPole, c[kFixedQLane]);
  OraBabySections::design(sections_.swept, k_, c[kOmegaLane], c[kQLane]);
}

}  // namespace VL::DSP
