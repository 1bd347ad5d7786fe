#pragma once

// The block loop of the two-channel head (OraHiWatt, "Rovo Doror"): one
// mono signal, (left + right) / 2, through a four-times oversampled circuit
// model, written to both outputs of its channel pair.
//
// Per host frame, inside the amplifier frame (amp_frame.h), four
// sub-samples in time order, each (values from the previous sub-sample are
// marked "previous"):
//   1. the 28 ramp lanes move; while the refresh is due the coefficient
//      lanes 16 to 27 are copied into the filters (then the refresh follows
//      the ramp);
//   2. u = the interpolated input; coupling high-passes of u (both first
//      stages) and of the previous splitter outputs P and N (power grids);
//   3. table group A: stage 1 Normal and Brilliant on u, stage 2 on the
//      previous volume mix V, stage 3 on the previous tone output T; each
//      plus its cathode term (y x feedback, through a low-pass for the
//      Brilliant stage and stage 3); plates p = node x y less their
//      high-pass state, E = their low-passes;
//   4. the tone network on E2 and E3 (three state-variable sections), the
//      next V = lane 0 E0 + lane 1 E1;
//   5. output feedback (two low-passes of the previous output S) and the
//      power valves' grid-current terms (low-passes of min(g^2, 100));
//   6. the splitter on E3 + presence boost x h3 - feedback; both sides over
//      N1;
//   7. table group B (both splitter sides, both power valves over a fixed
//      plate supply); d = push - pull through the speaker-load bank: S;
//   8. the supply: ripple, reservoir, nodes N0..N3 from their previous
//      values, exact reciprocals (floor 1 mV).
// The four outputs are decimated and crossfaded with the undelayed mono
// input by lane 11.
//
// State and coefficients only, one inline loop: nothing here allocates,
// locks or throws. Input and output may be the same arrays.

#include <algorithm>
#include <cstdint>

#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/amp_frame.h"
#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// What the loop reads and never changes.
struct HiWattKernelCoefficients {
  alignas(16) float interpolation[16] = {};
  alignas(16) float decimation[16] = {};
  amp_frame::StageTableGroup a;             // stage 1 Normal, stage 1 Brilliant, stage 2, stage 3
  amp_frame::StageTableGroup b;             // splitter P, splitter N, power, power
  alignas(16) float bias[4] = {};           // group B: the power valves' bias (lanes 2, 3)
  alignas(16) float inputCoupling[4] = {};  // lanes 0, 1: both first stages; 2, 3: both power grids
  alignas(16) float plateHigh[4] = {};      // group A plate high-passes
  alignas(16) float plateLow[4] = {};       // group A output low-passes (lane 3 from ramp lane 23)
  float cathodeLow[2] = {};                 // the Brilliant first stage's and stage 3's cathode low-passes
  float gridLow = 0.0f;                     // the grid-current low-passes
  float correctionLow = 0.0f;               // the power grids' correction low-passes
  float trebleHigh = 0.0f;                  // the fixed high-pass of stage 2's output
  float feedbackLow2 = 0.0f;                // the second output-feedback low-pass
  alignas(16) float response[4] = {};       // the supply nodes' one-poles
  float rippleStep = 0.0f;
  float supplyVoltage = 0.0f;  // Vnom
  float chargeCoef = 0.0f;
  float loadCoef = 0.0f;  // negative
  float plateSupply = 0.0f;
  float plateReciprocal = 0.0f;
  float outputFactor = 0.0f;  // the speaker-load bank's
};

// What the loop changes.
struct HiWattKernelState {
  alignas(16) float history[4] = {};
  alignas(16) float outputs[16] = {};
  alignas(16) float coupling[4] = {};
  alignas(16) float plate[4] = {};  // group A plate high-pass states
  alignas(16) float low[4] = {};    // E0..E3
  alignas(16) float nodes[4] = {};  // N0..N3
  alignas(16) float reciprocals[4] = {};
  float cathode[4] = {};  // the cathode terms for the next sub-sample
  float cathodeLow[2] = {};
  float correction[2] = {};
  float grid[2] = {};
  float splitter[2] = {};  // P, N
  float volumeMix = 0.0f;  // V
  float toneOut = 0.0f;    // T
  float tone[4] = {};      // s0..s3
  float trebleMix = 0.0f;  // G
  float firstMix = 0.0f;   // F
  float band[3] = {}, lowState[3] = {};
  float output = 0.0f;  // S
  float feedback[2] = {};
  float filters[12] = {};  // ramp lanes 16 to 27 as the filters use them
  float reservoir = 0.0f;
  float ripplePhase = 0.0f;
  SpeakerLoadBank bank;
};

