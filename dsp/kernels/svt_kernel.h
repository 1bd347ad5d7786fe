#pragma once

// The block loop of the bass head model (OraSVT, "Bass Vuz"): one mono
// signal, (left + right) / 2, through three tube stages four times
// oversampled, then a host-rate cascade of tone sections, then the
// speaker-load bank, written to both outputs of its channel pair.
//
// Per host frame:
//   1. the 28 host-rate lanes move; while the cascade's refresh flag is
//      up, its sections are formed again from them (below);
//   2. inside the amplifier frame (amp_frame.h), four sub-samples, each:
//      the 12 oversampled lanes move; the couplings of the input stage
//      (the interpolated input), the second stage (E3), the third stage
//      (E0) and of the third stage's plate into the level; the level
//      v = that x bass gain x treble gain x lane 3; the three stages as
//      vector lanes [second, third, input, -] (table position = coupled
//      input x gain lane x input scale + fraction + feedback scale x
//      cathode term); the cathode terms for the next sub-sample (the
//      second stage's switched by Bright, lane 9, between its bare and
//      its low-passed output); the plate low-passes P0, P1, P2 (volts);
//      o = v through the output high-pass, the sub-sample's output; the
//      shaping chain from the previous held values:
//        f   = (P0 - h2) + (P0 - h1) x scoop
//        E0' = E1 + (E1 - j0) x lane 4                   drive shaping
//        E1' = E2 + (D - E2) x lane 8 + (E2 - j1) x lane 5   Ultra Lo
//        E2' = f + (f - j2) x lane 6                     Ultra Hi
//        E3' = P2 + (P2 - j3) x lane 7                   Bright
//      (D the low-pass of E2, j0..j3 one-poles following E1, E2, f, P2);
//   3. the four outputs decimated;
//   4. the cascade: four lanes pipelined (lane l's input is lane l - 1's
//      output of the previous frame, lane 0's the decimated sample), each
//      lane running its sections in order, y = x + s1,
//      s1 = b1 x - a1 y + s2, s2 = b2 x - a2 y, times the lane's gain;
//      lane 3's output r goes on (three frames of latency);
//   5. the speaker-load bank on r; out = x + fade (bank - x), the fade
//      being oversampled lane 10.
//
// Cascade sections, band b = 4 i + l of section i, lane l: section 0 holds
// the bass stack (lane 0: bass below 156 Hz and treble above 554 Hz), the
// top shelf at 8.37 kHz (lane 1), the mid band (lane 2) and graphic band 0
// (lane 3); sections 1 and 2 the graphic bands 1..8. A peaking band from
// its frequency term w (pi f / rate, no warping), damping lane d and gain
// lane c: q = d w, s = w^2 + 1, e = 2 (w^2 - 1), den = s + q,
// num = s + c q; a1 = e / den, a2 = (s - q) / den, b1 = e / num,
// b2 = (s - c q) / num and the lane's gain times num / den. A band of gain
// 1 has a = b and passes its input unchanged once its states are 0.
// Sections 1 and 2 run only while the graphic equaliser is on, and after
// it is switched off until their bands have landed on gain 1 and their
// states have died away. The cascade runs in double precision:
// the low bands' poles sit close to 1 at the high host rates.
//
// State and coefficients only, and inline loops: nothing here allocates,
// locks or throws. Input and output may be the same arrays.

#include <cmath>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// Oversampled ramp lanes.
enum SVTGainLane : int {
  kSVTGainLane = 0,     // Gain into the second stage (Bright's cut in it)
  kSVTDriveLane = 1,    // drive into the third stage (x the Ultra Lo factor)
  kSVTInputLane = 2,    // the input stage's gain
  kSVTLevelLane = 3,    // level into the last stage
  kSVTShapingLane = 4,  // drive shaping boost
  kSVTUltraLoBoostLane = 5,
  kSVTUltraHiLane = 6,
  kSVTBrightBoostLane = 7,
  kSVTUltraLoCutLane = 8,
  kSVTBrightLane = 9,  // the second stage's cathode switch
  kSVTFadeLane = 10,
};

// Host-rate ramp lanes: 0..11 the cascade bands' damping terms (band 1,
// the mid band's slot, doubles as the mid frequency term; band 2 is the
// mid band's damping), 12..23 their gains, 24 sqrt(treble gain), 25
// sqrt(bass gain).
enum SVTEqLane : int {
  kSVTMidFrequencyLane = 1,
  kSVTMidDampingLane = 2,
  kSVTGraphicDampingLane = 3,  // + band 0..8
  kSVTMidGainLane = 14,
  kSVTGraphicGainLane = 15,  // + band 0..8
  kSVTTrebleLane = 24,
  kSVTBassLane = 25,
};

inline constexpr int kSVTCascadeSections = 3;
inline constexpr int kSVTCascadeBands = 4 * kSVTCascadeSections;

