#pragma once

// An audio object that owns a gain ramp another fixed component of the rack
// applies to its own signal (the preset volume's tape-deck gain, which the
// first tape deck multiplies in; the side-chain input's gain, which the
// second deck multiplies in).
//
// The owner steps the ramp in its DSP object and publishes it to a
// VL::DSP::GainRampLink that lives in the audio object, outside every image
// of the DSP object, so the link stays valid across process-list builds. A
// reader asks the owner's audio object for the link when it enters a
// processing list and keeps the pointer in its DSP image; no link means
// gain 1.
//
// User-interface thread; the link itself is read on the audio thread.

#include <cstdint>

#include "dsp/base/gain_ramp_link.h"

namespace VL::ORA::COMP {

class GainLinkSource {
 public:
  // The link the component of type `readerType` applies; null when this
  // owner publishes none for that reader.
  virtual const VL::DSP::GainRampLink* gainLink(uint32_t readerType) const = 0;

 protected:
  ~GainLinkSource() = default;
};

}  // namespace VL::ORA::COMP
