#include "rack/component/in_out_processor.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/base/exp2_table.h"
#include "dsp/base/finite_samples.h"
#include "dsp/models/audio_input_stage.h"
#include "host/core/thread_helpers.h"
#include "rack/component/rack_lock.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::AUDIO {

using VL::ORA::COMP::AudioSystemData;

namespace {

void copyOrClear(float* dest, const float* src, int32_t offset, int32_t frames) noexcept {
  if (dest == nullptr || frames <= 0) return;
  if (src != nullptr)
    std::memcpy(dest, src + offset, size_t(frames) * sizeof(float));
  else
    std::memset(dest, 0, size_t(frames) * sizeof(float));
}

const float* channelOf(const float* const* channels, int32_t count, int32_t index) noexcept {
  if (channels == nullptr || count <= 0) return nullptr;
  return channels[index < count ? index : 0];
}

float peakOf(const float* x, int32_t frames) noexcept {
  float peak = 0.0f;
  if (x == nullptr) return peak;
  for (int32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(x[i]));
  return peak;
}

bool connected(const AudioSystemData& slice, int32_t channel) noexcept {
  return channel < slice.outputChannels && (channel >= 64 || ((slice.outputDisconnected >> channel) & 1u) == 0) &&
         slice.output[channel] != nullptr;
}

// The audio half of the rack's "Audio In" component when its DSP object is
// an input stage; null otherwise.
VL::ORA::COMP::ComponentAudioBase* audioInOf(VL::ORA::DB::Database* database) noexcept {
  if (database == nullptr || database->soundDatabase() == nullptr) return nullptr;
  VL::ORA::COMP::Component* audioIn = database->soundDatabase()->rack().fixedComponent(VL::ORA::DB::Rack::kAudioIn);
  VL::ORA::COMP::ComponentAudioBase* audio = audioIn != nullptr ? audioIn->audio() : nullptr;
  if (audio == nullptr || dynamic_cast<VL::DSP::AudioInputStage*>(audio->dsp()) == nullptr) return nullptr;
  return audio;
}

// The input stage as reads reach it (the live copy while processed), with
// no guard: its read-outs are atomics. Null without one.
VL::DSP::AudioInputStage* inputStageForRead(VL::ORA::DB::Database* database) noexcept {
  VL::ORA::COMP::ComponentAudioBase* audio = audioInOf(database);
  return audio != nullptr ? dynamic_cast<VL::DSP::AudioInputStage*>(audio->audioDataForRead()) : nullptr;
}

// The input stage as an edit reaches it (its guard kept in `lock`); null
// when the rack has none or it cannot be reached now. Off the audio thread
// a processed stage is never reached: a hold would make the audio thread
// skip its block, so the caller leaves the values pending for its own
// block step, which delivers them on the audio thread.
VL::DSP::AudioInputStage* inputStageForEdit(VL::ORA::DB::Database* database,
                                            VL::ORA::DB::RackAccessLock& lock) noexcept {
  VL::ORA::COMP::ComponentAudioBase* audio = audioInOf(database);
  if (audio == nullptr) return nullptr;
  if (!VL::AB::inAudioContext() && audio->liveDsp() != nullptr) return nullptr;
  try {
    return dynamic_cast<VL::DSP::AudioInputStage*>(audio->audioDataForEdit(lock));
  } catch (...) {
    // A failing wait for the audio thread: the value stays pending.
    return nullptr;
  }
}

}  // namespace

InOutProcessor::InOutProcessor() noexcept { gainRamp_.snap(1.0f); }

float InOutProcessor::masterGain(float x) noexcept {
  if (std::isnan(x)) return 0.0f;
  x = std::clamp(x, 0.0f, 1.0f);
  const float a = 440.1857f * x + 819.609f;
  const float gain = (VL::DSP::exp2Lookup(a) - 0.012345679f) * 1.0062261f;
  if (gain < kSilentGain) return 0.0f;
  // The law meets 0 dB only to the table's interpolation error (1.6e-5 at
  // the 0 dB position): there it is exactly 1, so the rack at its default
  // master volume passes the signal bit for bit.
  if (std::fabs(gain - 1.0f) <= kUnityTolerance) return 1.0f;
  return gain;
}

