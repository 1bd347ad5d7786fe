#pragma once

// "Cindral" (type 96000): the signature four-mode high-gain head as a rack
// component. Its DSP object is a stereo pair of OraRectifierSignature
// models (dsp/models/rectifier_signature.h); the controls reach both models
// through their setters, the "Stereo" switch ("CASSt") switches the pair
// between the mono sum and one model per side. Inserted into a rack it
// brings the matched cabinet (type 156000) with "Cab" 12 and the cabinet's
// factory preset "Torchvex" (ComponentAmp); the cabinet hands both models
// its loudspeaker load.
//
// Parameters, after "Pwr" and "CASSt": "Mast" Master, "Gn" Gain, "Bs"
// Bass, "Mid", "Trb" Treble, "Prs" Presence, "Var" VAC, "Sg" Sag, "Rsp"
// Response, "M" Mode (0..3, shown "0" to "3"), "Bias", "Hz" Power (mains
// frequency, 60 Hz as value and initial value). Knobs are normalised 0..1
// (0.5 when new); "Master" and "Gain" show 11.00 at the top. There is no
// older state to convert: the four-mode head's old switch ids ("Cl" and
// the others) name no parameter here and are skipped.
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/rectifier_signature.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"
#include "rack/components/rectifier_head.h"

namespace VL::ORA::COMP {

class RectifierSignatureAU : public RectifierHeadAU<RectifierSignatureAU, VL::DSP::OraRectifierSignature> {
 public:
  // "Pwr" and "CASSt" (the bases), then the twelve controls.
  void initialize() override;
};

class RectifierSignature : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 96000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Cindral"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  RectifierSignatureAU* signatureAudio() const { return static_cast<RectifierSignatureAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
