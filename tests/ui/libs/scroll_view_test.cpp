// The control library's scroll view: the flickable it attaches, wheel and
// track-pad steps with thresholds, accumulation, speed limit and fractional
// step sizes, events passed on where nothing scrolls, scroll-bar coupling,
// the movement flags, and a wheel handler that allocates nothing.

#include "ui/libs/controlsuite/scroll_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <private/qquickflickable_p.h>

#include "qml_fixture.h"
#include "support/alloc_counter.h"

namespace {

using velorine_control_suite::ScrollView;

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

struct Wheel {
  QPoint angle;
  QPoint pixels;
  Qt::MouseEventSource source = Qt::MouseEventNotSynthesized;
  Qt::ScrollPhase phase = Qt::NoScrollPhase;
};

// One notch towards the user (content moves on), track-pad pixels.
Wheel notchDown() { return {QPoint(0, -120), QPoint()}; }
Wheel trackPad(int dy) { return {QPoint(), QPoint(0, dy), Qt::MouseEventSynthesizedBySystem}; }

// Sends the event to the view; whether the view kept it.
bool send(QQuickItem* target, const Wheel& wheel) {
  QWheelEvent event(QPointF(10, 10), QPointF(10, 10), wheel.pixels, wheel.angle, Qt::NoButton, Qt::NoModifier,
                    wheel.phase, false, wheel.source);
  QCoreApplication::sendEvent(target, &event);
  return event.isAccepted();
}

class ScrollViewTest : public ampora_test::QmlEngineFixture {
 protected:
  // A 100 x 100 view in a window, with a parent that takes the wheel
  // events the view passes on, around `content` (QML items).
  ScrollView* makeView(const QByteArray& viewProperties, const QByteArray& content) {
    const QByteArray qml =
        "import QtQuick 2.12\n"
        "import QtQuick.Templates 2.12 as T\n"
        "import com.velorine.VelorineControlSuite 1.0\n"
        "import com.velorine.VelorineControlSuite.private 1.0 as P\n"
        "P.VCTSScrollView {\n"
        "  width: 100; height: 100\n" +
        viewProperties + "\n" + content + "\n}\n";
    view = create<ScrollView>(qml);
    if (!view) return nullptr;
    window = std::make_unique<QQuickWindow>();
    window->resize(200, 200);
    parent = new WheelSink;
    parent->setParent(window->contentItem());
    parent->setParentItem(window->contentItem());
    parent->setSize(QSizeF(200, 200));
    view->setParentItem(parent);
    return view.get();
  }

  // Content 1000 pixels high.
  ScrollView* makeTallView(const QByteArray& viewProperties = "") {
    return makeView(viewProperties, "Item { implicitWidth: 100; implicitHeight: 1000 }");
  }

  QQuickFlickable* flickable() const { return view->flickable(); }

  std::unique_ptr<ScrollView> view;
  std::unique_ptr<QQuickWindow> window;
  WheelSink* parent = nullptr;
};

TEST_F(ScrollViewTest, ImplicitFlickableHoldsTheChildrenAndFollowsTheFirstOnesImplicitSize) {
  ScrollView* v = makeView("", "Rectangle { id: first; implicitWidth: 300; implicitHeight: 0 }\nItem {}");
  ASSERT_NE(v, nullptr);
  QQuickFlickable* f = flickable();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->objectName(), QStringLiteral("ImplicitFlickable"));
  EXPECT_EQ(f->parentItem(), v);
  EXPECT_EQ(f->contentItem()->childItems().size(), 2);
  EXPECT_FALSE(f->isInteractive());
  EXPECT_EQ(v->contentWidth(), 300);
  EXPECT_EQ(v->contentHeight(), -1) << "only positive implicit sizes are taken";
  QQuickItem* first = f->contentItem()->childItems().first();
  first->setImplicitHeight(500);
  EXPECT_EQ(v->contentHeight(), 500);
  EXPECT_EQ(f->contentHeight(), 500);
  EXPECT_EQ(f->width(), 100) << "the flickable fills the view";
}

TEST_F(ScrollViewTest, AListViewChildIsUsedAsItIsAndReportsItsContentSize) {
  ScrollView* v =
      makeView("contentY: 20", "ListView { objectName: 'list'; model: 50; delegate: Item { width: 100; height: 20 } }");
  ASSERT_NE(v, nullptr);
  auto* list = v->findChild<QQuickFlickable*>(QStringLiteral("list"));
  ASSERT_EQ(flickable(), list);
  EXPECT_FALSE(list->isInteractive());
  EXPECT_EQ(v->contentHeight(), 1000);
  EXPECT_EQ(list->contentY(), 20) << "a position written before completion is applied";
  v->setContentHeight(5000);
  EXPECT_EQ(list->contentHeight(), 1000) << "the list keeps its own content size";
}

