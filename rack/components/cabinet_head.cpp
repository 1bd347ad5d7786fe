#include "rack/components/cabinet_head.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dsp/base/exp2_table.h"
#include "host/core/thread_helpers.h"
#include "platform/debug_log.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/content_locations.h"
#include "rack/component/value_texts.h"
#include "rack/database/rack.h"

namespace VL::ORA::COMP {

namespace {

using VL::DSP::OraCabinet;

constexpr const char* kChannel = "+Rack.CabinetHead";

constexpr uint32_t kStoredFlags =
    ParameterBase::kStored | ParameterBase::kModulatable | ParameterBase::kControllable | ParameterBase::kUndoable;

// Cabinets without a back or horn recording.
bool hasNoBackPosition(int32_t t) { return t == 7 || (t >= 10 && t <= 17) || t == 21; }

// The first component in front of `c` with the head's type.
CabinetHead* headInFront(Component* c) {
  for (Component* p = c != nullptr ? c->previous : nullptr; p != nullptr; p = p->previous)
    if (p->typeId() == CabinetHead::kTypeId) return static_cast<CabinetHead*>(p);
  return nullptr;
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace

const char* const kCabinetNames[28] = {"1x12 TWEED ALNICO", "1x12 CUSTOM",       "2x12 TWEED BLUE",  "2x12 TWEED GREEN",
                                       "2x12 TWEED CERAM",  "2x12 BRIT 60s",     "2x12 CHIEF V-30",  "2x12 CUSTOM",
                                       "2x12 JAZZ",         "4x10 TWEED ALNICO", "4x12 UK 60s TALL", "4x12 UK 60s",
                                       "4x12 UK 80s",       "4x12 UK 70s",       "4x12 ROVO DOROR",  "4x12 DEVAVIVAZ",
                                       "4x12 VOROVORARO",   "1x15 BASS-VUZ",     "1x15 BASS-WR",     "4x10 BASS-VUZ",
                                       "4x10 BASS-WR",      "8x10 BASS-VUZ",     "8x10 BASS-WR",     "ROTATOR HORN CLS",
                                       "ROTATOR HORN OPN",  "ROTATOR BASS CLS",  "ROTATOR BASS OPN", "D.I.-BOX"};

// --- Head data ----------------------------------------------------------------------------

void CabinetHeadAudioData::learnVolume(bool on) noexcept {
  if (off_) return;
  OraCabinet::learnVolume(on);
}

void CabinetHeadAudioData::sendCabinetResponse() noexcept {
  if (!isProcessing() || feed_ == nullptr || selectedSlot_ < 0) return;
  takeSlotChanged(selectedSlot_);
  const int32_t cabinet = slotCabinet(selectedSlot_);
  feed_->send(cabinet, VL::DSP::speakerLoadRecord(cabinet));
}

void CabinetHeadAudioData::onActivate(bool fade) noexcept {
  OraCabinet::onActivate(fade);
  off_ = false;
}

void CabinetHeadAudioData::onDeactivate(bool fade) noexcept {
  OraCabinet::onDeactivate(fade);
  off_ = true;
  if (isLearningVolume()) finishVolumeLearning();
}

// --- Head audio --------------------------------------------------------------------------------

CabinetHeadAudio::CabinetHeadAudio() {
  dsp_.setLines(&lines_);
  dsp_.setFeed(&feed_);
}

CabinetHeadAudio::~CabinetHeadAudio() {
  dsp_.setFeed(nullptr);
  dsp_.release();
}

void CabinetHeadAudio::initialize() {
  ComponentAudio::initialize();
  if (findParameter("MV") != nullptr) return;
  Parameter<float>* volume =
      createFloatParameter(*this, &volumeAdaptor_, "Volume", "MV", &cabinetHeadVolumeText, true, false);
  volume->setFlags(ParameterBase::kStored | ParameterBase::kAutomatable | ParameterBase::kModulatable |
                   ParameterBase::kControllable | ParameterBase::kUndoable);
  volume->setDefaultValue(0.5f);
  Parameter<bool>* learn = createBoolParameter(*this, &learnAdaptor_, "Learn", "LL", &onOffValueText, false, false);
  learn->setFlags(ParameterBase::kBinary | ParameterBase::kMetaParam | ParameterBase::kModulatable |
                  ParameterBase::kControllable | ParameterBase::kUndoable);
  learn->setDefaultValue(false);
  // The version that added the level learn; "Volume" carries none.
  learn->setVersionCode(kLearnStamp);
}

void CabinetHeadAudio::initializeDsp() {
  dsp_.setLines(&lines_);
  dsp_.setFeed(&feed_);
  ComponentAudio::initializeDsp();
}

void CabinetHeadAudio::prepare(float sampleRate, int32_t blockSize) {
  editModel([&](Data& d) {
    d.prepare(sampleRate, blockSize, 1);
    d.sendCabinetResponse();
  });
}

void CabinetHeadAudio::applyPower(bool fade) {
  ComponentAudio::applyPower(fade);
  editModel([](Data& d) {
    if (!d.isProcessing()) return;
    d.setOff(false);
    d.sendCabinetResponse();
  });
}

void CabinetHeadAudio::switchOff(bool fade) {
  ComponentAudio::switchOff(fade);
  editModel([](Data& d) {
    if (d.isLearningVolume()) d.finishVolumeLearning();
    d.setOff(true);
  });
  if (inRack_) feed_.sendNoLoad();
}

void CabinetHeadAudio::detachFromRack() {
  ComponentAudio::detachFromRack();
  feed_.sendNoLoad();
  feed_.clear();
  inRack_ = false;
}

void CabinetHeadAudio::enteredProcessingList() {
  ComponentAudio::enteredProcessingList();
  inRack_ = true;
  Component* head = owner();
  if (head == nullptr) return;
  feed_.rebuild(*head);
  int32_t selected = -1;
  if (head->next != nullptr && head->next->typeId() == Cabinet::kTypeId) {
    auto* first = static_cast<Cabinet*>(head->next);
    selected = first->slot();
    // A lone sub-cabinet is always on (sub-cabinets never process, so the
    // head, which does, sees to it when the lists are built).
    if (first->cabinetAudio() != nullptr) first->cabinetAudio()->switchOnIfAlone();
  }
  bool running = false;
  editModel([&](Data& d) {
    d.setSelectedSlot(selected);
    running = d.isProcessing();
  });
  if (!running || selected < 0) {
    feed_.sendNoLoad();
    return;
  }
  editModel([](Data& d) { d.sendCabinetResponse(); });
}

void CabinetHeadAudio::processBlock(Data& data, int32_t frames, float* const* channels) noexcept {
  if (channels == nullptr || frames <= 0 || !data.isProcessing()) return;
  if (channels[0] == nullptr || channels[1] == nullptr) return;
  data.process(channels[0], channels[1], frames);
}

void CabinetHeadAudio::rampBlock(Data& data) noexcept {
  data.advanceBlock();
  const int32_t slot = data.selectedSlot();
  if (slot >= 0 && data.slotChanged(slot)) data.sendCabinetResponse();
}

// --- Head -------------------------------------------------------------------------------------

std::unique_ptr<ComponentAudioBase> CabinetHead::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<CabinetHeadAudio>();
}

Component* CabinetHead::companionAt(int32_t index) const {
  return index >= 0 && index < int32_t(subCabinets_.size()) ? subCabinets_[size_t(index)] : nullptr;
}

void CabinetHead::attachToRack() {
  Component::attachToRack();
  if (broughtCompanion_) return;
  broughtCompanion_ = true;
  VL::ORA::DB::Rack* r = rack();
  // A state being loaded brings its own sub-cabinets.
  if (r == nullptr || r->loading() || !subCabinets_.empty()) return;
  std::unique_ptr<Component> sub = r->createComponent(Cabinet::kTypeId);
  if (sub == nullptr) return;
  sub->setContainer(container());
  subCabinets_.push_back(static_cast<Cabinet*>(sub.release()));
}

bool CabinetHead::readChunk(VL::GP::Stream& stream) {
  if (!Component::readChunk(stream)) return false;
  rebuildSubCabinets();
  if (viewMode() == 2) changeViewMode(1, true);
  return true;
}

int32_t CabinetHead::takeSlot() {
  for (int32_t s = 0; s < kMaxSubCabinets; ++s)
    if (!slotUsed_[s]) {
      slotUsed_[s] = true;
      return s;
    }
  return -1;
}

void CabinetHead::releaseSlot(int32_t slot) {
  if (slot >= 0 && slot < kMaxSubCabinets) slotUsed_[slot] = false;
}

void CabinetHead::rebuildSubCabinets() {
  subCabinets_.clear();
  for (Component* c = next; c != nullptr && c->typeId() == Cabinet::kTypeId; c = c->next) {
    auto* sub = static_cast<Cabinet*>(c);
    if (sub->head() == this && slotUsed(sub->slot())) subCabinets_.push_back(sub);
  }
}

void CabinetHead::removeSubCabinet(Cabinet* sub) {
  if (sub == nullptr) return;
  releaseSlot(sub->slot());
  rebuildSubCabinets();
  if (ComponentAudioBase* a = sub->audio()) a->switchOff(false);
}

void CabinetHead::resizeSubCabinets(uint32_t count) {
  VL::ORA::DB::Rack* r = rack();
  count = std::min<uint32_t>(count, kMaxSubCabinets);
  if (r == nullptr) return;
  rebuildSubCabinets();
  while (subCabinets_.size() > count) {
    Cabinet* first = subCabinets_.front();
    removeSubCabinet(first);
    static_cast<CompanionHost*>(r)->removeCompanion(first);
    rebuildSubCabinets();
  }
  while (subCabinets_.size() < count) {
    std::unique_ptr<Component> sub = r->createComponent(Cabinet::kTypeId);
    if (sub == nullptr) break;
    sub->setContainer(container());
    Component* after = subCabinets_.empty() ? static_cast<Component*>(this) : subCabinets_.back();
    Component* raw = sub.release();
    const size_t before = subCabinets_.size();
    static_cast<CompanionHost*>(r)->insertCompanion(raw, after);
    rebuildSubCabinets();
    if (subCabinets_.size() == before) {
      // No slot could be had: the sub-cabinet does not stay.
      static_cast<CompanionHost*>(r)->removeCompanion(raw);
      break;
    }
  }
}

void CabinetHead::writePresetXml(VL::GP::XmlNode& element) const {
  Component::writePresetXml(element);
  VL::GP::XmlNode head = element.appendChildElement("cabinet-head");
  if (head.isNull()) return;
  head.setAttribute("num-registered-subcabinets", VL::GP::XmlValue::fromInt(int32_t(subCabinets_.size())));
  for (Cabinet* sub : subCabinets_) {
    VL::GP::XmlNode holder = head.appendChildElement("sub-cabinet");
    if (!holder.isNull()) sub->writeXml(holder);
  }
}

void CabinetHead::readPresetXml(const VL::GP::XmlNode& element) {
  struct Loading {
    bool& flag;
    ~Loading() { flag = false; }
  } loading{loading_};
  loading_ = true;
  Component::readPresetXml(element);
  VL::GP::XmlNode head;
  if (!findXmlChildByName("cabinet-head", element, head)) return;
  std::string text;
  if (!head.getAttribute("num-registered-subcabinets", text)) return;
  // An unsigned count; past eight sub-cabinets no slot is left.
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  if (n <= 0) return;
  resizeSubCabinets(uint32_t(std::min<long long>(n, kMaxSubCabinets)));
  VL::GP::XmlNode holder;
  if (!findXmlChildByName("sub-cabinet", head, holder)) return;
  for (Cabinet* sub : subCabinets_) {
    VL::GP::XmlNode data = holder;
    // An unreadable element keeps that sub-cabinet as it is.
    if (data.firstChildElement()) sub->readXml(data);
    if (!holder.nextSiblingElement()) break;
  }
}

void CabinetHead::writePresetChunk(VL::GP::Stream& stream) const {
  writeChunk(stream);
  writeSubCabinetBlock(stream);
}

bool CabinetHead::readPresetChunk(VL::GP::Stream& stream) {
  // Everything that decides whether the preset reads is checked before
  // anything changes: the head's chunk and the header of the block.
  const int64_t start = stream.tell();
  if (!checkChunk(stream)) return false;
  const int64_t size = stream.storage() != nullptr ? stream.storage()->size() : -1;
  const bool hasBlock = size < 0 || stream.tell() < size;
  if (hasBlock) {
    VL::ORA::DB::ChunkBlockRead probe(stream);
    if (!probe.valid()) return false;
  }
  stream.seek(start, 0);
  struct Loading {
    bool& flag;
    ~Loading() { flag = false; }
  } loading{loading_};
  loading_ = true;
  if (!readChunkKeepView(stream)) return false;
  return !hasBlock || readSubCabinetBlock(stream);
}

void CabinetHead::writeSubCabinetBlock(VL::GP::Stream& stream) const {
  VL::ORA::DB::ChunkBlockWrite block(stream, 1);
  block.writeInt32(int32_t(subCabinets_.size()));
  for (Cabinet* sub : subCabinets_) {
    sub->writeChunk(stream);
    block.countValue();
  }
  block.finish();
}

bool CabinetHead::readSubCabinetBlock(VL::GP::Stream& stream) {
  VL::ORA::DB::ChunkBlockRead block(stream);
  if (!block.valid()) return false;
  int32_t n = 0;
  if (!block.read(n)) n = 0;
  // A count outside 0..8 (a damaged chunk): at most eight, never fewer
  // than none.
  const uint32_t count = n <= 0 ? 0u : uint32_t(std::min<int32_t>(n, kMaxSubCabinets));
  resizeSubCabinets(count);
  bool ok = true;
  for (Cabinet* sub : subCabinets_) {
    if (!block.takeNested()) break;
    if (!sub->readChunkKeepView(stream)) {
      ok = false;
      break;
    }
  }
  return ok;
}

// --- Sub-cabinet ------------------------------------------------------------------------------

int32_t Cabinet::viewMode() const { return head_ != nullptr ? head_->viewMode() : Component::viewMode(); }

std::unique_ptr<ComponentAudioBase> Cabinet::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<CabinetAudio>();
}

int32_t Cabinet::slot() const { return cabinetAudio() != nullptr ? cabinetAudio()->slot() : -1; }

void Cabinet::attachToRack() {
  head_ = headInFront(this);
  int32_t slot = -1;
  if (head_ != nullptr) {
    slot = head_->takeSlot();
    if (slot < 0) VL::GP::debugLog(kChannel, "all eight cabinet slots are taken; the sub-cabinet has none");
  }
  if (CabinetAudio* a = cabinetAudio()) a->setSlot(slot);
  if (head_ != nullptr) head_->rebuildSubCabinets();
  // The framework's step reapplies every parameter: the slot's values reach
  // the head's model.
  Component::attachToRack();
}

void Cabinet::removedFromContainer() {
  Component::removedFromContainer();
  CabinetAudio* a = cabinetAudio();
  const int32_t s = slot();
  if (a != nullptr && s >= 0) a->editHeadModel([s](OraCabinet& m) { m.setSlotOn(s, false); });
  if (head_ != nullptr) head_->removeSubCabinet(this);
  if (a != nullptr) a->setSlot(-1);
  head_ = nullptr;
}

// --- Sub-cabinet audio: adaptors --------------------------------------------------------------

template <class F>
bool CabinetAudio::editHeadModel(F&& f) {
  const int32_t s = slot_.load();
  auto* sub = static_cast<Cabinet*>(owner());
  CabinetHead* head = sub != nullptr ? sub->head() : nullptr;
  if (s < 0 || head == nullptr || head->headAudio() == nullptr) return false;
  return head->headAudio()->editModel([&](CabinetHeadAudioData& d) { f(static_cast<OraCabinet&>(d)); });
}

class CabinetAudio::FloatAdaptor : public ValueAdaptor<float> {
 public:
  using Setter = void (OraCabinet::*)(int32_t, float) noexcept;
  FloatAdaptor(CabinetAudio& audio, Setter setter) : audio_(audio), setter_(setter) {}
  void valueChanged(void* dsp, const float& value, bool apply) override {
    (void)dsp;
    cached_.store(value);
    if (apply) push();
  }
  float cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    return cached_.load();
  }
  void push() {
    const float v = cached_.load();
    const Setter setter = setter_;
    audio_.editHeadModel([&](OraCabinet& m) { (m.*setter)(audio_.slot(), v); });
  }

