#include "dsp/models/convolution/air_aq.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/base/exp2_table.h"

namespace VL::DSP {

namespace {

// The longest tap: 15 ms x 1.17^7.
constexpr double kLongestTapSeconds = 0.04501862;
// The filters' corner frequencies are the note table's middle C (MIDI 60,
// 261.63 Hz) and the C# above the next octave (MIDI 85, 1108.73 Hz).
constexpr float kHighPassNote = 60.0f;
constexpr float kLowPassNote = 85.0f;

}  // namespace

bool Air_AQ::settingsFor(float sampleRate, Settings& settings) noexcept {
  settings = Settings();
  if (!std::isfinite(sampleRate) || !(sampleRate > 0.0f)) return false;
  // The power of two above the longest tap: 2^(1 + whole part of log2).
  const double longest = double(sampleRate) * kLongestTapSeconds;
  if (!(longest >= 1.0)) return false;
  const double exponent = 1.0 + std::floor(std::log2(longest));
  if (exponent > 20.0) return false;
  settings.length = int32_t(1) << int32_t(exponent);
  // 15 ms, then x 1.17 per tap; even powers feed the left line, odd ones the
  // right line.
  float t = sampleRate * 0.015f;
  for (int k = 0; k < 8; ++k) {
    settings.taps[(k & 1) * 4 + k / 2] = int32_t(t);
    t *= 1.17f;
  }
  settings.highPass = std::min(1.0f, 6.283f * exp2Lookup(noteIndex(kHighPassNote)) / sampleRate);
  settings.lowPass = std::min(1.0f, 6.283f * exp2Lookup(noteIndex(kLowPassNote)) / sampleRate);
  return true;
}

void Air_AQ::setLevelTargets(float level, bool snap) noexcept {
  level_.setTarget(0, level);
  level_.setTarget(2, level);
  if (snap) level_.snapToTargets();
}

void Air_AQ::setAir(float value) noexcept {
  if (std::isnan(value)) return;
  air_ = std::clamp(value, 0.0f, 1.0f);
  setLevelTargets(air_ * kLevelPerAir, !isProcessing());
}

bool Air_AQ::hasLines() const noexcept {
  const std::size_t length = std::size_t(state_.mask) + 1;
  return state_.mask > 0 && lines_ != nullptr && lines_->left.size() >= length && lines_->right.size() >= length;
}

bool Air_AQ::onInitialize() {
  // Lanes 1 and 3 stay at 1; lanes 0 and 2 are the levels.
  level_ = ParameterRamp<4>();
  const float rest[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  for (int l = 0; l < 4; ++l) level_.current[l] = level_.target[l] = rest[l];
  state_.mask = 0;
  setAir(0.5f);
  return true;
}

void Air_AQ::onRelease() {
  if (lines_ != nullptr) {
    lines_->left.release();
    lines_->right.release();
  }
  state_.mask = 0;
}

void Air_AQ::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  level_.setRampLength(double(sampleRate), blockSize);
  state_.mask = 0;
  Settings settings;
  if (!settingsFor(sampleRate, settings) || lines_ == nullptr) return;
  if (!lines_->left.allocate(std::size_t(settings.length)) || !lines_->right.allocate(std::size_t(settings.length))) {
    // No room rather than a half-built one.
    lines_->left.release();
    lines_->right.release();
    return;
  }
  std::copy(settings.taps, settings.taps + 8, state_.taps);
  for (int l = 0; l < 4; ++l) {
    state_.highPass[l] = settings.highPass;
    state_.lowPass[l] = settings.lowPass;
  }
  state_.mask = settings.length - 1;
  state_.clearSignal();
}

void Air_AQ::onReset() {
  if (hasLines()) {
    const std::size_t bytes = (std::size_t(state_.mask) + 1) * sizeof(float);
    std::memset(lines_->left.data(), 0, bytes);
    std::memset(lines_->right.data(), 0, bytes);
  }
  state_.clearSignal();
}

void Air_AQ::onActivate(bool fade) noexcept { setLevelTargets(air_ * kLevelPerAir, !fade); }

void Air_AQ::onDeactivate(bool fade) noexcept { setLevelTargets(0.0f, !fade); }

void Air_AQ::processBlock(float* left, float* right, int32_t frames) noexcept {
  if (frames <= 0 || left == nullptr || right == nullptr) return;
  if (!(air_ > 0.0f) && !level_.ramping) return;
  if (!hasLines()) return;
  processAirRoom(state_, level_, lines_->left.data(), lines_->right.data(), left, right, frames);
}

}  // namespace VL::DSP
