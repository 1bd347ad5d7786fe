#pragma once

// An effect whose lifecycle hooks do nothing: the base of the small DSP
// objects that tests give their stand-in components. A test overrides only
// the hooks it observes; a stand-in the process lists should copy declares
// it (VL::DSP::isImageCopyable), as every model does.

#include <cstdint>

#include "dsp/base/effect_base.h"

namespace ampora_test {

class QuietEffect : public VL::DSP::EffectBase {
 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float, int32_t, int32_t) override {}
  void onReset() override {}
  void onActivate(bool) noexcept override {}
  void onDeactivate(bool) noexcept override {}
};

// A quiet effect that scales both channels by one gain: the DSP object of
// stand-in components whose output a test measures.
class GainEffect : public QuietEffect {
 public:
  using CopiedAsImage = GainEffect;

  void setGain(float g) { gain = g; }
  void process(float* const* in, float* const* out, int32_t frames) noexcept {
    for (int32_t i = 0; i < frames; ++i) {
      out[0][i] = in[0][i] * gain;
      out[1][i] = in[1][i] * gain;
    }
  }
  void advanceBypassFade() noexcept { finishFadeOut(); }
  float gain = 1.0f;
};

}  // namespace ampora_test
