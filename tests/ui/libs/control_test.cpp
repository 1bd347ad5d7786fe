// The control library's base control: effective paddings and the exact
// signals of each padding write, insets, background and content item
// ownership and layout, baseline offset, focus reasons, hover, touch and
// wheel acceptance.

#include "ui/libs/controlsuite/control.h"

#include <gtest/gtest.h>

#include <memory>

#include <QGuiApplication>
#include <QHoverEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTouchDevice>
#include <QWheelEvent>

#include "qml_fixture.h"
#include "signal_recorder.h"

namespace {

using ampora_test::SignalRecorder;
using velorine_control_suite::Control;

QStringList names(std::initializer_list<const char*> list) {
  QStringList result;
  for (const char* name : list) result.append(QString::fromLatin1(name));
  return result;
}

TEST(Control, NewControlReadsItsDefaults) {
  Control control;
  const QMarginsF zero;
  EXPECT_EQ(control.effectivePadding(), zero);
  EXPECT_EQ(control.horizontalPadding(), 0);
  EXPECT_EQ(control.verticalPadding(), 0);
  EXPECT_EQ(control.topInset() + control.leftInset() + control.rightInset() + control.bottomInset(), 0);
  EXPECT_EQ(control.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(control.focusReason(), Qt::OtherFocusReason);
  EXPECT_FALSE(control.isHoverEnabled());
  EXPECT_FALSE(control.isWheelEnabled());
  EXPECT_EQ(control.acceptedMouseButtons(), Qt::NoButton) << "the base control takes no buttons";
  control.setActiveFocusOnTab(true);
  EXPECT_EQ(control.focusPolicy(), Qt::TabFocus);
}

TEST(Control, SidesFallBackToTheirAxisAndThenToPadding) {
  Control control;
  control.setSize(QSizeF(100, 50));
  control.setPadding(10);
  control.setLeftPadding(4);
  EXPECT_EQ(control.leftPadding(), 4);
  EXPECT_EQ(control.rightPadding(), 10);
  EXPECT_EQ(control.horizontalPadding(), 10);
  EXPECT_EQ(control.availableWidth(), 86);
  EXPECT_EQ(control.availableHeight(), 30);

  SignalRecorder reset(&control, Control::staticMetaObject);
  control.resetLeftPadding();
  EXPECT_EQ(control.leftPadding(), 10);
  EXPECT_EQ(reset.names, names({"leftPaddingChanged", "availableWidthChanged"}));

  control.setVerticalPadding(3);
  EXPECT_EQ(control.topPadding(), 3);
  EXPECT_EQ(control.bottomPadding(), 3);
  EXPECT_EQ(control.leftPadding(), 10);
}

TEST(Control, PaddingWriteEmitsOnlyTheEffectiveChanges) {
  Control control;
  control.setPadding(10);
  SignalRecorder sameSide(&control, Control::staticMetaObject);
  control.setLeftPadding(10);
  EXPECT_TRUE(sameSide.names.isEmpty()) << "the flag is set without a change";

  SignalRecorder recorder(&control, Control::staticMetaObject);
  control.setPadding(20);
  EXPECT_EQ(control.leftPadding(), 10);
  EXPECT_EQ(recorder.names, names({"paddingChanged", "topPaddingChanged", "rightPaddingChanged", "bottomPaddingChanged",
                                   "horizontalPaddingChanged", "verticalPaddingChanged", "availableHeightChanged",
                                   "availableWidthChanged"}));
}

TEST(Control, AxisPaddingSignalsItsSidesFirst) {
  Control control;
  control.setPadding(2);
  SignalRecorder recorder(&control, Control::staticMetaObject);
  control.setHorizontalPadding(6);
  EXPECT_EQ(control.leftPadding(), 6);
  EXPECT_EQ(control.rightPadding(), 6);
  EXPECT_EQ(control.topPadding(), 2);
  EXPECT_EQ(control.bottomPadding(), 2);
  EXPECT_EQ(recorder.names,
            names({"leftPaddingChanged", "rightPaddingChanged", "horizontalPaddingChanged", "availableWidthChanged"}));

  recorder.names.clear();
  control.setHorizontalPadding(6);
  control.setPadding(2 + 1e-13);  // within the relative tolerance
  EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(' ').toStdString();
}

TEST(Control, LaysOutBackgroundByInsetsAndContentByPaddings) {
  Control control;
  control.setSize(QSizeF(100, 40));
  auto* background = new QQuickItem;
  auto* content = new QQuickItem;
  control.setBackground(background);
  control.setContentItem(content);
  control.setLeftInset(5);
  control.setBottomInset(10);
  control.setPadding(4);
  EXPECT_EQ(background->position(), QPointF(5, 0));
  EXPECT_EQ(background->size(), QSizeF(95, 30));
  EXPECT_EQ(content->position(), QPointF(4, 4));
  EXPECT_EQ(content->size(), QSizeF(92, 32));

  // Larger than the control: no space for content, a negative background.
  control.setPadding(60);
  control.setRightInset(200);
  EXPECT_EQ(control.availableWidth(), 0);
  EXPECT_EQ(control.availableHeight(), 0);
  EXPECT_EQ(content->size(), QSizeF(0, 0));
  EXPECT_EQ(background->width(), 100 - 5 - 200);
}

TEST(Control, InsetsCompareWithZeroExactly) {
  Control control;
  QSignalSpy changed(&control, &Control::topInsetChanged);
  control.resetTopInset();
  EXPECT_EQ(changed.count(), 0);
  control.setTopInset(1e-13);
  EXPECT_EQ(changed.count(), 1);
  control.resetTopInset();
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(control.topInset(), 0);
}

TEST(Control, BackgroundGoesBehindAndAReplacedOneIsDeletedOnTheNextPass) {
  Control control;
  QQuickItem elsewhere;
  auto* first = new QQuickItem(&elsewhere);
  first->setImplicitWidth(20);
  first->setImplicitHeight(10);
  QSignalSpy widthChanged(&control, &Control::implicitBackgroundWidthChanged);
  control.setBackground(first);
  EXPECT_EQ(first->parentItem(), &control) << "a background is always reparented";
  EXPECT_EQ(first->z(), -1);
  EXPECT_EQ(control.implicitBackgroundWidth(), 20);
  EXPECT_EQ(widthChanged.count(), 1);

  auto* second = new QQuickItem;
  second->setZ(2);
  second->setImplicitWidth(20);
  second->setImplicitHeight(5);
  QPointer<QQuickItem> replaced(first);
  control.setBackground(second);
  EXPECT_EQ(second->z(), 2);
  EXPECT_EQ(widthChanged.count(), 1) << "the implicit width did not change";
  EXPECT_NE(replaced, nullptr) << "deleted later, not at once";
  ampora_test::processEvents();
  EXPECT_EQ(replaced, nullptr);

  // A background destroyed elsewhere is forgotten.
  delete second;
  EXPECT_EQ(control.background(), nullptr);
  EXPECT_EQ(control.implicitBackgroundWidth(), 0);
}

TEST(Control, ContentItemKeepsItsParentAndFollowsImplicitSize) {
  Control control;
  QQuickItem holder;
  auto* content = new QQuickItem(&holder);
  content->setParentItem(&holder);
  control.setContentItem(content);
  EXPECT_EQ(content->parentItem(), &holder);
  QSignalSpy implicitWidth(&control, &Control::implicitContentWidthChanged);
  content->setImplicitWidth(33);
  EXPECT_EQ(control.implicitContentWidth(), 33);
  EXPECT_EQ(implicitWidth.count(), 1);

  auto* orphan = new QQuickItem;
  QPointer<QQuickItem> replaced(content);
  control.setContentItem(orphan);
  EXPECT_EQ(orphan->parentItem(), &control);
  EXPECT_EQ(control.implicitContentWidth(), 0);
  ampora_test::processEvents();
  EXPECT_EQ(replaced, nullptr);
}

TEST(Control, ExplicitBaselineOffsetStaysUntilReset) {
  Control control;
  auto* content = new QQuickItem;
  content->setBaselineOffset(7);
  control.setContentItem(content);
  control.setTopPadding(3);
  EXPECT_EQ(control.baselineOffset(), 10);

  control.setBaselineOffset(5);
  control.setTopPadding(8);
  content->setBaselineOffset(1);
  EXPECT_EQ(control.baselineOffset(), 5);
  QSignalSpy changed(&control, qOverload<>(&Control::baselineOffsetChanged));
  control.resetBaselineOffset();
  EXPECT_EQ(control.baselineOffset(), 9);
  EXPECT_EQ(changed.count(), 1);
}

TEST(Control, VisualFocusFollowsKeyReasons) {
  struct Case {
    Qt::FocusReason from;
    Qt::FocusReason to;
    int visualFocusSignals;
  };
  const Case cases[] = {
      {Qt::MouseFocusReason, Qt::TabFocusReason, 1},
      {Qt::TabFocusReason, Qt::ShortcutFocusReason, 0},
      {Qt::BacktabFocusReason, Qt::OtherFocusReason, 1},
      {Qt::MouseFocusReason, Qt::PopupFocusReason, 0},
  };
  for (const Case& c : cases) {
    Control control;
    control.setFocusReason(c.from);
    QSignalSpy visualFocus(&control, &Control::visualFocusChanged);
    control.setFocusReason(c.to);
    EXPECT_EQ(visualFocus.count(), c.visualFocusSignals) << c.from << " to " << c.to;
  }
}

TEST(Control, HidingOrDisablingAHoveredControlUnhoversIt) {
  for (const bool disable : {false, true}) {
    Control control;
    control.setSize(QSizeF(10, 10));
    control.setHoverEnabled(true);
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(&control, &enter);
    ASSERT_TRUE(control.isHovered());
    QSignalSpy hovered(&control, &Control::hoveredChanged);
    if (disable)
      control.setEnabled(false);
    else
      control.setVisible(false);
    EXPECT_FALSE(control.isHovered());
    EXPECT_EQ(hovered.count(), 1);
  }
}

// A control that takes the left button and touch and records its hooks.
class RecordingControl : public Control {
 public:
  RecordingControl() {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
  }
  QStringList calls;

 protected:
  void handlePress(const QPointF& p) override {
    calls.append(QStringLiteral("press %1").arg(p.x()));
    Control::handlePress(p);
  }
  void handleMove(const QPointF& p) override {
    calls.append(QStringLiteral("move %1").arg(p.x()));
    Control::handleMove(p);
  }
  void handleRelease(const QPointF& p) override {
    calls.append(QStringLiteral("release %1").arg(p.x()));
    Control::handleRelease(p);
  }
  void handleUngrab() override {
    calls.append(QStringLiteral("ungrab"));
    Control::handleUngrab();
  }
};

QTouchEvent::TouchPoint touchPoint(int id, Qt::TouchPointState state, qreal x) {
  QTouchEvent::TouchPoint point(id);
  point.setState(state);
  point.setPos(QPointF(x, 1));
  return point;
}

TEST(Control, FollowsOnlyTheFirstPressedTouchPoint) {
  RecordingControl control;
  control.setSize(QSizeF(100, 10));
  QTouchDevice device;
  device.setType(QTouchDevice::TouchScreen);
  auto send = [&](QEvent::Type type, Qt::TouchPointStates states, const QList<QTouchEvent::TouchPoint>& points) {
    QTouchEvent event(type, &device, Qt::NoModifier, states, points);
    QCoreApplication::sendEvent(&control, &event);
  };
  send(QEvent::TouchBegin, Qt::TouchPointPressed,
       {touchPoint(1, Qt::TouchPointPressed, 10), touchPoint(2, Qt::TouchPointPressed, 20)});
  send(QEvent::TouchUpdate, Qt::TouchPointMoved,
       {touchPoint(1, Qt::TouchPointMoved, 11), touchPoint(2, Qt::TouchPointMoved, 21)});
  send(QEvent::TouchEnd, Qt::TouchPointReleased,
       {touchPoint(1, Qt::TouchPointReleased, 12), touchPoint(2, Qt::TouchPointReleased, 22)});
  // Released, the control follows the next pressed point.
  send(QEvent::TouchBegin, Qt::TouchPointPressed, {touchPoint(2, Qt::TouchPointPressed, 30)});
  send(QEvent::TouchCancel, Qt::TouchPointReleased, {});
  send(QEvent::TouchBegin, Qt::TouchPointPressed, {touchPoint(3, Qt::TouchPointPressed, 40)});
  EXPECT_EQ(control.calls, QStringList({"press 10", "move 11", "release 12", "press 30", "ungrab", "press 40"}));
}

// An item that takes every wheel event that reaches it.
class WheelSink : public QQuickItem {
 public:
  int wheels = 0;

 protected:
  void wheelEvent(QWheelEvent* event) override {
    ++wheels;
    event->accept();
  }
};

TEST(Control, WheelPassesToTheItemBelowUnlessEnabled) {
  QQuickWindow window;
  window.resize(100, 100);
  auto* below = new WheelSink;
  below->setParentItem(window.contentItem());
  below->setSize(QSizeF(100, 100));
  auto* control = new Control;
  control->setParentItem(window.contentItem());
  control->setSize(QSizeF(100, 100));
  auto wheel = [&] {
    QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &event);
  };
  wheel();
  EXPECT_EQ(below->wheels, 1);
  control->setWheelEnabled(true);
  wheel();
  EXPECT_EQ(below->wheels, 1);
}

TEST(Control, WheelFocusPolicyTakesFocusByMouse) {
  QQuickWindow window;
  auto* control = new Control;
  control->setParentItem(window.contentItem());
  control->setSize(QSizeF(50, 50));
  control->setFocusPolicy(Qt::WheelFocus);
  QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(control, &event);
  EXPECT_TRUE(control->hasFocus());
  EXPECT_EQ(control->focusPolicy(), Qt::WheelFocus);
}

class ControlQmlTest : public ampora_test::QmlEngineFixture {};

TEST_F(ControlQmlTest, DocumentsDeriveFromTheControlAndBindItsProperties) {
  auto root = create<Control>(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "VCTSControl {\n"
      "  width: 100; height: 40; padding: 6; leftPadding: 2\n"
      "  property real seen: availableWidth\n"
      "  background: Rectangle { implicitWidth: 30 }\n"
      "  contentItem: Item {}\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->property("seen").toReal(), 92);
  EXPECT_EQ(root->background()->z(), -1);
  EXPECT_EQ(root->background()->size(), QSizeF(100, 40)) << "laid out at completion";
  EXPECT_EQ(root->contentItem()->position(), QPointF(2, 6));
  EXPECT_EQ(root->implicitBackgroundWidth(), 30);
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
