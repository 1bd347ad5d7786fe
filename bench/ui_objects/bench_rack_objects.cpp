// The rack editing objects' per-edit and per-tick costs: the rack model's
// update for a list of 40 rows with one panel moved, the connector's
// collection of 40 components' panels with the model's update, and the
// header flags computed at every editor tick (read without locks or
// allocation; the rack holds its fixed components).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "bench/support/knobs_component.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "ui/objects/panel/component_ui.h"
#include "ui/objects/rack/rack_connector.h"
#include "ui/objects/rack/rack_header.h"
#include "ui/objects/rack/rack_model.h"

namespace {

constexpr uint32_t kRackBenchType = 906100;
constexpr int kRows = 40;

using Knobs = ampora_bench::KnobsComponent<kRackBenchType, 4>;

std::unique_ptr<VL::ORA::COMP::ComponentPanel> plainPanel(VL::ORA::COMP::Component& component) {
  return std::make_unique<vl::ampora::qt::QComponentUI>(&component);
}

void BM_RackModelUpdateOneMove(benchmark::State& state) {
  std::vector<std::unique_ptr<vl::ampora::qt::QComponentUI>> panels;
  vl::ampora::qt::IndexedQComponentUIs ordered;
  for (int i = 0; i < kRows; ++i) {
    panels.push_back(std::make_unique<vl::ampora::qt::QComponentUI>());
    ordered.push_back({2 * i, panels.back().get()});
  }
  // The tenth panel moved to the end.
  vl::ampora::qt::IndexedQComponentUIs moved = ordered;
  moved[10].index = 2 * kRows;
  std::rotate(moved.begin() + 10, moved.begin() + 11, moved.end());
  vl::ampora::qt::QRack model;
  model.updateModel(ordered);
  bool flip = false;
  for (auto _ : state) {
    model.updateModel(flip ? ordered : moved);
    flip = !flip;
  }
  if (model.rowCount() != kRows) state.SkipWithError("rows were lost");
}
BENCHMARK(BM_RackModelUpdateOneMove)->Unit(benchmark::kMicrosecond);

struct RackDocument {
  RackDocument() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    VL::ORA::DB::registerComponentType(
        {kRackBenchType, "Bench", "Rack Knobs", [] { return std::make_unique<Knobs>(); }});
    previousMaker = VL::ORA::COMP::panelMaker();
    VL::ORA::COMP::setPanelMaker(&plainPanel);
    db = std::make_unique<VL::ORA::DB::Database>();
    db->initialise();
    rack().addFixedComponents();
    for (int i = 0; i < kRows; ++i) rack().appendComponent(db->componentsDatabase()->createComponent(kRackBenchType));
  }
  ~RackDocument() {
    db.reset();
    VL::ORA::COMP::setPanelMaker(previousMaker);
    VL::ORA::DB::unregisterComponentType(kRackBenchType);
  }
  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }

  VL::ORA::COMP::PanelMaker previousMaker = nullptr;
  std::unique_ptr<VL::ORA::DB::Database> db;
};

void BM_CollectPanelsAndUpdateRack(benchmark::State& state) {
  RackDocument document;
  vl::ampora::qt::QRackConnector connector(document.rack());
  vl::ampora::qt::QRack model;
  vl::ampora::qt::QRackHeader header;
  vl::ampora::qt::connectRackObjects(connector, model, header);
  connector.onRackChanged();
  for (auto _ : state) {
    connector.syncSelectionFlags();
    emit connector.updateRack(connector.collectPanels());
  }
  state.counters["rows"] = double(model.rowCount());
  if (model.rowCount() < kRows) state.SkipWithError("the components were not listed");
}
BENCHMARK(BM_CollectPanelsAndUpdateRack)->Unit(benchmark::kMicrosecond);

void BM_HeaderFlagsPerTick(benchmark::State& state) {
  RackDocument document;
  vl::ampora::qt::QRackConnector connector(document.rack());
  vl::ampora::qt::QRack model;
  vl::ampora::qt::QRackHeader header;
  vl::ampora::qt::connectRackObjects(connector, model, header);
  for (auto _ : state) connector.emitUpdateRackHeader();
  int fixed = 0;
  for (size_t slot : {VL::ORA::DB::Rack::kTuner, VL::ORA::DB::Rack::kMetronome, VL::ORA::DB::Rack::kTapeDeck1,
                      VL::ORA::DB::Rack::kTapeDeck2, VL::ORA::DB::Rack::kPresetVolume, VL::ORA::DB::Rack::kGlobalFx})
    fixed += document.rack().fixedComponent(slot) != nullptr ? 1 : 0;
  state.counters["fixed_components"] = fixed;
}
BENCHMARK(BM_HeaderFlagsPerTick)->Unit(benchmark::kMicrosecond);

}  // namespace
