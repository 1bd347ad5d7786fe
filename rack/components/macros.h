#pragma once

// The rack's macro controls ("Macros", type 153000): a fixed header
// component without audio processing that gives each of the sixteen macro
// knobs a rack parameter, "MCR1".."MCR16" ("Control 1".."Control 16"), so
// that the panel, host automation (host indices 0-15) and presets move them,
// and that stores with the rack the button mode of each macro and how many
// macros are shown and act ("num-macrocontrols", 0..16, 8 by default).
//
// The knobs drive their assigned parameters through the rack's macro
// controls once those exist; until then a knob remembers its value. A
// macro's button mode is its parameter's "binary" flag.
//
// Threads: everything on the editing side except knob values that host
// automation writes (atomics in the adaptors). The DSP object is never
// active.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "dsp/base/effect_base.h"
#include "presets/container/item_format.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// Never active: activate leaves it off, deactivate ends a fade at once.
class alignas(64) MacrosAUData : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = MacrosAUData;

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override {
    (void)sampleRate;
    (void)blockSize;
    (void)rateDivisor;
  }
  void onReset() override {}
  void onActivate(bool fade) noexcept override {
    (void)fade;
    deactivate(false);
  }
  void onDeactivate(bool fade) noexcept override {
    (void)fade;
    finishFadeOut();
  }
};

class MacrosAU : public ComponentAudio<MacrosAU, MacrosAUData, 3> {
 public:
  static constexpr int32_t kMacroCount = 16;
  static constexpr int32_t kDefaultShown = 8;

  // "Pwr" (not offered to the host: indices 0-15 are the sixteen knobs),
  // then "MCR1".."MCR16" at 0.5; then 8 macros shown.
  void initialize() override;
  // The fixed numbering, and the knobs offered to the host.
  void initializeDsp() override;
  void reapplyParameters() override {}

  int32_t numMacroControls() const { return numMacroControls_.load(std::memory_order_relaxed); }
  // Limited to 0..16.
  void setNumMacroControls(int32_t n);

  // The base state, then "macros-audio" with "num-macrocontrols" beside it.
  // A missing element or attribute, or a text that is not a number, gives 8.
  void readXml(const VL::GP::XmlNode& componentElement) override;
  void writeXml(VL::GP::XmlNode& componentElement) const override;

  // The count "num-macrocontrols" holds: its signed number limited to
  // 0..16, or 8 when the text is not a number.
  static int32_t parseCount(const std::string& text);

 private:
  using KnobAdaptor = CachedValueAdaptor<float>;
  KnobAdaptor knobs_[kMacroCount];
  std::atomic<int32_t> numMacroControls_{0};
};

class Macros : public Component {
 public:
  static constexpr uint32_t kTypeId = 153000;

  Macros() { setViewMode(1); }
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Macros"; }
  bool isFix() const override { return true; }
  bool placementFlagA() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
  // The DSP object never runs, so its run state says nothing: the macros
  // are off while their power switch is off or they are suspended. The
  // logical controller events they own as modulation sources follow this.
  // Any thread (the modulation pass asks on the audio thread).
  bool isOff() const override;

  // The knob "MCR<index + 1>", or null.
  ParameterBase* macroParameter(uint32_t index) const;
  // The macro is in button mode (its knob is a switch).
  bool hasRackMacro(uint32_t index) const;
  // Mode 1: button mode, the knob snapped to 0 or 1; any other: knob mode.
  void setRackMacroMode(uint32_t index, uint32_t mode);

  // The base state, then "macros" with "controllermode0".."controllermode15".
  VL::GP::XmlNode writeXml(VL::GP::XmlNode& parent) const override;
  void readXml(const VL::GP::XmlNode& element) override;
  // A rack preset's macros part (the component element of its "complete"
  // element): read as the state, keeping the component's visibility and
  // view mode.
  void readPresetPartXml(const VL::GP::XmlNode& element) override;

  // The controller assignments of the rack preset loaded last (empty after
  // one without any), for the macros' panel. Editing side.
  void setPresetAssignments(VL::SOUND::ControllerAssignmentList assignments) {
    presetAssignments_ = std::move(assignments);
  }
  const VL::SOUND::ControllerAssignmentList& presetAssignments() const { return presetAssignments_; }

 private:
  VL::SOUND::ControllerAssignmentList presetAssignments_;
};

}  // namespace VL::ORA::COMP
