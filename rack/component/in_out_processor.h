#pragma once

// The rack's hidden input/output component ("Rack", type 100): its audio
// object carries the header parameters ("LC", "RC" input channels, "G"
// gate, "L" limiter, "VBP" host bypass) and its DSP object is the rack's
// input and output stage. The audio rack calls the input stage first in
// every section of a block (host input into the rack's pairs, mix pair
// cleared) and the output stage last (signal plus mix into the host output,
// peaks measured).
//
// The gate and the limiter switches are stored here; their DSP belongs to
// the amp and effect models and is not part of this stage yet.

#include <atomic>
#include <cstdint>
#include <memory>

#include "dsp/base/effect_base.h"
#include "dsp/base/relaxed_atomic.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::COMP {

// Two channel buffers of the rack (one internal block each).
struct StereoPair {
  float* left = nullptr;
  float* right = nullptr;
};

}  // namespace VL::ORA::COMP

namespace VL::ORA::AUDIO {

// The stage is the input/output component's DSP object. The audio rack
// runs it itself, outside the process lists (the component declares no
// callbacks), on the component's own object: its switches are relaxed
// atomics that the editing side and the audio thread both write.
class alignas(64) InOutProcessor : public VL::DSP::EffectBase {
 public:
  // The rack's three pairs (signal, mix, side-chain).
  void setBuffers(const VL::ORA::COMP::StereoPair& main, const VL::ORA::COMP::StereoPair& mix,
                  const VL::ORA::COMP::StereoPair& sideChain) {
    main_ = main;
    mix_ = mix;
    sideChain_ = sideChain;
  }

  // Audio thread: `frames` frames of the slice from `offset`: main left to
  // the signal's left, main right (or left again for a mono input) to its
  // right; the same for the side-chain; a missing input writes zeros. The
  // mix pair is cleared.
  void processInput(const VL::ORA::COMP::AudioSystemData& slice, int32_t offset, int32_t frames) noexcept;
  // Audio thread: signal + mix into the host outputs at `offset` (two or
  // more channels: left and right into the first two; one channel: left),
  // skipping disconnected and null channels; returns the peaks of the
  // written left and right channels.
  void processOutput(const VL::ORA::COMP::AudioSystemData& slice, int32_t offset, int32_t frames,
                     float peaks[2]) noexcept;

  // The header switches' setters (their adaptors call them); the flags are
  // atomics the audio thread reads outside the callbacks.
  void setVst3Bypass(bool on) { vst3Bypass.store(on); }
  void setLeftChannelOn(bool on) { leftChannelOn.store(on); }
  void setRightChannelOn(bool on) { rightChannelOn.store(on); }
  void setGateOn(bool on) { gateOn.store(on); }
  void setLimiterOn(bool on) { limiterOn.store(on); }

  VL::DSP::RelaxedAtomic<bool> vst3Bypass{false};
  VL::DSP::RelaxedAtomic<bool> leftChannelOn{true};
  VL::DSP::RelaxedAtomic<bool> rightChannelOn{true};
  VL::DSP::RelaxedAtomic<bool> gateOn{true};
  VL::DSP::RelaxedAtomic<bool> limiterOn{true};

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

 private:
  VL::ORA::COMP::StereoPair main_;
  VL::ORA::COMP::StereoPair mix_;
  VL::ORA::COMP::StereoPair sideChain_;
};

}  // namespace VL::ORA::AUDIO

namespace VL::ORA::COMP {

class InOutProcessorCompAU : public ComponentAudio<InOutProcessorCompAU, VL::ORA::AUDIO::InOutProcessor> {
 public:
  void initialize() override;
  // The stage the audio rack runs (the component's own object).
  VL::ORA::AUDIO::InOutProcessor& processor() { return ownDsp(); }
  // The "VBP" parameter's value as the audio thread sees it.
  bool isVst3Bypassed() const { return ownDsp().vst3Bypass.load(); }

 private:
  template <auto setter>
  using Switch = EffectValueChangeAdaptor<bool, VL::ORA::AUDIO::InOutProcessor, setter>;

  Switch<&VL::ORA::AUDIO::InOutProcessor::setGateOn> gateAdaptor_;
  Switch<&VL::ORA::AUDIO::InOutProcessor::setLimiterOn> limiterAdaptor_;
  Switch<&VL::ORA::AUDIO::InOutProcessor::setLeftChannelOn> leftChannelAdaptor_;
  Switch<&VL::ORA::AUDIO::InOutProcessor::setRightChannelOn> rightChannelAdaptor_;
  Switch<&VL::ORA::AUDIO::InOutProcessor::setVst3Bypass> bypassAdaptor_;
};

class InOutProcessorComp : public Component {
 public:
  static constexpr uint32_t kTypeId = 100;
  InOutProcessorComp();
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Rack"; }
  bool isFix() const override { return true; }
  // Hidden: its "visible" is stored as "false" whatever the flag holds.
  bool isVisible() const override { return false; }
  bool hasOnOffSwitch() const override { return false; }
  bool placementFlagA() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  InOutProcessorCompAU* inOutAudio() const { return static_cast<InOutProcessorCompAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

}  // namespace VL::ORA::COMP
