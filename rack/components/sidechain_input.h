#pragma once

// The rack's fixed, hidden side-chain input ("Sidechain Input", type
// 141000). It conditions the rack's side-chain pair in place (replace it by
// the main input, take one channel for both, band-limit, level) and can add
// it to the rack's mix pair to be heard ("Listen"); while listening, the
// second tape deck scales the main signal by this component's listen gain
// (ramp B), which it reads through listenMainGain().
//
// The running DSP state always works with its prepared settings: its
// setters take values only while it is prepared, so at run time the
// side-chain passes at unity, nothing reaches the mix pair and the listen
// gain is 1. The ten parameters still exist, are saved in the rack's
// "preset-part" and restored from it; none of them is automatable.
//
// Threads: parameters and state on the editing side; process and the block
// step on the audio thread (never allocating, locking or throwing). The
// listen gain is published to a GainRampLink held by the audio half, outside
// the DSP image, after every processed block and every block step.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/base/effect_base.h"
#include "dsp/base/gain_ramp_link.h"
#include "dsp/base/parameter_ramp.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/value_converter.h"
#include "rack/components/gain_link_source.h"

namespace VL::ORA::COMP {

class alignas(64) SidechainInputComponentAudioData : public VL::DSP::EffectBase {
 public:
  // Its listen link is its owner's.
  using CopiedAsImage = SidechainInputComponentAudioData;

  SidechainInputComponentAudioData();

  // Setters (each does nothing while the settings are locked).
  void setParamVolume(float v) noexcept;
  void setParamExternalInput(bool on) noexcept;
  void setParamListen(bool on) noexcept;
  void setParamMute(bool on) noexcept;
  void setParamLeftInput(bool on) noexcept;
  void setParamRightInput(bool on) noexcept;
  void setParamFilter1Cutoff(float x) noexcept;
  void setParamFilter2Cutoff(float x) noexcept;
  void setParamFilter(bool on) noexcept;
  void setParamLockBW(bool on) noexcept;
  float getParamFilter1Cutoff() const noexcept { return cutoff1; }
  float getParamFilter2Cutoff() const noexcept { return cutoff2; }

  // The link the listen gain (ramp B, lane 0) is published to; null: none.
  void attachListenLink(VL::DSP::GainRampLink* link) noexcept;

  // Audio thread: channels 0-1 the chain's pair, 2-3 the side-chain pair,
  // 4-5 the mix pair (the listen bus; null slots: none).
  void process(float* const* channels, int32_t frames) noexcept;
  // Audio thread, once per block: both ramps, then the listen gain.
  void endOfBlock() noexcept;

  float volume = 0.0f;
  bool externalInput = true;
  bool listen = false;
  bool mute = false;
  bool leftInput = false;
  bool rightInput = false;
  float cutoff1 = 0.0f;
  float cutoff2 = 1.0f;
  bool filterOn = false;
  bool lockBandwidth = false;
  float maximum[2] = {0.0f, 0.0f};
  float cutoffHz[2] = {20.0f, 20000.0f};
  float lowerCutoff = 0.0f;
  float higherCutoff = 1.0f;
  bool ordered = true;
  // Lanes: side-chain left and right gain, listen left and right gain.
  VL::DSP::ParameterRamp<4> rampA;
  // Lane 0: the main signal's gain while listening.
  VL::DSP::ParameterRamp<4> rampB;
  // b0, b1, b2, a1, a2, then per stage and channel the two states.
  float lowPass[5] = {};
  float lowPassState[2][2][2] = {};
  float highPass[5] = {};
  float highPassState[2][2][2] = {};
  bool settingsLocked = true;

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  void updateVolumeTargets() noexcept;
  void updateFilters() noexcept;
  void publishListenGain() noexcept;

  VL::DSP::GainRampLink* listenLink_ = nullptr;
};

class SidechainInputComponentAU : public ComponentAudio<SidechainInputComponentAU, SidechainInputComponentAudioData, 2>,
                                  public GainLinkSource {
 public:
  SidechainInputComponentAU();
  // The ten parameters, none automatable.
  void initialize() override;
  void configureParameters() override;

  // Six slots: the chain's pair, the side-chain pair, the mix pair.
  int32_t requestExtraBuffers(BufferBindingMap& map) override;
  BufferBinding* buffers(BufferBindingMap& map) override;

  // The main signal's gain while listening, as the second tape deck applies
  // it (1 at the prepared settings). Lives as long as this audio half.
  VL::DSP::GainRampLink* listenMainGain() { return &listenLink_; }
  // The second tape deck (70000) reads the listen gain; no other reader.
  const VL::DSP::GainRampLink* gainLink(uint32_t readerType) const override {
    return readerType == 70000 ? &listenLink_ : nullptr;
  }

 private:
  using Data = SidechainInputComponentAudioData;
  EffectValueChangeAdaptor<float, Data, &Data::setParamVolume> volume_;
  EffectValueChangeAdaptor<bool, Data, &Data::setParamExternalInput> external_;
  EffectValueChangeAdaptor<bool, Data, &Data::setParamListen> listen_;
  EffectValueChangeAdaptor<bool, Data, &Data::setParamMute> mute_;
  EffectValueChangeAdaptor<bool, Data, &Data::setParamLeftInput> left_;
  EffectValueChangeAdaptor<bool, Data, &Data::setParamRightInput> right_;
  EffectValueChangeAdaptorDouble<float, Data, &Data::setParamFilter1Cutoff, &Data::getParamFilter1Cutoff> cutoff1_;
  EffectValueChangeAdaptorDouble<float, Data, &Data::setParamFilter2Cutoff, &Data::getParamFilter2Cutoff> cutoff2_;
  EffectValueChangeAdaptor<bool, Data, &Data::setParamFilter> filter_;
  EffectValueChangeAdaptor<bool, Data, &Data::setParamLockBW> lockBandwidth_;
  VL::DSP::GainRampLink listenLink_;
};

class SidechainInputComponent : public Component {
 public:
  static constexpr uint32_t kTypeId = 141000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Sidechain Input"; }
  bool isFix() const override { return true; }
  bool hasOnOffSwitch() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return false; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;

  // "sidechain-input-preset-part" inside the rack's "preset-part".
  void readPresetPartXml(const VL::GP::XmlNode& element) override;
  void writePresetPartXml(VL::GP::XmlNode& element) const override;
};

}  // namespace VL::ORA::COMP
