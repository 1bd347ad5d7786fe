#include "dsp/kernels/ac30_kernel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dsp/models/ac30.h"
#include "dsp/kernels/amp_frame.h"

using VL::DSP::AC30KernelCoefficients;
using VL::DSP::AC30KernelState;
using VL::DSP::OraAC30;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A guitar-like test signal: a decaying pluck of two partials with a
// little noise, restarted every 4,000 frames; `level` scales it.
std::vector<float> pluck(int32_t frames, float level, uint32_t seed = 1) {
  std::vector<float> x(static_cast<size_t>(frames));
  uint32_t noise = seed;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = double(i % 4000) / double(kRate);
    noise = noise * 1664525u + 1013904223u;
    const double n = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.01;
    const double env = std::exp(-t * 12.0);
    x[size_t(i)] =
        float(level * (env * (std::sin(2.0 * M_PI * 196.0 * t) + 0.4 * std::sin(2.0 * M_PI * 589.0 * t)) + n));
  }
  return x;
}

// The chain written out once more in double precision, from the model's
// description with a named variable per filter (the kernel packs them into
// shuffled vector lanes), started from the model's state and run with its
// coefficients. Interpolation and decimation weights come from the cubic
// directly, not from the kernel's tables.
class Reference {
 public:
  Reference(const AC30KernelState& s, const AC30KernelCoefficients& k, const VL::DSP::ParameterRamp<12>& ramp) : k_(k) {
    for (int l = 0; l < 4; ++l) {
      history_[l] = s.history[l];
      next_[l] = s.stageInputs[l];
      coupling_[l] = s.coupling[l];
      plate_[l] = s.plate[l];
      cathode_[l] = s.cathode[l];
      supply_[l] = s.supply[l];
      chain_[l] = s.supplyChain[l];
      b0_[l] = s.bank.b0[l];
      b1_[l] = s.bank.b1[l];
      b2_[l] = s.bank.b2[l];
      a1_[l] = s.bank.a1[l];
      a2_[l] = s.bank.a2[l];
      s1_[l] = s.bank.s1[l];
      s2_[l] = s.bank.s2[l];
    }
    for (int i = 0; i < 16; ++i) produced_[i] = s.outputs[i];
    for (int i = 0; i < 12; ++i) {
      current_[i] = ramp.current[i];
      increment_[i] = ramp.increment[i];
    }
    lowA0_ = s.networkA[0];
    lowA1_ = s.networkA[1];
    lowA2_ = s.networkA[2];
    lowB0_ = s.networkB[0];
    lowB1_ = s.networkB[1];
    mid_ = s.networkB[2];
    previousPlate0_ = s.networkB[3];
    pushCoupling_ = s.powerCoupling[0];
    pullCoupling_ = s.powerCoupling[1];
    cathodeCurrent_ = s.powerCurrent[0];
    outputCurrent_ = s.powerCurrent[2];
    reservoir_ = s.reservoir;
    chokeNode_ = s.chokeNode;
    ripple_ = s.ripplePhase;
    tremoloPhase_ = s.tremoloPhase;
    tremoloAmplitude_ = s.tremoloAmplitude;
    tremoloOn_ = s.tremoloOn;
  }

