// The level meters: the law applied once to the DSP's raw level, the rise
// at once and the fall of at most 1/30 per tick, the peak lamp's 25 ticks,
// bad levels; the input-level lamps; and the two meter panel bases on a
// component whose DSP keeps two levels, active and inactive.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/base/relaxed_atomic.h"
#include "rack/component/meter_law.h"
#include "support/qt_test_main.h"
#include "tests/ui/objects/panel_fixture.h"
#include "ui/objects/panel/level_meter.h"
#include "ui/objects/panel/meter_component_ui.h"

namespace {

using ampora_test::PanelTest;
using vl::ampora::qt::QLevelIndicators;
using vl::ampora::qt::QLevelMeter;
using vl::ampora::qt::QMeterComponentUI;
using vl::ampora::qt::QStereoMeterComponentUI;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(LevelMeter, ShowsTheRootOfTheLevelOnceAndIgnoresNaN) {
  const struct {
    float level;
    float shown;
    int valueSignals;
  } cases[] = {
      {0.0f, 0.0f, 0},  {1e-23f, 0.0f, 0},     {4.0f, 1.0f, 1},      {0.25f, 0.5f, 1},         {1.0f, 1.0f, 1},
      {-1.0f, 0.0f, 0}, {-kInfinity, 0.0f, 0}, {kInfinity, 1.0f, 1}, {std::nanf(""), 0.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    QLevelMeter meter;
    QSignalSpy changed(&meter, &QLevelMeter::valueChanged);
    meter.setLevel(c.level);
    EXPECT_FLOAT_EQ(meter.value(), c.shown);
    EXPECT_EQ(changed.count(), c.valueSignals);
  }

  // A NaN changes nothing at all: neither the value nor the lamp's count.
  QLevelMeter meter;
  meter.setLevel(0.91f);
  meter.setLevel(0.25f);
  QSignalSpy changed(&meter, &QLevelMeter::valueChanged);
  QSignalSpy lamp(&meter, &QLevelMeter::peakChanged);
  meter.setLevel(std::nanf(""));
  EXPECT_EQ(changed.count() + lamp.count(), 0);
  EXPECT_EQ(meter.peakHold(), QLevelMeter::kPeakHoldTicks - 1);
}

TEST(LevelMeter, ThePeakLampHoldsTwentyFiveQuietTicks) {
  QLevelMeter meter;
  QSignalSpy lamp(&meter, &QLevelMeter::peakChanged);
  meter.setLevel(0.9025f);
  EXPECT_FLOAT_EQ(meter.value(), 0.95f);
  EXPECT_FALSE(meter.peak()) << "0.95 is not above 0.95";
  EXPECT_EQ(lamp.count(), 0);

  meter.setLevel(0.91f);
  EXPECT_TRUE(meter.peak());
  EXPECT_EQ(lamp.count(), 1);
  meter.setLevel(0.95f);
  EXPECT_EQ(lamp.count(), 2) << "every loud tick announces the lamp";
  for (int tick = 1; tick <= 24; ++tick) meter.setLevel(0.0f);
  EXPECT_TRUE(meter.peak()) << "still lit at the 24th quiet tick";
  EXPECT_EQ(lamp.count(), 2);
  meter.setLevel(0.0f);
  EXPECT_FALSE(meter.peak()) << "out at the 25th";
  EXPECT_EQ(lamp.count(), 3);
  meter.setLevel(0.0f);
  EXPECT_EQ(lamp.count(), 3);
}

TEST(LevelMeter, RisesAtOnceAndFallsAThirtiethPerTick) {
  QLevelMeter meter;
  meter.setLevel(1.0f);
  QSignalSpy changed(&meter, &QLevelMeter::valueChanged);
  for (int tick = 1; tick < 30; ++tick) {
    meter.setLevel(0.0f);
    EXPECT_NEAR(meter.value(), 1.0f - float(tick) / 30.0f, 1e-5f) << tick;
  }
  meter.setLevel(0.0f);
  EXPECT_EQ(meter.value(), 0.0f) << "at 0 after 30 ticks";
  EXPECT_EQ(changed.count(), 30);
  meter.setLevel(0.0f);
  EXPECT_EQ(changed.count(), 30);

  // A fall stops at the level; a louder level is shown at once.
  meter.setLevel(1.0f);
  meter.setLevel(0.9025f);
  EXPECT_NEAR(meter.value(), 1.0f - 1.0f / 30.0f, 1e-6f);
  meter.setLevel(0.9025f);
  EXPECT_FLOAT_EQ(meter.value(), 0.95f);
  meter.setLevel(0.9025f);
  EXPECT_FLOAT_EQ(meter.value(), 0.95f);
  meter.setLevel(0.04f);
  meter.setLevel(1.0f);
  EXPECT_EQ(meter.value(), 1.0f);
}

TEST(LevelIndicators, OneLampPerRangeInOrderLowOkHigh) {
  const struct {
    float db;
    bool low, ok, high;
  } cases[] = {
      {-70.5f, false, false, false},     {-70.0f, true, false, false},         {-23.01f, true, false, false},
      {-23.0f, false, true, false},      {-15.01f, false, true, false},        {-15.0f, false, false, true},
      {6.0f, false, false, true},        {kInfinity, false, false, true},      {-100.0f, false, false, false},
      {-kInfinity, false, false, false}, {std::nanf(""), false, false, false},
  };
  float level = 0.0f;
  QLevelIndicators lamps([&level] { return level; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.db);
    level = c.db;
    lamps.update();
    EXPECT_EQ(lamps.inputLow(), c.low);
    EXPECT_EQ(lamps.inputOk(), c.ok);
    EXPECT_EQ(lamps.inputHigh(), c.high);
  }

  // Each lamp that changes emits once, low before ok before high.
  std::vector<std::string> order;
  QObject::connect(&lamps, &QLevelIndicators::inputLowChanged, [&] { order.push_back("low"); });
  QObject::connect(&lamps, &QLevelIndicators::inputOkChanged, [&] { order.push_back("ok"); });
  QObject::connect(&lamps, &QLevelIndicators::inputHighChanged, [&] { order.push_back("high"); });
  level = -20.0f;
  lamps.update();
  lamps.update();
  level = -40.0f;
  lamps.update();
  EXPECT_EQ(order, (std::vector<std::string>{"ok", "low", "ok"}));

  QLevelIndicators sourceless;
  sourceless.update();
  EXPECT_FALSE(sourceless.inputLow() || sourceless.inputOk() || sourceless.inputHigh());
}

// A component whose DSP keeps two levels, as the impulse-response
// components' DSP does, and the meter panels of the tests on it.
constexpr uint32_t kLevelType = 910100;

class LevelDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = LevelDsp;

  VL::DSP::RelaxedAtomic<float> left{0.0f};
  VL::DSP::RelaxedAtomic<float> right{0.0f};
};

class LevelAudio : public VL::ORA::COMP::ComponentAudio<LevelAudio, LevelDsp> {
 public:
  LevelDsp* levels() { return static_cast<LevelDsp*>(dspAddress(audioDataForRead())); }
};

class LevelProbe : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return kLevelType; }
  std::string typeName() const override { return "Level Probe"; }
  bool hasSmallView() const override { return true; }
  LevelDsp* dsp() { return static_cast<LevelAudio*>(audio())->levels(); }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<LevelAudio>();
  }
};

