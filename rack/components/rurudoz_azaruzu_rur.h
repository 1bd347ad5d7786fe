#pragma once

// The cabinet component for the amplifier models (type 156000): one of 23
// cabinets, in variation A or B, convolved with its cabinet response blended
// with the response of the room around it.
//
// Responses come from two ".aqir" files per cabinet and variation,
// "{name}_{A|B}.aqir" and "{name}_room_{A|B}.aqir" in the content folder's
// "Rurudoz Azaruzu Rur" folder. The audio half reads them on the thread that
// changes the cabinet parameters and hands them to the model; the model keeps
// them in an input slot, converts them to the processing rate (once per pair
// and per rate) and, whenever the convolution base's worker asks, mixes the
// two converted responses by the X-Fade into the impulse it plays. A burst of
// X-Fade moves is settled by the audio half's 20 ms timer: one more rebuild
// two ticks after the last move.
//
// A pair that cannot be used never costs the cabinet the pair it plays: a
// file that cannot be read, a rate the converter refuses and a response
// longer than the engine takes once converted are refused before anything
// changes, and a conversion that fails leaves the converted pair as it was.
// The cabinet number and variation shown and saved are those of the pair
// that plays, so choosing a refused number again tries it again.
//
// Everything the worker reads (the slots, the converted responses, the X-Fade
// and the two levels) lives in the model's resources, shared by its images:
// the model itself stays image-copyable, and the worker reads the values the
// user set whichever image an edit reached.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/event_target.h"
#include "dsp/base/audio_block.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/base/sample_rate_converter.h"
#include "dsp/models/convolution/convolution_cab_base.h"
#include "dsp/models/convolution/convolution_resources.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_convolution.h"
#include "rack/component/parameter.h"
#include "rack/component/value_converter.h"
#include "rack/components/speaker_load_feed.h"

namespace VL::GP {
class XmlNode;
}

namespace VL::DSP {

// The cabinet's part of the shared resources. The input slots are written
// by the thread that reads the files and converted by the thread that
// prepares the model; the converted responses are written under
// `responseMutex` and read under it by the worker's impulse build, so a
// prepare never resizes them while an impulse is mixed from them. A
// conversion writes new blocks and swaps them in whole, once both responses
// converted.
class RurudozAzaruzuRurResources : public ConvolutionResources {
 public:
  struct Slot {
    VL::AB::AudioBlock cabinet;
    VL::AB::AudioBlock room;
    float cabinetRate = 0.0f;
    float roomRate = 0.0f;
    // Claimed (compare-exchange) by the writer and by the converter.
    std::atomic<bool> busy{false};
    // Holds a pair taken but not yet converted to the processing rate.
    std::atomic<bool> pending{false};
    // Which pair it holds: taken pairs are numbered from 1 in the order
    // they were taken; 0 none. Under responseMutex.
    uint64_t serial = 0;
  };

  RurudozAzaruzuRurResources();

  Slot inputSlots[2];
  // The slot of the newest pair taken: the one a new rate converts again.
  // A new pair is written into the other slot, so the pair before it stays
  // until the new one converted.
  std::atomic<int32_t> latestSlot{0};
  std::atomic<bool> responsesAvailable{false};
  // The converted responses match the newest pair and the processing rate.
  std::atomic<bool> resampled{false};
  // The rate of the last prepare (0 before one, and after a release).
  std::atomic<float> processingRate{0.0f};
  // What the impulse build reads.
  std::atomic<float> crossfader{0.5f};
  std::atomic<float> cabinetLevel{1.0f};
  std::atomic<float> roomLevel{1.0f};
  // Set by every X-Fade change, taken by the audio half's timer.
  std::atomic<bool> crossfaderChanged{false};
  // Pairs converted so far (a test and benchmark read-out).
  std::atomic<uint64_t> conversions{0};
  // The largest absolute output sample of each channel since the panel's
  // poll last took them: raised by the audio thread after each block,
  // taken (and reset) by the user-interface thread, never locked.
  VL::DSP::RelaxedAtomic<float> outputPeaks[2];

