#pragma once

// The block loop of the modified lead head (OraJCMmk2, "Jump"): one mono
// signal, (left + right) / 2, through a four-times oversampled circuit
// model, written to both outputs of its channel pair.
//
// Per host frame, inside the amplifier frame (amp_frame.h), four
// sub-samples in time order, each (values from the previous sub-sample are
// marked "previous"):
//   1. the 24 ramp lanes move by their increments;
//   2. while the refresh is due, N1 lane 2 (stage 1 with the volume
//      network) is re-formed from the pot position in lane 19; a form that
//      is not finite keeps the old constants; the refresh then stays due
//      while the ramp runs;
//   3. u = the interpolated input;
//   4. N1 (the stage block, two states per lane) on (u, u, the previous
//      volume mix, the previous stage-1 plate);
//   5. table group A: both boost paths (one position, the boost cathode
//      node added; lane 1 clamped a quarter short of the top), stage 1 on
//      Nc, stage 2 on Nb; low-passes: the boost cathode node from V0 x Nd
//      (Nd: the boost stage's feedback amount), the plates V x node;
//   6. the tone block: low-passes of the previous feedback high-pass F
//      (lane 14) and the previous presence output R (lane 15), of the boost
//      plate P1 and of stage 2's plate P3; the tone mix T = F l4 + f0 l0 +
//      R l5 + f1 l1; the next volume mix u l8 + P1 l6 + f2 l2; the feedback
//      sum G = P3 l7 + f3 l3;
//   7. N2 (first order) on (the previous splitter plates, T, T); lane 3
//      reads its state, the returned output;
//   8. high-passes: N2 lane 2 (fixed corner), lane 3 (lane 9), G (lanes 10
//      and 11: F for the next sub-sample, F' for the presence filter); the
//      splitter drive S = (h2 l12 + y2) + (h3 l13 + y3);
//   9. table group B: both power valves on N2 lanes 0 and 1 with the screen
//      share of the filtered supply and the bias, over a fixed supply; both
//      splitter sides on S over Na; plate low-passes;
//  10. d = push - pull through the speaker-load bank, times lane 21: the
//      sub-sample's output, also N2 lane 3's state;
//  11. the supply: mains ripple, reservoir charge and load;
//  12. the presence filter (state-variable, lanes 16-18) on F', the supply
//      filter (state-variable, fixed) on Vr;
//  13. the nodes Na, Nb, Nc from their previous values (Nd never moves),
//      exact reciprocals (floor 1 mV).
// The four outputs are decimated and crossfaded with the undelayed mono
// input by lane 20.
//
// State and coefficients only, and one inline loop: nothing here
// allocates, locks or throws. Input and output may be the same arrays.

#include <cmath>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/high_gain_parts.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// The volume network of stage 1 (N1 lane 2): its bilinear rows as
// polynomials in the pot position v, [power of v][row k], in double
// precision, with the lane's conduction gain and knee.
struct JumpVolumeNetwork {
  double d[3][3] = {};
  double n[3][3] = {};
  double e[3][3] = {};
  double G = 39810.7;
  double mu = 17.4;

  // Writes N1 lane 2 for the pot position v; false (the lane kept) when a
  // constant would not be finite.
  bool form(NetworkBank& bank, float v) const noexcept {
    const double p = double(v);
    double D[3], N[3], E[3];
    for (int k = 0; k < 3; ++k) {
      D[k] = (d[2][k] * p + d[1][k]) * p + d[0][k];
      N[k] = (n[2][k] * p + n[1][k]) * p + n[0][k];
      E[k] = (e[2][k] * p + e[1][k]) * p + e[0][k];
    }
    return setNetworkLane(bank, 2, 2, D, N, E, G, mu);
  }
};

// One group of four table stages.
using JumpTableGroup = amp_frame::StageTableGroup;

