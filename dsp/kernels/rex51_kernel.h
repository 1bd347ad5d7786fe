#pragma once

// The block loop of the two-channel high-gain head ("Rex 51"): one mono
// signal, (left + right) / 2, through a four-times oversampled circuit
// model, written to both outputs of its channel pair. Both channels run all
// the time; the channel switch crossfades their third stages' outputs
// (ramp lanes 14 and 15).
//
// Per host frame, inside the amplifier frame (amp_frame.h), four
// sub-samples in time order, each (values from the previous sub-sample are
// marked "previous"):
//   1. the 28 ramp lanes move by their increments;
//   2. u = the interpolated input x lane 1 (the input level);
//   3. the double filters: F1 (lead pre-gain network) on the previous
//      stage-1 output, F2 (tone stack) on the previous stage-6 output, F3
//      (presence and resonance) on the previous power-stage output, F4
//      (fixed output section) on the previous shelf-3 output;
//   4. one-poles: stage 1's cathode low-pass (lane 2), the high-pass g of
//      stage 1's output (lane 3), the rhythm stage 2's cathode low-pass,
//      the low-pass of stage 4's output;
//   5. four shelves on (previous shelf 2, previous shelf 2, g, f2) with
//      coefficients lanes 4..7 and gains lanes 8..11;
//   6. network bank 1 on (u, u, previous lead stage 2, previous rhythm
//      stage 2);
//   7. table group 1: stage 1, stage 8, the lead and the rhythm third
//      stage, with plate low-passes (the third stages weighted by the
//      channel mixes, lanes 14 and 15), high-passes and bright gains;
//   8. network bank 2 on (both third stages, stage 4's low-pass, stage 8 +
//      f3 twice);
//   9. table group 2: stage 4;
//  10. table group 3: the lead stage 2 (from F1), stage 5 and both splitter
//      sides, with their low-passes (the rhythm path's lane 9);
//  11. network bank 3 on (the rhythm path x lane 24, stage 5, the splitter
//      sides);
//  12. table group 4: the rhythm stage 2, stage 6 and both power valves on
//      the screen node with their bias;
//  13. the push-pull difference through the output level (kept for F3),
//      times the output scale: the sub-sample's output;
//  14. the supply: mains ripple, rectifier charge and load, four one-pole
//      nodes with exact reciprocals (floor 1 mV).
// The four outputs are decimated and crossfaded with the undelayed mono
// input by lane 25.
//
// State and coefficients only, and one inline loop: nothing here
// allocates, locks or throws. Input and output may be the same arrays.

#include <cmath>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/high_gain_parts.h"

namespace VL::DSP {

// One group of four table stages.
using Rex51TableGroup = amp_frame::StageTableGroup;

// What the loop reads and never changes.
struct Rex51KernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  Rex51TableGroup w1, w2, w3, w4;
  NetworkBank n1, n2, n3;
  // The power valves' input offsets (lanes 2 and 3; 0 for lanes 0, 1).
  alignas(16) float bias[4] = {};
  // Fixed one-poles and gains (rex51FixedCoefficients).
  float rhythmStage2Cathode = 0.0f;
  float stage4Low = 0.0f;
  float stage8Plate = 0.0f;
  float stage3Plate = 0.0f;
  float leadHighPass = 0.0f;
  float rhythmHighPass = 0.0f;
  float leadHighGain = 0.0f;
  float rhythmHighGain = 0.0f;
  float stage5Low = 0.0f;
  float splitter1Low = 0.0f;
  float splitter2Low = 0.0f;
  // Supply.
  alignas(16) float response[4] = {};
  float rippleStep = 0.0f;
  float supplyVolts = 0.0f;
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;
  float outputLevel = 0.0f;
  float outputScale = 0.0f;
  float plateFactor = 0.0f;
  float powerReciprocal = 0.0f;
};

// What the loop changes.
struct Rex51KernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  // The circuit filters keep their coefficients with their histories;
  // a reset clears only the histories.
  CrossfadedIir4 f1, f2, f3;
  DoubleFilterSet f4;
  NetworkState n1, n2, n3;
  alignas(16) float shelf[4] = {};     // shelf low-pass states
  alignas(16) float plate[4] = {};     // group 1 plate low-passes
  alignas(16) float highPass[4] = {};  // group 1 high-pass states
  alignas(16) float low3[4] = {};      // group 3 low-passes
  // Supply nodes Na..Nd and their reciprocals.
  alignas(16) float nodes[4] = {};
  alignas(16) float reciprocals[4] = {};
  float rectifier = 0.0f;  // Vr
  float ripplePhase = 0.0f;
  // Values handed from one sub-sample to the next.
  float stage1Out = 0.0f;          // group 1 lane 0 output
  float stage1Cathode = 0.0f;      // its cathode drive
  float stage8Cathode = 0.0f;      // group 1 lane 1 cathode drive
  float cathodeLow = 0.0f;         // c0
  float inputHighPass = 0.0f;      // the state of g's high-pass
  float rhythm2Cathode = 0.0f;     // group 4 lane 0 cathode drive
  float rhythm2CathodeLow = 0.0f;  // c4
  float stage4Out = 0.0f;
  float stage4Low = 0.0f;   // e
  float lead2Out = 0.0f;    // group 3 lane 0 output
  float rhythm2Out = 0.0f;  // group 4 lane 0 output
  float stage6Out = 0.0f;   // group 4 lane 1 output
  float shelf2Out = 0.0f;
  float shelf3Out = 0.0f;
  float powerOut = 0.0f;  // Y
};

