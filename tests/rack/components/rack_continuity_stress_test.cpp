// A sine through a running rack with an amplifier while the editing side
// does what a session does to it, at a brisk pace: the rack is rebuilt
// back to back (each rebuild 5 ms after the last one ended), the amplifier
// is switched between stereo and mono, and its tone controls are edited
// ten thousand times. What the host hears must stay a faded sine: neither
// output ever steps further from one sample to the next than twice what
// the unedited rack's output does, and no block is skipped (no slice
// silenced for a busy rack, no output section silenced, no callback kept
// out, no secondary chain passed over).
//
// Ten seconds of real time (three under a sanitizer); the suite's label
// "stress" lets a slow build leave it out.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "host/core/thread_helpers.h"
#include "platform/xml.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/parameter.h"
#include "rack/components/ve_dor.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"
#include "support/quiet_rack_owner.h"
#include "support/rack_audio.h"

namespace {

using namespace std::chrono_literals;
using VL::ORA::COMP::AC30;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr auto kRunTime = 3s;
#else
constexpr auto kRunTime = 10s;
#endif

class Owner : public ampora_test::QuietRackOwner {
 public:
  Owner() : QuietRackOwner(true) {}
};

// The largest sample-to-sample step of each output since the last restart.
struct Steps {
  std::array<float, 2> previous{};
  std::array<float, 2> largest{};
  bool counting = false;
  void restart() {
    largest = {};
    counting = false;
  }
  void add(const std::array<float, kBlock>& left, const std::array<float, kBlock>& right) {
    const std::array<const std::array<float, kBlock>*, 2> outputs = {&left, &right};
    for (int32_t i = 0; i < kBlock; ++i) {
      for (size_t c = 0; c < 2; ++c) {
        const float x = (*outputs[c])[size_t(i)];
        if (counting) largest[c] = std::max(largest[c], std::fabs(x - previous[c]));
        previous[c] = x;
      }
      counting = true;
    }
  }
};

class RackContinuityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&owner);
    db->initialise();
    rack().addFixedComponents();
    db->setSampleRate(kRate, kBlock);
    // The amplifier alone: a cabinet behind it would play a response of
    // its own, which is not what this test listens to.
    amp = static_cast<AC30*>(db->componentsDatabase()->createComponent(AC30::kTypeId).release());
    rack().appendComponent(amp, true, false);
  }
  void TearDown() override { db.reset(); }

  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }
  ParameterBase& parameter(const char* id) { return *amp->audio()->findParameter(id); }

  // One block of a 220 Hz sine (0.1) on both inputs, as the audio thread.
  void block(Steps& steps) {
    std::array<float, kBlock> in{}, left{}, right{};
    for (int32_t i = 0; i < kBlock; ++i)
      in[size_t(i)] = 0.1f * float(std::sin(2.0 * M_PI * 220.0 * double(frame + i) / double(kRate)));
    frame += kBlock;
    ampora_test::processStereoBlock(rack().audioRack(), in.data(), in.data(), left.data(), right.data(), kBlock);
    steps.add(left, right);
  }

  // Every way a block can go unheard, summed over the rack and its
  // components.
  uint64_t skippedBlocks() {
    const VL::ORA::AUDIO::Rack& audio = rack().audioRack();
    uint64_t n = audio.busySlices() + audio.silencedSections() + audio.skippedSecondarySections();
    for (Component* c : rack().processedComponents())
      if (c->audio() != nullptr) n += c->audio()->guard.skippedCallbacks.load();
    return n;
  }

  Owner owner;
  std::unique_ptr<VL::ORA::DB::Database> db;
  AC30* amp = nullptr;
  int64_t frame = 0;
};

}  // namespace

TEST_F(RackContinuityTest, StressRebuildsStereoSwitchesAndEditsLeaveAFadedSineWithNoSkippedBlock) {
  // The unedited rack: the amplifier at both ends of the edited range, in
  // mono and in stereo (equal inputs give equal outputs either way).
  const float low = 0.35f, high = 0.65f;
  std::array<float, 2> reference{};
  Steps steps;
  for (const bool stereo : {false, true}) {
    for (const float setting : {low, high}) {
      parameter("CASSt").setValue(stereo);
      parameter("Tb").setValue(setting);
      parameter("Bs").setValue(setting);
      for (int b = 0; b < 100; ++b) block(steps);  // past every ramp
      steps.restart();
      for (int b = 0; b < 200; ++b) block(steps);
      for (size_t c = 0; c < 2; ++c) reference[c] = std::max(reference[c], steps.largest[c]);
    }
  }
  ASSERT_GT(std::min(reference[0], reference[1]), 1e-3f) << "the sine comes through";
  parameter("CASSt").setValue(false);

  // The running rack: an audio thread at the real block rate.
  db->soundDatabase()->setRunning();
  const uint64_t skippedBefore = skippedBlocks();
  std::atomic<bool> stop{false};
  std::atomic<int64_t> blocks{0};
  Steps heard;
  std::thread audio([&] {
    auto due = std::chrono::steady_clock::now();
    while (!stop.load()) {
      block(heard);
      blocks.fetch_add(1);
      due += std::chrono::microseconds(1451);
      std::this_thread::sleep_until(due);
    }
  });
  while (blocks.load() < 100) std::this_thread::sleep_for(1ms);

  const auto start = std::chrono::steady_clock::now();
  const auto end = start + kRunTime;
  const int edits = 10000;
  int edited = 0;
  int rebuilds = 0;
  int switches = 0;
  auto nextRebuild = start;
  auto nextSwitch = start + 100ms;
  while (std::chrono::steady_clock::now() < end || edited < edits) {
    const auto now = std::chrono::steady_clock::now();
    // The edits spread evenly over the run.
    const int due = std::min(edits, int(int64_t(edits) * (now - start) / (end - start)) + 1);
    for (; edited < due; ++edited) {
      const float x = low + (high - low) * float((edited * 37) % 100) / 99.0f;
      parameter(edited % 2 == 0 ? "Tb" : "Bs").setValue(x);
    }
    if (now >= nextSwitch && now < end) {
      parameter("CASSt").setValue(switches % 2 == 0);
      ++switches;
      nextSwitch = now + 250ms;
    }
    if (now >= nextRebuild && now < end) {
      rack().audioRack().rebuildProcessLists();
      ++rebuilds;
      nextRebuild = std::chrono::steady_clock::now() + 5ms;
    }
    std::this_thread::sleep_for(200us);
  }
  const int64_t played = blocks.load();
  while (blocks.load() < played + 100) std::this_thread::sleep_for(1ms);
  stop.store(true);
  audio.join();

  EXPECT_EQ(edited, edits);
  EXPECT_GT(rebuilds, 50);
  EXPECT_GT(switches, 5);
  EXPECT_GE(rack().audioRack().swapCount(), uint64_t(rebuilds));
  for (size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(c == 0 ? "left" : "right");
    EXPECT_LE(heard.largest[c], 2.0f * reference[c]);
  }
  EXPECT_EQ(skippedBlocks(), skippedBefore);
}
