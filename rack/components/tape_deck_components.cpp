#include "rack/components/tape_deck_components.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/xml.h"
#include "rack/component/content_locations.h"
#include "rack/component/rack_lock.h"
#include "rack/components/gain_link_source.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using P = ParameterBase;

namespace {

// The rack's fixed component in `slot` (null when the rack has none).
Component* fixedComponent(VL::ORA::DB::Database* database, size_t slot) {
  if (database == nullptr || database->soundDatabase() == nullptr) return nullptr;
  return database->soundDatabase()->rack().fixedComponent(slot);
}

// The link a fixed component's audio object publishes for `reader`.
const VL::DSP::GainRampLink* linkOf(VL::ORA::DB::Database* database, size_t slot, uint32_t reader) {
  Component* owner = fixedComponent(database, slot);
  auto* source = owner != nullptr ? dynamic_cast<const GainLinkSource*>(owner->audio()) : nullptr;
  return source != nullptr ? source->gainLink(reader) : nullptr;
}

// A deck's DSP object as reads see it, from the parameter's component.
template <class D>
const D* deckOf(Component* owner) {
  ComponentAudioBase* audio = owner != nullptr ? owner->audio() : nullptr;
  if (audio == nullptr) return nullptr;
  return dynamic_cast<const D*>(audio->audioDataForRead());
}

// Finds the element `name`: `node` itself or its first child of that name.
bool findElement(XmlNode& node, const char* name) {
  return node.hasName(name) || findXmlChildByName(name, XmlNode(node), node);
}

constexpr uint32_t kPlayFlags = P::kAutomatable | P::kMetaParam | P::kNoWriteBack | P::kControllable | P::kUndoable;
constexpr uint32_t kStopFlags = P::kMomentary | P::kAutomatable | P::kMetaParam | P::kNoWriteBack | P::kControllable;
constexpr uint32_t kRecordFlags = P::kAutomatable | P::kMetaParam | P::kControllable | P::kUndoable;
constexpr uint32_t kStoredFlags = P::kStored | P::kAutomatable | P::kControllable | P::kUndoable;
constexpr uint32_t kVolumeFlags = kStoredFlags | P::kModulatable;
constexpr uint32_t kPositionFlags = kPlayFlags;
constexpr uint32_t kSwitchFlags = P::kStored | P::kModulatable | P::kControllable | P::kUndoable;
constexpr uint32_t kLampFlags = P::kModulatable | P::kControllable | P::kUndoable;
constexpr uint32_t kLoopPointFlags =
    P::kStored | P::kMetaParam | P::kModulatable | P::kNoWriteBack | P::kControllable | P::kUndoable;
constexpr uint32_t kHereFlags = P::kBinary | P::kMomentary | P::kAutomatable | P::kMetaParam | P::kControllable;
constexpr uint32_t kLoopFlags = P::kStored | P::kAutomatable | P::kMetaParam | P::kControllable | P::kUndoable;

}  // namespace

// ---------------------------------------------------------------------------
// Value texts

void tapeDeckVolumeText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = TapeDeckBase::volumeText(n);
}

void tapeDeckPositionText(float n, std::string& out, Component* owner) {
  const TapeDeckBase* deck = deckOf<TapeDeckBase>(owner);
  out = deck != nullptr ? deck->positionTextAt(n) : std::string();
}

void tapeDeckSpeedText(float n, std::string& out, Component* owner) {
  (void)n;
  const auto* deck = deckOf<TapeDeck1AudioData>(owner);
  out = deck != nullptr ? fmt::format("{}", deck->getSpeed()) : std::string();
}

void tapeDeckTransposeText(float n, std::string& out, Component* owner) {
  (void)n;
  const auto* deck = deckOf<TapeDeck1AudioData>(owner);
  out = deck != nullptr ? fmt::format("{}", deck->getPitch()) : std::string();
}

