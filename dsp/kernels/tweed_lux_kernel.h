#pragma once

// The block loop of the "Rerur Izovavi" amplifier model (OraTweedLux): one
// mono signal, (left + right) / 2, through a four-times oversampled circuit
// model, written to both outputs of its channel pair.
//
// Per host frame: the mono sample enters the input history; for each of
// four sub-samples (in time order) the twenty ramp lanes move by their
// increments, the cubic interpolation gives the sub-sample's input, and:
//   - the node vector [input, cathode current, screen supply, plate
//     supply] is low-passed (input coupling, the power stage's cathode
//     node, the preamp supply, the plate supply); the preamp stages scale
//     their inputs by the reciprocal of the preamp supply;
//   - four table stages side by side (first triode, second triode, the two
//     inverter halves), each on its predecessor's output of the previous
//     sub-sample, the two triodes with cathode feedback;
//   - the tone and volume network on the first triode's output: each
//     channel's coupling and bright capacitor, the normal channel's three
//     tone paths and the bright channel's two with its tone high-pass; its
//     ramp lanes are the network's coefficients and gains
//     (tweed_lux_coefficients.h), so the network moves smoothly with the
//     controls;
//   - the inverter's input coupled from the second triode, its outputs
//     coupled onto the power grids, which sit on the cathode node
//     (self-bias); a grid driven above its bias-shift state charges it
//     (blocking), which decays otherwise;
//   - the power tubes on the grid, the screen supply's share and the bias,
//     their currents scaled by the plate supply and the supply's current
//     scale; screen currents above 40; the supply: mains ripple, reservoir
//     charged toward the slewed supply voltage and loaded by the currents,
//     two filter nodes for the screen and the plate;
//   - the output transformer (a band-pass of the push-pull difference).
// The four sub-sample outputs are decimated by the 16-tap cubic kernel,
// run through the output sections (the speaker-load bank at the host
// rate) and crossfaded with the undelayed mono input by the fade lane
// (ramp lane 4): out = x + fade (y - x).
//
// The oversampling, table lookups, supply reciprocals (exact divisions
// with a floor) and decimation are the amplifier frame's (amp_frame.h).
// States need no denormal guard: the host interface runs the audio thread
// with flush-to-zero and denormals-are-zero.
//
// State and coefficients only, and one inline loop: nothing here
// allocates, locks or throws. Input and output may be the same arrays.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// The screen supply's share of the power tubes' control voltage (the
// screen grid's control over the plate current, 11 / 74).
inline constexpr float kTweedLuxScreenShare = 0.14864865f;
// Plate current (in the units of the power table times the supply) above
// which the screens draw current.
inline constexpr float kTweedLuxScreenKnee = 40.0f;

struct TweedLuxKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  // Node low-passes: input coupling, cathode node, preamp supply, plate
  // supply.
  alignas(16) float nodePoles[4] = {};
  // Table stages: lanes 0 first triode, 1 second triode, 2 inverting and
  // 3 following inverter side.
  alignas(16) float stageScale[4] = {};
  alignas(16) float stageFraction[4] = {};
  alignas(16) float stageLower[4] = {};
  alignas(16) float stageUpper[4] = {};
  alignas(16) float cathodeFeedback[4] = {};  // E: lanes 0 and 1
  alignas(16) float cathodePoles[4] = {};     // F: lanes 0 and 1
  // Power stage: lanes 0 (push, with the bias shift) and 1 (pull).
  alignas(16) float powerScale[4] = {};
  alignas(16) float powerFraction[4] = {};
  alignas(16) float powerLower[4] = {};
  alignas(16) float powerUpper[4] = {};
  const float* stageTables[4] = {};
  const float* powerTable = nullptr;
  float interstage = 0.0f;      // the three couplings around the inverter
  float inverterOffset = 0.0f;  // the inverter's resting input
  float biasCharge = 0.0f;
  float biasDischarge = 0.0f;
  float biasVolts = 0.0f;       // the grids' bias from "Bias"
  float currentScale = 0.0f;    // q, from the slewed supply voltage
  float cathodeGain = 0.0f;     // cathode node per unit of total current (negative)
  float plateGain = 0.0f;       // supply load per unit of plate current
  float screenGain = 0.0f;      // supply load per unit of screen current
  float loadOffset = 0.0f;      // the preamp's and heaters' load
  float screenDrawGain = 0.0f;  // screen node drop per unit of screen current
  float screenDrawOffset = 0.0f;
  float rippleStep = 0.0f;
  float supplyVoltage = 0.0f;  // the slewed supply voltage (rectifier peak)
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;  // negative
  float screenNodePole = 0.0f;
  float plateNodePole = 0.0f;
  float screenScale = 0.0f;  // V2 = N1 x scale + offset
  float screenOffset = 0.0f;
  float plateScale = 0.0f;  // V3 = N2 x scale + offset
  float plateOffset = 0.0f;
  float transformerLow = 0.0f;
  float transformerHigh = 0.0f;
};

