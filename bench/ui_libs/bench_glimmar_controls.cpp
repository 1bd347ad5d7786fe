// The design system's controls in a window on the X server (offscreen
// without one): a `GlimmarList` of 10,000 rows from creation to its first
// frame (planning target: under 200 ms), a `GlimmarMenu` of 50 entries from
// `open` to the frame that shows it (under 30 ms), and the heap
// allocations of one animation frame of a scroll bar's fade (target: none),
// counted while a driver of our own steps the animation clock.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringListModel>
#include <QThread>
#include <QTimer>
#include <QtPlugin>

#include "support/alloc_counter.h"
#include "ui/libs/controlsuite/control_suite_qml.h"
#include "ui/libs/designsystem/glimmar_qml.h"
#include "ui/libs/utilities/utilities_qml.h"

extern const QStaticPlugin qt_static_plugin_UtilitiesPlugin();
extern const QStaticPlugin qt_static_plugin_VelorineControlSuitePlugin();
extern const QStaticPlugin qt_static_plugin_GlimmarPlugin();

namespace {

QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "bench_ui_libs";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // As the product's start-up: bundles and registries, then the static
    // plug-ins.
    utilities::initUtilitiesQmlResources();
    velorine_control_suite::initVelorineControlSuiteQmlResources();
    glimmar::initGlimmarQmlResources();
    qRegisterStaticPluginFunction(qt_static_plugin_UtilitiesPlugin());
    qRegisterStaticPluginFunction(qt_static_plugin_VelorineControlSuitePlugin());
    qRegisterStaticPluginFunction(qt_static_plugin_GlimmarPlugin());
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

// Runs the event loop until the window has shown a frame (at most 5 s).
bool waitForFrame(QQuickWindow& window) {
  QEventLoop loop;
  bool swapped = false;
  QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
    swapped = true;
    loop.quit();
  });
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  window.update();
  loop.exec();
  return swapped;
}

std::unique_ptr<QQuickItem> createItem(QQmlEngine& engine, const QByteArray& qml, benchmark::State& state) {
  QQmlComponent component(&engine);
  component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Document.qml")));
  std::unique_ptr<QObject> object(component.create());
  auto* item = qobject_cast<QQuickItem*>(object.get());
  if (!item) {
    state.SkipWithError(component.errorString().toUtf8().constData());
    return nullptr;
  }
  object.release();
  return std::unique_ptr<QQuickItem>(item);
}

QStringList rowTexts(int rows) {
  QStringList texts;
  texts.reserve(rows);
  for (int i = 0; i < rows; ++i) texts.append(QStringLiteral("Preset %1").arg(i));
  return texts;
}

// An animation clock the benchmark steps by hand.
class SteppedAnimationDriver : public QAnimationDriver {
 public:
  void step(qint64 milliseconds) {
    elapsed_ += milliseconds;
    advance();
  }
  // Time since the animation timer last started the driver.
  qint64 elapsed() const override { return elapsed_; }
  void start() override {
    elapsed_ = 0;
    QAnimationDriver::start();
  }

 private:
  qint64 elapsed_ = 0;
};

