#pragma once

// The block loop of the four-mode high-gain head model (OraRectifier,
// "Devavivaz"): one mono signal, (left + right) / 2, through a four-times
// oversampled circuit model, written to both outputs of its channel pair.
//
// Per host frame, inside the amplifier frame (amp_frame.h: interpolation,
// table lookups, exact supply reciprocals, decimation), four sub-samples in
// time order, each:
//   - the twelve ramp lanes move by their increments;
//   - the preamp group W, four table stages side by side: lane 0 the
//     interpolated input, lane 1 the tone network's M1, lanes 2 and 3 the
//     previous plates of lanes 1 and 2; coupling high-pass, supply scaling,
//     the cathode state, table, plate low-pass on its supply (lane 0 the
//     first stage's supply Vf, ramp lane 9; lanes 1 and 2 N3; lane 3 N2),
//     cathode low-pass;
//   - the tone network on the new plates P0 and P3 and the previous
//     M0..M3: high-passes h0 (P0), h1 (P3, the Bass corner), h2 (M0, the
//     Mode corner), h3 (P3, the Mode corner), then e0 (high-pass of h0) and
//     the low-passes w1 (h1), w2 (M2), w3 (M3); M0 = h0 L0 + e0 L4,
//     M1 = M0' + h2 L2, M2 = h1 L1 + w1 L5 + h3 L3, M3 = M2' + w2 L6,
//     S = w3 L7 (Ln: ramp lane n, primes the previous values);
//   - the feedback from the previous sense T: its 32.7 Hz high-pass f,
//     C = kf f, D its 370 Hz low-pass, F = p^3 D + (1 - p^3) C; the
//     inverter drive X = S - F;
//   - the inverter group V (two lanes): coupling, table on N2, plate
//     low-pass, output high-pass;
//   - the push-pull power pair on the reservoir Vr and the screen node N1,
//     the supply step (ripple, reservoir charge and load, the chain c, N2,
//     N3 and N1), the 0.811 Hz high-pass of the pair's difference, the
//     speaker-load bank, the sense T (a low-pass of the bank output);
//   - the output: the bank output times the output factor.
// The four outputs are decimated and crossfaded with the undelayed mono
// input by ramp lane 8: out = x + fade (y - x).
//
// State and coefficients only, and one inline loop: nothing here
// allocates, locks or throws. Input and output may be the same arrays.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

struct RectifierKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  // Group W, lanes stage 1..4.
  alignas(16) float coupling[4] = {};
  alignas(16) float scale[4] = {};
  alignas(16) float fraction[4] = {};
  alignas(16) float lower[4] = {};
  alignas(16) float upper[4] = {};
  alignas(16) float plate[4] = {};
  alignas(16) float cathodeScale[4] = {};
  alignas(16) float cathode[4] = {};  // the Mode's cathode bypass; lane 2 1.0
  // Tone network: high-passes [h0, h1 (Bass), h2 (Mode), h3 (Mode)] and
  // [e0 high-pass, w1, w2, w3 low-passes].
  alignas(16) float toneHigh[4] = {};
  alignas(16) float toneLow[4] = {};
  // Group V (lanes 0 and 1; 2 and 3 repeat them and are never read).
  alignas(16) float inverterCoupling[4] = {};
  alignas(16) float inverterScale[4] = {};
  alignas(16) float inverterFraction[4] = {};
  alignas(16) float inverterLower[4] = {};
  alignas(16) float inverterUpper[4] = {};
  // Group P: lanes 0 and 1 push and pull.
  alignas(16) float powerScale[4] = {};
  alignas(16) float powerBias[4] = {};
  alignas(16) float powerFraction[4] = {};
  alignas(16) float powerLower[4] = {};
  alignas(16) float powerUpper[4] = {};
  // Supply chain coefficients r0, r1, r2 (lane 3 0).
  alignas(16) float supplyPoles[4] = {};
  const float* tables[4] = {};
  const float* inverterTables[4] = {};
  const float* powerTable = nullptr;
  float inverterPlate = 0.0f;
  float inverterOutput = 0.0f;
  float feedbackHigh = 0.0f;
  float presenceLow = 0.0f;
  float feedbackSense = 0.0f;
  float feedbackFactor = 0.0f;  // kf (Mode)
  float presenceHigh = 0.0f;    // p^3
  float presenceFull = 0.0f;    // 1 - p^3
  float dcHigh = 0.0f;
  float rippleStep = 0.0f;
  float supplyVoltage = 0.0f;  // Vnom
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;  // negative
  float outputFactor = 0.0f;
};

