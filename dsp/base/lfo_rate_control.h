#pragma once

// The Rate control of an LFO model: the LFO helper with the control
// position it was last given. The position is applied again when the
// sample rate changes (prepare), so the rate in Hz stays, and whenever a
// rate from elsewhere (a tempo-derived rate, the sync switch) moves it.
// Positions are clamped to 0..1, NaN is ignored; tempo that is not finite
// or not above 0 and song positions that are not finite never reach the
// helper. Plain values only: a model holding one stays image-copyable.

#include <algorithm>
#include <cmath>

#include "dsp/base/lfo_lamp.h"
#include "dsp/base/sync_helper.h"

namespace VL::DSP {

class LfoRateControl {
 public:
  void setPosition(float x) noexcept {
    if (std::isnan(x)) return;
    lfo_.setControlPosition(double(std::clamp(x, 0.0f, 1.0f)));
    position_ = float(lfo_.controlPosition());
  }
  void setRateHz(double hz) noexcept {
    if (!(hz > 0.0) || !std::isfinite(hz)) return;
    lfo_.setRate(hz);
    position_ = float(lfo_.controlPosition());
  }
  void setSynced(bool on) noexcept {
    lfo_.setSynced(on);
    position_ = float(lfo_.controlPosition());
  }
  void tempoChanged(double bpm) noexcept {
    if (bpm > 0.0 && std::isfinite(bpm)) lfo_.tempoChanged(bpm);
  }
  void positionChanged(double quarterNotes, bool playing) noexcept {
    if (std::isfinite(quarterNotes)) lfo_.positionChanged(quarterNotes, playing);
  }
  // A new sample rate: the helper keeps its increment, so the stored
  // position is applied again.
  void prepare(double sampleRate) noexcept {
    lfo_.setSampleRate(sampleRate);
    lfo_.setControlPosition(double(position_));
  }

  float position() const noexcept { return position_; }
  double rateHz() const noexcept { return lfo_.rate(); }
  // The shared lamp law at the LFO's value shifted by `offset` (wrapped
  // into [-1, 1)).
  float lamp(bool running, double offset = 0.0) const noexcept {
    double v = lfo_.value() + offset;
    while (v >= 1.0) v -= 2.0;
    while (v < -1.0) v += 2.0;
    return lfoLamp(running, v, lfo_.rate());
  }
  LFOHelper& lfo() noexcept { return lfo_; }
  const LFOHelper& lfo() const noexcept { return lfo_; }

 private:
  LFOHelper lfo_;
  float position_ = 0.5f;
};

}  // namespace VL::DSP