  std::mutex responseMutex;
  VL::AB::SampleRateConverter responseConverter;        // under responseMutex
  std::unique_ptr<VL::AB::AudioBlock> cabinetResponse;  // under responseMutex
  std::unique_ptr<VL::AB::AudioBlock> roomResponse;     // under responseMutex
  uint32_t responseLength = 0;                          // under responseMutex; 0: nothing converted yet
  float responseRate = 0.0f;                            // under responseMutex
  uint64_t takenPairs = 0;                              // under responseMutex
  // The serial of the pair the converted responses were made from.
  uint64_t convertedSerial = 0;  // under responseMutex
};

class alignas(64) RurudozAzaruzuRur : public ConvolutionCabBase {
 public:
  // Its resources are its owner's.
  using CopiedAsImage = RurudozAzaruzuRur;

  using Resources = RurudozAzaruzuRurResources;
  // The fixed levels of the two responses: -18 dB and -27 dB.
  static constexpr float kCabinetLevelDb = -18.0f;
  static constexpr float kRoomLevelDb = -27.0f;
  // The crossfade from the playing to the rebuilt engine.
  static constexpr double kEngineCrossfadeSeconds = 0.15;
  // How long a writer that finds both input slots busy keeps retrying.
  static constexpr int kSlotRetries = 2000;

  RurudozAzaruzuRur() noexcept;
  RurudozAzaruzuRur(const RurudozAzaruzuRur&) = default;
  RurudozAzaruzuRur& operator=(const RurudozAzaruzuRur&) = default;

  void attachResources(Resources* resources) noexcept;

  // 0 cabinet alone .. 1 room alone. A changed value marks the change for
  // the timer and asks for a rebuild at once. Any thread that edits.
  void setParamCrossfader(float value) noexcept;
  float getCrossfader() const noexcept { return crossfader_; }

  // Takes a pair of responses (any channel count: one channel goes to both,
  // more keep the first two) with their rates into a free input slot, sets
  // the two levels and, once the model has been prepared, converts them and
  // asks for a rebuild. Waits while both slots are busy (they are only ever
  // busy for a copy or a conversion). False, and the pair that plays stays,
  // when they stay busy, for an empty response, a rate that is not positive
  // and finite, a response longer than the engine takes, and, once
  // prepared, a rate the converter refuses, a response longer than the
  // engine takes at the processing rate or a conversion that failed. Not
  // the audio thread.
  bool setImpulseResponses(const VL::AB::ConstAudioBlock& cabinet, float cabinetRate,
                           const VL::AB::ConstAudioBlock& room, float roomRate);
  // Converts the newest responses to the processing rate unless they stand
  // there already. Not the audio thread.
  void resampleResponses();
  // The impulse to play: the converted cabinet and room responses mixed by
  // the X-Fade, at the rate they were converted to, as a two-channel (true
  // stereo) impulse. A pair that could not be converted to a new rate plays
  // at the rate it was converted to before. False, the block untouched,
  // while no pair was ever converted: the cabinet keeps what it plays,
  // muted before its first responses. The worker thread (tests and
  // benchmarks call it directly).
  bool buildImpulse(VL::AB::AudioBlock& block, double& rate, bool& stereo);
  // Audio thread, after a block: raises the shared output peaks to the
  // block's (no lock, no allocation).
  void publishOutputPeaks(const float* const* channels, int32_t frames) noexcept;

 protected:
  bool fillImpulse(VL::AB::AudioBlock& block, double& sampleRate, bool& stereo) override;
  bool onInitialize() override;
  void onRelease() override;
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;

 private:
  // The conversion itself; the caller holds the responses' lock. The
  // newest pending pair converts, else the pending pair before it; when
  // none does, the converted pair and its slot stay the newest.
  void convertLocked(Resources& r);

  Resources* resources_ = nullptr;
  float crossfader_ = 0.5f;
  float lastSampleRate_ = 0.0f;
};

}  // namespace VL::DSP