struct RectifierKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  alignas(16) float coupling[4] = {};
  alignas(16) float plate[4] = {};
  alignas(16) float cathode[4] = {};
  alignas(16) float network[4] = {};  // M0..M3
  alignas(16) float toneHigh[4] = {};
  alignas(16) float toneLow[4] = {};
  alignas(16) float inverterCoupling[4] = {};
  alignas(16) float inverterPlate[4] = {};
  alignas(16) float inverterOutput[4] = {};
  // Supply: choke current c and the nodes N2, N3 (lane 3 unused).
  alignas(16) float supplyChain[4] = {};
  float screenNode = 0.0f;  // N1
  float reservoir = 0.0f;   // Vr
  float ripplePhase = 0.0f;
  float sense = 0.0f;          // T
  float feedbackState = 0.0f;  // T's high-pass
  float presenceState = 0.0f;  // D
  float dc = 0.0f;
  SpeakerLoadBank bank;
};

inline void processRectifierBlock(RectifierKernelState& s, const RectifierKernelCoefficients& k,
                                  ParameterRamp<12>& ramp, const float* in0, const float* in1, float* out0, float* out1,
                                  int32_t frames) noexcept {
  using namespace amp_frame;

  __m128 r0 = load4(ramp.current);
  __m128 r1 = load4(ramp.current + 4);
  __m128 r2 = load4(ramp.current + 8);
  const __m128 i0 = load4(ramp.increment);
  const __m128 i1 = load4(ramp.increment + 4);
  const __m128 i2 = load4(ramp.increment + 8);

  Upsampler upsampler{load4(s.history)};
  Decimator decimator;
  decimator.load(s.outputs);
  __m128 coupling = load4(s.coupling);
  __m128 plate = load4(s.plate);
  __m128 cathode = load4(s.cathode);
  __m128 network = load4(s.network);
  __m128 toneHigh = load4(s.toneHigh);
  __m128 toneLow = load4(s.toneLow);
  __m128 invCoupling = load4(s.inverterCoupling);
  __m128 invPlate = load4(s.inverterPlate);
  __m128 invOutput = load4(s.inverterOutput);
  __m128 chain = load4(s.supplyChain);
  float screen = s.screenNode;
  float reservoir = s.reservoir;
  float ripple = s.ripplePhase;
  float sense = s.sense;
  float feedbackState = s.feedbackState;
  float presence = s.presenceState;
  float dc = s.dc;

  SpeakerLoadSections load{load4(s.bank.b0), load4(s.bank.b1), load4(s.bank.b2), load4(s.bank.a1),
                           load4(s.bank.a2), load4(s.bank.s1), load4(s.bank.s2)};
  const SupplyCoefficients supplyK{
      k.rippleStep, k.supplyVoltage, k.chargeCoef, k.loadCoef, _mm_setr_ps(0.0f, 0.92f, 0.91f, 0.0f), k.supplyPoles};
  // The previous supply values the stages scale with.
  __m128 nodes = _mm_setr_ps(reservoir, lane<1>(chain), lane<2>(chain), 0.0f);
  __m128 reciprocals = supplyReciprocals(nodes);
  const __m128 lowMask = _mm_castsi128_ps(_mm_setr_epi32(0, -1, -1, -1));  // low-passes in lanes 1..3

  for (int32_t i = 0; i < frames; ++i) {
    const float x = (in0[i] + in1[i]) * 0.5f;
    alignas(16) float input[4];
    store4(input, upsampler.push(x, k.interpolation));
    alignas(16) float produced[4];

    for (int j = 0; j < 4; ++j) {
      r0 = _mm_add_ps(r0, i0);
      r1 = _mm_add_ps(r1, i1);
      r2 = _mm_add_ps(r2, i2);

      // Group W on [u, M1, plate 1, plate 2]; supplies [Vf, N3, N3, N2].
      const float vf = lane<1>(r2);
      const float n2 = lane<1>(nodes);
      const float n3 = lane<2>(nodes);
      const __m128 supply = _mm_setr_ps(vf, n3, n3, n2);
      const __m128 supplyReciprocal = supplyReciprocals(supply);
      const __m128 wIn = _mm_setr_ps(input[j], lane<1>(network), lane<1>(plate), lane<2>(plate));
      const __m128 coupled = _mm_sub_ps(wIn, coupling);
      coupling = _mm_add_ps(coupling, _mm_mul_ps(coupled, load4(k.coupling)));
      const __m128 g = _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(_mm_mul_ps(coupled, supplyReciprocal), load4(k.scale)), load4(k.fraction)), cathode);
      const __m128 v = lookup4(g, load4(k.lower), load4(k.upper), k.tables);
      plate = _mm_add_ps(plate, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(v, supply), plate), load4(k.plate)));
      cathode =
          _mm_add_ps(cathode, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(v, load4(k.cathodeScale)), cathode), load4(k.cathode)));

      // Tone network.
      const float p0 = lane<0>(plate);
      const float p3 = lane<3>(plate);
      const __m128 highIn = _mm_setr_ps(p0, p3, lane<0>(network), p3);
      const __m128 high = _mm_sub_ps(highIn, toneHigh);
      toneHigh = _mm_add_ps(toneHigh, _mm_mul_ps(high, load4(k.toneHigh)));
      const __m128 lowIn = _mm_setr_ps(lane<0>(high), lane<1>(high), lane<2>(network), lane<3>(network));
      const __m128 lowDiff = _mm_sub_ps(lowIn, toneLow);
      toneLow = _mm_add_ps(toneLow, _mm_mul_ps(lowDiff, load4(k.toneLow)));
      // [e0, w1, w2, w3]: e0 taken before its state moved.
      const __m128 low = _mm_or_ps(_mm_and_ps(lowMask, toneLow), _mm_andnot_ps(lowMask, lowDiff));
      const float h0 = lane<0>(high), h1 = lane<1>(high), h2 = lane<2>(high), h3 = lane<3>(high);
      const float e0 = lane<0>(low), w1 = lane<1>(low), w2 = lane<2>(low), w3 = lane<3>(low);
      const float m0 = h0 * lane<0>(r0) + e0 * lane<0>(r1);
      const float m1 = lane<0>(network) + h2 * lane<2>(r0);
      const float m2 = h1 * lane<1>(r0) + w1 * lane<1>(r1) + h3 * lane<3>(r0);
      const float m3 = lane<2>(network) + w2 * lane<2>(r1);
      network = _mm_setr_ps(m0, m1, m2, m3);
      const float toneOut = w3 * lane<3>(r1);

      // Feedback from the previous sense.
      const float f = sense - feedbackState;
      feedbackState += f * k.feedbackHigh;
      const float c = f * k.feedbackFactor;
      presence += (c - presence) * k.presenceLow;
      const float drive = toneOut - (k.presenceHigh * presence + k.presenceFull * c);

      // Group V: both inverter sides on the drive, on N2.
      const __m128 invCoupled = _mm_sub_ps(_mm_set1_ps(drive), invCoupling);
      invCoupling = _mm_add_ps(invCoupling, _mm_mul_ps(invCoupled, load4(k.inverterCoupling)));
      const __m128 n2v = _mm_set1_ps(n2);
      const __m128 gv =
          _mm_add_ps(_mm_mul_ps(_mm_mul_ps(invCoupled, _mm_set1_ps(lane<1>(reciprocals))), load4(k.inverterScale)),
                     load4(k.inverterFraction));
      const __m128 vv = lookup4(gv, load4(k.inverterLower), load4(k.inverterUpper), k.inverterTables);
      invPlate =
          _mm_add_ps(invPlate, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(vv, n2v), invPlate), _mm_set1_ps(k.inverterPlate)));
      const __m128 invOut = _mm_sub_ps(invPlate, invOutput);
      invOutput = _mm_add_ps(invOutput, _mm_mul_ps(invOut, _mm_set1_ps(k.inverterOutput)));

      // Group P on the reservoir and the screen node.
      const __m128 grid = _mm_add_ps(_mm_set1_ps(0.14f * screen), _mm_mul_ps(invOut, _mm_set1_ps(1.5f)));
      const __m128 position =
          _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(grid, load4(k.powerScale)), load4(k.powerBias)),
                                _mm_set1_ps(lane<0>(reciprocals))),
                     load4(k.powerFraction));
      const __m128 tubes =
          _mm_mul_ps(lookup2(position, load4(k.powerLower), load4(k.powerUpper), k.powerTable), _mm_set1_ps(reservoir));
      const float push = lane<0>(tubes);
      const float pull = lane<1>(tubes);

      // Supply, from the previous node values.
      nodes = supplyStep(ripple, reservoir, screen, chain, supplyK, push + pull);
      reciprocals = supplyReciprocals(nodes);

      // The pair's difference, its slow high-pass, the bank and the sense.
      const float b = (push - pull) - dc;
      dc += b * k.dcHigh;
      const float y = load.step(b);
      sense += (y - sense) * k.feedbackSense;

      produced[3 - j] = y * k.outputFactor;
    }

    const float amplified = decimator.push(produced, k.decimation);
    const float fade = lane<0>(r2);
    const float result = x + (amplified - x) * fade;
    out0[i] = result;
    out1[i] = result;
  }

  store4(ramp.current, r0);
  store4(ramp.current + 4, r1);
  store4(ramp.current + 8, r2);
  store4(s.history, upsampler.history);
  decimator.store(s.outputs);
  store4(s.coupling, coupling);
  store4(s.plate, plate);
  store4(s.cathode, cathode);
  store4(s.network, network);
  store4(s.toneHigh, toneHigh);
  store4(s.toneLow, toneLow);
  store4(s.inverterCoupling, invCoupling);
  store4(s.inverterPlate, invPlate);
  store4(s.inverterOutput, invOutput);
  store4(s.supplyChain, chain);
  store4(s.bank.s1, load.s1);
  store4(s.bank.s2, load.s2);
  s.screenNode = screen;
  s.reservoir = reservoir;
  s.ripplePhase = ripple;
  s.sense = sense;
  s.feedbackState = feedbackState;
  s.presenceState = presence;
  s.dc = dc;
}

}  // namespace VL::DSP
