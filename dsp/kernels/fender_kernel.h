#pragma once

// The block loop of the "Sparkle Reverb" model (OraFender): one mono
// signal, (left + right) / 2, through a four-times oversampled combo
// amplifier with a light-cell tremolo and a spring reverb inside the loop,
// written to both outputs of its channel pair.
//
// Per host frame, inside the amplifier frame (amp_frame.h), four
// sub-samples in time order, each:
//   - the eight ramp lanes move by their increments;
//   - the network from the previous sub-sample's triode plates A1, A2, the
//     feedback sense T, the tone mix M and the bright output B: T's
//     high-pass and its band, A1's mid split and the bass band (Bass
//     corner), M's bright split (Volume corner), A1's treble split, A2's
//     coupling (the "Vibrato" corner) giving the drive e, B's volume
//     low-pass v; new M = treble x Treble + bass band x Bass + mid x Mid,
//     new B = old M + bright part x Bright;
//   - the inverter drive p = e, plus (reverb on) the interpolated spring
//     return, e kept as the reverb send; times the light cell (tremolo on);
//     less the feedback gain (lane 4) times T's band;
//   - four table stages as vector lanes, [first triode on the input,
//     second triode on Volume x v, both inverter halves on p]: coupling
//     high-pass, supply scaling, table with cathode feedback, plate
//     low-pass; triodes on the last supply node, the inverter on the one
//     before;
//   - the push-pull power stage on the screen node and the reservoir, the
//     speaker-load bank on the difference of its currents, T its low-pass;
//   - the supply (ripple, reservoir, choke and ladder) and the light cell,
//     which moves toward 1 - depth while the tremolo's phase lies above
//     0.8 (the faster corner) and toward 1 otherwise;
//   - the output: the bank's output times the output factor.
// Once per frame the four outputs are decimated; with the reverb on, the
// send's sixteen newest values are decimated too, clamped to +-10000 and
// run through the spring tank (the caller's functor), whose return joins
// the return history. The result is crossfaded with the undelayed mono
// input by ramp lane 0: out = x + fade (y - x).
//
// State and coefficients only, and one inline loop: nothing here
// allocates, locks or throws. Input and output may be the same arrays.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// The reverb send's clamp before the springs.
inline constexpr float kFenderSendLimit = 10000.0f;

// Tremolo modes: off (no multiplication), running, and settling (after
// "Vibrato" off: the cell moves to 1 before the multiplication stops). A
// settling cell heads a little beyond 1 and stops at 1 exactly: in single
// precision a one-pole approach stalls about 3e-4 short of its target.
enum FenderTremolo : int32_t { kFenderTremoloOff = 0, kFenderTremoloRunning = 1, kFenderTremoloSettling = 2 };
inline constexpr float kFenderCellSettleTarget = 1.001f;

// What the loop reads and never changes. Vectors of four are per stage
// lane (first triode, second triode, inverter A, inverter B) unless said
// otherwise.
struct FenderKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  alignas(16) float coupling[4] = {};
  alignas(16) float stageScale[4] = {};
  alignas(16) float stageFraction[4] = {};
  alignas(16) float stageLower[4] = {};
  alignas(16) float stageUpper[4] = {};
  alignas(16) float plate[4] = {};
  alignas(16) float cathodeScale[4] = {};  // table positions per unit of output
  alignas(16) float cathodePole[4] = {};
  // Power stage: lanes 0 and 1 push and pull.
  alignas(16) float powerCoupling[4] = {};
  alignas(16) float powerScale[4] = {};
  alignas(16) float powerBias[4] = {};
  alignas(16) float powerFraction[4] = {};
  alignas(16) float powerLower[4] = {};
  alignas(16) float powerUpper[4] = {};
  // Supply: choke, N2, N3 (lane 3 unused).
  alignas(16) float supplyPoles[4] = {};
  const float* stageTables[4] = {};
  const float* powerTable = nullptr;
  float feedbackHigh = 0.0f;
  float feedbackBand = 0.0f;
  float midSplit = 0.0f;
  float bassPole = 0.0f;
  float brightPole = 0.0f;  // the Volume control's bright split
  float trebleSplit = 0.0f;
  float drivePole = 0.0f;  // A2's coupling, by "Vibrato"
  float volumeLow = 0.0f;
  float feedbackSense = 0.0f;
  float cellOff = 0.0f;  // light cell toward 1
  float cellOn = 0.0f;   // toward 1 - depth
  float tremoloStep = 0.0f;
  float tremoloDepth = 0.0f;
  float rippleStep = 0.0f;
  float supplyVoltage = 0.0f;
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;  // negative
  float outputFactor = 0.0f;
};