namespace VL::ORA::COMP {

class RurudozAzaruzuRurAU;

// The adaptor of the two cabinet parameters: it remembers the value, and
// reads the audio half's current cabinet (or variation) once it knows its
// audio half. The files are read by the audio half when the parameter
// reports its change (RurudozAzaruzuRurAU::parameterValueChanged), on the
// thread that made it, not by the writes that reach the model.
template <class T, class XAU, auto setter, auto getter, class Base = ValueAdaptor<T>>
class RurudozAzaruzuRurAdaptorDouble : public Base {
 public:
  void valueChanged(void* dsp, const T& value, bool apply) override {
    (void)dsp;
    (void)apply;
    cached_.store(value);
  }
  T cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    if (const XAU* audio = audio_.load()) return (audio->*getter)();
    return cached_.load();
  }
  void setAudio(XAU* audio) { audio_.store(audio); }

 private:
  std::atomic<T> cached_{T{}};
  std::atomic<XAU*> audio_{nullptr};
};

class RurudozAzaruzuRurAU : public ComponentAudioConvolutionCab<RurudozAzaruzuRurAU, VL::DSP::RurudozAzaruzuRur>,
                            public VL::UIA::EventTarget {
 public:
  using Model = VL::DSP::RurudozAzaruzuRur;
  // A number outside the table: the first real value always loads.
  static constexpr int32_t kNoCabinet = 23;
  static constexpr int kTimerPeriodMs = 20;
  static constexpr int kTimerPriority = -10;
  static constexpr int kTimerEvent = 2;
  // Timer ticks after the last X-Fade move until the last rebuild.
  static constexpr int32_t kDebounceTicks = 2;

  RurudozAzaruzuRurAU();
  ~RurudozAzaruzuRurAU() override;

  void initialize() override;
  void initializeDsp() override;
  void releaseDsp() override;
  void loadInitPreset() override;
  // Loads the responses a cabinet parameter asks for (off the audio thread;
  // a change made on the audio thread is applied by the next timer tick).
  void parameterValueChanged(ParameterBase& parameter) override;
  bool handleEvent(int id, void* data, int extra) override;
  // The cabinet's block loop, then its output peaks published.
  static void processBlock(Model& dsp, int32_t frames, float* const* channels) noexcept;
  // The output peaks (left, right) since the last call, reset to 0 (the
  // panel's meters; any thread).
  std::pair<float, float> takeOutputPeaks() noexcept;

  // A new number reads its files; the number is taken once the model took
  // its pair (until a first pair loaded, a number that did not load is
  // taken too). A number outside 0..22 changes nothing: "Unknown cabinet
  // {n}" goes to the user and the call answers false.
  bool setParamCabinet(int32_t cabinet);
  int32_t getParamCabinet() const { return cabinet_.load(); }
  // The same for the variation.
  bool setParamCabinetVariation(bool variationB);
  bool getParamCabinetVariation() const { return variationB_.load(); }
  // The two files of the current cabinet and variation; false (paths
  // unchanged) for a number outside the table.
  bool impulseResponsePaths(std::filesystem::path& cabinetPath, std::filesystem::path& roomPath) const;
  // Reads both files of the current cabinet and variation and hands them to
  // the model. A missing, unreadable, empty or too long file, or a pair the
  // model refuses, keeps the previous responses (logged with the file's
  // name or the reason); false then.
  bool loadImpulseResponses();

  // Pairs of files read and handed over so far (a test read-out).
  uint64_t loadedPairs() const { return loadedPairs_.load(); }

  // The amplifiers in front of it are found again; they hear that no
  // cabinet follows when it leaves the rack (the base's switched-off
  // message to its listeners).
  void enteredProcessingList() override;
  const SpeakerLoadFeed& feed() const { return feed_; }

 private:
  static bool pathsOf(int32_t cabinet, bool variationB, std::filesystem::path& cabinetPath,
                      std::filesystem::path& roomPath);
  bool loadPair(int32_t cabinet, bool variationB);
  // Loads the pair and, when the model took it, shows its number and
  // variation.
  bool choosePair(int32_t cabinet, bool variationB);
  void applyDeferredCabinet();

  using VolumeAdaptor =
      EffectValueChangeAdaptorDouble<float, VL::DSP::ConvolutionBase, &VL::DSP::ConvolutionBase::setParamVolume,
                                     &VL::DSP::ConvolutionBase::getVolume, ValueAdaptor<float>>;
  using LearnAdaptor =
      EffectValueChangeAdaptorDouble<bool, VL::DSP::ConvolutionBase, &VL::DSP::ConvolutionBase::learnVolume,
                                     &VL::DSP::ConvolutionBase::isLearningVolume, ValueAdaptor<bool>>;
  using StereoAdaptor = EffectValueChangeAdaptor<bool, VL::DSP::ConvolutionBase,
                                                 &VL::DSP::ConvolutionBase::setParamStereo, ValueAdaptor<bool>>;
  using CrossfaderAdaptor = EffectValueChangeAdaptor<float, Model, &Model::setParamCrossfader, ValueAdaptor<float>>;
  using CabinetAdaptor =
      RurudozAzaruzuRurAdaptorDouble<int32_t, RurudozAzaruzuRurAU, &RurudozAzaruzuRurAU::setParamCabinet,
                                     &RurudozAzaruzuRurAU::getParamCabinet, LinearValueConverter<int32_t>>;
  using VariationAdaptor =
      RurudozAzaruzuRurAdaptorDouble<bool, RurudozAzaruzuRurAU, &RurudozAzaruzuRurAU::setParamCabinetVariation,
                                     &RurudozAzaruzuRurAU::getParamCabinetVariation, ValueAdaptor<bool>>;

  VolumeAdaptor volumeAdaptor_;
  LearnAdaptor learnAdaptor_;
  StereoAdaptor stereoAdaptor_;
  CrossfaderAdaptor crossfaderAdaptor_;
  CabinetAdaptor cabinetAdaptor_;
  VariationAdaptor variationAdaptor_;
  Parameter<int32_t>* cabinetParameter_ = nullptr;
  Parameter<bool>* variationParameter_ = nullptr;

  // Serialises loads (the panel, presets, undo and the timer).
  std::recursive_mutex loadMutex_;
  // The pair that plays (or, before a first pair loaded, the one chosen).
  std::atomic<int32_t> cabinet_{kNoCabinet};
  std::atomic<bool> variationB_{false};
  // The model took the pair of cabinet_ and variationB_.
  std::atomic<bool> pairLoaded_{false};
  std::atomic<bool> deferredChange_{false};
  std::atomic<uint64_t> loadedPairs_{0};
  SpeakerLoadFeed feed_;
  VL::UIA::EventTimer* timer_ = nullptr;
  int32_t debounceTicks_ = 0;
  bool debouncePending_ = false;
};

