#include "rack/components/tape_deck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/coefficients/preset_volume_coefficients.h"

namespace VL::ORA::COMP {

namespace {

using Requests = TapeDeckSyncRequests;

float unit(float x) noexcept { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); }

}  // namespace

// ---------------------------------------------------------------------------
// Laws and texts

float TapeDeckBase::volumeToGain(float x) noexcept { return VL::DSP::faderGain(unit(x)); }

std::string TapeDeckBase::volumeText(float x) {
  const float gain = volumeToGain(x);
  if (!(gain >= 0.00001f)) return "-Inf dB";
  return fmt::format("{:+5.1f}dB", 20.0f * std::log10(gain));
}

std::string TapeDeckBase::formatPosition(float rate, int64_t frames) {
  if (!(rate > 0.0f) || frames < 0) return "--:--.-";
  // Milliseconds in single precision; the factor is the float just below
  // 1000, as the position display has always computed it.
  float t = 999.99994f / rate * float(frames);
  if (!std::isfinite(t)) return "--:--.-";
  const int64_t h = int64_t(t * 2.777778e-7f);
  t -= float(h) * 3.6e6f;
  const int64_t m = int64_t(t * 1.6666667e-5f);
  t -= float(m) * 6e4f;
  const int64_t s = int64_t(t * 0.001f);
  if (h == 0) return fmt::format("{}:{:02d}.{:02d}", m, s, int64_t(t - float(s) * 1000.0f) / 10);
  return fmt::format("{}:{:02d}:{:02d}", h, m, s);
}

// ---------------------------------------------------------------------------
// Lifecycle

bool TapeDeckBase::onInitialize() {
  // The player, the recorder and the record block come with the files.
  return limiter_.initialize();
}

void TapeDeckBase::onRelease() { limiter_.release(); }

void TapeDeckBase::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  limiter_.prepare(sampleRate, blockSize, rateDivisor);
  // At least one block, whatever the block size.
  ramp_.setRampLength(double(sampleRate), blockSize, kRampSeconds);
}

void TapeDeckBase::onReset() { limiter_.reset(); }

void TapeDeckBase::onActivate(bool fade) noexcept {
  limiter_.setParamLimit(kLimiterLimit);
  limiter_.setParamRelease(kLimiterRelease);
  limiter_.activate(false);
  ramp_.setTarget(kPlaybackLane, volumeToGain(volume_.load()), !fade);
}

void TapeDeckBase::onDeactivate(bool fade) noexcept {
  limiter_.deactivate(fade);
  ramp_.setTarget(kPlaybackLane, 0.0f, !fade);
}

// ---------------------------------------------------------------------------
// Parameters

void TapeDeckBase::setPlay(bool on) noexcept {
  if (requests_ != nullptr && requests_->get(Requests::kSync)) {
    if (on) {
      requests_->set(Requests::kPlayTaken1, false);
      requests_->set(Requests::kPlayTaken2, false);
      requests_->set(Requests::kPlay, true);
    } else {
      requests_->set(Requests::kStopTaken1, false);
      requests_->set(Requests::kStopTaken2, false);
      requests_->set(Requests::kStop, true);
    }
    return;
  }
  startStop(on);
}

void TapeDeckBase::setStop(bool on) noexcept {
  if (on) requestFinish();
}

void TapeDeckBase::requestFinish() noexcept {
  if (requests_ != nullptr && requests_->get(Requests::kSync)) {
    requests_->set(Requests::kFinishTaken1, false);
    requests_->set(Requests::kFinishTaken2, false);
    requests_->set(Requests::kFinish, true);
    return;
  }
  finish();
}

void TapeDeckBase::setRec(bool on) noexcept {
  if (on == recording_.load()) return;
  if (on) {
    // A new file for the recorder comes with the files.
    recording_.store(true);
  } else {
    requestFinish();
  }
}

void TapeDeckBase::setVolume(float x) noexcept {
  if (std::isnan(x)) return;
  x = unit(x);
  if (recording_.load()) {
    recordVolume_.store(x);
    ramp_.setTarget(kRecordLane, volumeToGain(x));
  } else {
    volume_.store(x);
    if (playing_.load()) ramp_.setTarget(kPlaybackLane, volumeToGain(x));
  }
}

