// Dragging and the wheel on a knob, with pointer and wheel events sent to a
// real window as a user's (pointer hiding is off): steps, re-anchoring past
// the ends, Shift for fine steps, inversion, Ctrl for the default value,
// double-click for the preset value, the wheel's accumulation and its touch
// gesture, and values that must never reach the parameter.

#include <gtest/gtest.h>

#include <cmath>

#include <QVariant>

#include "controls_fixture.h"
#include "ui/libs/quick/mouse_cursor_helper.h"
#include "ui/libs/quick/pointer_system.h"

namespace {

using controls_test::MessageLog;
using controls_test::Scene;
using controls_test::spin;

// A parameter whose default is 0.25 and preset 0.75; with `snapSteps` above
// 1 its normalized value only takes that many evenly spaced values. It
// counts its touch gestures.
const char* const kParameter = R"(
  QtObject {
    id: param
    objectName: "param"
    property real normalizedValue: 0.5
    property real value: normalizedValue
    property string valueStr: Math.round(normalizedValue * 100) + " %"
    property string name: "Drive Level"
    property bool touched: false
    property int touches: 0
    property int writes: 0
    property int automationID: 7
    property int snapSteps: 0
    onTouchedChanged: if (touched) ++touches
    onNormalizedValueChanged: {
      ++writes
      if (snapSteps > 1) {
        var snapped = Math.round(normalizedValue * (snapSteps - 1)) / (snapSteps - 1)
        if (snapped !== normalizedValue) normalizedValue = snapped
      }
    }
    function setToDefaultValue() { normalizedValue = 0.25 }
    function setToPresetValue() { normalizedValue = 0.75 }
  }
)";

class DragControl : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = std::make_unique<Scene>(QByteArray(kParameter) + R"(
      MouseArea { objectName: "below"; anchors.fill: parent; property int wheels: 0; onWheel: ++wheels }
      KnobM { objectName: "knob"; x: 50; y: 50; param: param }
    )");
    ASSERT_TRUE(scene->ok()) << scene->error().toStdString();
    knob = scene->item(QStringLiteral("knob"));
    param = scene->find(QStringLiteral("param"));
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(param, nullptr);
    centre = scene->centreOf(knob);
  }
  void TearDown() override { EXPECT_EQ(log.problems(), QString()); }

  double value() const { return param->property("normalizedValue").toDouble(); }
  void setValue(double v) { param->setProperty("normalizedValue", v); }
  // Press at the centre, move by (dx, dy) in one event, release.
  void drag(double dx, double dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    scene->press(centre, modifiers);
    scene->move(centre + QPointF(dx, dy), modifiers);
    scene->release(centre + QPointF(dx, dy), modifiers);
  }

  MessageLog log;
  std::unique_ptr<Scene> scene;
  QQuickItem* knob = nullptr;
  QObject* param = nullptr;
  QPointF centre;
};

TEST_F(DragControl, UpAndRightIncreaseInStepsOfTwoPixels) {
  drag(4, -10);
  EXPECT_NEAR(value(), 0.535, 1e-9);
  EXPECT_EQ(knob->property("automationParameter").toInt(), 7);

  // Down and left decrease; an odd pixel rounds to whole steps.
  setValue(0.5);
  drag(-3, 3);
  EXPECT_NEAR(value(), 0.5 - 3.0 / 200, 1e-9);
}

TEST_F(DragControl, TurningBackPastAnEndMovesAtOnce) {
  scene->press(centre);
  scene->move(centre + QPointF(0, -1000));
  EXPECT_DOUBLE_EQ(value(), 1.0);
  scene->move(centre + QPointF(0, -998));
  EXPECT_NEAR(value(), 0.995, 1e-9);
  scene->move(centre + QPointF(0, 1000));
  EXPECT_DOUBLE_EQ(value(), 0.0);
  scene->move(centre + QPointF(0, 998));
  EXPECT_NEAR(value(), 0.005, 1e-9);
  scene->release(centre);
}

TEST_F(DragControl, ShiftMidDragKeepsTheValueAndMovesFiveTimesSlower) {
  scene->press(centre);
  scene->move(centre + QPointF(0, -20));
  EXPECT_NEAR(value(), 0.55, 1e-9);
  scene->move(centre + QPointF(0, -20), Qt::ShiftModifier);
  EXPECT_NEAR(value(), 0.55, 1e-9);
  scene->move(centre + QPointF(0, -40), Qt::ShiftModifier);
  EXPECT_NEAR(value(), 0.56, 1e-9);
  // Back to coarse steps without a jump either.
  scene->move(centre + QPointF(0, -40));
  EXPECT_NEAR(value(), 0.56, 1e-9);
  scene->move(centre + QPointF(0, -42));
  EXPECT_NEAR(value(), 0.565, 1e-9);
  scene->release(centre);
}