 private:
  CabinetAudio& audio_;
  Setter setter_;
  std::atomic<float> cached_{0.0f};
};

class CabinetAudio::BoolAdaptor : public ValueAdaptor<bool> {
 public:
  using Setter = void (OraCabinet::*)(int32_t, bool) noexcept;
  BoolAdaptor(CabinetAudio& audio, Setter setter, std::atomic<bool>* store)
      : audio_(audio), setter_(setter), store_(store) {}
  void valueChanged(void* dsp, const bool& value, bool apply) override {
    (void)dsp;
    cached_.store(value);
    if (store_ != nullptr) store_->store(value);
    if (apply) push();
  }
  bool cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    return cached_.load();
  }
  void push() {
    const bool v = cached_.load();
    const Setter setter = setter_;
    audio_.editHeadModel([&](OraCabinet& m) { (m.*setter)(audio_.slot(), v); });
  }

 private:
  CabinetAudio& audio_;
  Setter setter_;
  std::atomic<bool>* store_;
  std::atomic<bool> cached_{false};
};

struct CabinetAudio::IntSetting {
  enum Kind { kCabinet, kMicrophone, kPosition };
};

class CabinetAudio::IntAdaptor : public LinearValueConverter<int32_t> {
 public:
  IntAdaptor(CabinetAudio& audio, int kind, float maximum) : audio_(audio), kind_(kind) {
    lo = 0.0f;
    hi = maximum;
  }
  void valueChanged(void* dsp, const int32_t& value, bool apply) override {
    (void)dsp;
    switch (kind_) {
      case IntSetting::kCabinet:
        audio_.cabinet_.store(value);
        break;
      case IntSetting::kMicrophone:
        audio_.microphone_.store(value);
        break;
      default:
        audio_.position_.store(value);
        break;
    }
    if (apply) push();
  }
  int32_t cachedValue(void* dsp, bool modulated) const override {
    (void)dsp;
    (void)modulated;
    switch (kind_) {
      case IntSetting::kCabinet:
        return audio_.effectiveCabinet();
      case IntSetting::kMicrophone:
        return audio_.effectiveMicrophone();
      default:
        return audio_.effectivePosition();
    }
  }
  void push() {
    const int32_t slot = audio_.slot();
    switch (kind_) {
      case IntSetting::kCabinet: {
        const int32_t t = audio_.effectiveCabinet();
        audio_.editHeadModel([&](OraCabinet& m) { m.setSlotCabinet(slot, t); });
        break;
      }
      case IntSetting::kMicrophone: {
        const int32_t mic = audio_.effectiveMicrophone();
        audio_.editHeadModel([&](OraCabinet& m) { m.setSlotMicrophone(slot, mic); });
        break;
      }
      default: {
        const int32_t p = audio_.effectivePosition();
        audio_.editHeadModel([&](OraCabinet& m) { m.setSlotPosition(slot, p); });
        break;
      }
    }
  }

