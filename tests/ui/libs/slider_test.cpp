// The control library's slider: pointer positions with snapping and live
// values, the range limit after completion (inverted ranges too), key and
// wheel steps with their accumulation, and the handle's implicit size.

#include "ui/libs/controlsuite/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "qml_fixture.h"

namespace {

using velorine_control_suite::Slider;

// A complete slider, 100 pixels of track (no paddings) by 20.
std::unique_ptr<Slider> makeSlider(qreal from, qreal to, qreal step = 0, Slider::SnapMode snap = Slider::NoSnap) {
  auto slider = std::make_unique<Slider>();
  slider->setSize(QSizeF(100, 20));
  slider->setFrom(from);
  slider->setTo(to);
  slider->setStepSize(step);
  slider->setSnapMode(snap);
  return slider;
}

void mouse(Slider& slider, QEvent::Type type, qreal x) {
  QMouseEvent event(type, QPointF(x, 10), QPointF(x, 10), QPointF(x, 10), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&slider, &event);
}

void key(Slider& slider, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, code, modifiers);
  QCoreApplication::sendEvent(&slider, &press);
  QKeyEvent release(QEvent::KeyRelease, code, modifiers);
  QCoreApplication::sendEvent(&slider, &release);
}

void wheel(Slider& slider, QPoint angle, QPoint pixels = QPoint(),
           Qt::MouseEventSource source = Qt::MouseEventNotSynthesized, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
  QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false, source);
  QCoreApplication::sendEvent(&slider, &event);
}

TEST(Slider, DraggingSnapsPositionAndValueByMode) {
  struct Case {
    Slider::SnapMode snap;
    bool live;
    qreal dragPosition;
    qreal dragValue;
  };
  const Case cases[] = {
      {Slider::SnapAlways, true, 0.5, 0.5},
      {Slider::SnapOnRelease, true, 0.6, 0.5},
      {Slider::NoSnap, false, 0.6, 0},
  };
  for (const Case& c : cases) {
    auto slider = makeSlider(0, 1, 0.25, c.snap);
    slider->setLive(c.live);
    QSignalSpy moved(slider.get(), &Slider::moved);
    mouse(*slider, QEvent::MouseButtonPress, 10);
    EXPECT_TRUE(slider->isPressed());
    mouse(*slider, QEvent::MouseMove, 60);
    EXPECT_DOUBLE_EQ(slider->position(), c.dragPosition) << c.snap;
    EXPECT_DOUBLE_EQ(slider->value(), c.dragValue) << c.snap;
    mouse(*slider, QEvent::MouseButtonRelease, 60);
    EXPECT_FALSE(slider->isPressed());
    const qreal released = c.snap == Slider::NoSnap ? 0.6 : 0.5;
    EXPECT_DOUBLE_EQ(slider->position(), released) << c.snap;
    EXPECT_DOUBLE_EQ(slider->value(), 0.5) << "the value is always on a step";
    EXPECT_GE(moved.count(), 1);
  }
}

TEST(Slider, ValueStaysInTheRangeOnceComplete) {
  auto inverted = makeSlider(10, 0);
  inverted->setValue(12);
  EXPECT_EQ(inverted->value(), 10);
  EXPECT_EQ(inverted->position(), 0);
  inverted->setValue(2.5);
  EXPECT_DOUBLE_EQ(inverted->position(), 0.75);

  auto slider = makeSlider(0, 1);
  slider->setValue(0.5);
  slider->setTo(2);
  EXPECT_DOUBLE_EQ(slider->position(), 0.25);
  slider->setValue(std::numeric_limits<qreal>::quiet_NaN());
  EXPECT_EQ(slider->value(), 0.5) << "NaN changes nothing";

  auto empty = makeSlider(3, 3);
  empty->setValue(7);
  EXPECT_EQ(empty->value(), 3);
  EXPECT_EQ(empty->position(), 0);
  mouse(*empty, QEvent::MouseButtonPress, 40);
  EXPECT_EQ(empty->value(), 3);
  key(*empty, Qt::Key_Right);
  EXPECT_EQ(empty->value(), 3);
}

class SliderQmlTest : public ampora_test::QmlEngineFixture {};

TEST_F(SliderQmlTest, ValuesWrittenBeforeCompletionAreLimitedAtCompletion) {
  auto slider = create<Slider>(
      "import com.velorine.VelorineControlSuite 1.0\n"
      "import com.velorine.VelorineControlSuite.private 1.0 as P\n"
      "P.VCTSSlider { from: 0; to: 4; value: 9; snapMode: P.VCTSSlider.SnapAlways }\n");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), 4);
  EXPECT_EQ(slider->position(), 1);
  EXPECT_EQ(slider->snapMode(), Slider::SnapAlways);
  EXPECT_EQ(slider->focusPolicy(), Qt::StrongFocus);
}

