// The editor's main window over the M1 rack (the chunk the build writes),
// rendered by the window's scene graph (run under Xvfb with
// QT_QPA_PLATFORM=xcb to draw with llvmpipe; the label names the scene
// graph backend that drew):
// - BM_MainWindowFirstFrame: constructing the editor, creating the main
//   window and rendering its first frame (planning target under 1 s);
// - BM_OverlayOpen / BM_OverlayClose: opening the preferences (the main
//   frame veiled and disabled, the dialog shown) and closing them again,
//   each with the frame that shows it (planning target under 50 ms each);
// - BM_EditorTickWithWindow: one refresh tick with the whole window bound
//   to the view models, the bindings it triggers included (planning target
//   under 1 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "host/shell/ampora_instrument.h"
#include "host/shell/interface_base.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "bench/ui_editor/editor_bench_support.h"
#include "tests/support/file_bytes.h"
#include "ui/editor/ampora_editor.h"
#include "ui/objects/shell/visible_overlay.h"

namespace {

void flush() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The frame the window shows now, rendered at once.
void renderFrame(vl::ampora::gui::AmporaEditor& editor) {
  QCoreApplication::processEvents();
  benchmark::DoNotOptimize(editor.quickWindow()->grabWindow());
}

std::string backendLabel(vl::ampora::gui::AmporaEditor& editor) {
  auto* window = editor.quickWindow();
  const QString backend = window != nullptr && window->rendererInterface() != nullptr &&
                                  window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software
                              ? QStringLiteral("software")
                              : QStringLiteral("opengl");
  return (QGuiApplication::platformName() + QStringLiteral(", ") + backend).toStdString();
}

void BM_MainWindowFirstFrame(benchmark::State& state) {
  ampora_bench::editorApplication();
  ampora_bench::M1Instrument m1;
  if (!m1.start()) {
    state.SkipWithError("the M1 rack's chunk did not load");
    return;
  }
  std::string label;
  for (auto _ : state) {
    auto editor = std::make_unique<vl::ampora::gui::AmporaEditor>(m1.instrument);
    editor->setupQml();
    editor->quickWindow()->resize(1110, 780);
    renderFrame(*editor);
    state.PauseTiming();
    label = backendLabel(*editor);
    editor.reset();
    flush();
    state.ResumeTiming();
  }
  state.SetLabel(label);
}
BENCHMARK(BM_MainWindowFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

using DialogOverlay = vl::ampora::qt::QVisibleOverlay::DialogOverlay;

void overlayTransition(benchmark::State& state, bool open) {
  ampora_bench::editorApplication();
  ampora_bench::M1Instrument m1;
  if (!m1.start()) {
    state.SkipWithError("the M1 rack's chunk did not load");
    return;
  }
  {
    vl::ampora::gui::AmporaEditor editor(m1.instrument);
    editor.setupQml();
    editor.quickWindow()->resize(1110, 780);
    renderFrame(editor);
    vl::ampora::qt::QVisibleOverlay* overlay = editor.visibleOverlay();
    const DialogOverlay from = open ? DialogOverlay::NoDialogOverlay : DialogOverlay::PreferencesScreen;
    const DialogOverlay to = open ? DialogOverlay::PreferencesScreen : DialogOverlay::NoDialogOverlay;
    for (auto _ : state) {
      state.PauseTiming();
      overlay->setDialogOverlay(from);
      renderFrame(editor);
      state.ResumeTiming();
      overlay->setDialogOverlay(to);
      renderFrame(editor);
    }
    state.SetLabel(backendLabel(editor));
  }
  flush();
}

void BM_OverlayOpen(benchmark::State& state) { overlayTransition(state, true); }
BENCHMARK(BM_OverlayOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OverlayClose(benchmark::State& state) { overlayTransition(state, false); }
BENCHMARK(BM_OverlayClose)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EditorTickWithWindow(benchmark::State& state) {
  ampora_bench::editorApplication();
  ampora_bench::M1Instrument m1;
  if (!m1.start()) {
    state.SkipWithError("the M1 rack's chunk did not load");
    return;
  }
  {
    vl::ampora::gui::AmporaEditor editor(m1.instrument);
    editor.setupQml();
    renderFrame(editor);
    for (auto _ : state) editor.tick();
  }
  flush();
}
BENCHMARK(BM_EditorTickWithWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