// The pointer as the window system reports it; warps land at once.
class HeldPointer : public vl::quick::support::PointerSystem {
 public:
  QPoint position() override { return at; }
  void setPosition(const QPoint& physical) override { at = physical; }
  int showPointer(bool show) override { return shown += show ? 1 : -1; }
  int monitorScalePercent() override { return 100; }

  QPoint at{400, 300};
  int shown = 0;
};

// With pointer hiding on, the knob reads each move from the frozen
// pointer. A move the window system never reports (it merges or drops a
// move back onto the position it last reported) still counts when the
// button comes up: the whole movement up to the release is the drag.
TEST_F(DragControl, AFrozenDragCountsThePointersMovementUpToTheRelease) {
  HeldPointer pointer;
  vl::quick::support::PointerSystem* previous = vl::quick::support::setPointerSystem(&pointer);
  vl::quick::support::setMouseCursorHidingEnabled(true);
  scene->press(centre);
  pointer.at += QPoint(0, -4);
  scene->move(centre + QPointF(0, -4));
  EXPECT_NEAR(value(), 0.51, 1e-9);
  EXPECT_EQ(pointer.at, QPoint(400, 300)) << "the pointer goes back to where it was frozen";
  EXPECT_EQ(pointer.shown, -1);
  // The last 2 px arrive without a move event.
  pointer.at += QPoint(0, -2);
  scene->release(centre);
  EXPECT_NEAR(value(), 0.515, 1e-9);
  EXPECT_EQ(pointer.at, QPoint(400, 300));
  EXPECT_EQ(pointer.shown, 0);
  EXPECT_EQ(param->property("touches").toInt(), 1);
  EXPECT_FALSE(param->property("touched").toBool());
  vl::quick::support::setMouseCursorHidingEnabled(false);
  vl::quick::support::setPointerSystem(previous);
}

TEST_F(DragControl, InvertedGoesDownWhenDraggedUp) {
  knob->setProperty("inverted", true);
  drag(0, -10);
  EXPECT_NEAR(value(), 0.475, 1e-9);
}

