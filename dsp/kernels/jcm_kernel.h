#pragma once

// The block loop of the lead amplifier model (OraJCM, "Rezu 800"): one mono
// signal, (left + right) / 2, through a four-times oversampled circuit
// model, written to both outputs of its channel pair.
//
// Per host frame, inside the amplifier frame (amp_frame.h: interpolation,
// table lookups, supply reciprocals, decimation), four sub-samples in time
// order, each:
//   - the twelve ramp lanes move by their increments;
//   - input coupling (2.575 Hz) and the input stage A with its cathode
//     feedback, plate low-pass and supply node N4;
//   - the network from the previous sub-sample's feedback sense T and
//     stage outputs B and C and this one's A1: the feedback high-pass and
//     its band, C's bass and treble paths, B's low-pass, the bass band
//     (ramp lane 3 as its coefficient), A1's volume and bright paths, and
//     the tone mix M = c1 L1 + c2 L2 + bass L5 + f L0 + band L4;
//   - stages B, C and both splitter sides D and E as four vector lanes:
//     coupling high-pass, bias, supply scaling, table, plate low-pass;
//   - the inverter outputs' high-passes (98 Hz), the push-pull power stage
//     on the screen node and the plate supply, the speaker-load bank on
//     their difference, the feedback sense T (a low-pass of the bank);
//   - the supply: mains ripple, reservoir charge and load, the choke and
//     the ladder N1..N4, exact reciprocals;
//   - the output: the bank's output times the output factor.
// The four outputs are decimated and crossfaded with the undelayed mono
// input by ramp lane 8: out = x + fade (y - x).
//
// The input state, stage A's plate and cathode states and T add 1e-12 on
// every update, so they never sink into denormal values in a host that
// does not flush them.
//
// State and coefficients only, and one inline loop: nothing here
// allocates, locks or throws. Input and output may be the same arrays.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// What the loop reads and never changes. Vectors of four are per stage
// lane (B, C, D, E) unless said otherwise.
struct JCMKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  alignas(16) float coupling[4] = {};  // stage couplings (B: the "Boost" corner)
  alignas(16) float bias[4] = {};      // grid bias subtracted: 2.9, 1.05, 0, 0
  alignas(16) float stageScale[4] = {};
  alignas(16) float stageFraction[4] = {};
  alignas(16) float stageLower[4] = {};
  alignas(16) float stageUpper[4] = {};
  alignas(16) float plate[4] = {};
  // First bank on [T, C, C, B]: feedback high-pass, the Bass pole, the
  // treble path, B's low-pass.
  alignas(16) float bankA[4] = {};
  // Second bank on [f, c1, A1, A1]: the feedback band, (lane 3 of the ramp),
  // the volume high-pass, the bright (Preamp) high-pass.
  alignas(16) float bankB[4] = {};
  // Power stage: lanes 0 and 1 push and pull.
  alignas(16) float powerScale[4] = {};
  alignas(16) float powerBias[4] = {};
  alignas(16) float powerFraction[4] = {};
  alignas(16) float powerLower[4] = {};
  alignas(16) float powerUpper[4] = {};
  alignas(16) float powerCoupling[4] = {};  // lanes 0, 1: 98 Hz
  // Supply: choke (r0) and the ladder (r1..r3).
  alignas(16) float supplyPoles[4] = {};
  const float* stageTables[4] = {};
  const float* powerTable = nullptr;
  // Stage A.
  const float* inputTable = nullptr;
  float inputScale = 0.0f;
  float inputFraction = 0.0f;
  float inputLower = 0.0f;
  float inputUpper = 0.0f;
  float inputCathodeScale = 0.0f;  // table positions per unit of its output
  float inputHigh = 0.0f;
  float inputPlate = 0.0f;
  float inputCathode = 0.0f;
  float feedbackSense = 0.0f;  // T's low-pass
  float rippleStep = 0.0f;
  float supplyVoltage = 0.0f;  // Vnom
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;  // negative
  float outputFactor = 0.0f;
};

