#pragma once

// WahMcCoy: the "Vere Zov" circuit wah (type 72000). A fixed bass shelf,
// a pedal-swept resonant band-pass with pedal-dependent gain and a
// pedal-dependent treble shelf, on the mean of the channel pair; both
// outputs carry the same result.
//
// Ramp lanes (8): 0 centre angular frequency, 1 quality, 2 peak term (peak
// gain x the 830.6 Hz bilinear constant), 3 treble-shelf corner, 4
// processing fade (1 active, 0 off). Pedal, flag, block loop and lifecycle
// as every circuit wah's (circuit_wah.h).
//
// Threads: as OraBaby's. Copied as an image; nothing allocates.

#include <cstdint>

#include "dsp/kernels/wah_mccoy_kernel.h"
#include "dsp/models/shared/circuit_wah.h"

namespace VL::DSP {

class WahMcCoy : public CircuitWah<WahMcCoy, 4> {
 public:
  using CopiedAsImage = WahMcCoy;
  enum Lane : int { kOmegaLane = 0, kQLane = 1, kPeakLane = 2, kShelfLane = 3 };

 protected:
  bool onInitialize() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;

 private:
  friend class CircuitWah<WahMcCoy, 4>;
  void updatePedal() noexcept;
  void formCoefficients() noexcept;
  float runFrame(float x) noexcept { return sections_.run(x); }
  void resetSections() noexcept { sections_.reset(); }

  float t_ = 0.0f, u_ = 0.0f, k0_ = 1.0f, k1_ = 1.0f;
  WahMcCoySections sections_;
};

}  // namespace VL::DSP
