// The designed panel documents on the real panel objects of an activated
// instrument that read the M1 rack (the chunk the build writes), in a
// window on the X server (run under Xvfb; llvmpipe draws), with the rack
// objects wired as the editor wires them and the static layer on.
// - BM_AC30LoadMid: creating the VE Dor's AC30 document in the mid view
//   and showing its first frame (target under 120 ms); the counters split
//   it into creating the objects and the first frame.
// - BM_AC30MidToBig: switching the shown document from the mid to the big
//   view and showing the next frame (target under 50 ms).
// - BM_CabinetStepThroughAll: stepping the matched cabinet through all 23
//   cabinets, a frame after each; `objectDelta` is the change of the
//   document's QML object count over the measured rounds, after a first
//   round (must stay 0: the knobs made for each cabinet replace the
//   previous ones); `objectsAtLoad` is the count before that first round.

#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QVariant>

#include "bench/ui_editor/editor_bench_support.h"
#include "bench/ui_qml/quick_bench_scene.h"
#include "rack/components/ve_dor.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "rack/tables/amp_name_lists.h"
#include "ui/objects/panel/component_ui.h"
#include "ui/objects/rack/rack_connector.h"
#include "ui/panels/panel_maker.h"

namespace {

using vl::ampora::qt::QComponentUI;

enum : int { kSmallView = 0, kMidView = 1, kBigView = 2 };

// The M1 rack's instrument with the rack objects wired, an engine set up as
// the editor's, and a window to show a panel document in.
struct Scene {
  ampora_bench::M1Instrument m1;
  std::unique_ptr<vl::ampora::qt::QRackConnector> connector;
  vl::ampora::qt::QRack rack;
  vl::ampora::qt::QRackHeader header;
  QQmlPropertyMap editor;
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> document;
  QString error;

  bool start() {
    vl::ampora::qt::installComponentPanelMaker();
    if (!m1.start()) {
      error = QStringLiteral("the M1 rack's chunk did not load");
      return false;
    }
    connector = std::make_unique<vl::ampora::qt::QRackConnector>(rackOf());
    vl::ampora::qt::connectRackObjects(*connector, rack, header);
    connector->onRackChanged();
    ampora_bench::setUpRackEngine(engine, editor, &rack, &header);
    window.resize(760, 240);
    return true;
  }

  VL::ORA::DB::Rack& rackOf() const { return m1.instrument->soundDatabase()->rack(); }

  QComponentUI* panelOf(int typeId) const {
    VL::ORA::COMP::Component* component = rackOf().findNthOfType(typeId, 1);
    return component != nullptr ? dynamic_cast<QComponentUI*>(component->panel()) : nullptr;
  }

  // Creates the panel's own document on it, shown in the window.
  bool load(QComponentUI& panel) {
    QQmlComponent component(&engine, QUrl(panel.qmlPath()));
    QVariantMap properties{{QStringLiteral("qComponentUI"), QVariant::fromValue<QObject*>(&panel)},
                           {QStringLiteral("width"), 726}};
    QObject* made = component.createWithInitialProperties(properties);
    document.reset(qobject_cast<QQuickItem*>(made));
    if (!document) {
      delete made;
      error = component.errorString();
      return false;
    }
    document->setParentItem(window.contentItem());
    return true;
  }

  bool frame() { return ampora_bench::showNextFrame(window); }
};

// The QML objects of the document: its items and every object below them.
int objectCount(QObject* object) {
  int count = 1;
  for (QObject* child : object->children()) count += objectCount(child);
  if (auto* item = qobject_cast<QQuickItem*>(object))
    for (QQuickItem* child : item->childItems())
      if (child->parent() != object) count += objectCount(child);
  return count;
}

// Starts the scene and puts the panel of the rack's first component of that
// type in the mid view, its document shown when `show`; null, with the
// benchmark skipped, when any of it fails.
QComponentUI* midViewPanel(Scene& scene, benchmark::State& state, int typeId, bool show) {
  QComponentUI* panel = scene.start() ? scene.panelOf(typeId) : nullptr;
  if (panel != nullptr) {
    panel->setViewMode(kMidView);
    if (show && !(scene.load(*panel) && scene.frame())) panel = nullptr;
  }
  if (panel == nullptr)
    state.SkipWithError(scene.error.isEmpty() ? "no panel, or its document did not show"
                                              : scene.error.toUtf8().constData());
  return panel;
}

void BM_AC30LoadMid(benchmark::State& state) {
  ampora_bench::quickApplication();
  Scene scene;
  QComponentUI* panel = midViewPanel(scene, state, VL::ORA::COMP::AC30::kTypeId, false);
  if (panel == nullptr) return;
  double createMs = 0;
  double frameMs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    if (!scene.load(*panel)) {
      state.SkipWithError(scene.error.toUtf8().constData());
      break;
    }
    createMs += double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    if (!scene.frame()) {
      state.SkipWithError("no frame within 5 s");
      break;
    }
    frameMs += double(clock.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    scene.document.reset();
    scene.frame();
    state.ResumeTiming();
  }
  state.counters["createMs"] = benchmark::Counter(createMs, benchmark::Counter::kAvgIterations);
  state.counters["firstFrameMs"] = benchmark::Counter(frameMs, benchmark::Counter::kAvgIterations);
}

void BM_AC30MidToBig(benchmark::State& state) {
  ampora_bench::quickApplication();
  Scene scene;
  QComponentUI* panel = midViewPanel(scene, state, VL::ORA::COMP::AC30::kTypeId, true);
  if (panel == nullptr) return;
  for (auto _ : state) {
    panel->setViewMode(kBigView);
    if (!scene.frame()) {
      state.SkipWithError("no frame within 5 s");
      break;
    }
    state.PauseTiming();
    panel->setViewMode(kMidView);
    scene.frame();
    state.ResumeTiming();
  }
}

void BM_CabinetStepThroughAll(benchmark::State& state) {
  ampora_bench::quickApplication();
  Scene scene;
  QComponentUI* panel = midViewPanel(scene, state, VL::ORA::kCabinetComponentTypeId, true);
  if (panel == nullptr) return;
  // One round: a frame after each step.
  auto round = [&] {
    for (int i = 0; i < 23; ++i) {
      QMetaObject::invokeMethod(panel, "nextCabinet");
      if (!scene.frame()) return false;
    }
    return true;
  };
  // The count after a first round, with the replaced knobs' deferred
  // deletions done.
  auto settledCount = [&] {
    scene.frame();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return objectCount(scene.document.get());
  };
  const int atLoad = settledCount();
  if (!round()) {
    state.SkipWithError("no frame within 5 s");
    return;
  }
  const int before = settledCount();
  for (auto _ : state) {
    if (!round()) {
      state.SkipWithError("no frame within 5 s");
      return;
    }
  }
  state.counters["objectsAtLoad"] = atLoad;
  state.counters["objects"] = before;
  state.counters["objectDelta"] = settledCount() - before;
}

BENCHMARK(BM_AC30LoadMid)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AC30MidToBig)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_CabinetStepThroughAll)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
