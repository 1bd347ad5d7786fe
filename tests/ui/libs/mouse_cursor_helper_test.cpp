// `MouseCursorHelper` with a fake pointer system: the scale rule, the frozen
// drag (freeze, offsets, warps back, release), the cases that used to leave
// the pointer hidden for good, and the Qt pointer system on the X server.

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/qt_test_main.h"
#include "support/scoped_environment.h"
#include "ui/libs/quick/mouse_cursor_helper.h"
#include "ui/libs/quick/pointer_system.h"
#include "ui/libs/quick_shapes.h"

namespace {

using ampora_test::ScopedEnvironment;
using vl::quick::support::QMouseCursorHelper;

class FakePointer : public vl::quick::support::PointerSystem {
 public:
  QPoint position() override { return at; }
  void setPosition(const QPoint& physical) override {
    at = physical;
    warps.push_back(physical);
  }
  int showPointer(bool show) override { return counter += show ? 1 : -1; }
  int monitorScalePercent() override { return percent; }

  QPoint at;
  std::vector<QPoint> warps;
  int counter = 0;
  int percent = 100;
};

// A mouse area stand-in whose pressed state the test sets.
class PressItem : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)

 public:
  bool pressed() const { return pressed_; }
  void setPressed(bool value) {
    pressed_ = value;
    emit pressedChanged();
  }

 signals:
  void pressedChanged();

 private:
  bool pressed_ = true;
};

class CursorHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = vl::quick::support::setPointerSystem(&pointer);
    environment.unset("QT_SCALE_FACTOR");
    environment.unset("QT_AUTO_SCREEN_SCALE_FACTOR");
    vl::quick::support::setMouseCursorHidingEnabled(true);
  }
  void TearDown() override {
    vl::quick::support::setPointerSystem(previous_);
    vl::quick::support::setMouseCursorHidingEnabled(true);
  }

  FakePointer pointer;
  ScopedEnvironment environment;
  vl::quick::support::PointerSystem* previous_ = nullptr;
};

TEST_F(CursorHelperTest, ScaleRule) {
  struct Row {
    const char* autoScale;  // null: unset
    const char* scale;      // null: unset
    int percent;
    float expected;
  };
  const Row rows[] = {
      {nullptr, nullptr, 150, 2.0f},
      {nullptr, nullptr, 125, 1.0f},
      {nullptr, nullptr, 250, 3.0f},
      {nullptr, nullptr, 175, 2.0f},
      {nullptr, nullptr, 100, 1.0f},
      {nullptr, nullptr, 130, 1.0f},
      {nullptr, nullptr, 0, 1.0f},
      {nullptr, "1.5", 150, 1.5f},
      {"0", "1.5", 300, 1.5f},
      {"1", "1.5", 150, 2.0f},
      {"yes", "1.5", 100, 1.5f},
      {nullptr, "abc", 200, 2.0f},
      // A factor that would divide by zero or flip positions is not used.
      {nullptr, "0", 100, 1.0f},
      {nullptr, "-2", 300, 3.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.autoScale ? row.autoScale : "-") << " " << (row.scale ? row.scale : "-")
                                    << " " << row.percent);
    ScopedEnvironment env;
    if (row.autoScale) env.set("QT_AUTO_SCREEN_SCALE_FACTOR", row.autoScale);
    if (row.scale) env.set("QT_SCALE_FACTOR", row.scale);
    pointer.percent = row.percent;
    EXPECT_FLOAT_EQ(vl::quick::support::pointerScale(), row.expected);
  }
}

TEST_F(CursorHelperTest, FrozenDragReturnsOffsetsAndShowsThePointerOnRelease) {
  pointer.percent = 200;  // s = 2
  pointer.at = QPoint(301, 200);
  QMouseCursorHelper helper;
  PressItem area;
  ASSERT_TRUE(helper.freezeAndHideMousePointerWhilePressed(QVariant::fromValue(&area)));
  EXPECT_EQ(pointer.counter, -1);

  pointer.at = QPoint(305, 190);
  EXPECT_EQ(helper.returnMousePointerToFrozenPosition(QVariant()), QPointF(-2, 5));
  ASSERT_EQ(pointer.warps.size(), 1u);
  EXPECT_EQ(pointer.warps.back(), QPoint(301, 200));
  EXPECT_EQ(helper.getMouseCursorPosition(), QPointF(150.5, 100));

  // Still pressed: nothing; released: shown once.
  area.setPressed(true);
  EXPECT_EQ(pointer.counter, -1);
  area.setPressed(false);
  EXPECT_EQ(pointer.counter, 0);
  area.setPressed(false);
  EXPECT_EQ(pointer.counter, 0);
}

