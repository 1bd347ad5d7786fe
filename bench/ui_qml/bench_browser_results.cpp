// The browser's result list with 10,000 presets in a window on the X server
// (run under Xvfb; llvmpipe draws), over the browser's own list model:
// - BM_TenThousandResultsFirstFrame: creating the list and showing its
//   first frame (planning target under 500 ms);
// - BM_ScrollOnePage: the list moves down by its own height and the next
//   frame is shown; the counters are the mean and the longest time to that
//   frame in milliseconds (planning target under 16 ms on llvmpipe).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include "bench/ui_qml/quick_bench_scene.h"
#include "ui/browser/result_list_view_model.h"
#include "ui/browser/state/browser_state.h"

namespace {

using vl::ampora::qt::BrowserUpdateReason;
using vl::ampora::qt::BrowserUserSpace;
using vl::ampora::qt::QBrowserResultListViewModel;
using vl::ampora::qt::QueryResult;

constexpr int kResults = 10000;

constexpr const char* kScene = R"(
import QtQuick 2.15
import com.velorine.Glimmar 1.0
import "qrc:/Ampora/browser"

Rectangle {
    width: 320
    height: 800
    color: Glimmar.theme.surface00

    BrowserResults {
        objectName: "results"
        anchors.fill: parent
        orderVisible: true
        userSpacesVisible: true
        model: resultModel
        selection: resultModel.selectionModel
    }
}
)";

struct Scene {
  Scene() {
    ampora_bench::addProductImportPaths(engine);
    std::vector<BrowserUserSpace> spaces = {{QVariant(1), QStringLiteral("Gig"), QColor("#FB477E")},
                                            {QVariant(2), QStringLiteral("Studio"), QColor("#4D92FB")}};
    model.setUserSpaces(spaces);
    std::vector<QueryResult> results(kResults);
    for (int i = 0; i < kResults; ++i) {
      results[size_t(i)].identifier = i;
      results[size_t(i)].order = i;
      results[size_t(i)].name = QStringLiteral("Preset number %1 with a longer name").arg(i);
      results[size_t(i)].userSaved = i % 3 == 0;
      if (i % 4 == 0) results[size_t(i)].userSpaces = {QVariant(1 + i % 2)};
    }
    model.setResults(std::move(results), BrowserUpdateReason::Initial);
    engine.rootContext()->setContextProperty(QStringLiteral("resultModel"), &model);
  }

  // Creates the scene in the window; false with `error` set when it fails.
  bool create() {
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench/BrowserResults.qml")));
    root.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!root) {
      error = component.errorString();
      return false;
    }
    window.resize(320, 800);
    root->setParentItem(window.contentItem());
    return true;
  }

  // The application exists before the engine and the window.
  struct Application {
    Application() { ampora_bench::quickApplication(); }
  } application;
  vl::ampora::qt::browser_state::ResultListUserState state;
  QBrowserResultListViewModel model{&state};
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
  QString error;
};

void BM_TenThousandResultsFirstFrame(benchmark::State& state) {
  double firstFrameMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    if (!scene->create()) {
      state.SkipWithError(scene->error.toUtf8().constData());
      return;
    }
    if (!ampora_bench::showNextFrame(scene->window)) {
      state.SkipWithError("no frame within 5 s");
      return;
    }
    firstFrameMs += double(clock.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["firstFrameMs"] = benchmark::Counter(firstFrameMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TenThousandResultsFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScrollOnePage(benchmark::State& state) {
  Scene scene;
  if (!scene.create() || !ampora_bench::showNextFrame(scene.window)) {
    state.SkipWithError("the list did not load or show");
    return;
  }
  QQuickItem* list = ampora_bench::findNamed(scene.root.get(), QStringLiteral("results"));
  if (!list) {
    state.SkipWithError("no list");
    return;
  }
  double totalMs = 0;
  double longestMs = 0;
  int pages = 0;
  for (auto _ : state) {
    const double page = list->height();
    double y = list->property("contentY").toDouble() + page;
    if (y > list->property("contentHeight").toDouble() - page) y = 0;
    QElapsedTimer clock;
    clock.start();
    list->setProperty("contentY", y);
    if (!ampora_bench::showNextFrame(scene.window)) {
      state.SkipWithError("no frame within 5 s");
      return;
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    totalMs += ms;
    longestMs = std::max(longestMs, ms);
    ++pages;
  }
  state.counters["meanFrameMs"] = pages ? totalMs / pages : 0;
  state.counters["longestFrameMs"] = longestMs;
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