TEST_F(DragControl, CtrlPressSetsTheDefaultAndTheDragGoesOnFromIt) {
  scene->press(centre, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(value(), 0.25);
  EXPECT_TRUE(param->property("touched").toBool());
  scene->move(centre + QPointF(0, -10), Qt::ControlModifier);
  EXPECT_NEAR(value(), 0.275, 1e-9);
  scene->release(centre + QPointF(0, -10));
  EXPECT_FALSE(param->property("touched").toBool());
  EXPECT_EQ(param->property("touches").toInt(), 1);
}

TEST_F(DragControl, DoubleClickSetsThePresetValueUnlessCtrlIsHeld) {
  scene->doubleClick(centre);
  EXPECT_DOUBLE_EQ(value(), 0.75);
  scene->doubleClick(centre, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(value(), 0.25);
}

TEST_F(DragControl, AWheelNotchMovesFiveStepsAndOneWithShift) {
  scene->wheel(centre, QPoint(0, 120));
  EXPECT_NEAR(value(), 0.525, 1e-9);
  scene->wheel(centre, QPoint(0, 120), Qt::ShiftModifier);
  EXPECT_NEAR(value(), 0.53, 1e-9);
  scene->wheel(centre, QPoint(0, -120));
  EXPECT_NEAR(value(), 0.505, 1e-9);
  // A fifth of a notch is one step.
  for (int i = 0; i < 3; ++i) scene->wheel(centre, QPoint(0, 24));
  EXPECT_NEAR(value(), 0.52, 1e-9);
}

TEST_F(DragControl, SmallWheelDeltasAddUpUntilASnappingParameterMoves) {
  param->setProperty("snapSteps", 5);
  setValue(0.5);
  // 0.125 (25 fifths of a notch) is half a snap step: the 25th delta moves
  // the parameter by one step, none before it does.
  for (int i = 0; i < 24; ++i) {
    scene->wheel(centre, QPoint(0, 24));
    ASSERT_DOUBLE_EQ(value(), 0.5) << "after " << i + 1 << " deltas";
  }
  scene->wheel(centre, QPoint(0, 24));
  EXPECT_DOUBLE_EQ(value(), 0.75);
  // The sum starts afresh once the parameter moved.
  scene->wheel(centre, QPoint(0, 24));
  EXPECT_DOUBLE_EQ(value(), 0.75);
}

TEST_F(DragControl, AWheelGestureIsTouchedUntilHalfASecondAfterItsLastEvent) {
  scene->wheel(centre, QPoint(0, 120));
  EXPECT_TRUE(param->property("touched").toBool());
  spin(300);
  scene->wheel(centre, QPoint(0, 120));
  spin(300);
  EXPECT_TRUE(param->property("touched").toBool());
  spin(400);
  EXPECT_FALSE(param->property("touched").toBool());
  EXPECT_EQ(param->property("touches").toInt(), 1);
  // While the button is down the wheel does nothing.
  const double before = value();
  scene->press(centre);
  scene->wheel(centre, QPoint(0, 120));
  EXPECT_DOUBLE_EQ(value(), before);
  scene->release(centre);
}

TEST_F(DragControl, WithTheWheelSwitchedOffTheItemBelowGetsIt) {
  QObject* below = scene->find(QStringLiteral("below"));
  scene->wheel(centre, QPoint(0, 120));
  EXPECT_EQ(below->property("wheels").toInt(), 0);
  knob->setProperty("wheelEnabled", false);
  scene->wheel(centre, QPoint(0, 120));
  EXPECT_EQ(below->property("wheels").toInt(), 1);
  EXPECT_NEAR(value(), 0.525, 1e-9);
}

TEST_F(DragControl, TheLabelShowsTheNameAndTheValueWhileHovered) {
  QQuickItem* label = nullptr;
  for (QQuickItem* item : scene->itemsNamed(QStringLiteral("label")))
    if (item->parentItem() == knob) label = item;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->property("text").toString(), QStringLiteral("Drive Level"));
  knob->setProperty("uppercaseParameterName", true);
  knob->setProperty("lineBreakSpacedParameterName", true);
  EXPECT_EQ(label->property("text").toString(), QStringLiteral("DRIVE\nLEVEL"));
  scene->move(centre);
  EXPECT_EQ(label->property("text").toString(), QStringLiteral("50 %"));
  EXPECT_NEAR(label->y(), knob->height() + 5, 1e-9);
}

QByteArray qmlNumber(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return QByteArray::number(v);
}

// Bad settings count as their defaults and a parameter value that is not a
// number reads as 0: only finite values from 0 to 1 are written.
TEST_F(DragControl, BadSettingsAndValuesNeverWriteANonFiniteValue) {
  const double nan = std::nan("");
  const double inf = INFINITY;
  struct Case {
    const char* property;
    double setting;
  };
  const Case cases[] = {{"steps", 0},
                        {"steps", -5},
                        {"steps", nan},
                        {"steps", inf},
                        {"fineAdjustFactor", 0},
                        {"dragDistancePerStep", 0},
                        {"dragDistancePerStep", nan},
                        {"dragDistancePerStep", -inf},
                        {"stepsPerWheelUnit", 0},
                        {"mouseAreaScale", nan}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " = " + std::to_string(c.setting));
    scene =
        std::make_unique<Scene>(QByteArray(kParameter) + "KnobM { objectName: \"knob\"; x: 50; y: 50; param: param; " +
                                c.property + ": " + qmlNumber(c.setting) + " }\n");
    ASSERT_TRUE(scene->ok()) << scene->error().toStdString();
    param = scene->find(QStringLiteral("param"));
    drag(0, -10);
    EXPECT_NEAR(value(), 0.525, 1e-9);
    scene->wheel(centre, QPoint(0, 120), Qt::ShiftModifier);
    EXPECT_NEAR(value(), 0.53, 1e-9);
  }
  for (double bad : {nan, inf, -inf, -1.0, 2.0}) {
    SCOPED_TRACE(bad);
    setValue(bad);
    drag(0, -10);
    const double v = value();
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
    setValue(bad);
    scene->wheel(centre, QPoint(0, -120));
    EXPECT_TRUE(std::isfinite(value()));
    const double indicator = scene->read(QStringLiteral("indicator"), "rotation").toDouble();
    EXPECT_TRUE(std::isfinite(indicator));
  }
}

// A control whose parameter is never set, or set to null, works on its
// placeholder and shows 0 at first.
TEST(DragControlWithoutParameter, WorksOnItsPlaceholder) {
  MessageLog log;
  Scene scene(R"(
    Slider { objectName: "slider"; x: 50; y: 50 }
    KnobS { objectName: "knob"; x: 50; y: 100; param: null }
  )");
  ASSERT_TRUE(scene.ok()) << scene.error().toStdString();
  for (const char* name : {"slider", "knob"}) {
    SCOPED_TRACE(name);
    QQuickItem* control = scene.item(QString::fromLatin1(name));
    ASSERT_NE(control, nullptr);
    EXPECT_DOUBLE_EQ(control->property("normalizedValue").toDouble(), 0.0);
    const QPointF at = scene.centreOf(control);
    scene.press(at);
    scene.move(at + QPointF(0, -10));
    scene.release(at + QPointF(0, -10));
    EXPECT_NEAR(control->property("normalizedValue").toDouble(), 0.025, 1e-9);
    scene.press(at, Qt::ControlModifier);
    scene.release(at);
    EXPECT_DOUBLE_EQ(control->property("normalizedValue").toDouble(), 0.0);
  }
  EXPECT_EQ(log.problems(), QString());
}

}  // namespace