 private:
  CabinetAudio& audio_;
  int kind_;
};

CabinetAudio::CabinetAudio() = default;
CabinetAudio::~CabinetAudio() = default;

int32_t CabinetAudio::effectivePosition() const {
  const int32_t t = effectiveCabinet();
  if (t == OraCabinet::kDirectBox) return 0;
  const int32_t p = std::clamp(position_.load(), 0, 4);
  return p == 4 && hasNoBackPosition(t) ? 3 : p;
}

int32_t CabinetAudio::effectiveMicrophone() const {
  if (effectiveCabinet() >= 23) return 0;
  if (effectivePosition() == 4) return 3;
  return std::clamp(microphone_.load(), 0, 4);
}

void CabinetAudio::initialize() {
  ComponentAudio::initialize();
  if (findParameter("Vol") != nullptr) return;
  struct FloatRow {
    const char* name;
    const char* id;
    float initial;
    ValueTextFunction text;
    FloatAdaptor::Setter setter;
    bool modulatable;
  };
  const FloatRow floats[] = {
      {"Volume", "Vol", 0.5f, &cabinetSlotVolumeText, &OraCabinet::setSlotVolume, true},
      {"Pan", "Pan", 0.5f, &cabinetBalanceText, &OraCabinet::setSlotPan, true},
      {"Air", "Air", 0.0f, &cabinetAirText, &OraCabinet::setSlotRoom, true},
      {"Distance", "Dst", 0.0f, &cabinetDistanceText, &OraCabinet::setSlotDistance, true},
      {"Bass", "Bs", 0.5f, &cabinetToneText, &OraCabinet::setSlotBass, true},
      {"Treble", "Trb", 0.5f, &cabinetToneText, &OraCabinet::setSlotTreble, true},
      {"Size", "Sz", 0.5f, &cabinetSizeText, &OraCabinet::setSlotSize, false},
  };
  for (const FloatRow& row : floats) {
    floatAdaptors_.push_back(std::make_unique<FloatAdaptor>(*this, row.setter));
    Parameter<float>* p =
        createFloatParameter(*this, floatAdaptors_.back().get(), row.name, row.id, row.text, true, false);
    p->setFlags(row.modulatable ? kStoredFlags : kStoredFlags & ~ParameterBase::kModulatable);
    p->setDefaultValue(row.initial);
  }
  intAdaptors_.push_back(std::make_unique<IntAdaptor>(*this, IntSetting::kCabinet, 27.0f));
  Parameter<int32_t>* cabinet =
      createIntParameter(*this, intAdaptors_.back().get(), "Cabinet", "Cab", &cabinetNameText, true, false);
  cabinet->setFlags(kStoredFlags | ParameterBase::kMetaParam);
  cabinet->setStepCount(28);
  cabinet->setDefaultValue(0);
  cabinet->setStreamConverter(&cabinetConverter_, false);

  boolAdaptors_.push_back(std::make_unique<BoolAdaptor>(*this, &OraCabinet::setSlotPhase, nullptr));
  Parameter<bool>* phase =
      createBoolParameter(*this, boolAdaptors_.back().get(), "Phase", "Phs", &cabinetPhaseText, true, false);
  phase->setFlags((kStoredFlags & ~ParameterBase::kModulatable) | ParameterBase::kBinary);
  phase->setDefaultValue(false);
  phase->setStreamConverter(&phaseConverter_, false);

  intAdaptors_.push_back(std::make_unique<IntAdaptor>(*this, IntSetting::kMicrophone, 4.0f));
  Parameter<int32_t>* mic =
      createIntParameter(*this, intAdaptors_.back().get(), "Mic", "Mic", &cabinetMicrophoneText, true, false);
  mic->setFlags(kStoredFlags | ParameterBase::kMetaParam);
  mic->setStepCount(5);
  mic->setDefaultValue(0);

  intAdaptors_.push_back(std::make_unique<IntAdaptor>(*this, IntSetting::kPosition, 4.0f));
  Parameter<int32_t>* position =
      createIntParameter(*this, intAdaptors_.back().get(), "Mic Pos", "MPos", &cabinetPositionText, true, false);
  position->setFlags(kStoredFlags | ParameterBase::kMetaParam);
  position->setStepCount(5);
  position->setDefaultValue(0);

  boolAdaptors_.push_back(std::make_unique<BoolAdaptor>(*this, &OraCabinet::setSlotOn, &on_));
  Parameter<bool>* on =
      createBoolParameter(*this, boolAdaptors_.back().get(), "On", "Pwr", &onOffValueText, true, false);
  on->setFlags(kStoredFlags | ParameterBase::kAutomatable | ParameterBase::kBinary);
  on->setDefaultValue(false);
}

