#pragma once

// "Matched Cabinet" (type 88000): one of the 29 built-in cabinets (the
// matched-cabinet entries, rack/tables/matched_cabinet_entries.h), each an
// impulse pair recorded by microphones A and B, crossfaded by "X-Fade" and
// convolved by the cabinet convolution base; the "Air" room, the volume
// learning and the stereo mode are the base's.
//
// The cabinet hands the amplifiers in front of it its entry's loudspeaker
// load (SpeakerLoadFeed): when it enters a processing list (the load when
// it runs, no load otherwise), at the block after its entry changed, and no
// load when it is switched off or leaves the rack.
//
// An entry's impulses are converted to the processing rate once per entry
// and rate (both microphones in one pass) and kept; every rebuild mixes the
// kept pair by the X-Fade.
//
// An id that is not registered (a preset of a later version, a damaged
// state) is refused: the entry that plays stays, the refused value is
// logged, and "Cabinet" shows the entry that plays. Only a cabinet with no
// entry yet takes the first registered one (24, "Jump") in its place.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "dsp/base/audio_block.h"
#include "dsp/base/sample_rate_converter.h"
#include "dsp/models/convolution/convolution_cab_base.h"
#include "dsp/models/convolution/convolution_resources.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_convolution.h"
#include "rack/component/parameter.h"
#include "rack/component/value_converter.h"
#include "rack/components/speaker_load_feed.h"
#include "rack/tables/matched_cabinet_entries.h"

namespace VL::GP {
class XmlNode;
}

namespace VL::DSP {

// What the images of one cabinet share: the entry that plays (its id is
// what "Cabinet" shows), the X-Fade the impulse build reads, and the pair
// converted to the processing rate (under responseMutex).
class MatchedCabinetResources : public ConvolutionResources {
 public:
  std::atomic<const VL::ORA::TABLES::MatchedCabinetEntry*> entry{nullptr};
  std::atomic<float> crossfader{0.5f};
  // Pair conversions so far (a test and benchmark read-out).
  std::atomic<uint64_t> conversions{0};

  std::mutex responseMutex;
  VL::AB::SampleRateConverter converter;  // under responseMutex
  VL::AB::AudioBlock converted;           // under responseMutex: A in channel 0, B in 1
  int32_t convertedId = -1;               // under responseMutex
  float convertedRate = 0.0f;             // under responseMutex
};

class alignas(64) MatchedCabinet : public ConvolutionCabBase {
 public:
  using CopiedAsImage = MatchedCabinet;
  using Resources = MatchedCabinetResources;
  using Entry = VL::ORA::TABLES::MatchedCabinetEntry;

  MatchedCabinet() noexcept;
  MatchedCabinet(const MatchedCabinet&) = default;
  MatchedCabinet& operator=(const MatchedCabinet&) = default;

  void attachResources(Resources* resources) noexcept;

  // Selects the registered entry of `id`; a new entry asks for a rebuild and
  // tells the amplifiers at the next block. An unregistered id keeps the
  // entry that plays (false); a cabinet without one then takes the first
  // registered entry. The same entry again changes nothing.
  bool setParamCabinet(int32_t id) noexcept;
  // 0 microphone A alone .. 1 microphone B alone; a new value asks for a
  // rebuild.
  void setParamCrossfader(float value) noexcept;
  float getCrossfader() const noexcept { return crossfader_; }
  const Entry* selectedEntry() const noexcept { return selected_; }

  // The impulse of the selected entry: (1 - x) g A + x g B on both channels
  // (g the entry's level), at the processing rate once that is known, else
  // at the entry's own rate; one silent frame without an entry. The worker
  // thread (tests and benchmarks call it directly).
  bool buildImpulse(VL::AB::AudioBlock& block, double& rate, bool& stereo);

 protected:
  bool fillImpulse(VL::AB::AudioBlock& block, double& sampleRate, bool& stereo) override;
  bool onInitialize() override;
  void onRelease() override;

 private:
  // The entry's pair at `rate`, converted when it is not there yet. False
  // when the converter refuses the rates. Under the responses' lock.
  bool convertLocked(Resources& r, const Entry& entry, float rate);

  Resources* resources_ = nullptr;
  const Entry* selected_ = nullptr;
  float crossfader_ = 0.5f;
};

}  // namespace VL::DSP

