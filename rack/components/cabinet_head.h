#pragma once

// "Cabinets & Mics" (type 11000): a visible head and one to eight hidden
// sub-cabinets ("CabPanel", type 10000) standing right behind it in its
// list. The head owns the signal model (VL::DSP::OraCabinet, eight cabinet
// slots and a master volume with "Learn"); each sub-cabinet owns one slot
// and publishes that slot's controls as its own parameters, which its
// adaptors send to the head's model. A sub-cabinet never processes audio.
//
// Slots: a sub-cabinet joining a head (inserted behind it) takes the lowest
// free slot 0..7 and gives it back when it leaves the list. A ninth
// sub-cabinet finds no slot: it keeps slot -1 and its adaptors reach no
// model. Counts read from presets are clamped to 0..8.
//
// Amplifiers: the head hands the amplifiers in front of it (SpeakerLoadFeed)
// the loudspeaker load of the cabinet chosen in the sub-cabinet right
// behind it (record = cabinet number); no load while the head is off or
// once it left the rack. A change of that cabinet while playing reaches the
// amplifiers after the block in which the model loaded it.
//
// Threads: the editing side owns both components and the bookkeeping; the
// head's callbacks run on the audio thread on its list copy.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/models/ora_cabinet.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/component/value_converter.h"
#include "rack/component/versioned_stream_converter.h"
#include "rack/components/speaker_load_feed.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::ORA::COMP {

class Cabinet;
class CabinetHead;
class CabinetAudio;

// The head's DSP data: the model, the selected slot (that of the
// sub-cabinet right behind the head, -1 for none), the off flag and the
// feed it hands loads through (its audio half's; not owned).
class alignas(64) CabinetHeadAudioData : public VL::DSP::OraCabinet {
 public:
  using CopiedAsImage = CabinetHeadAudioData;

  void setFeed(const SpeakerLoadFeed* feed) noexcept { feed_ = feed; }
  void setSelectedSlot(int32_t slot) noexcept { selectedSlot_ = slot; }
  int32_t selectedSlot() const noexcept { return selectedSlot_; }
  bool off() const noexcept { return off_; }
  void setOff(bool off) noexcept { off_ = off; }

  void setParamMasterVolume(float value) noexcept { setVolume(value); }
  float getParamMasterVolume() const noexcept { return getVolume(); }
  // Ignored while the head is off.
  void learnVolume(bool on) noexcept override;

  // While the model runs and a slot is selected: the selected slot's
  // cabinet load to every amplifier (its changed mark taken). Any thread.
  void sendCabinetResponse() noexcept;

 protected:
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  const SpeakerLoadFeed* feed_ = nullptr;
  int32_t selectedSlot_ = -1;
  bool off_ = true;
};

class CabinetHeadAudio : public ComponentAudio<CabinetHeadAudio, CabinetHeadAudioData, 2, ComponentAudioBase, 0> {
 public:
  using Data = CabinetHeadAudioData;
  static constexpr int32_t kLearnStamp = 503021648;

  CabinetHeadAudio();
  ~CabinetHeadAudio() override;

  void initialize() override;
  void initializeDsp() override;
  void prepare(float sampleRate, int32_t blockSize) override;
  void applyPower(bool fade) override;
  void switchOff(bool fade) override;
  void detachFromRack() override;
  // The amplifiers in front are found again, the selected slot follows the
  // sub-cabinet behind, and the amplifiers get the load (none while the
  // head does not run).
  void enteredProcessingList() override;

  static void processBlock(Data& data, int32_t frames, float* const* channels) noexcept;
  // The model's block step; a changed selection of the selected slot goes
  // to the amplifiers.
  static void rampBlock(Data& data) noexcept;

  const SpeakerLoadFeed& feed() const { return feed_; }
  // Runs `f` on the model an edit reaches (false when none can be had now).
  template <class F>
  bool editModel(F&& f);

