#pragma once

// The switch-on attack of the compressors whose ramp carries their attack
// coefficient (the Stomp and Tube compressors): activation puts the fastest
// attack on the attack lane at once, so the first transients after
// switching on are caught, and when the ramp that runs the fade-in lands
// the set attack takes over in one more ramp. Inline; nothing allocates.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"

namespace VL::DSP::compressor {

// Activation: `fastest` on the attack lane now (no ramp), hand-over due.
template <int N>
inline void startWithFastestAttack(ParameterRamp<N>& ramp, int lane, float fastest, bool& settled) noexcept {
  ramp.target[lane] = ramp.current[lane] = fastest;
  ramp.increment[lane] = 0.0f;
  settled = false;
}

// After the model's ramp step (`before` the ramp state before it): when a
// ramp that was moving has landed and the hand-over is due, the set
// `attack` becomes the lane's target. Also a one-block ramp, which goes
// from started straight to finished.
template <int N>
inline void handOverAttack(ParameterRamp<N>& ramp, int32_t before, int lane, float attack, bool& settled) noexcept {
  const bool wasMoving = before != ParameterRamp<N>::kIdle && before != ParameterRamp<N>::kFinished;
  if (settled || !wasMoving || ramp.rampState != ParameterRamp<N>::kFinished) return;
  ramp.setTarget(lane, attack);
  settled = true;
}

}  // namespace VL::DSP::compressor
