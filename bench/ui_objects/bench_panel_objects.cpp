// Speed of the component panels' parameter objects on the user-interface
// thread:
//   BM_PanelPoll     one refresh tick of 40 panels, each with 25 float
//                    objects on 25 parameters that did not change: every
//                    object refreshes its parameter from the engine and
//                    tests its change bit; no signal may be emitted (the
//                    run stops with an error when one is)
//   BM_PanelGesture  one drag of a knob as QML makes it: touch, three
//                    writes, release, which records one undo step
// Both run on a rack document with the components in its rack.

#include <benchmark/benchmark.h>

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/support/knobs_component.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/undo.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "ui/objects/panel/component_ui.h"

namespace {

constexpr uint32_t kKnobsType = 906000;
constexpr int kKnobs = 25;
constexpr int kPanels = 40;

using Knobs = ampora_bench::KnobsComponent<kKnobsType, kKnobs>;

// A rack document holding `count` Knobs, each with its panel binding all 25
// parameters.
struct Document {
  explicit Document(int count) {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    VL::ORA::DB::registerComponentType({kKnobsType, "Bench", "Knobs", [] { return std::make_unique<Knobs>(); }});
    db = std::make_unique<VL::ORA::DB::Database>();
    db->initialise();
    VL::ORA::DB::Rack& rack = db->soundDatabase()->rack();
    for (int i = 0; i < count; ++i) {
      VL::ORA::COMP::Component* knobs = rack.appendComponent(db->componentsDatabase()->createComponent(kKnobsType));
      auto panel = std::make_unique<vl::ampora::qt::QComponentUI>(knobs);
      for (int k = 0; k < kKnobs; ++k) panel->addFloatParameter("K" + std::to_string(k));
      panels.push_back(std::move(panel));
    }
    // The first tick consumes the change bits every parameter starts with.
    for (auto& panel : panels) panel->updateFromEngine();
  }
  ~Document() {
    panels.clear();
    db.reset();
    VL::ORA::DB::unregisterComponentType(kKnobsType);
  }

  std::unique_ptr<VL::ORA::DB::Database> db;
  std::vector<std::unique_ptr<vl::ampora::qt::QComponentUI>> panels;
};

void BM_PanelPoll(benchmark::State& state) {
  Document document(kPanels);
  int emitted = 0;
  for (auto& panel : document.panels)
    for (const auto& object : panel->parameterObjects()) {
      using Knob = vl::ampora::qt::QFloatParameterUI;
      using Base = vl::ampora::qt::QFloatParameterUIBase;
      auto* knob = dynamic_cast<Knob*>(object.get());
      auto count = [&emitted] { ++emitted; };
      QObject::connect(knob, &Knob::onValueChanged, count);
      for (auto signal : {&Base::onValueStrChanged, &Base::onModulatedChanged, &Base::onAutomationIDChanged,
                          &Base::onNormalizedModulatedValueChanged})
        QObject::connect(knob, signal, count);
    }
  for (auto _ : state) {
    for (auto& panel : document.panels) panel->updateFromEngine();
    benchmark::ClobberMemory();
  }
  if (emitted != 0) state.SkipWithError("an unchanged parameter emitted a signal");
  state.counters["objects"] = double(kPanels * kKnobs);
  state.counters["signals"] = double(emitted);
}
BENCHMARK(BM_PanelPoll)->Unit(benchmark::kMicrosecond);

// Counts the new top-level undo entries.
struct StepCounter : VL::PM::UndoBufferObserver {
  void undoBufferEvent(int event, void*) override {
    if (event == VL::PM::UndoEventRecorded) ++steps;
  }
  std::atomic<int64_t> steps{0};
};

void BM_PanelGesture(benchmark::State& state) {
  Document document(1);
  auto* knob = document.panels.front()->parameters().value("K0").value<vl::ampora::qt::QFloatParameterUI*>();
  StepCounter counter;
  document.db->ownUndoBuffer()->addObserver(&counter);
  float base = 0.0f;
  for (auto _ : state) {
    base = base > 0.5f ? 0.0f : base + 0.01f;
    knob->setTouched(true);
    knob->setValue(base + 0.1f);
    knob->setValue(base + 0.2f);
    knob->setValue(base + 0.3f);
    knob->setTouched(false);
  }
  VL::PM::UndoBuffer& buffer = *document.db->ownUndoBuffer();
  buffer.flushWorker();
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(buffer);
    buffer.removeObserver(&counter);
  }
  if (counter.steps.load() != int64_t(state.iterations())) state.SkipWithError("a gesture did not record one step");
  state.counters["steps_per_gesture"] = double(counter.steps.load()) / double(state.iterations());
}
BENCHMARK(BM_PanelGesture)->Unit(benchmark::kMicrosecond);

}  // namespace
