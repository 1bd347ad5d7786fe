#pragma once

// configureParameters' immediate set: parameter `id` takes `value` as its
// value and as its default (nothing when there is no such parameter).

#include "rack/component/component_audio_base.h"

namespace VL::ORA::COMP {

template <class T>
void setInitialValue(ComponentAudioBase& audio, const char* id, T value) {
  if (ParameterBase* p = audio.findParameter(id)) {
    p->setDefaultValue(value);
    p->setValue(value);
  }
}

}  // namespace VL::ORA::COMP
