#pragma once

// What the bindings of the LFO models (their Model owns an LfoRateControl
// or an LFOHelper reached through lfo(), and has a static configureLfo)
// share about their Rate control:
// - its text: the model's note value while synced, else its free rate
//   "%3.2f Hz"; without a component, the free rate of a helper configured
//   like the model's;
// - the syncToTempo hook: the rate parameter's current value applied to
//   the model again, so that a synced rate keeps its note value at the
//   current tempo after a chunk was read and after every rebuild.

#include <string>

#include "dsp/base/sync_helper.h"
#include "rack/component/component.h"
#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/component/value_texts.h"

namespace VL::ORA::COMP {

template <class AU>
typename AU::Model* modelForEdit(AU& audio, VL::ORA::DB::RackAccessLock& lock) {
  return static_cast<typename AU::Model*>(audio.dspAddress(audio.audioDataForEdit(lock)));
}

template <class AU>
void lfoRateValueText(float n, std::string& out, Component* owner) {
  auto* audio = owner != nullptr ? dynamic_cast<AU*>(owner->audio()) : nullptr;
  if (audio != nullptr) {
    VL::ORA::DB::RackAccessLock lock;
    if (auto* model = modelForEdit(*audio, lock)) {
      out = noteValueText(model->lfo(), n);
      return;
    }
  }
  VL::DSP::LFOHelper lfo;
  AU::Model::configureLfo(lfo);
  out = noteValueText(lfo, n);
}

template <class AU>
void reapplyLfoRate(AU& audio, const char* rateId) {
  ParameterBase* rate = audio.findParameter(rateId);
  if (rate == nullptr) return;
  const float position = rate->asFloat();
  VL::ORA::DB::RackAccessLock lock;
  if (auto* model = modelForEdit(audio, lock)) model->setParamRate(position);
}

}  // namespace VL::ORA::COMP
