#pragma once

// The block loop of the AC30 combo amplifier model (OraAC30, "VE Dor"): one
// mono signal, (left + right) / 2, through a four-times oversampled circuit
// model, written to both outputs of its channel pair.
//
// Per host frame: the mono sample enters a four-sample history; for each of
// four sub-samples (in time order, phases 1/4 .. 1 between the second- and
// third-newest input) the twelve ramp lanes move by their increments, the
// cubic interpolation gives the sub-sample's input, and the chain runs:
//   - four preamp stages side by side in the four lanes of one vector
//     (input triode, the brilliant channel's cathode follower, both sides of
//     the phase splitter), each on its predecessor's output of the previous
//     sub-sample (a pipeline): coupling high-pass, stage table with the
//     supply's scaling and cathode feedback, plate and cathode low-passes;
//   - the tone network (two banks of one-poles) and both channel volumes,
//     giving the next stage inputs;
//   - the push-pull power stage: splitter outputs with the tone cut,
//     coupling high-pass, cathode bias from the averaged current, the
//     tremolo on both grids, the power table scaled by the reservoir;
//   - the supply: rectifier reservoir with mains ripple, sag charge and
//     load, choke, two preamp nodes, and the output current less its slow
//     DC tracker;
//   - the speaker-load bank and the output factor.
// The four sub-sample outputs are decimated by the 16-tap cubic kernel, and
// the result is crossfaded with the undelayed mono input by the fade lane
// (ramp lane 11): out = x + fade (y - x).
//
// The oversampling, table lookups, supply reciprocals (exact divisions with
// a floor of kAmpMinimumSupply) and decimation are the amplifier frame's
// (amp_frame.h). Driven hard with a slow, sagging supply, the power tubes'
// current (the power curve continues linearly beyond its end) can pull the
// reservoir to zero and below for a while; the floor keeps the chain
// finite.
// States need no denormal guard: the host interface runs the audio thread
// with flush-to-zero and denormals-are-zero.
//
// State and coefficients only, and one inline loop: nothing here allocates,
// locks or throws. Input and output may be the same arrays.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// What the loop reads and never changes. Vectors of four are per preamp
// lane (0 input triode, 1 cathode follower, 2 and 3 the splitter sides)
// unless said otherwise.
struct AC30KernelCoefficients {
  // Interpolation weights by history tap: interpolation[4 p + j] weighs
  // history sample p (0 newest) for the sub-sample j in time order.
  alignas(16) float interpolation[16] = {};
  // Decimation weights: decimation[4 b + l] for lane l of the block of
  // four sub-sample outputs b blocks back (lane 0 the newest sub-sample).
  alignas(16) float decimation[16] = {};
  alignas(16) float coupling[4] = {};       // input coupling one-poles
  alignas(16) float stageScale[4] = {};     // table positions per input unit
  alignas(16) float stageFraction[4] = {};  // zero-input fraction
  alignas(16) float stageFeedback[4] = {};  // positions per unit of cathode state
  alignas(16) float stageLower[4] = {};     // -(zero-input index)
  alignas(16) float stageUpper[4] = {};     // last point - zero-input index
  alignas(16) float plate[4] = {};          // plate low-passes
  alignas(16) float cathode[4] = {};        // cathode low-passes (2, 3: the tone cut)
  // Tone network bank A (high-pass corners of the input triode, the bass
  // corner, the normal channel; lane 3 rests) and bank B (the bright
  // corner, the treble corner, the mid corner, a plain copy).
  alignas(16) float networkA[4] = {};
  alignas(16) float networkB[4] = {};
  alignas(16) float powerCoupling[4] = {};  // lanes 0, 1: push and pull
  // Averaged cathode current (lane 0) and output current (lane 2).
  alignas(16) float powerCurrent[4] = {};
  // Supply chain: choke, output DC tracker, preamp nodes 1 and 2.
  alignas(16) float supplyPoles[4] = {};
  // The power table for push and pull (lanes 0 and 1), with its bias
  // offset (scale x -7.3).
  alignas(16) float powerScale[4] = {};
  alignas(16) float powerBias[4] = {};
  alignas(16) float powerFraction[4] = {};
  alignas(16) float powerLower[4] = {};
  alignas(16) float powerUpper[4] = {};
  const float* stageTables[4] = {};  // value, slope pairs
  const float* powerTable = nullptr;
  float biasFactor = 0.0f;     // grid bias per unit of averaged cathode current
  float tremoloStep = 0.0f;    // tremolo phase per sub-sample
  float rippleStep = 0.0f;     // mains ripple phase per sub-sample
  float supplyVoltage = 0.0f;  // rectifier peak, volts
  float chargeCoef = 0.0f;     // reservoir charge per sub-sample
  float loadCoef = 0.0f;       // reservoir load per unit of current (negative)
  float outputFactor = 0.0f;   // after the speaker-load bank
};

