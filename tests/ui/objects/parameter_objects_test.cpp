// Parameter objects of a panel on a real rack document: gestures and their
// undo steps, the latches, the bool, bool-float and int kinds, modulation
// and automation as the poll reports them, and bad values from QML.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <string>

#include "support/qt_test_main.h"
#include "tests/ui/objects/panel_fixture.h"

namespace {

using ampora_test::PanelTest;
using ampora_test::StepProbe;
using vl::ampora::qt::QBoolFloatParameterUI;
using vl::ampora::qt::QBoolParameterUI;
using vl::ampora::qt::QComponentUI;
using vl::ampora::qt::QFloatLatchParameterUI;
using vl::ampora::qt::QFloatParameterUI;
using vl::ampora::qt::QFloatReadOnlyParameterUI;
using vl::ampora::qt::QIntLatchParameterUI;
using vl::ampora::qt::QIntParameterUI;
using VL::ORA::COMP::AC30;
using VL::ORA::COMP::ParameterBase;

TEST_F(PanelTest, AWholeDragIsOneStepAndAWriteOfTheSameValueNone) {
  AC30* amp = addVeDor();
  QComponentUI panel(amp);
  panel.addFloatParameter("Tb");
  auto* treble = object<QFloatParameterUI>(panel, "Tb");
  ParameterBase& engine = parameter(amp, "Tb");
  undo().clear();
  QSignalSpy value(treble, &QFloatParameterUI::onValueChanged);
  QSignalSpy text(treble, &QFloatParameterUI::onValueStrChanged);
  QSignalSpy touched(treble, &QFloatParameterUI::onTouchedChanged);

  treble->setValue(0.5f);
  EXPECT_EQ(value.count(), 0);
  EXPECT_EQ(touched.count(), 2) << "a write outside a drag is a gesture of its own";
  EXPECT_EQ(undo().undoCount(), 0u);

  treble->setTouched(true);
  for (float v : {0.55f, 0.6f, 0.65f}) treble->setValue(v);
  EXPECT_EQ(value.count(), 3);
  EXPECT_EQ(text.count(), 3);
  EXPECT_EQ(touched.count(), 3);
  treble->setTouched(false);
  EXPECT_EQ(touched.count(), 4);
  EXPECT_EQ(undo().undoCount(), 1u);
  EXPECT_EQ(undo().undoName(), "Modify Treble");
  EXPECT_FLOAT_EQ(engine.asFloat(), 0.65f);
  EXPECT_EQ(treble->valueString(), "6.50");

  // A second drag is a second step.
  treble->setTouched(true);
  treble->setNormalizedValue(0.7f);
  treble->setNormalizedValue(0.8f);
  treble->setTouched(false);
  EXPECT_EQ(undo().undoCount(), 2u);
  ASSERT_TRUE(stepBack());
  EXPECT_FLOAT_EQ(engine.asFloat(), 0.65f);
  ASSERT_TRUE(stepBack());
  EXPECT_FLOAT_EQ(engine.asFloat(), 0.5f) << "undo restores the start of the drag";
  panel.updateFromEngine();
  EXPECT_FLOAT_EQ(treble->value(), 0.5f) << "the poll brings the undone value";
}

TEST_F(PanelTest, EquallyNamedParametersOfTwoComponentsStayTwoSteps) {
  AC30* first = addVeDor();
  AC30* second = addVeDor();
  QComponentUI a(first), b(second);
  a.addFloatParameter("Tb");
  b.addFloatParameter("Tb");
  undo().clear();
  object<QFloatParameterUI>(a, "Tb")->setValue(0.1f);
  object<QFloatParameterUI>(b, "Tb")->setValue(0.2f);
  EXPECT_EQ(undo().undoCount(), 2u);
  ASSERT_TRUE(stepBack());
  EXPECT_FLOAT_EQ(parameter(second, "Tb").asFloat(), 0.5f);
  EXPECT_FLOAT_EQ(parameter(first, "Tb").asFloat(), 0.1f);
}

TEST_F(PanelTest, AFloatLatchWritesOnceWhenReleased) {
  AC30* amp = addVeDor();
  QComponentUI panel(amp);
  panel.addFloatLatchParameter("Tb");
  auto* latch = object<QFloatLatchParameterUI>(panel, "Tb");
  ASSERT_NE(latch, nullptr);
  ParameterBase& engine = parameter(amp, "Tb");
  undo().clear();
  QSignalSpy touched(latch, &QFloatParameterUI::onTouchedChanged);
  QSignalSpy value(latch, &QFloatParameterUI::onValueChanged);

  latch->setTouched(true);
  EXPECT_EQ(touched.count(), 1);
  latch->setValue(0.7f);
  latch->setNormalizedValue(0.8f);
  EXPECT_FLOAT_EQ(latch->value(), 0.8f);
  EXPECT_EQ(latch->valueString(), "8.00");
  EXPECT_EQ(value.count(), 2);
  EXPECT_FLOAT_EQ(engine.asFloat(), 0.5f) << "the engine waits for the release";
  EXPECT_EQ(undo().undoCount(), 0u);
  latch->setTouched(false);
  EXPECT_EQ(touched.count(), 4) << "begin, end and release";
  EXPECT_FLOAT_EQ(engine.asFloat(), 0.8f);
  EXPECT_EQ(undo().undoCount(), 1u);
  EXPECT_EQ(undo().undoName(), "Modify Treble");

  // Released at the engine's value: nothing to record.
  latch->setTouched(true);
  latch->setNormalizedValue(0.8f);
  latch->setTouched(false);
  EXPECT_EQ(undo().undoCount(), 1u);
  EXPECT_EQ(touched.count(), 8);

  // Defaults pass through the latch too.
  latch->setTouched(true);
  latch->setToDefaultValue();
  EXPECT_FLOAT_EQ(engine.asFloat(), 0.8f);
  latch->setTouched(false);
  EXPECT_FLOAT_EQ(engine.asFloat(), 0.5f);
}

TEST_F(PanelTest, IntObjectsHoldWholeStepsAndDefaultIsOneStep) {
  StepProbe* probe = addStepProbe();
  QComponentUI panel(probe);
  panel.addIntParameter("Md");
  panel.addIntLatchParameter("Md");
  panel.addIntParameter("One");
  auto* plain = dynamic_cast<QIntParameterUI*>(panel.parameterObjects()[0].get());
  auto* latch = object<QIntLatchParameterUI>(panel, "Md");
  auto* single = object<QIntParameterUI>(panel, "One");
  ParameterBase& mode = parameter(probe, "Md");
  mode.setValue(int32_t(4));
  panel.updateFromEngine();
  undo().clear();

  EXPECT_EQ(plain->minimumValue(), 0);
  EXPECT_EQ(plain->maximumValue(), 4);
  EXPECT_EQ(plain->numSteps(), 5);
  EXPECT_EQ(plain->convertValueToString(1), "mode 1");
  EXPECT_EQ(single->minimumValue(), 3);
  EXPECT_EQ(single->maximumValue(), 3);
  EXPECT_EQ(single->convertValueToString(3), "mode 0") << "a single value is position 0";

  latch->setTouched(true);
  latch->setNormalizedValue(0.3f);
  EXPECT_FLOAT_EQ(latch->latchedPosition(), 0.25f) << "the converter's step, not the position given";
  EXPECT_EQ(latch->value(), 1);
  EXPECT_EQ(mode.asInt(), 4);
  latch->setTouched(false);
  EXPECT_EQ(mode.asInt(), 1);
  EXPECT_EQ(undo().undoCount(), 1u);

  plain->setToDefaultValue();
  EXPECT_EQ(mode.asInt(), 2);
  EXPECT_EQ(plain->value(), 2);
  EXPECT_EQ(undo().undoCount(), 2u) << "setting the default untouched is one step";
  EXPECT_EQ(undo().undoName(), "Modify Mode");
}

TEST_F(PanelTest, BoolAndBoolFloatObjects) {
  AC30* amp = addVeDor();
  QComponentUI panel(amp);
  panel.addBoolParameter("Hz");
  auto* mains = object<QBoolParameterUI>(panel, "Hz");
  EXPECT_EQ(mains->numSteps(), 2);

  ParameterBase& treble = parameter(amp, "Tb");
  treble.setValue(0.3f);
  panel.addBoolFloatParameter("Tb");
  auto* view = object<QBoolFloatParameterUI>(panel, "Tb");
  EXPECT_EQ(view->numSteps(), 2);
  EXPECT_TRUE(view->value()) << "the engine's own bool view: not 0";
  QSignalSpy changed(view, &QBoolParameterUI::onValueChanged);
  panel.updateFromEngine();
  EXPECT_FALSE(view->value()) << "from the first poll on: above 0.5";
  EXPECT_EQ(changed.count(), 1);

  treble.setValue(0.0f);
  panel.updateFromEngine();
  changed.clear();
  view->setValue(true);
  EXPECT_FLOAT_EQ(treble.asFloat(), 1.0f);
  EXPECT_EQ(changed.count(), 1);
  panel.updateFromEngine();
  EXPECT_EQ(changed.count(), 1) << "the poll sees nothing new";
}

TEST_F(PanelTest, ModulationAndAutomationReachTheObjectAtThePoll) {
  AC30* amp = addVeDor();
  QComponentUI panel(amp);
  panel.addFloatParameter("Tb");
  panel.updateFromEngine();
  auto* treble = object<QFloatParameterUI>(panel, "Tb");
  ParameterBase& engine = parameter(amp, "Tb");
  QSignalSpy modulated(treble, &QFloatParameterUI::onModulatedChanged);
  QSignalSpy modulatedValue(treble, &QFloatParameterUI::onNormalizedModulatedValueChanged);
  QSignalSpy automation(treble, &QFloatParameterUI::onAutomationIDChanged);

  engine.setModulated(true);
  engine.setModulationOffset(0.9f);
  panel.updateFromEngine();
  EXPECT_EQ(modulated.count(), 1);
  EXPECT_EQ(modulatedValue.count(), 1);
  EXPECT_TRUE(treble->modulated());
  EXPECT_FLOAT_EQ(treble->normalizedModulatedValue(), 1.0f) << "limited to 0..1";
  engine.setModulationOffset(-0.9f);
  panel.updateFromEngine();
  EXPECT_EQ(modulated.count(), 1);
  EXPECT_EQ(modulatedValue.count(), 2) << "every poll that sees a change while modulated";
  EXPECT_FLOAT_EQ(treble->normalizedModulatedValue(), 0.0f);

  engine.setAutomationIndex(17);
  panel.updateFromEngine();
  panel.updateFromEngine();
  EXPECT_EQ(automation.count(), 1);
  EXPECT_EQ(treble->automationID(), 17);
}

TEST_F(PanelTest, ModulatableHoldsExactlyForAutomatableModulatableAndNotMeta) {
  AC30* amp = addVeDor();
  QComponentUI panel(amp);
  panel.addFloatParameter("Tb");
  auto* treble = object<QFloatParameterUI>(panel, "Tb");
  ParameterBase& engine = parameter(amp, "Tb");
  const uint32_t others = engine.flags() & ~0x1C0u;
  for (uint32_t bits = 0; bits < 8; ++bits) {
    engine.setFlags(others | (bits << 6));
    EXPECT_EQ(treble->modulatable(), (bits << 6) == 0x140u) << bits;
    EXPECT_EQ(treble->automatable(), (bits & 1u) != 0) << bits;
  }
}

TEST_F(PanelTest, BadValuesAreLimitedOrIgnoredAndNeverShownAsNaN) {
  StepProbe* probe = addStepProbe();
  QComponentUI panel(probe);
  panel.addFloatParameter("Gn");
  panel.addIntParameter("Md");
  panel.addBoolParameter("Sw");
  panel.addFloatLatchParameter("Gn");
  panel.addFloatReadOnlyParameter("Gn");
  auto* gain = dynamic_cast<QFloatParameterUI*>(panel.parameterObjects()[0].get());
  auto* mode = object<QIntParameterUI>(panel, "Md");
  auto* sw = object<QBoolParameterUI>(panel, "Sw");
  auto* latch = dynamic_cast<QFloatLatchParameterUI*>(panel.parameterObjects()[3].get());
  auto* readOnly = object<QFloatReadOnlyParameterUI>(panel, "Gn");
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();

  struct Case {
    float written;
    float gain;
    int mode;
  };
  const Case cases[] = {{nan, 0.5f, 2}, {inf, 1.0f, 4}, {-inf, 0.0f, 0}, {-1.0f, 0.0f, 0}, {2.0f, 1.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    parameter(probe, "Gn").setValue(0.5f);
    parameter(probe, "Md").setValue(int32_t(2));
    panel.updateFromEngine();
    gain->setValue(c.written);
    EXPECT_FLOAT_EQ(parameter(probe, "Gn").asFloat(), c.gain);
    gain->setNormalizedValue(c.written);
    EXPECT_FLOAT_EQ(parameter(probe, "Gn").asFloat(), c.gain);
    EXPECT_TRUE(gain->setProperty("value", c.written));
    EXPECT_FLOAT_EQ(gain->value(), c.gain);
    mode->setNormalizedValue(c.written);
    EXPECT_EQ(mode->value(), c.mode);
    sw->setNormalizedValue(c.written);
    latch->setTouched(true);
    latch->setValue(c.written);
    latch->setNormalizedValue(c.written);
    latch->setTouched(false);
    panel.updateFromEngine();
    for (float shown :
         {gain->value(), gain->normalizedValue(), gain->normalizedModulatedValue(), latch->value(),
          latch->normalizedValue(), readOnly->value(), readOnly->normalizedValue(), sw->normalizedValue()})
      EXPECT_TRUE(std::isfinite(shown));
  }
  for (int written : {-1, 2, 7, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    mode->setValue(written);
    EXPECT_GE(mode->value(), 0);
    EXPECT_LE(mode->value(), 4);
    EXPECT_FALSE(mode->convertValueToString(written).isEmpty());
  }
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
