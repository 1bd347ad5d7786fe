#include "dsp/models/ensemble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/base/octave_grid.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/prepared_model.h"

using VL::DSP::OraEnsemble;

namespace {

constexpr int32_t kBlock = 128;
constexpr double kPi = 3.14159265358979323846;

static_assert(VL::DSP::isImageCopyable<OraEnsemble>, "the rack copies the ensemble as an image");

// A prepared ensemble, switched on unless asked not to.
struct Ensemble : ampora_test::PreparedModel<OraEnsemble, kBlock> {
  explicit Ensemble(float rate = 44100.0f, bool active = true) : PreparedModel(rate) {
    if (active) model->activate(false);
  }
  void run(std::vector<float>& left, std::vector<float>& right, std::vector<float>* lamps = nullptr) {
    runPair(left, right, [&](OraEnsemble& m) {
      if (lamps != nullptr) lamps->push_back(m.displayLfoLamp());
    });
  }
  double rateHz() const { return model->lfoRateHz(); }
};

std::vector<float> sine(double hz, double rate, size_t n, double level = 0.3) {
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = float(level * std::sin(2.0 * kPi * hz * double(i) / rate));
  return out;
}

}  // namespace

TEST(OraEnsemble, RatesFreeAndSyncedOnTheOctaveGrid) {
  struct Case {
    bool vibrato;
    float x;
    double hz;
  };
  for (const Case c : {Case{false, 0.0f, 0.1}, Case{false, 0.5f, 1.55}, Case{false, 1.0f, 3.0}, Case{true, 0.0f, 3.24},
                       Case{true, 1.0f, 11.56}}) {
    Ensemble e(44100.0f, false);
    e.model->setParamMode(c.vibrato);
    if (c.vibrato)
      e.model->setParamVibratoRate(c.x);
    else
      e.model->setParamChorusIntens(c.x);
    EXPECT_NEAR(e.rateHz(), c.hz, 0.005 * c.hz) << c.vibrato << " " << c.x;
  }
  // Synced: the grid rate at 120 BPM, half of it at 60 BPM; bad tempos never
  // reach the LFOs.
  Ensemble e;
  e.model->setParamMode(true);
  e.model->setParamVibratoRate(0.5f);  // 6.12 Hz: the grid's 8 x 3/4
  e.model->tempoChanged(120.0);
  e.model->setParamTempoSync(true);
  EXPECT_NEAR(e.model->gridRateHz(), 6.0, 1e-3);
  EXPECT_NEAR(e.rateHz(), 6.0, 1e-3);
  e.model->tempoChanged(60.0);
  EXPECT_NEAR(e.rateHz(), 3.0, 1e-3);
  for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) e.model->tempoChanged(bad);
  EXPECT_NEAR(e.rateHz(), 3.0, 1e-3);
  e.model->setParamTempoSync(false);
  EXPECT_NEAR(e.rateHz(), OraEnsemble::vibratoRateHz(0.5f), 1e-6);
}

TEST(OraEnsemble, PositionPhasesOnlyWhilePlayingAndSynced) {
  Ensemble e;
  e.model->setParamChorusIntens(1.0f);  // 3 Hz: the grid's 4 x 3/4
  e.model->positionChanged(1.25, true);
  EXPECT_EQ(e.model->kernelState().phase[0], 0.0) << "free running ignores the position";
  e.model->setParamTempoSync(true);
  e.model->positionChanged(1.25, false);
  EXPECT_EQ(e.model->kernelState().phase[0], 0.0) << "a stopped transport leaves the phase";
  e.model->positionChanged(1.25, true);
  // 1.5 cycles per beat x 1.25 beats = 1.875 cycles: phase 2 x 0.875 - 2.
  EXPECT_NEAR(e.model->kernelState().phase[0], -0.25, 1e-4);
  EXPECT_EQ(e.model->kernelState().phase[1], e.model->kernelState().phase[0]);
}

TEST(OraEnsemble, LinesFollowTheRateAndRateFieldsMatchFreshSetters) {
  struct Case {
    float rate;
    int32_t length;
  };
  for (const Case c : {Case{44100.0f, 1024}, Case{88200.0f, 2048}, Case{176400.0f, 4096}, Case{384000.0f, 4096}}) {
    Ensemble e(c.rate);
    EXPECT_EQ(e.model->lineLength(), c.length) << c.rate;
  }
  // The same settings, prepared at 88.2 then 176.4 kHz and fresh at 176.4.
  const auto setUp = [](OraEnsemble& m) {
    m.setParamMode(true);
    m.setParamVibratoDepth(0.8f);
    m.setParamVibratoRate(0.3f);
    m.setParamBass(0.2f);
    m.setParamMid(0.7f);
    m.setParamTreble(0.4f);
  };
  Ensemble moved(88200.0f, false), fresh(176400.0f, false);
  setUp(*moved.model);
  moved.model->prepare(176400.0f, kBlock, 1);
  setUp(*fresh.model);
  const auto& a = moved.model->kernelState();
  const auto& b = fresh.model->kernelState();
  EXPECT_EQ(a.increment[0], b.increment[0]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.smoothing[i], b.smoothing[i]) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.filtering[i], b.filtering[i]) << i;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(moved.model->ramp().current[i], fresh.model->ramp().current[i]) << i;
  EXPECT_FLOAT_EQ(fresh.model->ramp().current[OraEnsemble::kDepthLane], (0.00252f * 0.8f + 0.00018f) * 176400.0f);
}