// What the loop changes (and the setters that move the tremolo).
struct AC30KernelState {
  alignas(16) float history[4] = {};        // host-rate mono input, newest first
  alignas(16) float outputs[16] = {};       // sub-sample outputs: this frame's, then 3 earlier
  alignas(16) float stageInputs[4] = {};    // next-stage inputs (lane 0 unused)
  alignas(16) float coupling[4] = {};       // coupling low-pass states
  alignas(16) float plate[4] = {};          // plate outputs
  alignas(16) float cathode[4] = {};        // cathode states
  alignas(16) float networkA[4] = {};       // tone bank A states
  alignas(16) float networkB[4] = {};       // tone bank B states (lane 3: previous plate 0)
  alignas(16) float powerCoupling[4] = {};  // lanes 0, 1
  alignas(16) float powerCurrent[4] = {};   // averaged cathode current (0), output current (2)
  alignas(16) float supply[4] = {};         // per-stage supply voltage
  alignas(16) float supplyReciprocal[4] = {};
  // Choke current, output DC tracker, preamp nodes 1 and 2.
  alignas(16) float supplyChain[4] = {};
  float reservoir = 0.0f;  // N, the power stage's supply
  float reservoirReciprocal = 0.0f;
  float chokeNode = 0.0f;  // F, after the choke
  float ripplePhase = 0.0f;
  float tremoloPhase = 0.0f;
  float tremoloAmplitude = 0.0f;  // signed; flips every half period
  bool tremoloOn = false;
  SpeakerLoadBank bank;
};

