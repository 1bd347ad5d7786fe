#include "dsp/coefficients/ac30_coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/coefficients/coefficient_forms.h"

using namespace VL::DSP;

namespace {

// The internal rate of an 88.2 kHz rack.
const InternalRate kRate = internalRate(88200.0f, kAC30Oversampling);

// The corner in hertz a one-pole coefficient stands for.
double hz(float coefficient) { return double(coefficient) / double(kRate.omegaScale); }

TEST(AC30CoefficientsTest, TheInternalRateIsFourTimesTheHostRate) {
  EXPECT_EQ(kRate.rate, 352800.0f);
  EXPECT_FLOAT_EQ(kRate.period, 1.0f / 352800.0f);
  EXPECT_FLOAT_EQ(kRate.omegaScale, 6.283f / 352800.0f);
  // A rate that is no audio rate gives zeros, and with them zero
  // coefficients.
  for (float bad :
       {0.0f, -44100.0f, 999.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    const InternalRate r = internalRate(bad, kAC30Oversampling);
    EXPECT_EQ(r.rate, 0.0f) << bad;
    EXPECT_EQ(r.period, 0.0f) << bad;
    EXPECT_EQ(r.omegaScale, 0.0f) << bad;
  }
  EXPECT_EQ(internalRate(kMinimumHostRate, kAC30Oversampling).rate, 4000.0f);
  // Corners above the kernel's Nyquist frequency give a plain copy.
  EXPECT_EQ(onePole(1e6f, kRate.omegaScale), 1.0f);
}

// Every fixed corner at the frequency of its note (within the exp2 table's
// interpolation error).
TEST(AC30CoefficientsTest, FixedCornersSitAtTheirNotes) {
  const AC30FixedCoefficients c = ac30FixedCoefficients(kRate.omegaScale);
  const struct {
    const char* name;
    float coefficient;
    double hz;
  } corners[] = {
      {"coupling 0", c.coupling[0], 2.575},
      {"coupling 1", c.coupling[1], 2.575},
      {"coupling 2", c.coupling[2], 3.438},
      {"coupling 3", c.coupling[3], 3.438},
      {"plate 0", c.plate[0], 6271.9},
      {"plate 1", c.plate[1], 14917.2},
      {"plate 2", c.plate[2], 15804.3},
      {"plate 3", c.plate[3], 14917.2},
      {"cathode 0", c.cathode[0], 2.728},
      {"cathode 1", c.cathode[1], 4.861},
      {"cathode 2", c.cathode[2], 587.33},
      {"cathode 3", c.cathode[3], 587.33},
      {"network high", c.networkHigh, 523.25},
      {"normal", c.normalHigh, 8.176},
      {"bright", c.brightHigh, 9397.3},
      {"power coupling", c.powerCoupling, 38.891},
      {"cathode current", c.cathodeCurrent, 12.978},
      {"output current", c.outputCurrent, 10548.1},
      {"output tracker", c.outputTracker, 0.81115},
  };
  for (const auto& corner : corners) EXPECT_NEAR(hz(corner.coefficient), corner.hz, 2e-4 * corner.hz) << corner.name;
}

// The tone controls' corners and weights at both ends and the middle.
TEST(AC30CoefficientsTest, ToneCornersFollowTrebleAndBass) {
  const struct {
    float treble;
    double trebleHz;
  } trebles[] = {{0.0f, 1195.0}, {0.5f, 1460.0}, {1.0f, 5920.0}};
  for (const auto& t : trebles) {
    const AC30Treble c = ac30Treble(t.treble, 0.5f, kRate.omegaScale);
    EXPECT_NEAR(hz(c.treblePole), t.trebleHz, 0.002 * t.trebleHz) << t.treble;
    EXPECT_FLOAT_EQ(c.trebleCoef, 0.0164104f - t.treble * 0.01124f);
    EXPECT_FLOAT_EQ(c.trebleCube, t.treble * t.treble * t.treble * 0.08390659f);
    EXPECT_FLOAT_EQ(c.bassCoef, c.trebleCoef * 0.5f * 4.4884f);
  }
  const struct {
    float bass;
    double lowHz;
    double highHz;
  } basses[] = {{0.0f, 34.65, 554.37}, {1.0f, 12.98, 138.59}};
  for (const auto& b : basses) {
    const AC30Bass c = ac30Bass(b.bass, 0.0051704f, kRate.omegaScale);
    EXPECT_NEAR(hz(c.bassPoleLow), b.lowHz, 0.002 * b.lowHz) << b.bass;
    EXPECT_NEAR(hz(c.bassPoleHigh), b.highHz, 0.002 * b.highHz) << b.bass;
    EXPECT_FLOAT_EQ(c.bassCoef, b.bass * 0.0051704f * 4.4884f);
  }
  const AC30ToneCut cut = ac30ToneCut(0.25f);
  EXPECT_FLOAT_EQ(cut.direct, 0.75f * 0.631f);
  EXPECT_FLOAT_EQ(cut.cut, 0.25f * 0.631f);
}

// Both volumes: 0 at the bottom (the -30 dB floor taken off), the normal
// channel 1 at the top and the brilliant one about 5 dB above it; the bright
// weight largest at the middle and 0 at both ends.
TEST(AC30CoefficientsTest, VolumeLawsRunFromSilenceToTheirScale) {
  EXPECT_NEAR(ac30NormalGain(0.0f), 0.0f, 2e-6f);
  EXPECT_NEAR(ac30NormalGain(1.0f), 1.0f, 2e-5f);
  EXPECT_NEAR(ac30BrilliantGain(0.0f), 0.0f, 4e-6f);
  EXPECT_NEAR(ac30BrilliantGain(1.0f) / ac30NormalGain(1.0f), 1.778, 1e-4);  // about 5 dB
  // -15 dB at the middle of the knob, less the floor.
  EXPECT_NEAR(ac30VolumeLaw(0.5f), std::pow(10.0, -15.0 / 20.0) - 0.031622775, 2e-5);
  EXPECT_EQ(ac30BrilliantCurve(0.5f), 0.53095526f);
  EXPECT_NEAR(ac30BrilliantCurve(0.0f), 0.0f, 1e-7f);
  EXPECT_NEAR(ac30BrilliantCurve(1.0f), 0.0f, 1e-7f);
}

// The supply: variac to peak voltage (never below 1 V), sag and response
// to the reservoir's charge and load, response to the supply corners.
TEST(AC30CoefficientsTest, SupplyCoefficientsFollowVariacSagAndResponse) {
  const struct {
    float v;
    float volts;
  } variacs[] = {{0.0f, 1.0f}, {0.0005f, 1.0f}, {0.4f, 420.0f}, {0.5f, 525.0f}, {1.0f, 1050.0f}};
  for (const auto& v : variacs) EXPECT_FLOAT_EQ(ac30SupplyVoltage(v.v), v.volts) << v.v;

  EXPECT_EQ(ac30SagDb(0.0f), 20.0f);
  EXPECT_EQ(ac30SagDb(1.0f), -20.0f);
  EXPECT_EQ(ac30ResponseSemitones(0.0f), -24.0f);
  EXPECT_EQ(ac30ResponseSemitones(1.0f), 24.0f);

  const float t = kRate.period;
  const AC30Sag middle = ac30Sag(0.0f, 0.0f, t);
  // -34 dB x 1000 T and -414.9 T x -34 dB.
  EXPECT_NEAR(middle.charge, 1000.0 * t * std::pow(10.0, -34.0 / 20.0), 1e-4 * middle.charge);
  EXPECT_NEAR(middle.load, -414.9 * t * std::pow(10.0, -34.0 / 20.0), -1e-4 * middle.load);
  const AC30Sag sagged = ac30Sag(0.0f, -20.0f, t);
  EXPECT_NEAR(sagged.charge, 0.1f * middle.charge, 1e-4f * middle.charge);
  EXPECT_EQ(sagged.load, middle.load);
  // Response speeds both by half its shift in decibels.
  const AC30Sag fast = ac30Sag(24.0f, 0.0f, t);
  EXPECT_NEAR(fast.charge / middle.charge, std::pow(10.0, 12.0 / 20.0), 2e-4);
  EXPECT_NEAR(fast.load / middle.load, std::pow(10.0, 12.0 / 20.0), 2e-4);

  const AC30ResponsePoles poles = ac30ResponsePoles(0.0f, kRate.omegaScale);
  EXPECT_NEAR(hz(poles.choke), 9.177, 0.002 * 9.177);
  EXPECT_NEAR(hz(poles.node1), 0.7225, 0.002 * 0.7225);
  EXPECT_NEAR(hz(poles.node2), 0.3220, 0.002 * 0.3220);
  const AC30ResponsePoles up = ac30ResponsePoles(12.0f, kRate.omegaScale);
  EXPECT_NEAR(up.choke / poles.choke, 2.0f, 2e-4f);  // an octave up

  EXPECT_FLOAT_EQ(ac30RippleStep(false, t), 100.0f * t);
  EXPECT_FLOAT_EQ(ac30RippleStep(true, t), 120.0f * t);
  EXPECT_FLOAT_EQ(ac30BiasFactor(0.5f), 0.055f);
}

// The tremolo: rate, step, cycles per beat (half the nearest power of two
// in Hz, times 4/3 or 3/4 beyond three semitones) and the signed amplitude.
TEST(AC30CoefficientsTest, TremoloRateStepAndAmplitude) {
  EXPECT_EQ(ac30TremoloSpeedHz(0.0f), 2.0f);
  EXPECT_EQ(ac30TremoloSpeedHz(0.5f), 4.5f);
  EXPECT_EQ(ac30TremoloSpeedHz(1.0f), 7.0f);
  const struct {
    float hz;
    float cyclesPerBeat;
  } rates[] = {{2.0f, 1.0f}, {3.0f, 1.5f}, {4.5f, 2.0f}, {5.5f, 8.0f / 3.0f}, {7.0f, 4.0f}};
  for (const auto& r : rates) EXPECT_NEAR(ac30TremoloCyclesPerBeat(r.hz), r.cyclesPerBeat, 1e-5f) << r.hz;
  EXPECT_EQ(ac30TremoloCyclesPerBeat(0.0f), 0.0f);
  EXPECT_EQ(ac30TremoloCyclesPerBeat(std::numeric_limits<float>::quiet_NaN()), 0.0f);

  const float t = kRate.period;
  EXPECT_FLOAT_EQ(ac30TremoloStep(t, 4.5f, false, 2.0f, 2.0f), 4.0f * 4.5f * t);
  EXPECT_FLOAT_EQ(ac30TremoloStep(t, 4.5f, true, 2.0f, 2.0f), 4.0f * 4.0f * t);

  const struct {
    float depth;
    bool aq5;
    float current;
    float amplitude;
  } depths[] = {{0.5f, false, 25.0f, 25.0f},  {0.5f, true, 25.0f, 5.0f},  {0.5f, true, -25.0f, -5.0f},
                {1.0f, false, -5.0f, -50.0f}, {0.0f, false, -5.0f, 0.0f}, {0.2f, false, 0.0f, 10.0f}};
  for (const auto& d : depths)
    EXPECT_EQ(ac30TremoloAmplitude(d.depth, d.aq5, d.current), d.amplitude) << d.depth << " " << d.current;
}

TEST(AC30CoefficientsTest, KnobInputClampsAndRefusesNaN) {
  float knob = 0.25f;
  EXPECT_FALSE(knobInput(std::numeric_limits<float>::quiet_NaN(), knob));
  EXPECT_EQ(knob, 0.25f);
  const struct {
    float in;
    float out;
  } cases[] = {{-1.0f, 0.0f},
               {2.0f, 1.0f},
               {-std::numeric_limits<float>::infinity(), 0.0f},
               {std::numeric_limits<float>::infinity(), 1.0f},
               {0.75f, 0.75f}};
  for (const auto& c : cases) {
    EXPECT_TRUE(knobInput(c.in, knob));
    EXPECT_EQ(knob, c.out) << c.in;
  }
}

}  // namespace