// Hands the DSP's raw levels to the meters, as the stereo-meter panels do.
class StereoProbeUI : public QStereoMeterComponentUI {
 public:
  explicit StereoProbeUI(VL::ORA::COMP::Component* component) : QStereoMeterComponentUI(component) {}
  std::pair<float, float> levels() override {
    ++asked;
    const VL::ORA::COMP::PanelMeterValues raw =
        VL::ORA::COMP::takePanelMeterLevels(component()->audio(), &LevelDsp::left, &LevelDsp::right);
    return {raw.first, raw.second};
  }
  int asked = 0;
};

class MeterProbeUI : public QMeterComponentUI {
 public:
  explicit MeterProbeUI(VL::ORA::COMP::Component* component) : QMeterComponentUI(component) {}
  float computeMeterValue() override { return next; }
  float next = 0.3f;
};

class MeterPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    VL::ORA::DB::registerComponentType(
        {kLevelType, "Test", "Level Probe", [] { return std::make_unique<LevelProbe>(); }});
    PanelTest::SetUp();
    probe = static_cast<LevelProbe*>(rack().appendComponent(components().createComponent(kLevelType)));
  }
  void TearDown() override {
    PanelTest::TearDown();
    VL::ORA::DB::unregisterComponentType(kLevelType);
  }
  LevelProbe* probe = nullptr;
};

