#include "dsp/models/mulholland_drive.h"

#include <algorithm>
#include <cmath>

#include "dsp/models/shared/pedal_common.h"

namespace VL::DSP {

static_assert(isImageCopyable<MulhollandDrive>, "the MulhollandDrive is copied as an image");

namespace {

constexpr int32_t kLineFloats = 2 * MulhollandDrive::kDelayFrames;

// 2^v by the quadratic approximation: N = v rounded (ties to even),
// t = v - N, ((0.248 t + 0.708) t + 1) x 2^N.
inline float exp2Quadratic(float v) noexcept {
  const float n = std::nearbyint(v);
  const float t = v - n;
  return std::ldexp((0.248f * t + 0.708f) * t + 1.0f, int(n));
}

// The state-variable filter's tuning at 7400 / rate.
constexpr float kTuningG[11] = {0.0f,     0.28179f, 0.50392f, 0.67389f, 0.79907f, 0.88669f,
                                0.94379f, 0.97723f, 0.99363f, 0.99928f, 1.0f};
constexpr float kTuningK[11] = {2.0f,     1.71821f, 1.49608f, 1.32611f, 1.20093f, 1.11331f,
                                1.05621f, 1.02277f, 1.00637f, 1.00072f, 1.0f};

// The cubic interpolation weights at 1/4, 1/2 and 3/4, oldest first.
constexpr float kW[3][4] = {{-0.0703125f, 0.867188f, 0.226563f, -0.0234375f},
                            {-0.0625f, 0.5625f, 0.5625f, -0.0625f},
                            {-0.0234375f, 0.226563f, 0.867188f, -0.0703125f}};

// The rate the coefficients are computed for: an audio rate.
inline float audioRate(float rate) noexcept {
  if (!(rate >= 8000.0f)) return 8000.0f;
  return rate < 768000.0f ? rate : 768000.0f;
}

}  // namespace

void MulhollandDrive::RampGroup::restart(int l, float target) noexcept {
  base[l] += span[l] * progress[l];
  span[l] = target - base[l];
  progress[l] = 0.0f;
  current[l] = base[l];
}

void MulhollandDrive::RampGroup::advance(float increment) noexcept {
  for (int l = 0; l < 4; ++l) {
    progress[l] = std::min(progress[l] + increment, 1.0f);
    current[l] = base[l] + span[l] * progress[l];
  }
}

bool MulhollandDrive::onInitialize() {
  drive_ = feedback_ = tone_ = mix_ = 0.0f;
  feedbackPositive_ = false;
  gateSwitch_ = 0.0f;
  samplePeriod_ = 1.0f;
  driveLevel_ = 0.0f;
  driveFilterInput_ = 0.5f;
  driveShape_ = 0.0f;
  feedbackAmount_ = 0.0f;
  toneDelay_ = 0.00001f;
  group1_ = RampGroup{};
  group2_ = RampGroup{};
  onReset();
  return true;
}

void MulhollandDrive::onPrepare(float sampleRate, int32_t, int32_t) {
  const float fs = audioRate(sampleRate);
  rate_ = fs;
  samplePeriod_ = 1.0f / fs;
  angular_ = 6.283185f / fs;
  // The longest delay the envelope and tone can ask for is 31.0 ms; the
  // read stays inside the fixed line (two frames for the interpolation).
  k_.maximumDelay = std::min(0.45351472f * fs + 1.0f, float(kDelayFrames - 2));
  const float t = 7400.0f / fs;
  const int32_t i = std::clamp(int32_t(std::nearbyint(t - 0.5f)), 0, 9);
  const float l = t - float(i);
  k_.svfG = l * kTuningG[i + 1] + (1.0f - l) * kTuningG[i];
  k_.svfK = l * kTuningK[i + 1] + (1.0f - l) * kTuningK[i];
  const float t1 = std::tan(3.14159f * std::min(0.494f * fs, 370.0f) / fs);
  const float t2 = std::tan(3.14159f * std::min(0.494f * fs, 25.0f) / fs);
  k_.highPass[0] = 1.0f / (t1 + 1.0f);
  k_.highPass[1] = 1.0f / (t2 + 1.0f);
  k_.highPass[2] = t1 - 1.0f;
  k_.highPass[3] = t2 - 1.0f;
  k_.envelopeRelease = 0.693147f / std::max(0.177988f * fs, 1.0f) - 1.0f;
  k_.controlPeriod = std::max(1, int32_t(std::nearbyint(fs * 0.000102040816f)));
  k_.rampIncrement = 20.0f / (fs / float(k_.controlPeriod));
  applyDrive();
  setParamFeedback(feedback_);
  toneDelay_ = 0.02899f * tone_ * tone_ + 0.00001f;
  group2_.restart(kMix, state() == Active ? mix_ : 0.0f);
  envelopeDepth_ = -0.0019775392f;
  envelopeOffset_ = 0.0019775392f;
  k_.gateRelease = std::exp(-2.3025848f / std::max(kGateTime * fs - 1.0f, 1.0f));
  k_.gateAttack = std::exp(-2.3025848f / std::max(0.04f * fs - 1.0f, 1.0f));
  k_.holdLength = std::max(1, int32_t(std::nearbyint(0.04f * fs)));
}

void MulhollandDrive::onReset() {
  signal_ = Signal{};
  // The first frame runs a control step, where every lane lands on its
  // target.
  signal_.controlCounter = 1;
  for (int l = 0; l < 4; ++l) {
    group1_.progress[l] = group2_.progress[l] = 1.0f;
    group1_.current[l] = group1_.base[l] + group1_.span[l];
    group2_.current[l] = group2_.base[l] + group2_.span[l];
  }
}

void MulhollandDrive::onActivate(bool fade) noexcept {
  if (fade) {
    group2_.base[kMix] = 0.0f;
    group2_.span[kMix] = 0.0f;
    group2_.progress[kMix] = 1.0f;
  }
  group2_.restart(kMix, mix_);
}

void MulhollandDrive::onDeactivate(bool fade) noexcept {
  if (fade) group2_.restart(kMix, 0.0f);
}

void MulhollandDrive::advanceBypassFade() noexcept {
  if (state() == FadingOut && group2_.progress[kMix] > 0.999f) finishFadeOut();
}

void MulhollandDrive::applyDrive() noexcept {
  const float s = 2.0f * drive_;
  float shaped;
  if (s < 1.0f) {
    driveLevel_ = 0.5f * s;
    shaped = 0.66f * s;
  } else {
    driveLevel_ = 0.5f;
    shaped = s < 2.0f ? 0.66f + 0.33999997f * (s - 1.0f) : 1.0f;
  }
  updateDrive();
  group1_.restart(kDriveGain, driveLevel_ * driveLevel_ * driveLevel_ * 99960.0f + 40.0f);
  const float y = 2.0f * shaped - 1.0f;
  updateDriveFilter((0.8f - 0.3f * std::fabs(y)) * y + 0.5f);
}

void MulhollandDrive::setParamDrive(float v) noexcept {
  if (!pedal::knob(v, drive_)) return;
  applyDrive();
}

void MulhollandDrive::updateDrive() noexcept {
  const float a = 1.5f * driveShape_;
  const float e =
      1.4948677f * a * (2.0f - a) - (1.1958941f * driveLevel_ + 2.6575425f) - 0.99657845f * std::fabs(feedbackAmount_);
  group1_.restart(kOutputGain, exp2Quadratic(e));
}

void MulhollandDrive::updateDriveFilter(float x) noexcept {
  driveFilterInput_ = x;
  const float y = 2.0f * x - 1.0f;
  const float a = (0.2f + 0.3f * std::fabs(y)) * y + 0.5f;
  driveShape_ = a;
  const float b = std::min(2.0f * a, 1.0f);
  const float e = exp2Quadratic(0.99657845f + 2.3253496f * b);
  const float h = exp2Quadratic(-0.99657845f - 2.3253496f * b);
  k_.knees[0] = k_.knees[1] = e;
  k_.knees[2] = k_.knees[3] = h;
  updateDrive();
  group1_.restart(kBlend, (2.0f - a) * a);
  group1_.restart(kCorner, 9000.0f - 5244.0f * b);
  const float tau = 0.494f * rate_;
  const float u = std::tan(std::min(1200.0f / e, tau) * 3.14159f * samplePeriod_);
  const float r = std::tan(std::min(1200.0f / h, tau) * 3.14159f * samplePeriod_);
  k_.phi[0] = 1.0f / (u + 1.0f);
  k_.phi[1] = 1.0f / (r + 1.0f);
  k_.phi[2] = u - 1.0f;
  k_.phi[3] = r - 1.0f;
  k_.psi[0] = u;
  k_.psi[1] = r;
  k_.psi[2] = e * e - 1.0f;
  k_.psi[3] = h * h - 1.0f;
}

void MulhollandDrive::setParamFeedback(float v) noexcept {
  if (!pedal::knob(v, feedback_)) return;
  const float x = feedback_;
  feedbackAmount_ = 0.8f * x * x * (feedbackPositive_ ? x : -x);
  group2_.restart(kFeedbackGain, 0.3f * feedbackAmount_);
  updateDrive();
}

void MulhollandDrive::setParamFB(bool positive) noexcept {
  feedbackPositive_ = positive;
  setParamFeedback(feedback_);
}

void MulhollandDrive::setParamTone(float v) noexcept {
  if (!pedal::knob(v, tone_)) return;
  toneDelay_ = 0.02899f * tone_ * tone_ + 0.00001f;
}

void MulhollandDrive::setParamDW(float v) noexcept {
  if (!pedal::knob(v, mix_)) return;
  // While fading out or off the mix stays where the fade takes it; the
  // next activation ramps to the stored value.
  if (state() == Active) group2_.restart(kMix, mix_);
}

void MulhollandDrive::setParamGate(bool on) noexcept { gateSwitch_ = on ? 1.0f : 0.0f; }

void MulhollandDrive::biquadCoefficients() noexcept {
  const float j = group1_.current[kCorner];
  const float corners[4] = {8150.0f, j, 10863.9f, 1.333f * j};
  for (int l = 0; l < 4; ++l) {
    const float w = std::min(corners[l] * angular_, 2.9f);
    const float w2 = w * w;
    const float sine =
        w * (1.0f + w2 * (-0.166667f + w2 * (0.00833333f + w2 * (-0.000198409f + w2 * (2.7526e-6f - 2.39e-8f * w2)))));
    const float cosine =
        1.0f + w2 * (-0.499923f + w2 * (0.0416666f + w2 * (-0.00138884f + w2 * (2.47609e-5f - 2.605e-7f * w2))));
    const float alpha = 0.7f * sine;
    const float rho = 1.0f / (1.0f + alpha);
    k_.b0[l] = 0.5f * (1.0f - cosine) * rho;
    k_.b1[l] = (1.0f - cosine) * rho;
    k_.a1[l] = -2.0f * cosine * rho;
    k_.a2[l] = (1.0f - alpha) * rho;
  }
}

void MulhollandDrive::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
  if (inputs == nullptr || outputs == nullptr || frames <= 0) return;
  const float* inL = inputs[0];
  const float* inR = inputs[1];
  float* outL = outputs[0];
  float* outR = outputs[1];
  if (inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr) return;
  // Coefficient lanes of the signal lanes (band L, band R, low L, low R).
  const float hpGain[4] = {k_.highPass[0], k_.highPass[0], k_.highPass[1], k_.highPass[1]};
  const float hpPole[4] = {k_.highPass[2], k_.highPass[2], k_.highPass[3], k_.highPass[3]};
  const float inPhi0[4] = {k_.phi[0], k_.phi[0], k_.phi[1], k_.phi[1]};
  const float inPhi2[4] = {k_.phi[2], k_.phi[2], k_.phi[3], k_.phi[3]};
  const float inPsi[4] = {k_.psi[0] * k_.psi[2], k_.psi[0] * k_.psi[2], k_.psi[1] * k_.psi[3], k_.psi[1] * k_.psi[3]};
  const float outPhi0[4] = {k_.phi[1], k_.phi[1], k_.phi[0], k_.phi[0]};
  const float outPhi2[4] = {k_.phi[3], k_.phi[3], k_.phi[2], k_.phi[2]};
  const float outPsi[4] = {k_.psi[1] * k_.psi[3], k_.psi[1] * k_.psi[3], k_.psi[0] * k_.psi[2], k_.psi[0] * k_.psi[2]};
  const float fs = rate_;
  Signal& g = signal_;
  for (int32_t i = 0; i < frames; ++i) {
    const float left = inL[i], right = inR[i];
    const float level = std::max(std::fabs(left), std::fabs(right));
    const float rise = level - g.envelope;
    g.envelope += rise > 0.0f ? rise : rise * (1.0f + k_.envelopeRelease);
    if (--g.controlCounter <= 0) {
      g.controlCounter = k_.controlPeriod;
      group2_.restart(kDelay, std::max(0.0f, (envelopeDepth_ * g.envelope + envelopeOffset_ + toneDelay_) * fs));
      group1_.advance(k_.rampIncrement);
      group2_.advance(k_.rampIncrement);
      const float c = std::min(std::max(0.0f, group2_.current[kDelay]), k_.maximumDelay);
      g.delayFrames = int32_t(c);
      g.delayFraction = c - float(g.delayFrames);
      biquadCoefficients();
    }
    const float drive = group1_.current[kDriveGain];
    const float feedback = group2_.current[kFeedbackGain];
    // The state-variable split, per channel, with the delayed feedback.
    const float x[2] = {left, right};
    const float phi[2] = {g.feedback[0], g.feedback[1]};
    float v[4];
    for (int ch = 0; ch < 2; ++ch) {
      const float hp = x[ch] + feedback * phi[ch] - k_.svfK * g.band[ch] - g.low[ch];
      g.band[ch] += k_.svfG * hp;
      g.low[ch] += k_.svfG * g.band[ch];
      v[ch] = g.band[ch] * drive;
      v[2 + ch] = g.low[ch] * drive;
    }
    // Two high-passes, the input shelf, the ring.
    const int32_t j = g.ringIndex;
    for (int l = 0; l < 4; ++l) {
      const float w1 = hpGain[l] * (v[l] - hpPole[l] * g.hp1[l]);
      const float y1 = w1 - g.hp1[l];
      g.hp1[l] = w1;
      const float w2 = hpGain[l] * (y1 - hpPole[l] * g.hp2[l]);
      const float y2 = w2 - g.hp2[l];
      g.hp2[l] = w2;
      const float sigma = inPhi0[l] * (y2 - inPhi2[l] * g.shelfIn[l]);
      g.ring[j][l] = y2 + inPsi[l] * (sigma + g.shelfIn[l]);
      g.shelfIn[l] = sigma;
    }
    // Four sub-samples per lane, soft-clipped, and their decimation.
    float wet4[4];
    for (int l = 0; l < 4; ++l) {
      const float h0 = g.ring[(j - 3) & 3][l], h1 = g.ring[(j - 2) & 3][l];
      const float h2 = g.ring[(j - 1) & 3][l], h3 = g.ring[j][l];
      const float k = k_.knees[l];
      const float sub[4] = {kW[0][0] * h0 + kW[0][1] * h1 + kW[0][2] * h2 + kW[0][3] * h3,
                            kW[1][0] * h0 + kW[1][1] * h1 + kW[1][2] * h2 + kW[1][3] * h3,
                            kW[2][0] * h0 + kW[2][1] * h1 + kW[2][2] * h2 + kW[2][3] * h3, h2};
      g.q1[j][l] = k * sub[0] / (std::fabs(sub[0]) + k);
      g.q2[j][l] = k * sub[1] / (std::fabs(sub[1]) + k);
      g.q3[j][l] = k * sub[2] / (std::fabs(sub[2]) + k);
      g.q4[j][l] = k * sub[3] / (std::fabs(sub[3]) + k);
      float sum = g.q1[(j - 1) & 3][l];
      for (int m = 0; m < 4; ++m) {
        const int32_t r = (j - m) & 3;
        sum += kW[0][m] * g.q2[r][l] + kW[1][m] * g.q3[r][l] + kW[2][m] * g.q4[r][l];
      }
      const float clipped = 0.25f * sum;
      // The output shelf, tilting back.
      const float sigma = outPhi0[l] * (clipped - outPhi2[l] * g.shelfOut[l]);
      float z = clipped + outPsi[l] * (sigma + g.shelfOut[l]);
      g.shelfOut[l] = sigma;
      // Two low-pass biquads: stage 1 on coefficient lanes 0 (band) and 1
      // (low), stage 2 on lanes 2 and 3.
      for (int s = 0; s < 2; ++s) {
        const int c = 2 * s + (l < 2 ? 0 : 1);
        float* xs = &g.biquadX[s][0][l];
        float* ys = &g.biquadY[s][0][l];
        const float x1 = g.biquadX[s][0][l], x2 = g.biquadX[s][1][l];
        const float y1 = g.biquadY[s][0][l], y2 = g.biquadY[s][1][l];
        const float out = k_.b0[c] * (z + x2) + k_.b1[c] * x1 - k_.a1[c] * y1 - k_.a2[c] * y2;
        g.biquadX[s][1][l] = x1;
        g.biquadY[s][1][l] = y1;
        *xs = z;
        *ys = out;
        z = out;
      }
      wet4[l] = z;
    }
    g.ringIndex = (j + 1) & 3;
    const float blend = group1_.current[kBlend];
    const float wetL = wet4[2] + blend * (wet4[0] - wet4[2]);
    const float wetR = wet4[3] + blend * (wet4[1] - wet4[3]);
    // The delay: write, then read the frame `g.delayFrames` back and the one
    // before it (0 before the start while the line has not wrapped).
    line_[g.writePosition] = wetL;
    line_[g.writePosition + 1] = wetR;
    auto frameAt = [&](int32_t back, float& l, float& r) {
      int32_t at = g.writePosition - 2 * back;
      if (at < 0) {
        if (!g.filled) {
          l = r = 0.0f;
          return;
        }
        at += kLineFloats;
      }
      l = line_[at];
      r = line_[at + 1];
    };
    float l1, r1, l2, r2;
    frameAt(g.delayFrames, l1, r1);
    frameAt(g.delayFrames + 1, l2, r2);
    g.feedback[0] = l1 + (l2 - l1) * g.delayFraction;
    g.feedback[1] = r1 + (r2 - r1) * g.delayFraction;
    g.writePosition += 2;
    if (g.writePosition >= kLineFloats) {
      g.writePosition = 0;
      g.filled = true;
    }
    // The gate.
    if (level > 0.01f) g.holdCounter = k_.holdLength;
    if (g.holdCounter > 0) {
      --g.holdCounter;
      g.gateGain = 1.0f - (1.0f - g.gateGain) * k_.gateAttack;
    } else {
      g.gateGain = g.gateGain * k_.gateRelease + 1e-18f;
    }
    // The mix.
    float mu = group2_.current[kMix];
    if (gateSwitch_ != 0.0f) mu *= g.gateGain;
    const float dry = 1.0f - mu * mu;
    const float wet = mu * (2.0f - mu) * group1_.current[kOutputGain];
    outL[i] = dry * left + wet * wetL;
    outR[i] = dry * right + wet * wetR;
  }
}

}  // namespace VL::DSP
