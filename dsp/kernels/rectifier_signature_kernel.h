#pragma once

// The block loop of the signature four-mode head ("Cindral"): one mono
// signal, (left + right) / 2, through a four-times oversampled circuit
// model, written to both outputs of its channel pair.
//
// Per host frame, inside the amplifier frame (amp_frame.h), four
// sub-samples in time order, each (values of the previous sub-sample are
// marked "previous"):
//   1. the 20 ramp lanes move by their increments;
//   2. the state-space tone stack on the previous stage-4 plate P1: y is
//      formed from the state before it moves; while its crossfade runs the
//      previous stack runs on the same input and y = y_old + (y - y_old) x
//      lane 16, the crossfade lasting while the ramp runs;
//   3. one-poles: stage 1's cathode low-pass c0 of the previous cathode
//      drive; the high-pass h_Y of the previous bank output Y (lane 17)
//      and h_y of y (lane 18); the mix X = y lane 0 + Y lane 1 + h_y lane
//      2 + h_Y lane 3 (lanes 1 and 3 are 0 in Modes 2 and 3: no feedback);
//   4. u = the interpolated input;
//   5. network bank 1 on (u, the previous stage-2 plate P0, X, X);
//   6. table group A (stage 1 with c0, stage 3, both splitter sides) on
//      their supply nodes, and their plate low-passes (stage 1's: lane 12);
//   7. the gain node: high-passes of the stage-3 plate (bright, 0.41253754),
//      of stage 1's plate (lane 13) and of the previous gain node M (lanes
//      14, 15); bank 2's inputs and the new M = u lane 8 + p0 lane 9 +
//      bright lane 5 (Mode 0: 6 u alone, the first stage left out);
//   8. network bank 2 (lane 0 of second order);
//   9. low-passes of its outputs (lanes 2 and 3 pass unchanged);
//  10. table group B (stage 2, stage 4, both power valves on the screen
//      node x 0.12 with their bias and fixed reciprocal) and their plate
//      low-passes; in Modes 2 and 3 the valves stop at their tables' ends;
//  11. the push-pull difference through the speaker-load bank gives Y; Y x
//      lane 4 is the sub-sample's output;
//  12. the supply: ripple and reservoir, then from their previous values
//      the choke node Na (toward 0.99 Vr less 0.54 Na and the screen node),
//      Nb (0.93 of the screen node), Nc and Nd (0.95 of Nb), and the screen
//      node moved by the new Na; exact reciprocals (amp_frame.h).
// The four outputs are decimated and crossfaded with the undelayed mono
// input by lane 19.
//
// State and coefficients only, and one inline loop: nothing here
// allocates, locks or throws. Input and output may be the same arrays.

#include <cstdint>
#include <limits>

#include "dsp/base/parameter_ramp.h"
#include "dsp/coefficients/rectifier_signature_coefficients.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/high_gain_parts.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// One step of a state-space tone stack on input u: answers y from the
// state before it moves, then state[j] += sum_k stateMatrix[j][k] state[k]
// + inputVector[j] u.
inline float stepStateSpaceToneStack(StateSpaceToneStack& t, float u) noexcept {
  float y = t.directGain * u;
  for (int k = 0; k < 4; ++k) y += t.outputVector[k] * t.state[k];
  float next[4];
  for (int j = 0; j < 4; ++j) {
    float d = t.inputVector[j] * u;
    for (int k = 0; k < 4; ++k) d += t.stateMatrix[j][k] * t.state[k];
    next[j] = t.state[j] + d;
  }
  for (int j = 0; j < 4; ++j) t.state[j] = next[j];
  return y;
}