struct TweedLuxKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  alignas(16) float nodes[4] = {};        // V: input, cathode current, screen, plate
  alignas(16) float nodeStates[4] = {};   // S: their low-passes
  alignas(16) float stageInputs[4] = {};  // P1..P3 in lanes 1..3
  alignas(16) float cathode[4] = {};      // K0, K1
  alignas(16) float network[12] = {};     // L1..L8, L13, L14
  float secondCoupling = 0.0f;            // L12
  float gridCoupling[2] = {};             // L9 (push), L10 (pull)
  float biasShift = 0.0f;                 // L11
  float ripplePhase = 0.0f;
  float reservoir = 0.0f;     // Vr
  float screenNode = 0.0f;    // N1
  float plateNode = 0.0f;     // N2
  float transformer[2] = {};  // T0, T1
  SpeakerLoadBank bank;       // the output sections, at the host rate
};

// The push and pull currents for grids g1 (push, before its bias shift)
// and g2 at screen supply v2 and plate supply v3.
inline void tweedLuxPowerCurrents(const TweedLuxKernelCoefficients& k, float g1, float g2, float v2, float v3,
                                  float& push, float& pull) noexcept {
  using namespace amp_frame;
  const float common = v2 * kTweedLuxScreenShare + k.biasVolts;
  const __m128 position = _mm_add_ps(_mm_mul_ps(_mm_setr_ps(g1 + common, g2 + common, 0.0f, 0.0f), load4(k.powerScale)),
                                     load4(k.powerFraction));
  const __m128 y = lookup2(position, load4(k.powerLower), load4(k.powerUpper), k.powerTable);
  const float scale = v3 * k.currentScale;
  push = _mm_cvtss_f32(y) * scale;
  pull = lane<1>(y) * scale;
}

