#pragma once

// "Jump" (type 101000): the modified lead head as a rack component. Its DSP
// object is a stereo pair of OraJCMmk2 models (dsp/models/jump.h); it binds
// like "Rezu 800" (LeadHeadAU, rezu_800.h) without "AQ4 Mode": "Pwr",
// "CASSt", then "V1" Preamp, "V2" Master, "B", "M", "T", "Pr" Presence,
// "Pw" Power, "Var" VAC, "Sg" Sag, "Rsp" Response, "Bi" Bias and "Hg"
// Gain Mode (a binary switch). A cabinet behind it hands both models its
// speaker load. Inserted into a rack it brings the matched cabinet (type
// 156000) with "Cab" 9 and the cabinet's factory preset "Jump"
// (ComponentAmp).
//
// Threads: as every audio half (component_audio_base.h); edits of a
// processed component take the rack's hand-off, so the models never run
// with a half-written coefficient set.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/jump.h"
#include "rack/components/rezu_800.h"

namespace VL::ORA::COMP {

class Lead800MK2AU : public LeadHeadAU<Lead800MK2AU, VL::DSP::OraJCMmk2> {
 public:
  // "Pwr" and "CASSt" (the bases), then the twelve controls.
  void initialize() override;
};

class Lead800MK2 : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 101000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Jump"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  Lead800MK2AU* jumpAudio() const { return static_cast<Lead800MK2AU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