// What the loop reads and never changes.
struct JumpKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  JumpTableGroup a;                      // boost, boost, stage 1, stage 2
  JumpTableGroup b;                      // power, power, splitter P, splitter N
  alignas(16) float bias[4] = {};        // group B: the power valves' bias (lanes 0, 1)
  alignas(16) float plate[4] = {};       // group A low-passes
  alignas(16) float powerPlate[4] = {};  // group B low-passes
  // Supply coefficients of Na, Nb, Nc, Nd (Nd's 0).
  alignas(16) float response[4] = {};
  NetworkBank n2;
  JumpVolumeNetwork volume;
  float boostLow = 0.0f;
  float presenceHigh = 0.0f;
  float feedbackLow = 0.0f;
  float supplyFrequency = 0.0f;
  float supplyDamping = 0.0f;
  float rippleStep = 0.0f;
  float supplyVoltage = 0.0f;  // Vnom
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;  // negative
  float powerReciprocal = 0.0f;
  float plateFactor = 0.0f;
  float screenShare = 0.0f;
};

// What the loop changes.
struct JumpKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  // The stage block: lanes 0, 1 and 3 formed by the model, lane 2 by the
  // loop's refresh.
  NetworkBank n1;
  NetworkState n1State, n2State;
  alignas(16) float plateA[4] = {};  // boost cathode node, boost plate, stage 1, stage 2
  alignas(16) float plateB[4] = {};  // push, pull, splitter P, splitter N
  // Supply nodes Na, Nb, Nc, Nd and their reciprocals.
  alignas(16) float nodes[4] = {};
  alignas(16) float reciprocals[4] = {};
  float reservoir = 0.0f;  // Vr
  float ripplePhase = 0.0f;
  float volumeMix = 0.0f;
  float toneLow[4] = {};      // f0..f3
  float feedbackHigh = 0.0f;  // F
  float presenceOut = 0.0f;   // R
  float highState[4] = {};    // h2, h3, F and F' states
  float presenceBand = 0.0f, presenceLow = 0.0f;
  float supplyBand = 0.0f, supplyLow = 0.0f;
  SpeakerLoadBank bank;
};

