// Cost of the VST bridge's audio path: a host at 88,200 Hz calling the
// plug-in's setParameter 16 times and then processReplacing once per block
// of 128 frames, as a host automating 16 parameters does. The counter
// "pct_realtime" is the share of one core taken at real time (time per
// block / block duration x 100).
//
// BM_BridgeBlockWithParameterChanges: the product's plug-in object over a
// pass-through instrument that reads the block's events and applies the
// parameter changes (the bridge alone).
// BM_ModuleEmptyRackWithParameterChanges: the built module (plugin/ampora.so
// beside the bench folder), loaded as a host loads it, with the product's
// instrument and an empty rack; skipped when the module is not built.

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/shell/ampora_plugin.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/instrument.h"

namespace {

using namespace VL::VST2;

constexpr int32_t kFrames = 128;
constexpr float kRate = 88200.0f;
constexpr int kParametersPerBlock = 16;

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterGetCurrentProcessLevel:
      return kVstProcessLevelRealtime;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
      std::strcpy(static_cast<char*>(ptr), "bench");
      return 1;
    default:
      return 0;
  }
}

// Passes the main input through and applies the block's parameter events.
class PassThroughInstrument : public VL::AB::IInstrument {
 public:
  explicit PassThroughInstrument(VL::AB::InterfaceBase* host) : IInstrument(host, 512) {}
  void process() override {
    VL::AB::HostEvent e;
    int32_t next = 0;
    while (host()->nextEvent(int32_t(blockFrames()), e, next))
      if (e.type == VL::AB::HostEvent::kParameter && e.parameterIndex() >= 0 && e.parameterIndex() < 512)
        values[e.parameterIndex()] = e.parameterValue();
    VL::AB::AudioBlock& in = inputGroups()[0];
    VL::AB::AudioBlock& out = outputGroups()[0];
    for (uint32_t c = 0; c < out.channelCount; ++c) {
      float* o = out.channel(c);
      const float* i = in.hasAudio() ? in.channel(c) : nullptr;
      if (o == nullptr) continue;
      if (i != nullptr)
        std::memcpy(o, i, out.frames * sizeof(float));
      else
        std::memset(o, 0, out.frames * sizeof(float));
      out.setChannelSilent(c, false);
    }
  }
  float values[512] = {};
};

// Host buffers of one block: 4 inputs at 0.25, 2 outputs.
struct BlockBuffers {
  BlockBuffers() = default;
  BlockBuffers(const BlockBuffers&) = delete;
  BlockBuffers& operator=(const BlockBuffers&) = delete;

  std::vector<std::vector<float>> in = std::vector<std::vector<float>>(4, std::vector<float>(kFrames, 0.25f));
  std::vector<std::vector<float>> out = std::vector<std::vector<float>>(2, std::vector<float>(kFrames));
  float* inPtr[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  float* outPtr[2] = {out[0].data(), out[1].data()};
};

// Sets the rate and block size and switches the plug-in on.
void startProcessing(AEffect* effect) {
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, kRate);
  effect->dispatcher(effect, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
}

// The measured loop: per block, 16 parameter changes and one process call;
// then the share of real time.
void runAutomatedBlocks(benchmark::State& state, AEffect* effect, BlockBuffers& buffers) {
  int block = 0;
  for (auto _ : state) {
    const float value = float(block++ % 100) / 100.0f;
    for (int p = 0; p < kParametersPerBlock; ++p) effect->setParameter(effect, p, value);
    effect->processReplacing(effect, buffers.inPtr, buffers.outPtr, kFrames);
    benchmark::DoNotOptimize(buffers.out[0][0]);
  }
  const double blockSeconds = double(kFrames) / double(kRate);
  state.counters["pct_realtime"] = benchmark::Counter(
      blockSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BridgeBlockWithParameterChanges(benchmark::State& state) {
  auto* plugIn = new AmporaPlugIn(AmporaPlugIn::makeRecord(&hostCallback, VL::ORA::APP::kProductUniqueId,
                                                           VL::ORA::APP::kInputCount, VL::ORA::APP::kOutputCount));
  plugIn->setInstrument(new PassThroughInstrument(plugIn));
  plugIn->initialise();
  AEffect* effect = plugIn->getAeffect();
  startProcessing(effect);
  BlockBuffers buffers;
  runAutomatedBlocks(state, effect, buffers);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(BM_BridgeBlockWithParameterChanges);

// The module next to this program's build folder: <build>/plugin/ampora.so.
std::string modulePath() {
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  return (std::filesystem::path(std::string(self, size_t(n))).parent_path().parent_path() / "plugin" / "ampora.so")
      .string();
}

void BM_ModuleEmptyRackWithParameterChanges(benchmark::State& state) {
  const std::string path = modulePath();
  if (path.empty() || !std::filesystem::exists(path)) {
    state.SkipWithError("the module is not built");
    return;
  }
  // The module's settings and files go to a folder of their own, and Qt
  // runs without a display.
  char pattern[] = "/tmp/ampora-bench-XXXXXX";
  const char* root = ::mkdtemp(pattern);
  if (root != nullptr) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DOCUMENTS_DIR"})
      ::setenv(name, root, 1);
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  auto entry = library != nullptr ? reinterpret_cast<PluginEntryProc>(::dlsym(library, "VSTPluginMain")) : nullptr;
  AEffect* effect = entry != nullptr ? entry(&hostCallback) : nullptr;
  if (effect == nullptr) {
    state.SkipWithError("the module made no plug-in");
    return;
  }
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  startProcessing(effect);
  BlockBuffers buffers;
  for (int k = 0; k < 64; ++k) effect->processReplacing(effect, buffers.inPtr, buffers.outPtr, kFrames);
  runAutomatedBlocks(state, effect, buffers);
  // The last output sample: the input's 0.25 when the rack passed it on.
  state.counters["last_sample"] = buffers.out[0][kFrames - 1];
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  if (root != nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
}
BENCHMARK(BM_ModuleEmptyRackWithParameterChanges)->Iterations(200000);

}  // namespace
