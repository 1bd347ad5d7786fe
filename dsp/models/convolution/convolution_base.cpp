#include "dsp/models/convolution/convolution_base.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "dsp/base/convolution/partition_schemes.h"
#include "dsp/base/exp2_table.h"
#include "dsp/base/parameter_ramp.h"
#include "platform/debug_log.h"

namespace VL::DSP {

namespace {

constexpr const char* kChannel = "+DSP.Convolution";

using Handover = ConvolutionResources::Handover;

// A parameter value: NaN is refused, anything else is kept within 0..1.
bool unitValue(float& value) noexcept {
  if (std::isnan(value)) return false;
  value = std::clamp(value, 0.0f, 1.0f);
  return true;
}

}  // namespace

ConvolutionBase::ConvolutionBase(float minLevelDb, float maxLevelDb, bool rebuildOnPrepare) noexcept
    : minLevelDb_(minLevelDb), maxLevelDb_(maxLevelDb), rebuildOnPrepare_(rebuildOnPrepare) {
  currentGain_ = levelGain(minLevelDb_);
}

float ConvolutionBase::levelGain(float db) const noexcept { return exp2Lookup(decibelIndex(db)); }

void ConvolutionBase::attachResources(ConvolutionResources* resources) noexcept {
  res_ = resources;
  if (res_ != nullptr) res_->stereoParameter.store(stereo_);
}

float* ConvolutionBase::scratchArray(int32_t index) const noexcept {
  if (res_ == nullptr || index < 0 || index >= kScratchArrays) return nullptr;
  const std::size_t block = std::size_t(blockSize() > 0 ? blockSize() : 0);
  if (block == 0 || res_->scratch.size() < block * kScratchArrays) return nullptr;
  return res_->scratch.data() + block * std::size_t(index);
}

// --- Requests --------------------------------------------------------------------

void ConvolutionBase::requestRebuild() noexcept {
  ConvolutionResources* r = res_;
  if (r == nullptr) return;
  if (r->rebuildPending.load()) {
    r->restartRequest.store(true);
    wakeLoader(false);
  }
  // The serial before the mark: a pass that clears the mark and then finds
  // the serial unchanged knows that no request came in before its clear.
  r->requestSerial.fetch_add(1);
  r->rebuildPending.store(true);
  if (ImpulseWorkerLink* link = r->workerLink()) link->wakeWorker();
}

void ConvolutionBase::wakeLoader(bool stop) noexcept {
  ConvolutionResources* r = res_;
  if (r == nullptr) return;
  r->loaderEnabled.store(!stop);
  if (ImpulseWorkerLink* link = r->workerLink()) link->signalLoader();
}

void ConvolutionBase::abortLoading(bool stop) noexcept {
  ConvolutionResources* r = res_;
  if (r == nullptr) return;
  r->restartRequest.store(true);
  r->handover.store(Handover::kIdle);
  wakeLoader(stop);
}

void ConvolutionBase::tempoChanged(double bpm) noexcept {
  if (!tempoDependent_ || !std::isfinite(bpm)) return;
  if (float(bpm) == lastTempo_) return;
  lastTempo_ = float(bpm);
  requestRebuild();
}

// --- Lifecycle -------------------------------------------------------------------

bool ConvolutionBase::onInitialize() {
  learning_ = false;
  ConvolutionResources* r = res_;
  if (r == nullptr) return false;
  bool ok = true;
  {
    std::lock_guard<std::mutex> lock(r->engineMutex);
    r->modelInitialised.store(false);
    r->createEngines();
    // Both engines are initialised even when the first fails, so release
    // frees whatever either built.
    const bool first = r->engine(0)->initialize();
    const bool second = r->engine(1)->initialize();
    ok = first && second;
    // A silent one-frame impulse in each until the first load.
    const float silence = 0.0f;
    const float* channels[1] = {&silence};
    for (int32_t e = 0; e < 2; ++e) ok = r->engine(e)->setImpulseResponse(channels, 1, 1) && ok;
    r->activeIndex.store(0);
    r->handover.store(Handover::kIdle);
    r->restartRequest.store(false);
    r->rebuildPending.store(false);
    r->spareLoading.store(false);
    r->spareInUse.store(false);
    r->stereoImpulse[0].store(false);
    r->stereoImpulse[1].store(false);
    r->placeholder[0].store(true);
    r->placeholder[1].store(true);
  }
  gain_.countdown = 0;
  gain_.gain = GainLanes();
  // The lanes start at 0; a Volume already set ramps in from there (without
  // a new Volume the output would stay silent).
  gain_.changed = gain_.target != 0.0f;
  crossfade_ = GainLanes();
  bypass_ = GainLanes();
  dry_ = LaneRamp();
  wet_ = LaneRamp();
  bypassTargetOff_ = true;
  bypassFadeRequested_ = false;
  bypassFadeRunning_ = false;
  bypassCountdown_ = 0;
  crossfadeCountdown_ = 0;
  wetValue_ = 0.5f;
  dryValue_ = 0.5f;
  lastTempo_ = -1.0f;
  r->modelRunning.store(false);
  r->modelInitialised.store(ok);
  return ok;
}

void ConvolutionBase::onRelease() {
  ConvolutionResources* r = res_;
  if (r == nullptr) return;
  r->modelInitialised.store(false);
  r->modelRunning.store(false);
  r->loaderEnabled.store(false);
  // A pass in progress sees the model uninitialised at its next check and
  // ends; its buffers are freed after it.
  std::lock_guard<std::mutex> pass(r->passMutex);
  {
    std::lock_guard<std::mutex> lock(r->engineMutex);
    r->destroyEngines();
    r->handover.store(Handover::kIdle);
  }
  r->converter.freeBuffers();
  r->impulse.release();
  r->converted.release();
  r->scratch.release();
}

void ConvolutionBase::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  rampBlocks_ = rampBlockCount(double(sampleRate), blockSize);
  rampStep_ = rampStepFactor(rampBlocks_, blockSize);
  engineRate_ = sampleRate;
  crossfadeStep_ = rampStep_;
  const double learn = double(sampleRate) * kLearnSeconds + 0.5;
  learnLength_ = learn > 0.0 ? int32_t(std::min(learn, double(std::numeric_limits<int32_t>::max()))) : 0;
  ConvolutionResources* r = res_;
  if (r == nullptr) return;
  r->engineRate.store(sampleRate);
  {
    // The worker may be loading the spare: prepare waits for it.
    std::lock_guard<std::mutex> lock(r->engineMutex);
    if (r->hasEngines())
      for (int32_t e = 0; e < 2; ++e) r->engine(e)->prepare(sampleRate, blockSize, 1);
  }
  if (blockSize > 0) r->scratch.allocate(std::size_t(blockSize) * kScratchArrays);
  if (rebuildOnPrepare_) requestRebuild();
}