// One block of `frames` host frames: the mono sum of in0 and in1 through
// the chain, the result to out0 and out1. The ramp's increments are added
// once per sub-sample; its per-block step is the model's.
inline void processJumpBlock(JumpKernelState& s, const JumpKernelCoefficients& k, ParameterRamp<24>& ramp,
                             RampRefresh& refresh, const float* in0, const float* in1, float* out0, float* out1,
                             int32_t frames) noexcept {
  using namespace amp_frame;
  const float* r = ramp.current;
  const __m128 minimum = _mm_set1_ps(kAmpMinimumSupply);
  runOversampledFrames(
      s.history, s.outputs, k.interpolation, k.decimation, r + 20, in0, in1, out0, out1, frames, [&](float u) {
        ramp.addIncrements();
        if (refresh.due) {
          k.volume.form(s.n1, r[19]);
          refresh.refreshed(ramp);
        }
        const float Na = s.nodes[0], Nb = s.nodes[1], Nc = s.nodes[2], Nd = s.nodes[3];
        const float Ma = s.reciprocals[0], Mb = s.reciprocals[1], Mc = s.reciprocals[2];

        // N1 and table group A.
        const __m128 y1 = stepNetworkBank(s.n1, s.n1State, _mm_setr_ps(u, u, s.volumeMix, s.plateA[2]));
        alignas(16) float va[4];
        {
          const float cathode = s.plateA[0];
          const __m128 in = _mm_mul_ps(y1, _mm_setr_ps(Mc, Mc, Mc, Mb));
          const __m128 position = _mm_add_ps(_mm_add_ps(_mm_mul_ps(in, load4(k.a.scale)), load4(k.a.fraction)),
                                             _mm_setr_ps(cathode, cathode, 0.0f, 0.0f));
          store4(va, lookupGroup(k.a, position));
        }
        {
          const __m128 target = _mm_mul_ps(load4(va), _mm_setr_ps(Nd, Nc, Nc, Nb));
          const __m128 p = load4(s.plateA);
          store4(s.plateA, _mm_add_ps(p, _mm_mul_ps(_mm_sub_ps(target, p), load4(k.plate))));
        }
        const float P1 = s.plateA[1], P3 = s.plateA[3];

        // Tone block.
        const float F = s.feedbackHigh, R = s.presenceOut;
        float* f = s.toneLow;
        f[0] += r[14] * (F - f[0]);
        f[1] += r[15] * (R - f[1]);
        f[2] += k.boostLow * (P1 - f[2]);
        f[3] += k.feedbackLow * (P3 - f[3]);
        const float T = F * r[4] + f[0] * r[0] + R * r[5] + f[1] * r[1];
        s.volumeMix = u * r[8] + P1 * r[6] + f[2] * r[2];
        const float G = P3 * r[7] + f[3] * r[3];

        // N2 and the high-passes after it.
        alignas(16) float y2[4];
        store4(y2, stepNetworkBank(k.n2, s.n2State, _mm_setr_ps(s.plateB[2], s.plateB[3], T, T)));
        float* hs = s.highState;
        const float h2 = y2[2] - hs[0];
        hs[0] += k.presenceHigh * h2;
        const float h3 = y2[3] - hs[1];
        hs[1] += r[9] * h3;
        const float Fn = G - hs[2];
        hs[2] += r[10] * Fn;
        const float Fp = G - hs[3];
        hs[3] += r[11] * Fp;
        s.feedbackHigh = Fn;
        const float S = (h2 * r[12] + y2[2]) + (h3 * r[13] + y2[3]);

        // Table group B: the power valves and the splitter sides.
        alignas(16) float vb[4];
        {
          const float screen = k.screenShare * s.supplyLow;
          const __m128 in = _mm_setr_ps(y2[0] + screen, y2[1] + screen, S, S);
          const __m128 drive = _mm_add_ps(_mm_mul_ps(in, load4(k.b.scale)), load4(k.bias));
          const __m128 position = _mm_add_ps(
              _mm_mul_ps(drive, _mm_setr_ps(k.powerReciprocal, k.powerReciprocal, Ma, Ma)), load4(k.b.fraction));
          store4(vb, lookupGroup(k.b, position));
        }
        {
          const float pf = k.plateFactor;
          const __m128 target = _mm_mul_ps(load4(vb), _mm_setr_ps(pf, pf, Na, Na));
          const __m128 p = load4(s.plateB);
          store4(s.plateB, _mm_add_ps(p, _mm_mul_ps(_mm_sub_ps(target, p), load4(k.powerPlate))));
        }
        const float push = s.plateB[0], pull = s.plateB[1];

        // The speaker load and the output, returned into N2 lane 3.
        const float out = s.bank.step(push - pull) * r[21];
        s.n2State.s[3] = out;

        // Supply: ripple, reservoir.
        rippleAndReservoir(s.ripplePhase, s.reservoir, k.rippleStep, k.supplyVoltage, k.chargeCoef, k.loadCoef,
                           push + pull);

        // Presence and supply filters.
        {
          const float e = Fp - (r[18] * s.presenceBand + s.presenceLow);
          s.presenceBand += e * r[17];
          s.presenceLow += s.presenceBand * r[17];
          const float low = s.presenceLow + e;
          s.presenceOut = (Fp - low) * r[16] + low;
        }
        {
          const float e = s.reservoir - (k.supplyDamping * s.supplyBand + s.supplyLow);
          s.supplyBand += e * k.supplyFrequency;
          s.supplyLow += s.supplyBand * k.supplyFrequency;
        }

        // Nodes from their previous values; Nd's coefficient is 0.
        const __m128 previous = load4(s.nodes);
        const __m128 feed = _mm_mul_ps(_mm_setr_ps(s.supplyLow, Na, Nb, Nd), _mm_setr_ps(0.8712f, 0.85f, 0.96f, 1.0f));
        const __m128 nodes = _mm_add_ps(previous, _mm_mul_ps(_mm_sub_ps(feed, previous), load4(k.response)));
        store4(s.nodes, nodes);
        store4(s.reciprocals, _mm_div_ps(_mm_set1_ps(1.0f), awayFromZero(nodes, minimum)));
        return out;
      });
}

}  // namespace VL::DSP