// ---------------------------------------------------------------------------
// Lifecycle

bool InOutProcessor::onInitialize() {
  limiterOn_.store(true);
  rampBlocks_ = 0;
  rampScale_ = 0.0f;
  limiter_.initialize();
  limiter_.setParamLimit(kLimiterLimit);
  limiter_.setParamHold(kLimiterHold);
  limiter_.setParamRelease(kLimiterRelease);
  return true;
}

void InOutProcessor::onRelease() { limiter_.release(); }

void InOutProcessor::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  if (blockSize > 0 && sampleRate > 0.0f) {
    // At least one block, or a long block would give no ramp and a scale of
    // infinity.
    rampBlocks_ = std::max(int32_t(double(sampleRate) * kRampSeconds / double(blockSize) + 0.5), int32_t(1));
    rampScale_ = 1.0f / (float(blockSize) * float(rampBlocks_));
  }
  limiter_.prepare(sampleRate, blockSize, rateDivisor);
}

void InOutProcessor::onReset() {
  limiter_.reset();
  gainRamp_.snap(gainRamp_.target);
}

void InOutProcessor::onActivate(bool fade) noexcept {
  (void)fade;
  // The limiter runs only while "L" is on. It protects from the first
  // frame: a fade-in would let the first 20 ms of a loud start through
  // partly unlimited (and a limiter that has nothing to reduce is
  // transparent anyway).
  if (limiterOn_.load()) limiter_.activate(false);
}

void InOutProcessor::onDeactivate(bool fade) noexcept { limiter_.deactivate(fade); }

// ---------------------------------------------------------------------------
// Audio thread

void InOutProcessor::processInput(const AudioSystemData& slice, int32_t offset, int32_t frames) noexcept {
  copyOrClear(main_.left, channelOf(slice.mainInput, slice.mainInputChannels, 0), offset, frames);
  copyOrClear(main_.right, channelOf(slice.mainInput, slice.mainInputChannels, 1), offset, frames);
  copyOrClear(sideChain_.left, channelOf(slice.sideChainInput, slice.sideChainChannels, 0), offset, frames);
  copyOrClear(sideChain_.right, channelOf(slice.sideChainInput, slice.sideChainChannels, 1), offset, frames);
  copyOrClear(mix_.left, nullptr, 0, frames);
  copyOrClear(mix_.right, nullptr, 0, frames);
  // A host may send NaN or infinity: those samples enter the rack as 0, so
  // no model's state ever takes them in.
  for (float* x : {main_.left, main_.right, sideChain_.left, sideChain_.right})
    if (x != nullptr && frames > 0) VL::DSP::zeroNonFiniteSamples(x, frames);
}

void InOutProcessor::processOutput(const AudioSystemData& slice, int32_t offset, int32_t frames,
                                   float peaks[2]) noexcept {
  peaks[0] = peaks[1] = 0.0f;
  if (frames <= 0) return;
  float* left = main_.left;
  float* right = main_.right;
  if (left != nullptr && right != nullptr) {
    if (mix_.left != nullptr && mix_.right != nullptr) {
      for (int32_t i = 0; i < frames; ++i) {
        left[i] += mix_.left[i];
        right[i] += mix_.right[i];
      }
    }
    VL::DSP::applyGainLanes(gainRamp_.gain, left, right, frames);
    limiter_.processStereo(left, right, frames);
    // The last guard before the host: a section that is not finite is
    // delivered silent and the stage starts again from rest.
    if (!VL::DSP::allSamplesFinite(left, frames) || !VL::DSP::allSamplesFinite(right, frames)) {
      std::memset(left, 0, size_t(frames) * sizeof(float));
      std::memset(right, 0, size_t(frames) * sizeof(float));
      onReset();
    }
  } else {
    VL::DSP::advanceLanes(gainRamp_.gain, frames);
  }
  if (slice.output == nullptr || slice.outputChannels <= 0) return;
  auto deliver = [&](int32_t channel, const float* signal) {
    if (!connected(slice, channel)) return;
    float* out = slice.output[channel] + offset;
    if (signal != nullptr)
      std::memcpy(out, signal, size_t(frames) * sizeof(float));
    else
      std::memset(out, 0, size_t(frames) * sizeof(float));
  };
  deliver(0, left);
  if (slice.outputChannels >= 2) deliver(1, right);
  measurePeaks(slice, offset, frames, peaks);
}