inline void processTweedLuxBlock(TweedLuxKernelState& s, const TweedLuxKernelCoefficients& k, ParameterRamp<20>& ramp,
                                 const float* in0, const float* in1, float* out0, float* out1,
                                 int32_t frames) noexcept {
  using namespace amp_frame;

  __m128 rv[5];
  __m128 ri[5];
  for (int g = 0; g < 5; ++g) {
    rv[g] = load4(ramp.current + 4 * g);
    ri[g] = load4(ramp.increment + 4 * g);
  }
  Upsampler upsampler{load4(s.history)};
  Decimator decimator;
  decimator.load(s.outputs);
  __m128 nodes = load4(s.nodes);
  __m128 nodeStates = load4(s.nodeStates);
  __m128 next = load4(s.stageInputs);
  __m128 cathode = load4(s.cathode);
  float L[12];
  for (int i = 0; i < 12; ++i) L[i] = s.network[i];
  float secondCoupling = s.secondCoupling;
  float push9 = s.gridCoupling[0];
  float pull10 = s.gridCoupling[1];
  float biasShift = s.biasShift;
  float ripple = s.ripplePhase;
  float reservoir = s.reservoir;
  float screenNode = s.screenNode;
  float plateNode = s.plateNode;
  float t0 = s.transformer[0];
  float t1 = s.transformer[1];

  const __m128 nodePoles = load4(k.nodePoles);
  const __m128 stageScale = load4(k.stageScale);
  const __m128 stageFraction = load4(k.stageFraction);
  const __m128 stageLower = load4(k.stageLower);
  const __m128 stageUpper = load4(k.stageUpper);
  const __m128 cathodeFeedback = load4(k.cathodeFeedback);
  const __m128 cathodePoles = load4(k.cathodePoles);
  SpeakerLoadSections sections{load4(s.bank.b0), load4(s.bank.b1), load4(s.bank.b2), load4(s.bank.a1),
                               load4(s.bank.a2), load4(s.bank.s1), load4(s.bank.s2)};

  for (int32_t i = 0; i < frames; ++i) {
    const float x = (in0[i] + in1[i]) * 0.5f;
    alignas(16) float input[4];
    store4(input, upsampler.push(x, k.interpolation));
    alignas(16) float produced[4];

    for (int j = 0; j < 4; ++j) {
      alignas(16) float R[20];
      for (int g = 0; g < 5; ++g) {
        rv[g] = _mm_add_ps(rv[g], ri[g]);
        store4(R + 4 * g, rv[g]);
      }

      // Node low-passes; the input's high-pass against the old state.
      nodes = _mm_move_ss(nodes, _mm_set_ss(input[j]));
      const float high = input[j] - _mm_cvtss_f32(nodeStates);
      nodeStates = _mm_add_ps(nodeStates, _mm_mul_ps(_mm_sub_ps(nodes, nodeStates), nodePoles));
      const float supply = lane<2>(nodeStates);
      const __m128 supplyV = _mm_set1_ps(supply);
      const __m128 reciprocal = supplyReciprocals(supplyV);

      // Table stages.
      const __m128 stageIn = _mm_move_ss(next, _mm_set_ss(high));
      const __m128 position =
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(stageIn, reciprocal), stageScale), stageFraction), cathode);
      const __m128 shaped = lookup4(position, stageLower, stageUpper, k.stageTables);
      cathode = _mm_add_ps(cathode, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(shaped, cathodeFeedback), cathode), cathodePoles));
      alignas(16) float A[4];
      store4(A, _mm_mul_ps(shaped, supplyV));

      // Tone and volume network on the first triode's plate.
      const float a = A[0] - L[0];
      L[0] += a * R[0];
      const float b = A[0] - L[1];
      L[1] += b * R[1];
      const float c = a - L[2];
      L[2] += c * R[2];
      const float d = b - L[3];
      L[3] += d * R[3];
      const float e = a + R[6] * c;
      const float f = b + R[7] * d;
      L[4] += (e - L[4]) * R[8];
      L[5] += (e - L[5]) * R[9];
      L[6] += (f - L[6]) * R[10];
      L[7] += (f - L[7]) * R[11];
      const float g = R[12] * L[4] + R[13] * L[5];
      const float h = R[14] * L[6] + R[15] * L[7];
      L[8] += (e - L[8]) * R[16];
      const float q = h - L[9];
      L[9] += q * R[19];
      const float secondIn = (R[18] * q + h) + (R[17] * L[8] + g);

      // The inverter's input and the power grids on the cathode node.
      const float w = A[1] - secondCoupling;
      secondCoupling += w * k.interstage;
      const float inverterIn = w + k.inverterOffset;
      next = _mm_setr_ps(0.0f, secondIn, inverterIn, inverterIn);
      const float cathodeNode = lane<1>(nodeStates);
      const float grid1 = cathodeNode + (A[3] - push9);
      push9 += (A[3] - push9) * k.interstage;
      const float grid2 = cathodeNode + (A[2] - pull10);
      pull10 += (A[2] - pull10) * k.interstage;
      biasShift += grid1 >= biasShift ? (grid1 - biasShift) * k.biasCharge : -biasShift * k.biasDischarge;

      // Power tubes, screens and the supply's load.
      const float v2 = lane<2>(nodes);
      const float v3 = lane<3>(nodes);
      float push = 0.0f;
      float pull = 0.0f;
      tweedLuxPowerCurrents(k, grid1 - biasShift, grid2, v2, v3, push, pull);
      const float screen1 = push > kTweedLuxScreenKnee ? push - kTweedLuxScreenKnee : 0.0f;
      const float screen2 = pull > kTweedLuxScreenKnee ? pull - kTweedLuxScreenKnee : 0.0f;
      const float total = push + pull;
      const float screens = screen1 + screen2;
      const float load = total * k.plateGain + screens * k.screenGain + k.loadOffset;
      const float draw = screens * k.screenDrawGain + k.screenDrawOffset;

      // Supply.
      ripple += k.rippleStep;
      if (ripple >= 1.0f) ripple -= 2.0f;
      const float gap = k.supplyVoltage - (k.supplyVoltage * ripple * ripple + reservoir);
      reservoir += (gap > 0.0f ? gap : 0.0f) * k.chargeCoef + load * k.loadCoef;
      screenNode += (reservoir - draw - screenNode) * k.screenNodePole;
      plateNode += (reservoir - plateNode) * k.plateNodePole;
      nodes = _mm_setr_ps(0.0f, total * k.cathodeGain, screenNode * k.screenScale + k.screenOffset,
                          plateNode * k.plateScale + k.plateOffset);

      // Output transformer.
      produced[3 - j] = t1 - t0;
      t0 += (t1 - t0) * k.transformerLow;
      t1 += ((pull - push) - t1) * k.transformerHigh;
    }

    const float decimated = decimator.push(produced, k.decimation);
    const float amplified = sections.step(decimated);
    const float fade = _mm_cvtss_f32(rv[1]);
    const float result = x + fade * (amplified - x);
    out0[i] = result;
    out1[i] = result;
  }

  for (int g = 0; g < 5; ++g) store4(ramp.current + 4 * g, rv[g]);
  store4(s.history, upsampler.history);
  decimator.store(s.outputs);
  store4(s.nodes, nodes);
  store4(s.nodeStates, nodeStates);
  store4(s.stageInputs, next);
  store4(s.cathode, cathode);
  for (int i = 0; i < 12; ++i) s.network[i] = L[i];
  s.secondCoupling = secondCoupling;
  s.gridCoupling[0] = push9;
  s.gridCoupling[1] = pull10;
  s.biasShift = biasShift;
  s.ripplePhase = ripple;
  s.reservoir = reservoir;
  s.screenNode = screenNode;
  s.plateNode = plateNode;
  s.transformer[0] = t0;
  s.transformer[1] = t1;
  store4(s.bank.s1, sections.s1);
  store4(s.bank.s2, sections.s2);
}

}  // namespace VL::DSP