void CabinetAudio::configureParameters() {
  for (const char* id : {"Air", "Dst"})
    if (auto* p = dynamic_cast<Parameter<float>*>(findParameter(id))) {
      p->setDefaultValue(0.0f);
      p->setValue(0.0f);
    }
}

bool CabinetAudio::readChunk(VL::GP::Stream& stream) {
  if (!ComponentAudio::readChunk(stream)) return false;
  // Older chunks stored the phase of three cabinets the other way round.
  if (phaseConverter_.version() == 1) {
    const int32_t t = storedCabinet();
    if (t == 9 || t == 18 || t == 19)
      if (auto* phase = dynamic_cast<Parameter<bool>*>(findParameter("Phs"))) phase->setValue(!phase->value());
  }
  return true;
}

void CabinetAudio::switchOnIfAlone() {
  Component* self = owner();
  if (self == nullptr) return;
  const bool first = self->previous == nullptr || self->previous->typeId() != Cabinet::kTypeId;
  const bool alone = self->next == nullptr || self->next->typeId() != Cabinet::kTypeId;
  if (first && alone && !on_.load())
    if (ParameterBase* on = findParameter("Pwr")) on->setValue(true);
}

void CabinetAudio::setSlot(int32_t slot) { slot_.store(slot >= 0 && slot < 8 ? slot : -1); }