// What the loop changes.
struct FenderKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float returns[4] = {};  // the spring's returns, newest first
  alignas(16) float outputs[16] = {};
  alignas(16) float sends[16] = {};
  alignas(16) float coupling[4] = {};
  alignas(16) float stage[4] = {};  // A1, A2, inverter A, inverter B
  alignas(16) float cathode[4] = {};
  alignas(16) float powerCoupling[4] = {};
  alignas(16) float supply[4] = {};  // [N3, N3, N2, N2]
  alignas(16) float supplyReciprocal[4] = {};
  alignas(16) float plateSupply[4] = {};
  alignas(16) float plateReciprocal[4] = {};
  alignas(16) float supplyChain[4] = {};  // choke, N2, N3, -
  float screenNode = 0.0f;                // N1
  float reservoir = 0.0f;
  float ripplePhase = 0.0f;
  float feedback = 0.0f;  // T
  float feedbackHigh = 0.0f;
  float feedbackBand = 0.0f;
  float midLow = 0.0f;
  float bassBand = 0.0f;
  float brightLow = 0.0f;
  float trebleLow = 0.0f;
  float driveLow = 0.0f;
  float volumeLow = 0.0f;
  float mix = 0.0f;     // M
  float bright = 0.0f;  // B
  float tremoloPhase = 0.0f;
  float cell = 1.0f;
  int32_t tremolo = kFenderTremoloOff;
  SpeakerLoadBank bank;
};

