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

namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_ui_editor";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Another benchmark of this program may have made it.
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// An activated instrument at 88.2 kHz that read the M1 rack.
struct M1Instrument {
  bool start() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    const std::vector<uint8_t> chunk = ampora_test::readFileBytes(AMPORA_M1_RACK_CHUNK);
    if (chunk.empty()) return false;
    host = std::make_unique<VL::AB::InterfaceBase>(4, 2);
    instrument = new VL::ORA::AUDIO::AmporaInstrument(host.get());
    host->setInstrument(instrument);
    instrument->applySampleRatePolicy();
    if (!host->setSampleRate(88200) || (host->setMaxBlockSize(128), !host->initialise())) return false;
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
    return instrument->setChunk(stream, false, chunk.size());
  }
  void block() {
    in[0][7] = in[1][7] = (in[0][7] == 0.0f) ? 0.5f : 0.0f;
    host->processHostBlock(inPtr.data(), outPtr.data(), 128, nullptr, 0);
  }
  M1Instrument() {
    for (auto& c : in) inPtr.push_back(c.data());
    for (auto& c : out) outPtr.push_back(c.data());
  }
  std::unique_ptr<VL::AB::InterfaceBase> host;
  VL::ORA::AUDIO::AmporaInstrument* instrument = nullptr;
  std::vector<std::vector<float>> in{4, std::vector<float>(128, 0.0f)};
  std::vector<std::vector<float>> out{2, std::vector<float>(128, 0.0f)};
  std::vector<const float*> inPtr;
  std::vector<float*> outPtr;
};

void BM_EditorTick(benchmark::State& state) {
  application();
  M1Instrument m1;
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
  application();
  M1Instrument m1;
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
