#pragma once

// The block loop of the hot-rod head ("Zez Iroz+"): one mono signal,
// (left + right) / 2, through a four-times oversampled circuit model,
// written to both outputs of its channel pair. Both channels run all the
// time; the channel switch crossfades the paths that feed the first
// network bank's lanes 2 and 3 (ramp lanes 22 and 23).
//
// Per host frame, inside the amplifier frame (amp_frame.h), four
// sub-samples in time order, each (values from the previous sub-sample are
// marked "previous"):
//   1. the 24 ramp lanes move by their increments; u = the interpolated
//      input;
//   2. FA (tone stack) on the previous table-group-2 lane-0 plate x
//      0.7345139 gives yA;
//   3. one-poles: stage 1's cathode low-pass c0, the low-pass l1 (lane 0)
//      of the previous shelf output, the high-pass h of the previous
//      feedback signal;
//   4. four shelves (coefficients lanes 8..11, gains 12..15): on yA (its
//      high part a0), l1 (a1), h (the shelf output) and the previous
//      stage-5 cathode drive (a3);
//   5. network bank A on (u, yA + l1 + a0 + a1, the previous stage-4
//      plate, the previous R2 output), each lane times its level (lanes
//      20..23: 0.88, 1, the overdrive and the normal path);
//   6. table group 1: stage 1 (with c0) and stage 5 (with a3 and its
//      previous cathode drive) on the first stages' and the splitter's
//      nodes; their new cathode drives;
//   7. high-passes on stage 1's plate (its low-pass, note 150, is the next
//      step's lane-2 input), the previous low-pass (lane 6, shelf lane 18:
//      o2) and the previous stage-2 plate (lane 7, shelf lane 19: o3);
//   8. R1 on stage 5's plate; R2 on o3 (the next step's bank-A lane-3
//      input);
//   9. FB (overdrive gain network) on o2 gives yB;
//  10. table group 2: stage 7 (R1), stage 3 (yB), both splitter sides
//      (bank A lane 1), with their plate low-passes;
//  11. network bank B on (o2 behind the normal channel's potentiometer,
//      lane 1; the stage-3 plate x 0.4216965; the splitter plates);
//  12. table group 3: stage 2, stage 4 (x 259.78931) and both power valves
//      on the screen node with their bias and fixed reciprocal, with their
//      plate low-passes (the valves' x the fixed plate factor);
//  13. the push-pull difference through the no-load speaker level: its
//      result times lane 17 is the feedback signal, times the output scale
//      the sub-sample's output;
//  14. the supply (amp_frame::hotRodSupplyStep) with the valves' currents.
// The four outputs are decimated and crossfaded with the undelayed mono
// input by lane 4.
//
// State and coefficients only, and one inline loop: nothing here
// allocates, locks or throws. Input and output may be the same arrays.

#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/high_gain_parts.h"

namespace VL::DSP {

// What the loop reads and never changes.
struct HotRodKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  amp_frame::StageTableGroup w1, w2, w3;
  NetworkBank n1;        // bank A
  NetworkBank n2;        // bank B, lanes 1..3
  PotNetworkLane n2Pot;  // bank B, lane 0
  // Input offsets of table group 3 (lanes 2 and 3: the power valves').
  alignas(16) float bias[4] = {};
  alignas(16) float plate2[4] = {};
  alignas(16) float plate3[4] = {};
  float cathodeLow = 0.0f;
  float feedbackHighPass = 0.0f;
  float stage1Low = 0.0f;
  float r1[4] = {};  // c0..c3
  float r2[5] = {};  // d0..d4
  amp_frame::HotRodSupplyCoefficients supply;
  float outputLevel = 0.0f;
  float outputScale = 0.0f;
  float plateFactor = 0.0f;
  float powerReciprocal = 0.0f;
};

// What the loop changes.
struct HotRodKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  // The circuit filters keep their coefficients with their histories; a
  // reset clears only the histories.
  CrossfadedIir4 fa, fb;
  NetworkState n1, n2;
  PotNetworkState n2Pot;
  amp_frame::HotRodSupplyState supply;
  alignas(16) float plate2[4] = {};
  alignas(16) float plate3[4] = {};
  float shelf[4] = {};  // m0..m3
  float highPass[4] = {};
  float cathodeLow = 0.0f;   // c0
  float low1 = 0.0f;         // l1
  float feedbackLow = 0.0f;  // l2
  float shelfOut = 0.0f;
  float feedback = 0.0f;
  float stage1Cathode = 0.0f;
  float stage5Cathode = 0.0f;
  float r1x = 0.0f, r1y = 0.0f;
  float r2x1 = 0.0f, r2x2 = 0.0f, r2y1 = 0.0f, r2y2 = 0.0f;
};