void ConvolutionBase::onReset() {
  ConvolutionResources* r = res_;
  if (r == nullptr) return;
  {
    // Only when the worker does not hold the engines: the audio thread never
    // waits for it.
    std::unique_lock<std::mutex> lock(r->engineMutex, std::try_to_lock);
    if (lock.owns_lock() && r->hasEngines())
      for (int32_t e = 0; e < 2; ++e) r->engine(e)->onReset();
  }
  r->restartRequest.store(false);
}

void ConvolutionBase::activateEngines(bool fade) noexcept {
  ConvolutionResources* r = res_;
  if (r == nullptr || !r->hasEngines()) return;
  r->spareInUse.store(true);
  const int32_t active = r->activeIndex.load();
  r->engine(active)->activate(fade);
  if (!r->spareLoading.load()) r->engine(active ^ 1)->activate(fade);
  r->spareInUse.store(false);
}

void ConvolutionBase::deactivateEngines() noexcept {
  ConvolutionResources* r = res_;
  if (r == nullptr || !r->hasEngines()) return;
  r->spareInUse.store(true);
  const int32_t active = r->activeIndex.load();
  r->engine(active)->deactivate(false);
  if (!r->spareLoading.load()) r->engine(active ^ 1)->deactivate(false);
  r->spareInUse.store(false);
}