  double frame(double left, double right) {
    const double x = (left + right) * 0.5;
    for (int p = 3; p > 0; --p) history_[p] = history_[p - 1];
    history_[0] = x;
    for (int sub = 0; sub < 4; ++sub) {
      for (int i = 0; i < 12; ++i) current_[i] += increment_[i];
      const double* r = current_;
      // Cubic interpolation between the second- and third-newest inputs.
      double u = 0.0;
      for (int p = 0; p < 4; ++p) u += double(VL::DSP::cubicTapWeight(p - 2, float(sub + 1) / 4.0f)) * history_[p];

      // Preamp stages, each on its predecessor's previous output.
      const double in[4] = {u, next_[1], next_[2], next_[3]};
      double shaped[4];
      for (int l = 0; l < 4; ++l) {
        const double high = in[l] - coupling_[l];
        coupling_[l] += k_.coupling[l] * high;
        const double position =
            high * reciprocal(supply_[l]) * k_.stageScale[l] + k_.stageFraction[l] + cathode_[l] * k_.stageFeedback[l];
        shaped[l] = table(k_.stageTables[l], position, k_.stageLower[l], k_.stageUpper[l]);
        plate_[l] += (shaped[l] * supply_[l] - plate_[l]) * k_.plate[l];
        cathode_[l] += ((l < 2 ? shaped[l] : plate_[l]) - cathode_[l]) * k_.cathode[l];
      }

      // Tone network and channel volumes.
      const double p0 = plate_[0], p1 = plate_[1];
      const double h0 = p0 - lowA0_;
      lowA0_ += h0 * k_.networkA[0];
      const double h1 = p1 - lowA1_;
      lowA1_ += h1 * k_.networkA[1];
      const double hn = previousPlate0_ - lowA2_;
      lowA2_ += hn * k_.networkA[2];
      const double bright = h0 - lowB0_;
      lowB0_ += bright * k_.networkB[0];
      const double treble = h1 - lowB1_;
      lowB1_ += treble * k_.networkB[1];
      mid_ += (h1 - mid_) * k_.networkB[2];
      previousPlate0_ = p0;
      next_[1] = h0 * r[4] + bright * r[8];
      next_[2] = next_[3] = h1 * r[5] + treble * r[9] + mid_ * r[10] + hn * r[6];

      // Splitter with the tone cut, coupling, cathode bias, tremolo.
      const double push = plate_[2] * r[0] + cathode_[2] * r[2];
      const double pull = plate_[3] * r[1] + cathode_[3] * r[3];
      double gridPush = push - pushCoupling_;
      pushCoupling_ += k_.powerCoupling[0] * gridPush;
      double gridPull = pull - pullCoupling_;
      pullCoupling_ += k_.powerCoupling[1] * gridPull;
      gridPush -= cathodeCurrent_ * k_.biasFactor;
      gridPull -= cathodeCurrent_ * k_.biasFactor;
      if (tremoloOn_) {
        tremoloPhase_ += k_.tremoloStep;
        if (tremoloPhase_ > 1.0f) {
          tremoloPhase_ -= 2.0f;
          tremoloAmplitude_ = -tremoloAmplitude_;
        }
        const double phase = tremoloPhase_;
        const double wave = (1.0 - phase * phase) * tremoloAmplitude_;
        gridPush += wave;
        gridPull += wave;
      }
      const auto tube = [&](double grid) {
        const double position =
            ((grid + 0.056 * chokeNode_) * k_.powerScale[0] + k_.powerBias[0]) * reciprocal(reservoir_) +
            k_.powerFraction[0];
        return table(k_.powerTable, position, k_.powerLower[0], k_.powerUpper[0]) * reservoir_;
      };
      const double ia = tube(gridPush), ib = tube(gridPull);
      cathodeCurrent_ += (ia + ib - cathodeCurrent_) * k_.powerCurrent[0];
      outputCurrent_ += (ia - ib - outputCurrent_) * k_.powerCurrent[2];

      // Supply.
      ripple_ += k_.rippleStep;
      if (ripple_ >= 1.0f) ripple_ -= 2.0f;
      const double ripple = ripple_;
      reservoir_ += k_.loadCoef * (ia + ib) +
                    k_.chargeCoef * std::max(0.0, k_.supplyVoltage * (1.0 - ripple * ripple) - reservoir_);
      const double choke = chain_[0], node1 = chain_[2], node2 = chain_[3], oldChoke = chokeNode_;
      chain_[0] = choke + k_.supplyPoles[0] * (reservoir_ - 0.84 * choke - oldChoke);
      const double q = outputCurrent_ - chain_[1];
      chain_[1] += k_.supplyPoles[1] * q;
      chain_[2] = node1 + k_.supplyPoles[2] * (0.96 * oldChoke - node1);
      chain_[3] = node2 + k_.supplyPoles[3] * (0.91 * node1 - node2);
      chokeNode_ = oldChoke + k_.supplyPoles[0] * chain_[0];
      supply_[0] = chain_[2];
      supply_[1] = chain_[3];
      supply_[2] = supply_[3] = chokeNode_;

      // Speaker-load bank.
      double sum = 0.0;
      for (int l = 0; l < 4; ++l) {
        const double y = b0_[l] * q + s1_[l];
        s1_[l] = b1_[l] * q - a1_[l] * y + s2_[l];
        s2_[l] = b2_[l] * q - a2_[l] * y;
        sum += y;
      }
      for (int a = 15; a > 0; --a) produced_[a] = produced_[a - 1];
      produced_[0] = k_.outputFactor * sum;
    }
    // Decimation: sub-sample output `age` back (0 the newest).
    double y = 0.0;
    for (int age = 0; age < 16; ++age) {
      const int d = age + 1;
      y += 0.25 * double(VL::DSP::cubicTapWeight(d / 4 - 2, float(d % 4) / 4.0f)) * produced_[age];
    }
    return x + current_[11] * (y - x);
  }

