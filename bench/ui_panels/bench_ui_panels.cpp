// Speed of the component panels on the user-interface thread:
//   BM_MakeAC30Panel     the VE Dor's panel made through the panel table
//                        (the base's "Pwr", fourteen bindings, each object
//                        taking its change bit) and deleted again
//   BM_StereoMeterPoll   one poll of a stereo-meter panel: the activity
//                        test of its component, the two raw levels taken
//                        from the DSP, one setLevel per meter
// Both run on a rack document with the components in its rack.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "dsp/base/relaxed_atomic.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/meter_law.h"
#include "rack/components/ve_dor.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "tests/support/quiet_effect.h"
#include "ui/objects/panel/meter_component_ui.h"
#include "ui/panels/panel_maker.h"

namespace {

constexpr uint32_t kLevelType = 906100;

class LevelDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = LevelDsp;

  VL::DSP::RelaxedAtomic<float> left{0.0f};
  VL::DSP::RelaxedAtomic<float> right{0.0f};
};

class LevelAudio : public VL::ORA::COMP::ComponentAudio<LevelAudio, LevelDsp> {};

class Levels : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return kLevelType; }
  std::string typeName() const override { return "Levels"; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<LevelAudio>();
  }
};

class LevelsQUI : public vl::ampora::qt::QStereoMeterComponentUI {
 public:
  explicit LevelsQUI(VL::ORA::COMP::Component* component) : QStereoMeterComponentUI(component) {}
  std::pair<float, float> levels() override {
    const VL::ORA::COMP::PanelMeterValues raw =
        VL::ORA::COMP::takePanelMeterLevels(component()->audio(), &LevelDsp::left, &LevelDsp::right);
    return {raw.first, raw.second};
  }
};

struct Document {
  Document() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    VL::ORA::DB::registerComponentType({kLevelType, "Bench", "Levels", [] { return std::make_unique<Levels>(); }});
    db = std::make_unique<VL::ORA::DB::Database>();
    db->initialise();
  }
  ~Document() {
    db.reset();
    VL::ORA::DB::unregisterComponentType(kLevelType);
  }
  VL::ORA::COMP::Component* append(uint32_t type) {
    return db->soundDatabase()->rack().appendComponent(db->componentsDatabase()->createComponent(type));
  }

  std::unique_ptr<VL::ORA::DB::Database> db;
};

void BM_MakeAC30Panel(benchmark::State& state) {
  Document document;
  VL::ORA::COMP::Component* amp = document.append(VL::ORA::COMP::AC30::kTypeId);
  size_t objects = 0;
  for (auto _ : state) {
    std::unique_ptr<vl::ampora::qt::QComponentUI> panel = vl::ampora::qt::makeComponentPanel(*amp);
    objects = panel->parameterObjects().size();
    benchmark::DoNotOptimize(panel.get());
  }
  if (objects != 15) state.SkipWithError("the VE Dor's panel binds 15 objects");
  state.counters["objects"] = double(objects);
}
BENCHMARK(BM_MakeAC30Panel)->Unit(benchmark::kMicrosecond);

void BM_StereoMeterPoll(benchmark::State& state) {
  Document document;
  VL::ORA::COMP::Component* component = document.append(kLevelType);
  if (component->isOff()) {
    state.SkipWithError("the component's effect does not run");
    return;
  }
  LevelsQUI panel(component);
  auto* dsp = static_cast<LevelDsp*>(component->audio()->dspAddress(component->audio()->audioDataForRead()));
  float level = 0.0f;
  for (auto _ : state) {
    // A new level every poll, as a playing DSP raises them.
    level = level > 0.9f ? 0.01f : level + 0.01f;
    dsp->left.store(level);
    dsp->right.store(level * 0.5f);
    panel.updateFromEngine();
    benchmark::DoNotOptimize(panel.leftLevelMeter()->value());
  }
}
BENCHMARK(BM_StereoMeterPoll)->Unit(benchmark::kNanosecond);

}  // namespace
