// Speed of the application shell's view models on the user-interface
// thread:
//   BM_KeyPressHit       one key press through a keyboard handler holding 40
//                        shortcuts, consumed, its action run
//   BM_KeyPressMiss      the same with a key no shortcut holds (left to the
//                        window)
//   BM_TitleBarTick      the title bar's part of one editor tick: a CPU
//                        sample, the power state and the four meters (levels
//                        that move, so the meters announce)
//   BM_TitleBarTickPoll  the same with the poll of its eight parameters over
//                        the header of a rack document

#include <benchmark/benchmark.h>

#include <QKeyEvent>
#include <QtGlobal>

#include <memory>

#include "platform/xml.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "ui/objects/shell/context_help.h"
#include "ui/objects/shell/keyboard_handler.h"
#include "ui/objects/shell/title_bar.h"

namespace {

using vl::ampora::qt::QContextHelp;
using vl::ampora::qt::QKeyboardHandler;
using vl::ampora::qt::QTitleBar;

// 40 shortcuts: Ctrl, Ctrl+Shift and Alt with letters, and function keys.
struct Shortcuts {
  Shortcuts() {
    int n = 0;
    auto add = [this, &n](int chord) {
      handler.registerShortcut({n % 31, QStringLiteral("Command %1").arg(n), QKeySequence(chord)}, [this] { ++runs; });
      ++n;
    };
    for (int k = 0; k < 13; ++k) add(Qt::CTRL + Qt::Key_A + k);
    for (int k = 0; k < 13; ++k) add(Qt::CTRL + Qt::SHIFT + Qt::Key_A + k);
    for (int k = 0; k < 6; ++k) add(Qt::ALT + Qt::Key_A + k);
    for (int k = 0; k < 8; ++k) add(Qt::Key_F1 + k);
  }
  QContextHelp help;
  QKeyboardHandler handler{&help};
  long runs = 0;
};

void pressLoop(benchmark::State& state, int key, Qt::KeyboardModifiers modifiers, bool expected) {
  Shortcuts shortcuts;
  if (shortcuts.handler.shortcutCount() != 40) state.SkipWithError("not 40 shortcuts");
  for (auto _ : state) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    const bool consumed = shortcuts.handler.handleKeyPress(&event);
    if (consumed != expected) state.SkipWithError("unexpected answer");
    benchmark::DoNotOptimize(consumed);
  }
  benchmark::DoNotOptimize(shortcuts.runs);
}

void BM_KeyPressHit(benchmark::State& state) {
  pressLoop(state, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, true);
}
BENCHMARK(BM_KeyPressHit)->Unit(benchmark::kMicrosecond);

void BM_KeyPressMiss(benchmark::State& state) { pressLoop(state, Qt::Key_Z, Qt::ControlModifier, false); }
BENCHMARK(BM_KeyPressMiss)->Unit(benchmark::kMicrosecond);

// One tick of the editor's values: load and levels that move.
void tick(QTitleBar& bar, int i) {
  const float load = float(40 + (i % 17) * 3);
  const float level = float(i % 30) / 30.0f;
  bar.updateCpuUsage(load);
  bar.updatePowerButtonState(true);
  bar.setMeterLevels(level, 1.0f - level, level * 0.5f, level * level);
}

void BM_TitleBarTick(benchmark::State& state) {
  // A title bar without a component: the parameters it cannot bind are
  // logged once, before the loop.
  QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QTitleBar bar(nullptr);
  qInstallMessageHandler(previous);
  int i = 0;
  for (auto _ : state) tick(bar, i++);
  benchmark::DoNotOptimize(bar.cpuUsage());
}
BENCHMARK(BM_TitleBarTick)->Unit(benchmark::kMicrosecond);

void BM_TitleBarTickPoll(benchmark::State& state) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  auto db = std::make_unique<VL::ORA::DB::Database>();
  db->initialise();
  VL::ORA::DB::Rack& rack = db->soundDatabase()->rack();
  rack.addFixedComponents();
  {
    QTitleBar bar(rack.headerComponent());
    if (bar.parameters().size() != 8) state.SkipWithError("the header's eight parameters are not bound");
    bar.updateFromEngine();
    int i = 0;
    for (auto _ : state) {
      bar.updateFromEngine();
      tick(bar, i++);
    }
    benchmark::DoNotOptimize(bar.cpuUsage());
  }
  db.reset();
}
BENCHMARK(BM_TitleBarTickPoll)->Unit(benchmark::kMicrosecond);

}  // namespace