// One block of `frames` host frames. `reverbOn`: the spring runs, once per
// frame, as spring(send) -> return.
template <class Spring>
inline void processFenderBlock(FenderKernelState& s, const FenderKernelCoefficients& k, ParameterRamp<8>& ramp,
                               const float* in0, const float* in1, float* out0, float* out1, int32_t frames,
                               bool reverbOn, Spring&& spring) noexcept {
  using namespace amp_frame;

  __m128 r0 = load4(ramp.current);
  __m128 r1 = load4(ramp.current + 4);
  const __m128 i0 = load4(ramp.increment);
  const __m128 i1 = load4(ramp.increment + 4);

  Upsampler upsampler{load4(s.history)};
  Upsampler returns{load4(s.returns)};
  Decimator decimator;
  decimator.load(s.outputs);
  Decimator sends;
  sends.load(s.sends);
  __m128 coupling = load4(s.coupling);
  __m128 stage = load4(s.stage);
  __m128 cathode = load4(s.cathode);
  __m128 powerCoupling = load4(s.powerCoupling);
  __m128 supply = load4(s.supply);
  __m128 supplyReciprocal = load4(s.supplyReciprocal);
  __m128 plateSupply = load4(s.plateSupply);
  __m128 plateReciprocal = load4(s.plateReciprocal);
  __m128 chain = load4(s.supplyChain);
  float screen = s.screenNode, reservoir = s.reservoir, ripple = s.ripplePhase;
  float feedback = s.feedback, feedbackHigh = s.feedbackHigh, feedbackBand = s.feedbackBand;
  float midLow = s.midLow, bassBand = s.bassBand, brightLow = s.brightLow, trebleLow = s.trebleLow;
  float driveLow = s.driveLow, volumeLow = s.volumeLow, mix = s.mix, bright = s.bright;
  float phase = s.tremoloPhase, cell = s.cell;
  const int32_t tremolo = s.tremolo;

  SpeakerLoadSections load{load4(s.bank.b0), load4(s.bank.b1), load4(s.bank.b2), load4(s.bank.a1),
                           load4(s.bank.a2), load4(s.bank.s1), load4(s.bank.s2)};
  const PowerStageCoefficients power{k.powerCoupling, k.powerScale, k.powerBias, k.powerFraction,
                                     k.powerLower,    k.powerUpper, k.powerTable};
  const SupplyCoefficients supplyK{
      k.rippleStep, k.supplyVoltage, k.chargeCoef, k.loadCoef, _mm_setr_ps(0.0f, 0.97f, 0.916f, 0.0f), k.supplyPoles};
  const __m128 keepLanes01 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));

  for (int32_t i = 0; i < frames; ++i) {
    const float x = (in0[i] + in1[i]) * 0.5f;
    alignas(16) float input[4];
    store4(input, upsampler.push(x, k.interpolation));
    alignas(16) float returned[4] = {};
    if (reverbOn) store4(returned, returns.interpolate(k.interpolation));
    alignas(16) float produced[4];
    alignas(16) float sent[4];

    for (int j = 0; j < 4; ++j) {
      r0 = _mm_add_ps(r0, i0);
      r1 = _mm_add_ps(r1, i1);

      // The network, from the previous sub-sample's values.
      const float a1 = lane<0>(stage);
      const float a2 = lane<1>(stage);
      const float h = feedback - feedbackHigh;
      feedbackHigh += h * k.feedbackHigh;
      feedbackBand += (h - feedbackBand) * k.feedbackBand;
      const float m = a1 - midLow;
      midLow += m * k.midSplit;
      bassBand += (m - bassBand) * k.bassPole;
      const float b = mix - brightLow;
      brightLow += b * k.brightPole;
      const float t = a1 - trebleLow;
      trebleLow += t * k.trebleSplit;
      const float e = a2 - driveLow;
      driveLow += e * k.drivePole;
      volumeLow += (bright - volumeLow) * k.volumeLow;
      const float v = volumeLow;
      const float oldMix = mix;
      mix = t * lane<3>(r0) + bassBand * lane<1>(r1) + m * lane<1>(r0);
      bright = oldMix + b * lane<2>(r0);

      // The inverter's drive: the send and return, the light cell, the
      // negative feedback.
      float p = e;
      sent[3 - j] = e;
      p += returned[j];
      float target = 1.0f;
      float cellPole = k.cellOff;
      if (tremolo != kFenderTremoloOff) {
        if (tremolo == kFenderTremoloSettling) target = kFenderCellSettleTarget;
        if (tremolo == kFenderTremoloRunning) {
          phase += k.tremoloStep;
          if (phase > 1.0f) phase -= 1.0f;
          if (phase > 0.8f) {
            target = 1.0f - k.tremoloDepth;
            cellPole = k.cellOn;
          }
        }
        p *= cell;
      }
      p -= lane<0>(r1) * feedbackBand;

      // The four table stages.
      const __m128 stageIn = _mm_setr_ps(input[j], lane<3>(r1) * v, p, p);
      const __m128 coupled = _mm_sub_ps(stageIn, coupling);
      coupling = _mm_add_ps(coupling, _mm_mul_ps(coupled, load4(k.coupling)));
      const __m128 g = _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(_mm_mul_ps(coupled, supplyReciprocal), load4(k.stageScale)), load4(k.stageFraction)),
          cathode);
      const __m128 shaped = lookup4(g, load4(k.stageLower), load4(k.stageUpper), k.stageTables);
      stage = _mm_add_ps(stage, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(shaped, supply), stage), load4(k.plate)));
      cathode = _mm_add_ps(
          cathode, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(shaped, load4(k.cathodeScale)), cathode), load4(k.cathodePole)));

      // The power stage and the speaker-load bank.
      const __m128 inverter = _mm_and_ps(_mm_movehl_ps(stage, stage), keepLanes01);
      const __m128 tubes =
          powerStageCurrents(inverter, powerCoupling, power, screen * 0.14f, plateSupply, plateReciprocal, 0.0794f);
      const float push = lane<0>(tubes);
      const float pull = lane<1>(tubes);
      const float y = load.step(push - pull);
      feedback += (y - feedback) * k.feedbackSense;

      // The supply and the light cell.
      const __m128 nodes = supplyStep(ripple, reservoir, screen, chain, supplyK, push + pull);
      const __m128 reciprocals = supplyReciprocals(nodes);
      supply = _mm_shuffle_ps(nodes, nodes, _MM_SHUFFLE(1, 1, 2, 2));  // [N3, N3, N2, N2]
      supplyReciprocal = _mm_shuffle_ps(reciprocals, reciprocals, _MM_SHUFFLE(1, 1, 2, 2));
      plateSupply = _mm_shuffle_ps(nodes, nodes, _MM_SHUFFLE(0, 0, 0, 0));
      plateReciprocal = _mm_shuffle_ps(reciprocals, reciprocals, _MM_SHUFFLE(0, 0, 0, 0));
      cell += (target - cell) * cellPole;
      if (tremolo == kFenderTremoloSettling && cell > 1.0f) cell = 1.0f;

      produced[3 - j] = y * k.outputFactor;
    }

    const float amplified = decimator.push(produced, k.decimation);
    if (reverbOn) {
      float send = sends.push(sent, k.decimation);
      send = send > kFenderSendLimit ? kFenderSendLimit : send;
      send = send < -kFenderSendLimit ? -kFenderSendLimit : send;
      // A send that is not a number reaches the tank as 0.
      if (!(send == send)) send = 0.0f;
      returns.shift(spring(send));
    }
    const float fade = lane<0>(r0);
    const float result = x + (amplified - x) * fade;
    out0[i] = result;
    out1[i] = result;
  }

  store4(ramp.current, r0);
  store4(ramp.current + 4, r1);
  store4(s.history, upsampler.history);
  store4(s.returns, returns.history);
  decimator.store(s.outputs);
  sends.store(s.sends);
  store4(s.coupling, coupling);
  store4(s.stage, stage);
  store4(s.cathode, cathode);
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
  s.ripplePhase = ripple;
  s.feedback = feedback;
  s.feedbackHigh = feedbackHigh;
  s.feedbackBand = feedbackBand;
  s.midLow = midLow;
  s.bassBand = bassBand;
  s.brightLow = brightLow;
  s.trebleLow = trebleLow;
  s.driveLow = driveLow;
  s.volumeLow = volumeLow;
  s.mix = mix;
  s.bright = bright;
  s.tremoloPhase = phase;
  s.cell = cell;
}

}  // namespace VL::DSP