// The one-pole coefficients of the output high-pass and the voicing
// chain (at the oversampled rate).
struct SVTVoicingPoles {
  float outputHigh = 0.0f;
  float scoopSplit = 0.0f;
  float scoopCoupling = 0.0f;
  float driveSplit = 0.0f;
  float ultraLoLow = 0.0f;
  float ultraLoCoupling = 0.0f;
  float ultraHiSplit = 0.0f;
  float brightSplit = 0.0f;
};

// What the oversampled loop reads and never changes.
struct SVTKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  // Stage lanes [second, third, input, -].
  const float* stageTables[4] = {};
  alignas(16) float stageScale[4] = {};
  alignas(16) float stageFraction[4] = {};
  alignas(16) float stageLower[4] = {};
  alignas(16) float stageUpper[4] = {};
  alignas(16) float feedbackScale[4] = {};
  // What each table gives for a zero input with no feedback (0 up to the
  // table's single-precision rounding), taken off its output so that a
  // silent input leaves every state at exactly 0.
  alignas(16) float stageRest[4] = {};
  alignas(16) float cathode[4] = {};
  alignas(16) float plateScale[4] = {};
  alignas(16) float plate[4] = {};
  // Couplings [second, third, input, level].
  alignas(16) float coupling[4] = {};
  float scoop = 0.0f;
  SVTVoicingPoles voicing;
};

// The host-rate cascade: per band (4 i + l) its coefficients and states,
// the lanes' gains and pipelined outputs; the two shelf gains applied to
// the level; the graphic bands' frequency terms.
struct SVTCascade {
  double a1[kSVTCascadeBands] = {};
  double a2[kSVTCascadeBands] = {};
  double b1[kSVTCascadeBands] = {};
  double b2[kSVTCascadeBands] = {};
  double s1[kSVTCascadeBands] = {};
  double s2[kSVTCascadeBands] = {};
  double laneGain[4] = {1.0, 1.0, 1.0, 1.0};
  double laneOut[4] = {};
  float bassGain = 1.0f;
  float trebleGain = 1.0f;
  int32_t sections = 1;
  float bandTerm[kSVTCascadeBands] = {};  // graphic bands' pi f / rate by cascade band
  float hostRate = 0.0f;

  void clearStates() noexcept {
    for (int b = 0; b < kSVTCascadeBands; ++b) s1[b] = s2[b] = 0.0;
    for (double& o : laneOut) o = 0.0;
  }
  void clearSections(int first) noexcept {
    for (int b = 4 * first; b < kSVTCascadeBands; ++b) s1[b] = s2[b] = 0.0;
  }
  // Whether the sections from `first` on hold nothing that would still be
  // heard (every state below 1e-9): a section of gain 1 passes its input
  // unchanged only once the transient of its last glide has died away, so
  // it may stop running only then.
  bool settled(int first) const noexcept {
    for (int b = 4 * first; b < kSVTCascadeBands; ++b)
      if (!(std::fabs(s1[b]) < 1e-9) || !(std::fabs(s2[b]) < 1e-9)) return false;
    return true;
  }

  // The sections from the host-rate lanes.
  void form(const float* lanes) noexcept {
    for (double& g : laneGain) g = 1.0;
    for (int b = 2; b < kSVTCascadeBands; ++b) {
      const double w = b == 2 ? double(lanes[kSVTMidFrequencyLane]) : double(bandTerm[b]);
      const double q = double(lanes[b]) * w;
      const double c = double(lanes[12 + b]);
      const double s = w * w + 1.0;
      const double e = 2.0 * (w * w - 1.0);
      const double den = s + q;
      const double num = s + c * q;
      if (!(den > 0.0) || !(num > 0.0)) {
        a1[b] = b1[b] = a2[b] = b2[b] = 0.0;
        continue;
      }
      a1[b] = e / den;
      a2[b] = (s - q) / den;
      b1[b] = e / num;
      b2[b] = (s - c * q) / num;
      laneGain[b & 3] *= num / den;
    }
    formShelves(double(lanes[kSVTTrebleLane]), double(lanes[kSVTBassLane]));
  }