// One block of `frames` host frames: the mono sum of in0 and in1 through
// the chain, the result to out0 and out1.
inline void processHiWattBlock(HiWattKernelState& s, const HiWattKernelCoefficients& k, ParameterRamp<28>& ramp,
                               RampRefresh& refresh, const float* in0, const float* in1, float* out0, float* out1,
                               int32_t frames) noexcept {
  using namespace amp_frame;
  const float* r = ramp.current;
  runOversampledFrames(
      s.history, s.outputs, k.interpolation, k.decimation, r + 11, in0, in1, out0, out1, frames, [&](float u) {
        ramp.addIncrements();
        if (refresh.due) {
          for (int l = 0; l < 12; ++l) s.filters[l] = r[16 + l];
          refresh.refreshed(ramp);
        }
        const float* c = s.filters;  // c[l] = lane 16 + l
        const float N0 = s.nodes[0], N1 = s.nodes[1], N2 = s.nodes[2], N3 = s.nodes[3];
        const float M1 = s.reciprocals[1], M2 = s.reciprocals[2], M3 = s.reciprocals[3];

        // Couplings.
        const float in[4] = {u, u, s.splitter[0], s.splitter[1]};
        float a[4];
        for (int l = 0; l < 4; ++l) {
          a[l] = in[l] - s.coupling[l];
          s.coupling[l] += a[l] * k.inputCoupling[l];
        }

        // Table group A.
        alignas(16) float y[4];
        {
          const __m128 drive = _mm_setr_ps(a[0] * M3, a[1] * M3, s.volumeMix * M2, s.toneOut * M3);
          const __m128 position =
              _mm_add_ps(_mm_add_ps(_mm_mul_ps(drive, load4(k.a.scale)), load4(k.a.fraction)), _mm_loadu_ps(s.cathode));
          store4(y, lookupGroup(k.a, position));
        }
        s.cathode[0] = y[0] * k.a.cathode[0];
        s.cathodeLow[0] += (y[1] - s.cathodeLow[0]) * k.cathodeLow[0];
        s.cathode[1] = s.cathodeLow[0] * k.a.cathode[1];
        s.cathode[2] = y[2] * k.a.cathode[2];
        s.cathodeLow[1] += (y[3] - s.cathodeLow[1]) * k.cathodeLow[1];
        s.cathode[3] = s.cathodeLow[1] * k.a.cathode[3];
        // The power grids' drives, from the correction states before they move.
        float g[2];
        for (int j = 0; j < 2; ++j) {
          g[j] = a[2 + j] - 0.42456f * (a[2 + j] - s.correction[j]);
          s.correction[j] += (a[2 + j] - s.correction[j]) * k.correctionLow;
        }
        // Plates: high-passed supply x y, then low-passed.
        const float supply[4] = {N3, N3, N2, N3};
        const float lowCoef[4] = {k.plateLow[0], k.plateLow[1], k.plateLow[2], c[7]};
        for (int l = 0; l < 4; ++l) {
          const float p = supply[l] * y[l] - s.plate[l];
          s.plate[l] += p * k.plateHigh[l];
          s.low[l] += (p - s.low[l]) * lowCoef[l];
        }
        const float E0 = s.low[0], E1 = s.low[1], E2 = s.low[2], E3 = s.low[3];

        // Tone network.
        const float h0 = E2 - s.tone[0];
        s.tone[0] += h0 * k.trebleHigh;
        s.tone[1] += (E2 - s.tone[1]) * c[1];
        s.tone[2] += (s.trebleMix - s.tone[2]) * c[2];
        const float h3 = E3 - s.tone[3];
        s.tone[3] += h3 * c[3];
        const float oldG = s.trebleMix;
        s.trebleMix = r[2] * E2 + r[4] * h0;
        const float in0s = r[5] * s.tone[1] + r[3] * E2;
        const float in1s = r[6] * s.tone[2] + oldG;
        const float inputs[3] = {in0s, in1s, s.firstMix};
        float o[3];
        for (int j = 0; j < 3; ++j) {
          const float h = inputs[j] - (c[8 + j] * s.band[j] + s.lowState[j]);
          s.band[j] += h * c[4 + j];
          s.lowState[j] += s.band[j] * c[4 + j];
          o[j] = h + s.lowState[j];
        }
        const float oldF = s.firstMix;
        s.firstMix = o[0] + (in0s - o[0]) * r[8];
        s.toneOut = o[2] + (oldF - o[2]) * r[10] + o[1] + (in1s - o[1]) * r[9];
        s.volumeMix = r[0] * E0 + r[1] * E1;

        // Output feedback and grid current.
        s.feedback[0] += (s.output - s.feedback[0]) * c[0];
        s.feedback[1] += (s.output - s.feedback[1]) * k.feedbackLow2;
        for (int j = 0; j < 2; ++j) s.grid[j] += (std::min(g[j] * g[j], 100.0f) - s.grid[j]) * k.gridLow;

        // Splitter and power valves (table group B).
        const float x = E3 + r[7] * h3 - (r[13] * s.feedback[1] + r[12] * s.feedback[0]);
        alignas(16) float v[4];
        {
          const float screen = 0.12f * N0;
          const __m128 drive = _mm_setr_ps(x, x, r[14] * s.grid[0] + g[0] + screen, r[15] * s.grid[1] + g[1] + screen);
          const __m128 scaled = _mm_add_ps(_mm_mul_ps(drive, load4(k.b.scale)), load4(k.bias));
          const __m128 position = _mm_add_ps(
              _mm_mul_ps(scaled, _mm_setr_ps(M1, M1, k.plateReciprocal, k.plateReciprocal)), load4(k.b.fraction));
          store4(v, lookupGroup(k.b, position));
        }
        s.splitter[0] = v[0] * N1;
        s.splitter[1] = v[1] * N1;
        const float I2 = v[2] * k.plateSupply, I3 = v[3] * k.plateSupply;

        // The output transformer.
        s.output = s.bank.step(I2 - I3) * k.outputFactor;

        // Supply.
        rippleAndReservoir(s.ripplePhase, s.reservoir, k.rippleStep, k.supplyVoltage, k.chargeCoef, k.loadCoef,
                           I2 + I3);
        const __m128 previous = load4(s.nodes);
        const __m128 feed = _mm_mul_ps(_mm_setr_ps(s.reservoir, N0, N1, N2), _mm_setr_ps(0.99f, 0.98f, 0.76f, 0.90f));
        const __m128 nodes = _mm_add_ps(previous, _mm_mul_ps(_mm_sub_ps(feed, previous), load4(k.response)));
        store4(s.nodes, nodes);
        store4(s.reciprocals, supplyReciprocals(nodes));
        return s.output;
      });
}

}  // namespace VL::DSP
