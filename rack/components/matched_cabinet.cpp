#include "rack/components/matched_cabinet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dsp/base/exp2_table.h"
#include "host/core/thread_helpers.h"
#include "platform/debug_log.h"
#include "platform/xml.h"
#include "rack/component/rack_lock.h"
#include "rack/components/rurudoz_azaruzu_rur.h"
#include "rack/database/database.h"
#include "rack/database/sound_database.h"

namespace VL::DSP {

namespace {

const VL::ORA::TABLES::MatchedCabinetRegistry& registry() { return VL::ORA::TABLES::matchedCabinets(); }

}  // namespace

MatchedCabinet::MatchedCabinet() noexcept : ConvolutionCabBase(-21.0f, 9.0f, true) {}

void MatchedCabinet::attachResources(Resources* resources) noexcept {
  resources_ = resources;
  ConvolutionCabBase::attachResources(resources);
}

bool MatchedCabinet::setParamCabinet(int32_t id) noexcept {
  const Entry* entry = registry().find(id);
  const bool registered = entry != nullptr;
  if (!registered) {
    // Refused: the entry that plays stays; only a cabinet without one takes
    // the first registered entry.
    if (selected_ != nullptr) return false;
    entry = registry().first();
    if (entry == nullptr) return false;
  }
  if (entry == selected_) return registered;
  selected_ = entry;
  if (resources_ != nullptr) resources_->entry.store(entry);
  cabinetChanged(entry->cabinetLoadId, &entry->cabinetLoad);
  return registered;
}

void MatchedCabinet::setParamCrossfader(float value) noexcept {
  if (std::isnan(value)) return;
  value = std::clamp(value, 0.0f, 1.0f);
  if (value == crossfader_) return;
  crossfader_ = value;
  if (resources_ != nullptr) resources_->crossfader.store(value);
  requestRebuild();
}

bool MatchedCabinet::convertLocked(Resources& r, const Entry& entry, float rate) {
  if (r.convertedId == entry.id && r.convertedRate == rate && r.converted.frames > 0) return true;
  const float entryRate = float(entry.sampleRate);
  if (!VL::AB::SampleRateConverter::acceptsRates(entryRate, rate) || !r.converter.configure(entryRate, rate, 2, 2))
    return false;
  const int32_t n = r.converter.outputFrameCount(entry.length);
  if (n <= 0 || int64_t(n) > kMaxImpulseLength) return false;
  r.converted.setSize(2, uint32_t(n));
  r.converted.clearSilenceMask();
  r.converted.allSilent = false;
  const float* inputs[2] = {entry.responseA, entry.responseB};
  float* outputs[2] = {r.converted.channel(0), r.converted.channel(1)};
  r.converter.process(inputs, int(entry.length), outputs, n, 2);
  // The same energy per unit of time at the new rate.
  r.converted.applyGain(entryRate / rate);
  r.converter.reset();
  r.convertedId = entry.id;
  r.convertedRate = rate;
  r.conversions.fetch_add(1);
  return true;
}

bool MatchedCabinet::buildImpulse(VL::AB::AudioBlock& block, double& rate, bool& stereo) {
  stereo = false;
  Resources* r = resources_;
  const Entry* entry = r != nullptr ? r->entry.load() : selected_;
  if (entry == nullptr) {
    block.setSize(std::max<uint32_t>(block.channelCount, 2), 1);
    block.clearSilenceMask();
    block.allSilent = false;
    for (uint32_t ch = 0; ch < block.channelCount; ++ch) block.channel(ch)[0] = 0.0f;
    rate = 44100.0;
    return true;
  }
  const float x = r != nullptr ? r->crossfader.load() : crossfader_;
  const float g = exp2Lookup(decibelIndex(entry->levelDb));
  const float* a = entry->responseA;
  const float* b = entry->responseB;
  uint32_t length = uint32_t(entry->length);
  rate = double(entry->sampleRate);
  std::unique_lock<std::mutex> lock;
  if (r != nullptr) {
    lock = std::unique_lock<std::mutex>(r->responseMutex);
    const float target = r->engineRate.load();
    if (target > 1.0f && target != float(entry->sampleRate) && convertLocked(*r, *entry, target)) {
      a = r->converted.channel(0);
      b = r->converted.channel(1);
      length = r->converted.frames;
      rate = double(target);
    }
  }
  block.setSize(std::max<uint32_t>(block.channelCount, 2), length);
  block.clearSilenceMask();
  block.allSilent = false;
  block.invalidateLevels();
  float* out0 = block.channel(0);
  for (uint32_t i = 0; i < length; ++i) out0[i] = (1.0f - x) * g * a[i] + x * g * b[i];
  for (uint32_t ch = 1; ch < block.channelCount; ++ch) std::copy(out0, out0 + length, block.channel(ch));
  return true;
}

bool MatchedCabinet::fillImpulse(VL::AB::AudioBlock& block, double& sampleRate, bool& stereo) {
  return buildImpulse(block, sampleRate, stereo);
}

bool MatchedCabinet::onInitialize() {
  const bool base = ConvolutionCabBase::onInitialize();
  selected_ = nullptr;
  crossfader_ = 0.5f;
  if (Resources* r = resources_) {
    r->entry.store(nullptr);
    r->crossfader.store(0.5f);
  }
  return base;
}

void MatchedCabinet::onRelease() {
  ConvolutionCabBase::onRelease();
  if (Resources* r = resources_) {
    std::lock_guard<std::mutex> lock(r->responseMutex);
    r->converter.freeBuffers();
    r->converted.setSize(2, 0);
    r->convertedId = -1;
    r->convertedRate = 0.0f;
  }
}

}  // namespace VL::DSP

