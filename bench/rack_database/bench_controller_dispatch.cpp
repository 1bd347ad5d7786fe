// Speed of the controllers' value dispatch on the audio thread:
//   BM_ControllerDispatch   1,000 MIDI control changes through the real-time
//                           control database, each bound to a controller
//                           whose assignment moves a parameter of a rack
//                           component (16 controllers on 16 parameters,
//                           values changing with every event)
// The time reported is for the 1,000 events; "ns_per_event" is the share of
// one event. Nothing is allocated in the loop (proved by the controller
// tests).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/thread_helpers.h"
#include "bench/support/knobs_component.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/controller_events.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/event_database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"

namespace {

constexpr uint32_t kKnobsType = 907000;
constexpr int kControls = 16;
constexpr int kEvents = 1000;

using Knobs = ampora_bench::KnobsComponent<kKnobsType, kControls>;

uint32_t ccWord(int cc, int value) { return (0xB0u << 16) | (uint32_t(cc) << 8) | uint32_t(value); }

void BM_ControllerDispatch(benchmark::State& state) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  VL::ORA::DB::registerComponentType({kKnobsType, "Bench", "Knobs", [] { return std::make_unique<Knobs>(); }});
  {
    auto db = std::make_unique<VL::ORA::DB::Database>();
    db->initialise();
    VL::ORA::DB::Rack& rack = db->soundDatabase()->rack();
    VL::ORA::COMP::Component* knobs = rack.appendComponent(db->componentsDatabase()->createComponent(kKnobsType));
    rack.compile();
    VL::ORA::DB::RealTimeControlDatabase& realTime = *db->realTimeControlDatabase();
    VL::ORA::DB::AbstractEventDatabase& events = realTime.remoteControl().events();
    events.removeAllControls();
    for (int i = 0; i < kControls; ++i) {
      VL::ORA::DB::MacroControl* c =
          events.createControl(int32_t(VL::ORA::AUDIO::ABMidiEvent(ccWord(20 + i, 0)).code()));
      events.assignParameter(c->slot(), knobs->audio()->findParameter("K" + std::to_string(i)), 0.0f, 1.0f);
    }
    std::vector<VL::ORA::AUDIO::ABMidiEvent> stream;
    for (int i = 0; i < kEvents; ++i) stream.emplace_back(ccWord(20 + i % kControls, (i * 7) % 128));
    {
      // The dispatch as the host's process call runs it.
      VL::AB::AudioContextScope audioThread;
      for (auto _ : state) {
        for (const auto& event : stream) realTime.processEvent(event);
        benchmark::ClobberMemory();
      }
    }
    state.counters["ns_per_event"] = benchmark::Counter(double(state.iterations()) * kEvents,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
  VL::ORA::DB::unregisterComponentType(kKnobsType);
}
BENCHMARK(BM_ControllerDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace
