#include "dsp/models/jackhammer.h"

#include <algorithm>
#include <cmath>

#include "dsp/models/shared/pedal_common.h"
#include "dsp/models/shared/stage_tables.h"

namespace VL::DSP {

static_assert(isImageCopyable<JackHammer>, "the Zuroruzeduza model is copied as an image");

namespace {

JackHammer::Stage stageOf(const WaveShapingTables::TableBase& t) {
  const WaveShapingTables::StageLookup s = WaveShapingTables::StageLookup::of(t);
  return {s.table, s.scale, s.fraction, s.lower, s.upper};
}

float lookup(const JackHammer::Stage& s, float position) noexcept {
  float c = position > s.lower ? position : s.lower;
  c = c < s.upper ? c : s.upper;
  const int32_t i = int32_t(c - s.lower);
  return s.table[2 * i] + s.table[2 * i + 1] * (position - (float(i) + s.lower));
}

}  // namespace

bool JackHammer::onInitialize() {
  ramp_ = ParameterRamp<24>{};
  coefficients_ = Coefficients{};
  internalRate_ = k_ = 0.0f;
  bass_ = treble_ = contour_ = frequency_ = volume_ = gain_ = 0.0f;
  mode_ = refresh_ = false;
  const WaveShapingTables::PedalStageTables& tables = WaveShapingTables::pedalStageTables();
  stages_[0] = stageOf(tables.jackhammerDistortion);
  stages_[1] = stageOf(tables.jackhammerOverdrive);
  buildFrameWeights(interpolation_, decimation_);
  onReset();
  return true;
}

void JackHammer::onPrepare(float sampleRate, int32_t blockSize, int32_t) {
  internalRate_ = std::isfinite(sampleRate) && sampleRate >= 1000.0f ? 4.0f * sampleRate : 0.0f;
  const int32_t subSamples = blockSize > INT32_MAX / 4 ? INT32_MAX : blockSize * 4;
  ramp_.setRampLength(double(internalRate_), subSamples);
  k_ = pedal::omegaScale(internalRate_);
  const float fixedHz[7] = {784.0f, 3951.0f, 14917.0f, 65.41f, 9397.0f, 6456.0f, 104.4f};
  for (int i = 0; i < 7; ++i) coefficients_.fixed[i] = pedal::coefficient(fixedHz[i], k_);
  setParamGain(gain_);
  setParamMode(mode_);
  updateToneStack();
  updateContour();
  snap();
  refresh_ = true;
  takeCoefficientLanes();
}

void JackHammer::onReset() {
  // The tone stack starts settled.
  for (int l = 12; l < 20; ++l) {
    ramp_.current[l] = ramp_.target[l];
    ramp_.increment[l] = 0.0f;
  }
  takeCoefficientLanes();
  history_.history = _mm_setzero_ps();
  outputs_.recent0 = outputs_.recent1 = outputs_.recent2 = outputs_.recent3 = _mm_setzero_ps();
  for (int l = 0; l < 4; ++l) x_[l] = band_[l] = e_[l] = n_[l] = p_[l] = 0.0f;
  low_[0] = low_[1] = 0.0f;
}

void JackHammer::snap() noexcept {
  if (isProcessing()) return;
  ramp_.snapToTargets();
  // The filters take the snapped coefficient lanes at once, so the first
  // block after an activation runs with them.
  takeCoefficientLanes();
}

void JackHammer::takeCoefficientLanes() noexcept {
  const float* lane = ramp_.current;
  e2Coef_ = lane[12];
  sec3Freq_ = lane[13];
  e0Coef_ = lane[14];
  sec0Freq_ = lane[15];
  lastCoef_ = lane[16];
  hpCoef_[0] = 0.0f;
  hpCoef_[1] = lane[17];
  hpCoef_[2] = lane[18];
  hpCoef_[3] = lane[19];
}

void JackHammer::advanceBypassFade() noexcept {
  const int32_t before = ramp_.rampState;
  ramp_.advance();
  const int32_t now = ramp_.rampState;
  using R = ParameterRamp<24>;
  // The kernel follows the coefficient lanes every sub-sample while they
  // ramp, and takes their landed values once when the ramp ends.
  if (now == R::kStarted || (now == R::kFinished && before == R::kRequested)) refresh_ = true;
  if (now == R::kFinished) {
    takeCoefficientLanes();
    if (before != R::kRequested) refresh_ = false;
    finishFadeOut();
  } else if (!ramp_.ramping) {
    refresh_ = false;
  }
}

void JackHammer::setParamBass(float v) noexcept {
  if (!pedal::knob(v, bass_)) return;
  updateToneStack();
}

void JackHammer::setParamTreble(float v) noexcept {
  if (!pedal::knob(v, treble_)) return;
  updateToneStack();
}

void JackHammer::setParamContour(float v) noexcept {
  if (!pedal::knob(v, contour_)) return;
  updateContour();
}

void JackHammer::setParamFrequency(float v) noexcept {
  if (!pedal::knob(v, frequency_)) return;
  updateContour();
}

void JackHammer::setParamVolume(float v) noexcept {
  if (!pedal::knob(v, volume_)) return;
  updateContour();
}

void JackHammer::setParamGain(float v) noexcept {
  if (!pedal::knob(v, gain_)) return;
  const float g = gain_;
  ramp_.setTarget(kGainLane, 49.0f * g);
  ramp_.setTarget(kGainCoefALane,
                  pedal::coefficient(exp2Lookup(((800.6f - 208.33499f * g) * g - 970.25f) * g + 2384.8816f), k_));
  ramp_.setTarget(kLevelLane, exp2Lookup(((335.89676f * g - 174.88954f) * g + 55.585155f) * g + 1350.3737f));
  ramp_.setTarget(kGainCoefCLane,
                  pedal::coefficient(exp2Lookup(((367.03f * g - 177.63f) * g - 31.272f) * g + 1465.7216f), k_));
  snap();
}

void JackHammer::setParamMode(bool on) noexcept {
  mode_ = on;
  ramp_.setTarget(kDistortionCurveLane, on ? 0.0f : 1.0f);
  ramp_.setTarget(kOverdriveCurveLane, on ? 0.38f : 0.0f);
  ramp_.setTarget(kModeLevelLane, on ? 5.4565425f : 0.678804f);
  ramp_.setTarget(kModeCoefLane, pedal::coefficient(pedal::noteHz(on ? 64.0f : 80.0f), k_));
  snap();
}

void JackHammer::updateToneStack() noexcept {
  const float a = bass_;
  const float h = treble_;
  ramp_.setTarget(18, pedal::coefficient(
                          exp2Lookup((((1231.05f * a - 3311.5f) * a + 3308.65f) * a - 1534.05f) * a + 2133.1316f), k_));
  const float l = (1.3646511f - 0.6166992f * a) * a + 0.16405898f;
  ramp_.setTarget(4, (1.0f - h) * l);
  ramp_.setTarget(6, (kToneStackConstant - 1.0f) * (l - 0.0922571f) * (1.0f - h));
  ramp_.setTarget(16, pedal::coefficient(pedal::noteHz(45.0f - 48.0f * a), k_));
  ramp_.setTarget(17, pedal::coefficient(pedal::noteHz(66.0f + 39.0f * a), k_));
  ramp_.setTarget(19, pedal::coefficient(pedal::noteHz(42.0f - 42.0f * a), k_));
  const float a2 = ((1.2183288f * a - 2.762548f) * a + 2.3141992f) * a + 0.16973606f;
  ramp_.setTarget(5, (1.0f - a2) * h);
  ramp_.setTarget(7, a2 * h);
  snap();
}

void JackHammer::updateContour() noexcept {
  const float a = frequency_;
  const float f = contour_;
  const float r = volume_;
  const float c = pedal::coefficient(exp2Lookup(336.5f * a + 1611.8816f), k_);
  ramp_.setTarget(kContourCoefLane, c);
  coefficients_.contourQ = std::min(3.3075f - std::sqrt(std::max(13.651877f * c - 8.327304f, 0.0f)),
                                    1.0f / ((0.2803f * f - 0.63561f) * f + 0.67967f));
  // The curve is chosen in double precision: the float nearest 0.4 lies
  // above 0.4, so a knob at 0.4 takes the middle curve.
  float l = 0.0f, hc = 0.0f;
  if (double(a) < 0.4) {
    l = (165.95264f * f + 15.979524f) * f + 116.465805f;
    hc = ((-167.0664f * f - 16.08677f) * f - 117.24746f) * f * a;
  } else if (double(a) < 0.6) {
    l = (335.2466f * f + 32.280785f) * f + 235.27657f;
    hc = ((256.1685f * f + 24.66638f) * f + 179.77943f) * f * a;
  } else {
    l = (136.43758f * f + 13.137528f) * f + 95.75209f;
    hc = ((-75.179886f * f - 7.239046f) * f - 52.761356f) * f * a;
  }
  ramp_.setTarget(kContourLane, exp2Lookup(hc - l * f + 1200.0f));
  const float rr = r * r * 2.0588102f - r * 0.05881034f;
  const float aa = std::max(4.0f * a - 3.0f, 0.0f);
  ramp_.setTarget(kTapALane, rr * aa);
  ramp_.setTarget(kTapBLane, (1.0f - aa) * rr);
}

void JackHammer::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr || stages_[0].table == nullptr) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  const Coefficients& c = coefficients_;
  const float* lane = ramp_.current;
  const float sectionFreq[4] = {0.0f, c.fixed[0], c.fixed[1], 0.0f};
  const float damping[4] = {c.contourQ, 1.0f, 1.0f, 1.0f};
  for (int32_t i = 0; i < frames; ++i) {
    const float x = 0.5f * (inL[i] + inR[i]);
    alignas(16) float sub[4];
    amp_frame::store4(sub, history_.push(x, interpolation_));
    alignas(16) float produced[4];
    for (int s = 0; s < 4; ++s) {
      ramp_.addIncrements();
      if (refresh_) takeCoefficientLanes();
      x_[2] = sub[s];
      const float freq[4] = {sec0Freq_, sectionFreq[1], sectionFreq[2], sec3Freq_};
      const float in[4] = {x_[0], x_[1], lane[kGainLane] * x_[2], lane[kLevelLane] * x_[3]};
      float h[4];
      for (int k = 0; k < 4; ++k) {
        const float lowTerm = k < 2 ? low_[k] : 0.0f;
        float v = in[k] - (damping[k] * band_[k] + lowTerm);
        v = std::min(std::max(v, -c.clipLimit[k]), c.clipLimit[k]);
        h[k] = v;
        band_[k] += v * freq[k];
        if (k < 2) low_[k] += band_[k] * freq[k];
      }
      const float o = h[0] + low_[0];
      const float oc = o + (x_[0] - o) * lane[kContourLane];
      e_[1] += c.fixed[2] * (band_[1] - e_[1]);
      e_[0] += e0Coef_ * (oc - e_[0]);
      e_[2] += e2Coef_ * (h[2] + x_[2] - e_[2]);
      e_[3] += c.fixed[4] * (h[3] - e_[3]);
      const float w = lane[kTapALane] * e_[1] + lane[kTapBLane] * band_[1];
      const float clipped =
          lane[kDistortionCurveLane] * lookup(stages_[0], e_[3] * stages_[0].scale + stages_[0].fraction) +
          lane[kOverdriveCurveLane] * lookup(stages_[1], e_[3] * stages_[1].scale + stages_[1].fraction);
      float m[4];
      for (int k = 0; k < 4; ++k) {
        m[k] = clipped - n_[k];
        n_[k] += hpCoef_[k] * m[k];
      }
      const float q = e_[0] - p_[0];
      p_[0] += c.fixed[3] * q;
      const float r = w - p_[2];
      p_[2] += c.fixed[6] * r;
      const float t = (lane[4] * m[0] + lane[6] * m[2]) - p_[3];
      p_[3] += lastCoef_ * t;
      p_[1] += c.fixed[5] * (e_[2] - p_[1]);
      x_[3] = p_[1];
      x_[1] = oc + lane[kModeLevelLane] * q;
      x_[0] = lane[7] * m[3] + lane[5] * m[1] + kFeedGain * t;
      // Newest sub-sample first for the decimation.
      produced[3 - s] = w + kOutputGain * r;
    }
    const float decimated = outputs_.push(produced, decimation_);
    const float y = x + (decimated - x) * lane[kBypassLane];
    outL[i] = y;
    outR[i] = y;
  }
}

}  // namespace VL::DSP
