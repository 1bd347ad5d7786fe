// Lookups in the application's compiled-QML registry, the engine's
// unit-cache hook, for the URL spellings the editor loads documents by and
// for a miss. Planning target: under 1 microsecond per lookup.

#include <benchmark/benchmark.h>

#include <QUrl>

#include "ui/qml/ampora_qml_resources.h"
#include "ui/qml/compiled_qml_registry.h"

namespace {

void lookup(benchmark::State& state, const char* spelling) {
  vl::ampora::qml::initAmporaQmlResources();
  const QUrl url(QString::fromLatin1(spelling));
  for (auto _ : state) benchmark::DoNotOptimize(vl::ampora::qml::lookupCachedQmlUnit(url));
}

void BM_RegistryLookupMainDocument(benchmark::State& state) { lookup(state, "qrc:///Ampora/main.qml"); }
void BM_RegistryLookupUncleanPath(benchmark::State& state) { lookup(state, "qrc:///Ampora/rack/..//./main.qml"); }
void BM_RegistryLookupPanelMiss(benchmark::State& state) {
  lookup(state, "qrc:///Ampora/rack/components/AmplifierPanel.qml");
}
void BM_RegistryLookupOtherScheme(benchmark::State& state) { lookup(state, "file:///Ampora/main.qml"); }

BENCHMARK(BM_RegistryLookupMainDocument);
BENCHMARK(BM_RegistryLookupUncleanPath);
BENCHMARK(BM_RegistryLookupPanelMiss);
BENCHMARK(BM_RegistryLookupOtherScheme);

}  // namespace
