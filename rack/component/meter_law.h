#pragma once

// The law by which component panels show a level meter: every channel's
// level, as the component's DSP holds it, is shown as its square root
// limited to 1; and the panels' meter operation, which reads the two levels
// of a component's DSP object (the impulse-response components clear them
// as they read, the loop station leaves them). The law is pure and callable
// from any thread; the operation runs on the user-interface thread and
// never keeps the audio thread out.

#include <algorithm>
#include <cmath>

#include "rack/component/component_audio_base.h"

namespace VL::ORA::COMP {

// min(sqrt(level), 1): 0.25 shows as 0.5, 1 and more as 1. A level that is
// not a number, or below 0 (no level the DSP produces), shows as 0 rather
// than a NaN the meter would draw as garbage.
inline float meterDisplayValue(float level) noexcept {
  if (!(level > 0.0f)) return 0.0f;
  return std::min(std::sqrt(level), 1.0f);
}

// What a two-channel panel meter shows, in the DSP's order.
struct PanelMeterValues {
  float first = 0.0f;
  float second = 0.0f;
};

// The meter operation: the component's DSP object as reads reach it (the
// live copy while it is processed), its two levels `first` and `second`
// (members of Dsp, relaxed atomics the audio thread raises) shown through
// meterDisplayValue, and with `clear` each taken with an atomic exchange
// for 0, so a second read without new audio shows 0 and a level the audio
// thread raises meanwhile is kept for the next read. No guard is held: the
// editor polls about 30 times a second and the audio thread never skips the
// component's block for it. Without an audio half or DSP object both are 0.
template <class Dsp, class Level>
PanelMeterValues takePanelMeter(ComponentAudioBase* audio, Level Dsp::*first, Level Dsp::*second, bool clear = true) {
  PanelMeterValues shown;
  if (audio == nullptr) return shown;
  VL::DSP::EffectBase* effect = audio->audioDataForRead();
  auto* dsp = effect != nullptr ? static_cast<Dsp*>(audio->dspAddress(effect)) : nullptr;
  if (dsp == nullptr) return shown;
  Level& a = dsp->*first;
  Level& b = dsp->*second;
  shown.first = meterDisplayValue(float(clear ? a.exchange(0.0f) : a.load()));
  shown.second = meterDisplayValue(float(clear ? b.exchange(0.0f) : b.load()));
  return shown;
}

}  // namespace VL::ORA::COMP