TEST(Slider, KeysStepByStepSizeOrAFractionOfTheRange) {
  struct Case {
    qreal step;
    Qt::KeyboardModifiers modifiers;
    int key;
    qreal expected;
    bool ours;  // a key of the slider's orientation
  };
  const Case cases[] = {
      {0, Qt::NoModifier, Qt::Key_Right, 2, true},     // 10 % of 0..20
      {0, Qt::ShiftModifier, Qt::Key_Right, 5, true},  // 25 %
      {1, Qt::ShiftModifier, Qt::Key_Right, 2, true},  // two steps
      {1, Qt::NoModifier, Qt::Key_Left, 0, true},      // already at the start
      {1, Qt::NoModifier, Qt::Key_Up, 0, false},
  };
  for (const Case& c : cases) {
    auto slider = makeSlider(0, 20, c.step);
    QSignalSpy moved(slider.get(), &Slider::moved);
    QSignalSpy pressed(slider.get(), &Slider::pressedChanged);
    key(*slider, c.key, c.modifiers);
    EXPECT_DOUBLE_EQ(slider->value(), c.expected) << c.key << " " << c.step;
    EXPECT_EQ(moved.count(), c.expected != 0 ? 1 : 0);
    EXPECT_EQ(pressed.count(), c.ours ? 2 : 0) << "pressed while the key is held";
  }
  auto vertical = makeSlider(0, 1, 0.1);
  vertical->setOrientation(Qt::Vertical);
  key(*vertical, Qt::Key_Up);
  EXPECT_DOUBLE_EQ(vertical->value(), 0.1);
  EXPECT_DOUBLE_EQ(vertical->visualPosition(), 0.9);
}

TEST(Slider, IncreaseAtTheEndChangesNothing) {
  auto slider = makeSlider(0, 1);
  slider->setValue(1);
  QSignalSpy changed(slider.get(), &Slider::valueChanged);
  QSignalSpy moved(slider.get(), &Slider::moved);
  slider->increase();
  EXPECT_EQ(changed.count(), 0);
  slider->decrease();
  EXPECT_DOUBLE_EQ(slider->value(), 0.9);
  EXPECT_EQ(moved.count(), 0);
}

TEST(Slider, WheelStepsAccumulateTrackPadPixels) {
  auto slider = makeSlider(0, 1, 0.1);
  slider->setWheelEnabled(true);
  wheel(*slider, QPoint(0, 120));
  EXPECT_DOUBLE_EQ(slider->value(), 0.1);

  wheel(*slider, QPoint(), QPoint(0, 10), Qt::MouseEventSynthesizedBySystem);
  EXPECT_DOUBLE_EQ(slider->value(), 0.1) << "10 pixels are not a step yet";
  wheel(*slider, QPoint(), QPoint(0, 6), Qt::MouseEventSynthesizedBySystem);
  EXPECT_DOUBLE_EQ(slider->value(), 0.2);

  wheel(*slider, QPoint(), QPoint(0, 10), Qt::MouseEventSynthesizedBySystem);
  QTest::qWait(Slider::kAccumulatedWheelTimeout + 150);
  wheel(*slider, QPoint(), QPoint(0, 6), Qt::MouseEventSynthesizedBySystem);
  EXPECT_DOUBLE_EQ(slider->value(), 0.2) << "the remainder expired";

  wheel(*slider, QPoint(0, 120), QPoint(), Qt::MouseEventNotSynthesized, Qt::ScrollMomentum);
  EXPECT_DOUBLE_EQ(slider->value(), 0.2) << "momentum never changes the value";

  auto continuous = makeSlider(0, 10);
  continuous->setWheelEnabled(true);
  wheel(*continuous, QPoint(0, 120));
  EXPECT_DOUBLE_EQ(continuous->value(), 1);
  wheel(*continuous, QPoint(0, std::numeric_limits<int>::max()));
  EXPECT_EQ(continuous->value(), 10);

  auto disabled = makeSlider(0, 1, 0.1);
  wheel(*disabled, QPoint(0, 120));
  EXPECT_EQ(disabled->value(), 0);
}

TEST(Slider, ReplacingTheHandleSignalsOnlyChangedSizes) {
  auto slider = makeSlider(0, 1);
  auto* first = new QQuickItem;
  first->setImplicitWidth(8);
  first->setImplicitHeight(8);
  auto* second = new QQuickItem;
  second->setImplicitWidth(8);
  second->setImplicitHeight(12);
  slider->setHandle(first);
  EXPECT_EQ(first->parentItem(), slider.get());
  QSignalSpy width(slider.get(), &Slider::implicitHandleWidthChanged);
  QSignalSpy height(slider.get(), &Slider::implicitHandleHeightChanged);
  slider->setHandle(second);
  EXPECT_EQ(width.count(), 0);
  EXPECT_EQ(height.count(), 1);
  first->setImplicitWidth(30);
  EXPECT_EQ(width.count(), 0) << "the old handle is disconnected";
  delete second;
  EXPECT_EQ(slider->handle(), nullptr);
  EXPECT_EQ(slider->implicitHandleHeight(), 0);
  delete first;
}

TEST(Slider, VerticalPressAtTheBottomPaddingEdgeIsPositionZero) {
  auto slider = makeSlider(0, 1);
  slider->setOrientation(Qt::Vertical);
  slider->setSize(QSizeF(20, 100));
  slider->setPadding(10);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 90), QPointF(10, 90), QPointF(10, 90), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(slider.get(), &press);
  EXPECT_EQ(slider->position(), 0);
  EXPECT_EQ(slider->visualPosition(), 1);
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
