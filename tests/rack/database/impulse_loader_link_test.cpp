#include "rack/database/impulse_loader_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "dsp/base/relaxed_atomic.h"
#include "dsp/models/convolution/convolution_cab_base.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/database/audio_rack.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"

using namespace std::chrono_literals;
using VL::ORA::AUDIO::ImpulseLoaderLink;
using VL::ORA::AUDIO::Rack;

namespace {

bool allowAll() { return true; }

class Owner : public VL::ORA::DB::RackOwner {
 public:
  bool processesAudio() const noexcept override { return true; }
  bool audioBlocksArriving() const noexcept override { return arriving.load(); }
  void suspendHostProcessing() override {}
  void resumeHostProcessing() override {}
  void setHostTimeInfoEnabled(bool) noexcept override {}
  void dispatchQueuedEvents() noexcept override {}
  std::atomic<bool> arriving{false};
};

// A cabinet with a one-tap impulse whose value the test sets.
class OneTapCab final : public VL::DSP::ConvolutionCabBase {
 public:
  using CopiedAsImage = OneTapCab;

  OneTapCab() noexcept : ConvolutionCabBase(-21.0f, 9.0f, true) {}
  VL::DSP::RelaxedAtomic<float> tap{1.0f};

 protected:
  bool fillImpulse(VL::AB::AudioBlock& block, double& sampleRate, bool& stereo) override {
    block.resizeIfChanged(1, 64);
    std::fill(block.channel(0), block.channel(0) + 64, 0.0f);
    block.channel(0)[0] = tap.load();
    sampleRate = 88200.0;
    stereo = false;
    return true;
  }
};

// The component binding of a convolution model as the rack sees it: the
// model (copied into the rack's lists as an image), its resources and its
// link; the model's per-block step at every block end, its loads as the
// background step beside the callbacks.
class CabAudio : public VL::ORA::COMP::ComponentAudio<CabAudio, OneTapCab> {
 public:
  explicit CabAudio(Rack* rack) : link(rack) {
    resources.setWorkerLink(&link);
    model.attachResources(&resources);
    model.initialize();
    model.prepare(88200.0f, 128, 1);
    model.setParamVolume(0.7f);
    model.setParamAir(0.0f);
    model.activate(false);
    model.wakeLoader(false);
  }
  ~CabAudio() override {
    model.abortLoading(true);
    model.release();
  }
  static void processBlock(OneTapCab& m, int32_t frames, float* const* channels) noexcept {
    const float* in[2] = {channels[0], channels[1]};
    float* out[2] = {channels[0], channels[1]};
    m.processBlock(in, out, frames);
  }
  bool backgroundStepBesideCallbacks() const override { return true; }
  bool runBackgroundStep() override { return model.loadPendingImpulse(); }

  VL::DSP::ConvolutionResources resources;
  ImpulseLoaderLink link;
  OneTapCab& model = dsp_;
};

class Cab : public VL::ORA::COMP::Component {
 public:
  explicit Cab(Rack* rack) : rack_(rack) { configure(); }
  uint32_t typeId() const override { return 901100; }
  CabAudio& cab() { return *static_cast<CabAudio*>(audio()); }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<CabAudio>(rack_);
  }

 private:
  Rack* rack_;
};

}  // namespace

TEST(ImpulseLoaderLink, TheLoaderEventIsAutoResetAndTheWorkerWakesThroughTheRack) {
  Rack rack(nullptr, &allowAll);
  ImpulseLoaderLink link(&rack);
  EXPECT_FALSE(link.consumeLoaderSignal());
  link.signalLoader();
  link.signalLoader();
  EXPECT_TRUE(link.consumeLoaderSignal());
  EXPECT_FALSE(link.consumeLoaderSignal()) << "two signals while nobody waits are one";
  EXPECT_FALSE(link.waitLoader(5ms));
  std::thread signaller([&] {
    std::this_thread::sleep_for(10ms);
    link.signalLoader();
  });
  EXPECT_TRUE(link.waitLoader(5s));
  signaller.join();

  // The rack's gate lets work run; no owner: audio does not count as running.
  EXPECT_FALSE(link.quitting());
  EXPECT_FALSE(link.audioRunning());
  const uint64_t passes = rack.backgroundWorker().passCount();
  link.wakeWorker();
  for (int i = 0; i < 500 && rack.backgroundWorker().passCount() == passes; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_GT(rack.backgroundWorker().passCount(), passes);

  // Without a rack: nothing to wake, and the worker's pass would do nothing.
  ImpulseLoaderLink alone(nullptr);
  alone.wakeWorker();
  EXPECT_TRUE(alone.quitting());
  EXPECT_FALSE(alone.audioRunning());
}

TEST(ImpulseLoaderLink, AudioRunningIsTheOwnersFlagAndQuittingTheWorkersGate) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  Owner owner;
  VL::ORA::DB::Database db;
  db.setInstrument(&owner);
  db.initialise();
  Rack& rack = db.soundDatabase()->rack().audioRack();
  ImpulseLoaderLink link(&rack);
  EXPECT_FALSE(link.audioRunning());
  owner.arriving.store(true);
  EXPECT_TRUE(link.audioRunning());
  owner.arriving.store(false);
  EXPECT_FALSE(link.audioRunning());
  // The database's rack uses the application gate: without a running
  // application the background work counts as quitting.
  EXPECT_EQ(link.quitting(), !VL::ORA::AUDIO::AudioBackgroundThread::applicationAllowsWork());
  db.shutdown();
}

// The whole path: a request wakes the rack's worker, whose background step
// loads the spare engine while the rack keeps processing the component; the
// audio side crossfades and swaps.
TEST(ImpulseLoaderLink, TheRacksWorkerLoadsAnImpulseWhileTheRackProcessesTheCabinet) {
  Rack rack(nullptr, &allowAll);
  rack.setBlockSize(88200.0f, 128);
  Cab cab(&rack);
  rack.rebuildProcessLists({&cab}, 0ms);
  rack.registerBackgroundComponent(cab.audio());
  rack.wakeWorker();

  std::vector<float> in(128, 1.0f), outL(128), outR(128);
  const float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {outL.data(), outR.data()};
  auto process = [&] {
    VL::ORA::COMP::AudioSystemData slice;
    slice.mainInput = inputs;
    slice.mainInputChannels = 2;
    slice.output = outputs;
    slice.outputChannels = 2;
    slice.frames = 128;
    rack.process(slice);
  };
  // Blocks until `value` comes out (the rack's fade-in and the model's
  // ramps settle on the way).
  auto reaches = [&](float value) {
    for (int block = 0; block < 2000; ++block) {
      process();
      if (std::fabs(outL[127] - value) < 1e-5f && !cab.cab().resources.rebuildPending.load() &&
          cab.cab().resources.handover.load() == VL::DSP::ConvolutionResources::kIdle)
        return true;
      std::this_thread::sleep_for(200us);
    }
    return false;
  };
  EXPECT_TRUE(reaches(1.0f));
  cab.cab().model.tap.store(0.5f);
  cab.cab().model.requestRebuild();
  EXPECT_TRUE(reaches(0.5f));
  EXPECT_EQ(cab.audio()->guard.skippedCallbacks.load(), 0u) << "the load kept the audio thread out";
  EXPECT_GE(cab.cab().resources.completedLoads.load(), 2u);

  cab.cab().model.abortLoading(true);
  rack.unregisterBackgroundComponent(cab.audio());
  rack.rebuildProcessLists(std::vector<VL::ORA::COMP::Component*>{}, 0ms);
}