 private:
  using VolumeAdaptor = EffectValueChangeAdaptorDouble<float, Data, &Data::setParamMasterVolume,
                                                       &Data::getParamMasterVolume, ValueAdaptor<float>>;
  using LearnAdaptor =
      EffectValueChangeAdaptorDouble<bool, Data, &Data::learnVolume, &Data::isLearningVolume, ValueAdaptor<bool>>;

  VolumeAdaptor volumeAdaptor_;
  LearnAdaptor learnAdaptor_;
  bool inRack_ = true;
  VL::DSP::OraCabinetLines lines_;
  SpeakerLoadFeed feed_;
};

class CabinetHead : public Component {
 public:
  static constexpr uint32_t kTypeId = 11000;
  static constexpr int32_t kMaxSubCabinets = 8;

  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "Cabinets & Mics"; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return false; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
  CabinetHeadAudio* headAudio() const { return static_cast<CabinetHeadAudio*>(audio()); }

  int32_t companionCount() const override { return int32_t(subCabinets_.size()); }
  Component* companionAt(int32_t index) const override;
  // A head inserted for the first time brings its first sub-cabinet.
  void attachToRack() override;
  bool readChunk(VL::GP::Stream& stream) override;

  // The preset forms: XML with a "cabinet-head" element, and the chunk: the
  // head's own chunk, then one block holding the count and each
  // sub-cabinet's chunk.
  void writePresetXml(VL::GP::XmlNode& element) const override;
  void readPresetXml(const VL::GP::XmlNode& element) override;
  // Throws ChunkBlockError when the stream fails.
  void writePresetChunk(VL::GP::Stream& stream) const override;
  // False, with head and sub-cabinets as they were, when the head's chunk
  // or the header of its block is unreadable; an empty block or the count
  // 0 removes every sub-cabinet; a head chunk with no block behind it (a
  // plain component chunk) leaves the sub-cabinets as they are.
  bool readPresetChunk(VL::GP::Stream& stream) override;

  // The sub-cabinets standing behind the head whose slots are in use.
  void rebuildSubCabinets();
  void removeSubCabinet(Cabinet* sub);
  const std::vector<Cabinet*>& subCabinets() const { return subCabinets_; }
  // Takes the lowest free slot (-1 when all eight are taken).
  int32_t takeSlot();
  void releaseSlot(int32_t slot);
  bool slotUsed(int32_t slot) const { return slot >= 0 && slot < kMaxSubCabinets && slotUsed_[slot]; }
  bool loading() const { return loading_; }

 private:
  // Brings the list to `count` sub-cabinets (clamped to 0..8): the first
  // ones go, missing ones are created behind the last.
  void resizeSubCabinets(uint32_t count);
  // The sub-cabinet block of the preset chunk.
  void writeSubCabinetBlock(VL::GP::Stream& stream) const;
  bool readSubCabinetBlock(VL::GP::Stream& stream);

  std::vector<Cabinet*> subCabinets_;
  bool slotUsed_[kMaxSubCabinets] = {};
  bool loading_ = false;
  bool broughtCompanion_ = false;
};

// The sub-cabinet's data: plain values, never processed.
class alignas(64) CabinetAudioData : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = CabinetAudioData;

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float, int32_t, int32_t) override {}
  void onReset() override {}
  void onActivate(bool) noexcept override {}
  void onDeactivate(bool) noexcept override {}
};

// Cabinet numbers of older versions: version 1 inserted a cabinet at 8 and
// at 13, version 2 at 15 (and 14 became 15).
class CabinetIDStreamConverter : public VersionedStreamConverter<int32_t> {
 public:
  CabinetIDStreamConverter() : VersionedStreamConverter<int32_t>("cabinet-stream-converter", 3) {}
  int32_t fromStored(const int32_t& v) const override;
};

class PhaseStreamConverter : public VersionedStreamConverter<bool> {
 public:
  PhaseStreamConverter() : VersionedStreamConverter<bool>("phase-stream-converter", 2) {}
};

class CabinetAudio : public ComponentAudio<CabinetAudio, CabinetAudioData, 2, ComponentAudioBase, 0> {
 public:
  CabinetAudio();
  ~CabinetAudio() override;

