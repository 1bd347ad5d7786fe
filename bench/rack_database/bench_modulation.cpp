// Speed of the modulation pass the audio thread runs once per control
// period, in a rack whose modulators are running:
//   BM_ModulationPass/<connections>/<shared>
//                                     one pass over that many connections
//                                     from 16 modulators (each source feeds
//                                     up to four parameters) into the knobs
//                                     of 16 target components: each into a
//                                     knob of its own (shared 0: as many
//                                     targets as connections), or four
//                                     sources into each first knob (shared
//                                     1); every source value changes each
//                                     period, so every target takes a new
//                                     offset and hands it to its
//                                     component's live DSP copy
// The source values are stored in the timed loop (one atomic store each).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/base/effect_base.h"
#include "host/core/thread_helpers.h"
#include "platform/xml.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/value_converter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/modulation_database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ModulationSource;

constexpr uint32_t kModulatorType = 909000;
constexpr uint32_t kTargetType = 909001;

class BenchDsp : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = BenchDsp;

  void setValue(float v) { value = v; }
  void process(float* const*, float* const*, int32_t) noexcept {}
  float value = 0.0f;

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float, int32_t, int32_t) override {}
  void onReset() override {}
  void onActivate(bool) noexcept override {}
  void onDeactivate(bool) noexcept override {}
};

class ModulatorAudio : public VL::ORA::COMP::ComponentAudio<ModulatorAudio, BenchDsp> {
 public:
  void initialize() override {
    ComponentAudio::initialize();
    addModulationSource(out, "Out", "o");
  }
  ModulationSource out;
};

// Four knobs whose values reach the DSP object.
class TargetAudio : public VL::ORA::COMP::ComponentAudio<TargetAudio, BenchDsp> {
 public:
  void initialize() override {
    ComponentAudio::initialize();
    for (int i = 0; i < 4; ++i)
      VL::ORA::COMP::createFloatParameter(*this, &adaptor, "Knob " + std::to_string(i), "K" + std::to_string(i),
                                          nullptr, true, false)
          ->setDefaultValue(0.5f);
  }
  VL::ORA::COMP::EffectValueChangeAdaptor<float, BenchDsp, &BenchDsp::setValue> adaptor;
};

class BenchComponent : public Component {
 public:
  explicit BenchComponent(uint32_t type) : type_(type) {}
  uint32_t typeId() const override { return type_; }
  std::string typeName() const override { return type_ == kModulatorType ? "Modulator" : "Target"; }
  bool hasOnOffSwitch() const override { return false; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    if (type_ == kModulatorType) return std::make_unique<ModulatorAudio>();
    return std::make_unique<TargetAudio>();
  }

 private:
  uint32_t type_;
};

void runBlock(VL::ORA::DB::Rack& rack) {
  std::vector<float> in(128, 0.0f), out(128, 0.0f);
  const float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {out.data(), out.data()};
  VL::ORA::COMP::AudioSystemData slice;
  slice.mainInput = inputs;
  slice.mainInputChannels = 2;
  slice.output = outputs;
  slice.outputChannels = 2;
  slice.frames = 128;
  VL::AB::AudioContextScope audio;
  rack.audioRack().process(slice);
}

void BM_ModulationPass(benchmark::State& state) {
  const int32_t connections = int32_t(state.range(0));
  const bool shared = state.range(1) != 0;
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  for (uint32_t type : {kModulatorType, kTargetType})
    VL::ORA::DB::registerComponentType({type, "Bench", type == kModulatorType ? "Modulator" : "Target",
                                        [type] { return std::make_unique<BenchComponent>(type); }});
  {
    VL::ORA::DB::Database db;
    db.initialise();
    VL::ORA::DB::Rack& rack = db.soundDatabase()->rack();
    rack.addFixedComponents();
    std::vector<Component*> modulators, targets;
    for (int i = 0; i < 16; ++i) {
      modulators.push_back(rack.appendComponent(db.componentsDatabase()->createComponent(kModulatorType)));
      targets.push_back(rack.appendComponent(db.componentsDatabase()->createComponent(kTargetType)));
    }
    rack.compile();
    VL::ORA::DB::ModulationDatabase& modulation = db.realTimeControlDatabase()->modulation();
    // Modulator m feeds, from its slot s, knob s of target (m + s) % 16
    // (or, shared, that target's first knob).
    int32_t made = 0;
    for (int32_t slot = 0; slot < 4 && made < connections; ++slot) {
      for (int32_t m = 0; m < 16 && made < connections; ++m, ++made) {
        auto& source = static_cast<ModulatorAudio*>(modulators[size_t(m)]->audio())->out;
        Component* target = targets[size_t((m + slot) % 16)];
        modulation.addConnection(source, *target->audio()->parameters()[shared ? 0 : size_t(slot)], slot, 0.25f);
      }
    }
    runBlock(rack);
    std::vector<ModulationSource*> sources;
    for (Component* m : modulators) sources.push_back(&static_cast<ModulatorAudio*>(m->audio())->out);
    float phase = 0.0f;
    {
      VL::AB::AudioContextScope audio;
      for (auto _ : state) {
        phase = phase < 0.9f ? phase + 0.01f : -0.9f;
        for (size_t i = 0; i < sources.size(); ++i) sources[i]->setValue(phase + 0.001f * float(i));
        modulation.applyModulation();
      }
    }
    state.counters["connections"] = double(modulation.connectionCount());
    state.counters["targets"] = double(modulation.targets().size());
    db.shutdown();
  }
  for (uint32_t type : {kModulatorType, kTargetType}) VL::ORA::DB::unregisterComponentType(type);
}
BENCHMARK(BM_ModulationPass)->Args({16, 0})->Args({64, 0})->Args({64, 1});

}  // namespace
