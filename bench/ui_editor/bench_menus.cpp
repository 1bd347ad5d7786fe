// Cost of the editor's context-menu work on the user-interface thread:
// - BM_ControlLookupWalk: the search for a tagged control over a document of
//   about 2,000 items when no control lies under the point (every visible
//   item is touched once), for "param" and for "automationParameter";
// - BM_RackMenuShow: refreshing the rack menu for a showing with 150
//   component types in 12 categories and 10 MIDI-control descriptions, up to
//   the popup (the menu has no window here, so nothing opens).
// Offscreen platform, software scene graph.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>

#include "bench/ui_editor/editor_bench_support.h"
#include "ui/editor/control_lookup.h"
#include "ui/objects/rack/rack_menu.h"

namespace {

// 40 panels of 49 tagged controls each (with their repeaters): 2,042 items.
const char kDocument[] =
    "import QtQuick 2.15\n"
    "Item { width: 1000; height: 2000\n"
    "  Repeater { model: 40\n"
    "    Item { y: index * 50; width: 1000; height: 50\n"
    "      Repeater { model: 49\n"
    "        Item { x: index * 20; width: 18; height: 18\n"
    "          property QtObject param: null\n"
    "          property int automationParameter: index } } } } }\n";

void BM_ControlLookupWalk(benchmark::State& state) {
  ampora_bench::editorApplication(true);
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(kDocument, QUrl::fromLocalFile(QStringLiteral("/tmp/bench_lookup.qml")));
  std::unique_ptr<QObject> root(component.create());
  auto* item = qobject_cast<QQuickItem*>(root.get());
  if (item == nullptr) {
    state.SkipWithError("the document did not load");
    return;
  }
  // Below every control: each item is touched, none matches ("param" is
  // null everywhere; "automationParameter" matches nowhere under the point).
  const QPointF point(999, 1999);
  const bool automation = state.range(0) != 0;
  for (auto _ : state) {
    if (automation)
      benchmark::DoNotOptimize(vl::ampora::gui::automationParameterIn(item, point));
    else
      benchmark::DoNotOptimize(vl::ampora::gui::parameterObjectIn(item, point));
  }
  state.counters["items"] = 2042;
}
BENCHMARK(BM_ControlLookupWalk)->Arg(0)->Arg(1)->ArgName("automation")->Unit(benchmark::kMicrosecond);

void BM_RackMenuShow(benchmark::State& state) {
  ampora_bench::editorApplication(true);
  std::map<int32_t, std::string> categories;
  for (int c = 0; c < 12; ++c) categories[c] = "Category " + std::to_string(c);
  std::vector<vl::ampora::qt::QRackMenu::ComponentEntry> entries;
  for (int i = 0; i < 150; ++i)
    entries.push_back({uint32_t(1000 + i), "Component " + std::to_string(i), "Category " + std::to_string(i % 12)});
  std::vector<std::string> midi;
  for (int i = 0; i < 10; ++i) midi.push_back("Component / Parameter MIDI: CC # " + std::to_string(20 + i));
  vl::ampora::qt::QRackMenu menu;
  menu.initialise(
      nullptr, true, categories, entries, [] { return std::string("Insert Component"); }, [] { return std::string(); });
  for (auto _ : state) menu.showMenu(true, true, false, nullptr, midi);
  state.counters["types"] = 150;
}
BENCHMARK(BM_RackMenuShow)->Unit(benchmark::kMicrosecond);

}  // namespace
