#include "dsp/base/effect_base.h"

namespace VL::DSP {

bool EffectBase::initialize() {
  if (initState_ != Uninitialised) return false;
  initState_ = Initialised;
  state_ = Off;
  sampleRate_ = 1.0f;
  blockSize_ = 1;
  bool result = false;
  try {
    result = onInitialize();
  } catch (...) {
    // A failed allocation: the effect reports failure; release() frees what
    // was built before the failure.
    result = false;
  }
  onDeactivate(false);
  return result;
}

void EffectBase::release() {
  if (initState_ == Uninitialised) return;
  initState_ = Uninitialised;
  onRelease();
}

void EffectBase::prepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  initState_ = Prepared;
  rateDivisor_ = rateDivisor;
  // Unordered comparisons (a NaN) count as no change.
  const bool rateChanged = sampleRate < sampleRate_ || sampleRate > sampleRate_;
  if (rateChanged || blockSize != blockSize_) {
    if (rateChanged) sampleRate_ = sampleRate;
    blockSize_ = blockSize;
    onPrepare(sampleRate_, blockSize, rateDivisor);
  }
  onReset();
}

void EffectBase::activate(bool fade) {
  if (state_ == Active) return;
  state_ = Active;
  onActivate(fade);
}

void EffectBase::deactivate(bool fade) {
  switch (state_) {
    case Active:
      state_ = fade ? FadingOut : Off;
      onDeactivate(fade);
      break;
    case FadingOut:
      if (!fade) {
        state_ = Off;
        onDeactivate(false);
      }
      break;
    case Off:
      break;
  }
}

}  // namespace VL::DSP
