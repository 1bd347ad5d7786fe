#pragma once

// The law by which component panels show a level meter: every channel's
// level, as the component's DSP holds it, is shown as its square root
// limited to 1 (applied once: by the panel's meter, or by takePanelMeter
// for a reader that shows the value itself); and the read of the two
// levels of a component's DSP object (the impulse-response components
// clear them as they read, the loop station leaves them). The law is pure
// and callable from any thread; the read runs on the user-interface thread
// and never keeps the audio thread out.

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

// The two levels of a component's DSP object as reads reach it (the live
// copy while it is processed): `first` and `second` (members of Dsp,
// relaxed atomics the audio thread raises) as the DSP holds them, and with
// `clear` each taken with an atomic exchange for 0, so a second read
// without new audio gives 0 and a level the audio thread raises meanwhile
// is kept for the next read. No guard is held: the editor polls about 30
// times a second and the audio thread never skips the component's block
// for it. Without an audio half or DSP object both are 0. Panel meters
// (QLevelMeter::setLevel) take these raw levels and apply the law
// themselves.
template <class Dsp, class Level>
PanelMeterValues takePanelMeterLevels(ComponentAudioBase* audio, Level Dsp::*first, Level Dsp::*second,
                                      bool clear = true) {
  PanelMeterValues levels;
  if (audio == nullptr) return levels;
  VL::DSP::EffectBase* effect = audio->audioDataForRead();
  auto* dsp = effect != nullptr ? static_cast<Dsp*>(audio->dspAddress(effect)) : nullptr;
  if (dsp == nullptr) return levels;
  Level& a = dsp->*first;
  Level& b = dsp->*second;
  levels.first = float(clear ? a.exchange(0.0f) : a.load());
  levels.second = float(clear ? b.exchange(0.0f) : b.load());
  return levels;
}

// The meter operation: the same two levels shown through meterDisplayValue.
template <class Dsp, class Level>
PanelMeterValues takePanelMeter(ComponentAudioBase* audio, Level Dsp::*first, Level Dsp::*second, bool clear = true) {
  PanelMeterValues shown = takePanelMeterLevels(audio, first, second, clear);
  shown.first = meterDisplayValue(shown.first);
  shown.second = meterDisplayValue(shown.second);
  return shown;
}

}  // namespace VL::ORA::COMP
