// The cabinet component of the amplifier models (type 156000), on one core
// with denormals flushed (FTZ and DAZ), the rack at 88,200 Hz with 128-frame
// blocks.
//   BM_CabinetComponentLoad/<rate>   the component's off-audio-thread work
//                                    for a change of cabinet: read the
//                                    cabinet (0.5 s) and room (0.3 s) files,
//                                    take them into an input slot, convert
//                                    both to the rack's rate and mix the
//                                    impulse the convolution loads; 44100
//                                    the test fixtures, 96000 the shipped
//                                    content. Target: under 20 ms.
//   BM_CabinetComponentBlock         one block of the audio thread with the
//                                    0.5 s stereo impulse of the shipped
//                                    content; "pct_realtime" is the share of
//                                    one core. Target: under 2 %.
//   BM_CabinetComponentBesideLoads   an audio thread running a block every
//                                    1.45 ms while the editing side changes
//                                    the cabinet and the X-Fade in turn
//                                    (each change a new impulse: files read
//                                    and converted, the impulse built, loaded
//                                    and handed over) and a worker thread
//                                    sweeps every millisecond: each block
//                                    measured once on the audio thread's CPU
//                                    clock; median, 99th percentile, slowest
//                                    block and the slowest over the median.
//                                    Target: under 3.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <xmmintrin.h>

#include "bench/dsp/bench_support.h"
#include "dsp/base/audio_block.h"
#include "media/audio_format_registry.h"
#include "platform/xml.h"
#include "rack/components/rurudoz_azaruzu_rur.h"

namespace {

namespace fs = std::filesystem;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

void flushDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040u); }

// The install prefix whose content folder holds the responses of `rate`.
std::string prefixFor(int64_t rate) {
  if (rate == 44100) return AMPORA_IR_FIXTURE_PREFIX;
  // <prefix>/share/Ampora 6/Content
  return fs::path(AMPORA_CONTENT_FOLDER).parent_path().parent_path().parent_path().string();
}

std::unique_ptr<VL::ORA::COMP::RurudozAzaruzuRur> makeCabinet(int64_t rate) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  VL::MEDIA::registerImpulseResponseCodecs();
  ::setenv("VL_INSTALL_PREFIX", prefixFor(rate).c_str(), 1);
  auto cabinet = std::make_unique<VL::ORA::COMP::RurudozAzaruzuRur>();
  cabinet->configure();
  cabinet->cabinetAudio()->ownDsp().prepare(kRate, kBlock, 1);
  return cabinet;
}

void BM_CabinetComponentLoad(benchmark::State& state) {
  flushDenormals();
  auto cabinet = makeCabinet(state.range(0));
  VL::ORA::COMP::RurudozAzaruzuRurAU& audio = *cabinet->cabinetAudio();
  VL::AB::AudioBlock impulse;
  impulse.allocate(2, 1);
  int32_t next = 9;
  for (auto _ : state) {
    next = next == 9 ? 10 : 9;
    if (!audio.setParamCabinet(next)) {
      state.SkipWithError("the generated responses are missing");
      break;
    }
    double rate = 0.0;
    bool stereo = false;
    audio.ownDsp().buildImpulse(impulse, rate, stereo);
    benchmark::DoNotOptimize(impulse.channel(1)[impulse.frames / 2]);
  }
  state.counters["impulse_frames"] = double(impulse.frames);
}
BENCHMARK(BM_CabinetComponentLoad)->Arg(44100)->Arg(96000)->Unit(benchmark::kMillisecond);

void BM_CabinetComponentBlock(benchmark::State& state) {
  flushDenormals();
  auto cabinet = makeCabinet(96000);
  VL::DSP::RurudozAzaruzuRur& model = cabinet->cabinetAudio()->ownDsp();
  model.requestRebuild();
  model.loadPendingImpulse();
  model.activate(false);
  if (model.resources()->loadedFrames.load() < 40000) {
    state.SkipWithError("no 0.5 s impulse was loaded");
    return;
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  std::vector<float> left(1 << 18), right(1 << 18), outL(kBlock), outR(kBlock);
  for (size_t i = 0; i < left.size(); ++i) {
    left[i] = d(rng);
    right[i] = d(rng);
  }
  size_t at = 0;
  for (auto _ : state) {
    const float* in[2] = {left.data() + at, right.data() + at};
    float* out[2] = {outL.data(), outR.data()};
    model.advanceBlock();
    model.processBlock(in, out, kBlock);
    benchmark::DoNotOptimize(outR[kBlock - 1]);
    at = (at + kBlock) % (left.size() - kBlock);
  }
  state.counters["impulse_frames"] = double(model.resources()->loadedFrames.load());
  state.counters["pct_realtime"] = benchmark::Counter(
      (double(kBlock) / kRate) / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CabinetComponentBlock);

void BM_CabinetComponentBesideLoads(benchmark::State& state) {
  flushDenormals();
  const int changes = int(state.range(0));
  auto cabinet = makeCabinet(96000);
  VL::ORA::COMP::RurudozAzaruzuRurAU& audio = *cabinet->cabinetAudio();
  VL::DSP::RurudozAzaruzuRur& model = audio.ownDsp();
  model.requestRebuild();
  model.loadPendingImpulse();
  model.setParamVolume(0.7f);
  model.activate(false);
  if (model.resources()->loadedFrames.load() < 40000) {
    state.SkipWithError("no 0.5 s impulse was loaded");
    return;
  }
  std::vector<double> times;
  times.reserve(1 << 20);
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    // X-Fade edits reach the model on the audio thread, as the rack's
    // hand-off applies them (negative: none pending).
    std::atomic<float> crossfade{-1.0f};
    std::thread audioThread([&] {
      flushDenormals();
      const std::vector<float> left = VL::DSP::Bench::noise(1 << 16, 11, 0.5f),
                               right = VL::DSP::Bench::noise(1 << 16, 12, 0.5f);
      std::vector<float> outL(kBlock), outR(kBlock);
      size_t at = 0;
      auto next = std::chrono::steady_clock::now();
      while (!stop.load()) {
        next += std::chrono::microseconds(1451);
        std::this_thread::sleep_until(next);
        const float* in[2] = {left.data() + at, right.data() + at};
        float* out[2] = {outL.data(), outR.data()};
        const double t0 = VL::DSP::Bench::threadMicroseconds();
        const float edit = crossfade.exchange(-1.0f);
        if (edit >= 0.0f) model.setParamCrossfader(edit);
        model.advanceBlock();
        model.processBlock(in, out, kBlock);
        if (times.size() < times.capacity()) times.push_back(VL::DSP::Bench::threadMicroseconds() - t0);
        benchmark::DoNotOptimize(outL.data());
        at = (at + kBlock) % (left.size() - kBlock);
      }
    });
    std::thread worker([&] {
      while (!stop.load()) {
        model.loadPendingImpulse();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    // A change every 200 ms: the next cabinet, then a new X-Fade.
    for (int k = 0; k < changes; ++k) {
      if (k % 2 == 0)
        audio.setParamCabinet(k / 2 % 2 == 0 ? 10 : 9);
      else
        crossfade.store(k % 4 == 1 ? 0.6f : 0.2f);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    stop.store(true);
    audioThread.join();
    worker.join();
  }
  VL::DSP::Bench::setSpreadCounters(state, times);
  state.counters["loads"] = double(model.resources()->completedLoads.load());
}
BENCHMARK(BM_CabinetComponentBesideLoads)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