class RurudozAzaruzuRur : public Component {
 public:
  static constexpr uint32_t kTypeId = 156000;
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Rurudoz Azaruzu Rur"; }
  // Its panel has the small, mid and big views: a new cabinet gets the mid
  // view when inserted, so its state reads back as it was written (a
  // component without views keeps the unchosen mode, which reads back as
  // small).
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return true; }
  // The rack's stereo switching acts on "st".
  bool isStereoSwitchable() const override { return true; }
  std::string stereoParameterId() const override { return "st"; }
  bool isStereo() const override;
  void setStereo(bool on) override;
  RurudozAzaruzuRurAU* cabinetAudio() const { return static_cast<RurudozAzaruzuRurAU*>(audio()); }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
};

// The cabinet number a stored preset holds: the "value" of the first
// element, in document order from `element` on (the element, its
// descendants, then its following siblings and theirs), whose "name" is
// "Cabinet", read as a signed integer (empty or not numeric: 0); 9 when
// there is no such element or it has no "value".
int32_t readRurudozAzaruzuRurIdFromPreset(const VL::GP::XmlNode& element);
// The walk both cabinet readers share: the first element from `node` on
// (itself, then its descendants, never its siblings) whose "name" is
// "Cabinet"; a null node when there is none.
VL::GP::XmlNode findCabinetParameterElement(const VL::GP::XmlNode& node);

// Every cabinet number the component offers, ascending (0 to 22).
std::vector<int32_t> availableCabinets();

// The value texts of the cabinet's own parameters.
void cabinetVolumeValueText(float normalizedValue, std::string& out, Component* owner);
void cabinetCrossfaderValueText(float normalizedValue, std::string& out, Component* owner);
void cabinetNumberValueText(float normalizedValue, std::string& out, Component* owner);

}  // namespace VL::ORA::COMP
