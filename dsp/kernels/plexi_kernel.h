#pragma once

// The block loop of the two non-master-volume heads: OraPlexi ("Plex") and
// OraBassman ("Ravirire", which builds on it). One mono signal,
// (left + right) / 2, through a four-times oversampled circuit model,
// written to both outputs of its channel pair.
//
// Per host frame, inside the amplifier frame (amp_frame.h), four
// sub-samples in time order, each:
//   - the twelve ramp lanes move by their increments;
//   - the tone network from the previous sub-sample's feedback sense T and
//     plates P0 (input triode) and P1 (second triode): the feedback
//     high-pass t and its band tl (presence), the bass high-pass a and its
//     shape low-pass al, the treble high-pass b, and the volume node;
//     X = t r0 + tl r4 + a r1 + al r5 + b r3 drives the phase splitter,
//     Y1 the second triode:
//       "Plex": V the 8.18 Hz high-pass of P0 (one sub-sample late), c its
//       987.8 Hz low-pass, h = V - c, dl the 2960 Hz low-pass of c;
//       Y1 = V r6 + h r2 + dl r7;
//       "Ravirire": p the 8.18 Hz high-pass of P0, pl its 13.29 kHz
//       low-pass, ph = p - pl; Y1 = p r2 + pl r6 + ph r7;
//   - the four table lanes [input triode, second triode, splitter A,
//     splitter B]: coupling high-pass, supply scaling, the input triode's
//     cathode feedback, table, plate low-pass on the lane's supply;
//   - the push-pull power stage on the splitter plates' 55 Hz high-passes,
//     the screen node and the reservoir; it, the bank and the supply are
//     the steps the lead amplifier's loop takes too (amp_frame.h);
//   - the drive's slow high-pass (its pole 0 for "Plex": a plain copy), the
//     speaker-load bank, the feedback sense T;
//   - the supply: ripple, reservoir, choke and ladder (shares and poles per
//     model);
//   - the output: the bank's output times the output factor.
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

enum class PlexiVariant { Plexi, Bassman };

// What the loop reads and never changes. Vectors of four are per table
// lane unless said otherwise.
struct PlexiKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  alignas(16) float coupling[4] = {};
  alignas(16) float stageScale[4] = {};
  alignas(16) float stageFraction[4] = {};
  alignas(16) float stageLower[4] = {};
  alignas(16) float stageUpper[4] = {};
  alignas(16) float plate[4] = {};
  alignas(16) float cathodeScale[4] = {};  // table positions per unit of output (lane 0 only)
  alignas(16) float cathode[4] = {};       // cathode low-pass (lanes 1..3: 1)
  // First bank: "Plex" on [T, P1, P1, V]: feedback high-pass, bass
  // high-pass, treble high-pass, V's low-pass c; "Ravirire" on
  // [T, P1, P1, P0]: the same three high-passes and P0's 8.18 Hz high-pass.
  alignas(16) float bankA[4] = {};
  // Second bank: "Plex" on [t, a, c, P0]: feedback band, bass shape and
  // dark low-passes, V's 8.18 Hz high-pass; "Ravirire" on [t, a, p, 0]:
  // the two low-passes and p's 13.29 kHz low-pass.
  alignas(16) float bankB[4] = {};
  alignas(16) float powerScale[4] = {};
  alignas(16) float powerBias[4] = {};
  alignas(16) float powerFraction[4] = {};
  alignas(16) float powerLower[4] = {};
  alignas(16) float powerUpper[4] = {};
  alignas(16) float powerCoupling[4] = {};
  // Supply chain [choke c, N2, N3, N4]: coefficients and the share each
  // node takes of the one before it.
  alignas(16) float supplyPoles[4] = {};
  alignas(16) float supplyShare[4] = {};
  const float* stageTables[4] = {};
  const float* powerTable = nullptr;
  float screenWeight = 0.0f;  // the screen node's weight in the power drive
  float driveHigh = 0.0f;     // slow high-pass of the drive before the bank (0: none)
  float feedbackSense = 0.0f;
  float rippleStep = 0.0f;
  float supplyVoltage = 0.0f;
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;  // negative
  float outputFactor = 0.0f;
};

// What the loop changes.
struct PlexiKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  alignas(16) float coupling[4] = {};
  alignas(16) float stage[4] = {};  // plates P0..P3
  alignas(16) float cathode[4] = {};
  alignas(16) float bankA[4] = {};
  alignas(16) float bankB[4] = {};
  alignas(16) float powerCoupling[4] = {};
  alignas(16) float supply[4] = {};  // the lanes' supply nodes
  alignas(16) float supplyReciprocal[4] = {};
  alignas(16) float plateSupply[4] = {};  // the reservoir, for the power sides
  alignas(16) float plateReciprocal[4] = {};
  alignas(16) float supplyChain[4] = {};  // [c, N2, N3, N4]
  float screenNode = 0.0f;                // N1
  float reservoir = 0.0f;                 // Vr
  float feedback = 0.0f;                  // T
  float volumeNode = 0.0f;                // "Plex": V
  float driveDc = 0.0f;                   // "Ravirire": the drive's slow state
  float ripplePhase = 0.0f;
  SpeakerLoadBank bank;
};

