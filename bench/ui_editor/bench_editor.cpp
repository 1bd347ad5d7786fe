// Cost of the editor's work on the user-interface thread over the M1 rack
// (the chunk the build writes) in an activated instrument:
// - BM_EditorTick: one refresh tick (the instrument's user-interface work,
//   the title bar's parameters, CPU load, power state, the four meters and
//   the slow MIDI-channel check), with audio blocks beside it so the meters
//   have peaks to take;
// - BM_EditorOpen: constructing the editor and creating its view with the
//   placeholder main document, then closing it.
// Offscreen platform, software scene graph.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "host/shell/interface_base.h"
#include "platform/stream.h"
#include "platform/xml.h"

#include <QApplication>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "ui/editor/ampora_editor.h"
#include "tests/support/file_bytes.h"
#include "bench/ui_editor/editor_bench_support.h"

namespace {

void BM_EditorTick(benchmark::State& state) {
  ampora_bench::editorApplication(true);
  ampora_bench::M1Instrument m1;
  if (!m1.start()) {
    state.SkipWithError("the M1 rack's chunk did not load");
    return;
  }
  {
    vl::ampora::gui::AmporaEditor editor(m1.instrument);
    for (int i = 0; i < 20; ++i) m1.block();
    for (auto _ : state) {
      state.PauseTiming();
      m1.block();
      state.ResumeTiming();
      editor.tick();
    }
  }
  QCoreApplication::processEvents();
}
BENCHMARK(BM_EditorTick)->Unit(benchmark::kMicrosecond);

void BM_EditorOpen(benchmark::State& state) {
  ampora_bench::editorApplication(true);
  ampora_bench::M1Instrument m1;
  if (!m1.start()) {
    state.SkipWithError("the M1 rack's chunk did not load");
    return;
  }
  for (auto _ : state) {
    auto editor = std::make_unique<vl::ampora::gui::AmporaEditor>(m1.instrument);
    editor->setupQml();
    benchmark::DoNotOptimize(editor->rootItem());
    state.PauseTiming();
    editor.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