  // Section 0's lanes 0 (bass stack) and 1 (top shelf) for T = sqrt(treble
  // gain) and B = sqrt(bass gain), by the bilinear transform at the host
  // rate (K = 2 rate), each normalised by the gain applied to the level.
  void formShelves(double t, double bass) noexcept {
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kTop = kTwoPi * 8372.02;    // note 120
    constexpr double kTrebleCorner = 3480.8848;  // 2 pi x 554
    constexpr double kBassCorner = 980.17694;    // 2 pi x 156
    const double k = 2.0 * double(hostRate);
    if (!(k > 0.0) || !(t > 0.0) || !(bass > 0.0)) {
      a1[0] = a2[0] = b1[0] = b2[0] = a1[1] = a2[1] = b1[1] = b2[1] = 0.0;
      bassGain = trebleGain = 1.0f;
      return;
    }
    const auto pole = [k](double w) { return (k - w) / (k + w); };
    const double a = (t * t + 1.0) / (t * t);
    const double z = pole(kTwoPi);
    const double r1 = pole(kTop);
    const double r2 = pole(kTop / a);
    a1[1] = -(r1 + z);
    a2[1] = r1 * z;
    b1[1] = -(r2 + z);
    b2[1] = r2 * z;
    trebleGain = float(a * (k + kTop / a) / (k + kTop));
    const double rho1 = pole(kTrebleCorner * t);
    const double rho2 = pole(kBassCorner / bass);
    const double zeta1 = pole(kTrebleCorner / t);
    const double zeta2 = pole(kBassCorner * bass);
    a1[0] = -(rho1 + rho2);
    a2[0] = rho1 * rho2;
    b1[0] = -(zeta1 + zeta2);
    b2[0] = zeta1 * zeta2;
    bassGain = float(t * t * (k + kTrebleCorner / t) * (k + kBassCorner * bass) /
                     ((k + kTrebleCorner * t) * (k + kBassCorner / bass)));
  }

  // One frame: the decimated sample in, lane 3's output out.
  double step(double input) noexcept {
    const double in[4] = {input, laneOut[0], laneOut[1], laneOut[2]};
    double out[4];
    for (int l = 0; l < 4; ++l) {
      double x = in[l];
      for (int i = 0; i < sections; ++i) {
        const int b = 4 * i + l;
        const double y = x + s1[b];
        s1[b] = b1[b] * x - a1[b] * y + s2[b];
        s2[b] = b2[b] * x - a2[b] * y;
        x = y;
      }
      out[l] = x * laneGain[l];
    }
    for (int l = 0; l < 4; ++l) laneOut[l] = out[l];
    return out[3];
  }
};

// What the loop changes.
struct SVTKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  alignas(16) float coupling[4] = {};  // [second, third, input, level]
  alignas(16) float cathodeLow[4] = {};
  alignas(16) float feedback[4] = {};  // cathode terms into the next sub-sample
  alignas(16) float plate[4] = {};     // [P0, P1, P2, -]
  alignas(16) float held[4] = {};      // E0..E3
  float outputHigh = 0.0f;             // h0
  float scoopSplit = 0.0f;             // h1
  float scoopCoupling = 0.0f;          // h2
  float ultraLoLow = 0.0f;             // D
  alignas(16) float follow[4] = {};    // j0..j3
  SVTCascade cascade;
  SpeakerLoadBank bank;
  bool refresh = true;  // form the cascade from the host-rate lanes

  void clear() noexcept {
    const SVTCascade kept = cascade;
    const SpeakerLoadBank bank0 = bank;
    *this = SVTKernelState{};
    cascade = kept;
    cascade.clearStates();
    bank = bank0;
    bank.clearState();
  }
};

