#pragma once

// The block loop of the "Zedazi" amplifier model (OraOrange): one mono
// signal, (left + right) / 2, through a four-times oversampled circuit
// model of a British high-gain head, written to both outputs of its
// channel pair.
//
// Per host frame the mono sample enters the input history; then, for each
// of four sub-samples in time order (values passed between the groups are
// the previous sub-sample's):
//   1. the twenty ramp lanes move; while the refresh flag is set the tone
//      network's filter coefficients (lanes 7 to 15 and 17) are copied from
//      the ramp (the flag then follows the ramp's running flag);
//   2. E: envelope and supply low-passes giving m = (0.01 E0, the first
//      two triodes' supply 0.88 E1, 0.141253 E2, treble weight x E3);
//   3. the signal-dependent grid clipper ahead of the second triode
//      (orangeGridClipper);
//   4. S: the input's and the clipper's high-passes and the tone network's
//      two low-passes;
//   5. three triode tables side by side (lane 0 the second, lane 1 the
//      first, lane 2 the third triode), positioned on their supplies (exact
//      divisions with a 1 mV floor);
//   6. Q: the plates' low-passes; 7. K: their high-passes;
//   8. the power group: both power tubes on the splitter's previous drive
//      and the screen node, the splitter's two outputs on the third
//      triode's high-passed plate;
//   9. the tone network's shelf and the Gain control's low-pass, giving
//      the clipper's next input;
//  10. the push-pull difference less its slow DC, the splitter couplings
//      and the Master drive of the power grids;
//  11. the supply: mains ripple, the reservoir charged toward the nominal
//      voltage and loaded by the tubes' current;
//  12. the speaker-load bank in its second form on the difference;
//  13. the supply's choke and screen node, the feedback low-pass O and the
//      output low-pass W (lane 17, "Bright");
//  14. the global and the third triode's cathode feedback, with Presence;
//  15. the first two triodes' cathodes and the stage supply D1.
// The four W are decimated by the 16-tap cubic kernel and crossfaded with
// the undelayed mono input by lane 16.
//
// State and coefficients only, and one inline loop: nothing here
// allocates, locks or throws. Input and output may be the same arrays.

#include <cmath>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// The clipper ahead of the second triode: u is the grid drive (the bias
// shift and the tone network's output), h0 the triode's cathode and ag its
// grid-current limit. v = min(0.9, u - h0 + ag) passes unchanged at or
// below -0.9 and bends to 0 at 0.9 above it; the result is scaled by 0.8
// and put back on the cathode, so it never exceeds 0.8 (h0 - ag).
inline float orangeGridClipper(float u, float h0, float ag) noexcept {
  const float v = std::fmin(0.9f, u - h0 + ag);
  const float bent = v <= -0.9f ? v : -0.27777779f * (v - 0.9f) * (v - 0.9f);
  return (bent + h0 - ag) * 0.8f;
}

// The level-dependent bias shift from the drive's envelope m0, floored.
inline float orangeBiasShift(float m0) noexcept {
  const float p = ((-15.968f * m0 + 24.325f) * m0 - 17.694f) * m0 - 0.0031935f;
  return p > -50.0f ? p : -50.0f;
}

struct OrangeKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  // Triode lanes: 0 the second, 1 the first, 2 the third triode (lane 3
  // repeats lane 2 at rest).
  alignas(16) float stageScale[4] = {};
  alignas(16) float stageFraction[4] = {};
  alignas(16) float stageLower[4] = {};
  alignas(16) float stageUpper[4] = {};
  const float* stageTables[4] = {};
  // Power group: lanes 0 and 1 the power tubes, 2 and 3 the splitter's P
  // and N outputs.
  alignas(16) float powerScale[4] = {};
  alignas(16) float powerBias[4] = {};
  alignas(16) float powerFraction[4] = {};
  alignas(16) float powerLower[4] = {};
  alignas(16) float powerUpper[4] = {};
  const float* powerTables[4] = {};
  float stage2Rest = 0.0f;  // t2, the second triode's operating-point output
  // Fixed poles (orangeFixedPoles).
  float envelopePole = 0.0f;
  float e2Pole = 0.0f;
  float s0Pole = 0.0f;
  float s1Pole = 0.0f;
  float q0Pole = 0.0f;
  float k1Pole = 0.0f;
  float k2Pole = 0.0f;
  float splitterPole = 0.0f;
  float cathodePole = 0.0f;
  // Response, supply and the feedback low-pass.
  float supplyPole = 0.0f;  // E1 and D1
  float nodePole = 0.0f;    // r0
  float rippleStep = 0.0f;
  float supplyVoltage = 0.0f;
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;
  float feedbackPole = 0.0f;
};