// One block of `frames` host frames: the mono sum of in0 and in1 through
// the chain, the result to out0 and out1. The ramp's increments are added
// once per sub-sample; its per-block step is the model's.
inline void processHotRodBlock(HotRodKernelState& s, const HotRodKernelCoefficients& k, ParameterRamp<24>& ramp,
                               const float* in0, const float* in1, float* out0, float* out1, int32_t frames) noexcept {
  using namespace amp_frame;
  const float* r = ramp.current;
  runOversampledFrames(
      s.history, s.outputs, k.interpolation, k.decimation, r + 4, in0, in1, out0, out1, frames, [&](float in) {
        ramp.addIncrements();
        const float N2 = s.supply.nodes[1], N3 = s.supply.nodes[2], N4 = s.supply.nodes[3];
        const float M2 = s.supply.reciprocals[1], M3 = s.supply.reciprocals[2], M4 = s.supply.reciprocals[3];
        const float screen = s.supply.screen;

        // 2, 3: the tone stack and the one-poles on previous values.
        const float yA = s.fa.process(s.plate2[0] * 0.7345139f);
        s.cathodeLow += k.cathodeLow * (s.stage1Cathode - s.cathodeLow);
        s.low1 += r[0] * (s.shelfOut - s.low1);
        const float h = s.feedback - s.feedbackLow;
        s.feedbackLow += k.feedbackHighPass * h;

        // 4: the shelves.
        const float m0 = s.shelf[0];
        s.shelf[0] += (yA - m0) * r[8];
        const float a0 = (yA - m0) * r[12];
        s.shelf[1] += (s.low1 - s.shelf[1]) * r[9];
        const float a1 = s.shelf[1] * r[13];
        s.shelf[2] += (h - s.shelf[2]) * r[10];
        s.shelfOut = s.shelf[2] * r[14] + h;
        s.shelf[3] += (s.stage5Cathode - s.shelf[3]) * r[11];
        const float a3 = s.shelf[3] * r[15];

        // 5: bank A with the lanes' levels.
        alignas(16) float g[4];
        store4(g, _mm_mul_ps(stepNetworkBank(k.n1, s.n1, _mm_setr_ps(in, yA + s.low1 + a0 + a1, s.plate3[1], s.r2y1)),
                             load4(r + 20)));

        // 6: table group 1 (stages 1 and 5; lanes 2 and 3 empty).
        alignas(16) float v1[4];
        {
          const __m128 in = _mm_setr_ps(g[0] * M3, (g[2] + g[3]) * M2, 0.0f, 0.0f);
          const __m128 extra = _mm_setr_ps(s.cathodeLow, a3 + s.stage5Cathode, 0.0f, 0.0f);
          store4(v1, lookupGroup(
                         k.w1, _mm_add_ps(_mm_add_ps(_mm_mul_ps(in, load4(k.w1.scale)), load4(k.w1.fraction)), extra)));
        }
        s.stage1Cathode = v1[0] * k.w1.cathode[0];
        s.stage5Cathode = v1[1] * k.w1.cathode[1];

        // 7: the high-passes; lane 2 takes the low-pass state before this
        // step moves it.
        const float in2 = s.highPass[0];
        const float h0 = v1[0] * N3 - s.highPass[0];
        s.highPass[0] += k.stage1Low * h0;
        const float h2 = in2 - s.highPass[2];
        s.highPass[2] += r[6] * h2;
        const float o2 = in2 + h2 * r[18];
        const float in3 = s.plate3[0];
        const float h3 = in3 - s.highPass[3];
        s.highPass[3] += r[7] * h3;
        const float o3 = in3 + h3 * r[19];

        // 8: the recursive sections.
        const float x1 = v1[1] * N2;
        const float r1 = k.r1[0] * x1 + k.r1[1] * s.r1x + (k.r1[2] + k.r1[3]) * s.r1y;
        s.r1x = x1;
        s.r1y = r1;
        const float r2 = k.r2[0] * o3 + k.r2[1] * s.r2x1 + k.r2[2] * s.r2y1 + k.r2[3] * s.r2x2 + k.r2[4] * s.r2y2;
        s.r2x2 = s.r2x1;
        s.r2x1 = o3;
        s.r2y2 = s.r2y1;
        s.r2y1 = r2;

        // 9: the overdrive gain network.
        const float yB = s.fb.process(o2);

        // 10: table group 2 (stage 7, stage 3, the splitter sides).
        {
          const __m128 in = _mm_setr_ps(r1 * M2, yB * M4, g[1] * M2, g[1] * M2);
          alignas(16) float v2[4];
          store4(v2, lookupGroup(k.w2, _mm_add_ps(_mm_mul_ps(in, load4(k.w2.scale)), load4(k.w2.fraction))));
          const __m128 plate = _mm_mul_ps(load4(v2), _mm_setr_ps(N2, N4, N2, N2));
          const __m128 p = load4(s.plate2);
          store4(s.plate2, _mm_add_ps(p, _mm_mul_ps(_mm_sub_ps(plate, p), load4(k.plate2))));
        }

        // 11: bank B; its lane 0 behind the normal channel's potentiometer.
        alignas(16) float z[4];
        store4(z, stepNetworkBank(k.n2, s.n2, _mm_setr_ps(0.0f, s.plate2[1] * 0.4216965f, s.plate2[2], s.plate2[3])));
        z[0] = stepPotNetworkLane(k.n2Pot, s.n2Pot, o2, r[1]);

        // 12: table group 3 (stage 2, stage 4, the power valves).
        {
          const __m128 drive = _mm_setr_ps(z[0], z[1] * 259.78931f, screen * 0.14f + z[2], screen * 0.14f + z[3]);
          const __m128 reciprocal = _mm_setr_ps(M3, M4, k.powerReciprocal, k.powerReciprocal);
          const __m128 position =
              _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(drive, load4(k.w3.scale)), load4(k.bias)), reciprocal),
                         load4(k.w3.fraction));
          alignas(16) float v3[4];
          store4(v3, lookupGroup(k.w3, position));
          const __m128 plate = _mm_mul_ps(load4(v3), _mm_setr_ps(N3, N4, k.plateFactor, k.plateFactor));
          const __m128 p = load4(s.plate3);
          store4(s.plate3, _mm_add_ps(p, _mm_mul_ps(_mm_sub_ps(plate, p), load4(k.plate3))));
        }

        // 13: the output and the feedback signal.
        const float Y = (s.plate3[3] - s.plate3[2]) * k.outputLevel;
        s.feedback = Y * r[17];

        // 14: the supply.
        hotRodSupplyStep(s.supply, k.supply, s.plate3[2] + s.plate3[3]);
        return Y * k.outputScale;
      });
}

}  // namespace VL::DSP