void CabinetAudio::pushSlot() {
  for (auto& a : floatAdaptors_) static_cast<FloatAdaptor*>(a.get())->push();
  for (auto& a : intAdaptors_) static_cast<IntAdaptor*>(a.get())->push();
  for (auto& a : boolAdaptors_) static_cast<BoolAdaptor*>(a.get())->push();
}

int32_t CabinetIDStreamConverter::fromStored(const int32_t& v) const {
  switch (version()) {
    case 1:
      return v <= 7 ? v : (v <= 12 ? v + 1 : v + 2);
    case 2:
      return v == 14 ? v + 1 : (v > 14 ? v + 2 : v);
    default:
      return v;
  }
}

// --- Value texts ---------------------------------------------------------------------------------

void cabinetSlotVolumeText(float x, std::string& out, Component* owner) {
  out = owner != nullptr ? format("%+5.1fdB", double(40.0f * x - 20.0f)) : std::string();
}

void cabinetBalanceText(float x, std::string& out, Component* owner) {
  (void)owner;
  if (x == 0.5f) {
    out = "Center";
  } else if (x == 0.0f) {
    out = "Left";
  } else if (x == 1.0f) {
    out = "Right";
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "%3.0f %s", double(std::fabs(200.0f * x - 100.0f)), x < 0.5f ? "Left" : "Right");
    out = text;
  }
}

