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

#include "rack/component/audio_system_data.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/process_list.h"
#include "rack/component/value_converter.h"

namespace VL::ORA::AUDIO {

class InOutProcessor {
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
  void setVst3Bypass(bool on) { vst3Bypass.store(on, std::memory_order_relaxed); }
  void setLeftChannelOn(bool on) { leftChannelOn.store(on, std::memory_order_relaxed); }
  void setRightChannelOn(bool on) { rightChannelOn.store(on, std::memory_order_relaxed); }
  void setGateOn(bool on) { gateOn.store(on, std::memory_order_relaxed); }
  void setLimiterOn(bool on) { limiterOn.store(on, std::memory_order_relaxed); }

  std::atomic<bool> vst3Bypass{false};
  std::atomic<bool> leftChannelOn{true};
  std::atomic<bool> rightChannelOn{true};
  std::atomic<bool> gateOn{true};
  std::atomic<bool> limiterOn{true};

 private:
  VL::ORA::COMP::StereoPair main_;
  VL::ORA::COMP::StereoPair mix_;
  VL::ORA::COMP::StereoPair sideChain_;
};

}  // namespace VL::ORA::AUDIO

namespace VL::ORA::COMP {

class InOutProcessorCompAU : public ComponentAudioBase {
 public:
  void initialize() override;
  void* dspData() override { return &processor_; }
  VL::ORA::AUDIO::InOutProcessor& processor() { return processor_; }
  // The "VBP" parameter's value as the audio thread sees it.
  bool isVst3Bypassed() const { return processor_.vst3Bypass.load(std::memory_order_relaxed); }

 private:
  template <auto setter>
  using Switch = EffectValueChangeAdaptor<bool, VL::ORA::AUDIO::InOutProcessor, setter>;

  VL::ORA::AUDIO::InOutProcessor processor_;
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
  bool isFixedComponent() const override { return true; }
  InOutProcessorCompAU* inOutAudio() const { return static_cast<InOutProcessorCompAU*>(audio()); }

 protected:
  std::unique_ptr<ComponentAudioBase> createAudio() override;
};

}  // namespace VL::ORA::COMP