struct StepCase {
  const char* name;
  const char* properties;
  std::vector<Wheel> events;
  qreal contentY;
};

TEST_F(ScrollViewTest, WheelAndTrackPadScrollInWholeSteps) {
  const int lineHeight = QFontMetrics(QGuiApplication::font()).lineSpacing();
  const StepCase cases[] = {
      {"one notch is one step", "stepSizeY: 40", {notchDown()}, 40},
      {"two notches", "stepSizeY: 40", {notchDown(), notchDown()}, 80},
      {"track pad 10 then 6 pixels", "stepSizeY: 40", {trackPad(-10), trackPad(-6)}, 40},
      {"track pad 10 pixels only", "stepSizeY: 40", {trackPad(-10)}, 0},
      {"speed limit", "stepSizeY: 40; maximumStepVelocity: 2", {trackPad(-80)}, 80},
      {"continuous", "", {trackPad(-7)}, 7},
      {"threshold 0 counts as one pixel", "stepSizeY: 40; gestureStepThreshold: 0", {trackPad(-3)}, 120},
      {"negative threshold", "stepSizeY: 1; gestureStepThreshold: -5", {trackPad(-3)}, 3},
      {"huge delta is limited",
       "stepSizeY: 40; gestureStepThreshold: 1e-300",
       {trackPad(-std::numeric_limits<int>::max())},
       900},
      {"up at the top", "stepSizeY: 40", {{QPoint(0, 120), QPoint()}}, 0},
      {"momentum disabled",
       "stepSizeY: 40; momentumEnabled: false",
       {{QPoint(0, -120), QPoint(), Qt::MouseEventNotSynthesized, Qt::ScrollMomentum}},
       0},
  };
  for (const StepCase& c : cases) {
    ScrollView* v = makeTallView(c.properties);
    ASSERT_NE(v, nullptr) << c.name;
    for (const Wheel& w : c.events) send(v, w);
    EXPECT_DOUBLE_EQ(flickable()->contentY(), c.contentY) << c.name;
    EXPECT_DOUBLE_EQ(v->contentY(), c.contentY) << c.name;
  }
  // Continuous scrolling by line height: one notch moves lines per notch x
  // line height.
  ScrollView* v = makeTallView();
  send(v, notchDown());
  EXPECT_DOUBLE_EQ(v->contentY(), QGuiApplication::styleHints()->wheelScrollLines() * lineHeight);
}

TEST_F(ScrollViewTest, ATrackPadRemainderIsForgottenAfterTheMovementTimeout) {
  ScrollView* v = makeTallView("stepSizeY: 40");
  ASSERT_NE(v, nullptr);
  send(v, trackPad(-10));
  QTest::qWait(v->movementTimeout() + 100);
  send(v, trackPad(-6));
  EXPECT_EQ(v->contentY(), 0);
  send(v, trackPad(-10));
  EXPECT_EQ(v->contentY(), 40) << "6 + 10 pixels";
}

TEST_F(ScrollViewTest, FractionalStepsLandOnWholeStepsWithoutDrift) {
  ScrollView* v = makeTallView("stepSizeY: 33.3333");
  ASSERT_NE(v, nullptr);
  for (int i = 1; i <= 20; ++i) {
    send(v, notchDown());
    ASSERT_EQ(v->contentY(), i * 33.3333) << "after " << i << " notches";
  }
  // A position off the new steps is snapped to the nearest step when the
  // window polishes its items.
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  v->setContentY(100);
  v->setStepSizeY(40);  // 2.5 steps: halves go away from zero
  EXPECT_TRUE(QTest::qWaitFor([&] { return v->contentY() == 120; }, 2000)) << v->contentY();
}