void cabinetAirText(float x, std::string& out, Component* owner) {
  (void)owner;
  out = format("%4.1f %%", double(100.0f * x));
}

void cabinetDistanceText(float x, std::string& out, Component* owner) {
  out = owner != nullptr ? format("%4.2f m", double(5.0f * x * x)) : std::string();
}

void cabinetToneText(float x, std::string& out, Component* owner) {
  out = owner != nullptr ? format("%+5.1fdB", double(30.0f * x - 15.0f)) : std::string();
}

void cabinetSizeText(float x, std::string& out, Component* owner) {
  if (owner == nullptr) {
    out.clear();
    return;
  }
  const float f = VL::DSP::exp2Lookup(1169.1256f + 61.74878f * x);
  out = format("%+4.1f%%", double((f - 1.0f) * 100.0f));
}

void cabinetNameText(float x, std::string& out, Component* owner) {
  if (owner == nullptr) {
    out.clear();
    return;
  }
  const int32_t n = std::clamp(int32_t(std::rint(27.0f * x)), 0, 27);
  out = kCabinetNames[n];
}

void cabinetPhaseText(float x, std::string& out, Component* owner) {
  (void)owner;
  out = x >= 0.5f ? "+" : "-";
}

namespace {

const CabinetAudio* subAudioOf(Component* owner) {
  auto* sub = dynamic_cast<Cabinet*>(owner);
  return sub != nullptr ? sub->cabinetAudio() : nullptr;
}

}  // namespace