struct OrangeKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  alignas(16) float E[4] = {};
  alignas(16) float S[4] = {};
  alignas(16) float Q[4] = {};
  alignas(16) float K[4] = {};
  // The tone network's coefficients copied from ramp lanes 7 to 15 and 17
  // (by lane number).
  float tone[20] = {};
  float D[4] = {};  // D0 the clipper's drive, D1 the stage supply, D2 = D3 the first triode's high-passed plate
  float ag = 0.0f;
  float h[3] = {};  // the second and first triodes' cathodes, the presence term
  float X2 = 0.0f;
  float presence = 0.0f;  // L
  float J[2] = {};        // the power grids' drive
  float gainLow = 0.0f;   // G
  float dc = 0.0f;
  float H[2] = {};  // the splitter couplings
  float ripplePhase = 0.0f;
  float reservoir = 0.0f;    // Vr
  float choke = 0.0f;        // c
  float screen = 0.0f;       // F0
  float feedbackLow = 0.0f;  // O
  float outputLow = 0.0f;    // W
  bool refresh = true;
  SpeakerLoadBankOrange bank;
};

inline void processOrangeBlock(OrangeKernelState& s, const OrangeKernelCoefficients& k, ParameterRamp<20>& ramp,
                               const float* in0, const float* in1, float* out0, float* out1, int32_t frames) noexcept {
  using namespace amp_frame;

  float* const R = ramp.current;
  const float* const I = ramp.increment;
  Upsampler upsampler{load4(s.history)};
  Decimator decimator;
  decimator.load(s.outputs);
  const __m128 stageScale = load4(k.stageScale);
  const __m128 stageFraction = load4(k.stageFraction);
  const __m128 stageLower = load4(k.stageLower);
  const __m128 stageUpper = load4(k.stageUpper);
  const __m128 powerScale = load4(k.powerScale);
  const __m128 powerBias = load4(k.powerBias);
  const __m128 powerFraction = load4(k.powerFraction);
  const __m128 powerLower = load4(k.powerLower);
  const __m128 powerUpper = load4(k.powerUpper);
  const float oneOverFloor = kAmpMinimumSupply;
  float* const T = s.tone;

  for (int32_t i = 0; i < frames; ++i) {
    const float x = (in0[i] + in1[i]) * 0.5f;
    alignas(16) float input[4];
    store4(input, upsampler.push(x, k.interpolation));
    alignas(16) float produced[4];

    for (int j = 0; j < 4; ++j) {
      // 1. Ramp and refresh.
      for (int l = 0; l < 20; ++l) R[l] += I[l];
      if (s.refresh) {
        for (int l = 7; l <= 15; ++l) T[l] = R[l];
        T[17] = R[17];
      }

      // 2. E.
      const float D0 = s.D[0], D1 = s.D[1], D2 = s.D[2], D3 = s.D[3];
      s.E[0] += (D0 * D0 - s.E[0]) * k.envelopePole;
      s.E[1] += (D1 - s.E[1]) * k.supplyPole;
      s.E[2] += (D2 - s.E[2]) * k.e2Pole;
      s.E[3] += (D3 - s.E[3]) * T[12];
      const float m0 = 0.01f * s.E[0];
      const float m1 = 0.88f * s.E[1];
      const float m2 = 0.141253f * s.E[2];
      const float m3 = R[0] * s.E[3];

      // 3. Clipper.
      const float clipped = orangeGridClipper(orangeBiasShift(m0) + D0, s.h[0], s.ag);

      // 4. S.
      const float B0 = clipped - s.S[0];
      const float B1 = input[j] - s.S[1];
      const float B2 = m2 - s.S[2];
      const float B3 = m3 - s.S[3];
      s.S[0] += B0 * k.s0Pole;
      s.S[1] += B1 * k.s1Pole;
      s.S[2] += B2 * T[11];
      s.S[3] += B3 * T[10];

      // 5. Triode tables.
      const float r1 = 1.0f / (std::fabs(m1) < oneOverFloor ? std::copysign(oneOverFloor, m1) : m1);
      const float rD = 1.0f / (std::fabs(D1) < oneOverFloor ? std::copysign(oneOverFloor, D1) : D1);
      const __m128 stageIn = _mm_setr_ps((B0 - s.h[0]) * r1, (B1 - s.h[1]) * r1, (s.X2 - s.h[2]) * rD, 0.0f);
      alignas(16) float V[4];
      store4(V, lookup4(_mm_add_ps(_mm_mul_ps(stageIn, stageScale), stageFraction), stageLower, stageUpper,
                        k.stageTables));
      s.ag = -0.0063793105f * m1 * (1.0f - k.stage2Rest);

      // 6. Q.
      s.Q[0] += (V[0] * m1 - s.Q[0]) * k.q0Pole;
      s.Q[1] = V[1] * m1;
      s.Q[2] += (V[2] * D1 - s.Q[2]) * T[7];
      s.Q[3] += (R[1] * s.S[2] + m2 + B3 - s.Q[3]) * T[9];

      // 7. K.
      const float y0 = s.Q[0] - s.K[0];
      const float y1 = s.Q[1] - s.K[1];
      const float y2 = s.Q[2] - s.K[2];
      const float y3 = s.Q[3] - s.K[3];
      s.K[0] += y0 * T[14];
      s.K[1] += y1 * k.k1Pole;
      s.K[2] += y2 * k.k2Pole;
      s.K[3] += y3 * T[8];

      // 8. Power group.
      const float screenDrive = 0.12f * s.screen;
      const __m128 tubes = _mm_setr_ps(s.J[0] + screenDrive, s.J[1] + screenDrive, y2, y2);
      const __m128 powerIn = _mm_add_ps(_mm_mul_ps(tubes, powerScale), powerBias);
      const __m128 powerPosition = _mm_add_ps(_mm_mul_ps(powerIn, _mm_setr_ps(0.001f, 0.001f, rD, rD)), powerFraction);
      alignas(16) float W[4];
      store4(W, lookup4(powerPosition, powerLower, powerUpper, k.powerTables));
      const float ia = 998.93f * W[0];
      const float ib = 998.93f * W[1];
      const float load = ia + ib;
      const float d = ia - ib;

      // 9. Shelf and gain.
      const float g = s.Q[3] - 0.25f * y3;
      s.gainLow += (g - s.gainLow) * T[13];
      const float nextD0 = s.gainLow * R[4] + g * R[5];

      // 10. The bank's input and the power grids' drive.
      const float e = d - s.dc;
      s.dc += e * k.envelopePole;
      const float z2 = W[2] * D1 - s.H[0];
      s.H[0] += z2 * k.splitterPole;
      const float z3 = W[3] * D1 - s.H[1];
      s.H[1] += z3 * k.splitterPole;
      s.J[0] = z2 * R[6];
      s.J[1] = z3 * R[6];

      // 11. Supply.
      s.ripplePhase += k.rippleStep;
      if (s.ripplePhase >= 1.0f) s.ripplePhase -= 2.0f;
      const float gap = k.supplyVoltage - k.supplyVoltage * s.ripplePhase * s.ripplePhase - s.reservoir;
      s.reservoir += (gap > 0.0f ? gap : 0.0f) * k.chargeCoef + load * k.loadCoef;

      // 12. Bank.
      const float Y = s.bank.step(e);

      // 13. Nodes and outputs.
      s.choke += (s.reservoir - (0.8666667f * s.choke + s.screen)) * k.nodePole;
      s.feedbackLow += (Y - s.feedbackLow) * k.feedbackPole;
      s.outputLow += (Y - s.outputLow) * T[17];
      s.screen += s.choke * k.nodePole;
      produced[3 - j] = s.outputLow;

      // 14. Feedback.
      const float fb = -0.0843393f * s.feedbackLow - 0.0015384617f * V[2] * D1;
      s.X2 = R[3] * y0 - fb;
      s.h[2] = (fb - s.presence) * R[2];
      s.presence += (fb - s.presence) * T[15];

      // 15. Cathodes and the stage supply.
      s.h[0] += (-0.0063793105f * V[0] * m1 - s.h[0]) * k.cathodePole;
      s.h[1] += (-0.0031622776f * V[1] * m1 - s.h[1]) * k.cathodePole;
      s.D[0] = nextD0;
      s.D[1] = D1 + (0.79f * s.screen - D1) * k.supplyPole;
      s.D[2] = y1;
      s.D[3] = y1;
    }
    if (s.refresh) s.refresh = ramp.ramping;

    const float amplified = decimator.push(produced, k.decimation);
    const float result = x + (amplified - x) * R[16];
    out0[i] = result;
    out1[i] = result;
  }

  store4(s.history, upsampler.history);
  decimator.store(s.outputs);
}

}  // namespace VL::DSP