template <PlexiVariant kVariant>
inline void processPlexiBlock(PlexiKernelState& s, const PlexiKernelCoefficients& k, ParameterRamp<12>& ramp,
                              const float* in0, const float* in1, float* out0, float* out1, int32_t frames) noexcept {
  using namespace amp_frame;
  constexpr bool kBassman = kVariant == PlexiVariant::Bassman;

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
  __m128 cathode = load4(s.cathode);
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
  float feedback = s.feedback;
  float volume = s.volumeNode;
  float dc = s.driveDc;
  float ripple = s.ripplePhase;

  SpeakerLoadSections load{load4(s.bank.b0), load4(s.bank.b1), load4(s.bank.b2), load4(s.bank.a1),
                           load4(s.bank.a2), load4(s.bank.s1), load4(s.bank.s2)};
  const PowerStageCoefficients power{k.powerCoupling, k.powerScale, k.powerBias, k.powerFraction,
                                     k.powerLower,    k.powerUpper, k.powerTable};
  const SupplyCoefficients supplyK{k.rippleStep, k.supplyVoltage,      k.chargeCoef,
                                   k.loadCoef,   load4(k.supplyShare), k.supplyPoles};
  const __m128 keepLanes01 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));

  for (int32_t i = 0; i < frames; ++i) {
    const float x = (in0[i] + in1[i]) * 0.5f;
    alignas(16) float input[4];
    store4(input, upsampler.push(x, k.interpolation));
    alignas(16) float produced[4];

    for (int j = 0; j < 4; ++j) {
      r0 = _mm_add_ps(r0, i0);
      r1 = _mm_add_ps(r1, i1);
      r2 = _mm_add_ps(r2, i2);

      // Tone network on the previous sub-sample's values; high-pass outputs
      // before their states move, low-pass outputs after.
      const float p0 = lane<0>(stage);
      const float p1 = lane<1>(stage);
      const __m128 inA = _mm_setr_ps(feedback, p1, p1, kBassman ? p0 : volume);
      const __m128 highA = _mm_sub_ps(inA, bankA);
      bankA = _mm_add_ps(bankA, _mm_mul_ps(highA, load4(k.bankA)));
      float y1;
      if constexpr (kBassman) {
        // [t, a, p, 0] through the low-passes; ph = p - pl before it moves.
        const __m128 inB = _mm_setr_ps(lane<0>(highA), lane<1>(highA), lane<3>(highA), 0.0f);
        const __m128 highB = _mm_sub_ps(inB, bankB);
        bankB = _mm_add_ps(bankB, _mm_mul_ps(highB, load4(k.bankB)));
        y1 = lane<3>(highA) * lane<2>(r0) + lane<2>(bankB) * lane<2>(r1) + lane<2>(highB) * lane<3>(r1);
      } else {
        // [t, a, c, P0]: low-passes in lanes 0-2, V's high-pass in lane 3;
        // h = V - c before c moved is lane 3 of the first bank's high-pass.
        const __m128 inB = _mm_setr_ps(lane<0>(highA), lane<1>(highA), lane<3>(bankA), p0);
        const __m128 highB = _mm_sub_ps(inB, bankB);
        bankB = _mm_add_ps(bankB, _mm_mul_ps(highB, load4(k.bankB)));
        y1 = volume * lane<2>(r1) + lane<3>(highA) * lane<2>(r0) + lane<2>(bankB) * lane<3>(r1);
        volume = lane<3>(highB);
      }
      const float drive = lane<0>(highA) * lane<0>(r0) + lane<0>(bankB) * lane<0>(r1) + lane<1>(highA) * lane<1>(r0) +
                          lane<1>(bankB) * lane<1>(r1) + lane<2>(highA) * lane<3>(r0);

      // The four table lanes.
      const __m128 stageIn = _mm_setr_ps(input[j], y1, drive, drive);
      const __m128 coupled = _mm_sub_ps(stageIn, coupling);
      coupling = _mm_add_ps(coupling, _mm_mul_ps(coupled, load4(k.coupling)));
      const __m128 g = _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(_mm_mul_ps(coupled, supplyReciprocal), load4(k.stageScale)), load4(k.stageFraction)),
          cathode);
      const __m128 shaped = lookup4(g, load4(k.stageLower), load4(k.stageUpper), k.stageTables);
      stage = _mm_add_ps(stage, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(shaped, supply), stage), load4(k.plate)));
      cathode = _mm_add_ps(
          cathode, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(shaped, load4(k.cathodeScale)), cathode), load4(k.cathode)));

      // Power stage on the splitter plates.
      const __m128 inverter = _mm_and_ps(_mm_movehl_ps(stage, stage), keepLanes01);
      const __m128 tubes =
          powerStageCurrents(inverter, powerCoupling, power, screen * k.screenWeight, plateSupply, plateReciprocal);
      const float push = lane<0>(tubes);
      const float pull = lane<1>(tubes);

      // Slow high-pass of the drive, the speaker-load bank, the feedback.
      const float e = (push - pull) - dc;
      dc += e * k.driveHigh;
      const float y = load.step(e);
      feedback += (y - feedback) * k.feedbackSense;

      // Supply: ripple, reservoir, then the chain from the previous values.
      const __m128 nodes = supplyStep(ripple, reservoir, screen, chain, supplyK, push + pull);  // [Vr, N2, N3, N4]
      const __m128 reciprocals = supplyReciprocals(nodes);
      if constexpr (kBassman) {
        supply = _mm_shuffle_ps(nodes, nodes, _MM_SHUFFLE(1, 1, 2, 2));  // [N3, N3, N2, N2]
        supplyReciprocal = _mm_shuffle_ps(reciprocals, reciprocals, _MM_SHUFFLE(1, 1, 2, 2));
      } else {
        supply = _mm_shuffle_ps(nodes, nodes, _MM_SHUFFLE(1, 1, 2, 3));  // [N4, N3, N2, N2]
        supplyReciprocal = _mm_shuffle_ps(reciprocals, reciprocals, _MM_SHUFFLE(1, 1, 2, 3));
      }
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
  store4(s.cathode, cathode);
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
  s.feedback = feedback;
  s.volumeNode = volume;
  s.driveDc = dc;
  s.ripplePhase = ripple;
}

}  // namespace VL::DSP
