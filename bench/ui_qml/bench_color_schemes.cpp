// The colour-scheme singletons' first use in an engine (the editor's engine
// creates each once): every scheme object, the derived button colours and
// the shared styles of ComponentColorSchemes (planning target 30 ms), and
// the logo schemes of LogoColorSchemes.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include "ui/editor/product_qml_modules.h"
#include "ui/libs/quick_shapes.h"
#include "ui/objects/quick/drawing_qml.h"

namespace {

void application() {
  static int argc = 1;
  static char name[] = "bench_ui_qml";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    vl::ampora::gui::registerProductQmlModules();
    vl::quick::registerShapeItemTypes();
    vl::ampora::qt::registerColorSchemeSingletons();
    // The program's other benchmarks may have made the application.
    if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return existing;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

void firstUse(benchmark::State& state, const char* document) {
  application();
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral(":/imports"));
    // The design system's singleton is the engine's, used by the builders;
    // made before the clock runs.
    QQmlComponent warm(engine.get());
    warm.setData("import QtQml 2.12\nimport com.velorine.Glimmar 1.0\nQtObject { property var g: Glimmar }",
                 QUrl(QStringLiteral("qrc:/bench/Warm.qml")));
    std::unique_ptr<QObject> warmed(warm.create());
    QQmlComponent component(engine.get());
    component.setData(document, QUrl(QStringLiteral("qrc:/bench/FirstUse.qml")));
    state.ResumeTiming();
    std::unique_ptr<QObject> object(component.create());
    benchmark::DoNotOptimize(object.get());
    if (!object) state.SkipWithError(component.errorString().toUtf8().constData());
    state.PauseTiming();
    object.reset();
    warmed.reset();
    engine.reset();
    state.ResumeTiming();
  }
}

void BM_ComponentColorSchemesFirstUse(benchmark::State& state) {
  firstUse(state,
           "import QtQml 2.12\nimport ComponentColorSchemes 1.0\n"
           "QtObject { property color c: ComponentColorSchemes.defaultTheme.autoFilter.buttonColorScheme.inactive }");
}

void BM_LogoColorSchemesFirstUse(benchmark::State& state) {
  firstUse(state,
           "import QtQml 2.12\nimport LogoColorSchemes 1.0\n"
           "QtObject { property real r: LogoColorSchemes.defaultTheme.coldPlexi.scale }");
}

BENCHMARK(BM_ComponentColorSchemesFirstUse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogoColorSchemesFirstUse)->Unit(benchmark::kMillisecond);

}  // namespace