void ConvolutionBase::enginesStopped() noexcept {
  deactivateEngines();
  ConvolutionResources* r = res_;
  if (r == nullptr) return;
  // A model that stops in the middle of a crossfade takes the new impulse
  // at once: nothing would run the rest of the crossfade, and the worker
  // would wait for it.
  if (r->handover.load() == Handover::kCrossfading) completeHandover();
  r->modelRunning.store(false);
}

void ConvolutionBase::onActivate(bool fade) noexcept {
  bypassTargetOff_ = false;
  bypassFadeRequested_ = true;
  if (fade) {
    wet_.setTarget(wetValue_);
    dry_.setTarget(dryValue_);
  } else {
    bypass_.hold(1.0f);
  }
  activateEngines(fade);
  inactive_ = false;
  if (res_ != nullptr) res_->modelRunning.store(true);
}

void ConvolutionBase::onDeactivate(bool fade) noexcept {
  bypassTargetOff_ = true;
  if (fade) {
    // The model fades to its dry signal.
    bypassFadeRequested_ = true;
    wet_.setTarget(0.0f);
    dry_.setTarget(1.0f);
  } else {
    bypass_.hold(0.0f);
    enginesStopped();
  }
  inactive_ = true;
  if (learning_) finishVolumeLearning();
}

// --- Audio thread ----------------------------------------------------------------

void ConvolutionBase::advanceRamps() noexcept {
  ConvolutionResources* r = res_;
  if (r != nullptr && r->hasEngines()) {
    r->spareInUse.store(true);
    const int32_t active = r->activeIndex.load();
    r->engine(active)->advanceBypassFade();
    if (!r->spareLoading.load()) r->engine(active ^ 1)->advanceBypassFade();
    r->spareInUse.store(false);
  }
  gain_.advance(rampStep_, rampBlocks_);
  dry_.advance(rampStep_, rampBlocks_);
  wet_.advance(rampStep_, rampBlocks_);

  if (bypassFadeRequested_) {
    bypassFadeRequested_ = false;
    const float target = bypassTargetOff_ ? 0.0f : 1.0f;
    const float from = bypass_.lanes[3];
    bypass_.start(from, (target - from) * rampStep_);
    bypassCountdown_ = rampBlocks_;
    bypassFadeRunning_ = true;
    return;
  }
  if (bypassCountdown_ > 0 && --bypassCountdown_ == 0 && bypassFadeRunning_) {
    bypass_.hold(bypassTargetOff_ ? 0.0f : 1.0f);
    bypassFadeRunning_ = false;
    if (bypassTargetOff_) {
      finishFadeOut();
      enginesStopped();
    }
  }
}

void ConvolutionBase::completeHandover() noexcept {
  ConvolutionResources* r = res_;
  if (r == nullptr) return;
  // The index first: a worker that sees the hand-over idle sees the new
  // active engine.
  r->activeIndex.store(r->activeIndex.load() ^ 1);
  r->handover.store(Handover::kIdle);
  wakeLoader(false);
  // A load that gave up because nothing ran the crossfade (audio stopped)
  // is retried now.
  if (r->rebuildPending.load())
    if (ImpulseWorkerLink* link = r->workerLink()) link->wakeWorker();
}