// What the loop reads and never changes.
struct SignatureKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  amp_frame::StageTableGroup wa, wb;
  NetworkBank n1, n2;
  // Plate low-passes of group A (lane 0 is ramp lane 12) and group B, the
  // low-passes behind bank 2.
  alignas(16) float plateA[4] = {};
  alignas(16) float plateB[4] = {};
  alignas(16) float smoothing[4] = {};
  // Group B's input offsets (the power valves' bias) and, per lane, where
  // its position is clamped before the lookup (the valves in Modes 2 and
  // 3; elsewhere unbounded).
  alignas(16) float biasB[4] = {};
  alignas(16) float clampLower[4] = {};
  alignas(16) float clampUpper[4] = {};
  alignas(16) float supplyPoles[4] = {};  // r0..r3
  float cathodeLow = 0.0f;
  float brightHigh = 0.0f;
  float rippleStep = 0.0f;
  float supplyVolts = 0.0f;
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;
  float powerReciprocal = 0.0020661156f;
  float plateFactor = 716.32f;
};

// What the loop changes.
struct SignatureKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  StateSpaceToneStack tone;
  StateSpaceToneStack previousTone;
  bool toneFading = false;
  NetworkState n1, n2;
  alignas(16) float plateA[4] = {};
  alignas(16) float plateB[4] = {};
  alignas(16) float smoothing[4] = {};
  alignas(16) float highPass[4] = {};
  alignas(16) float nodes[4] = {};  // Na, Nb, Nc, Nd
  alignas(16) float reciprocals[4] = {};
  SpeakerLoadBank bank;
  float cathodeLow = 0.0f;    // c0
  float cathodeDrive = 0.0f;  // stage 1's, for the next step
  float feedbackLow = 0.0f;   // l1
  float toneLow = 0.0f;       // l2
  float gainNode = 0.0f;      // M
  float bankOut = 0.0f;       // Y
  float screen = 0.0f;        // S0
  float reservoir = 0.0f;     // Vr
  float ripplePhase = 0.0f;

  void setReciprocals() noexcept {
    amp_frame::store4(reciprocals, amp_frame::supplyReciprocals(amp_frame::load4(nodes)));
  }
};