 private:
  // 1 / supply, with a supply closer to 0 than the model's minimum taken
  // as that minimum.
  static double reciprocal(double supply) {
    const double minimum = VL::DSP::kAmpMinimumSupply;
    return 1.0 / std::copysign(std::max(std::fabs(supply), minimum), supply);
  }

  static double table(const float* t, double position, double lower, double upper) {
    const double clamped = std::min(std::max(position, lower), upper);
    const int i = int(clamped - lower);
    return double(t[2 * i]) + double(t[2 * i + 1]) * (position - (double(i) + lower));
  }

  const AC30KernelCoefficients& k_;
  double history_[4], next_[4], coupling_[4], plate_[4], cathode_[4], supply_[4], chain_[4];
  double b0_[4], b1_[4], b2_[4], a1_[4], a2_[4], s1_[4], s2_[4];
  double produced_[16];
  double current_[12], increment_[12];
  double lowA0_, lowA1_, lowA2_, lowB0_, lowB1_, mid_, previousPlate0_;
  double pushCoupling_, pullCoupling_, cathodeCurrent_, outputCurrent_;
  double reservoir_, chokeNode_, tremoloAmplitude_;
  // The oscillators' phases accumulate in single precision, as the model
  // defines them: in double they would drift apart over a second.
  float ripple_, tremoloPhase_;
  bool tremoloOn_;
};

// A prepared, reset and active model with every ramp at rest.
struct Amp {
  OraAC30 model;
  explicit Amp(const std::function<void(OraAC30&)>& settings = {}) {
    EXPECT_TRUE(model.initialize());
    if (settings) settings(model);
    model.prepare(kRate, kBlock, 1);
    model.activate(false);
    model.advanceBypassFade();
  }
  ~Amp() { model.release(); }
  // Processes `left` and `right` in blocks of `block` frames (the model's
  // per-block step after each), returning the left output.
  std::vector<float> run(const std::vector<float>& left, const std::vector<float>& right, int32_t block = kBlock,
                         std::vector<float>* rightOut = nullptr) {
    std::vector<float> l = left, r = right;
    for (size_t done = 0; done < l.size(); done += size_t(block)) {
      const int32_t n = int32_t(std::min(size_t(block), l.size() - done));
      float* io[2] = {l.data() + done, r.data() + done};
      model.process(io, io, n);
      model.advanceBypassFade();
    }
    if (rightOut != nullptr) *rightOut = r;
    return l;
  }
};

double rms(const std::vector<float>& x, size_t from = 0) {
  double sum = 0.0;
  for (size_t i = from; i < x.size(); ++i) sum += double(x[i]) * double(x[i]);
  return std::sqrt(sum / double(x.size() - from));
}

