#include "dsp/base/sync_helper.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using VL::DSP::LFOHelper;
using VL::DSP::SyncCurve;
using VL::DSP::SyncHelper;

namespace {

class FakeClock : public VL::GP::TickClock {
 public:
  std::int64_t now() const override { return ticks; }
  std::int64_t frequency() const override { return 1000000000; }
  void setMs(double ms) { ticks = std::int64_t(std::llround(ms * 1e6)) + 1234567890123; }
  std::int64_t ticks = 1234567890123;
};

// A rate control (not inverted) over "1/32" to "8/1", like a phaser's.
SyncHelper rateControl() {
  SyncHelper h;
  h.setRange(0.033333335, 9.756098);
  h.setNoteRange(13, 37);
  h.setCurve(SyncCurve::PitchPower, 2.0);
  h.setSampleRate(88200.0);
  return h;
}

}  // namespace

TEST(SyncHelper, NoteValuesOfTheRangeAndTheirRatesAt120Bpm) {
  SyncHelper h = rateControl();
  h.tempoChanged(120.0);
  h.setSynced(true);
  EXPECT_EQ(h.noteIndexAt(0.0), 37);
  EXPECT_EQ(h.noteIndexAt(1.0), 13);
  EXPECT_EQ(h.noteValueTextAt(0.0), "8/1");
  EXPECT_EQ(h.noteValueTextAt(1.0), "1/32");

  struct Case {
    int32_t index;
    const char* text;
    double hz;
  };
  for (const Case& c :
       {Case{22, "1/4", 2.0}, Case{20, "1/4T", 3.0}, Case{24, "1/4.", 1.3333333}, Case{13, "1/32", 16.0},
        Case{37, "8/1", 2.0 / 32.0}, Case{23, "1/2T", 1.5}, Case{21, "1/8.", 2.6666667}, Case{28, "1/1", 0.5}}) {
    EXPECT_EQ(std::string(VL::DSP::noteValueText(c.index)), c.text);
    EXPECT_NEAR(h.noteRate(c.index), c.hz, 1e-6) << c.text;
  }
  EXPECT_STREQ(VL::DSP::noteValueText(0), "Error!");
  EXPECT_STREQ(VL::DSP::noteValueText(40), "Error!");
}