// One block of `frames` host frames: the mono sum of in0 and in1 through
// the chain, the result to out0 and out1. The ramp's increments are added
// once per sub-sample; its per-block step is the model's.
inline void processRex51Block(Rex51KernelState& s, const Rex51KernelCoefficients& k, ParameterRamp<28>& ramp,
                              const float* in0, const float* in1, float* out0, float* out1, int32_t frames) noexcept {
  using namespace amp_frame;
  const float* r = ramp.current;
  const __m128 minimum = _mm_set1_ps(kAmpMinimumSupply);
  runOversampledFrames(
      s.history, s.outputs, k.interpolation, k.decimation, r + 25, in0, in1, out0, out1, frames, [&](float in) {
        ramp.addIncrements();
        const float Na = s.nodes[0], Nb = s.nodes[1], Nc = s.nodes[2], Nd = s.nodes[3];
        const float Mb = s.reciprocals[1], Mc = s.reciprocals[2], Md = s.reciprocals[3];
        const float u = in * r[1];

        // Double filters on the previous sub-sample's values.
        const float f1 = s.f1.process(s.stage1Out);
        const float f2 = s.f2.process(s.stage6Out);
        const float f3 = s.f3.process(s.powerOut);
        const float f4 = float(s.f4.step(double(s.shelf3Out)));

        // One-poles.
        s.cathodeLow += r[2] * (s.stage1Cathode - s.cathodeLow);
        const float g = s.stage1Out - s.inputHighPass;
        s.inputHighPass += r[3] * g;
        s.rhythm2CathodeLow += k.rhythmStage2Cathode * (s.rhythm2Cathode - s.rhythm2CathodeLow);
        s.stage4Low += k.stage4Low * (s.stage4Out - s.stage4Low);

        // Shelves on (shelf 2, shelf 2, g, f2).
        const float shelfIn[4] = {s.shelf2Out, s.shelf2Out, g, f2};
        float shelfOut[4];
        for (int l = 0; l < 4; ++l) {
          s.shelf[l] += (shelfIn[l] - s.shelf[l]) * r[4 + l];
          shelfOut[l] = shelfIn[l] + s.shelf[l] * r[8 + l];
        }
        s.shelf2Out = shelfOut[2];
        s.shelf3Out = shelfOut[3];

        // Network bank 1.
        alignas(16) float y1[4];
        store4(y1, stepNetworkBank(k.n1, s.n1, _mm_setr_ps(u, u, s.lead2Out, s.rhythm2Out)));

        // Table group 1: stage 1, stage 8, lead and rhythm third stages.
        alignas(16) float v1[4];
        {
          const __m128 in = _mm_setr_ps(y1[0] * 1.2679144f * Md, f4 * Mc, y1[2] * 4.4774418f * Md, y1[3] * 18.6f * Md);
          const __m128 extra = _mm_setr_ps(s.cathodeLow, s.stage8Cathode, 0.0f, 0.0f);
          const __m128 position =
              _mm_add_ps(_mm_add_ps(_mm_mul_ps(in, load4(k.w1.scale)), load4(k.w1.fraction)), extra);
          store4(v1, lookupGroup(k.w1, position));
        }
        s.stage1Cathode = k.w1.cathode[0] * v1[0];
        s.stage8Cathode = k.w1.cathode[1] * v1[1];
        s.plate[0] += (v1[0] * Nd - s.plate[0]) * r[12];
        s.plate[1] += (v1[1] * Nc - s.plate[1]) * k.stage8Plate;
        s.plate[2] += (v1[2] * Nd * r[14] - s.plate[2]) * k.stage3Plate;
        s.plate[3] += (v1[3] * Nd * r[15] - s.plate[3]) * k.stage3Plate;
        const float hpCoef[4] = {r[18], r[19], k.leadHighPass, k.rhythmHighPass};
        const float hpGain[4] = {r[22], r[23], k.leadHighGain, k.rhythmHighGain};
        float o[4];
        for (int l = 0; l < 4; ++l) {
          const float h = s.plate[l] - s.highPass[l];
          s.highPass[l] += hpCoef[l] * h;
          o[l] = s.plate[l] + hpGain[l] * h;
        }
        s.stage1Out = o[0];

        // Network bank 2 and stage 4.
        alignas(16) float z[4];
        store4(z, stepNetworkBank(k.n2, s.n2, _mm_setr_ps(o[2] + o[3], s.stage4Low, o[1] + f3, o[1] + f3)));
        {
          // One lane: clamped before truncation (a NaN position reads the
          // first point).
          const float p = z[0] * 1.2589254f * Mc * k.w2.scale[0] + k.w2.fraction[0];
          const float c = std::fmin(std::fmax(p, k.w2.lower[0]), k.w2.upper[0]);
          const int32_t idx = int32_t(c - k.w2.lower[0]);
          const float* t = k.w2.tables[0];
          s.stage4Out = (t[2 * idx] + t[2 * idx + 1] * (p - (float(idx) + k.w2.lower[0]))) * Nc;
        }

        // Table group 3: the lead stage 2, stage 5, the splitter sides.
        alignas(16) float v3[4];
        {
          const __m128 in = _mm_setr_ps(Md * f1 * 2.5907648f, Mc * z[1], Mb * z[2] * 0.63095737f, Mb * z[3]);
          store4(v3, lookupGroup(k.w3, _mm_add_ps(_mm_mul_ps(in, load4(k.w3.scale)), load4(k.w3.fraction))));
        }
        s.lead2Out = v3[0] * Nd;
        s.low3[0] += r[9] * (shelfOut[0] - s.low3[0]);
        s.low3[1] += (v3[1] * Nc - s.low3[1]) * k.stage5Low;
        s.low3[2] += (v3[2] * Nb - s.low3[2]) * k.splitter1Low;
        s.low3[3] += (v3[3] * Nb - s.low3[3]) * k.splitter2Low;

        // Network bank 3.
        alignas(16) float m[4];
        store4(m, stepNetworkBank(k.n3, s.n3, _mm_setr_ps(s.low3[0] * r[24], s.low3[1], s.low3[2], s.low3[3])));

        // Table group 4: the rhythm stage 2, stage 6, the power valves.
        alignas(16) float v4[4];
        {
          const __m128 k1 = _mm_setr_ps(0.0f, 0.0f, 0.14f, 0.14f);
          const __m128 k2 = _mm_setr_ps(0.0f, 0.13462321f, 0.0f, 0.0f);
          const __m128 k3 = _mm_setr_ps(0.9567833f, 1.4125376f, 0.95f, 0.95f);
          const __m128 reciprocal = _mm_setr_ps(Md, Mc, k.powerReciprocal, k.powerReciprocal);
          __m128 drive =
              _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(Na), k1), _mm_mul_ps(_mm_set1_ps(s.stage6Out), k2)),
                         _mm_mul_ps(load4(m), k3));
          drive = _mm_add_ps(_mm_mul_ps(drive, load4(k.w4.scale)), load4(k.bias));
          __m128 position = _mm_add_ps(_mm_mul_ps(drive, reciprocal), load4(k.w4.fraction));
          position = _mm_add_ss(position, _mm_set_ss(s.rhythm2CathodeLow));
          store4(v4, lookupGroup(k.w4, position));
        }
        s.rhythm2Cathode = k.w4.cathode[0] * v4[0];
        s.rhythm2Out = v4[0] * Nd;
        s.stage6Out = v4[1] * Nc;
        const float I2 = k.plateFactor * v4[2];
        const float I3 = k.plateFactor * v4[3];

        // The push-pull difference: the output and F3's input.
        s.powerOut = (I3 - I2) * k.outputLevel;

        // Supply.
        rippleAndReservoir(s.ripplePhase, s.rectifier, k.rippleStep, k.supplyVolts, k.chargeCoef, k.loadCoef, I2 + I3);
        const __m128 previous = load4(s.nodes);
        const __m128 feed = _mm_mul_ps(_mm_setr_ps(s.rectifier, Na, Nb, Nc), _mm_setr_ps(0.99f, 0.93f, 0.71f, 0.95f));
        const __m128 nodes = _mm_add_ps(previous, _mm_mul_ps(_mm_sub_ps(feed, previous), load4(k.response)));
        store4(s.nodes, nodes);
        store4(s.reciprocals, _mm_div_ps(_mm_set1_ps(1.0f), awayFromZero(nodes, minimum)));
        return s.powerOut * k.outputScale;
      });
}

}  // namespace VL::DSP