// The vector kernel against the double-precision chain, for settings that
// reach every part of it: the defaults, the tone controls at their ends,
// the brilliant channel alone, a fast deep tremolo, a fast sagging supply
// at 60 Hz, a speaker load, a level that drives the stages into their
// curves' ends. The difference stays within 5e-4 of the output's peak over
// 0.25 s (both start from the model's state and coefficients, so a wrong
// lane, shuffle or order shows at once). A supply sagging to 0 is left to
// the next test: near 0 its reciprocal magnifies every rounding.
TEST(AC30KernelTest, TheVectorKernelFollowsTheChainInDoublePrecision) {
  struct Case {
    const char* name;
    std::function<void(OraAC30&)> settings;
    float level;
  };
  const Case cases[] = {
      {"defaults", {}, 0.3f},
      {"tone ends",
       [](OraAC30& m) {
         m.setParamTreble(1.0f);
         m.setParamBass(0.0f);
         m.setParamToneCut(1.0f);
       },
       0.3f},
      {"brilliant only",
       [](OraAC30& m) {
         m.setParamNormalVolume(0.0f);
         m.setParamBrilliantVolume(0.8f);
         m.setParamTreble(0.0f);
         m.setParamBass(1.0f);
       },
       0.3f},
      {"deep fast tremolo",
       [](OraAC30& m) {
         m.setParamTremoloSpeed(1.0f);
         m.setParamTremoloDepth(1.0f);
       },
       0.3f},
      {"sagging supply",
       [](OraAC30& m) {
         m.setParamSag(0.6f);
         m.setParamResponse(1.0f);
         m.setParamVariac(0.3f);
         m.setParamHz(true);
         m.setParamBias(0.7f);
       },
       0.3f},
      {"speaker 14", [](OraAC30& m) { m.setSpeakerLoad(14, &VL::DSP::speakerLoadRecords[14]); }, 0.3f},
      {"driven hard",
       [](OraAC30& m) {
         m.setParamNormalVolume(1.0f);
         m.setParamBrilliantVolume(1.0f);
       },
       4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Amp amp(c.settings);
    Reference reference(amp.model.kernelState(), amp.model.kernelCoefficients(), amp.model.ramp());
    const std::vector<float> left = pluck(22050, c.level, 3), right = pluck(22050, c.level, 7);
    const std::vector<float> out = amp.run(left, right);
    std::vector<double> expected(out.size());
    double difference = 0.0, level = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
      expected[i] = reference.frame(left[i], right[i]);
      difference = std::max(difference, std::fabs(double(out[i]) - expected[i]));
      level = std::max(level, std::fabs(expected[i]));
    }
    EXPECT_GT(level, 1e-3);
    EXPECT_LT(difference, 5e-4 * level) << "level " << level;
  }
}

// The fade lane at 0 crossfades completely to the dry mono sum: the output
// is (L + R) / 2 exactly, undelayed, whatever the amplifier computes.
TEST(AC30KernelTest, AtFadeZeroTheOutputIsTheMonoSumExactly) {
  Amp amp;
  amp.model.deactivate(false);
  ASSERT_EQ(amp.model.ramp().current[OraAC30::kFadeLane], 0.0f);
  const std::vector<float> left = pluck(4096, 2.0f, 5), right = pluck(4096, -1.0f, 9);
  std::vector<float> rightOut;
  const std::vector<float> out = amp.run(left, right, kBlock, &rightOut);
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], (left[i] + right[i]) * 0.5f) << i;
    ASSERT_EQ(rightOut[i], out[i]) << i;
  }
}