void cabinetMicrophoneText(float x, std::string& out, Component* owner) {
  static const char* const guitar[5] = {"DYNAMIC 57", "DYNAMIC 421II", "DYNAMIC 606", "CONDENSER 87", "TUBE CONDENS."};
  static const char* const bass[5] = {"DYNAMIC 7", "DYNAMIC 421II", "DYNAMIC 20", "CONDENSER 87", "CONDENSER 47"};
  const int32_t index = std::clamp(int32_t(4.0f * x), 0, 4);
  const CabinetAudio* a = subAudioOf(owner);
  if (a == nullptr) {
    out = guitar[index];
    return;
  }
  const int32_t t = a->effectiveCabinet();
  int32_t p = std::clamp(a->storedPosition(), 0, 4);
  if (p == 4 && hasNoBackPosition(t)) p = 3;
  if (t != 27 && p == 4) {
    if (t <= 9 && t != 7) {
      out = "CONDENSER 87";
      return;
    }
    if (t == 18 || t == 19 || t == 20 || t == 22) {
      out = "CONDENS.460";
      return;
    }
  }
  if (t >= 17 && t <= 22)
    out = bass[index];
  else if (t == 23 || t == 24)
    out = "CONDENS.460";
  else if (t == 25 || t == 26)
    out = "CONDENSER 87";
  else if (t == 27)
    out = "NO MIC";
  else
    out = guitar[index];
}

void cabinetPositionText(float x, std::string& out, Component* owner) {
  static const char* const positions[4] = {"ON AXIS", "OFF AXIS", "EDGE", "FAR"};
  const CabinetAudio* a = subAudioOf(owner);
  if (a != nullptr && a->effectiveCabinet() == 27) {
    out = "NO MIC";
    return;
  }
  const int32_t index = std::clamp(int32_t(4.0f * x), 0, 4);
  if (index < 4) {
    out = positions[index];
    return;
  }
  if (a == nullptr) {
    out = "Back/Horn";
    return;
  }
  const int32_t t = a->effectiveCabinet();
  if ((t <= 9 && t != 7) || (t >= 18 && t <= 26 && t != 21))
    out = (t == 18 || t == 19 || t == 20 || t == 22) ? "HORN" : "BACK";
  else
    out.clear();
}

void cabinetHeadVolumeText(float x, std::string& out, Component* owner) {
  if (owner == nullptr) {
    out.clear();
    return;
  }
  volatile float scaled = 30.0f * x;
  out = format("%+5.1fdB", double(scaled - 21.0f));
}

}  // namespace VL::ORA::COMP
