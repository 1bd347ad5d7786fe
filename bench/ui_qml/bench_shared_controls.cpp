// The rack's knobs in a window on the X server (run under Xvfb; llvmpipe
// draws): a panel of 40 `Knob`s whose static parts go into one layer, as a
// panel with the static hierarchy draws them.
// - BM_FortyKnobsLoad: creating the panel and showing its first frame
//   (planning target under 300 ms).
// - BM_KnobValueChangeStaticItemsDirtied: one knob's value changes; the
//   counter `staticDirty` is the number of items under the static layer
//   made dirty by it, which is what makes the layer's texture render again
//   (must stay 0).
// - BM_ThousandValueChangesPerSecond: for a second, a 1 ms timer moves one
//   knob; the counters are the frames shown and the longest and 99th
//   percentile interval between them in milliseconds (planning target
//   under 16 ms on llvmpipe).

#include <benchmark/benchmark.h>

#include <QtQuick/private/qquickitem_p.h>

#include <algorithm>
#include <numeric>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include "bench/ui_qml/quick_bench_scene.h"

namespace {

constexpr const char* kPanel = R"(
import QtQuick 2.15
import "qrc:/Ampora"

Item {
    id: panel

    property bool useStaticHierarchy: true
    property Item staticItem: staticLayer

    width: 760
    height: 300

    Rectangle { anchors.fill: parent; color: "#303030" }

    Item {
        id: staticLayer

        objectName: "staticLayer"
        anchors.fill: parent
        layer.enabled: true
    }

    Repeater {
        model: 40

        Knob {
            objectName: "knob" + index
            x: 30 + (index % 10) * 72
            y: 30 + Math.floor(index / 10) * 66
            param: QtObject {
                property string name: "Knob " + index
                property real normalizedValue: index / 40
                property real value: normalizedValue
                property string valueStr: Math.round(normalizedValue * 100) + " %"
                property bool touched: false
                property int automationID: index
                property bool modulated: false
                property real normalizedModulatedValue: 0
                property bool modulatable: true
                property bool controllable: true

                function setToDefaultValue() { normalizedValue = 0.5 }
                function setToPresetValue() { normalizedValue = 0.5 }
            }
        }
    }
}
)";

QQmlPropertyMap* fakeEditor() {
  static QQmlPropertyMap* editor = [] {
    auto* map = new QQmlPropertyMap;
    map->insert(QStringLiteral("wheelForControlsEnabled"), true);
    return map;
  }();
  return editor;
}

// An engine set up as the editor's, and a window showing the panel.
struct Scene {
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> panel;
  QString error;

  Scene() {
    ampora_bench::addProductImportPaths(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("editor"), fakeEditor());
    window.resize(760, 300);
  }

  bool load() {
    QQmlComponent component(&engine);
    component.setData(kPanel, QUrl(QStringLiteral("qrc:/bench/FortyKnobs.qml")));
    panel.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!panel) {
      error = component.errorString();
      return false;
    }
    panel->setParentItem(window.contentItem());
    return true;
  }

  bool frame() { return ampora_bench::showNextFrame(window); }

  QQuickItem* item(const QString& name) const { return ampora_bench::findNamed(panel.get(), name); }

  QObject* knobParam(int index) const {
    QQuickItem* knob = item(QStringLiteral("knob%1").arg(index));
    return knob != nullptr ? knob->property("param").value<QObject*>() : nullptr;
  }
};

// Items below `item` (and `item`) whose drawing is out of date.
int dirtyItems(QQuickItem* item) {
  int count = QQuickItemPrivate::get(item)->dirtyAttributes != 0 ? 1 : 0;
  for (QQuickItem* child : item->childItems()) count += dirtyItems(child);
  return count;
}

void BM_FortyKnobsLoad(benchmark::State& state) {
  ampora_bench::quickApplication();
  double createMs = 0;
  double frameMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    if (!scene->load()) {
      state.SkipWithError(scene->error.toUtf8().constData());
      break;
    }
    createMs += double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    if (!scene->frame()) {
      state.SkipWithError("no frame within 5 s");
      break;
    }
    frameMs += double(clock.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  // The two parts of the load: creating the objects, and the first frame
  // (scene graph, textures, shaders).
  state.counters["createMs"] = benchmark::Counter(createMs, benchmark::Counter::kAvgIterations);
  state.counters["firstFrameMs"] = benchmark::Counter(frameMs, benchmark::Counter::kAvgIterations);
}

void BM_KnobValueChangeStaticItemsDirtied(benchmark::State& state) {
  ampora_bench::quickApplication();
  Scene scene;
  if (!scene.load() || !scene.frame() || !scene.frame()) {
    state.SkipWithError("the panel did not load or show");
    return;
  }
  QObject* param = scene.knobParam(17);
  QQuickItem* staticLayer = scene.item(QStringLiteral("staticLayer"));
  if (param == nullptr || staticLayer == nullptr) {
    state.SkipWithError("no knob or static layer");
    return;
  }
  double dirty = 0;
  double value = 0;
  for (auto _ : state) {
    value = value >= 1 ? 0 : value + 0.01;
    param->setProperty("normalizedValue", value);
    // Items under the layer drawn out of date by the change (the layer
    // itself counts only through them).
    dirty += dirtyItems(staticLayer) - (QQuickItemPrivate::get(staticLayer)->dirtyAttributes != 0 ? 1 : 0);
    state.PauseTiming();
    scene.frame();
    state.ResumeTiming();
  }
  state.counters["staticDirty"] = dirty;
}

void BM_ThousandValueChangesPerSecond(benchmark::State& state) {
  ampora_bench::quickApplication();
  Scene scene;
  if (!scene.load() || !scene.frame()) {
    state.SkipWithError("the panel did not load or show");
    return;
  }
  QObject* param = scene.knobParam(3);
  if (param == nullptr) {
    state.SkipWithError("no knob");
    return;
  }
  std::vector<double> intervals;
  double changes = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    QMetaObject::Connection swapped = QObject::connect(&scene.window, &QQuickWindow::frameSwapped, &scene.window, [&] {
      const qint64 now = clock.nsecsElapsed();
      if (last >= 0) intervals.push_back(double(now - last) / 1e6);
      last = now;
    });
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    double value = 0;
    // One change per elapsed millisecond, also when a tick comes late.
    double done = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const double due = double(clock.elapsed());
      for (; done < due; done += 1) {
        value = value >= 1 ? 0 : value + 0.001;
        param->setProperty("normalizedValue", value);
        changes += 1;
      }
    });
    ticker.start(1);
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    ticker.stop();
    QObject::disconnect(swapped);
  }
  std::sort(intervals.begin(), intervals.end());
  state.counters["frames"] = double(intervals.size());
  state.counters["changes"] = changes;
  state.counters["maxFrameMs"] = intervals.empty() ? 0 : intervals.back();
  state.counters["p99FrameMs"] = intervals.empty() ? 0 : intervals[std::size_t(0.99 * double(intervals.size() - 1))];
  state.counters["meanFrameMs"] =
      intervals.empty() ? 0 : std::accumulate(intervals.begin(), intervals.end(), 0.0) / double(intervals.size());
}

BENCHMARK(BM_FortyKnobsLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KnobValueChangeStaticItemsDirtied)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_ThousandValueChangesPerSecond)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