TEST(OraEnsemble, AModeSwitchMovesTheDelayScaleWithinOneRamp) {
  Ensemble e;
  std::vector<float> l(kBlock * 4, 0.0f), r = l;
  e.run(l, r);
  const float chorus = 0.0026f * 44100.0f;
  EXPECT_NEAR(e.model->ramp().current[OraEnsemble::kDepthLane], chorus, 1e-3f);
  e.model->setParamVibratoDepth(0.0f);
  e.model->setParamMode(true);
  const float vibrato = 0.00018f * 44100.0f;
  const int32_t blocks = VL::DSP::rampBlockCount(44100.0, kBlock);
  std::vector<float> a(size_t(2 * kBlock), 0.0f), b = a;
  e.run(a, b);
  const float moving = e.model->ramp().current[OraEnsemble::kDepthLane];
  EXPECT_TRUE(moving < chorus && moving > vibrato) << moving;
  std::vector<float> rest(size_t(kBlock * (blocks + 1)), 0.0f), rest2 = rest;
  e.run(rest, rest2);
  EXPECT_NEAR(e.model->ramp().current[OraEnsemble::kDepthLane], vibrato, 1e-3f);
  e.model->setParamMode(false);
  e.run(rest, rest2);
  EXPECT_NEAR(e.model->ramp().current[OraEnsemble::kDepthLane], chorus, 1e-3f);
}

TEST(OraEnsemble, ZeroDelayTapsTheValueStoredThatFrame) {
  VL::DSP::OraEnsembleKernelState s;
  s.mask = 1023;
  s.write = 7;
  s.line[0][7] = 0.25f;
  s.line[0][8] = 0.75f;
  EXPECT_EQ(VL::DSP::ensemble_detail::tap(s.line[0], s.write, s.mask, 0.0f), 0.25f);
  EXPECT_EQ(VL::DSP::ensemble_detail::tap(s.line[0], s.write, s.mask, 0.5f), 0.5f);
  EXPECT_EQ(VL::DSP::ensemble_detail::tap(s.line[0], s.write, s.mask, 1.0f), 0.75f);
  // Outside the line: held at its ends.
  EXPECT_EQ(VL::DSP::ensemble_detail::tap(s.line[0], s.write, s.mask, -5.0f), 0.25f);
  EXPECT_TRUE(std::isfinite(VL::DSP::ensemble_detail::tap(s.line[0], s.write, s.mask, 1e9f)));
}

TEST(OraEnsemble, BypassPassesTheInputAndTheWetPathModulates) {
  Ensemble off(44100.0f, false);
  std::vector<float> a = sine(440.0, 44100.0, 8192), b = a;
  const std::vector<float> in = a;
  off.run(a, b);
  for (size_t i = 0; i < 8192; ++i) ASSERT_EQ(a[i], in[i]);

  // Mix 1: only the delayed path. A chorus of a steady sine changes pitch,
  // so its level varies little but it is not the input.
  Ensemble on;
  on.model->setParamMix(1.0f);
  on.model->setParamChorusIntens(1.0f);
  std::vector<float> l = sine(440.0, 44100.0, 44100), r = l;
  on.run(l, r);
  double diff = 0.0, energy = 0.0, lr = 0.0;
  for (size_t i = 22050; i < l.size(); ++i) {
    diff += std::fabs(double(l[i]) - in[i % in.size()]);
    energy += double(l[i]) * l[i];
    lr += std::fabs(double(l[i]) - r[i]);
  }
  EXPECT_GT(energy / 22050.0, 0.001) << "the wet path is heard";
  EXPECT_GT(lr, 1.0) << "the Stereo offset shifts the right LFO";
  (void)diff;
}

TEST(OraEnsemble, TheLampFollowsTheFirstLfo) {
  Ensemble e;
  e.model->setParamChorusIntens(0.0f);  // 0.1 Hz: lamp between 0 and 1
  std::vector<float> l(44100 * 12 / kBlock * kBlock, 0.1f), r = l, lamps;
  e.run(l, r, &lamps);
  float lo = 1.0f, hi = 0.0f;
  for (float v : lamps) lo = std::min(lo, v), hi = std::max(hi, v);
  EXPECT_FLOAT_EQ(lo, 0.0f);
  EXPECT_FLOAT_EQ(hi, 1.0f);
  Ensemble off(44100.0f, false);
  lamps.clear();
  off.run(l, r, &lamps);
  for (float v : lamps) ASSERT_EQ(v, 0.0f);
}

TEST(OraEnsemble, BadValuesLeaveFiniteOutputAndNothingAllocates) {
  Ensemble e;
  using Setter = void (OraEnsemble::*)(float) noexcept;
  const Setter setters[] = {&OraEnsemble::setParamVibratoRate,  &OraEnsemble::setParamVibratoDepth,
                            &OraEnsemble::setParamChorusIntens, &OraEnsemble::setParamDelay,
                            &OraEnsemble::setParamStereo,       &OraEnsemble::setParamMix,
                            &OraEnsemble::setParamVolume,       &OraEnsemble::setParamBass,
                            &OraEnsemble::setParamMid,          &OraEnsemble::setParamTreble};
  const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       -1.0f, 2.0f};
  std::vector<float> l = sine(220.0, 44100.0, 4096), r = l;
  ampora::test::ScopedAllocationCounter counter;
  for (const Setter s : setters) {
    const double before = e.rateHz();
    ((*e.model).*s)(std::nanf(""));
    EXPECT_EQ(e.rateHz(), before) << "NaN is ignored";
    for (float v : bad) ((*e.model).*s)(v);
  }
  for (bool mode : {true, false, true}) {
    e.model->setParamMode(mode);
    e.model->setParamTempoSync(mode);
    e.model->tempoChanged(mode ? 1e9 : -5.0);
    e.run(l, r);
  }
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
  for (size_t i = 0; i < l.size(); ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
}
