// Speed of the rack's fixed signal path through its components, at the
// rack's rate of 88,200 Hz in blocks of 128 frames, one core, denormals
// flushed (FTZ/DAZ) as on the rack's audio thread:
//   BM_FixedComponentsDefaults   one block of the whole rack with only its
//                                fixed components, all at their defaults
//                                (input gate on): the header's input stage,
//                                the process list ("Audio In", both tape
//                                decks at rest, "Preset Volume" and the
//                                others' callbacks, each under its guard,
//                                with their block steps), the master gain,
//                                the output limiter and the delivery to the
//                                host's outputs
// The counter "pct_realtime" is the share of one core the work takes at real
// time (time per block / block duration x 100). The rack document lives in
// a temporary folder (its settings and data). Signals are made outside the
// timed loop, which reads the next host block from them.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/core/thread_helpers.h"
#include "platform/registry.h"
#include "platform/xml.h"
#include "rack/component/audio_system_data.h"
#include "rack/database/audio_rack.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRate = 88200.0;
constexpr int32_t kBlock = 128;
constexpr size_t kSignalFrames = size_t(1) << 17;

void flushDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040u); }

class Owner : public VL::ORA::DB::RackOwner {
 public:
  bool processesAudio() const noexcept override { return true; }
  void suspendHostProcessing() override {}
  void resumeHostProcessing() override {}
  void setHostTimeInfoEnabled(bool) noexcept override {}
  void dispatchQueuedEvents() noexcept override {}
  float cpuLoad() const noexcept override { return 0.0f; }
  float hostSampleRate() const noexcept override { return float(kRate); }
  VL::ORA::COMP::CmajorEngineCache* applicationMember() const noexcept override { return nullptr; }
};

// Decaying plucks over a little noise, so the gate opens and closes.
std::vector<float> signal(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(kSignalFrames);
  for (size_t i = 0; i < v.size(); ++i) {
    const double t = double(i % 44100) / kRate;
    v[i] = 0.3f * float(std::exp(-4.0 * t) * std::sin(2.0 * M_PI * 196.0 * t)) + 1e-3f * d(rng);
  }
  return v;
}

void BM_FixedComponentsDefaults(benchmark::State& state) {
  flushDenormals();
  const fs::path root = fs::temp_directory_path() / ("ampora-bench-fixed-" + std::to_string(::getpid()));
  for (const char* sub : {"home", "user", "machine", "data", "documents"}) fs::create_directories(root / sub);
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "user").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (root / "documents").c_str(), 1);
  VL::GP::setRegistryHiveFolders(root / "user", root / "machine");
  VL::GP::registryInit("Ampora 6");
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  {
    Owner owner;
    auto db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&owner);
    db->initialise();
    VL::ORA::DB::Rack& rack = db->soundDatabase()->rack();
    rack.addFixedComponents();
    db->soundDatabase()->setRunning();

    const std::vector<float> left = signal(1), right = signal(2);
    std::vector<float> outLeft(static_cast<size_t>(kBlock)), outRight(static_cast<size_t>(kBlock));
    float* outputs[2] = {outLeft.data(), outRight.data()};
    size_t at = 0;
    VL::AB::AudioContextScope audio;
    for (auto _ : state) {
      if (at + size_t(kBlock) > left.size()) at = 0;
      const float* inputs[2] = {left.data() + at, right.data() + at};
      VL::ORA::COMP::AudioSystemData slice;
      slice.mainInput = inputs;
      slice.mainInputChannels = 2;
      slice.output = outputs;
      slice.outputChannels = 2;
      slice.frames = kBlock;
      rack.audioRack().process(slice);
      benchmark::DoNotOptimize(outLeft.data());
      at += size_t(kBlock);
    }
    state.counters["pct_realtime"] = benchmark::Counter(
        (double(kBlock) / kRate) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    db->shutdown();
  }
  VL::GP::registryShutdown();
  VL::GP::setRegistryHiveFolders({}, {});
  std::error_code ignored;
  fs::remove_all(root, ignored);
}
BENCHMARK(BM_FixedComponentsDefaults);

}  // namespace