inline void processSVTBlock(SVTKernelState& s, const SVTKernelCoefficients& k, ParameterRamp<12>& gains,
                            ParameterRamp<28>& eq, const float* in0, const float* in1, float* out0, float* out1,
                            int32_t frames) noexcept {
  using namespace amp_frame;

  __m128 r0 = load4(gains.current);
  __m128 r1 = load4(gains.current + 4);
  __m128 r2 = load4(gains.current + 8);
  const __m128 i0 = load4(gains.increment);
  const __m128 i1 = load4(gains.increment + 4);
  const __m128 i2 = load4(gains.increment + 8);

  Upsampler upsampler{load4(s.history)};
  Decimator decimator;
  decimator.load(s.outputs);
  __m128 coupling = load4(s.coupling);
  __m128 cathodeLow = load4(s.cathodeLow);
  __m128 feedback = load4(s.feedback);
  __m128 plate = load4(s.plate);
  float e0 = s.held[0], e1 = s.held[1], e2 = s.held[2], e3 = s.held[3];
  float h0 = s.outputHigh, h1 = s.scoopSplit, h2 = s.scoopCoupling, d = s.ultraLoLow;
  float j0 = s.follow[0], j1 = s.follow[1], j2 = s.follow[2], j3 = s.follow[3];
  const __m128 couplingK = load4(k.coupling);
  const __m128 scale = load4(k.stageScale);
  const __m128 fraction = load4(k.stageFraction);
  const __m128 lower = load4(k.stageLower);
  const __m128 upper = load4(k.stageUpper);
  const __m128 feedbackScale = load4(k.feedbackScale);
  const __m128 cathodeK = load4(k.cathode);
  const __m128 plateScale = load4(k.plateScale);
  const __m128 plateK = load4(k.plate);
  const __m128 stageLanes = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));

  for (int32_t i = 0; i < frames; ++i) {
    eq.addIncrements();
    if (s.refresh) s.cascade.form(eq.current);

    const float x = (in0[i] + in1[i]) * 0.5f;
    alignas(16) float input[4];
    store4(input, upsampler.push(x, k.interpolation));
    alignas(16) float produced[4];
    const float shelves = s.cascade.bassGain * s.cascade.trebleGain;

    for (int j = 0; j < 4; ++j) {
      r0 = _mm_add_ps(r0, i0);
      r1 = _mm_add_ps(r1, i1);
      r2 = _mm_add_ps(r2, i2);

      // Couplings [second <- E3, third <- E0, input <- x, level <- P1].
      const __m128 into = _mm_setr_ps(e3, e0, input[j], lane<1>(plate));
      const __m128 coupled = _mm_sub_ps(into, coupling);
      coupling = _mm_add_ps(coupling, _mm_mul_ps(coupled, couplingK));
      const float v = lane<3>(coupled) * shelves * lane<3>(r0);

      // The three stages: [a0 x lane 0, a1 x lane 1, a2 x lane 2, 0].
      const __m128 driven = _mm_and_ps(_mm_mul_ps(coupled, r0), stageLanes);
      const __m128 position =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(driven, scale), fraction), _mm_mul_ps(feedbackScale, feedback));
      const __m128 shaped =
          _mm_and_ps(_mm_sub_ps(lookup4(position, lower, upper, k.stageTables), load4(k.stageRest)), stageLanes);
      cathodeLow = _mm_add_ps(cathodeLow, _mm_mul_ps(_mm_sub_ps(shaped, cathodeLow), cathodeK));
      // The second stage's term between its bare and its low-passed output
      // by Bright (lane 9); the others low-passed.
      const float bright = lane<1>(r2);
      const float y0 = lane<0>(shaped);
      feedback = _mm_move_ss(cathodeLow, _mm_set_ss(y0 + (lane<0>(cathodeLow) - y0) * bright));
      const __m128 previousPlate = plate;
      plate = _mm_add_ps(plate, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(shaped, plateScale), plate), plateK));

      // The sub-sample's output through the output high-pass.
      const float o = v - h0;
      h0 += o * k.voicing.outputHigh + 1e-18f;

      // The shaping chain from the previous held values.
      const float p0 = lane<0>(previousPlate);
      const float p2 = lane<2>(previousPlate);
      d += (e2 - d) * k.voicing.ultraLoLow;
      const float split = p0 - h1;
      const float f = (p0 - h2) + split * k.scoop;
      h1 += split * k.voicing.scoopSplit;
      h2 += (p0 - h2) * k.voicing.scoopCoupling;
      const float shaping = lane<0>(r1), ultraLoBoost = lane<1>(r1), ultraHi = lane<2>(r1), brightBoost = lane<3>(r1);
      const float ultraLoCut = lane<0>(r2);
      const float n0 = e1 + (e1 - j0) * shaping;
      const float n1 = e2 + (d - e2) * ultraLoCut + (e2 - j1) * ultraLoBoost;
      const float n2 = f + (f - j2) * ultraHi;
      const float n3 = p2 + (p2 - j3) * brightBoost;
      j0 += (e1 - j0) * k.voicing.driveSplit;
      j1 += (e2 - j1) * k.voicing.ultraLoCoupling;
      j2 += (f - j2) * k.voicing.ultraHiSplit;
      j3 += (p2 - j3) * k.voicing.brightSplit;
      e0 = n0;
      e1 = n1;
      e2 = n2;
      e3 = n3;

      produced[3 - j] = o;
    }

    const float amplified = decimator.push(produced, k.decimation);
    const float r = float(s.cascade.step(double(amplified)));
    const float loaded = s.bank.step(r);
    const float fade = lane<2>(r2);
    const float result = x + (loaded - x) * fade;
    out0[i] = result;
    out1[i] = result;
  }
  if (!eq.ramping) s.refresh = false;

  store4(gains.current, r0);
  store4(gains.current + 4, r1);
  store4(gains.current + 8, r2);
  store4(s.history, upsampler.history);
  decimator.store(s.outputs);
  store4(s.coupling, coupling);
  store4(s.cathodeLow, cathodeLow);
  store4(s.feedback, feedback);
  store4(s.plate, plate);
  s.held[0] = e0;
  s.held[1] = e1;
  s.held[2] = e2;
  s.held[3] = e3;
  s.outputHigh = h0;
  s.scoopSplit = h1;
  s.scoopCoupling = h2;
  s.ultraLoLow = d;
  s.follow[0] = j0;
  s.follow[1] = j1;
  s.follow[2] = j2;
  s.follow[3] = j3;
}

}  // namespace VL::DSP