// A reset amplifier rests at its operating point: a second of silence
// stays silent (no power-on thump), with the tremolo running.
TEST(AC30KernelTest, SilenceAfterAResetStaysSilent) {
  for (const bool sixty : {false, true}) {
    Amp amp([sixty](OraAC30& m) {
      m.setParamHz(sixty);
      m.setParamTremoloDepth(1.0f);
      m.setParamSag(1.0f);
    });
    const std::vector<float> silence(size_t(kRate), 0.0f);
    const std::vector<float> out = amp.run(silence, silence);
    float peak = 0.0f;
    for (float y : out) peak = std::max(peak, std::fabs(y));
    EXPECT_LT(peak, 1e-6f) << sixty;
  }
}

// With the ramp idle the block length does not matter: one frame at a time
// gives the same samples as whole blocks of any length, bit for bit.
TEST(AC30KernelTest, AnyBlockSplitGivesTheSameSamples) {
  const std::vector<float> left = pluck(3000, 0.5f, 11), right = pluck(3000, 0.4f, 13);
  std::vector<float> whole;
  {
    Amp amp;
    whole = amp.run(left, right, 3000);
  }
  for (const int32_t block : {1, 3, 64, 1000}) {
    SCOPED_TRACE(block);
    Amp amp;
    const std::vector<float> split = amp.run(left, right, block);
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(split[i], whole[i]) << i;
  }
}

// A block of one frame still runs the four sub-samples of the chain (the
// ramp, tremolo and ripple phases move four steps) and one decimation (the
// sub-sample history moves by one block of four).
TEST(AC30KernelTest, AOneFrameBlockRunsFourSubSamplesAndOneDecimation) {
  Amp amp;
  amp.run(pluck(500, 0.3f), pluck(500, 0.3f));
  amp.model.setParamNormalVolume(0.9f);
  amp.model.advanceBypassFade();  // starts the ramp
  const OraAC30 before = amp.model;
  const AC30KernelState& s = amp.model.kernelState();
  const AC30KernelCoefficients& k = amp.model.kernelCoefficients();
  float one[1] = {0.25f}, two[1] = {0.25f};
  float* io[2] = {one, two};
  amp.model.process(io, io, 1);

  const float increment = before.ramp().increment[OraAC30::kNormalGainLane];
  ASSERT_NE(increment, 0.0f);
  float lane = before.ramp().current[OraAC30::kNormalGainLane];
  float tremolo = before.kernelState().tremoloPhase;
  float ripple = before.kernelState().ripplePhase;
  for (int sub = 0; sub < 4; ++sub) {
    lane += increment;
    tremolo += k.tremoloStep;
    if (tremolo > 1.0f) tremolo -= 2.0f;
    ripple += k.rippleStep;
    if (ripple >= 1.0f) ripple -= 2.0f;
  }
  EXPECT_EQ(amp.model.ramp().current[OraAC30::kNormalGainLane], lane);
  EXPECT_EQ(s.tremoloPhase, tremolo);
  EXPECT_EQ(s.ripplePhase, ripple);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s.outputs[4 + i], before.kernelState().outputs[i]) << i;
  EXPECT_EQ(s.history[0], 0.25f);
  EXPECT_EQ(s.history[1], before.kernelState().history[0]);
}

// A constant input settles to a constant output, and the coupling
// high-passes keep its DC away from the output.
TEST(AC30KernelTest, AConstantInputSettlesAndItsDcDoesNotPass) {
  Amp amp([](OraAC30& m) { m.setParamTremoloDepth(0.0f); });
  const std::vector<float> dc(size_t(3 * kRate), 0.2f);
  const std::vector<float> out = amp.run(dc, dc);
  const float last = out.back();
  for (size_t i = out.size() - 4096; i < out.size(); ++i) ASSERT_NEAR(out[i], last, 1e-6f) << i;
  EXPECT_LT(std::fabs(last), 1e-4f);
  EXPECT_GT(rms(out), 0.0);
}