void tapeDeckTuneText(float n, std::string& out, Component* owner) {
  (void)n;
  const auto* deck = deckOf<TapeDeck1AudioData>(owner);
  out = deck != nullptr ? fmt::format("{}", deck->getTune()) : std::string();
}

void tapeDeckLoopText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:2.2f}", 1.0f + 9.0f * n);
}

// ---------------------------------------------------------------------------
// Shared audio half

template <class XAU, class D>
void TapeDeckAU<XAU, D>::createRows(const Row* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Row& r = rows[i];
    const bool stored = (r.flags & P::kStored) != 0;
    ParameterBase* p = nullptr;
    if (r.kind == 'b')
      p = createBoolParameter(*this, static_cast<ValueAdaptor<bool>*>(r.adaptor), r.name, r.id, r.text, stored, false);
    else if (r.kind == 'i')
      p = createIntParameter(*this, static_cast<ValueAdaptor<int32_t>*>(r.adaptor), r.name, r.id, r.text, stored,
                             false);
    else
      p = createFloatParameter(*this, static_cast<ValueAdaptor<float>*>(r.adaptor), r.name, r.id, r.text, stored,
                               false);
    p->setFlags(r.flags);
    p->setVersionCode(std::string(r.id) == "lsh" || std::string(r.id) == "leh" ? kLoopHereVersion : 0);
  }
}

template <class XAU, class D>
void TapeDeckAU<XAU, D>::setImmediate(const char* id, float value) {
  if (ParameterBase* p = this->findParameter(id)) {
    p->setDefaultValue(value);
    p->setValue(value, true);
  }
}

template <class XAU, class D>
void TapeDeckAU<XAU, D>::configureCommon() {
  setImmediate("ls", 0.0f);
  setImmediate("le", 1.0f);
  setImmediate("pv", kDefaultVolume);
  setImmediate("rv", 1.0f);
}

template class TapeDeckAU<TapeDeck1AU, TapeDeck1AudioData>;
template class TapeDeckAU<TapeDeck2AU, TapeDeck2AudioData>;

// ---------------------------------------------------------------------------
// Deck 1

TapeDeck1AU::TapeDeck1AU() {
  ownDsp().setRequests(&requests_);
  speedAdaptor_.lo = 50.0f;
  speedAdaptor_.hi = 150.0f;
  transposeAdaptor_.lo = -12.0f;
  transposeAdaptor_.hi = 12.0f;
  tuneAdaptor_.lo = -50.0f;
  tuneAdaptor_.hi = 50.0f;
  defeatAdaptor_.lo = 0.0f;
  defeatAdaptor_.hi = 2.0f;
}

void TapeDeck1AU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("pl") != nullptr) return;
  // The deck's host numbers are its table's; its switch takes none.
  if (ParameterBase* power = powerParameter()) power->clearFlags(P::kAutomatable);
  const Row rows[] = {
      {"Play", "pl", 'b', &playAdaptor_, &onOffValueText, kPlayFlags},
      {"Stop", "st", 'b', &stopAdaptor_, &onOffValueText, kStopFlags},
      {"Record", "rec", 'b', &recordAdaptor_, &onOffValueText, kRecordFlags},
      {"Speed", "te", 'i', &speedAdaptor_, &tapeDeckSpeedText, kStoredFlags},
      {"Transpose", "tr", 'i', &transposeAdaptor_, &tapeDeckTransposeText, kStoredFlags},
      {"Tune", "tu", 'i', &tuneAdaptor_, &tapeDeckTuneText, kStoredFlags},
      {"Volume", "pv", 'f', &volumeAdaptor_, &tapeDeckVolumeText, kVolumeFlags},
      {"Record Volume", "rv", 'f', &recordVolumeAdaptor_, &tapeDeckVolumeText, kVolumeFlags},
      {"Position", "pp", 'f', &positionAdaptor_, &tapeDeckPositionText, kPositionFlags},
      {"Insert Position", "iP", 'b', &insertAdaptor_, &onOffValueText, kSwitchFlags},
      {"Limiting", "ll", 'f', &limitingAdaptor_, &onOffValueText, kLampFlags},
      {"Loop Start", "ls", 'f', &loopStartAdaptor_, &tapeDeckPositionText, kLoopPointFlags},
      {"Loop End", "le", 'f', &loopEndAdaptor_, &tapeDeckPositionText, kLoopPointFlags},
      {"Loop Starts Here", "lsh", 'b', &loopStartHereAdaptor_, &onOffValueText, kHereFlags},
      {"Loop Ends Here", "leh", 'b', &loopEndHereAdaptor_, &onOffValueText, kHereFlags},
      {"Loop", "l", 'b', &loopAdaptor_, &tapeDeckLoopText, kLoopFlags},
  };
  createRows(rows, std::size(rows));
  // Constructed values: floats 0.5, ints 0 (the speed's default comes with
  // configureParameters).
  findParameter("pp")->setDefaultValue(0.5f);
  findParameter("tr")->setDefaultValue(int32_t(0));
  findParameter("tu")->setDefaultValue(int32_t(0));
}