// One block of `frames` host frames: the mono sum of in0 and in1 through
// the chain, the result to out0 and out1. The ramp's increments are added
// once per sub-sample; its per-block step is the model's.
inline void processSignatureBlock(SignatureKernelState& s, const SignatureKernelCoefficients& k,
                                  ParameterRamp<20>& ramp, const float* in0, const float* in1, float* out0, float* out1,
                                  int32_t frames) noexcept {
  using namespace amp_frame;
  const float* r = ramp.current;
  runOversampledFrames(
      s.history, s.outputs, k.interpolation, k.decimation, r + 19, in0, in1, out0, out1, frames, [&](float u) {
        ramp.addIncrements();
        const float Nb = s.nodes[1], Nc = s.nodes[2], Nd = s.nodes[3];
        const float Mb = s.reciprocals[1], Mc = s.reciprocals[2], Md = s.reciprocals[3];

        // 2: the tone stack, crossfaded while a rebuild lands.
        float y = stepStateSpaceToneStack(s.tone, s.plateB[1]);
        if (s.toneFading) {
          const float yOld = stepStateSpaceToneStack(s.previousTone, s.plateB[1]);
          y = yOld + (y - yOld) * r[16];
          s.toneFading = ramp.ramping;
        }

        // 3: the one-poles and the mix.
        s.cathodeLow += (s.cathodeDrive - s.cathodeLow) * k.cathodeLow;
        const float hY = s.bankOut - s.feedbackLow;
        s.feedbackLow += hY * r[17];
        const float hy = y - s.toneLow;
        s.toneLow += hy * r[18];
        const float X = y * r[0] + s.bankOut * r[1] + hy * r[2] + hY * r[3];

        // 5: bank 1.
        alignas(16) float q[4];
        store4(q, stepNetworkBank(k.n1, s.n1, _mm_setr_ps(u, s.plateB[0], X, X)));

        // 6: table group A and its plates.
        alignas(16) float va[4];
        {
          const __m128 in = _mm_mul_ps(load4(q), _mm_setr_ps(Md, Mc, Mb, Mb));
          const __m128 position = _mm_add_ps(_mm_add_ps(_mm_mul_ps(in, load4(k.wa.scale)), load4(k.wa.fraction)),
                                             _mm_setr_ps(s.cathodeLow, 0.0f, 0.0f, 0.0f));
          store4(va, lookupGroup(k.wa, position));
        }
        s.cathodeDrive = va[0] * k.wa.cathode[0];
        s.plateA[0] += (va[0] * Nd - s.plateA[0]) * r[12];
        s.plateA[1] += (va[1] * Nc - s.plateA[1]) * k.plateA[1];
        s.plateA[2] += (va[2] * Nb - s.plateA[2]) * k.plateA[2];
        s.plateA[3] += (va[3] * Nb - s.plateA[3]) * k.plateA[3];
        const float p0 = s.plateA[0], p1 = s.plateA[1];

        // 7: the gain node's high-passes (outputs before the states move).
        const float M = s.gainNode;
        const float g0 = p1 - s.highPass[0];
        s.highPass[0] += g0 * k.brightHigh;
        const float g1 = p0 - s.highPass[1];
        s.highPass[1] += g1 * r[13];
        const float g2 = M - s.highPass[2];
        s.highPass[2] += g2 * r[14];
        const float g3 = M - s.highPass[3];
        s.highPass[3] += g3 * r[15];
        const __m128 in2 =
            _mm_setr_ps(M * (r[10] + r[11]) + g2 * r[6] + g3 * r[7], p1 + 0.41253754f * g0, s.plateA[2], s.plateA[3]);
        s.gainNode = u * r[8] + p0 * r[9] + g1 * r[5];

        // 8, 9: bank 2 and its low-passes.
        const __m128 m = stepNetworkBank(k.n2, s.n2, in2);
        const __m128 L = load4(s.smoothing);
        store4(s.smoothing, _mm_add_ps(L, _mm_mul_ps(_mm_sub_ps(m, L), load4(k.smoothing))));

        // 10: table group B and its plates.
        {
          const __m128 drive =
              _mm_add_ps(_mm_mul_ps(_mm_set1_ps(s.screen), _mm_setr_ps(0.0f, 0.0f, 0.12f, 0.12f)), load4(s.smoothing));
          const __m128 reciprocal = _mm_setr_ps(Mc, Mb, k.powerReciprocal, k.powerReciprocal);
          __m128 position =
              _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(drive, load4(k.wb.scale)), load4(k.biasB)), reciprocal),
                         load4(k.wb.fraction));
          position = _mm_min_ps(_mm_max_ps(position, load4(k.clampLower)), load4(k.clampUpper));
          alignas(16) float vb[4];
          store4(vb, lookupGroup(k.wb, position));
          const __m128 plate = _mm_mul_ps(load4(vb), _mm_setr_ps(Nc, Nb, k.plateFactor, k.plateFactor));
          const __m128 P = load4(s.plateB);
          store4(s.plateB, _mm_add_ps(P, _mm_mul_ps(_mm_sub_ps(plate, P), load4(k.plateB))));
        }

        // 11: the speaker load and the output.
        s.bankOut = s.bank.step(s.plateB[2] - s.plateB[3]);
        const float out = s.bankOut * r[4];

        // 12: the supply.
        rippleAndReservoir(s.ripplePhase, s.reservoir, k.rippleStep, k.supplyVolts, k.chargeCoef, k.loadCoef,
                           s.plateB[2] + s.plateB[3]);
        const float na = s.nodes[0], nb = s.nodes[1], nc = s.nodes[2], nd = s.nodes[3];
        s.nodes[0] = na + (0.99f * s.reservoir - (0.54f * na + s.screen)) * k.supplyPoles[0];
        s.nodes[1] = nb + (0.93f * s.screen - nb) * k.supplyPoles[1];
        s.nodes[2] = nc + (0.95f * nb - nc) * k.supplyPoles[2];
        s.nodes[3] = nd + (0.95f * nb - nd) * k.supplyPoles[3];
        s.screen += s.nodes[0] * k.supplyPoles[0];
        s.setReciprocals();
        return out;
      });
}

// Unbounded clamp limits (the lanes whose curves continue past their ends).
inline constexpr float kSignatureUnbounded = std::numeric_limits<float>::infinity();

}  // namespace VL::DSP