// The fade of a scroll bar's thumb: 450 ms held, then 160 ms of opacity
// animation. The frames of the opacity animation are counted; the last
// one, which also ends the state transition, is counted apart. It runs
// first: a window's render loop installs an animation driver of its own,
// and the process has room for one.
void BM_GlimmarScrollBarFadeAllocationsPerFrame(benchmark::State& state) {
  application();
  SteppedAnimationDriver driver;
  driver.install();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/imports"));
  auto bar = createItem(engine,
                        "import QtQuick 2.15\n"
                        "import com.velorine.Glimmar 1.0\n"
                        "GlimmarScrollBar { width: 16; height: 200; size: 0.2 }\n",
                        state);
  if (!bar) return;
  QQuickItem* thumb = bar->property("contentItem").value<QQuickItem*>();
  constexpr qint64 kFrame = 16;
  uint64_t allocations = 0;
  uint64_t endAllocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    bar->setProperty("active", true);
    driver.step(kFrame);
    bar->setProperty("active", false);
    // The hold. Qt's animation timer waits out a pause with a timer of its
    // own, so the event loop runs (and the clock follows real time) until
    // the fade's first frame has dimmed the thumb; that frame starts the
    // fade and is not counted.
    QElapsedTimer hold;
    hold.start();
    qint64 last = 0;
    while (thumb->opacity() >= 0.5 && hold.elapsed() < 2000) {
      QThread::msleep(2);
      const qint64 now = hold.elapsed();
      driver.step(now - last);
      last = now;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    ampora::test::AllocationCounter::arm();
    int fadeFrames = 0;
    while (thumb->opacity() > 0 && fadeFrames < 40) {
      const uint64_t before = ampora::test::AllocationCounter::allocations();
      driver.step(kFrame);
      const uint64_t made = ampora::test::AllocationCounter::allocations() - before;
      // The frame that reaches 0 also ends the transition.
      if (thumb->opacity() > 0) {
        allocations += made;
        ++frames;
      } else {
        endAllocations += made;
      }
      ++fadeFrames;
    }
    ampora::test::AllocationCounter::disarm();
    if (thumb->opacity() != 0) state.SkipWithError("the thumb did not fade out");
    for (int i = 0; i < 5; ++i) driver.step(kFrame);
  }
  driver.uninstall();
  state.counters["frames_per_fade"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
  state.counters["allocations_per_frame"] = frames > 0 ? double(allocations) / double(frames) : 0.0;
  state.counters["allocations_at_end"] = benchmark::Counter(double(endAllocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GlimmarScrollBarFadeAllocationsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// A 10,000-row list made, put in a shown window and drawn once. The engine
// and its compiled types are warm after the first iteration, as they are
// after the browser's first list.
void BM_GlimmarList10000RowsToFirstFrame(benchmark::State& state) {
  application();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/imports"));
  QStringListModel model(rowTexts(10000));
  engine.rootContext()->setContextProperty(QStringLiteral("rowModel"), &model);
  const QByteArray qml =
      "import QtQuick 2.15\n"
      "import com.velorine.Glimmar 1.0\n"
      "GlimmarList {\n"
      "  width: 300; height: 600\n"
      "  model: rowModel\n"
      "  delegate: GlimmarTextListItem { width: ListView.view.width; text: display }\n"
      "}\n";
  QQuickWindow window;
  window.resize(300, 600);
  window.show();
  waitForFrame(window);
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    auto list = createItem(engine, qml, state);
    if (!list) break;
    list->setParentItem(window.contentItem());
    if (!waitForFrame(window)) state.SkipWithError("no frame");
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    list.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.SetLabel("creation to the first frame shown");
}
BENCHMARK(BM_GlimmarList10000RowsToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A menu of 50 entries opened, up to the frame that shows it, then closed.
void BM_GlimmarMenu50EntriesOpen(benchmark::State& state) {
  application();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/imports"));
  const QByteArray qml =
      "import QtQuick 2.15\n"
      "import com.velorine.Glimmar 1.0\n"
      "Item {\n"
      "  width: 400; height: 1400\n"
      "  property alias menu: menu\n"
      "  GlimmarMenu {\n"
      "    id: menu\n"
      "    Repeater {\n"
      "      model: 50\n"
      "      GlimmarMenuItem { text: \"Entry \" + index }\n"
      "    }\n"
      "  }\n"
      "}\n";
  QQuickWindow window;
  window.resize(400, 1400);
  auto root = createItem(engine, qml, state);
  if (!root) return;
  root->setParentItem(window.contentItem());
  window.show();
  waitForFrame(window);
  QObject* menu = root->property("menu").value<QObject*>();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(menu, "open");
    if (!waitForFrame(window)) state.SkipWithError("no frame");
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    QMetaObject::invokeMethod(menu, "close");
    waitForFrame(window);
  }
  if (menu->property("count").toInt() != 50) state.SkipWithError("the menu does not hold 50 entries");
  state.SetLabel("open to the frame that shows it");
}
BENCHMARK(BM_GlimmarMenu50EntriesOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace
