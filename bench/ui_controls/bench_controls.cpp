// The control library's costs in the editor: a panel of 40 small grey knobs
// (with their static layers) created from the compiled units, and one drag
// move, from the pointer event to the parameter write.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "ui/controls/audio_components_common.h"
#include "ui/libs/quick/mouse_cursor_helper.h"
#include "ui/libs/quick_shapes.h"

namespace {

QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "bench_ui_controls";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    vl::quick::registerShapeItemTypes();
    vl::quick::registerMouseCursorHelper();
    vl::quick::support::setMouseCursorHidingEnabled(false);
    vl::halvex::audiocomponentscommon::initAudioComponentsCommonResources();
    vl::halvex::audiocomponentscommon::registerControlMenuQmlType();
    // The drag measures event handling, not drawing: no GPU needed.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

QByteArray panelOfKnobs() {
  QByteArray qml =
      "import QtQuick 2.15\nimport \"qrc:/AudioComponentsCommon\"\n"
      "Item {\n  width: 400; height: 400\n"
      "  property bool useStaticHierarchy: true\n  property Item staticItem: staticLayer\n"
      "  Item { id: staticLayer; anchors.fill: parent; layer.enabled: true }\n";
  for (int i = 0; i < 40; ++i)
    qml += "  KnobS { x: " + QByteArray::number(i % 8 * 50) + "; y: " + QByteArray::number(i / 8 * 70) + " }\n";
  return qml + "}\n";
}

// Creating the panel: compiled units of KnobS and its parts, 40 knobs with
// their line scales, marks, discs and shadows.
void BM_FortyKnobsPanelLoad(benchmark::State& state) {
  application();
  const QByteArray qml = panelOfKnobs();
  for (auto _ : state) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(":/ColorSchemes"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Panel.qml")));
    std::unique_ptr<QObject> panel(component.create());
    if (!panel) state.SkipWithError(component.errorString().toUtf8().constData());
    benchmark::DoNotOptimize(panel.get());
  }
  state.SetLabel("fresh engine per panel");
}
BENCHMARK(BM_FortyKnobsPanelLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One move of a drag on a knob: the window's pointer event through the
// mouse area to the parameter's normalized value.
void BM_DragMoveToParameterWrite(benchmark::State& state) {
  application();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/ColorSchemes"));
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick 2.15\nimport \"qrc:/AudioComponentsCommon\"\n"
      "Item { width: 200; height: 200\n"
      "  QtObject { id: p; objectName: \"p\"; property real normalizedValue: 0.5; property bool touched: false }\n"
      "  KnobM { x: 50; y: 50; param: p; steps: 1e9 }\n}\n",
      QUrl(QStringLiteral("qrc:/bench/Drag.qml")));
  std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
  if (!root) {
    state.SkipWithError(component.errorString().toUtf8().constData());
    return;
  }
  QQuickWindow window;
  window.resize(200, 200);
  root->setParentItem(window.contentItem());
  window.show();
  QCoreApplication::processEvents();
  QObject* param = root->findChild<QObject*>(QStringLiteral("p"));
  const QPointF centre(74.5, 74.5);
  QMouseEvent press(QEvent::MouseButtonPress, centre, centre, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  double y = centre.y();
  double direction = -2;
  for (auto _ : state) {
    // Back and forth within the range, so every move writes a new value.
    y += direction;
    if (y < centre.y() - 100 || y > centre.y() + 100) direction = -direction;
    QMouseEvent move(QEvent::MouseMove, QPointF(centre.x(), y), QPointF(centre.x(), y), QPointF(centre.x(), y),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
  }
  benchmark::DoNotOptimize(param->property("normalizedValue"));
  QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, centre, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &release);
}
BENCHMARK(BM_DragMoveToParameterWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