TEST_F(CursorHelperTest, NoPathLeavesThePointerHidden) {
  struct Row {
    const char* name;
    // Runs a drag; the area may be deleted, the helper too.
    std::function<void(std::unique_ptr<QMouseCursorHelper>&, std::unique_ptr<PressItem>&)> run;
    int hiddenDuring;  // counter right after the freeze
  };
  const Row rows[] = {
      {"release", [](auto&, auto& area) { area->setPressed(false); }, -1},
      {"switch turned off mid-drag",
       [](auto&, auto& area) {
         vl::quick::support::setMouseCursorHidingEnabled(false);
         area->setPressed(false);
       },
       -1},
      {"helper destroyed mid-drag", [](auto& helper, auto&) { helper.reset(); }, -1},
      {"mouse area destroyed mid-drag", [](auto&, auto& area) { area.reset(); }, -1},
      {"second freeze before the release",
       [](auto& helper, auto& area) {
         EXPECT_TRUE(helper->freezeAndHideMousePointerWhilePressed(QVariant::fromValue(area.get())));
         area->setPressed(false);
       },
       -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vl::quick::support::setMouseCursorHidingEnabled(true);
    pointer.counter = 0;
    auto helper = std::make_unique<QMouseCursorHelper>();
    auto area = std::make_unique<PressItem>();
    ASSERT_TRUE(helper->freezeAndHideMousePointerWhilePressed(QVariant::fromValue(area.get())));
    EXPECT_EQ(pointer.counter, row.hiddenDuring);
    row.run(helper, area);
    EXPECT_EQ(pointer.counter, 0);
    helper.reset();
    EXPECT_EQ(pointer.counter, 0);
  }

  // A freeze that cannot see a release hides nothing.
  QMouseCursorHelper helper;
  QObject notAnItem;
  QQuickItem noPressedState;
  for (const QVariant& value : {QVariant::fromValue(&notAnItem), QVariant::fromValue(&noPressedState),
                                QVariant(QStringLiteral("area")), QVariant(), QVariant(42)}) {
    EXPECT_FALSE(helper.freezeAndHideMousePointerWhilePressed(value));
    EXPECT_EQ(pointer.counter, 0);
  }
}

TEST_F(CursorHelperTest, SwitchOffGatesOnlyTheDragOperations) {
  vl::quick::support::setMouseCursorHidingEnabled(false);
  pointer.at = QPoint(10, 20);
  QMouseCursorHelper helper;
  PressItem area;
  EXPECT_FALSE(helper.freezeAndHideMousePointerWhilePressed(QVariant::fromValue(&area)));
  EXPECT_EQ(pointer.counter, 0);
  EXPECT_EQ(helper.returnMousePointerToFrozenPosition(QVariant()), QPointF(0, 0));
  EXPECT_TRUE(pointer.warps.empty());
  EXPECT_EQ(helper.getMouseCursorPosition(), QPointF(10, 20));
  helper.setMouseCursorPosition(QPointF(7.9, -3.9));
  EXPECT_EQ(pointer.at, QPoint(7, -3));  // truncated toward zero
  helper.hideCursor();
  EXPECT_EQ(pointer.counter, -1);
  helper.showCursor();
  EXPECT_EQ(pointer.counter, 0);
}

TEST(QtPointerSystem, OverrideCursorFollowsTheCounterAndPositionsRoundTrip) {
  vl::quick::support::PointerSystem& system = vl::quick::support::pointerSystem();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(system.showPointer(false), -1);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  EXPECT_EQ(system.showPointer(false), -2);
  EXPECT_EQ(system.showPointer(true), -1);
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(system.showPointer(true), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(system.showPointer(true), 1);
  EXPECT_EQ(system.showPointer(false), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "pointer moves need the X server";
  system.setPosition(QPoint(123, 45));
  QCoreApplication::processEvents();
  EXPECT_EQ(system.position(), QPoint(123, 45));
}

TEST(MouseCursorHelperType, EveryEngineGetsAnInstanceOfItsOwn) {
  vl::quick::registerMouseCursorHelper();
  ASSERT_TRUE(vl::quick::mouseCursorHelperRegistered());
  QObject* instances[2] = {};
  std::unique_ptr<QQmlEngine> engines[2];
  for (int i = 0; i < 2; ++i) {
    engines[i] = std::make_unique<QQmlEngine>();
    QQmlComponent component(engines[i].get());
    component.setData(
        "import QtQuick 2.15\nimport VLQuick.Support 0.1\n"
        "QtObject { property var helper: MouseCursorHelper;"
        " property point at: MouseCursorHelper.getMouseCursorPosition() }\n",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    instances[i] = object->property("helper").value<QObject*>();
    ASSERT_NE(qobject_cast<QMouseCursorHelper*>(instances[i]), nullptr);
  }
  EXPECT_NE(instances[0], instances[1]);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}

#include "mouse_cursor_helper_test.moc"