void InOutProcessor::measurePeaks(const AudioSystemData& slice, int32_t offset, int32_t frames,
                                  float peaks[2]) noexcept {
  peaks[0] = peaks[1] = 0.0f;
  if (slice.output == nullptr || slice.outputChannels <= 0 || frames <= 0) return;
  if (connected(slice, 0)) peaks[0] = peakOf(slice.output[0] + offset, frames);
  if (slice.outputChannels < 2)
    peaks[1] = peaks[0];
  else if (connected(slice, 1))
    peaks[1] = peakOf(slice.output[1] + offset, frames);
}

void InOutProcessor::updateGainRamp() noexcept {
  gainRamp_.advance(rampScale_, rampBlocks_);
  limiter_.advanceBypassFade();
  if (pendingInput_.load() != 0) deliverInput(pendingInput_.exchange(0));
}

// ---------------------------------------------------------------------------
// Output side

void InOutProcessor::setMasterAmp(float x) noexcept {
  if (std::isnan(x)) return;
  gainRamp_.setTarget(masterGain(x));
}

void InOutProcessor::setLimiterOnOff(bool on) noexcept {
  if (limiterOn_.load() == on) return;
  limiterOn_.store(on);
  // The limiter follows the switch only while the stage itself runs; an
  // activation of the stage starts it when the switch is on.
  if (on) {
    if (!limiter_.isProcessing() && isProcessing()) {
      limiter_.reset();
      limiter_.activate(true);
    }
  } else if (limiter_.isProcessing()) {
    limiter_.deactivate(true);
  }
}

// ---------------------------------------------------------------------------
// Input side

template <class Read>
bool InOutProcessor::readInput(Read&& read) const noexcept {
  const VL::DSP::AudioInputStage* stage = inputStageForRead(database_);
  if (stage == nullptr) return false;
  read(*stage);
  return true;
}

void InOutProcessor::deliverInput(uint32_t pending) noexcept {
  if (pending == 0) return;
  VL::ORA::DB::RackAccessLock lock;
  VL::DSP::AudioInputStage* stage = inputStageForEdit(database_, lock);
  if (stage == nullptr) {
    // Only an input stage that exists but cannot be reached now keeps the
    // values waiting; without one the stage's own values answer.
    if (audioInOf(database_) != nullptr) pendingInput_.store(pendingInput_.load() | pending);
    return;
  }
  if (pending & kPendingAmp) stage->setAmp(amp_.load());
  if (pending & kPendingThreshold) stage->setThreshold(threshold_.load());
  if (pending & kPendingGate) stage->setGate(gateOn_.load());
  if (pending & kPendingLeft) stage->setLeftChannelOn(leftOn_.load());
  if (pending & kPendingRight) stage->setRightChannelOn(rightOn_.load());
  if ((pending & kPendingLearn) && learn_.load()) stage->learnThreshold(true);
}

void InOutProcessor::setAmp(float amp) noexcept {
  if (std::isnan(amp)) return;
  amp_.store(std::clamp(amp, 0.0f, 1.0f));
  deliverInput(kPendingAmp);
}

float InOutProcessor::getAmp() const noexcept {
  float value = amp_.load();
  if (isPending(kPendingAmp)) return value;
  readInput([&](const VL::DSP::AudioInputStage& stage) { value = stage.getAmp(); });
  return value;
}

void InOutProcessor::setThreshold(float threshold) noexcept {
  if (std::isnan(threshold)) return;
  threshold_.store(threshold);
  deliverInput(kPendingThreshold);
}

float InOutProcessor::getThreshold() const noexcept {
  if (isPending(kPendingThreshold)) return threshold_.load();
  // The stage takes up a learnt threshold as it answers, on atomics only,
  // so the question needs no guard.
  if (VL::DSP::AudioInputStage* stage = inputStageForRead(database_)) return stage->getThreshold();
  return threshold_.load();
}

void InOutProcessor::setGate(bool on) noexcept {
  gateOn_.store(on);
  deliverInput(kPendingGate);
}

