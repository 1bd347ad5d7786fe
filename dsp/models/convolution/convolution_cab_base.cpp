#include "dsp/models/convolution/convolution_cab_base.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace VL::DSP {

namespace {

using Handover = ConvolutionResources::Handover;

// The images copy only plain state: every member that owns memory or
// synchronises threads lives in the resources.
struct ImageProbe final : ConvolutionCabBase {
  using CopiedAsImage = ImageProbe;
  ImageProbe() noexcept : ConvolutionCabBase(-21.0f, 9.0f, true) {}
  bool fillImpulse(VL::AB::AudioBlock&, double&, bool&) override { return false; }
};
static_assert(isImageCopyable<ImageProbe>, "a cabinet model is copied as an image");
static_assert(isImageCopyable<Air_AQ>, "the room member is copied with its cabinet");
static_assert(std::is_trivially_copyable_v<RampedValueArray<4>>, "the output ramp array keeps its arrays inline");
static_assert(std::is_trivially_copyable_v<LaneRamp> && std::is_trivially_copyable_v<GainLanes> &&
                  std::is_trivially_copyable_v<AirRoomState> && std::is_trivially_copyable_v<ParameterRamp<4>>,
              "the lanes and the room state are plain values");

}  // namespace

ConvolutionCabBase::ConvolutionCabBase(float minLevelDb, float maxLevelDb, bool rebuildOnPrepare) noexcept
    : ConvolutionBase(minLevelDb, maxLevelDb, rebuildOnPrepare) {}

void ConvolutionCabBase::setParamAir(float value) noexcept { room_.setAir(value); }

void ConvolutionCabBase::cabinetChanged(int32_t message, const void* data) noexcept {
  cabinetMessage_ = message;
  cabinetData_ = data;
  notifyPending_ = true;
  requestRebuild();
}

void ConvolutionCabBase::notifyEngines() noexcept {
  if (!isProcessing() || res_ == nullptr) return;
  const int32_t message = cabinetMessage_;
  const void* data = cabinetData_;
  res_->forEachListener([message, data](CabinetListener& l) { l.notifyCabinet(message, data); });
}

// --- Lifecycle -------------------------------------------------------------------

bool ConvolutionCabBase::onInitialize() {
  outRamp_.clear();
  if (res_ != nullptr) res_->clearListeners();
  room_.setLineStorage(res_ != nullptr ? &res_->roomLines : nullptr);
  // The engines start with the base's silent placeholder: a cabinet without
  // a response is muted until its first response has been handed over (it
  // then fades in through the hand-over's crossfade); it never passes the
  // signal it exists to filter.
  const bool base = ConvolutionBase::onInitialize();
  const bool room = room_.initialize();
  notifyPending_ = false;
  firstStart_ = true;
  fadeFromSilence_ = false;
  return base && room;
}

void ConvolutionCabBase::onRelease() {
  ConvolutionBase::onRelease();
  if (res_ != nullptr) {
    res_->clearListeners();
    res_->spareInput.release();
  }
  room_.release();
}

void ConvolutionCabBase::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  ConvolutionBase::onPrepare(sampleRate, blockSize, rateDivisor);
  crossfadeBlocks_ = rampBlocks_;
  room_.setLineStorage(res_ != nullptr ? &res_->roomLines : nullptr);
  room_.prepare(sampleRate, blockSize, 1);
  outRamp_.setRampTime(sampleRate, blockSize, 20);
  notifyEngines();
  if (res_ != nullptr && blockSize > 0) res_->spareInput.allocate(std::size_t(blockSize) * 2);
}

void ConvolutionCabBase::setEngineCrossfade(int32_t blocks, float step) noexcept {
  crossfadeBlocks_ = blocks > 0 ? blocks : 1;
  crossfadeStep_ = step;
  crossfadeCountdown_ = 0;
}

void ConvolutionCabBase::onReset() {
  ConvolutionBase::onReset();
  resetMember(room_);
  peaks_[0] = peaks_[1] = 0.0f;
}

