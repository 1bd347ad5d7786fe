#include "rack/component/component_audio_base.h"

#include <cmath>

#include "host/core/thread_helpers.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_list.h"
#include "rack/component/rack_lock.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::COMP {

using VL::DSP::EffectBase;
using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::DB::ChunkBlockRead;
using VL::ORA::DB::ChunkBlockWrite;
using VL::ORA::DB::RackAccessLock;

// ---------------------------------------------------------------------------
// Modulation sources

ParameterBase* ModulationSource::target(int32_t index) const {
  return index >= 0 && index < kTargetCount ? targets_[index] : nullptr;
}

int32_t ModulationSource::indexOf(const ParameterBase* parameter) const {
  if (parameter == nullptr) return -1;
  for (int32_t i = 0; i < kTargetCount; ++i)
    if (targets_[i] == parameter) return i;
  return -1;
}

int32_t ModulationSource::firstFreeIndex() const {
  for (int32_t i = 0; i < kTargetCount; ++i)
    if (targets_[i] == nullptr) return i;
  return -1;
}

bool ModulationSource::setTarget(ParameterBase* parameter, int32_t index) {
  if (parameter == nullptr || index < 0 || index >= kTargetCount || targets_[index] != nullptr) return false;
  targets_[index] = parameter;
  enabled_[index] = true;
  return true;
}

void ModulationSource::removeTarget(const ParameterBase* parameter) {
  const int32_t i = indexOf(parameter);
  if (i < 0) return;
  targets_[i] = nullptr;
  enabled_[i] = false;
}

bool ModulationSource::targetEnabled(int32_t index) const {
  return index >= 0 && index < kTargetCount && enabled_[index];
}

bool ModulationSource::targetEnabledFor(const ParameterBase* parameter) const {
  return targetEnabled(indexOf(parameter));
}

void ModulationSource::setTargetEnabled(int32_t index, bool enabled) {
  if (index >= 0 && index < kTargetCount && targets_[index] != nullptr) enabled_[index] = enabled;
}

void ModulationSource::resetTargetModulation() {
  for (ParameterBase* p : targets_)
    if (p != nullptr) p->resetModulation();
}