  void initialize() override;
  void configureParameters() override;
  bool readChunk(VL::GP::Stream& stream) override;
  // The first and only sub-cabinet behind its head switches itself on.
  void switchOnIfAlone();

  // The slot the adaptors address (-1: none).
  void setSlot(int32_t slot);
  int32_t slot() const { return slot_.load(); }
  // The stored values and what the model gets from them.
  int32_t storedCabinet() const { return cabinet_.load(); }
  int32_t storedMicrophone() const { return microphone_.load(); }
  int32_t storedPosition() const { return position_.load(); }
  bool on() const { return on_.load(); }
  static int32_t reduceCabinet(int32_t n) { return ((n % 28) + 28) % 28; }
  int32_t effectiveCabinet() const { return reduceCabinet(cabinet_.load()); }
  int32_t effectivePosition() const;
  int32_t effectiveMicrophone() const;

  // The sub-cabinet's values (all but "On") again into the head's model
  // (after it joined a head or its slot changed).
  void pushSlot();
  // Runs `f` on the head's model an edit reaches; false without a head, a
  // slot, or a model that can be had now.
  template <class F>
  bool editHeadModel(F&& f);

  struct IntSetting;
  class FloatAdaptor;
  class BoolAdaptor;
  class IntAdaptor;

 private:
  friend class IntAdaptor;
  std::atomic<int32_t> slot_{-1};
  std::atomic<int32_t> cabinet_{0};
  std::atomic<int32_t> microphone_{0};
  std::atomic<int32_t> position_{0};
  std::atomic<bool> on_{false};
  std::vector<std::unique_ptr<ValueAdaptor<float>>> floatAdaptors_;
  std::vector<std::unique_ptr<ValueAdaptor<bool>>> boolAdaptors_;
  std::vector<std::unique_ptr<ValueAdaptor<int32_t>>> intAdaptors_;
  CabinetIDStreamConverter cabinetConverter_;
  PhaseStreamConverter phaseConverter_;
};

class Cabinet : public Component {
 public:
  static constexpr uint32_t kTypeId = 10000;

  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "CabPanel"; }
  bool hasOnOffSwitch() const override { return false; }
  bool hasMidView() const override { return true; }
  bool isVisible() const override { return false; }
  int32_t viewMode() const override;
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
  std::unique_ptr<ComponentPanel> createPanel() override { return nullptr; }
  Component* owner() override { return head_ != nullptr ? static_cast<Component*>(head_) : this; }
  CabinetAudio* cabinetAudio() const { return static_cast<CabinetAudio*>(audio()); }

  // Joins the head in front (slot, list), then the framework's step.
  void attachToRack() override;
  // Leaves its head: slot switched off and given back.
  void removedFromContainer() override;

  CabinetHead* head() const { return head_; }
  int32_t slot() const;

 private:
  CabinetHead* head_ = nullptr;
};

// --- Value texts ---------------------------------------------------------------------

extern const char* const kCabinetNames[28];
void cabinetSlotVolumeText(float x, std::string& out, Component* owner);
void cabinetBalanceText(float x, std::string& out, Component* owner);
void cabinetAirText(float x, std::string& out, Component* owner);
void cabinetDistanceText(float x, std::string& out, Component* owner);
void cabinetToneText(float x, std::string& out, Component* owner);
void cabinetSizeText(float x, std::string& out, Component* owner);
void cabinetNameText(float x, std::string& out, Component* owner);
void cabinetPhaseText(float x, std::string& out, Component* owner);
void cabinetMicrophoneText(float x, std::string& out, Component* owner);
void cabinetPositionText(float x, std::string& out, Component* owner);
void cabinetHeadVolumeText(float x, std::string& out, Component* owner);

// --- Templates ---------------------------------------------------------------------------

template <class F>
bool CabinetHeadAudio::editModel(F&& f) {
  VL::ORA::DB::RackAccessLock lock;
  VL::DSP::EffectBase* effect = audioDataForEdit(lock);
  if (effect == nullptr) return false;
  f(*static_cast<Data*>(dspAddress(effect)));
  return true;
}

}  // namespace VL::ORA::COMP