void TapeDeck1AU::configureParameters() {
  configureCommon();
  if (ParameterBase* p = findParameter("te")) {
    p->setDefaultValue(int32_t(100));
    p->setValue(int32_t(100), true);
  }
}

int32_t TapeDeck1AU::requestExtraBuffers(BufferBindingMap& map) {
  map.insertAt(kBusId, this, 2);
  map.insert(this, 1, 6, false);
  return 2;
}

BufferBinding* TapeDeck1AU::buffers(BufferBindingMap& map) {
  // The deck's own bus, then the preset volume's dry bus (when the rack has
  // one).
  return map.fillFromMain(map.find(this, 1), {map.find(this, 0), map.findById(kDryBusId)});
}

void TapeDeck1AU::enteredProcessingList() {
  ComponentAudio::enteredProcessingList();
  bindLinks();
}

void TapeDeck1AU::bindLinks() {
  const VL::DSP::GainRampLink* link = linkOf(database_, VL::ORA::DB::Rack::kPresetVolume, TapeDeck1::kTypeId);
  VL::ORA::DB::RackAccessLock lock;
  if (auto* deck = static_cast<TapeDeck1AudioData*>(dspAddress(audioDataForEdit(lock)))) {
    deck->setRequests(&requests_);
    deck->setPresetVolumeLink(link);
  }
}

void TapeDeck1AU::readXml(const XmlNode& componentElement) {
  XmlNode deck = componentElement;
  if (!findElement(deck, "tapedeck1au")) return;
  // The deck's file ("tapedeckbase" "filename") is opened once decks play
  // files.
  ComponentAudio::readXml(deck);
}

void TapeDeck1AU::writeXml(XmlNode& componentElement) const {
  XmlNode deck = componentElement.appendChildElement("tapedeck1au");
  if (deck.isNull()) return;
  ComponentAudio::writeXml(deck);
}

// ---------------------------------------------------------------------------
// Deck 2

void TapeDeck2AU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("pl") != nullptr) return;
  // The deck's host numbers are its table's; its switch takes none.
  if (ParameterBase* power = powerParameter()) power->clearFlags(P::kAutomatable);
  const Row rows[] = {
      {"Volume", "pv", 'f', &volumeAdaptor_, &tapeDeckVolumeText, kVolumeFlags},
      {"Play", "pl", 'b', &playAdaptor_, &onOffValueText, kPlayFlags},
      {"Stop", "st", 'b', &stopAdaptor_, &onOffValueText, kStopFlags},
      {"Record", "rec", 'b', &recordAdaptor_, &onOffValueText, kRecordFlags},
      {"Position", "pp", 'f', &positionAdaptor_, &tapeDeckPositionText, kPositionFlags},
      {"Limiting", "ll", 'f', &limitingAdaptor_, &onOffValueText, kLampFlags},
      {"Sync To Master", "iS", 'b', &syncAdaptor_, &onOffValueText, kSwitchFlags},
      {"Loop Start", "ls", 'f', &loopStartAdaptor_, &tapeDeckPositionText, kLoopPointFlags},
      {"Loop End", "le", 'f', &loopEndAdaptor_, &tapeDeckPositionText, kLoopPointFlags},
      {"Loop Starts Here", "lsh", 'b', &loopStartHereAdaptor_, &onOffValueText, kHereFlags},
      {"Loop Ends Here", "leh", 'b', &loopEndHereAdaptor_, &onOffValueText, kHereFlags},
      {"Loop", "l", 'b', &loopAdaptor_, &tapeDeckLoopText, kLoopFlags},
      {"Record Volume", "rv", 'f', &recordVolumeAdaptor_, &tapeDeckVolumeText, kVolumeFlags},
  };
  createRows(rows, std::size(rows));
  findParameter("pp")->setDefaultValue(0.5f);
}

