// The control library's scroll area: which signals a wheel or gesture event
// raises, whether it stops at the area or passes on to the parent, the
// event object handed to the handlers, and an event path that allocates
// nothing.

#include "ui/libs/controlsuite/scroll_area.h"

#include <gtest/gtest.h>

#include <memory>

#include <QSignalSpy>
#include <QWheelEvent>

#include "qml_fixture.h"
#include "support/alloc_counter.h"

namespace {

using velorine_control_suite::ScrollArea;
using velorine_control_suite::WheelEvent;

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

enum class Kind { Wheel, Gesture, WheelMomentum, GestureMomentum };

QWheelEvent makeEvent(Kind kind, QPointF position = QPointF(10, 20)) {
  const bool gesture = kind == Kind::Gesture || kind == Kind::GestureMomentum;
  const bool momentum = kind == Kind::WheelMomentum || kind == Kind::GestureMomentum;
  return QWheelEvent(position, position, gesture ? QPoint(0, -5) : QPoint(), gesture ? QPoint() : QPoint(0, -120),
                     Qt::LeftButton, Qt::ShiftModifier, momentum ? Qt::ScrollMomentum : Qt::NoScrollPhase, gesture,
                     gesture ? Qt::MouseEventSynthesizedBySystem : Qt::MouseEventNotSynthesized);
}

class ScrollAreaTest : public ampora_test::QmlEngineFixture {
 protected:
  // A 100 x 100 area over a parent that takes what the area passes on;
  // `handlers` are QML handler lines counting into `log`.
  ScrollArea* makeArea(const QByteArray& handlers) {
    area = create<ScrollArea>(
        "import QtQuick 2.12\n"
        "import com.velorine.VelorineControlSuite 1.0\n"
        "VCTSScrollArea {\n"
        "  property var log: []\n"
        "  width: 100; height: 100\n" +
        handlers + "\n}\n");
    if (!area) return nullptr;
    parent = std::make_unique<WheelSink>();
    parent->setSize(QSizeF(200, 200));
    area->setParentItem(parent.get());
    return area.get();
  }

  // Delivers the event the way the window does: to the area, then to the
  // parent when the area ignores it. Whether the area kept it.
  bool deliver(Kind kind) {
    QWheelEvent event = makeEvent(kind);
    event.accept();
    QCoreApplication::sendEvent(area.get(), &event);
    if (event.isAccepted()) return true;
    QWheelEvent again = makeEvent(kind);
    QCoreApplication::sendEvent(parent.get(), &again);
    return false;
  }

  QStringList log() const { return area->property("log").toStringList(); }