namespace VL::ORA::COMP {

class OriginalCabinetAU;

// "Cabinet": applies the id to the model; reads back the id of the entry
// that plays (the value written until one plays).
template <class XAU>
class MatchedCabinetIdAdaptor : public LinearValueConverter<int32_t> {
 public:
  void valueChanged(void* dsp, const int32_t& value, bool apply) override {
    written_.store(value);
    if (apply && dsp != nullptr) static_cast<VL::DSP::MatchedCabinet*>(dsp)->setParamCabinet(value);
  }
  int32_t cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    if (const XAU* audio = audio_.load())
      if (const auto* entry = audio->resources().entry.load()) return entry->id;
    return written_.load();
  }
  void setAudio(XAU* audio) { audio_.store(audio); }

 private:
  std::atomic<int32_t> written_{0};
  std::atomic<XAU*> audio_{nullptr};
};

class OriginalCabinetAU : public ComponentAudioConvolutionCab<OriginalCabinetAU, VL::DSP::MatchedCabinet> {
 public:
  using Model = VL::DSP::MatchedCabinet;

  OriginalCabinetAU();
  ~OriginalCabinetAU() override;

  void initialize() override;
  void configureParameters() override {}
  void loadInitPreset() override;
  // An unregistered "Cabinet" is refused here (editing side): logged, and
  // the parameter shows the entry that plays again.
  void parameterValueChanged(ParameterBase& parameter) override;
  // The amplifiers in front of it are found again and get its load (no
  // load while it does not run).
  void enteredProcessingList() override;
  void detachFromRack() override;

  const SpeakerLoadFeed& feed() const { return feed_; }

 private:
  using VolumeAdaptor =
      EffectValueChangeAdaptorDouble<float, VL::DSP::ConvolutionBase, &VL::DSP::ConvolutionBase::setParamVolume,
                                     &VL::DSP::ConvolutionBase::getVolume, ValueAdaptor<float>>;
  using LearnAdaptor =
      EffectValueChangeAdaptorDouble<bool, VL::DSP::ConvolutionBase, &VL::DSP::ConvolutionBase::learnVolume,
                                     &VL::DSP::ConvolutionBase::isLearningVolume, ValueAdaptor<bool>>;
  using StereoAdaptor = EffectValueChangeAdaptor<bool, VL::DSP::ConvolutionBase,
                                                 &VL::DSP::ConvolutionBase::setParamStereo, ValueAdaptor<bool>>;
  using CrossfaderAdaptor = EffectValueChangeAdaptor<float, Model, &Model::setParamCrossfader, ValueAdaptor<float>>;
  using AirAdaptor = EffectValueChangeAdaptor<float, VL::DSP::ConvolutionCabBase,
                                              &VL::DSP::ConvolutionCabBase::setParamAir, ValueAdaptor<float>>;

  LearnAdaptor learnAdaptor_;
  VolumeAdaptor volumeAdaptor_;
  CrossfaderAdaptor crossfaderAdaptor_;
  AirAdaptor airAdaptor_;
  MatchedCabinetIdAdaptor<OriginalCabinetAU> cabinetAdaptor_;
  StereoAdaptor stereoAdaptor_;
  Parameter<int32_t>* cabinetParameter_ = nullptr;
  SpeakerLoadFeed feed_;
};

class OriginalCabinet : public Component {
 public:
  static constexpr uint32_t kTypeId = 88000;
  OriginalCabinet();
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Matched Cabinet"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return false; }
  bool isStereoSwitchable() const override { return true; }
  std::string stereoParameterId() const override { return "st"; }
  bool isStereo() const override;
  void setStereo(bool on) override;
  OriginalCabinetAU* cabinetAudio() const { return static_cast<OriginalCabinetAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

// The cabinet id a stored component state holds: the "value" of the first
// element named "Cabinet" inside `element` (itself and its descendants,
// never its following siblings), read as an unsigned number from the start
// of the text (no leading digit: 0); 24 without such an element or
// without a "value".
int32_t readMatchedCabinetIdFromPreset(const VL::GP::XmlNode& element);

void matchedCabinetCrossfaderValueText(float normalizedValue, std::string& out, Component* owner);
void matchedCabinetAirValueText(float normalizedValue, std::string& out, Component* owner);
void matchedCabinetNumberValueText(float normalizedValue, std::string& out, Component* owner);

}  // namespace VL::ORA::COMP