void TapeDeckBase::setRecordVolume(float x) noexcept {
  if (std::isnan(x)) return;
  x = unit(x);
  recordVolume_.store(x);
  ramp_.setTarget(kRecordLane, volumeToGain(x));
}

void TapeDeckBase::setLoop(bool on) noexcept {
  (void)on;  // acts on an open player only
}

bool TapeDeckBase::getLoop() const noexcept { return false; }

void TapeDeckBase::setLoopStart(float x) noexcept { (void)x; }

float TapeDeckBase::getLoopStart() const noexcept { return 0.0f; }

void TapeDeckBase::setLoopEnd(float x) noexcept { (void)x; }

float TapeDeckBase::getLoopEnd() const noexcept { return 1.0f; }

void TapeDeckBase::setLoopStartHere(bool on) noexcept {
  if (on) setLoopStart(reportedPosition());
}

void TapeDeckBase::setLoopEndHere(bool on) noexcept {
  if (on) setLoopEnd(reportedPosition());
}

void TapeDeckBase::setPlayPosition(float x) noexcept { (void)x; }

float TapeDeckBase::displayLimitingLamp() const noexcept {
  return recording_.load() && limiter_.isProcessing() && limiter_.currentGain() < 1.0f ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------------------
// Transport

void TapeDeckBase::startStop(bool on) noexcept {
  ramp_.setTarget(kPlaybackLane, on ? volumeToGain(volume_.load()) : 0.0f);
  // Without an open player or recorder there is nothing to run or to stop
  // after the fade: the flag follows the command at once.
  playing_.store(on);
}

void TapeDeckBase::finish() noexcept {
  if (recording_.load()) {
    // Ending a recording: with no open recorder there is no file to close
    // and reopen, but the deck leaves record mode (otherwise "Record" off
    // could never end it).
    recording_.store(false);
    playing_.store(false);
    return;
  }
  if (isActive()) {
    ramp_.setTarget(kPlaybackLane, 0.0f);
    stopAfterFade_.store(true);
  }
  // Rewinding a stopped deck acts on an open player only.
}

bool TapeDeckBase::isActive() const noexcept {
  bool pendingPlay = false;
  bool pendingStop = false;
  if (requests_ != nullptr) {
    pendingPlay = requests_->get(Requests::kPlay) && (isMaster_ || requests_->get(Requests::kPlayTaken1));
    pendingStop = requests_->get(Requests::kStop) && (isMaster_ || requests_->get(Requests::kStopTaken1));
  }
  const bool open = recording_.load() ? recorderOpen() : playerOpen();
  return open && ((playing_.load() && !pendingStop) || pendingPlay);
}

float TapeDeckBase::reportedPosition() const noexcept {
  if (recording_.load()) return 1.0f;
  return 0.0f;  // no open player
}

void TapeDeckBase::takePeakLevels(float& left, float& right) noexcept {
  auto* peaks = recording_.load() ? recordPeaks_ : playPeaks_;
  left = peaks[0].exchange(0.0f);
  right = peaks[1].exchange(0.0f);
}

std::string TapeDeckBase::positionTextAt(float x) const {
  (void)x;
  // No open stream: no rate to count in.
  return formatPosition(0.0f, 0);
}

std::string TapeDeckBase::lengthText() const { return formatPosition(0.0f, lengthInFrames()); }

void TapeDeckBase::setShown(bool shown) noexcept {
  if (shown) {
    hidden_.store(false);
    if (requests_ != nullptr) requests_->set(Requests::kSync, savedSync());
    return;
  }
  hidden_.store(true);
  if (requests_ != nullptr) {
    saveSync(requests_->get(Requests::kSync));
    requests_->set(Requests::kSync, false);
  }
  ramp_.setTarget(kPlaybackLane, 0.0f);
  // No player to stop after the fade: the deck stops at once.
  playing_.store(false);
}

// ---------------------------------------------------------------------------
// Audio thread

void TapeDeckBase::advanceRampBy(int32_t frames) noexcept {
  const float n = float(frames);
  for (int i = 0; i < 4; ++i) ramp_.current[i] += ramp_.increment[i] * n;
}

void TapeDeckBase::endOfBlock() noexcept {
  ramp_.advance();
  if (!ramp_.ramping && !ramp_.pending) {
    if (stopAfterFade_.load()) {
      playing_.store(false);
      stopAfterFade_.store(false);
    }
    finishFadeOut();
  }
  if (requests_ != nullptr) {
    Requests& r = *requests_;
    // Deck 1 takes a request first; deck 2 in the same block after it.
    auto take = [&](int32_t request, int32_t taken1, int32_t taken2) {
      if (!r.get(request)) return false;
      if (isMaster_) {
        if (r.get(taken1)) return false;
        r.set(taken1, true);
        return true;
      }
      if (!r.get(taken1)) return false;
      r.set(taken2, true);
      r.set(request, false);
      return true;
    };
    if (take(Requests::kPlay, Requests::kPlayTaken1, Requests::kPlayTaken2)) {
      ramp_.setTarget(kPlaybackLane, volumeToGain(volume_.load()));
      playing_.store(true);
    }
    if (take(Requests::kStop, Requests::kStopTaken1, Requests::kStopTaken2)) {
      ramp_.setTarget(kPlaybackLane, 0.0f);
      playing_.store(false);
    }
    if (take(Requests::kFinish, Requests::kFinishTaken1, Requests::kFinishTaken2)) finish();
  }
  limiter_.advanceBypassFade();
}

// ---------------------------------------------------------------------------
// Deck 1

void TapeDeck1AudioData::setSpeed(int32_t percent) noexcept { speed_.store(std::clamp(percent, 50, 150)); }

void TapeDeck1AudioData::setPitch(int32_t semitones) noexcept { transpose_.store(std::clamp(semitones, -12, 12)); }

void TapeDeck1AudioData::setTune(int32_t cents) noexcept { tune_.store(std::clamp(cents, -50, 50)); }

void TapeDeck1AudioData::setPanning(float x) noexcept {
  if (!std::isnan(x)) panning_.store(unit(x));
}

void TapeDeck1AudioData::setDefeat(int32_t mode) noexcept { defeat_.store(std::clamp(mode, 0, 2)); }

void TapeDeck1AudioData::resetTransposition() noexcept {
  tune_.store(0);
  speed_.store(100);
  transpose_.store(0);
}

void TapeDeck1AudioData::process(float* const* slots, int32_t frames) noexcept {
  if (slots == nullptr || !isProcessing() || frames <= 0) return;
  float* left = slots[kMainLeft];
  float* right = slots[kMainRight];
  if (left == nullptr || right == nullptr) return;
  advanceRampBy(frames);
  const size_t bytes = size_t(frames) * sizeof(float);
  // Nothing plays into the deck's bus: it carries silence.
  if (slots[kOwnLeft] != nullptr) std::memset(slots[kOwnLeft], 0, bytes);
  if (slots[kOwnRight] != nullptr) std::memset(slots[kOwnRight], 0, bytes);
  // The dry copy for the preset volume, then its tape-deck gain.
  if (slots[kDryLeft] != nullptr) std::memcpy(slots[kDryLeft], left, bytes);
  if (slots[kDryRight] != nullptr) std::memcpy(slots[kDryRight], right, bytes);
  VL::DSP::GainRampLink::apply(presetVolumeLink_, left, right, frames);
}

// ---------------------------------------------------------------------------
// Deck 2

void TapeDeck2AudioData::setSyncToMaster(bool on) noexcept {
  syncToMaster_.store(on);
  if (!hidden_.load() && requests_ != nullptr) requests_->set(TapeDeckSyncRequests::kSync, on);
}

void TapeDeck2AudioData::process(float* const* slots, int32_t frames) noexcept {
  if (slots == nullptr || !isProcessing() || frames <= 0) return;
  float* left = slots[kMainLeft];
  float* right = slots[kMainRight];
  if (left == nullptr || right == nullptr) return;
  advanceRampBy(frames);
  const float* deckLeft = slots[kDeck1Left];
  const float* deckRight = slots[kDeck1Right];
  if (deckLeft != nullptr && deckRight != nullptr) {
    for (int32_t i = 0; i < frames; ++i) {
      left[i] += deckLeft[i];
      right[i] += deckRight[i];
    }
  }
  VL::DSP::GainRampLink::apply(sidechainLink_, left, right, frames);
}

}  // namespace VL::ORA::COMP
