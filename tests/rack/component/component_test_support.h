#pragma once

// The components of this folder's tests that more than one file uses:
//   KnobDsp     a DSP object whose run state the tests watch;
//   StereoKnob  a component on the stereo wrapper of a model that passes its
//               input through.
// initXml() starts the XML library once per process.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "support/quiet_effect.h"

namespace ampora_test {

inline void initXml() {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
}

// A DSP object whose run state the tests watch: it counts resets, ends a
// fade-out at its next block step and keeps a level.
class KnobDsp : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = KnobDsp;

  void setLevel(float v) { level = v; }
  float getLevel() const { return level; }
  void advanceBypassFade() noexcept { finishFadeOut(); }
  float level = 0.0f;
  int resets = 0;

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float, int32_t, int32_t) override {}
  void onReset() override { ++resets; }
  void onActivate(bool) noexcept override {}
  void onDeactivate(bool) noexcept override {}
};

// Passes its input through: the stereo wrapper's model.
class IdentityModel : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = IdentityModel;

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    for (int c = 0; c < 2; ++c)
      if (inputs[c] != outputs[c]) std::copy(inputs[c], inputs[c] + frames, outputs[c]);
  }
  void advanceBypassFade() noexcept { finishFadeOut(); }
};

class StereoKnobAudio : public VL::ORA::COMP::ComponentAudioStereo<StereoKnobAudio, IdentityModel> {};

class StereoKnob : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return 903001; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<StereoKnobAudio>();
  }
};

}  // namespace ampora_test
