// The rack view in a window on the X server (run under Xvfb; llvmpipe
// draws) over a stand-in rack model of 30 panels, each showing a small
// panel document derived from the frame base.
// - BM_ThirtyPanelRackFirstFrame: creating the rack view and showing its
//   first frame (planning target under 500 ms).
// - BM_SelectionClickFrame: one panel's selection changes (its button
//   column turns orange) and the next frame is shown (target under 16 ms).
// - BM_AutoScrollTick: one tick of the auto-scroll while a dragged item
//   reaches above the rack (target under 1 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUrl>

#include "bench/ui_qml/quick_bench_scene.h"

namespace {

constexpr const char* kPanelDocument = R"(
import QtQuick 2.15
import "qrc:/Ampora/rack"

RackComponent {
    id: root

    rowMid: rowMid
    color: "#3c3c44"

    RackComponentStaticItem {
        id: rowMid

        leftMargin: root.defaultRowLeftMargin
        height: root.midHeight

        Repeater {
            model: 6
            Rectangle { x: 20 + index * 90; y: 20; width: 60; height: 40; radius: 20; color: "#5a5a66" }
        }
    }
}
)";

// The members of the rack model that the rack view uses, over a list of
// stand-in panels.
class BenchRack : public QStandardItemModel {
  Q_OBJECT
  Q_PROPERTY(int rowCount READ rows CONSTANT)
  Q_PROPERTY(QObject* macrosQComponentUI READ macros CONSTANT)

 public:
  using QStandardItemModel::QStandardItemModel;
  int rows() const { return rowCount(); }
  QObject* macros() const { return nullptr; }
  QHash<int, QByteArray> roleNames() const override { return {{256, "qComponentUIRole"}}; }
  Q_INVOKABLE bool multipleComponentsSelected() const { return false; }
  Q_INVOKABLE void showMenu(QObject*) {}
  Q_INVOKABLE void resetComponentSelection() {}
  Q_INVOKABLE void setComponentSelection(QObject*, bool, bool) {}

 signals:
  void componentsAdded(int first, int last);
};

// An engine set up as the editor's with 30 stand-in panels, and a window
// showing the rack view.
struct Scene {
  QTemporaryDir folder;
  QQmlEngine engine;
  QQuickWindow window;
  QQmlPropertyMap editor;
  BenchRack rack;
  QQmlPropertyMap header;
  std::vector<std::unique_ptr<QQmlPropertyMap>> panels;
  std::unique_ptr<QQuickItem> view;
  QString error;

  Scene() {
    QFile file(folder.filePath(QStringLiteral("BenchPanel.qml")));
    if (file.open(QIODevice::WriteOnly)) file.write(kPanelDocument);
    file.close();
    const QString path = QUrl::fromLocalFile(file.fileName()).toString();
    for (int i = 0; i < 30; ++i) {
      auto panel = std::make_unique<QQmlPropertyMap>();
      panel->insert(QStringLiteral("qmlPath"), path);
      panel->insert(QStringLiteral("viewMode"), 1);
      panel->insert(QStringLiteral("selected"), false);
      panel->insert(QStringLiteral("visible"), true);
      panel->insert(QStringLiteral("canBeDragged"), true);
      panel->insert(QStringLiteral("hasOnOffSwitch"), false);
      panel->insert(QStringLiteral("hasSmallUI"), true);
      panel->insert(QStringLiteral("hasMidUI"), true);
      panel->insert(QStringLiteral("hasBigUI"), true);
      panel->insert(QStringLiteral("displayName"), QStringLiteral("Panel %1").arg(i));
      panel->insert(QStringLiteral("presetName"), QStringLiteral("Preset %1").arg(i));
      panel->insert(QStringLiteral("splitBaseDepth"), 0);
      auto* item = new QStandardItem;
      item->setData(QVariant::fromValue<QObject*>(panel.get()), 256);
      rack.appendRow(item);
      panels.push_back(std::move(panel));
    }
    header.insert(QStringLiteral("macrosVisible"), false);
    ampora_bench::setUpRackEngine(engine, editor, &rack, &header);
    window.resize(768, 780);
  }

  bool load() {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Ampora/rack/Rack.qml")));
    view.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!view) {
      error = component.errorString();
      return false;
    }
    view->setHeight(780);
    view->setParentItem(window.contentItem());
    return true;
  }

  bool frame() { return ampora_bench::showNextFrame(window); }

  QVariant evaluate(const char* expression) {
    QQmlExpression e(qmlContext(view.get()), view.get(), QString::fromLatin1(expression));
    return e.evaluate();
  }
};

void BM_ThirtyPanelRackFirstFrame(benchmark::State& state) {
  ampora_bench::quickApplication();
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>();
    state.ResumeTiming();
    if (!scene->load()) {
      state.SkipWithError(scene->error.toUtf8().constData());
      return;
    }
    if (!scene->frame()) {
      state.SkipWithError("no frame within 5 s");
      return;
    }
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}

void BM_SelectionClickFrame(benchmark::State& state) {
  ampora_bench::quickApplication();
  Scene scene;
  if (!scene.load() || !scene.frame()) {
    state.SkipWithError("the rack did not show");
    return;
  }
  bool selected = false;
  for (auto _ : state) {
    selected = !selected;
    scene.panels[3]->insert(QStringLiteral("selected"), selected);
    if (!scene.frame()) {
      state.SkipWithError("no frame within 5 s");
      return;
    }
  }
}

void BM_AutoScrollTick(benchmark::State& state) {
  ampora_bench::quickApplication();
  Scene scene;
  if (!scene.load() || !scene.frame()) {
    state.SkipWithError("the rack did not show");
    return;
  }
  scene.evaluate("DragHelper.dimensions = Qt.rect(12, -10, 726, 85)");
  for (auto _ : state) {
    state.PauseTiming();
    scene.evaluate("flickable.contentY = 400");
    state.ResumeTiming();
    QMetaObject::invokeMethod(scene.view.get(), "autoScrollTick");
  }
  scene.evaluate("DragHelper.dimensions = Qt.rect(0, 0, 0, 0)");
}

BENCHMARK(BM_ThirtyPanelRackFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SelectionClickFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoScrollTick)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "bench_rack_view.moc"