void ConvolutionBase::learnFromBlock(const float* left, const float* right, int32_t frames) noexcept {
  if (!learning_ || frames <= 0) return;
  // max |gain x sample| is gain x max |sample| (the gain is positive and
  // rounding is monotonic).
  const float peak = currentGain_ * std::max(channelPeak(left, frames), channelPeak(right, frames));
  const float gain = learnedGain(currentGain_, peak, levelGain(minLevelDb_));
  if (gain != currentGain_) {
    currentGain_ = gain;
    // The learned gain is what is heard while learning.
    gain_.setTarget(gain);
  }
  volume_ = volumePosition(currentGain_, minLevelDb_, maxLevelDb_);
  learnCountdown_ -= frames;
  if (learnCountdown_ < 0) finishVolumeLearning();
}

// --- Parameters ------------------------------------------------------------------

void ConvolutionBase::setParamDry(float value) noexcept {
  if (std::isnan(value)) return;
  dryValue_ = value;
  dry_.setTarget(value);
}

void ConvolutionBase::setParamWet(float value) noexcept {
  if (std::isnan(value)) return;
  wetValue_ = value * kWetScale;
  wet_.setTarget(wetValue_);
}

void ConvolutionBase::setParamDryWet(float value) noexcept {
  if (!unitValue(value)) return;
  setParamDry(value >= 0.5f ? 2.0f * (1.0f - value) : 1.0f);
  setParamWet(value >= 0.5f ? 1.0f : 2.0f * value);
}

void ConvolutionBase::setParamStereo(bool on) noexcept {
  stereo_ = on;
  if (res_ != nullptr) res_->stereoParameter.store(on);
  requestRebuild();
}

void ConvolutionBase::setParamVolume(float value) noexcept {
  if (learning_ || !unitValue(value)) return;
  volume_ = value;
  gain_.setTarget(levelGain(minLevelDb_ + (maxLevelDb_ - minLevelDb_) * value));
}

void ConvolutionBase::learnVolume(bool on) noexcept {
  if (learning_) {
    finishVolumeLearning();
    return;
  }
  if (on && !inactive_) {
    volume_ = 1.0f;
    currentGain_ = levelGain(maxLevelDb_);
    gain_.setTarget(currentGain_);
    learning_ = true;
    learnCountdown_ = learnLength_;
  } else {
    learnCountdown_ = 0;
  }
}

void ConvolutionBase::finishVolumeLearning() noexcept {
  learning_ = false;
  setParamVolume(volumePosition(currentGain_, minLevelDb_, maxLevelDb_));
  learnCountdown_ = 0;
}

// --- Worker ----------------------------------------------------------------------

bool ConvolutionBase::audioRunning() const noexcept {
  ImpulseWorkerLink* link = res_ != nullptr ? res_->workerLink() : nullptr;
  return link != nullptr && link->audioRunning();
}

bool ConvolutionBase::finishRequest(uint64_t serial) noexcept {
  ConvolutionResources* r = res_;
  if (r->requestSerial.load() != serial) return true;
  r->rebuildPending.store(false);
  // A request between the check and the clear: its mark was wiped, so it is
  // put back (the requester also woke the worker).
  if (r->requestSerial.load() != serial) {
    r->rebuildPending.store(true);
    return true;
  }
  return false;
}

bool ConvolutionBase::refuse(ImpulseLoadError error, const char* what, uint64_t serial) noexcept {
  ConvolutionResources* r = res_;
  r->lastError.store(int32_t(error));
  r->refusedLoads.fetch_add(1);
  try {
    VL::GP::debugLog(kChannel, std::string("impulse refused: ") + what + "; the previous impulse keeps playing");
  } catch (...) {
    // Logging is best effort.
  }
  return finishRequest(serial);
}

