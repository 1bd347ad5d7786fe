// What the standalone path costs on top of the instrument: the product's
// instrument with an empty rack at 48 kHz in blocks of 256 frames (the
// rack resamples to 96 kHz), driven
//
// BM_InstrumentThroughHostInterface: through the host interface alone, as a
// host's process call drives it, with the same stereo input and the
// side-chain not connected (the instrument's own cost);
// BM_InstrumentThroughStandalonePath: as a device's buffer switch drives it
// in the standalone application: the driver callbacks (callback mutex, time
// window, audio-thread mark), the standalone host's routing of device
// channels to internal channels, silence for unrouted outputs and the MIDI
// queue, then the same host interface.
//
// The counter "pct_realtime" is the share of one core at real time (time
// per block / 5.333 ms x 100); the path's own share is the difference of
// the two. The same pair with an instrument that only copies its input
// (BM_CopyThrough...) shows that difference without the rack's noise.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "host/shell/interface_base.h"
#include "host/shell/standalone/driver_callbacks.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "platform/xml.h"

namespace {

constexpr int32_t kFrames = 256;
constexpr uint32_t kRate = 48000;

void reportRealtime(benchmark::State& state) {
  const double blockSeconds = double(kFrames) / double(kRate);
  state.counters["pct_realtime"] = benchmark::Counter(
      blockSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Device channels of one buffer: two inputs with a signal, two outputs.
struct Buffers {
  std::vector<std::vector<float>> in = std::vector<std::vector<float>>(4, std::vector<float>(kFrames, 0.25f));
  std::vector<std::vector<float>> out = std::vector<std::vector<float>>(2, std::vector<float>(kFrames));
  const float* inPtr[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  float* outPtr[2] = {out[0].data(), out[1].data()};
};

// A device that streams when the benchmark's loop runs its buffer switch.
class BenchDevice : public VL::AB::AudioDevice {
 public:
  explicit BenchDevice(VL::AB::AudioDriver* driver) : AudioDevice(driver) {}
  void name(std::string& out) const override { out = "Bench"; }
  bool open() override { return open_ = true; }
  void close() override { open_ = false; }
  void start() override { callbacks.setRunning(true); }
  void stop() override { callbacks.setRunning(false); }
  bool isOpen() const override { return open_; }
  bool isRunning() const override { return callbacks.running(); }
  bool outputChannelCount(int32_t& count) override { return (count = 2), true; }
  bool inputChannelCount(int32_t& count) override { return (count = 2), true; }
  bool setOutputChannelActive(uint32_t, bool) override { return true; }
  bool setInputChannelActive(uint32_t, bool) override { return true; }
  bool outputChannelName(uint32_t, std::string& out) override { return (out = "out"), true; }
  bool inputChannelName(uint32_t, std::string& out) override { return (out = "in"), true; }
  bool supportedSampleRates(std::vector<uint32_t>& out) override { return (out = {kRate}), true; }
  bool sampleRate(int32_t& rate) override { return (rate = int32_t(kRate)), true; }
  bool setSampleRate(uint32_t rate) override { return rate == kRate; }
  bool latency(int32_t& value) override { return (value = kFrames), true; }
  bool setLatency(int32_t& value) override { return (value = kFrames), true; }
  int32_t maxBlockFrames() const override { return kFrames; }

  // One buffer, as a driver's process callback runs it.
  void bufferSwitch(Buffers& b) noexcept {
    callbacks.bufferSwitch(kFrames, double(kRate), [&](int64_t start, int64_t end) {
      VL::AB::DeviceBlock block;
      block.inputs = b.inPtr;
      block.inputCount = 2;
      block.outputs = b.outPtr;
      block.outputCount = 2;
      block.frames = kFrames;
      block.windowStartUs = start;
      block.windowEndUs = end;
      client()->processDeviceBlock(block);
    });
  }

  VL::AB::DriverCallbacks callbacks{*this};

 private:
  bool open_ = false;
};

class BenchDriver : public VL::AB::AudioDriver {
 public:
  void name(std::string& out) const override { out = "Bench"; }
  std::vector<VL::AB::AudioDevice*> devices() override { return {&device}; }
  BenchDevice device{this};
};

// Copies the main input to the output.
class CopyInstrument : public VL::AB::IInstrument {
 public:
  explicit CopyInstrument(VL::AB::InterfaceBase* host) : IInstrument(host, 8) {}
  void process() override {
    VL::AB::AudioBlock& in = inputGroups()[0];
    VL::AB::AudioBlock& out = outputGroups()[0];
    for (uint32_t c = 0; c < out.channelCount; ++c) {
      float* o = out.channel(c);
      const float* i = in.hasAudio() ? in.channel(c) : nullptr;
      if (o == nullptr || i == nullptr) continue;
      for (uint32_t k = 0; k < out.frames; ++k) o[k] = i[k];
      out.setChannelSilent(c, false);
    }
  }
};

VL::AB::IInstrument* makeInstrument(VL::AB::InterfaceBase& host, bool product) {
  if (!product) return new CopyInstrument(&host);
  auto* instrument = new VL::ORA::AUDIO::AmporaInstrument(&host);
  return instrument;
}

void applyPolicy(VL::AB::IInstrument* instrument) {
  if (auto* product = dynamic_cast<VL::ORA::AUDIO::AmporaInstrument*>(instrument)) product->applySampleRatePolicy();
}

void throughHostInterface(benchmark::State& state, bool product) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  VL::AB::InterfaceBase host(4, 2);
  VL::AB::IInstrument* instrument = makeInstrument(host, product);
  host.setInstrument(instrument);
  applyPolicy(instrument);
  host.setSampleRate(kRate);
  host.setMaxBlockSize(kFrames);
  host.initialise();
  // As in the standalone path with a stereo device: the side-chain is not
  // connected.
  host.setInputChannelConnected(1, -1, false);
  Buffers b;
  for (auto _ : state) {
    host.processHostBlock(b.inPtr, b.outPtr, kFrames);
    benchmark::DoNotOptimize(b.out[0][0]);
  }
  reportRealtime(state);
}

void throughStandalonePath(benchmark::State& state, bool product) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  auto driver = std::make_unique<BenchDriver>();
  BenchDevice& device = driver->device;
  std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
  drivers.push_back(std::move(driver));
  VL::AB::StandaloneAudioHost host(std::move(drivers), 4, 2);
  VL::AB::IInstrument* instrument = makeInstrument(host, product);
  host.setInstrument(instrument);
  host.initialise();
  applyPolicy(instrument);
  host.selectDevice(&device, true);
  Buffers b;
  for (auto _ : state) {
    device.bufferSwitch(b);
    benchmark::DoNotOptimize(b.out[0][0]);
  }
  reportRealtime(state);
  if (host.processedBlocks() == 0) state.SkipWithError("the standalone path processed nothing");
}

void BM_InstrumentThroughHostInterface(benchmark::State& state) { throughHostInterface(state, true); }
void BM_InstrumentThroughStandalonePath(benchmark::State& state) { throughStandalonePath(state, true); }
void BM_CopyThroughHostInterface(benchmark::State& state) { throughHostInterface(state, false); }
void BM_CopyThroughStandalonePath(benchmark::State& state) { throughStandalonePath(state, false); }
BENCHMARK(BM_InstrumentThroughHostInterface);
BENCHMARK(BM_InstrumentThroughStandalonePath);
BENCHMARK(BM_CopyThroughHostInterface);
BENCHMARK(BM_CopyThroughStandalonePath);

}  // namespace