bool InOutProcessor::isGateOn() const noexcept {
  bool value = gateOn_.load();
  if (isPending(kPendingGate)) return value;
  readInput([&](const VL::DSP::AudioInputStage& stage) { value = stage.gateOn(); });
  return value;
}

void InOutProcessor::learnThreshold(bool on) noexcept {
  learn_.store(on);
  if (on) deliverInput(kPendingLearn);
}

bool InOutProcessor::getLearnButtonState() const noexcept {
  bool value = false;
  readInput([&](const VL::DSP::AudioInputStage& stage) { value = stage.getLearnButtonState(); });
  return value;
}

void InOutProcessor::setLeftChannelOn(bool on) noexcept {
  leftOn_.store(on);
  deliverInput(kPendingLeft);
}

bool InOutProcessor::isLeftChannelOn() const noexcept {
  bool value = leftOn_.load();
  if (isPending(kPendingLeft)) return value;
  readInput([&](const VL::DSP::AudioInputStage& stage) { value = stage.isLeftChannelOn(); });
  return value;
}

void InOutProcessor::setRightChannelOn(bool on) noexcept {
  rightOn_.store(on);
  deliverInput(kPendingRight);
}

bool InOutProcessor::isRightChannelOn() const noexcept {
  bool value = rightOn_.load();
  if (isPending(kPendingRight)) return value;
  readInput([&](const VL::DSP::AudioInputStage& stage) { value = stage.isRightChannelOn(); });
  return value;
}

void InOutProcessor::copyInputTo(VL::DSP::AudioInputStage& stage) const noexcept {
  stage.setAmp(amp_.load());
  if (stage.gateOn() != gateOn_.load()) stage.setGate(gateOn_.load());
  if (stage.isLeftChannelOn() != leftOn_.load()) stage.setLeftChannelOn(leftOn_.load());
  if (stage.isRightChannelOn() != rightOn_.load()) stage.setRightChannelOn(rightOn_.load());
}

float InOutProcessor::displayGateLamp() const noexcept {
  float value = 0.0f;
  readInput([&](const VL::DSP::AudioInputStage& stage) { value = stage.displayGateLamp(); });
  return value;
}

}  // namespace VL::ORA::AUDIO

namespace VL::ORA::COMP {

using Processor = VL::ORA::AUDIO::InOutProcessor;

// ---------------------------------------------------------------------------
// Value texts

void inputGainText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:+5.1f}dB", (n - 0.5f) * 40.0f);
}

void gateThresholdText(float n, std::string& out, Component* owner) {
  (void)owner;
  out = fmt::format("{:+5.1f}dB", n * 60.0f - 80.0f);
}

void masterVolumeText(float n, std::string& out, Component* owner) {
  (void)owner;
  const float gain = Processor::masterGain(n);
  if (gain < Processor::kSilentGain) {
    out = "-Inf dB";
    return;
  }
  out = fmt::format("{:+5.1f}dB", std::log(gain) * 8.685889f);
}

// ---------------------------------------------------------------------------
// Audio half

InOutProcessorCompAU::InOutProcessorCompAU() {
  // Bounds 0 until the parameters are made (initialize sets them).
  thresholdAdaptor_.lo = 0.0f;
  thresholdAdaptor_.hi = 0.0f;
}