void ConvolutionCabBase::onActivate(bool fade) noexcept {
  // The first start of a cabinet that still plays the placeholder has
  // nothing to crossfade from: its input (an amplifier without its speaker)
  // was never heard through it, so it fades in from silence.
  fadeFromSilence_ = fade && firstStart_ && res_ != nullptr && res_->placeholder[res_->activeIndex.load() & 1].load();
  firstStart_ = false;
  ConvolutionBase::onActivate(fade);
  room_.activate(fade);
  notifyEngines();
}

void ConvolutionCabBase::onDeactivate(bool fade) noexcept {
  // A fade-out always ends on the dry pair (what passes while it is off).
  fadeFromSilence_ = false;
  ConvolutionBase::onDeactivate(fade);
  room_.deactivate(fade);
  if (notifyOnDeactivate_ && res_ != nullptr)
    res_->forEachListener([](CabinetListener& l) { l.notifyCabinet(kSwitchedOffMessage, nullptr); });
}

// --- Audio thread ----------------------------------------------------------------

void ConvolutionCabBase::advanceBlock() noexcept {
  advanceRamps();
  if (!bypassFadeRunning_ && !bypassFadeRequested_) fadeFromSilence_ = false;
  ConvolutionResources* r = res_;
  // One look at the hand-over for the whole step: an impulse that arrives
  // later in the step starts its warm-up in the next block, never a
  // crossfade without one.
  const int32_t handover = r != nullptr ? r->handover.load() : int32_t(Handover::kIdle);
  if (handover == Handover::kSwapReady && !outRamp_.moving) {
    // The warm-up: lane 0 ramps from 0 to 1 over one ramp.
    outRamp_.current[0] = 0.0f;
    outRamp_.increment[0] = 0.0f;
    outRamp_.target[0] = 0.0f;
    outRamp_.start[0] = 0.0f;
    outRamp_.pending[0] = 1.0f;
    outRamp_.commitRequested = true;
    outRamp_.state = RampedValueArray<4>::kCommitRequested;
  }
  outRamp_.blockStep();
  room_.advanceBlock();

  if (r != nullptr && !outRamp_.moving) {
    if (handover == Handover::kSwapReady) {
      int32_t expected = Handover::kSwapReady;
      // The worker may have taken the impulse back to load a newer one.
      if (r->handover.compare_exchange_strong(expected, Handover::kCrossfading)) {
        crossfade_.start(0.0f, crossfadeStep_);
        crossfadeCountdown_ = crossfadeBlocks_;
      }
    } else if (handover == Handover::kCrossfading) {
      if (--crossfadeCountdown_ <= 0) completeHandover();
    }
  }

  // The cabinet's fade-out has ended: the room goes off with it.
  if (!bypassFadeRequested_ && bypassCountdown_ == 0 && bypassTargetOff_ && room_.isProcessing())
    room_.deactivate(false);

  if (notifyPending_) {
    notifyEngines();
    notifyPending_ = false;
  }
}

void ConvolutionCabBase::processBlock(const float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames <= 0 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr ||
      outputs[0] == nullptr || outputs[1] == nullptr)
    return;
  const int32_t block = std::max<int32_t>(blockSize(), 1);
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(block, frames - done);
    processPiece(inputs[0] + done, inputs[1] + done, outputs[0] + done, outputs[1] + done, n);
    done += n;
  }
}

