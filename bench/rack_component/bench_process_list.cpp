// Speed of the audio rack's process lists: runBlock over 30 components whose
// callbacks do nothing (the cost of the entries, their guards and the
// hand-off checks alone; the budget is 2 µs), and the stereo wrapper's
// process callback (ComponentAudioStereo) around a pair of identity models
// over one block of 128 frames at 88,200 Hz, in stereo and in mono (the
// budget is 1.45 µs, a hundredth of the block's 1.45 ms). The counter
// "pct_realtime" is the share of one core the work takes at real time.

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "dsp/base/effect_base.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/process_list.h"

namespace {

constexpr double kRate = 88200.0;
constexpr int32_t kFrames = 128;

void setFlushToZero() { _mm_setcsr(_mm_getcsr() | 0x8040); }

void setRealtimeCounter(benchmark::State& state, double frames) {
  state.counters["pct_realtime"] = benchmark::Counter(
      (frames / kRate) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

class EmptyDsp : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = EmptyDsp;

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float, int32_t, int32_t) override {}
  void onReset() override {}
  void onActivate(bool) noexcept override {}
  void onDeactivate(bool) noexcept override {}
};

class EmptyAudio : public VL::ORA::COMP::ComponentAudio<EmptyAudio, EmptyDsp> {
 public:
  static void processBlock(EmptyDsp&, int32_t, float* const*) noexcept {}
};

class Empty : public VL::ORA::COMP::Component {
 public:
  Empty() {
    configure();
    attachToRack();
  }
  uint32_t typeId() const override { return 905000; }
  bool hasOnOffSwitch() const override { return false; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<EmptyAudio>();
  }
};

// Passes its input through.
class IdentityModel : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = IdentityModel;

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    for (int c = 0; c < 2; ++c)
      if (inputs[c] != outputs[c]) std::copy(inputs[c], inputs[c] + frames, outputs[c]);
  }
  void advanceBypassFade() noexcept { finishFadeOut(); }

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float, int32_t, int32_t) override {}
  void onReset() override {}
  void onActivate(bool) noexcept override {}
  void onDeactivate(bool) noexcept override {}
};

class IdentityStereoAudio : public VL::ORA::COMP::ComponentAudioStereo<IdentityStereoAudio, IdentityModel> {};

void BM_ProcessListRunBlock30Empty(benchmark::State& state) {
  setFlushToZero();
  std::vector<std::unique_ptr<Empty>> chain;
  std::vector<VL::ORA::COMP::Component*> components;
  for (int i = 0; i < 30; ++i) {
    chain.push_back(std::make_unique<Empty>());
    components.push_back(chain.back().get());
  }
  alignas(64) static float left[kFrames], right[kFrames];
  VL::ORA::COMP::BufferBinding main;
  main.slotPointers = {left, right};
  main.ownsBuffers = false;
  VL::ORA::COMP::ProcessList list;
  list.build(components, nullptr, &main);
  for (auto _ : state) {
    list.runBlock(kFrames);
    benchmark::ClobberMemory();
  }
  setRealtimeCounter(state, kFrames);
}
BENCHMARK(BM_ProcessListRunBlock30Empty);

void BM_StereoWrapperIdentity128(benchmark::State& state) {
  setFlushToZero();
  const bool stereo = state.range(0) != 0;
  using Pair = VL::DSP::EffectBaseStereo<IdentityModel>;
  Pair pair;
  pair.initialize();
  pair.prepare(float(kRate), kFrames, 1);
  pair.setStereo(stereo);
  pair.activate(false);
  for (int i = 0; i < 200; ++i) pair.advanceBlock();  // the stereo gain settles
  alignas(64) static float buffers[4][kFrames];
  for (auto& b : buffers)
    for (int32_t i = 0; i < kFrames; ++i) b[i] = float(i % 17) / 17.0f - 0.5f;
  float* channels[4] = {buffers[0], buffers[1], buffers[2], buffers[3]};
  const VL::ORA::COMP::ProcessCallback process = IdentityStereoAudio().processCallback();
  for (auto _ : state) {
    process(&pair, kFrames, channels);
    benchmark::DoNotOptimize(buffers[0][0]);
    benchmark::DoNotOptimize(buffers[1][kFrames - 1]);
  }
  pair.release();
  setRealtimeCounter(state, kFrames);
}
BENCHMARK(BM_StereoWrapperIdentity128)->Arg(1)->Arg(0)->ArgName("stereo");

}  // namespace