// What the loop changes.
struct JCMKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  alignas(16) float coupling[4] = {};  // stage coupling states B, C, D, E
  alignas(16) float stage[4] = {};     // stage outputs B, C, D, E
  alignas(16) float bankA[4] = {};     // feedback high-pass, C's two paths, B's low-pass
  alignas(16) float bankB[4] = {};     // band, bass band, volume and bright high-passes
  alignas(16) float powerCoupling[4] = {};
  // Stage supplies [N4, N3, N2, N2] and their reciprocals.
  alignas(16) float supply[4] = {};
  alignas(16) float supplyReciprocal[4] = {};
  // Power sides' plate supply and its reciprocal.
  alignas(16) float plateSupply[4] = {};
  alignas(16) float plateReciprocal[4] = {};
  // Choke current c and nodes N2, N3, N4.
  alignas(16) float supplyChain[4] = {};
  float screenNode = 0.0f;  // N1
  float reservoir = 0.0f;   // Vr
  float inputState = 0.0f;
  float inputPlate = 0.0f;  // A1
  float inputCathode = 0.0f;
  float feedback = 0.0f;  // T
  float ripplePhase = 0.0f;
  SpeakerLoadBank bank;
};

// One block of `frames` host frames: the mono sum of in0 and in1 through the
// chain, the result to out0 and out1. The ramp's increments are added once
// per sub-sample; its per-block step is the model's.
inline void processJCMBlock(JCMKernelState& s, const JCMKernelCoefficients& k, ParameterRamp<12>& ramp,
                            const float* in0, const float* in1, float* out0, float* out1, int32_t frames) noexcept {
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
  __m128 stage = load4(s.stage);
  __m128 bankA = load4(s.bankA);
  __m128 bankB = load4(s.bankB);
  __m128 powerCoupling = load4(s.powerCoupling);
  __m128 supply = load4(s.supply);
  __m128 supplyReciprocal = load4(s.supplyReciprocal);
  __m128 plateSupply = load4(s.plateSupply);
  __m128 plateReciprocal = load4(s.plateReciprocal);
  __m128 chain = load4(s.supplyChain);
  float screen = s.screenNode;
  float reservoir = s.reservoir;
  float inputState = s.inputState;
  float a1 = s.inputPlate;
  float cathode = s.inputCathode;
  float feedback = s.feedback;
  float ripple = s.ripplePhase;

  SpeakerLoadSections load{load4(s.bank.b0), load4(s.bank.b1), load4(s.bank.b2), load4(s.bank.a1),
                           load4(s.bank.a2), load4(s.bank.s1), load4(s.bank.s2)};
  const PowerStageCoefficients power{k.powerCoupling, k.powerScale, k.powerBias, k.powerFraction,
                                     k.powerLower,    k.powerUpper, k.powerTable};
  const SupplyCoefficients supplyK{
      k.rippleStep, k.supplyVoltage, k.chargeCoef, k.loadCoef, _mm_setr_ps(0.0f, 0.83f, 0.9f, 0.97f), k.supplyPoles};
  const __m128 keepLanes01 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
  const __m128 stageMask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));

  for (int32_t i = 0; i < frames; ++i) {
    const float x = (in0[i] + in1[i]) * 0.5f;
    alignas(16) float input[4];
    store4(input, upsampler.push(x, k.interpolation));
    alignas(16) float produced[4];

    for (int j = 0; j < 4; ++j) {
      r0 = _mm_add_ps(r0, i0);
      r1 = _mm_add_ps(r1, i1);
      r2 = _mm_add_ps(r2, i2);

      // Input coupling and stage A.
      const float h = input[j] - inputState;
      inputState += h * k.inputHigh + 1e-12f;
      const float n4 = _mm_cvtss_f32(supply);
      const float n4Reciprocal = _mm_cvtss_f32(supplyReciprocal);
      const float position = h * n4Reciprocal * k.inputScale + k.inputFraction + cathode;
      float clamped = position > k.inputLower ? position : k.inputLower;
      clamped = clamped < k.inputUpper ? clamped : k.inputUpper;
      const int32_t point = int32_t(clamped - k.inputLower);
      const float v =
          k.inputTable[2 * point] + k.inputTable[2 * point + 1] * (position - (float(point) + k.inputLower));
      a1 += (v * n4 - a1) * k.inputPlate + 1e-12f;
      cathode += (v * k.inputCathodeScale - cathode) * k.inputCathode + 1e-12f;

      // Network. Bank A on [T, C, C, B]: high-passes in lanes 0-2 (taken
      // before the states move), B's low-pass in lane 3.
      const float stageB = lane<0>(stage);
      // [T, C, C, B].
      const __m128 inA = _mm_move_ss(_mm_shuffle_ps(stage, stage, _MM_SHUFFLE(0, 1, 1, 0)), _mm_set_ss(feedback));
      const __m128 highA = _mm_sub_ps(inA, bankA);
      bankA = _mm_add_ps(bankA, _mm_mul_ps(highA, load4(k.bankA)));
      // Bank B on [f, c1, A1, A1] with the bass band's coefficient from
      // ramp lane 3: low-passes in lanes 0, 1, high-passes in 2, 3.
      const __m128 fixedB = load4(k.bankB);
      const __m128 coefB = _mm_shuffle_ps(_mm_shuffle_ps(fixedB, r0, _MM_SHUFFLE(3, 3, 0, 0)), fixedB,
                                          _MM_SHUFFLE(3, 2, 2, 0));  // [band, lane 3, volume, bright]
      const __m128 inB = _mm_shuffle_ps(highA, _mm_set1_ps(a1), _MM_SHUFFLE(0, 0, 1, 0));  // [f, c1, A1, A1]
      const __m128 highB = _mm_sub_ps(inB, bankB);
      bankB = _mm_add_ps(bankB, _mm_mul_ps(highB, coefB));
      // Tone mix: [f, c1, c2] x lanes 0-2, the band x lane 4, the bass band
      // x lane 5.
      const __m128 weighted = _mm_mul_ps(_mm_and_ps(highA, stageMask), r0);
      const float mix = sum4(weighted) + lane<0>(bankB) * lane<0>(r1) + lane<1>(bankB) * lane<1>(r1);
      const float stageIn0 = lane<2>(highB) * lane<2>(r1) + lane<3>(highB) * lane<3>(r1);
      const float stageIn1 = stageB - 0.369f * lane<3>(bankA);

      // Stages B, C, D, E.
      const __m128 stageIn = _mm_setr_ps(stageIn0, stageIn1, mix, mix);
      const __m128 coupled = _mm_sub_ps(stageIn, coupling);
      coupling = _mm_add_ps(coupling, _mm_mul_ps(coupled, load4(k.coupling)));
      const __m128 g =
          _mm_add_ps(_mm_mul_ps(_mm_mul_ps(_mm_sub_ps(coupled, load4(k.bias)), supplyReciprocal), load4(k.stageScale)),
                     load4(k.stageFraction));
      const __m128 shaped = lookup4(g, load4(k.stageLower), load4(k.stageUpper), k.stageTables);
      stage = _mm_add_ps(stage, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(shaped, supply), stage), load4(k.plate)));

      // Inverter outputs and the power stage.
      const __m128 inverter = _mm_and_ps(_mm_movehl_ps(stage, stage), keepLanes01);  // [D, E, 0, 0]
      const __m128 tubes =
          powerStageCurrents(inverter, powerCoupling, power, screen * 0.12f, plateSupply, plateReciprocal);
      const float push = lane<0>(tubes);
      const float pull = lane<1>(tubes);

      // Speaker-load bank and the feedback sense.
      const float y = load.step(push - pull);
      feedback += (y - feedback) * k.feedbackSense + 1e-12f;

      // Supply: ripple, reservoir, then the ladder from the previous values;
      // reciprocals of [Vr, N2, N3, N4].
      const __m128 nodes = supplyStep(ripple, reservoir, screen, chain, supplyK, push + pull);
      const __m128 reciprocals = supplyReciprocals(nodes);
      supply = _mm_shuffle_ps(nodes, nodes, _MM_SHUFFLE(1, 1, 2, 3));  // [N4, N3, N2, N2]
      supplyReciprocal = _mm_shuffle_ps(reciprocals, reciprocals, _MM_SHUFFLE(1, 1, 2, 3));
      plateSupply = _mm_shuffle_ps(nodes, nodes, _MM_SHUFFLE(0, 0, 0, 0));
      plateReciprocal = _mm_shuffle_ps(reciprocals, reciprocals, _MM_SHUFFLE(0, 0, 0, 0));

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
  store4(s.stage, stage);
  store4(s.bankA, bankA);
  store4(s.bankB, bankB);
  store4(s.powerCoupling, powerCoupling);
  store4(s.supply, supply);
  store4(s.supplyReciprocal, supplyReciprocal);
  store4(s.plateSupply, plateSupply);
  store4(s.plateReciprocal, plateReciprocal);
  store4(s.supplyChain, chain);
  store4(s.bank.s1, load.s1);
  store4(s.bank.s2, load.s2);
  s.screenNode = screen;
  s.reservoir = reservoir;
  s.inputState = inputState;
  s.inputPlate = a1;
  s.inputCathode = cathode;
  s.feedback = feedback;
  s.ripplePhase = ripple;
}

}  // namespace VL::DSP