namespace VL::ORA::COMP {

namespace {

constexpr const char* kChannel = "+Rack.MatchedCabinet";
constexpr int32_t kFallbackId = 24;

constexpr uint32_t kLearnFlags = ParameterBase::kBinary | ParameterBase::kMomentary | ParameterBase::kMetaParam |
                                 ParameterBase::kModulatable | ParameterBase::kControllable | ParameterBase::kUndoable;
constexpr uint32_t kLevelFlags = ParameterBase::kStored | ParameterBase::kAutomatable | ParameterBase::kModulatable |
                                 ParameterBase::kControllable | ParameterBase::kUndoable;
constexpr uint32_t kPlainFlags = ParameterBase::kStored | ParameterBase::kControllable | ParameterBase::kUndoable;
constexpr uint32_t kStereoFlags = ParameterBase::kBinary | kPlainFlags;

}  // namespace

OriginalCabinetAU::OriginalCabinetAU() = default;
OriginalCabinetAU::~OriginalCabinetAU() = default;

void OriginalCabinetAU::initialize() {
  ComponentAudioConvolutionCab::initialize();
  if (findParameter("Cab") != nullptr) return;
  cabinetAdaptor_.setAudio(this);
  cabinetAdaptor_.lo = 0.0f;
  cabinetAdaptor_.hi = 1000.0f;

  Parameter<bool>* learn = createBoolParameter(*this, &learnAdaptor_, "Learn", "LL", &onOffValueText, true, false);
  learn->setFlags(kLearnFlags);
  learn->setDefaultValue(false);

  Parameter<float>* volume =
      createFloatParameter(*this, &volumeAdaptor_, "Volume", "MV", &cabinetVolumeValueText, true, false);
  volume->setFlags(kLevelFlags);
  volume->setDefaultValue(0.7f);

  Parameter<float>* crossfader =
      createFloatParameter(*this, &crossfaderAdaptor_, "X-Fade", "c", &matchedCabinetCrossfaderValueText, true, false);
  crossfader->setFlags(kLevelFlags);
  crossfader->setDefaultValue(0.5f);

  Parameter<float>* air =
      createFloatParameter(*this, &airAdaptor_, "Air", "a", &matchedCabinetAirValueText, true, false);
  air->setFlags(kLevelFlags);
  air->setDefaultValue(0.0f);

  const auto* first = VL::ORA::TABLES::matchedCabinets().first();
  cabinetParameter_ =
      createIntParameter(*this, &cabinetAdaptor_, "Cabinet", "Cab", &matchedCabinetNumberValueText, true, false);
  cabinetParameter_->setFlags(kPlainFlags);
  cabinetParameter_->setStepCount(1000);
  cabinetParameter_->setDefaultValue(first != nullptr ? first->id : kFallbackId);

  Parameter<bool>* stereo = createBoolParameter(*this, &stereoAdaptor_, "Stereo", "st", &onOffValueText, true, false);
  stereo->setFlags(kStereoFlags);
  stereo->setDefaultValue(false);
}

void OriginalCabinetAU::loadInitPreset() {
  if (owner() == nullptr || database_ == nullptr) return;
  VL::ORA::DB::SoundDatabase* sound = database_->soundDatabase();
  if (sound == nullptr || owner()->rack() == nullptr) return;
  if (!sound->applyComponentPreset(*owner(), "Jump", "Factory")) sound->applyDefaultComponentPreset(*owner());
}

void OriginalCabinetAU::parameterValueChanged(ParameterBase& parameter) {
  if (&parameter != cabinetParameter_ || VL::AB::inAudioContext()) return;
  const int32_t id = cabinetParameter_->pendingValue();
  if (VL::ORA::TABLES::matchedCabinets().isRegistered(id)) return;
  VL::GP::debugLog(kChannel, "unknown cabinet " + std::to_string(id) + " refused; the cabinet that plays stays");
  const auto* playing = resources().entry.load();
  const auto* shown = playing != nullptr ? playing : VL::ORA::TABLES::matchedCabinets().first();
  if (shown != nullptr && shown->id != id) cabinetParameter_->setValue(shown->id);
}

void OriginalCabinetAU::enteredProcessingList() {
  ComponentAudioConvolutionCab::enteredProcessingList();
  if (owner() == nullptr) return;
  feed_.rebuild(*owner());
  resources().addListener(&feed_);
  const EffectBase* live = liveDsp();
  const auto* entry = resources().entry.load();
  if (live != nullptr && live->isProcessing() && entry != nullptr)
    feed_.send(entry->cabinetLoadId, &entry->cabinetLoad);
  else
    feed_.sendNoLoad();
}

void OriginalCabinetAU::detachFromRack() {
  // The base tells its listeners (the feed) that no cabinet follows, then
  // forgets them.
  ComponentAudioConvolutionCab::detachFromRack();
  feed_.sendNoLoad();
  feed_.clear();
}

OriginalCabinet::OriginalCabinet() { setViewMode(1); }

bool OriginalCabinet::isStereo() const {
  const ParameterBase* p = audio() != nullptr ? audio()->findParameter("st") : nullptr;
  return p != nullptr && p->asBool();
}

void OriginalCabinet::setStereo(bool on) {
  if (ParameterBase* p = audio() != nullptr ? audio()->findParameter("st") : nullptr) p->setValue(on);
}

std::unique_ptr<ComponentAudioBase> OriginalCabinet::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<OriginalCabinetAU>();
}

