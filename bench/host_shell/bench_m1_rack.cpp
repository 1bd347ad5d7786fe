// Cost of the whole M1 rack (the chunk tools/m1-rack-chunk writes at build
// time: the amplifier, its cabinet and the rack's fixed components) through
// the product's instrument, as a host drives it: the DI take in blocks of
// 128 frames at the host's rate. At 44.1 kHz the instrument resamples to the
// rack's 88.2 kHz and back. The counter "pct_realtime" is the share of one
// core taken at real time (time per block / block duration x 100).
//
// The cabinet reads the responses the build generated when VL_INSTALL_PREFIX
// names the build folder; without them it plays its unity impulse.
//
// Run in Release with FTZ/DAZ on (the instrument sets them on its audio
// thread, as for a host).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "host/shell/interface_base.h"
#include "media/audio_format_registry.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "tools/diguitar/plucked_string.h"
#include "tests/support/file_bytes.h"

namespace {

constexpr int32_t kFrames = 128;

void BM_M1Rack(benchmark::State& state) {
  const double rate = double(state.range(0));
  const std::vector<uint8_t> chunk = ampora_test::readFileBytes(AMPORA_M1_RACK_CHUNK);
  if (chunk.empty()) {
    state.SkipWithError("the M1 rack's chunk is not built");
    return;
  }
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  // The cabinet's response files are read through the registered codecs
  // (the application module registers them in the plug-in).
  static const bool codecs = (VL::MEDIA::registerImpulseResponseCodecs(), true);
  (void)codecs;
  auto host = std::make_unique<VL::AB::InterfaceBase>(4, 2);
  auto* instrument = new VL::ORA::AUDIO::AmporaInstrument(host.get());
  host->setInstrument(instrument);
  instrument->applySampleRatePolicy();
  if (!host->setSampleRate(rate) || (host->setMaxBlockSize(kFrames), !host->initialise())) {
    state.SkipWithError("the instrument did not start");
    return;
  }
  VL::GP::MemoryStream stream;
  stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
  if (!instrument->setChunk(stream, false, chunk.size())) {
    state.SkipWithError("the chunk did not load");
    return;
  }
  VL::TOOLS::DiGuitarSettings settings;
  settings.sampleRate = rate;
  settings.seconds = 8.0;
  const std::vector<float> take = VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings);
  std::vector<std::vector<float>> in(4, std::vector<float>(kFrames, 0.0f)), out(2, std::vector<float>(kFrames));
  std::vector<const float*> inPtr;
  std::vector<float*> outPtr;
  for (auto& c : in) inPtr.push_back(c.data());
  for (auto& c : out) outPtr.push_back(c.data());
  size_t position = 0;
  auto block = [&] {
    for (int32_t i = 0; i < kFrames; ++i) {
      in[0][size_t(i)] = in[1][size_t(i)] = take[position];
      position = (position + 1) % take.size();
    }
    host->processHostBlock(inPtr.data(), outPtr.data(), kFrames, nullptr, 0);
  };
  // Past the fades and the first list swaps; the worker meanwhile loads the
  // cabinet's responses, then the engines cross over to them.
  for (int i = 0; i < 2000; ++i) block();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int i = 0; i < 2000; ++i) block();
  for (auto _ : state) {
    block();
    benchmark::DoNotOptimize(out[0].data());
  }
  const double seconds = double(kFrames) / rate;
  state.counters["pct_realtime"] =
      benchmark::Counter(seconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  host.reset();
}

BENCHMARK(BM_M1Rack)->Arg(44100)->Arg(88200)->Arg(176400)->Unit(benchmark::kMicrosecond);

}  // namespace
