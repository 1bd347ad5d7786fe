#pragma once

// OraBaby: the "Zid Iva" circuit wah (type 71000). A fixed high-pass and a
// fixed broad band-pass shape the mean of the channel pair; a pedal-swept
// resonant band-pass then lifts it. Both outputs carry the same result.
//
// Ramp lanes (8): 0 high-pass blend, 1 direct level, 2 band blend,
// 3 resonance level, 4 swept angular frequency, 5 its quality, 6 the
// fixed band's quality, 7 processing fade (1 active, 0 off). Pedal, flag,
// block loop and lifecycle as every circuit wah's (circuit_wah.h).
//
// Threads: setters and lifecycle on the editing thread under the rack's
// exclusion, process and advanceBypassFade on the audio thread. Copied as
// an image; nothing allocates.

#include <cstdint>

#include "dsp/kernels/ora_baby_kernel.h"
#include "dsp/models/shared/circuit_wah.h"

namespace VL::DSP {

class OraBaby : public CircuitWah<OraBaby, 7> {
 public:
  using CopiedAsImage = OraBaby;
  enum Lane : int { kOmegaLane = 4, kQLane = 5, kFixedQLane = 6 };

 protected:
  bool onInitialize() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;

 private:
  friend class CircuitWah<OraBaby, 7>;
  void updatePedal() noexcept;
  void formCoefficients() noexcept;
  float runFrame(float x) noexcept { return sections_.run(x, ramp_.current); }
  void resetSections() noexcept { sections_.reset(); }

  float k_ = 0.0f;
  OraBabySections sections_;
};

}  // namespace VL::DSP