void ConvolutionCabBase::processPiece(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                      int32_t n) noexcept {
  ConvolutionResources* r = res_;
  float* mono = scratchArray(0);
  float* dryLeft = scratchArray(1);
  float* dryRight = scratchArray(2);
  float* spareLeft = scratchArray(3);
  float* spareRight = scratchArray(4);
  const std::size_t block = std::size_t(blockSize() > 0 ? blockSize() : 0);
  if (mono == nullptr || !r->hasEngines() || r->spareInput.size() < 2 * block) {
    // Not prepared: the input passes.
    if (outLeft != inLeft) std::memmove(outLeft, inLeft, std::size_t(n) * sizeof(float));
    if (outRight != inRight) std::memmove(outRight, inRight, std::size_t(n) * sizeof(float));
    return;
  }
  float* spareInLeft = r->spareInput.data();
  float* spareInRight = spareInLeft + block;

  // 1. The dry pair, while the bypass fade needs it.
  const bool dryMix = bypassFadeRunning_ || bypassFadeRequested_;
  if (dryMix && fadeFromSilence_) {
    std::fill(dryLeft, dryLeft + n, 0.0f);
    std::fill(dryRight, dryRight + n, 0.0f);
  } else if (dryMix) {
    std::memcpy(dryLeft, inLeft, std::size_t(n) * sizeof(float));
    std::memcpy(dryRight, inRight, std::size_t(n) * sizeof(float));
  }
  const bool crossfading = r->handover.load() == Handover::kCrossfading;
  const bool warmUp = outRamp_.moving;
  r->spareInUse.store(true);
  const int32_t active = r->activeIndex.load();
  const bool spareRuns = (warmUp || crossfading) && !r->spareLoading.load();
  // 2. The engine input: both channels with Stereo on, else their mono sum.
  // An engine still holding a one-channel impulse (Stereo was just switched
  // on, its rebuild is under way) gets the mono sum as well, rather than the
  // left channel alone.
  const bool activeStereo = stereo_ && r->engine(active)->layoutChannels() == 2;
  const bool spareStereo = stereo_ && spareRuns && r->engine(active ^ 1)->layoutChannels() == 2;
  if (!activeStereo || (spareRuns && !spareStereo)) monoSum(inLeft, inRight, mono, n);
  const float* stereoIn[2] = {inLeft, inRight};
  const float* monoIn[2] = {mono, mono};
  const float* const* activeIn = activeStereo ? stereoIn : monoIn;
  const float* const* spareSource = spareStereo ? stereoIn : monoIn;

  // 3. The spare during the warm-up and the crossfade, fed the input times
  // the output ramp array's first value.
  if (warmUp || crossfading) {
    for (int32_t i = 0; i < n; ++i) {
      outRamp_.advance();
      const float g = outRamp_.current[0];
      spareInLeft[i] = spareSource[0][i] * g;
      spareInRight[i] = spareSource[1][i] * g;
    }
    if (spareRuns) {
      const float* in[2] = {spareInLeft, spareInRight};
      float* out[2] = {spareLeft, spareRight};
      r->engine(active ^ 1)->process(in, out, n);
    }
  }
  const bool spareRan = spareRuns;
  // 4. The active engine.
  float* out[2] = {outLeft, outRight};
  r->engine(active)->process(activeIn, out, n);
  // 5. The crossfade from the active engine to the spare.
  if (crossfading) {
    if (spareRan) {
      crossfadeChannel(crossfade_, outLeft, spareLeft, outLeft, n);
      crossfadeChannel(crossfade_, outRight, spareRight, outRight, n);
    }
    advanceLanes(crossfade_, n);
  }
  r->spareInUse.store(false);

  // 6. The room.
  if (room_.isProcessing()) room_.processBlock(outLeft, outRight, n);
  // 7. Volume learning, then the output gain.
  learnFromBlock(outLeft, outRight, n);
  applyGainLanes(gain_.gain, outLeft, outRight, n);
  // 8. The output peaks.
  peaks_[0] = std::max(peaks_[0], channelPeak(outLeft, n));
  peaks_[1] = std::max(peaks_[1], channelPeak(outRight, n));
  // 9. The bypass crossfade to the dry pair.
  if (dryMix) {
    crossfadeChannel(bypass_, dryLeft, outLeft, outLeft, n);
    crossfadeChannel(bypass_, dryRight, outRight, outRight, n);
    advanceLanes(bypass_, n);
  }
}

}  // namespace VL::DSP
