#pragma once

// The rack's global effects ("Global FX", type 99000): a fixed, hidden
// container whose children form the rack's second chain, run after the main
// chain on the same buffers (`Rack::globalEffectsComponents` answers them;
// the audio rack builds its second list from them). Its one parameter of
// its own is the power switch "Pwr", which the host reaches under number
// 383; its children are offered to the host like components directly in the
// rack.
//
// An empty Global FX is never active: `isOff` answers true while it holds
// no component, whatever its switch says, and `isActive` (what the rack
// header shows) is "holds a component and its own DSP object runs". The
// switch carries the children with it: off switches every child off, on
// switches on again the children whose own switch is on.
//
// The audio half processes nothing (no callbacks); its DSP object only has
// the off / fading / active states the switch drives. Automation is always
// on, also after a state that stored it off.
//
// Threads: editing side only; the audio thread sees the children through the
// second list alone.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/base/effect_base.h"
#include "rack/component/component_audio.h"
#include "rack/component/containers/component_container.h"

namespace VL::ORA::COMP {

// A container's DSP object: no work, only the state machine.
class alignas(64) ComponentContainerAudioData : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = ComponentContainerAudioData;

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
  void onDeactivate(bool fade) noexcept override {
    (void)fade;
    finishFadeOut();
  }
};

class GlobalFxAudio : public ComponentAudio<GlobalFxAudio, ComponentContainerAudioData, 3> {
 public:
  // The common start, then automation on (a fixed component starts
  // without it).
  void initializeDsp() override;
  // The common "component-audio" state, then automation on again whatever
  // the stored "enable-automation" said.
  void readXml(const VL::GP::XmlNode& componentElement) override;
  void reapplyParameters() override {}
  // The own DSP object, then every direct child in list order (on: only
  // the children whose own switch is on).
  void switchOff(bool fade) override;
  void applyPower(bool fade) override;
};

class GlobalFx : public ComponentContainer {
 public:
  static constexpr uint32_t kTypeId = kGlobalFxType;

  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Global FX"; }
  bool isFix() const override { return true; }
  bool placementFlagB() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
  // The container's state, then the host-automation numbers of the
  // components inside it (384 and above, "host-automationdb"): they are
  // the Global FX's, so they come back with its state, while the rack's
  // own document keeps the numbers below (383, its own switch, among
  // them). Reading restores them after the content; a state without them
  // changes no number.
  VL::GP::XmlNode writeXml(VL::GP::XmlNode& parent) const override;
  void readXml(const VL::GP::XmlNode& element) override;

  // It has "Pwr" (the container's answer would wait for an audio half that
  // already has one, so none would be made).
  bool hasOnOffSwitch() const override { return true; }
  // Empty, or its own DSP object does not run.
  bool isOff() const override;
  // Holds a component and its own DSP object runs (the header's light).
  bool isActive() const { return !isOff(); }
  // The child list's changes since the rack last took the count.
  int32_t changeCount() const { return changeCount_; }
  // The count, set back to 0.
  int32_t takeChangeCount();

  void changed() override;

 private:
  int32_t changeCount_ = 0;
};

}  // namespace VL::ORA::COMP