void ModulationSource::setValue(float value) noexcept {
  if (std::isnan(value)) value = 0.0f;
  value_.store(value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value), std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Parameter creators

namespace {

template <class T>
Parameter<T>* createParameter(ComponentAudioBase& audio, ValueAdaptor<T>* converter, const std::string& name,
                              const std::string& id, ValueTextFunction valueText, bool stored, bool ownsConverter) {
  auto parameter = std::make_unique<Parameter<T>>(name, id, audio.owner(), converter, ownsConverter);
  if (stored) parameter->addFlags(ParameterBase::kStored);
  parameter->setValueText(valueText);
  return audio.addParameter(std::move(parameter));
}

}  // namespace

Parameter<float>* createFloatParameter(ComponentAudioBase& audio, ValueAdaptor<float>* converter,
                                       const std::string& name, const std::string& id, ValueTextFunction valueText,
                                       bool stored, bool ownsConverter) {
  return createParameter(audio, converter, name, id, valueText, stored, ownsConverter);
}

Parameter<bool>* createBoolParameter(ComponentAudioBase& audio, ValueAdaptor<bool>* converter, const std::string& name,
                                     const std::string& id, ValueTextFunction valueText, bool stored,
                                     bool ownsConverter) {
  return createParameter(audio, converter, name, id, valueText, stored, ownsConverter);
}

Parameter<int32_t>* createIntParameter(ComponentAudioBase& audio, ValueAdaptor<int32_t>* converter,
                                       const std::string& name, const std::string& id, ValueTextFunction valueText,
                                       bool stored, bool ownsConverter) {
  return createParameter(audio, converter, name, id, valueText, stored, ownsConverter);
}

Parameter<float>* createKnobParameter(ComponentAudioBase& audio, ValueAdaptor<float>& adaptor, const char* name,
                                      const char* id, ValueTextFunction valueText) {
  Parameter<float>* p = createFloatParameter(audio, &adaptor, name, id, valueText, true, false);
  p->setFlags(ParameterBase::kStored | ParameterBase::kDefaultFlags);
  p->setDefaultValue(0.5f);
  return p;
}

Parameter<bool>* createSwitchParameter(ComponentAudioBase& audio, ValueAdaptor<bool>& adaptor, const char* name,
                                       const char* id, ValueTextFunction valueText, bool binary) {
  Parameter<bool>* p = createBoolParameter(audio, &adaptor, name, id, valueText, true, false);
  p->setFlags(ParameterBase::kStored | ParameterBase::kDefaultFlags | (binary ? ParameterBase::kBinary : 0u));
  p->setDefaultValue(false);
  return p;
}

// ---------------------------------------------------------------------------
// Life

ComponentAudioBase::ComponentAudioBase() = default;

ComponentAudioBase::~ComponentAudioBase() = default;

void ComponentAudioBase::initializeDsp() {
  const bool fixed = owner_ != nullptr && owner_->isFix();
  enableAutomation_ = !fixed;
  staticAutomation_ = fixed;
  dspInitialized_ = true;
}

void ComponentAudioBase::releaseDsp() { dspInitialized_ = false; }

void ComponentAudioBase::initialize() {
  if (owner_ == nullptr || !owner_->hasOnOffSwitch() || power_ != nullptr) return;
  Parameter<bool>* power = createBoolParameter(*this, &onOffAdaptor_, "On/Off", "Pwr", &onOffValueText, true, false);
  power->setFlags(kPowerParameterFlags);
  power_ = power;
}

void ComponentAudioBase::initializeParameters() {
  configureParameters();
  beforeParameterReset();
  for (auto& p : parameters_)
    if (p.get() != power_) p->resetToDefault();
}

void ComponentAudioBase::loadInitPreset() {
  if (owner_ == nullptr || database_ == nullptr) return;
  VL::ORA::DB::SoundDatabase* sound = database_->soundDatabase();
  if (sound == nullptr) return;
  if (!sound->applyComponentPreset(*owner_, "INIT", "Factory")) sound->applyDefaultComponentPreset(*owner_);
}

void ComponentAudioBase::reapplyParameters() {
  if (owner_ != nullptr && owner_->typeId() == 89000) return;
  for (auto& p : parameters_) p->reapplyValue();
}

// ---------------------------------------------------------------------------
// Attaching

void ComponentAudioBase::attachToRack() {
  addModulationSources();
  registerHostAutomation();
  if (ModulationRegistry* modulation = modulationDatabase()) modulation->componentAttached(*this);
  {
    RackAccessLock lock;
    if (EffectBase* effect = audioDataForEdit(lock)) {
      if (effect->initState() == EffectBase::Uninitialised) effect->initialize();
      const float rate = database_ != nullptr ? database_->sampleRate() : -1.0f;
      const int32_t block = database_ != nullptr ? database_->blockSize() : 0;
      if (rate > 0.0f && block > 0) effect->prepare(rate, block, 1);
    }
  }
  reapplyParameters();
  if (owner_ != nullptr && !owner_->hasOnOffSwitch()) applyPower(true);
}

void ComponentAudioBase::detachFromRack() {
  if (ModulationRegistry* modulation = modulationDatabase()) {
    modulation->clearTargetsOf(*this);
    for (ModulationSource* source : modulationSources_) modulation->removeSource(*source);
  }
  unregisterHostAutomation();
}

// ---------------------------------------------------------------------------
// Parameters

void ComponentAudioBase::setParameterVersion(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  const int32_t code = a * 100000000 + b * 1000000 + c * 10000 + d * 100 + e;
  for (auto& p : parameters_) p->setVersionCode(code);
}

ParameterBase* ComponentAudioBase::findParameter(std::string_view id) const {
  for (const auto& p : parameters_)
    if (p->id() == id) return p.get();
  return nullptr;
}

ParameterBase* ComponentAudioBase::findParameterByName(std::string_view name) const {
  for (const auto& p : parameters_)
    if (p->name() == name) return p.get();
  return nullptr;
}

void ComponentAudioBase::databaseChanged() {
  for (auto& p : parameters_) attachChild(*p);
}

const LegacyParameterIds::Entry* ComponentAudioBase::legacyEntry(const std::string& id) const {
  if (legacyIds_ == nullptr) return nullptr;
  for (size_t i = 0; i < legacyIds_->count; ++i)
    if (id == legacyIds_->entries[i].id) return &legacyIds_->entries[i];
  return nullptr;
}

void ComponentAudioBase::applyLegacyEntry(const LegacyParameterIds::Entry& entry) {
  if (ParameterBase* target = findParameter(legacyIds_->targetId)) target->setValue(entry.value);
}

// ---------------------------------------------------------------------------
// Host automation and modulation

void ComponentAudioBase::markModified() {
  if (database_ != nullptr)
    if (VL::ORA::DB::SoundDatabase* sound = database_->soundDatabase()) sound->setModified();
}

HostAutomationRegistry* ComponentAudioBase::hostAutomation() const {
  if (database_ == nullptr) return nullptr;
  VL::ORA::DB::RealTimeControlDatabase* realTime = database_->realTimeControlDatabase();
  return realTime != nullptr ? &realTime->hostAutomation() : nullptr;
}

ModulationRegistry* ComponentAudioBase::rackModulation() const {
  if (database_ == nullptr) return nullptr;
  VL::ORA::DB::RealTimeControlDatabase* realTime = database_->realTimeControlDatabase();
  return realTime != nullptr ? &realTime->modulation() : nullptr;
}

ModulationRegistry* ComponentAudioBase::modulationDatabase() const {
  ComponentList* list = owner_ != nullptr ? owner_->container() : nullptr;
  return list != nullptr ? list->modulationDatabase() : nullptr;
}

void ComponentAudioBase::setAutomationEnabled(bool on) {
  if (enableAutomation_ == on) return;
  if (on) {
    enableAutomation_ = true;
    registerHostAutomation();
  } else {
    unregisterHostAutomation();
    enableAutomation_ = false;
  }
  if (HostAutomationRegistry* automation = hostAutomation()) automation->resetValueCache();
  markModified();
}

void ComponentAudioBase::setStaticAutomation(bool value, bool apply) {
  staticAutomation_ = value;
  if (!apply) return;
  unregisterHostAutomation();
  registerHostAutomation();
  if (HostAutomationRegistry* automation = hostAutomation()) automation->resetValueCache();
  markModified();
}

void ComponentAudioBase::registerHostAutomation() {
  if (!enableAutomation_ || hostAutomationRegistered_ || owner_ == nullptr) return;
  if (!owner_->isInTopLevelList()) return;
  if (HostAutomationRegistry* automation = hostAutomation()) {
    automation->registerComponent(*this);
    hostAutomationRegistered_ = true;
  }
}

void ComponentAudioBase::unregisterHostAutomation() {
  if (!hostAutomationRegistered_) return;
  if (HostAutomationRegistry* automation = hostAutomation()) automation->unregisterComponent(*this);
  hostAutomationRegistered_ = false;
}

void ComponentAudioBase::addModulationSource(ModulationSource& source, const std::string& name, const std::string& id) {
  source.name_ = name;
  source.id_ = id;
  source.owner_ = owner_;
  modulationSources_.push_back(&source);
}

void ComponentAudioBase::addModulationSources() {
  if (ModulationRegistry* modulation = modulationDatabase())
    for (ModulationSource* source : modulationSources_) modulation->addSource(*source);
}

void ComponentAudioBase::removeModulationSources() {
  if (ModulationRegistry* modulation = modulationDatabase())
    for (ModulationSource* source : modulationSources_) modulation->removeSource(*source);
}

// ---------------------------------------------------------------------------
// State

void ComponentAudioBase::readParameterXml(const XmlNode& element) {
  std::string id;
  if (!element.getAttribute("id", id)) return;
  if (const LegacyParameterIds::Entry* legacy = legacyEntry(id)) {
    // A switch that was on: its "value" is a non-zero integer.
    std::string text;
    if (element.getAttribute("value", text) && XmlValue::toInt(text) != 0) applyLegacyEntry(*legacy);
    return;
  }
  if (ParameterBase* p = findParameter(id)) p->readXml(element);
}

void ComponentAudioBase::readXml(const XmlNode& componentElement) {
  XmlNode audio = componentElement;
  if (!audio.firstChildElement()) return;
  while (!audio.hasName("component-audio"))
    if (!audio.nextSiblingElement()) return;
  XmlNode parameters = audio;
  if (!parameters.firstChildElement()) return;
  while (!parameters.hasName("parameters"))
    if (!parameters.nextSiblingElement()) return;
  std::string text;
  if (parameters.getAttribute("num-parameters", text) && XmlValue::toInt(text) != 0) {
    XmlNode child = parameters;
    if (child.firstChildElement()) {
      do {
        readParameterXml(child);
      } while (child.nextSiblingElement());
    }
  }
  if (parameters.getAttribute("enable-automation", text)) enableAutomation_ = XmlValue::toInt(text) != 0;
  if (parameters.getAttribute("static-automation", text)) staticAutomation_ = XmlValue::toInt(text) != 0;
}

void ComponentAudioBase::writeXml(XmlNode& componentElement) const {
  XmlNode audio = componentElement.appendChildElement("component-audio");
  if (audio.isNull()) return;
  audio.setAttribute("version", XmlValue::fromInt(2));
  XmlNode parameters = audio.appendChildElement("parameters");
  int32_t stored = 0;
  for (const auto& p : parameters_) {
    if (!p->isStored()) continue;
    p->writeXml(parameters);
    ++stored;
  }
  parameters.setAttribute("num-parameters", XmlValue::fromInt(stored));
  parameters.setAttribute("enable-automation", enableAutomation_ ? "1" : "0");
  parameters.setAttribute("static-automation", staticAutomation_ ? "1" : "0");
}

bool ComponentAudioBase::readChunk(VL::GP::Stream& stream) {
  // Nothing changes unless the whole block reads: the first pass only
  // walks it, the second applies it.
  const int64_t start = stream.tell();
  if (!checkChunk(stream)) return false;
  stream.seek(start, 0);
  if (!readChunkBlocks(stream, true)) return false;
  afterChunkRead();
  syncToTempo();
  return true;
}

bool ComponentAudioBase::readChunkBlocks(VL::GP::Stream& stream, bool apply) {
  ChunkBlockRead block(stream);
  if (!block.valid()) return false;
  uint32_t count = 0;
  block.read(count);
  for (uint32_t i = 0; i < count; ++i) {
    // A count larger than the block holds ends at the block's end.
    if (!block.valid() || stream.tell() >= block.end()) break;
    ChunkBlockRead entry(stream);
    if (!entry.valid()) return false;
    std::string id;
    if (entry.tag() == 2)
      entry.readWideString(id);
    else
      entry.readString(id);
    if (const LegacyParameterIds::Entry* legacy = legacyEntry(id)) {
      // The switch's range block, then its value block with a 32-bit
      // integer.
      { ChunkBlockRead range(stream); }
      int32_t on = 0;
      {
        ChunkBlockRead value(stream);
        value.read(on);
      }
      if (!entry.valid()) return false;
      if (on != 0 && apply) applyLegacyEntry(*legacy);
    } else if (ParameterBase* p = findParameter(id)) {
      if (!(apply ? p->readChunk(stream) : p->checkChunk(stream))) return false;
    }
    if (!entry.skipToEnd()) return false;
  }
  return block.skipToEnd();
}

void ComponentAudioBase::writeChunk(VL::GP::Stream& stream) const {
  ChunkBlockWrite block(stream, 1);
  block.writeUInt32(uint32_t(parameters_.size()));
  for (const auto& p : parameters_) {
    ChunkBlockWrite entry(stream, 3);
    entry.writeString(p->id());
    p->writeChunk(stream);
    entry.finish();
  }
  block.finish();
}

// ---------------------------------------------------------------------------
// DSP objects

EffectBase* ComponentAudioBase::audioDataForRead() {
  if (EffectBase* live = liveDsp()) return live;
  return dsp();
}

EffectBase* ComponentAudioBase::audioDataForEdit(RackAccessLock& lock) {
  EffectBase* live = liveDsp();
  EffectBase* target = live != nullptr ? live : dspForEdit();
  if (target == nullptr) return nullptr;
  if (!VL::AB::inAudioContext()) {
    // What the audio thread hands off while the hold lasts is applied when
    // the record lets the guard go.
    lock.holdGuard(guard, this);
    // A rebuild may have changed the live copy while the hold waited.
    EffectBase* now = liveDsp();
    return now != nullptr ? now : dspForEdit();
  }
  // The audio thread inside one of this component's callbacks (or its
  // hand-off) already keeps everyone else out; only the audio thread sets
  // inCallback.
  if (guard.inCallback.load()) return target;
  if (live != nullptr && handOffPaused_.load()) return nullptr;
  if (!lock.enterGuard(guard)) return nullptr;
  return target;
}

bool ComponentAudioBase::isEditable() {
  EffectBase* live = liveDsp();
  return live == nullptr || !live->isProcessing();
}

bool ComponentAudioBase::addToProcessList(ProcessList& list, const ProcessEntry& entry) {
  list.processEntries.push_back(entry);
  return true;
}

bool ComponentAudioBase::addToRampList(ProcessList& list, const ProcessEntry& entry) {
  list.rampEntries.push_back(entry);
  return true;
}

void ComponentAudioBase::setLiveDsp(void* copy) {
  // The copy's EffectBase part: the template knows the type; the base
  // keeps the address of an EffectBase it was given.
  EffectBase* effect = copy != nullptr ? effectAt(copy) : nullptr;
  liveAddress_.store(copy, std::memory_order_release);
  liveDsp_.store(effect, std::memory_order_release);
}

void ComponentAudioBase::registerLiveDsp(TimeInfoHub* hub, TimeInfoRelay& relay) {
  EffectBase* live = liveDsp();
  if (hub == nullptr || live == nullptr || live->timeInfoNeeds() == 0) return;
  relay.setNeeds(live->timeInfoNeeds());
  hub->addListener(&relay);
}

void ComponentAudioBase::clearLiveDsp() {
  liveAddress_.store(nullptr, std::memory_order_release);
  liveDsp_.store(nullptr, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Hand-off

void ComponentAudioBase::handOff(ParameterBase& parameter) noexcept {
  parameter.markHandOff();
  handOffPending_.store(true);
}

namespace {

// The hand-off batches open on this thread.
thread_local int32_t tHandOffBatches = 0;

}  // namespace

ComponentAudioBase::HandOffBatch::HandOffBatch() noexcept { ++tHandOffBatches; }

ComponentAudioBase::HandOffBatch::~HandOffBatch() { --tHandOffBatches; }

void ComponentAudioBase::handOffFromAudioThread(ParameterBase& parameter) noexcept {
  // Marked before the guard is tried: a thread that holds the component
  // looks for marks after it lets go, so a mark never waits unseen.
  handOff(parameter);
  if (tHandOffBatches == 0) applyMarkedHandOff();
}

void ComponentAudioBase::applyMarkedHandOff() noexcept {
  if (guard.inCallback.load()) {
    // Inside this component's callback or hand-off already.
    if (void* live = liveAddress_.load(std::memory_order_acquire)) {
      if (!handOffPaused_.load()) applyHandOff(live, liveDsp());
    }
    return;
  }
  void* live = liveAddress_.load(std::memory_order_acquire);
  if (live != nullptr && handOffPaused_.load()) return;
  if (!guard.enterForEdit()) return;
  // The live copy may have changed before the entry.
  live = liveAddress_.load(std::memory_order_acquire);
  if (live != nullptr) {
    if (!handOffPaused_.load()) applyHandOff(live, liveDsp());
  } else if (EffectBase* own = dspForEdit()) {
    applyHandOff(dspAddress(own), own);
  }
  guard.leave();
}

void ComponentAudioBase::applyHandOff(void* dsp, EffectBase* effect) noexcept {
  if (!handOffPending_.exchange(false)) return;
  for (auto& p : parameters_)
    if (p->takeHandOff()) p->applyHandOff(dsp);
  if (dsp != nullptr) applyTypeHandOff(dsp);
  const int32_t step = pendingPowerStep_.exchange(kNoPowerStep);
  if (effect == nullptr) return;
  switch (step) {
    case kOffFade:
    case kOff:
      switchOffOn(*effect, step == kOffFade);
      break;
    case kOnFade:
    case kOn:
      applyPowerOn(*effect, step == kOnFade);
      break;
    default:
      break;
  }
}

void ComponentAudioBase::settleHandOff() {
  // One settler at a time: the writes it applies take holds of their own,
  // whose ends would settle again inside this one; the loop below catches
  // what arrives meanwhile.
  if (settling_.exchange(true)) return;
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag.store(false); }
  } done{settling_};
  while (handOffPending_.load() && liveDsp() == nullptr) {
    VL::ORA::AUDIO::GuardHold hold(guard);
    EffectBase* own = dspForEdit();
    if (liveDsp() != nullptr) return;
    applyHandOff(own != nullptr ? dspAddress(own) : nullptr, own);
  }
}

void ComponentAudioBase::handOffPowerStep(PowerStep step) noexcept {
  pendingPowerStep_.store(step);
  handOffPending_.store(true);
}

// ---------------------------------------------------------------------------
// Power

void ComponentAudioBase::ComponentOnOffAdaptor::valueChanged(void* dsp, const bool& value, bool apply) {
  (void)dsp;
  if (cached_.load(std::memory_order_relaxed) == value) return;
  cached_.store(value, std::memory_order_relaxed);
  if (!apply) return;
  if (value)
    audio_.applyPower(true);
  else
    audio_.switchOff(true);
}

bool ComponentAudioBase::ComponentOnOffAdaptor::cachedValue(void* dsp, bool modulated) const {
  (void)dsp;
  (void)modulated;
  return cached_.load(std::memory_order_relaxed);
}

bool ComponentAudioBase::powerParameterOn() const {
  if (power_ != nullptr) return power_->asBool();
  return owner_ == nullptr || !owner_->hasOnOffSwitch();
}

void ComponentAudioBase::setSuspended(bool suspended) {
  previouslySuspended_.store(suspended_.load());
  suspended_.store(suspended);
}

void ComponentAudioBase::switchOffOn(EffectBase& effect, bool fade) {
  if (!suspended_.load()) {
    if (effect.isProcessing()) effect.deactivate(fade);
    if (ModulationRegistry* modulation = rackModulation())
      for (ModulationSource* source : modulationSources_) modulation->resetSourceModulation(*source);
  } else if (effect.state() == EffectBase::Active) {
    effect.deactivate(false);
  }
}

void ComponentAudioBase::switchOff(bool fade) {
  RackAccessLock lock;
  EffectBase* effect = audioDataForEdit(lock);
  if (effect != nullptr)
    switchOffOn(*effect, fade);
  else if (liveDsp() != nullptr || dspForEdit() != nullptr)
    handOffPowerStep(fade ? kOffFade : kOff);
}

void ComponentAudioBase::applyPowerOn(EffectBase& effect, bool fade) {
  if (suspended_.load()) return;
  auto restart = [&effect, fade] {
    if (!effect.isProcessing()) effect.reset();
    effect.activate(fade);
  };
  if (previouslySuspended_.load()) {
    previouslySuspended_.store(false);
    const bool hasSwitch = owner_ != nullptr && owner_->hasOnOffSwitch();
    if ((power_ != nullptr && power_->asBool()) || (power_ == nullptr && !hasSwitch)) restart();
    return;
  }
  restart();
  if (power_ != nullptr && owner_ != nullptr && owner_->hasOnOffSwitch()) power_->setValue(true);
}

void ComponentAudioBase::applyPower(bool fade) {
  if (owner_ != nullptr)
    if (Component* holder = owner_->containerComponent())
      if (holder->hasOnOffSwitch() && !holder->isPowered()) return;
  RackAccessLock lock;
  EffectBase* effect = audioDataForEdit(lock);
  if (effect != nullptr)
    applyPowerOn(*effect, fade);
  else if (liveDsp() != nullptr || dspForEdit() != nullptr)
    handOffPowerStep(fade ? kOnFade : kOn);
}

}  // namespace VL::ORA::COMP
