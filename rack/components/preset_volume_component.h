#pragma once

// "Preset Volume" (type 55000): the rack's hidden output level stage, one
// per rack, at the end of the rack's chain. Its DSP object is the preset
// volume model (preset level, dry/wet mix with the dry copy the first tape
// deck makes near the rack's start, "Pre Rack Mixing", level learning and
// the panel's meters). Its settings travel with rack presets as the preset
// part "audio-out-preset-part".
//
// Buses: the audio object publishes the two-channel bus 55000 (buffers of
// the process list), into which the first tape deck copies the signal at
// its place; its process callback receives four slots: the rack's signal
// pair (processed in place), then the bus (the dry pair).
//
// Tape-deck gain: the stage steps it and publishes it to the GainRampLink
// this audio object holds (outside the DSP image); the first tape deck
// applies it (GainLinkSource, reader type 69000).
//
// Threads: user-interface thread for the model, the parameters and the
// preset part; the model's process and ramp step (the model's advanceBlock)
// on the audio thread, never allocating or blocking.

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/base/gain_ramp_link.h"
#include "dsp/models/preset_volume.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/components/gain_link_source.h"

namespace VL::ORA::COMP {

class alignas(64) PresetVolumeComponentAudioData : public VL::DSP::PresetVolume {
 public:
  using CopiedAsImage = PresetVolumeComponentAudioData;
};

static_assert(VL::DSP::isImageCopyable<PresetVolumeComponentAudioData>,
              "the process lists copy the preset volume as an image");

// Value texts. "PV": 40 x - 20 as "%2.0f dB" (a "+" above 0.5): "-20 dB",
// " 0 dB", "+20 dB". The faders ("DV", "WV"): the fader law in decibels as
// "%+5.1fdB", "-Inf dB" below 1e-5. "MX": 100 x as "%4.1f %".
void presetVolumeText(float normalizedValue, std::string& out, Component* owner);
void faderText(float normalizedValue, std::string& out, Component* owner);
void mixText(float normalizedValue, std::string& out, Component* owner);

class PresetVolumeComponentAU : public ComponentAudio<PresetVolumeComponentAU, PresetVolumeComponentAudioData, 2>,
                                public GainLinkSource {
 public:
  using Dsp = PresetVolumeComponentAudioData;
  static constexpr int32_t kBusId = 55000;
  static constexpr uint32_t kTapeDeckType = 69000;

  PresetVolumeComponentAU();
  ~PresetVolumeComponentAU() override;

  // "Pwr", then "PV", "DV", "WV", "MX", "PX", "LV".
  void initialize() override;
  // "PV" 0.5, "DV" 1, "WV" 1, "MX" 1, "PX" off (values and defaults).
  void configureParameters() override;

  // Port 0: the bus 55000 (two buffers of the list); port 1: the four
  // slots of the process callback, filled from the main pair and port 0.
  int32_t requestExtraBuffers(BufferBindingMap& map) override;
  BufferBinding* buffers(BufferBindingMap& map) override;

  const VL::DSP::GainRampLink* gainLink(uint32_t readerType) const override {
    return readerType == kTapeDeckType ? &tapeDeckLink_ : nullptr;
  }

  // The panel's meters (six values, PresetVolume::takeMeterPeaks) through
  // the edit access; false (and zeros) when the audio thread holds it.
  bool takeMeterPeaks(float peaks[6]);

 private:
  template <class T, auto setter, auto getter>
  using Forward = EffectValueChangeAdaptorDouble<T, Dsp, setter, getter>;

  Forward<float, &Dsp::setParamPresetVolume, &Dsp::getPresetVolume> volumeAdaptor_;
  Forward<float, &Dsp::setParamDryVolume, &Dsp::getDryVolume> dryAdaptor_;
  Forward<float, &Dsp::setParamWetVolume, &Dsp::getWetVolume> wetAdaptor_;
  Forward<float, &Dsp::setParamDryWetMix, &Dsp::getDryWetMix> mixAdaptor_;
  Forward<bool, &Dsp::setParamPreMixMode, &Dsp::getPreMixMode> preMixAdaptor_;
  Forward<bool, &Dsp::learnVolume, &Dsp::isLearningVolume> learnAdaptor_;
  // Outside the DSP image: every image points here.
  VL::DSP::GainRampLink tapeDeckLink_;
};

class PresetVolumeComponent : public Component {
 public:
  static constexpr uint32_t kTypeId = 55000;
  static constexpr const char* kPresetPart = "audio-out-preset-part";

  PresetVolumeComponent();
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Preset Volume"; }
  bool isFix() const override { return true; }
  // At the end of the rack: new components go in front of it.
  bool placementFlagB() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return false; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;

  // "audio-out-preset-part" with the "parameter" elements of "PV", "DV",
  // "MX", "PX" and "WV", in this order.
  void writePresetPartXml(VL::GP::XmlNode& element) const override;
  // The part's children by position: the first to "PV", the next ones to
  // "DV", "MX", "PX", "WV"; a child whose "id" is not the parameter's own
  // leaves it unchanged; parameters left without a child return to their
  // defaults. Without the part nothing changes.
  void readPresetPartXml(const VL::GP::XmlNode& element) override;

  // The order of the preset part.
  static constexpr const char* kPartOrder[5] = {"PV", "DV", "MX", "PX", "WV"};
};

}  // namespace VL::ORA::COMP
