#include "dsp/models/ensemble.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/base/lfo_lamp.h"
#include "dsp/base/octave_grid.h"

namespace VL::DSP {

namespace {

constexpr double kOmega = 6.283;
constexpr float kWetTrim = 4.0738f;
// The fixed corners (as note numbers): input high-pass, line input
// low-pass, filtered dry low-pass and line feed low-pass.
constexpr double kInputNote = 20.0;
constexpr double kLineNote = 130.0;
constexpr double kDryNote = 124.0;
constexpr double kFeedNote = 108.0;

bool unit(float& x) noexcept {
  if (std::isnan(x)) return false;
  x = std::clamp(x, 0.0f, 1.0f);
  return true;
}

// The line length for a rate: 12 ms taken up to the next power of two,
// within the fixed capacity.
int32_t lineLengthFor(double rate) noexcept {
  int32_t length = 16;
  const double wanted = 0.012 * rate;
  while (length < OraEnsembleKernelState::kCapacity && double(length) <= wanted) length *= 2;
  return length;
}

}  // namespace

double OraEnsemble::noteHz(double note) noexcept { return double(exp2Lookup(float(note * 5.0 + 1381.8816))); }

double OraEnsemble::vibratoRateHz(float x) noexcept { return noteHz(22.0 * double(std::clamp(x, 0.0f, 1.0f)) - 16.0); }

double OraEnsemble::chorusRateHz(float x) noexcept { return 0.1 + 2.9 * double(std::clamp(x, 0.0f, 1.0f)); }

double OraEnsemble::lfoRateHz() const noexcept { return 0.5 * kernel_.increment[0] * double(sampleRate()); }

void OraEnsemble::tempoChanged(double bpm) noexcept {
  if (!(bpm > 0.0) || !std::isfinite(bpm)) return;
  beatsPerSecond_ = bpm * 0.016666666666666666;
  if (sync_) updateIncrements();
}

void OraEnsemble::positionChanged(double quarterNotes, bool playing) noexcept {
  if (!sync_) return;
  if (playing && std::isfinite(quarterNotes)) {
    const double e = gridRateHalf_ * quarterNotes + 100.0;
    double f = 2.0 * (e - std::rint(e - 0.5));
    if (f > 1.0) f -= 2.0;
    if (std::isfinite(f)) kernel_.phase[0] = kernel_.phase[1] = f;
  }
  updateIncrements();
}

void OraEnsemble::updateModulationRate(double note) noexcept {
  freeRate_ = noteHz(note);
  gridRateHalf_ = octaveGridCyclesPerBeat(freeRate_);
  updateIncrements();
}

void OraEnsemble::updateIncrements() noexcept {
  const double g = sync_ ? beatsPerSecond_ * 2.0 * gridRateHalf_ : 2.0 * freeRate_;
  // At most one wrap per sample, whatever the tempo.
  const double increment = std::min(1.0, g * invRate_);
  kernel_.increment[0] = kernel_.increment[1] = std::isfinite(increment) ? increment : 0.0;
}

void OraEnsemble::setParamVibratoRate(float x) noexcept {
  if (!unit(x)) return;
  vibratoNote_ = 22.0 * double(x) - 16.0;
  if (vibrato_) updateModulationRate(vibratoNote_);
}

void OraEnsemble::setParamChorusIntens(float x) noexcept {
  if (!unit(x)) return;
  setChorusRateHz(chorusRateHz(x));
}

void OraEnsemble::setChorusRateHz(double hz) noexcept {
  if (!(hz > 0.0) || !std::isfinite(hz)) return;
  chorusNote_ = 17.31234 * std::log(hz / 440.0) + 69.0;
  if (!vibrato_) updateModulationRate(chorusNote_);
}

void OraEnsemble::setParamTempoSync(bool on) noexcept {
  sync_ = on;
  updateModulationRate(vibrato_ ? vibratoNote_ : chorusNote_);
}

void OraEnsemble::setParamMode(bool vibrato) noexcept {
  vibrato_ = vibrato;
  applyMode();
}

float OraEnsemble::coefficient(double hz) const noexcept { return float(std::min(1.0, omega_ * hz)); }

void OraEnsemble::applyMode() noexcept {
  const double fs = double(sampleRate());
  float d;
  if (vibrato_) {
    updateModulationRate(vibratoNote_);
    kernel_.smoothing[1] = coefficient(1.6223);
    ramp_.setTarget(kDepthLane, float((0.00252 * double(depth_) + 0.00018) * fs));
    d = delayGain_ * depthFactor_;
  } else {
    updateModulationRate(chorusNote_);
    kernel_.smoothing[1] = 1.0f;
    ramp_.setTarget(kDepthLane, float(fs * 0.0026));
    d = chorusDelay_;
  }
  ramp_.setTarget(kCentreLane, (d - 1.0f) * 0.5f);
  if (snap()) ramp_.snapToTargets();
}

void OraEnsemble::updateCentre() noexcept {
  const float d = vibrato_ ? depthFactor_ * delayGain_ : chorusDelay_;
  ramp_.setTarget(kCentreLane, (d - 1.0f) * 0.5f, snap());
}

void OraEnsemble::setParamDelay(float x) noexcept {
  if (!unit(x)) return;
  delayGain_ = exp2Lookup(99.65784f * x + 1150.171f);
  chorusDelay_ = 2.6f * x + 1.0f;
  updateCentre();
}

void OraEnsemble::setParamVibratoDepth(float x) noexcept {
  if (!unit(x)) return;
  depth_ = x;
  depthFactor_ = 1.26f * x >= 0.41f ? 6.312f - 4.032f * x : 20.58f - 47.88f * x;
  if (!vibrato_) return;
  ramp_.setTarget(kDepthLane, float((0.00252 * double(x) + 0.00018) * double(sampleRate())), snap());
  updateCentre();
}

void OraEnsemble::setParamStereo(float x) noexcept {
  if (!unit(x)) return;
  kernel_.stereoOffset = 0.5f * x;
}

void OraEnsemble::setParamMix(float x) noexcept {
  if (!unit(x)) return;
  mix_ = x;
  updateMix();
}

void OraEnsemble::setParamVolume(float x) noexcept {
  if (!unit(x)) return;
  volume_ = exp2Lookup(1050.5132f + 298.9735f * x);
  updateMix();
}

void OraEnsemble::updateMix() noexcept {
  const bool s = snap();
  const float dry = (1.0f - mix_) * volume_;
  const float wet = mix_ * volume_ * kWetTrim;
  ramp_.setTarget(kDryLeftLane, dry, s);
  ramp_.setTarget(kDryRightLane, dry, s);
  ramp_.setTarget(kWetLeftLane, wet, s);
  ramp_.setTarget(kWetRightLane, wet, s);
}

void OraEnsemble::setParamBass(float x) noexcept {
  if (!unit(x)) return;
  bassGain_ = exp2Lookup(199.31567f * x + 1000.6843f);
  ramp_.setTarget(kBassLane, bassGain_ - 1.0f, snap());
  updateToneCoefficients();
}

void OraEnsemble::setParamMid(float x) noexcept {
  if (!unit(x)) return;
  midHz_ = double(exp2Lookup((1.0f - x) * 400.0f + 1666.8816f));
  updateToneCoefficients();
}

void OraEnsemble::setParamTreble(float x) noexcept {
  if (!unit(x)) return;
  trebleHz_ = double(exp2Lookup(500.0f * x + 1571.8816f));
  updateToneCoefficients();
}

void OraEnsemble::updateToneCoefficients() noexcept {
  // The bass path's corner moves down as the boost rises.
  bassScale_ = float(omega_ / ((double(bassGain_) + 1.0) * 0.5));
  kernel_.smoothing[3] = float(std::min(1.0, double(bassScale_) * midHz_));
  kernel_.filtering[1] = coefficient(trebleHz_);
}

bool OraEnsemble::onInitialize() {
  ramp_ = ParameterRamp<12>();
  kernel_ = OraEnsembleKernelState();
  ramp_.setTarget(kLineGainLane, 1.0f, true);
  vibrato_ = false;
  sync_ = false;
  beatsPerSecond_ = 2.0;
  chorusNote_ = -28.789097;
  vibratoNote_ = -5.0;
  mix_ = 0.5f;
  volume_ = 1.0f;
  lamp_.store(0.0f);
  onPrepare(sampleRate(), blockSize(), rateDivisor());
  for (auto setter : {&OraEnsemble::setParamBass, &OraEnsemble::setParamMid, &OraEnsemble::setParamTreble,
                      &OraEnsemble::setParamDelay, &OraEnsemble::setParamVibratoDepth, &OraEnsemble::setParamMix,
                      &OraEnsemble::setParamVolume})
    (this->*setter)(0.5f);
  kernel_.stereoOffset = 0.25f;
  applyMode();
  ramp_.snapToTargets();
  onReset();
  return true;
}

void OraEnsemble::onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) {
  (void)rateDivisor;
  const double fs = sampleRate > 0.0f && std::isfinite(sampleRate) ? double(sampleRate) : 44100.0;
  invRate_ = 1.0 / fs;
  omega_ = kOmega / fs;
  ramp_.setRampLength(fs, blockSize);
  kernel_.mask = lineLengthFor(fs) - 1;
  kernel_.write = 0;
  for (float* line : kernel_.line) std::fill(line, line + OraEnsembleKernelState::kCapacity, 0.0f);
  kernel_.smoothing[0] = coefficient(noteHz(kInputNote));
  kernel_.smoothing[2] = coefficient(noteHz(kLineNote));
  kernel_.filtering[0] = coefficient(noteHz(kDryNote));
  kernel_.filtering[2] = coefficient(noteHz(kFeedNote));
  updateToneCoefficients();
  applyMode();
  // A new rate is set up with the model stopped: the lanes that depend on
  // it start at their new values.
  ramp_.snapToTargets();
}

void OraEnsemble::onReset() {
  for (OraEnsembleChannel& c : kernel_.channel) c = OraEnsembleChannel();
  kernel_.phase[0] = kernel_.phase[1] = 0.0;
}

void OraEnsemble::onActivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 1.0f, fade); }

void OraEnsemble::onDeactivate(bool fade) noexcept { ramp_.applyBypassGain(kFadeLane, 0.0f, fade); }

void OraEnsemble::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (frames < 1 || inputs == nullptr || outputs == nullptr) return;
  if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) return;
  processOraEnsemble(ramp_, kernel_, inputs[0], inputs[1], outputs[0], outputs[1], frames);
}

void OraEnsemble::advanceBypassFade() noexcept {
  EffectBase::advanceBypassFade(ramp_);
  lamp_.store(lfoLamp(isProcessing(), kernel_.phase[0], lfoRateHz()));
}

}  // namespace VL::DSP
