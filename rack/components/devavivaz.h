#pragma once

// "Devavivaz" (type 16000): the four-mode high-gain head as a rack
// component. Its DSP object is a stereo pair of OraRectifier models
// (dsp/models/rectifier.h); the controls reach both models through their
// setters, the "Stereo" switch ("CASSt") switches the pair between the
// mono sum and one model per side. Inserted into a rack it brings the
// matched cabinet (type 156000) with "Cab" 4 and the cabinet's factory
// preset "Devavivaz" (ComponentAmp); the cabinet hands both models its
// loudspeaker load.
//
// Parameters, after "Pwr" and "CASSt": "Mast" Master, "Gn" Gain, "Bs"
// Bass, "Mid", "Trb" Treble, "Prs" Presence, "Var" VAC, "Sg" Sag, "Rsp"
// Response, "M" Mode (0..3, shown "0" to "3"), "Bias", "Hz" Power (mains
// frequency, 60 Hz as value and initial value). Knobs are normalised 0..1
// (0.5 when new); "Master" and "Gain" show 11.00 at the top.
//
// Earlier versions' state converts: a "Gn" stored without the converter's
// version (every read starts at version 1) was on the older gain scale and
// is multiplied by 1/1.37; the four old mode switches "Cl", "Rw", "Vn",
// "Md" that are on set "Mode" to 3, 2, 1, 0 (XML and chunks).
//
// Threads: as every audio half (component_audio_base.h).

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/models/rectifier.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/component/value_texts.h"
#include "rack/component/versioned_stream_converter.h"
#include "rack/components/component_amp.h"
#include "rack/components/rectifier_head.h"

namespace VL::ORA::COMP {

// "Gn" stored on the older scale (version 1: a stored form without the
// converter's element or block) is moved to the current one, x 0.729927
// (1 / 1.37); version 2 is taken as it is.
class RectifierGainStreamConverter : public VersionedStreamConverter<float> {
 public:
  static constexpr float kOlderScale = 0.729927f;
  RectifierGainStreamConverter() : VersionedStreamConverter<float>("rectifier-gain-stream-converter", 2, true) {}
  float fromStored(const float& v) const override { return version() == 1 ? v * kOlderScale : v; }
  // Versions 1 and 2 only: a value stored under any other leaves "Gn" as
  // it was.
  bool acceptsStoredForm() const override { return version() == 1 || version() == 2; }
};

class RectifierAU : public RectifierHeadAU<RectifierAU, VL::DSP::OraRectifier> {
 public:
  // "Pwr" and "CASSt" (the bases), then the twelve controls.
  void initialize() override;
};

class Rectifier : public ComponentAmp {
 public:
  static constexpr uint32_t kTypeId = 16000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Devavivaz"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  RectifierAU* rectifierAudio() const { return static_cast<RectifierAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