bool ConvolutionBase::loadPendingImpulse() noexcept {
  ConvolutionResources* r = res_;
  if (r == nullptr || !r->rebuildPending.load()) return false;
  // One pass at a time; the pass owns the converter and the blocks.
  std::unique_lock<std::mutex> pass(r->passMutex, std::try_to_lock);
  if (!pass.owns_lock()) return true;
  // A restart asked for before this pass began is answered by it: the pass
  // builds from the parameters as they are now.
  r->restartRequest.store(false);
  const uint64_t serial = r->requestSerial.load();

  VL::AB::AudioBlock& block = r->impulse;
  double rate = 0.0;
  bool stereoImpulse = false;
  bool ready = false;
  try {
    ready = fillImpulse(block, rate, stereoImpulse);
  } catch (...) {
    return refuse(ImpulseLoadError::kFillFailed, "building it failed", serial);
  }
  // Nothing to play yet: whatever plays stays (the request is answered).
  if (!ready) return finishRequest(serial);

  // The impulse is outside input to the engines: checked before use.
  const int64_t frames = int64_t(block.frames);
  if (frames <= 0) return refuse(ImpulseLoadError::kNoFrames, "it has no frames", serial);
  // A mono impulse plays its first channel in both engine channels.
  const float* source[2] = {block.channel(0), stereoImpulse ? block.channel(1) : block.channel(0)};
  if (source[0] == nullptr || source[1] == nullptr)
    return refuse(ImpulseLoadError::kBadChannels, "a channel is missing", serial);
  if (frames > kMaxImpulseLength)
    return refuse(ImpulseLoadError::kTooLong, "it is longer than the engine takes", serial);
  const float engineRate = r->engineRate.load();
  if (!std::isfinite(rate) || !(rate > 0.0) || !std::isfinite(engineRate) || !(engineRate > 0.0f))
    return refuse(ImpulseLoadError::kBadRate, "its sample rate is not a positive number", serial);
  for (int32_t c = 0; c < (stereoImpulse ? 2 : 1); ++c)
    for (int64_t i = 0; i < frames; ++i)
      if (!std::isfinite(source[c][i])) return refuse(ImpulseLoadError::kNotFinite, "a sample is not finite", serial);

  const float* const* channels = source;
  int64_t length = frames;
  bool converted = false;
  double level = 1.0;
  const float* convertedChannels[2] = {};
  if (rate != std::trunc(double(engineRate)) && rate != double(engineRate)) {
    const double ratio = double(engineRate) / rate;
    if (!(ratio <= VL::AB::SampleRateConverter::kMaxRatio && ratio >= 1.0 / VL::AB::SampleRateConverter::kMaxRatio))
      return refuse(ImpulseLoadError::kBadRate, "its sample rate is beyond the converter's ratio", serial);
    try {
      VL::AB::SampleRateConverter& converter = r->converter;
      if (!converter.configure(float(rate), engineRate, 2, 2))
        return refuse(ImpulseLoadError::kConversionFailed, "the converter refused its rate", serial);
      converter.reset();
      const int64_t out = converter.outputFrameCount(frames);
      if (out <= 0 || out > kMaxImpulseLength)
        return refuse(ImpulseLoadError::kTooLong, "converted, it is longer than the engine takes", serial);
      // Every channel of the source counts as sounding; a mono impulse is
      // converted once and used for both engine channels.
      block.clearSilenceMask();
      block.allSilent = false;
      VL::AB::AudioBlock& target = r->converted;
      target.resizeIfChanged(2, uint32_t(out));
      converter.processBlock(block, target, int(frames));
      const uint32_t sounding = stereoImpulse ? 2u : 1u;
      for (uint32_t c = 0; c < sounding; ++c)
        if (target.isChannelSilent(c)) std::fill(target.channel(c), target.channel(c) + out, 0.0f);
      // A resampled response keeps its level: scaled by impulse rate / engine rate.
      level = rate / double(engineRate);
      for (uint32_t c = 0; c < sounding; ++c) {
        float* x = target.channel(c);
        const float gain = float(level);
        for (int64_t i = 0; i < out; ++i) x[i] *= gain;
      }
      convertedChannels[0] = target.channel(0);
      convertedChannels[1] = stereoImpulse ? target.channel(1) : target.channel(0);
    } catch (...) {
      return refuse(ImpulseLoadError::kConversionFailed, "there was no memory to convert it", serial);
    }
    channels = convertedChannels;
    length = int64_t(r->converted.frames);
    converted = true;
  }

  LoadedImpulse impulse{channels, stereoImpulse || r->stereoParameter.load() ? 2 : 1, length, stereoImpulse, converted,
                        level};
  try {
    return loadImpulse(impulse, serial);
  } catch (...) {
    // A failed wait on the loader event: the request stays pending.
    return true;
  }
}