void TapeDeck2AU::configureParameters() { configureCommon(); }

int32_t TapeDeck2AU::requestExtraBuffers(BufferBindingMap& map) {
  map.insert(this, 1, 4, false);
  return 1;
}

BufferBinding* TapeDeck2AU::buffers(BufferBindingMap& map) {
  return map.fillFromMain(map.find(this, 1), {map.findById(TapeDeck1AU::kBusId)});
}

void TapeDeck2AU::enteredProcessingList() {
  ComponentAudio::enteredProcessingList();
  bindLinks();
}

void TapeDeck2AU::bindLinks() {
  Component* first = fixedComponent(database_, VL::ORA::DB::Rack::kTapeDeck1);
  auto* deck1 = first != nullptr ? dynamic_cast<TapeDeck1AU*>(first->audio()) : nullptr;
  TapeDeckSyncRequests* requests = deck1 != nullptr ? &deck1->requests() : nullptr;
  // The side-chain input's gain, once the rack's side-chain input
  // publishes one; until then none (gain 1).
  const VL::DSP::GainRampLink* link = linkOf(database_, VL::ORA::DB::Rack::kSidechainInput, TapeDeck2::kTypeId);
  VL::ORA::DB::RackAccessLock lock;
  if (auto* deck = static_cast<TapeDeck2AudioData*>(dspAddress(audioDataForEdit(lock)))) {
    deck->setRequests(requests);
    deck->setSidechainLink(link);
    if (requests != nullptr && !deck->isHidden()) requests->set(TapeDeckSyncRequests::kSync, deck->getSyncToMaster());
  }
}

void TapeDeck2AU::readXml(const XmlNode& componentElement) {
  XmlNode deck = componentElement;
  if (!findElement(deck, "tapedeck2au")) return;
  ComponentAudio::readXml(deck);
}

void TapeDeck2AU::writeXml(XmlNode& componentElement) const {
  XmlNode deck = componentElement.appendChildElement("tapedeck2au");
  if (deck.isNull()) return;
  ComponentAudio::writeXml(deck);
}

// ---------------------------------------------------------------------------
// Model halves

namespace {

template <class D>
void showDeck(ComponentAudioBase* audio, bool shown) {
  if (audio == nullptr) return;
  VL::ORA::DB::RackAccessLock lock;
  if (auto* deck = static_cast<D*>(audio->dspAddress(audio->audioDataForEdit(lock)))) deck->setShown(shown);
}

}  // namespace

TapeDeck1::TapeDeck1() = default;

std::unique_ptr<ComponentAudioBase> TapeDeck1::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<TapeDeck1AU>();
}

void TapeDeck1::setShown(bool shown) {
  showDeck<TapeDeck1AudioData>(audio(), shown);
  shown_ = shown;
}

TapeDeck2::TapeDeck2() = default;

std::unique_ptr<ComponentAudioBase> TapeDeck2::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<TapeDeck2AU>();
}

void TapeDeck2::setShown(bool shown) {
  showDeck<TapeDeck2AudioData>(audio(), shown);
  shown_ = shown;
}

}  // namespace VL::ORA::COMP