void InOutProcessorCompAU::initialize() {
  ComponentAudio::initialize();
  if (findParameter("MV") != nullptr) return;
  using P = ParameterBase;
  thresholdAdaptor_.lo = 0.0f;
  thresholdAdaptor_.hi = 2.0f / 3.0f;

  struct Definition {
    const char* name;
    const char* id;
    bool isFloat;
    void* adaptor;
    ValueTextFunction text;
    uint32_t add;
    uint32_t clear;
  };
  const Definition definitions[] = {
      {"Input Gain", "A", true, &ampAdaptor_, &inputGainText, 0, P::kModulatable},
      {"Gate On/Off", "G", false, &gateAdaptor_, &onOffValueText, P::kBinary, P::kModulatable},
      {"Gate Threshold", "T", true, &thresholdAdaptor_, &gateThresholdText, 0, P::kModulatable},
      {"Master Volume", "MV", true, &masterAdaptor_, &masterVolumeText, 0, P::kModulatable},
      {"Limiter On/Off", "L", false, &limiterAdaptor_, &onOffValueText, P::kBinary, P::kModulatable},
      {"Left Channel", "LC", false, &leftAdaptor_, &onOffValueText, P::kBinary | P::kMetaParam, P::kAutomatable},
      {"Right Channel", "RC", false, &rightAdaptor_, &onOffValueText, P::kBinary | P::kMetaParam, P::kAutomatable},
      {"Lamp", "Lmp", true, &lampAdaptor_, &onOffValueText, 0, P::kStored | P::kAutomatable},
      {"Learn", "Lrn", false, &learnAdaptor_, &onOffValueText, P::kBinary | P::kMetaParam,
       P::kStored | P::kAutomatable | P::kModulatable},
      {"VST3 Bypass", "VBP", false, &bypassAdaptor_, &onOffValueText, P::kBinary | P::kHostBypass, 0},
  };
  for (const Definition& d : definitions) {
    ParameterBase* p = nullptr;
    if (d.isFloat)
      p = createFloatParameter(*this, static_cast<ValueAdaptor<float>*>(d.adaptor), d.name, d.id, d.text, true, false);
    else
      p = createBoolParameter(*this, static_cast<ValueAdaptor<bool>*>(d.adaptor), d.name, d.id, d.text, true, false);
    p->addFlags(d.add);
    p->clearFlags(d.clear);
  }
  bypass_ = findParameter("VBP");
  setDefaults();
}

void InOutProcessorCompAU::setDefaults() {
  // The document's foot-controller setting: the audio half meets the
  // document only after its parameters exist, the component before.
  const VL::ORA::DB::Database* db = owner() != nullptr ? owner()->database() : database_;
  const bool firstControllerHidden = db == nullptr || db->stompdeck1Setting() == 2;
  findParameter("G")->setDefaultValue(true);
  findParameter("A")->setDefaultValue(0.5f);
  // 0.1 of the threshold's range: -74 dB.
  findParameter("T")->setDefaultValue(thresholdAdaptor_.fromNormalized(0.1f));
  findParameter("VBP")->setDefaultValue(false);
  findParameter("MV")->setDefaultValue(0.8653675f);
  findParameter("L")->setDefaultValue(true);
  findParameter("LC")->setDefaultValue(firstControllerHidden);
  findParameter("RC")->setDefaultValue(false);
}

void InOutProcessorCompAU::databaseChanged() {
  ComponentAudio::databaseChanged();
  ownDsp().setDatabase(database_);
}

void InOutProcessorCompAU::initializeDsp() {
  ComponentAudio::initializeDsp();
  setAutomationFlag(true);
}

bool InOutProcessorCompAU::isVst3Bypassed() const { return bypass_ != nullptr && bypass_->asBool(); }

void InOutProcessorCompAU::setInputChannels(int32_t mode) {
  auto* left = dynamic_cast<Parameter<bool>*>(findParameter("LC"));
  auto* right = dynamic_cast<Parameter<bool>*>(findParameter("RC"));
  if (left == nullptr || right == nullptr) return;
  VL::PM::ScopedUndoTransaction transaction(database_, "Modify Input Channels");
  const int32_t current = (left->asBool() ? kInputLeft : 0) + (right->asBool() ? kInputRight : 0);
  left->beginEdit();
  right->beginEdit();
  if (mode == current) {
    left->setValue(false);
    right->setValue(false);
  } else {
    left->setValue(mode == kInputLeft || mode == kInputBoth);
    right->setValue(mode == kInputRight || mode == kInputBoth);
  }
  left->endEdit();
  right->endEdit();
  if (owner() != nullptr && owner()->rack() != nullptr)
    static_cast<StereoInputFollowers*>(owner()->rack())->updateStereoParameters();
}

// ---------------------------------------------------------------------------
// Model half

InOutProcessorComp::InOutProcessorComp() = default;

std::unique_ptr<ComponentAudioBase> InOutProcessorComp::createAudio(VL::ORA::DB::Rack* rack) {
  (void)rack;
  return std::make_unique<InOutProcessorCompAU>();
}

}  // namespace VL::ORA::COMP