TEST(SyncHelper, ATempoChangeKeepsTheNoteWhileSyncedAndChangesNothingWhileFree) {
  SyncHelper h = rateControl();
  h.tempoChanged(120.0);
  h.setSynced(true);
  // Index 22 ("1/4") lies at 1 - (22 - 13 + 0.5) / 25 on the control.
  const double quarter = 1.0 - 9.5 / 25.0;
  h.setControlPosition(quarter);
  EXPECT_NEAR(h.rate(), 2.0, 1e-9);
  h.tempoChanged(90.0);
  EXPECT_NEAR(h.rate(), 1.5, 1e-9);
  EXPECT_EQ(h.noteValueTextAt(h.controlPosition()), "1/4");

  SyncHelper free = rateControl();
  free.setControlPosition(0.3);
  const double before = free.rate();
  free.tempoChanged(60.0);
  EXPECT_EQ(free.rate(), before);
  // Tempi that are not a tempo never arrive.
  for (double bad : {0.0, -120.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    h.tempoChanged(bad);
    EXPECT_NEAR(h.beatsPerSecond(), 1.5, 1e-12);
  }
}

TEST(SyncHelper, RatesBeyondTheSyncedLimitsStopAtTheNearestAllowedNote) {
  SyncHelper h = rateControl();
  h.tempoChanged(120.0);
  h.setSynced(true);
  h.setRate(100.0);
  EXPECT_NEAR(h.rate(), 9.756098, 1e-9);
  // The position lies in the cell of a note value whose rate is allowed.
  EXPECT_LE(h.noteRate(h.noteIndexAt(h.controlPosition())), 9.756098);
  // Bad control positions stay inside the range.
  for (double bad : {std::nan(""), -1.0, 2.0, std::numeric_limits<double>::infinity()}) {
    h.setControlPosition(bad);
    EXPECT_TRUE(std::isfinite(h.rate()));
    EXPECT_GE(h.controlPosition(), 0.0);
    EXPECT_LE(h.controlPosition(), 1.0);
  }
}

TEST(SyncHelper, TimeControlsMapFreePositionsToMillisecondsAndBack) {
  // A delay time: 1 ms to 2000 ms on a power curve of the period.
  SyncHelper h;
  h.setTimeLimits(1.0, 2000.0);
  h.setInverted(true);
  h.setNoteRange(13, 28);
  h.setCurve(SyncCurve::ReciprocalPower, 2.0);
  EXPECT_NEAR(h.freeRateAt(0.0), 1000.0, 1e-6);
  EXPECT_NEAR(h.freeRateAt(1.0), 0.5, 1e-9);
  for (double x : {0.1, 0.5, 0.9}) {
    h.setControlPosition(x);
    EXPECT_NEAR(h.controlPosition(), x, 1e-9);
  }
  EXPECT_EQ(h.timeTextAt(1.0), "2000 ms");
  EXPECT_EQ(h.timeTextAt(0.0), "   1 ms");
  // Sync moves the time to the nearest note value; free keeps it.
  h.tempoChanged(120.0);
  h.setControlPosition(0.5);  // 500.75 ms
  h.setSynced(true);
  EXPECT_NEAR(h.periodMs(), 500.0, 1e-9);
  EXPECT_EQ(h.syncOrPeriodTextAt(h.controlPosition()), "1/4");
  h.setSynced(false);
  EXPECT_NEAR(h.periodMs(), 500.0, 1e-9);
}

TEST(SyncHelper, TapsHalfASecondApartSetTwoHertz) {
  FakeClock clock;
  SyncHelper h(clock);
  h.setTimeLimits(1.0, 2000.0);
  h.setInverted(true);
  h.setNoteRange(13, 28);
  h.setCurve(SyncCurve::ReciprocalPower, 2.0);
  h.setControlPosition(0.1);
  for (double t : {0.0, 500.0, 1000.0}) {
    clock.setMs(t);
    h.tap(true);
    h.tap(false);
  }
  EXPECT_NEAR(h.rate(), 2.0, 1e-12);
  EXPECT_NEAR(h.tapTempo().tempoBpm(), 120.0, 1e-9);
}

TEST(LFOHelper, FollowsTheSongPositionByStepsOrByAJump) {
  LFOHelper lfo;
  lfo.setRange(0.01, 20.0);
  lfo.setNoteRange(13, 37);
  lfo.setSampleRate(48000.0);
  lfo.tempoChanged(120.0);
  lfo.setSynced(true);
  lfo.setControlPosition(1.0 - 9.5 / 25.0);  // "1/4": one cycle per beat
  EXPECT_NEAR(lfo.cyclesPerBeat(), 1.0, 1e-12);
  EXPECT_NEAR(lfo.phaseIncrement(), 2.0 * 2.0 / 48000.0, 1e-15);

  // Without smoothing the phase jumps to the position's.
  lfo.positionChanged(0.25, true);
  EXPECT_NEAR(lfo.phase(), 0.5, 1e-12);

  lfo.setSmoothCorrection(true);
  lfo.setPhase(0.0);
  lfo.positionChanged(0.25, true);  // error 0.5
  EXPECT_TRUE(lfo.correcting());
  EXPECT_EQ(lfo.correctionSamplesLeft(), 2500);
  EXPECT_DOUBLE_EQ(lfo.correctionStep(), 0.0002);
  lfo.setPhase(0.5 - 0.00015);
  lfo.positionChanged(0.25, true);  // error 0.00015: too small to step
  EXPECT_FALSE(lfo.correcting());
  EXPECT_NEAR(lfo.phase(), 0.5, 1e-12);

  // Stopped transport, or free: no following.
  lfo.setPhase(0.0);
  lfo.positionChanged(0.25, false);
  EXPECT_EQ(lfo.phase(), 0.0);
}

TEST(LFOHelper, ACorrectionOfHalfACycleTakes2500Samples) {
  LFOHelper lfo;
  lfo.setRange(0.01, 20.0);
  lfo.setNoteRange(13, 37);
  lfo.setSampleRate(48000.0);
  lfo.tempoChanged(120.0);
  lfo.setSynced(true);
  lfo.setControlPosition(1.0 - 9.5 / 25.0);  // "1/4"
  lfo.setSmoothCorrection(true);
  lfo.setPhase(0.0);
  lfo.positionChanged(0.25, true);
  const double step = lfo.phaseIncrement();
  int samples = 0;
  while (lfo.correcting() && samples < 10000) {
    lfo.advance();
    ++samples;
  }
  EXPECT_EQ(samples, 2500);
  EXPECT_NEAR(lfo.phase(), 0.5 + 2500 * step, 1e-9);
}

TEST(TempoSyncedTime, SnapsFreeRatesToTempoRelatedTimes) {
  EXPECT_NEAR(VL::DSP::tempoSyncedTimeMs(1.0f, false, 120.0f), 1000.0f, 0.05f);
  EXPECT_NEAR(VL::DSP::tempoSyncedTimeMs(1.3f, false, 120.0f), 750.0f, 0.05f);
  EXPECT_NEAR(VL::DSP::tempoSyncedTimeMs(0.8f, false, 120.0f), 1333.33f, 0.1f);
  EXPECT_EQ(VL::DSP::tempoSyncedTimeMs(0.0f, false, 120.0f), 0.0f);
  EXPECT_NEAR(VL::DSP::tempoSyncedTimeMs(1.0f, false, std::nanf("")), 1000.0f, 0.05f);
}

TEST(SyncHelper, TextsIgnoreTheNumericLocale) {
  SyncHelper h = rateControl();
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  const std::string text = h.noteValueTextAt(1.0);
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!german) GTEST_SKIP() << "no de_DE locale here";
  EXPECT_EQ(text, "9.76 Hz");
}
