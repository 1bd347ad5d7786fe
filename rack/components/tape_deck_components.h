#pragma once

// The rack's two tape decks as fixed components of its header: "TapeDeck 1"
// (type 69000) and "TapeDeck 2" (type 70000), with their parameter tables,
// value texts, state, their wiring to each other and to the rack's buses,
// and showing or hiding a deck.
//
// Buses: deck 1 publishes the two-channel bus 69000 and processes six
// slots (the rack's signal pair, its bus, the preset volume's bus 55000);
// deck 2 processes four (the signal pair and the bus 69000). A bus that is
// missing from the rack gives null slots, which the decks skip.
//
// Links (bound when a deck enters a processing list, on the DSP object an
// edit reaches, and kept in its image from then on): both decks use the
// request record inside deck 1's audio object; deck 1 applies the preset
// volume's tape-deck gain and deck 2 the side-chain input's gain, each
// published by its owner's audio object (GainLinkSource). A missing owner
// leaves the link null: gain 1.
//
// Threads: user-interface thread, except the callbacks (audio thread).

#include <cstdint>
#include <memory>
#include <string>

#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/components/tape_deck.h"

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::COMP {

// Value texts of the decks' parameters.
void tapeDeckVolumeText(float normalizedValue, std::string& out, Component* owner);
void tapeDeckPositionText(float normalizedValue, std::string& out, Component* owner);
void tapeDeckSpeedText(float normalizedValue, std::string& out, Component* owner);
void tapeDeckTransposeText(float normalizedValue, std::string& out, Component* owner);
void tapeDeckTuneText(float normalizedValue, std::string& out, Component* owner);
void tapeDeckLoopText(float normalizedValue, std::string& out, Component* owner);

// What both audio objects share: the loop and transport adaptors, state.
template <class XAU, class D>
class TapeDeckAU : public ComponentAudio<XAU, D, 2> {
 public:
  // The version code of "Loop Starts Here" and "Loop Ends Here".
  static constexpr int32_t kLoopHereVersion = 510081019;
  static constexpr float kDefaultVolume = 0.84661f;

 protected:
  template <auto setter>
  using Set = EffectValueChangeAdaptor<bool, D, setter>;
  template <class T, auto setter, auto getter, class Base = ValueAdaptor<T>>
  using Forward = EffectValueChangeAdaptorDouble<T, D, setter, getter, Base>;

  // One row of a parameter table.
  struct Row {
    const char* name;
    const char* id;
    char kind;  // 'b' bool, 'f' float, 'i' int
    void* adaptor;
    ValueTextFunction text;
    uint32_t flags;
  };
  void createRows(const Row* rows, size_t count);
  // "ls" 0, "le" 1, "pv" 0.84661, "rv" 1 (values and defaults, at once).
  void configureCommon();
  void setImmediate(const char* id, float value);

  Forward<bool, &D::setPlay, &D::getPlay> playAdaptor_;
  Set<&D::setStop> stopAdaptor_;
  Forward<bool, &D::setRec, &D::getRec> recordAdaptor_;
  Forward<float, &D::setVolume, &D::getVolume> volumeAdaptor_;
  Forward<float, &D::setRecordVolume, &D::getRecordVolume> recordVolumeAdaptor_;
  Forward<float, &D::setPlayPosition, &D::getPlayPosition> positionAdaptor_;
  EffectGetValueAdaptor<float, D, &D::displayLimitingLamp> limitingAdaptor_;
  Forward<float, &D::setLoopStart, &D::getLoopStart> loopStartAdaptor_;
  Forward<float, &D::setLoopEnd, &D::getLoopEnd> loopEndAdaptor_;
  Set<&D::setLoopStartHere> loopStartHereAdaptor_;
  Set<&D::setLoopEndHere> loopEndHereAdaptor_;
  Forward<bool, &D::setLoop, &D::getLoop> loopAdaptor_;
};

class TapeDeck1AU : public TapeDeckAU<TapeDeck1AU, TapeDeck1AudioData> {
 public:
  static constexpr int32_t kBusId = 69000;
  static constexpr int32_t kDryBusId = 55000;

  TapeDeck1AU();

  // "Pwr", then "pl", "st", "rec", "te", "tr", "tu", "pv", "rv", "pp", "iP",
  // "ll", "ls", "le", "lsh", "leh", "l".
  void initialize() override;
  void configureParameters() override;
  // Port 0: the bus 69000 (buffers of the list); port 1: the six slots.
  int32_t requestExtraBuffers(BufferBindingMap& map) override;
  BufferBinding* buffers(BufferBindingMap& map) override;
  // The preset volume's link and the request record.
  void enteredProcessingList() override;
  void bindLinks();
  // State inside "tapedeck1au" (nothing is read without it).
  void readXml(const VL::GP::XmlNode& componentElement) override;
  void writeXml(VL::GP::XmlNode& componentElement) const override;

  TapeDeckSyncRequests& requests() { return requests_; }

 private:
  // Outside the DSP image: both decks' images point here.
  TapeDeckSyncRequests requests_;
  Forward<int32_t, &TapeDeck1AudioData::setSpeed, &TapeDeck1AudioData::getSpeed, LinearValueConverter<int32_t>>
      speedAdaptor_;
  Forward<int32_t, &TapeDeck1AudioData::setPitch, &TapeDeck1AudioData::getPitch, LinearValueConverter<int32_t>>
      transposeAdaptor_;
  Forward<int32_t, &TapeDeck1AudioData::setTune, &TapeDeck1AudioData::getTune, LinearValueConverter<int32_t>>
      tuneAdaptor_;
  EffectValueChangeAdaptor<bool, TapeDeck1AudioData, &TapeDeck1AudioData::setInsertAtInput> insertAdaptor_;
  // Bound to no parameter (panning and defeat keep their initial values).
  Forward<float, &TapeDeck1AudioData::setPanning, &TapeDeck1AudioData::getPanning> panningAdaptor_;
  Forward<int32_t, &TapeDeck1AudioData::setDefeat, &TapeDeck1AudioData::getDefeat, LinearValueConverter<int32_t>>
      defeatAdaptor_;
};

class TapeDeck2AU : public TapeDeckAU<TapeDeck2AU, TapeDeck2AudioData> {
 public:
  TapeDeck2AU() = default;

  // "Pwr", then "pv", "pl", "st", "rec", "pp", "ll", "iS", "ls", "le", "lsh",
  // "leh", "l", "rv".
  void initialize() override;
  void configureParameters() override;
  // Port 1: the four slots (the signal pair, deck 1's bus 69000).
  int32_t requestExtraBuffers(BufferBindingMap& map) override;
  BufferBinding* buffers(BufferBindingMap& map) override;
  // Deck 1's request record and the side-chain input's link.
  void enteredProcessingList() override;
  void bindLinks();
  void readXml(const VL::GP::XmlNode& componentElement) override;
  void writeXml(VL::GP::XmlNode& componentElement) const override;

 private:
  EffectValueChangeAdaptor<bool, TapeDeck2AudioData, &TapeDeck2AudioData::setSyncToMaster> syncAdaptor_;
};

class TapeDeck1 : public Component {
 public:
  static constexpr uint32_t kTypeId = 69000;
  TapeDeck1();
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "TapeDeck 1"; }
  bool isFix() const override { return true; }
  bool placementFlagA() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return false; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
  // The rack header's show/hide: on the DSP object an edit reaches, then
  // the flag.
  void setShown(bool shown);
  bool isShown() const { return shown_; }

 private:
  bool shown_ = false;
};

class TapeDeck2 : public Component {
 public:
  static constexpr uint32_t kTypeId = 70000;
  TapeDeck2();
  uint32_t typeId() const override { return kTypeId; }
  std::string typeName() const override { return "TapeDeck 2"; }
  bool isFix() const override { return true; }
  bool placementFlagB() const override { return false; }
  bool hasSmallView() const override { return true; }
  bool hasMidView() const override { return true; }
  bool hasBigView() const override { return false; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override;
  void setShown(bool shown);
  bool isShown() const { return shown_; }

 private:
  bool shown_ = false;
};

}  // namespace VL::ORA::COMP
