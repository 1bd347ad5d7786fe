#pragma once

// An effect whose lifecycle hooks do nothing: the base of the small DSP
// objects that tests give their stand-in components. A test overrides only
// the hooks it observes.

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

}  // namespace ampora_test