int32_t readMatchedCabinetIdFromPreset(const VL::GP::XmlNode& element) {
  if (element.isNull()) return kFallbackId;
  const VL::GP::XmlNode found = findCabinetParameterElement(element);
  std::string value;
  if (found.isNull() || !found.getAttribute("value", value)) return kFallbackId;
  // An unsigned number from the start of the text ("24.000000" is 24).
  uint64_t n = 0;
  size_t i = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9' && n <= 0x7fffffffu)
    n = n * 10 + uint64_t(value[i++] - '0');
  return n > 0x7fffffffu ? int32_t(0x7fffffff) : int32_t(n);
}

void matchedCabinetCrossfaderValueText(float normalizedValue, std::string& out, Component* owner) {
  (void)owner;
  const long b = std::lround(normalizedValue * 100.0f);
  char text[64];
  std::snprintf(text, sizeof text, "%ld%% Mic A / %ld%% Mic B", 100 - b, b);
  out = text;
}

void matchedCabinetAirValueText(float normalizedValue, std::string& out, Component* owner) {
  (void)owner;
  char text[32];
  std::snprintf(text, sizeof text, "%2.2f", double(10.0f * normalizedValue));
  out = text;
}

void matchedCabinetNumberValueText(float normalizedValue, std::string& out, Component* owner) {
  (void)owner;
  char text[32];
  std::snprintf(text, sizeof text, "%2.2f", double(9.0f * normalizedValue + 1.0f));
  out = text;
}

}  // namespace VL::ORA::COMP