// One block of `frames` host frames: the mono sum of in0 and in1 through the
// chain, the result to out0 and out1. The ramp's increments are added once
// per sub-sample; its per-block step is the model's.
inline void processAC30Block(AC30KernelState& s, const AC30KernelCoefficients& k, ParameterRamp<12>& ramp,
                             const float* in0, const float* in1, float* out0, float* out1, int32_t frames) noexcept {
  using namespace amp_frame;

  // Ramp lanes 0-3 (tone cut), 4-7 (channel gains, treble weight), 8-11
  // (bright weight, treble cube, bass weight, fade).
  __m128 r0 = load4(ramp.current);
  __m128 r1 = load4(ramp.current + 4);
  __m128 r2 = load4(ramp.current + 8);
  const __m128 i0 = load4(ramp.increment);
  const __m128 i1 = load4(ramp.increment + 4);
  const __m128 i2 = load4(ramp.increment + 8);

  Upsampler upsampler{load4(s.history)};
  Decimator decimator;
  decimator.load(s.outputs);
  __m128 next = load4(s.stageInputs);
  __m128 coupling = load4(s.coupling);
  __m128 plate = load4(s.plate);
  __m128 cathode = load4(s.cathode);
  __m128 bankA = load4(s.networkA);
  __m128 bankB = load4(s.networkB);
  __m128 powerCoupling = load4(s.powerCoupling);
  __m128 current = load4(s.powerCurrent);
  __m128 supply = load4(s.supply);
  __m128 supplyReciprocal = load4(s.supplyReciprocal);
  __m128 chain = load4(s.supplyChain);
  __m128 loadS1 = load4(s.bank.s1);
  __m128 loadS2 = load4(s.bank.s2);
  float reservoir = s.reservoir;
  float reservoirReciprocal = s.reservoirReciprocal;
  float chokeNode = s.chokeNode;
  float ripple = s.ripplePhase;
  float tremoloPhase = s.tremoloPhase;
  float tremoloAmplitude = s.tremoloAmplitude;
  const bool tremoloOn = s.tremoloOn;

  const __m128 chokeDamping = _mm_setr_ps(0.84f, 1.0f, 1.0f, 1.0f);
  const __m128 lb0 = load4(s.bank.b0);
  const __m128 lb1 = load4(s.bank.b1);
  const __m128 lb2 = load4(s.bank.b2);
  const __m128 la1 = load4(s.bank.a1);
  const __m128 la2 = load4(s.bank.a2);

  for (int32_t i = 0; i < frames; ++i) {
    const float x = (in0[i] + in1[i]) * 0.5f;
    const __m128 upsampled = upsampler.push(x, k.interpolation);
    alignas(16) float input[4];
    store4(input, upsampled);
    alignas(16) float produced[4];

    for (int j = 0; j < 4; ++j) {
      r0 = _mm_add_ps(r0, i0);
      r1 = _mm_add_ps(r1, i1);
      r2 = _mm_add_ps(r2, i2);

      // Preamp stages: lane 0 takes the new input, the others their
      // predecessors' outputs of the previous sub-sample.
      const __m128 stageIn = _mm_move_ss(next, _mm_set_ss(input[j]));
      const __m128 high = _mm_sub_ps(stageIn, coupling);
      coupling = _mm_add_ps(coupling, _mm_mul_ps(load4(k.coupling), high));
      const __m128 position = _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(_mm_mul_ps(high, supplyReciprocal), load4(k.stageScale)), load4(k.stageFraction)),
          _mm_mul_ps(cathode, load4(k.stageFeedback)));
      const __m128 shaped = lookup4(position, load4(k.stageLower), load4(k.stageUpper), k.stageTables);
      plate = _mm_add_ps(plate, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(shaped, supply), plate), load4(k.plate)));
      // Cathodes follow the table outputs of stages 0 and 1 and the plates
      // of the splitter (the tone cut's low-pass).
      const __m128 cathodeIn = _mm_shuffle_ps(shaped, plate, _MM_SHUFFLE(3, 2, 1, 0));
      cathode = _mm_add_ps(cathode, _mm_mul_ps(_mm_sub_ps(cathodeIn, cathode), load4(k.cathode)));

      // Tone network: W = [p0, p1, previous p0, -] - bank A, then
      // X = [W0, W1, W1, p0] - bank B.
      const __m128 w = _mm_sub_ps(_mm_shuffle_ps(plate, bankB, _MM_SHUFFLE(3, 3, 1, 0)), bankA);
      bankA = _mm_add_ps(bankA, _mm_mul_ps(w, load4(k.networkA)));
      const __m128 w1p0 = _mm_shuffle_ps(w, plate, _MM_SHUFFLE(0, 0, 1, 1));  // [W1, W1, p0, p0]
      const __m128 xv = _mm_sub_ps(_mm_shuffle_ps(w, w1p0, _MM_SHUFFLE(2, 0, 1, 0)), bankB);
      bankB = _mm_add_ps(bankB, _mm_mul_ps(xv, load4(k.networkB)));
      // Mix = [X0, X1, V2, V2] x lanes 8-11 + W x lanes 4-7: the brilliant
      // channel in lane 0, the tone stack in 1 and 2 with the normal
      // channel in 2.
      const __m128 mix =
          _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(xv, bankB, _MM_SHUFFLE(2, 2, 1, 0)), r2), _mm_mul_ps(w, r1));
      const __m128 sums = _mm_add_ps(mix, _mm_shuffle_ps(mix, mix, _MM_SHUFFLE(3, 3, 2, 1)));
      next = _mm_shuffle_ps(mix, sums, _MM_SHUFFLE(1, 1, 0, 0));  // [Mix0, Mix0, Mix1 + Mix2, same]

      // Phase splitter outputs with the tone cut: [a, b] = [p2, p3] x
      // lanes 0, 1 + their low-passes x lanes 2, 3.
      const __m128 splitter = _mm_mul_ps(_mm_shuffle_ps(plate, cathode, _MM_SHUFFLE(3, 2, 3, 2)), r0);
      const __m128 drive = _mm_add_ps(splitter, _mm_movehl_ps(splitter, splitter));
      __m128 grid = _mm_sub_ps(drive, powerCoupling);
      powerCoupling = _mm_add_ps(powerCoupling, _mm_mul_ps(load4(k.powerCoupling), grid));
      // Cathode bias from the averaged current before this sub-sample's.
      grid = _mm_sub_ps(grid, _mm_set1_ps(_mm_cvtss_f32(current) * k.biasFactor));
      if (tremoloOn) {
        tremoloPhase += k.tremoloStep;
        if (tremoloPhase > 1.0f) {
          tremoloPhase -= 2.0f;
          tremoloAmplitude = -tremoloAmplitude;
        }
        grid = _mm_add_ps(grid, _mm_set1_ps((1.0f - tremoloPhase * tremoloPhase) * tremoloAmplitude));
      }

      // Power tubes: ((grid + 0.056 F) x scale + bias) / N + fraction.
      const __m128 powerPosition = _mm_add_ps(
          _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(grid, _mm_set1_ps(0.056f * chokeNode)), load4(k.powerScale)),
                                load4(k.powerBias)),
                     _mm_set1_ps(reservoirReciprocal)),
          load4(k.powerFraction));
      const __m128 tubes = _mm_mul_ps(lookup2(powerPosition, load4(k.powerLower), load4(k.powerUpper), k.powerTable),
                                      _mm_set1_ps(reservoir));
      const float push = _mm_cvtss_f32(tubes);
      const float pull = _mm_cvtss_f32(_mm_shuffle_ps(tubes, tubes, _MM_SHUFFLE(1, 1, 1, 1)));
      const float total = push + pull;
      const float difference = push - pull;
      current = _mm_add_ps(current, _mm_mul_ps(_mm_sub_ps(_mm_setr_ps(total, total, difference, difference), current),
                                               load4(k.powerCurrent)));

      // Supply: ripple, reservoir, then the chain.
      ripple += k.rippleStep;
      if (ripple >= 1.0f) ripple -= 2.0f;
      const float rectified = k.supplyVoltage * (1.0f - ripple * ripple) - reservoir;
      reservoir = reservoir + k.loadCoef * total + k.chargeCoef * (rectified > 0.0f ? rectified : 0.0f);
      const float outputCurrent = _mm_cvtss_f32(_mm_movehl_ps(current, current));
      const float node1 = _mm_cvtss_f32(_mm_movehl_ps(chain, chain));
      const __m128 y = _mm_sub_ps(_mm_setr_ps(reservoir, outputCurrent, 0.96f * chokeNode, 0.91f * node1),
                                  _mm_add_ps(_mm_mul_ps(chain, chokeDamping), _mm_set_ss(chokeNode)));
      chain = _mm_add_ps(chain, _mm_mul_ps(load4(k.supplyPoles), y));
      chokeNode += k.supplyPoles[0] * _mm_cvtss_f32(chain);
      const float q = _mm_cvtss_f32(_mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));

      // Supplies of the next sub-sample: [node 1, node 2, F, F] for the
      // preamp lanes and N for the power stage.
      const __m128 divisors = _mm_movelh_ps(_mm_movehl_ps(chain, chain), _mm_setr_ps(chokeNode, reservoir, 0.0f, 0.0f));
      const __m128 reciprocals = supplyReciprocals(divisors);  // of [n1, n2, F, N]
      supply = _mm_shuffle_ps(divisors, divisors, _MM_SHUFFLE(2, 2, 1, 0));
      supplyReciprocal = _mm_shuffle_ps(reciprocals, reciprocals, _MM_SHUFFLE(2, 2, 1, 0));
      reservoirReciprocal = _mm_cvtss_f32(_mm_shuffle_ps(reciprocals, reciprocals, _MM_SHUFFLE(3, 3, 3, 3)));

      // Speaker-load bank on the output signal.
      const __m128 qv = _mm_set1_ps(q);
      const __m128 yl = _mm_add_ps(_mm_mul_ps(lb0, qv), loadS1);
      loadS1 = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(lb1, qv), _mm_mul_ps(la1, yl)), loadS2);
      loadS2 = _mm_sub_ps(_mm_mul_ps(lb2, qv), _mm_mul_ps(la2, yl));
      // Lane 0 of the sub-sample vector is the newest.
      produced[3 - j] = k.outputFactor * sum4(yl);
    }

    // Decimation over this frame's four sub-samples and three earlier
    // frames' four.
    const float amplified = decimator.push(produced, k.decimation);
    const float fade = _mm_cvtss_f32(_mm_shuffle_ps(r2, r2, _MM_SHUFFLE(3, 3, 3, 3)));
    const float result = x + fade * (amplified - x);
    out0[i] = result;
    out1[i] = result;
  }

  store4(ramp.current, r0);
  store4(ramp.current + 4, r1);
  store4(ramp.current + 8, r2);
  store4(s.history, upsampler.history);
  decimator.store(s.outputs);
  store4(s.stageInputs, next);
  store4(s.coupling, coupling);
  store4(s.plate, plate);
  store4(s.cathode, cathode);
  store4(s.networkA, bankA);
  store4(s.networkB, bankB);
  store4(s.powerCoupling, powerCoupling);
  store4(s.powerCurrent, current);
  store4(s.supply, supply);
  store4(s.supplyReciprocal, supplyReciprocal);
  store4(s.supplyChain, chain);
  store4(s.bank.s1, loadS1);
  store4(s.bank.s2, loadS2);
  s.reservoir = reservoir;
  s.reservoirReciprocal = reservoirReciprocal;
  s.chokeNode = chokeNode;
  s.ripplePhase = ripple;
  s.tremoloPhase = tremoloPhase;
  s.tremoloAmplitude = tremoloAmplitude;
}

}  // namespace VL::DSP