TEST_F(MeterPanelTest, StereoMetersShowTheDspLevelsThroughTheLawOnce) {
  ASSERT_FALSE(probe->isOff());
  StereoProbeUI panel(probe);
  EXPECT_EQ(panel.property("leftLevelMeter").value<QLevelMeter*>(), panel.leftLevelMeter());
  EXPECT_EQ(panel.property("rightLevelMeter").value<QLevelMeter*>(), panel.rightLevelMeter());
  probe->dsp()->left.store(0.25f);
  probe->dsp()->right.store(4.0f);
  panel.updateFromEngine();
  EXPECT_FLOAT_EQ(panel.leftLevelMeter()->value(), 0.5f) << "a DSP level of 0.25 shows 0.5";
  EXPECT_FLOAT_EQ(panel.rightLevelMeter()->value(), 1.0f);
  EXPECT_TRUE(panel.rightLevelMeter()->peak());
  EXPECT_FALSE(panel.leftLevelMeter()->peak());
  EXPECT_EQ(probe->dsp()->left.load(), 0.0f) << "the read took the levels";
}

TEST_F(MeterPanelTest, InactiveMeterPanelsShowZeroAndFullScale) {
  probe->suspend();
  ASSERT_TRUE(probe->isOff());
  probe->dsp()->left.store(0.25f);
  probe->dsp()->right.store(0.25f);
  StereoProbeUI stereo(probe);
  MeterProbeUI single(probe);
  QSignalSpy meterChanged(&single, &QMeterComponentUI::meterValueChanged);
  stereo.updateFromEngine();
  single.updateFromEngine();
  EXPECT_EQ(stereo.leftLevelMeter()->value(), 0.0f);
  EXPECT_EQ(stereo.rightLevelMeter()->value(), 0.0f);
  EXPECT_EQ(stereo.asked, 0) << "an inactive effect is not read";
  EXPECT_EQ(single.meterValue(), 1.0f);
  EXPECT_EQ(meterChanged.count(), 0);

  // Running again: the single meter shows what its panel computes, and a
  // NaN changes nothing.
  probe->resume();
  ASSERT_FALSE(probe->isOff());
  single.updateFromEngine();
  EXPECT_FLOAT_EQ(single.meterValue(), 0.3f);
  EXPECT_EQ(meterChanged.count(), 1);
  single.updateFromEngine();
  EXPECT_EQ(meterChanged.count(), 1);
  single.next = std::nanf("");
  single.updateFromEngine();
  EXPECT_FLOAT_EQ(single.meterValue(), 0.3f);
  EXPECT_EQ(meterChanged.count(), 1);

  // Panels without a component are inactive.
  QStereoMeterComponentUI bareStereo;
  QMeterComponentUI bareSingle;
  bareStereo.updateFromEngine();
  bareSingle.updateFromEngine();
  EXPECT_EQ(bareStereo.leftLevelMeter()->value(), 0.0f);
  EXPECT_EQ(bareSingle.meterValue(), 1.0f);
  EXPECT_EQ(bareSingle.name(), "Overload this function");
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
