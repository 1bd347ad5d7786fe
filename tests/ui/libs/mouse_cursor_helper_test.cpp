// `MouseCursorHelper` with a fake pointer system: the scale rule, the frozen
// drag (freeze, offsets, warps back, release), the cases that used to leave
// the pointer hidden for good, and the Qt pointer system on the X server:
// the override cursors of a host beside ours, and drags on screens scaled by
// fractional factors (in child processes of this program).

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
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

// The override-cursor stack from the top down, emptied.
std::vector<Qt::CursorShape> takeOverrideCursors() {
  std::vector<Qt::CursorShape> shapes;
  while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
    shapes.push_back(cursor->shape());
    QGuiApplication::restoreOverrideCursor();
  }
  return shapes;
}

// A Qt host pushes, replaces and pops override cursors of its own while our
// pointer is hidden: showing it again takes away our blank cursor only,
// wherever it sits, and never a cursor of the host's.
TEST(QtPointerSystem, ShowingTakesBackOnlyItsOwnOverrideCursor) {
  using Step = std::function<void()>;
  const auto push = [](Qt::CursorShape shape) { return [shape] { QGuiApplication::setOverrideCursor(shape); }; };
  const Step nothing = [] {};
  struct Row {
    const char* name;
    Step before;                            // the host, before our pointer is hidden
    Step during;                            // the host, while it is hidden
    std::vector<Qt::CursorShape> expected;  // the stack afterwards, top first
  };
  const Row rows[] = {
      {"no host cursor", nothing, nothing, {}},
      {"host cursor below ours", push(Qt::WaitCursor), nothing, {Qt::WaitCursor}},
      {"host cursor pushed on ours", nothing, push(Qt::WaitCursor), {Qt::WaitCursor}},
      {"two host cursors on ours, one below",
       push(Qt::ArrowCursor),
       [push] {
         push(Qt::WaitCursor)();
         push(Qt::CrossCursor)();
       },
       {Qt::CrossCursor, Qt::WaitCursor, Qt::ArrowCursor}},
      {"host pushed a blank cursor on ours", nothing, push(Qt::BlankCursor), {Qt::BlankCursor}},
      {"host replaced ours", nothing, [] { QGuiApplication::changeOverrideCursor(Qt::WaitCursor); }, {Qt::WaitCursor}},
      {"host popped ours", push(Qt::WaitCursor), [] { QGuiApplication::restoreOverrideCursor(); }, {Qt::WaitCursor}},
  };
  vl::quick::support::PointerSystem& system = vl::quick::support::pointerSystem();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    row.before();
    ASSERT_EQ(system.showPointer(false), -1);
    ASSERT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    row.during();
    EXPECT_EQ(system.showPointer(true), 0);
    EXPECT_EQ(takeOverrideCursors(), row.expected);
  }

  // A knob drag through the cursor helper: the host's busy cursor stays
  // visible after the release.
  QMouseCursorHelper helper;
  PressItem area;
  ASSERT_TRUE(helper.freezeAndHideMousePointerWhilePressed(QVariant::fromValue(&area)));
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  area.setPressed(false);
  EXPECT_EQ(takeOverrideCursors(), std::vector<Qt::CursorShape>{Qt::BusyCursor});
}

// The variable that makes this program a child of the scaled-screen test:
// the factor of its screens.
constexpr const char* kScaledChild = "AMPORA_TEST_SCALED_SCREEN";

// On screens scaled by 1.25, 1.5, 1.75 and 2 (QT_SCREEN_SCALE_FACTORS,
// fixed before Qt starts, so each factor runs in a child process on the
// offscreen platform): a drag is measured in the logical pixels QML sees,
// and the pointer goes back to exactly where it was frozen.
TEST(QtPointerSystem, DragsAreMeasuredInLogicalPixelsOnScaledScreens) {
  if (qEnvironmentVariableIsSet(kScaledChild)) GTEST_SKIP() << "the parent's test";
  for (const char* factor : {"1.25", "1.5", "1.75", "2"}) {
    SCOPED_TRACE(factor);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kScaledChild), QString::fromLatin1(factor));
    environment.insert(QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QString::fromLatin1(factor));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    environment.remove(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"));
    environment.remove(QStringLiteral("DISPLAY"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ScaledScreen.*"), QStringLiteral("--gtest_brief=1")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
  }
}

TEST(ScaledScreen, DragOffsetsAreLogicalPixels) {
  const QByteArray factor = qgetenv(kScaledChild);
  if (factor.isEmpty()) GTEST_SKIP() << "runs in the children of DragsAreMeasuredInLogicalPixelsOnScaledScreens";
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), factor.toDouble());
  // The monitor factor is read from the focus window's screen.
  QWindow window;
  window.resize(300, 300);
  window.show();
  window.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QMouseCursorHelper helper;
  PressItem area;
  const QPoint frozen(100, 100);
  QCursor::setPos(screen, frozen);
  ASSERT_TRUE(helper.freezeAndHideMousePointerWhilePressed(QVariant::fromValue(&area)));
  // Moves in logical pixels: right, up, and down-left.
  for (const QPoint move : {QPoint(20, 0), QPoint(0, -20), QPoint(-8, 12)}) {
    SCOPED_TRACE(testing::Message() << move.x() << ", " << move.y());
    QCursor::setPos(screen, frozen + move);
    const QPointF offset = helper.returnMousePointerToFrozenPosition(QVariant());
    EXPECT_NEAR(offset.x(), -move.x(), 1e-3);
    EXPECT_NEAR(offset.y(), -move.y(), 1e-3);
    EXPECT_EQ(QCursor::pos(screen), frozen);
  }
  area.setPressed(false);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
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