TEST_F(ScrollViewTest, EventsThatCannotScrollGoOnToTheParent) {
  ScrollView* v = makeTallView("stepSizeY: 40");
  ASSERT_NE(v, nullptr);
  auto windowWheel = [&](const Wheel& wheel) {
    QWheelEvent event(QPointF(50, 50), QPointF(50, 50), wheel.pixels, wheel.angle, Qt::NoButton, Qt::NoModifier,
                      wheel.phase, false, wheel.source);
    QCoreApplication::sendEvent(window.get(), &event);
  };
  windowWheel({QPoint(0, 120), QPoint()});
  EXPECT_EQ(parent->wheels, 1) << "wheel up at the top";
  windowWheel(notchDown());
  EXPECT_EQ(parent->wheels, 1);
  EXPECT_EQ(v->contentY(), 40);

  // Swallowed, not passed on: momentum while momentum is off.
  v->setMomentumEnabled(false);
  windowWheel({QPoint(0, -120), QPoint(), Qt::MouseEventNotSynthesized, Qt::ScrollMomentum});
  EXPECT_EQ(parent->wheels, 1);
  EXPECT_EQ(v->contentY(), 40);

  v->setInteractive(false);
  windowWheel(notchDown());
  EXPECT_EQ(parent->wheels, 2);
  EXPECT_EQ(v->contentY(), 40);

  // Content smaller than the view: the axis does not move, the parent may.
  ScrollView* small = makeView("", "Item { implicitWidth: 50; implicitHeight: 50 }");
  EXPECT_FALSE(send(small, notchDown()));
  EXPECT_EQ(small->contentY(), 0);
}

TEST_F(ScrollViewTest, AHorizontalOnlyFlickableScrollsOnAVerticalWheel) {
  ScrollView* v = makeView("stepSizeX: 25",
                           "Flickable { flickableDirection: Flickable.HorizontalFlick; "
                           "contentWidth: 1000; contentHeight: 1000 }");
  ASSERT_NE(v, nullptr);
  send(v, notchDown());
  EXPECT_EQ(v->contentX(), 25);
  EXPECT_EQ(v->contentY(), 0);
}

TEST_F(ScrollViewTest, ScrollBarsFollowAndDriveTheContent) {
  ScrollView* v = makeTallView("stepSizeY: 100; verticalScrollBar: T.ScrollBar { objectName: 'adopted' }");
  ASSERT_NE(v, nullptr);
  QPointer<QQuickItem> bar = v->verticalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parentItem(), v) << "a bar without a parent item is adopted";
  EXPECT_EQ(bar->property("orientation").toInt(), int(Qt::Vertical));
  EXPECT_DOUBLE_EQ(bar->property("size").toReal(), 0.1);

  send(v, notchDown());
  EXPECT_DOUBLE_EQ(bar->property("position").toReal(), 0.1);
  bar->setProperty("position", 0.5);
  EXPECT_DOUBLE_EQ(v->contentY(), 500);

  QQuickItem owner;
  auto* owned = new QQuickItem(&owner);
  owned->setParentItem(&owner);
  v->setVerticalScrollBar(owned);
  ampora_test::processEvents();
  EXPECT_EQ(bar, nullptr) << "the adopted bar is deleted when replaced";
  v->setVerticalScrollBar(nullptr);
  EXPECT_EQ(owned->parentItem(), &owner) << "a bar owned elsewhere is only disconnected";
}

TEST_F(ScrollViewTest, MovingLastsUntilTheTimeoutAfterTheLastChange) {
  ScrollView* v = makeTallView("stepSizeY: 40; movementTimeout: 100");
  ASSERT_NE(v, nullptr);
  QSignalSpy moving(v, &ScrollView::movingChanged);
  send(v, notchDown());
  EXPECT_TRUE(v->isMovingVertically());
  EXPECT_TRUE(v->isMoving());
  QTest::qWait(60);
  send(v, notchDown());
  QTest::qWait(60);
  EXPECT_TRUE(v->isMoving()) << "the second change restarted the timeout";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !v->isMoving(); }, 1000));
  EXPECT_EQ(moving.count(), 2);
}

TEST_F(ScrollViewTest, TheWheelHandlerAllocatesNothing) {
  ScrollView* v = makeTallView("stepSizeY: 10");
  ASSERT_NE(v, nullptr);
  // Warm-up: the movement timer starts with the first move.
  send(v, notchDown());
  send(v, trackPad(-3));
  const qreal before = v->contentY();
  std::uint64_t allocations = 0;
  {
    ampora::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 10; ++i) {
      send(v, notchDown());
      send(v, trackPad(-7));
    }
    allocations = counter.allocations();
  }
  EXPECT_GT(v->contentY(), before) << "the content moved";
  EXPECT_EQ(allocations, 0u);
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