// Driven hard with the slowest and deepest sag, the variac at its bottom,
// the hottest bias and the deepest tremolo, the supply collapses to zero
// and below for a while (the power curve's linear continuation keeps
// drawing current as the reservoir falls). The stages then divide by the
// minimum supply instead of by almost nothing, and every output sample
// stays finite.
TEST(AC30KernelTest, ASupplyCollapsingToZeroKeepsTheOutputFinite) {
  Amp amp([](OraAC30& m) {
    m.setParamSag(1.0f);
    m.setParamResponse(1.0f);
    m.setParamVariac(0.0f);
    m.setParamBias(1.0f);
    m.setParamTremoloDepth(1.0f);
    m.setParamNormalVolume(1.0f);
    m.setParamBrilliantVolume(1.0f);
  });
  const std::vector<float> in = pluck(int32_t(3 * kRate), 1.0f);
  std::vector<float> left(kBlock), right(kBlock);
  float lowest = 1.0f, nearest = 1.0f;
  for (size_t done = 0; done + kBlock <= in.size(); done += kBlock) {
    std::copy(in.begin() + long(done), in.begin() + long(done + kBlock), left.begin());
    right = left;
    float* io[2] = {left.data(), right.data()};
    amp.model.process(io, io, kBlock);
    amp.model.advanceBypassFade();
    for (int32_t i = 0; i < kBlock; ++i) ASSERT_TRUE(std::isfinite(left[size_t(i)])) << done + size_t(i);
    lowest = std::min(lowest, amp.model.kernelState().reservoir);
    nearest = std::min(nearest, std::fabs(amp.model.kernelState().reservoir));
  }
  EXPECT_LT(lowest, 0.0f);
  EXPECT_LT(nearest, VL::DSP::kAmpMinimumSupply);
}

// The divisor guard: a value closer to 0 than the minimum becomes the
// minimum with the value's sign (a zero keeps its sign too); others pass
// unchanged.
TEST(AC30KernelTest, SuppliesNearZeroAreDividedAsTheMinimum) {
  const __m128 minimum = _mm_set1_ps(1e-3f);
  alignas(16) float out[4];
  _mm_store_ps(out, VL::DSP::amp_frame::awayFromZero(_mm_setr_ps(0.0f, -0.0f, 2e-4f, -2e-4f), minimum));
  EXPECT_EQ(out[0], 1e-3f);
  EXPECT_EQ(out[1], -1e-3f);
  EXPECT_EQ(out[2], 1e-3f);
  EXPECT_EQ(out[3], -1e-3f);
  _mm_store_ps(out, VL::DSP::amp_frame::awayFromZero(_mm_setr_ps(525.0f, -3.5f, 1e-3f, 0.25f), minimum));
  EXPECT_EQ(out[0], 525.0f);
  EXPECT_EQ(out[1], -3.5f);
  EXPECT_EQ(out[2], 1e-3f);
  EXPECT_EQ(out[3], 0.25f);
}

}  // namespace

// The amplifier frame (oversampling, table stages, supply reciprocals,
// decimation) is shared with the other amplifier kernels; moving it must not
// change one bit of this model's output. The hash was taken from the kernel
// before the frame moved out of it: a pluck through a driven amplifier with
// a speaker load and a sagging supply, in blocks of 128 and 37 frames.
TEST(AC30KernelTest, TheOutputKeepsItsBitsForAFixedInput) {
  const auto settings = [](OraAC30& m) {
    m.setParamNormalVolume(0.8f);
    m.setParamBrilliantVolume(0.6f);
    m.setParamTremoloDepth(0.7f);
    m.setParamSag(0.7f);
    m.setSpeakerLoad(10, &VL::DSP::speakerLoadRecords[10]);
  };
  const std::vector<float> left = pluck(16384, 1.5f, 21), right = pluck(16384, 0.7f, 23);
  uint64_t hash = 1469598103934665603ull;
  for (const int32_t block : {kBlock, 37}) {
    Amp amp(settings);
    for (const float y : amp.run(left, right, block)) {
      uint32_t bits;
      std::memcpy(&bits, &y, sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
    }
  }
  EXPECT_EQ(hash, 0x91c203ae4df73cb3ull) << std::hex << hash;
}