  std::unique_ptr<ScrollArea> area;
  std::unique_ptr<WheelSink> parent;
};

TEST_F(ScrollAreaTest, HandlersDecideWhichEventsStop) {
  const QByteArray wheel = "onWheel: log = log.concat(['wheel'])\n";
  const QByteArray gesture = "onGesture: log = log.concat(['gesture'])\n";
  const QByteArray scroll = "onScroll: log = log.concat(['scroll'])\n";
  struct Case {
    const char* name;
    QByteArray handlers;
    bool momentumEnabled;
    Kind kind;
    QStringList signalsSeen;
    bool stops;
  };
  const Case cases[] = {
      {"no handler, wheel", "", true, Kind::Wheel, {}, false},
      {"no handler, gesture", "", true, Kind::Gesture, {}, false},
      {"scroll only, wheel", scroll, true, Kind::Wheel, {"scroll"}, true},
      {"scroll only, gesture", scroll, true, Kind::Gesture, {"scroll"}, true},
      {"wheel only, wheel", wheel, true, Kind::Wheel, {"wheel"}, true},
      {"wheel only, gesture passes", wheel, true, Kind::Gesture, {}, false},
      {"gesture only, gesture", gesture, true, Kind::Gesture, {"gesture"}, true},
      {"gesture only, wheel passes", gesture, true, Kind::Wheel, {}, false},
      {"all, wheel", wheel + gesture + scroll, true, Kind::Wheel, {"wheel", "scroll"}, true},
      {"all, gesture", wheel + gesture + scroll, true, Kind::Gesture, {"gesture", "scroll"}, true},
      {"momentum on, gesture", gesture + scroll, true, Kind::GestureMomentum, {"gesture", "scroll"}, true},
      // Momentum off: no signal; the event stops where a matching handler
      // is connected and passes on otherwise.
      {"momentum off, gesture handler", gesture, false, Kind::GestureMomentum, {}, true},
      {"momentum off, wheel handler only", wheel, false, Kind::GestureMomentum, {}, false},
      {"momentum off, nothing connected", "", false, Kind::WheelMomentum, {}, false},
      {"handler refuses", "onScroll: event.accepted = false\n", true, Kind::Wheel, {}, false},
      {"handler takes a passing kind", "onGesture: event.accepted = true\n", true, Kind::Gesture, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollArea* a = makeArea(c.handlers);
    ASSERT_NE(a, nullptr);
    a->setMomentumEnabled(c.momentumEnabled);
    EXPECT_EQ(deliver(c.kind), c.stops);
    EXPECT_EQ(log(), c.signalsSeen);
    EXPECT_EQ(parent->wheels, c.stops ? 0 : 1);
  }
}

TEST_F(ScrollAreaTest, DisabledOrInvisibleAreasNeverEmitNorConsume) {
  for (const char* property : {"enabled", "visible"}) {
    ScrollArea* a = makeArea("onScroll: log = log.concat(['scroll'])\nonWheel: log = log.concat(['wheel'])\n");
    ASSERT_NE(a, nullptr);
    a->setProperty(property, false);
    EXPECT_FALSE(deliver(Kind::Wheel)) << property;
    EXPECT_FALSE(deliver(Kind::Gesture)) << property;
    EXPECT_EQ(log(), QStringList()) << property;
    EXPECT_EQ(parent->wheels, 2) << property;
  }
}

TEST_F(ScrollAreaTest, TheOneEventObjectCarriesTheLatestEvent) {
  ScrollArea* a = makeArea(
      "property var kept: null\n"
      "property var seen: []\n"
      "onScroll: { kept = event; seen = [event.x, event.y, event.angleDelta.y, event.pixelDelta.y, event.buttons,\n"
      "  event.modifiers, event.inverted, event.source, event.accepted] }\n");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(deliver(Kind::Wheel));
  EXPECT_EQ(a->property("seen").toList(),
            QVariantList({10.0, 20.0, -120, 0, int(Qt::LeftButton), int(Qt::ShiftModifier), false,
                          int(Qt::MouseEventNotSynthesized), true}));
  auto* kept = qvariant_cast<WheelEvent*>(a->property("kept"));
  ASSERT_EQ(kept, a->event());
  EXPECT_TRUE(deliver(Kind::Gesture));
  EXPECT_EQ(kept->pixelDelta(), QPoint(0, -5));
  EXPECT_EQ(kept->angleDelta(), QPoint());
  EXPECT_TRUE(kept->inverted());
  EXPECT_EQ(kept->source(), int(Qt::MouseEventSynthesizedBySystem));

  QSignalSpy momentum(a, &ScrollArea::momentumEnabledChanged);
  a->setMomentumEnabled(true);
  a->setMomentumEnabled(false);
  a->setMomentumEnabled(false);
  EXPECT_EQ(momentum.count(), 1);
}

TEST_F(ScrollAreaTest, DeliveringAnEventAllocatesNothing) {
  ScrollArea area;
  int seen = 0;
  QObject::connect(&area, &ScrollArea::scroll, [&](WheelEvent* event) { seen += event->angleDelta().y() != 0; });
  QWheelEvent event = makeEvent(Kind::Wheel);
  QCoreApplication::sendEvent(&area, &event);  // warm-up
  std::uint64_t allocations = 0;
  {
    ampora::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 10; ++i) {
      QWheelEvent next = makeEvent(i % 2 ? Kind::Wheel : Kind::Gesture);
      QCoreApplication::sendEvent(&area, &next);
    }
    allocations = counter.allocations();
  }
  EXPECT_EQ(seen, 6);
  EXPECT_EQ(allocations, 0u);
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
