#include "rack/components/rurudoz_azaruzu_rur.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "dsp/base/convolution/partition_schemes.h"
#include "dsp/base/exp2_table.h"
#include "host/core/thread_helpers.h"
#include "media/audiofiles/audio_stream.h"
#include "media/audiofiles/impulse_response_file.h"
#include "platform/debug_log.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/content_locations.h"
#include "rack/component/rack_lock.h"
#include "rack/database/database.h"
#include "rack/database/sound_database.h"
#include "rack/tables/amp_name_lists.h"

namespace VL::DSP {

namespace {

constexpr const char* kChannel = "+Rack.Cabinet";

// The first two channels of a response into a two-channel block (a mono
// response in both); a silent or missing channel becomes zeros.
void copyPair(const VL::AB::ConstAudioBlock& source, VL::AB::AudioBlock& target) {
  const uint32_t frames = source.frames;
  target.resizeIfChanged(2, frames);
  target.clearSilenceMask();
  target.allSilent = false;
  target.invalidateLevels();
  for (uint32_t c = 0; c < 2; ++c) {
    const uint32_t from = std::min(c, source.channelCount - 1);
    const float* in = source.isChannelSilent(from) ? nullptr : source.channel(from);
    float* out = target.channel(c);
    if (in != nullptr)
      std::memcpy(out, in, sizeof(float) * frames);
    else
      std::fill(out, out + frames, 0.0f);
  }
}

bool usable(const VL::AB::ConstAudioBlock& block, float rate) {
  return block.channelCount > 0 && block.channels != nullptr && block.frames > 0 &&
         int64_t(block.frames) <= kMaxImpulseLength && std::isfinite(rate) && rate > 0.0f;
}

// Whether a response of `frames` at `rate` converts to `target` within the
// engine's longest impulse (always, while the target is not known yet).
bool convertible(uint32_t frames, float rate, float target) {
  if (!(target > 0.0f)) return true;
  return VL::AB::SampleRateConverter::acceptsRates(rate, target) &&
         double(frames) * double(target) / double(rate) <= double(kMaxImpulseLength);
}

// Converts a two-channel slot block into `out` at `target`, with the gain
// that keeps its energy per unit of time. Copies at equal rates (the
// converter's copy mode writes into the output's own buffers). False when
// the converter refuses the rates or the result would be longer than the
// engine takes (nothing allocated then).
bool convertResponse(VL::AB::SampleRateConverter& converter, const VL::AB::AudioBlock& in, float rate, float target,
                     VL::AB::AudioBlock& out) {
  if (!converter.configure(rate, target, 2, 2)) return false;
  const int32_t n = converter.outputFrameCount(in.frames);
  if (n <= 0 || int64_t(n) > kMaxImpulseLength) return false;
  out.setSize(2, uint32_t(n));
  out.clearSilenceMask();
  out.allSilent = false;
  out.invalidateLevels();
  const float* inputs[2] = {in.channel(0), in.channel(1)};
  float* outputs[2] = {out.channel(0), out.channel(1)};
  converter.process(inputs, int(in.frames), outputs, n, 2);
  out.applyGain(rate / target);
  converter.reset();
  return true;
}

}  // namespace

RurudozAzaruzuRurResources::RurudozAzaruzuRurResources() {
  for (Slot& slot : inputSlots) {
    slot.cabinet.allocate(2, 1);
    slot.room.allocate(2, 1);
  }
  cabinetResponse = std::make_unique<VL::AB::AudioBlock>();
  roomResponse = std::make_unique<VL::AB::AudioBlock>();
  cabinetResponse->allocate(2, 1);
  roomResponse->allocate(2, 1);
}

RurudozAzaruzuRur::RurudozAzaruzuRur() noexcept : ConvolutionCabBase(-21.0f, 9.0f, false) {}

void RurudozAzaruzuRur::attachResources(Resources* resources) noexcept {
  resources_ = resources;
  ConvolutionCabBase::attachResources(resources);
}

void RurudozAzaruzuRur::setParamCrossfader(float value) noexcept {
  if (std::isnan(value)) return;
  value = std::clamp(value, 0.0f, 1.0f);
  if (value == crossfader_) return;
  crossfader_ = value;
  if (Resources* r = resources_) {
    r->crossfader.store(value);
    r->crossfaderChanged.store(true);
  }
  requestRebuild();
}

bool RurudozAzaruzuRur::setImpulseResponses(const VL::AB::ConstAudioBlock& cabinet, float cabinetRate,
                                            const VL::AB::ConstAudioBlock& room, float roomRate) {
  Resources* r = resources_;
  if (r == nullptr || !usable(cabinet, cabinetRate) || !usable(room, roomRate)) return false;
  // Checked against the processing rate before anything is copied: a pair
  // that cannot play never takes the place of the one that plays. (Taken
  // before a prepare, a pair is checked by its conversion there.)
  const float target = r->processingRate.load();
  if (!convertible(cabinet.frames, cabinetRate, target) || !convertible(room.frames, roomRate, target)) {
    VL::GP::debugLog(kChannel, "the responses cannot be converted to the processing rate; the previous responses stay");
    return false;
  }
  // A slot is busy only for a copy or a conversion: wait for one rather
  // than lose the responses. The slot of the newest pair is taken only
  // when the other stays busy.
  Resources::Slot* slot = nullptr;
  int32_t index = 0;
  for (int attempt = 0; slot == nullptr; ++attempt) {
    const int32_t latest = r->latestSlot.load();
    for (int32_t i : {1 - latest, latest}) {
      bool expected = false;
      if (r->inputSlots[i].busy.compare_exchange_strong(expected, true)) {
        slot = &r->inputSlots[i];
        index = i;
        break;
      }
    }
    if (slot != nullptr) break;
    if (attempt >= kSlotRetries) {
      VL::GP::debugLog(kChannel, "both response slots stayed busy; the responses were not taken");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  slot->pending.store(false);
  try {
    copyPair(cabinet, slot->cabinet);
    copyPair(room, slot->room);
  } catch (...) {
    // No memory for the copies: the slot holds nothing new.
    {
      std::lock_guard<std::mutex> lock(r->responseMutex);
      slot->serial = 0;
    }
    slot->busy.store(false);
    VL::GP::debugLog(kChannel, "no memory for the responses; the previous ones stay");
    return false;
  }

  bool prepared = false;
  bool converted = false;
  {
    // One step for an impulse build: the old pair or the new one, never a
    // pair half taken.
    std::lock_guard<std::mutex> lock(r->responseMutex);
    slot->cabinetRate = cabinetRate;
    slot->roomRate = roomRate;
    slot->serial = ++r->takenPairs;
    slot->pending.store(true);
    slot->busy.store(false);
    r->latestSlot.store(index);
    r->cabinetLevel.store(exp2Lookup(decibelIndex(kCabinetLevelDb)));
    r->roomLevel.store(exp2Lookup(decibelIndex(kRoomLevelDb)));
    r->resampled.store(false);
    r->responsesAvailable.store(true);
    prepared = r->processingRate.load() > 0.0f;
    if (prepared) {
      convertLocked(*r);
      converted = r->convertedSerial == slot->serial;
    }
  }
  if (prepared) requestRebuild();
  return !prepared || converted;
}

void RurudozAzaruzuRur::resampleResponses() {
  Resources* r = resources_;
  if (r == nullptr) return;
  std::lock_guard<std::mutex> lock(r->responseMutex);
  convertLocked(*r);
}

void RurudozAzaruzuRur::convertLocked(Resources& r) {
  if (!r.responsesAvailable.load() || r.resampled.load()) return;
  const float target = r.processingRate.load();
  if (!(target > 0.0f)) return;
  const int32_t latest = r.latestSlot.load();
  bool tried = false;
  for (int32_t index : {latest, 1 - latest}) {
    Resources::Slot& slot = r.inputSlots[index];
    // Nothing waiting, or a writer still copying (it converts itself).
    if (!slot.pending.load()) continue;
    bool expected = false;
    if (!slot.busy.compare_exchange_strong(expected, true)) continue;
    tried = true;
    // Into new blocks: the converted pair stays whole until both converted.
    std::unique_ptr<VL::AB::AudioBlock> cabinet, room;
    bool done = false;
    try {
      cabinet = std::make_unique<VL::AB::AudioBlock>();
      room = std::make_unique<VL::AB::AudioBlock>();
      done = convertResponse(r.responseConverter, slot.cabinet, slot.cabinetRate, target, *cabinet) &&
             convertResponse(r.responseConverter, slot.room, slot.roomRate, target, *room);
    } catch (...) {
      done = false;
    }
    slot.pending.store(false);
    slot.busy.store(false);
    if (!done) {
      VL::GP::debugLog(kChannel, "a pair of responses could not be converted to the processing rate");
      continue;
    }
    r.cabinetResponse.swap(cabinet);
    r.roomResponse.swap(room);
    r.responseLength = std::max(r.cabinetResponse->frames, r.roomResponse->frames);
    r.responseRate = target;
    r.convertedSerial = slot.serial;
    r.latestSlot.store(index);
    r.resampled.store(true);
    r.conversions.fetch_add(1);
    // A pair taken before the one converted never converts after it.
    Resources::Slot& other = r.inputSlots[1 - index];
    if (other.serial < slot.serial) other.pending.store(false);
    return;
  }
  if (!tried) return;
  // Nothing converted: the converted pair plays on, and its slot (when it
  // still holds it) is the newest again, for the next rate.
  for (int32_t index : {0, 1})
    if (r.convertedSerial != 0 && r.inputSlots[index].serial == r.convertedSerial && !r.inputSlots[index].busy.load())
      r.latestSlot.store(index);
  VL::GP::debugLog(kChannel, "the responses that play stay");
}

void RurudozAzaruzuRur::publishOutputPeaks(const float* const* channels, int32_t frames) noexcept {
  if (resources_ == nullptr || channels == nullptr || frames <= 0) return;
  for (int ch = 0; ch < 2; ++ch) {
    const float* samples = channels[ch];
    if (samples == nullptr) continue;
    float peak = 0.0f;
    for (int32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(samples[i]));
    // A NaN never counts (the comparison fails).
    if (peak > resources_->outputPeaks[ch].load()) resources_->outputPeaks[ch].store(peak);
  }
}

bool RurudozAzaruzuRur::buildImpulse(VL::AB::AudioBlock& block, double& rate, bool& stereo) {
  Resources* r = resources_;
  if (r != nullptr) {
    std::lock_guard<std::mutex> lock(r->responseMutex);
    const uint32_t length = r->responseLength;
    if (length > 0) {
      const float c = r->crossfader.load();
      const float cabinetGain = (c > 0.5f ? 2.0f * (1.0f - c) : 1.0f) * r->cabinetLevel.load();
      const float roomGain = c * r->roomLevel.load();
      block.setSize(std::max<uint32_t>(block.channelCount, 2), length);
      block.clearSilenceMask();
      block.allSilent = false;
      for (uint32_t ch = 0; ch < block.channelCount; ++ch) {
        std::fill(block.channel(ch), block.channel(ch) + length, 0.0f);
        block.levels[ch].level = 0.0f;
        block.levels[ch].valid = true;
      }
      block.addScaled(*r->cabinetResponse, cabinetGain);
      block.addScaled(*r->roomResponse, roomGain);
      rate = double(r->responseRate);
      stereo = true;
      return true;
    }
  }
  return false;
}

bool RurudozAzaruzuRur::fillImpulse(VL::AB::AudioBlock& block, double& sampleRate, bool& stereo) {
  return buildImpulse(block, sampleRate, stereo);
}

bool RurudozAzaruzuRur::onInitialize() {
  const bool base = ConvolutionCabBase::onInitialize();
  setParamAir(0.0f);
  crossfader_ = 0.5f;
  if (Resources* r = resources_) r->crossfader.store(0.5f);
  return base;
}

void RurudozAzaruzuRur::onRelease() {
  ConvolutionCabBase::onRelease();
  if (Resources* r = resources_) {
    r->processingRate.store(0.0f);
    std::lock_guard<std::mutex> lock(r->responseMutex);
    r->responseConverter.freeBuffers();
  }
}

void RurudozAzaruzuRur::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  ConvolutionCabBase::onPrepare(sampleRate, blockSize, rateDivisor);
  notifyPending_ = true;
  if (blockSize > 0 && sampleRate > 0.0f) {
    // 150 ms in whole blocks (the base's 20 ms makes the change of cabinet
    // audible as a click of the room's tail).
    const int32_t blocks = std::max(1, int32_t(double(sampleRate) * kEngineCrossfadeSeconds / blockSize + 0.5));
    setEngineCrossfade(blocks, 1.0f / float(blocks * blockSize));
  }
  Resources* r = resources_;
  if (r == nullptr) return;
  {
    // Under the lock an impulse build takes: it sees the responses of the
    // old rate or of the new one.
    std::lock_guard<std::mutex> lock(r->responseMutex);
    r->processingRate.store(sampleRate);
    if (sampleRate != lastSampleRate_) {
      lastSampleRate_ = sampleRate;
      r->resampled.store(false);
      // The newest responses convert again from their slot.
      if (r->responsesAvailable.load()) r->inputSlots[r->latestSlot.load()].pending.store(true);
    }
    convertLocked(*r);
  }
  requestRebuild();
}

}  // namespace VL::DSP

namespace VL::ORA::COMP {

namespace fs = std::filesystem;

namespace {

constexpr const char* kChannel = "+Rack.Cabinet";

constexpr uint32_t kLearnFlags = ParameterBase::kBinary | ParameterBase::kMomentary | ParameterBase::kMetaParam |
                                 ParameterBase::kControllable | ParameterBase::kUndoable;
constexpr uint32_t kLevelFlags = ParameterBase::kStored | ParameterBase::kAutomatable | ParameterBase::kModulatable |
                                 ParameterBase::kControllable | ParameterBase::kUndoable;
constexpr uint32_t kCabinetFlags = ParameterBase::kStored | ParameterBase::kControllable | ParameterBase::kUndoable;
constexpr uint32_t kVariationFlags = ParameterBase::kBinary | ParameterBase::kStored | ParameterBase::kModulatable |
                                     ParameterBase::kControllable | ParameterBase::kUndoable;
constexpr uint32_t kStereoFlags =
    ParameterBase::kBinary | ParameterBase::kStored | ParameterBase::kControllable | ParameterBase::kUndoable;

// One response file into a block; its rate through `rate`. False (logged
// with the file's name) for a missing, unreadable, refused or empty file.
bool readResponse(const fs::path& path, VL::AB::AudioBlock& block, float& rate) {
  VL::GP::MemoryStream payload;
  std::unique_ptr<VL::MEDIA::AudioDecoderStream> reader =
      VL::MEDIA::openImpulseResponseFile(path, payload, VL::ORA::kCabinetComponentTypeId);
  if (!reader || !reader->isValid()) {
    VL::GP::debugLog(kChannel, "cannot read the response file " + path.string() + "; the previous responses stay");
    return false;
  }
  rate = float(reader->format().sampleRate);
  if (int64_t(reader->format().frames) > VL::DSP::kMaxImpulseLength) {
    VL::GP::debugLog(kChannel, "the response file " + path.string() +
                                   " is longer than the engine takes; the previous responses stay");
    return false;
  }
  const uint32_t frames = VL::MEDIA::readWholeStream(*reader, block);
  reader->close();
  if (frames == 0) {
    VL::GP::debugLog(kChannel, "the response file " + path.string() + " holds no frames; the previous responses stay");
    return false;
  }
  block.frames = frames;
  return true;
}

}  // namespace

// --- Audio half ---------------------------------------------------------------------

RurudozAzaruzuRurAU::RurudozAzaruzuRurAU() = default;

RurudozAzaruzuRurAU::~RurudozAzaruzuRurAU() {
  if (timer_ != nullptr) VL::UIA::EventTimerManager::removeTimer(this, timer_);
  timer_ = nullptr;
}

void RurudozAzaruzuRurAU::initialize() {
  ComponentAudioConvolutionCab::initialize();
  if (findParameter("Cab") != nullptr) return;
  cabinetAdaptor_.setAudio(this);
  variationAdaptor_.setAudio(this);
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
      createFloatParameter(*this, &crossfaderAdaptor_, "X-Fade", "c", &cabinetCrossfaderValueText, true, false);
  crossfader->setFlags(kLevelFlags);
  crossfader->setDefaultValue(0.2f);

  cabinetParameter_ =
      createIntParameter(*this, &cabinetAdaptor_, "Cabinet", "Cab", &cabinetNumberValueText, true, false);
  cabinetParameter_->setFlags(kCabinetFlags);
  cabinetParameter_->setStepCount(1000);
  cabinetParameter_->setDefaultValue(availableCabinets().front());

  variationParameter_ = createBoolParameter(*this, &variationAdaptor_, "Cab A/B", "V", &onOffValueText, true, false);
  variationParameter_->setFlags(kVariationFlags);
  variationParameter_->setDefaultValue(false);

  Parameter<bool>* stereo = createBoolParameter(*this, &stereoAdaptor_, "Stereo", "st", &onOffValueText, true, false);
  stereo->setFlags(kStereoFlags);
  stereo->setDefaultValue(true);
}

void RurudozAzaruzuRurAU::initializeDsp() {
  ComponentAudioConvolutionCab::initializeDsp();
  if (timer_ == nullptr) timer_ = VL::UIA::EventTimerManager::addTimer(this, kTimerPeriodMs, kTimerPriority);
}

void RurudozAzaruzuRurAU::releaseDsp() {
  if (timer_ != nullptr) VL::UIA::EventTimerManager::removeTimer(this, timer_);
  timer_ = nullptr;
  ComponentAudioConvolutionCab::releaseDsp();
}

void RurudozAzaruzuRurAU::loadInitPreset() {
  if (owner() == nullptr || database_ == nullptr) return;
  VL::ORA::DB::SoundDatabase* sound = database_->soundDatabase();
  if (sound == nullptr) return;
  // Only a cabinet of a rack; "Jump" in place of the base's "INIT".
  if (owner()->rack() == nullptr) return;
  if (!sound->applyComponentPreset(*owner(), "Jump", "Factory")) sound->applyDefaultComponentPreset(*owner());
}

void RurudozAzaruzuRurAU::parameterValueChanged(ParameterBase& parameter) {
  if (&parameter != cabinetParameter_ && &parameter != variationParameter_) return;
  if (VL::AB::inAudioContext()) {
    // Files are never read on the audio thread: the timer applies it.
    deferredChange_.store(true);
    return;
  }
  try {
    if (&parameter == cabinetParameter_)
      setParamCabinet(cabinetParameter_->pendingValue());
    else
      setParamCabinetVariation(variationParameter_->pendingValue());
  } catch (...) {
    // A load that failed for lack of memory keeps the previous responses.
    VL::GP::debugLog(kChannel, "loading the cabinet's responses failed; the previous ones stay");
  }
}

void RurudozAzaruzuRurAU::applyDeferredCabinet() {
  if (!deferredChange_.exchange(false)) return;
  if (cabinetParameter_ != nullptr) parameterValueChanged(*cabinetParameter_);
  if (variationParameter_ != nullptr) parameterValueChanged(*variationParameter_);
}

void RurudozAzaruzuRurAU::processBlock(Model& dsp, int32_t frames, float* const* channels) noexcept {
  if (channels == nullptr || frames <= 0 || !dsp.isProcessing()) return;
  ComponentAudioConvolutionCab<RurudozAzaruzuRurAU, Model>::processBlock(dsp, frames, channels);
  dsp.publishOutputPeaks(channels, frames);
}

void RurudozAzaruzuRurAU::enteredProcessingList() {
  ComponentAudioConvolutionCab::enteredProcessingList();
  if (owner() == nullptr) return;
  feed_.rebuild(*owner());
  resources().addListener(&feed_);
}

std::pair<float, float> RurudozAzaruzuRurAU::takeOutputPeaks() noexcept {
  return {resources().outputPeaks[0].exchange(0.0f), resources().outputPeaks[1].exchange(0.0f)};
}

bool RurudozAzaruzuRurAU::handleEvent(int id, void* data, int extra) {
  (void)data;
  (void)extra;
  if (id != kTimerEvent) return false;
  applyDeferredCabinet();
  Resources& r = resources();
  if (r.crossfaderChanged.exchange(false)) {
    debounceTicks_ = 0;
    debouncePending_ = true;
  } else if (debouncePending_ && ++debounceTicks_ >= kDebounceTicks) {
    debouncePending_ = false;
    ownDsp().requestRebuild();
  }
  return true;
}

bool RurudozAzaruzuRurAU::setParamCabinet(int32_t cabinet) {
  std::lock_guard<std::recursive_mutex> lock(loadMutex_);
  if (!VL::ORA::isAmpIndex(cabinet)) {
    const std::string text = "Unknown cabinet " + std::to_string(cabinet);
    VL::GP::debugLog(kChannel, text);
    try {
      if (UserMessageSink* messages = userMessagesOf(*this)) messages->postMessage(text, "Error");
    } catch (...) {
      // A listener that throws does not turn the refusal into a failure.
    }
    return false;
  }
  if (cabinet == cabinet_.load() && pairLoaded_.load()) return true;
  return choosePair(cabinet, variationB_.load());
}

bool RurudozAzaruzuRurAU::setParamCabinetVariation(bool variationB) {
  std::lock_guard<std::recursive_mutex> lock(loadMutex_);
  if (variationB == variationB_.load() && pairLoaded_.load()) return true;
  return choosePair(cabinet_.load(), variationB);
}

bool RurudozAzaruzuRurAU::choosePair(int32_t cabinet, bool variationB) {
  const bool loaded = loadPair(cabinet, variationB);
  // Until a first pair loaded, nothing plays whose number could be kept:
  // the chosen number is shown, and choosing it again still loads.
  if (loaded || !pairLoaded_.load()) {
    cabinet_.store(cabinet);
    variationB_.store(variationB);
  }
  if (loaded) pairLoaded_.store(true);
  return loaded;
}

bool RurudozAzaruzuRurAU::pathsOf(int32_t cabinet, bool variationB, fs::path& cabinetPath, fs::path& roomPath) {
  if (!VL::ORA::isAmpIndex(cabinet)) return false;
  // The content folder follows the install prefix of the moment (the
  // environment of a test or a relocated installation).
  const fs::path folder = contentFolderPath() / VL::ORA::kCabinetImpulseFolderName;
  cabinetPath = folder / fs::u8path(VL::ORA::cabinetImpulseFileName(cabinet, variationB));
  roomPath = folder / fs::u8path(VL::ORA::roomImpulseFileName(cabinet, variationB));
  return true;
}

bool RurudozAzaruzuRurAU::impulseResponsePaths(fs::path& cabinetPath, fs::path& roomPath) const {
  return pathsOf(cabinet_.load(), variationB_.load(), cabinetPath, roomPath);
}

bool RurudozAzaruzuRurAU::loadImpulseResponses() {
  std::lock_guard<std::recursive_mutex> lock(loadMutex_);
  if (!loadPair(cabinet_.load(), variationB_.load())) return false;
  pairLoaded_.store(true);
  return true;
}

bool RurudozAzaruzuRurAU::loadPair(int32_t cabinetNumber, bool variationB) {
  try {
    fs::path cabinetPath, roomPath;
    if (!pathsOf(cabinetNumber, variationB, cabinetPath, roomPath)) return false;
    VL::AB::AudioBlock cabinet, room;
    float cabinetRate = 0.0f, roomRate = 0.0f;
    // Both are tried, so the log names every missing file.
    const bool cabinetRead = readResponse(cabinetPath, cabinet, cabinetRate);
    const bool roomRead = readResponse(roomPath, room, roomRate);
    if (!cabinetRead || !roomRead) return false;
    // The responses go to the shared part of the model, which every image
    // of it reads: no rack access is needed.
    if (!ownDsp().setImpulseResponses(cabinet, cabinetRate, room, roomRate)) return false;
  } catch (const std::exception& e) {
    // No memory for the blocks, a path the system refuses: the previous
    // responses stay.
    VL::GP::debugLog(kChannel, std::string("loading the responses failed (") + e.what() + "); the previous ones stay");
    return false;
  }
  loadedPairs_.fetch_add(1);
  return true;
}

// --- Model half -----------------------------------------------------------------------

bool RurudozAzaruzuRur::isStereo() const {
  const ParameterBase* p = audio() != nullptr ? audio()->findParameter("st") : nullptr;
  return p != nullptr && p->asBool();
}

void RurudozAzaruzuRur::setStereo(bool on) {
  if (ParameterBase* p = audio() != nullptr ? audio()->findParameter("st") : nullptr) p->setValue(on);
}

std::unique_ptr<ComponentAudioBase> RurudozAzaruzuRur::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<RurudozAzaruzuRurAU>();
}

// --- Free operations ----------------------------------------------------------------

// The first element from `node` on (itself, then its descendants) whose
// "name" is "Cabinet"; null when there is none.
VL::GP::XmlNode findCabinetParameterElement(const VL::GP::XmlNode& node) {
  if (node.isElement()) {
    std::string name;
    if (node.getAttribute("name", name) && name == "Cabinet") return node;
  }
  VL::GP::XmlNode child = node;
  if (!child.firstChildElement()) return VL::GP::XmlNode();
  do {
    VL::GP::XmlNode found = findCabinetParameterElement(child);
    if (!found.isNull()) return found;
  } while (child.nextSiblingElement());
  return VL::GP::XmlNode();
}

int32_t readRurudozAzaruzuRurIdFromPreset(const VL::GP::XmlNode& element) {
  constexpr int32_t kJump = 9;
  VL::GP::XmlNode node = element;
  while (!node.isNull()) {
    const VL::GP::XmlNode found = findCabinetParameterElement(node);
    if (!found.isNull()) {
      std::string value;
      return found.getAttribute("value", value) ? VL::GP::XmlValue::toInt(value) : kJump;
    }
    if (!node.nextSiblingElement()) break;
  }
  return kJump;
}

std::vector<int32_t> availableCabinets() {
  std::vector<int32_t> numbers;
  for (const auto& entry : VL::ORA::ampFileNames()) numbers.push_back(entry.first);
  return numbers;
}

void cabinetVolumeValueText(float normalizedValue, std::string& out, Component* owner) {
  (void)owner;
  // In single precision, so that 0.7 reads " +0.0dB" (in double 30 x 0.7f
  // - 21 is a little below 0).
  volatile float scaled = 30.0f * normalizedValue;
  const float db = scaled - 21.0f;
  char text[32];
  std::snprintf(text, sizeof text, "%+5.1fdB", double(db));
  out = text;
}

// The cabinet's and the room's shares, short enough for a host's display
// field of 16 bytes whole ("100% Cab, 0% Rm" at the longest): the host shows
// the same text as the panel, never a cut one.
void cabinetCrossfaderValueText(float normalizedValue, std::string& out, Component* owner) {
  (void)owner;
  const long room = std::lround(normalizedValue * 100.0f);
  char text[64];
  std::snprintf(text, sizeof text, "%ld%% Cab, %ld%% Rm", 100 - room, room);
  out = text;
}

void cabinetNumberValueText(float normalizedValue, std::string& out, Component* owner) {
  (void)owner;
  char text[32];
  std::snprintf(text, sizeof text, "%2.2f", double(9.0f * normalizedValue + 1.0f));
  out = text;
}

}  // namespace VL::ORA::COMP
