#pragma once

// The rack's hidden amplitude analyser ("AmpAnalyser", type 66000): it gives
// the modulation system two trigger sources, "Input Trigger" ("IT") for the
// rack's main input and "SideChain Input Trigger" ("SIT") for the side-chain
// input. The detectors are not part of it yet: both sources are registered
// and stay at 0. It has no parameters, no power switch and no panel, and
// leaves the signal as it is.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/base/effect_base.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"

namespace VL::ORA::COMP {

class alignas(64) AmpAnalyserAudioData : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = AmpAnalyserAudioData;

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override {
    (void)sampleRate;
    (void)blockSize;
    (void)rateDivisor;
  }
  void onReset() override {}
  void onActivate(bool fade) noexcept override { (void)fade; }
  void onDeactivate(bool fade) noexcept override { (void)fade; }
};

class AmpAnalyserAU : public ComponentAudio<AmpAnalyserAU, AmpAnalyserAudioData, 2> {
 public:
  // Names the two sources: "Input Trigger" ("IT"), then "SideChain Input
  // Trigger" ("SIT").
  void initializeMore() override;

 private:
  ModulationSource main_;
  ModulationSource sideChain_;
};

class AmpAnalyser : public Component {
 public:
  static constexpr uint32_t kTypeId = 66000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "AmpAnalyser"; }
  bool isFix() const override { return true; }
  bool hasOnOffSwitch() const override { return false; }
  bool placementFlagA() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