bool ConvolutionBase::loadImpulse(const LoadedImpulse& impulse, uint64_t serial) {
  ConvolutionResources* r = res_;
  ImpulseWorkerLink* link = r->workerLink();

  // A wake-up that arrived while the impulse was being built.
  if (link != nullptr) link->consumeLoaderSignal();

  // An earlier impulse still being handed over: wait for the audio thread,
  // in slices, while it is running the hand-over.
  for (;;) {
    if (r->handover.load() == Handover::kIdle) break;
    if (r->restartRequest.exchange(false)) return true;
    if ((link != nullptr && link->quitting()) || !r->modelInitialised.load() || !r->loaderEnabled.load()) return false;
    // Nobody runs the hand-over while audio is stopped or the model is off.
    if (!audioRunning() || !r->modelRunning.load()) break;
    link->waitLoader(kLoaderWaitSlice);
  }
  int32_t state = r->handover.load();
  if (state == Handover::kCrossfading) {
    // The spare is playing. While audio runs the sweep comes back in 5 ms;
    // otherwise the request waits and the crossfade's end wakes the worker.
    return audioRunning() && r->modelRunning.load();
  }
  // A newer request came in while this impulse was built: it is stale.
  if (r->restartRequest.exchange(false) || r->requestSerial.load() != serial) return true;
  // A spare waiting to be taken is taken back, so the audio thread does not
  // start a crossfade to it while it is loaded again.
  const bool tookBack = state == Handover::kSwapReady;
  if (tookBack && !r->handover.compare_exchange_strong(state, Handover::kIdle)) return true;

  std::lock_guard<std::mutex> lock(r->engineMutex);
  // An impulse taken back goes back to the audio thread when this load does
  // not happen (the spare still holds it).
  auto giveBack = [r, tookBack] {
    if (tookBack && r->modelRunning.load()) r->handover.store(Handover::kSwapReady);
  };
  if (!r->modelInitialised.load() || !r->hasEngines()) return false;
  // Each side sets its own flag before it tests the other's.
  r->spareLoading.store(true);
  const auto deadline = std::chrono::steady_clock::now() + kEngineWait;
  while (r->spareInUse.load()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      r->spareLoading.store(false);
      giveBack();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  const int32_t spareIndex = r->activeIndex.load() ^ 1;
  Convolver& spare = *r->engine(spareIndex);
  spare.deactivate(false);
  const bool loaded = spare.setImpulseResponse(impulse.channels, impulse.count, impulse.frames);
  if (!loaded) {
    // A refused impulse changes nothing in the engine: one taken back goes
    // on warming up where it was.
    if (tookBack) spare.activate(false);
    r->spareLoading.store(false);
    giveBack();
    return refuse(ImpulseLoadError::kEngineFailed, "the engine could not take it (memory)", serial);
  }
  spare.onReset();
  r->stereoImpulse[spareIndex].store(impulse.stereo);
  r->placeholder[spareIndex].store(false);
  if (r->modelRunning.load()) {
    // The model's crossfade, not the engine's, brings it in.
    spare.activate(false);
    r->handover.store(Handover::kSwapReady);
  } else {
    r->activeIndex.store(spareIndex);
  }
  r->spareLoading.store(false);
  r->lastError.store(int32_t(ImpulseLoadError::kNone));
  r->loadedFrames.store(impulse.frames);
  r->loadedChannels.store(impulse.count);
  r->loadedConverted.store(impulse.converted);
  r->loadedGain.store(impulse.level);
  r->completedLoads.fetch_add(1);
  return finishRequest(serial);
}

}  // namespace VL::DSP
