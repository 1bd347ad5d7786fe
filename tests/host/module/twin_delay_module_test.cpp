// "Twin Delay" heard through the plug-in's entry point: the product's
// plug-in made by its own entry code in this process and driven through our
// VST 2 test host, whose transport reports the tempo. A synced "1/4"
// repeats an impulse one beat later at the host's tempo, whatever the
// host's rate; taps half a second apart set a beat of half a second; the
// settings come back with the host's chunk.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/module/product_user_interface.h"
#include "host/shell/ampora_instrument.h"
#include "host/shell/ampora_plugin.h"
#include "host/shell/app/ampora_app_module.h"
#include "host/shell/app/plugin_entry.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/plugin_test_environment.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/components/quad_delay.h"
#include "rack/components/twin_delay.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/linked_plugin.h"
#include "tools/vst-host/vst_host.h"

namespace {

using namespace VL::VST2;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::DB::Rack;

// "1/4" on the Time controls (the middle of its cell among "1/32" .. "1/1").
constexpr float kQuarter = 0.59375f;

class TwinDelayModuleTest : public ampora_test::LinkedPlugInTest {
 protected:
  // A plug-in at `rate` in blocks of 256, its rack passing the main input
  // ungated, the host's transport at `bpm`.
  vsthost::Instance& open(double rate, double bpm) { return LinkedPlugInTest::open(rate, 256, 0.05, bpm); }

  static std::vector<std::vector<float>> silence(vsthost::Instance& p, double seconds) {
    const size_t n = size_t(p.config().sampleRate * seconds);
    return p.processPlanar(std::vector<std::vector<float>>(4, std::vector<float>(n, 0.0f)));
  }
  static VL::ORA::AUDIO::AmporaInstrument& instrument(vsthost::Instance& p) { return ampora_test::instrumentOf(p); }
  static Rack& rack(vsthost::Instance& p) { return ampora_test::rackOf(p); }
  static Component* twinDelay(vsthost::Instance& p) {
    for (Component* c : rack(p).components())
      if (c->typeId() == 98000) return c;
    return nullptr;
  }
  // A Twin Delay appended: synced "1/4" on both sides, no pre-delay, no
  // feedback, full levels, each side on its own, half mix.
  static Component* appendSyncedQuarter(vsthost::Instance& p) {
    auto created = instrument(p).database()->componentsDatabase()->createComponent(98000);
    EXPECT_NE(created, nullptr);
    Component* delay = created.release();
    rack(p).appendComponent(delay);
    VL::ORA::COMP::ComponentAudioBase& a = *delay->audio();
    a.findParameter("s")->setValue(true);
    a.findParameter("tl")->setValue(kQuarter);
    a.findParameter("tr")->setValue(kQuarter);
    a.findParameter("pl")->setValue(0.0f);
    a.findParameter("pr")->setValue(0.0f);
    a.findParameter("fl")->setValue(0.0f);
    a.findParameter("fr")->setValue(0.0f);
    a.findParameter("ll")->setValue(1.0f);
    a.findParameter("lr")->setValue(1.0f);
    a.findParameter("w")->setValue(1.0f);
    a.findParameter("m")->setValue(0.5f);
    silence(p, 0.3);
    return delay;
  }
  // The frame of the largest magnitude in [from, to).
  static size_t peak(const std::vector<float>& x, size_t from, size_t to) {
    size_t best = from;
    for (size_t i = from; i < to && i < x.size(); ++i)
      if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
    return best;
  }
  // An impulse on both main inputs, 1.5 s long; the left output.
  static std::vector<float> impulseResponse(vsthost::Instance& p) {
    const size_t n = size_t(p.config().sampleRate * 1.5);
    std::vector<std::vector<float>> in(4, std::vector<float>(n, 0.0f));
    in[0][100] = in[1][100] = 1.0f;
    return p.processPlanar(in)[0];
  }
};

}  // namespace

TEST_F(TwinDelayModuleTest, ASyncedQuarterRepeatsOneBeatLaterAtEveryHostRate) {
  struct Case {
    double rate;
    double bpm;
  };
  for (const Case c : {Case{44100.0, 120.0}, Case{48000.0, 120.0}, Case{96000.0, 120.0}, Case{48000.0, 100.0}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bpm) + " BPM");
    vsthost::Instance& p = open(c.rate, c.bpm);
    appendSyncedQuarter(p);
    const std::vector<float> out = impulseResponse(p);
    for (float y : out) ASSERT_TRUE(std::isfinite(y));
    const size_t beat = size_t(std::lround(c.rate * 60.0 / c.bpm));
    const size_t dry = peak(out, 0, beat / 2);
    const size_t repeat = peak(out, dry + beat / 2, out.size());
    EXPECT_GT(std::fabs(out[repeat]), 0.2f);
    EXPECT_NEAR(double(repeat - dry), double(beat), 1.0);
    TearDown();
  }
}

TEST_F(TwinDelayModuleTest, TapsHalfASecondApartSetAHalfSecondDelay) {
  vsthost::Instance& p = open(48000.0, 120.0);
  Component* delay = appendSyncedQuarter(p);
  VL::ORA::COMP::ComponentAudioBase& a = *delay->audio();
  a.findParameter("s")->setValue(false);
  a.findParameter("tl")->setValue(0.1f);
  a.findParameter("tr")->setValue(0.1f);
  silence(p, 0.1);
  ParameterBase& tap = *a.findParameter("tp");
  // The host presses the button through its automation number.
  ASSERT_GE(tap.automationIndex(), 0);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(500 * i));
    p.setParameter(tap.automationIndex(), 1.0f);
    silence(p, 0.005);
    p.setParameter(tap.automationIndex(), 0.0f);
    silence(p, 0.005);
  }
  auto& model = static_cast<VL::ORA::COMP::DualDelay*>(delay)->dualDelayAudio()->ownDsp();
  EXPECT_NEAR(model.syncLeft().tapTempo().tempoBpm(), 120.0, 2.0);
  EXPECT_NEAR(model.syncLeft().periodMs(), 500.0, 8.0);
  EXPECT_NEAR(model.syncRight().periodMs(), 500.0, 8.0);
  const std::vector<float> out = impulseResponse(p);
  const size_t dry = peak(out, 0, 12000);
  const size_t repeat = peak(out, dry + 12000, out.size());
  EXPECT_NEAR(double(repeat - dry) / 48.0, model.syncLeft().periodMs(), 0.1);

  // The settings come back with the chunk; the tap button is not in it.
  std::vector<uint8_t> chunk;
  ASSERT_TRUE(p.getChunk(chunk));
  vsthost::Instance& fresh = open(48000.0, 120.0);
  ASSERT_TRUE(fresh.setChunk(chunk));
  silence(fresh, 0.2);
  Component* restored = twinDelay(fresh);
  ASSERT_NE(restored, nullptr);
  EXPECT_FALSE(restored->audio()->findParameter("s")->asBool());
  EXPECT_FALSE(restored->audio()->findParameter("tp")->asBool());
  auto& again = static_cast<VL::ORA::COMP::DualDelay*>(restored)->dualDelayAudio()->ownDsp();
  EXPECT_NEAR(again.syncLeft().periodMs(), model.syncLeft().periodMs(), 1.0);
}

// "Quad Delay" through the same entry point: synced to the host's tempo,
// saved, and restored into a host at another tempo, where the note value
// stays and the time follows the new tempo.
TEST_F(TwinDelayModuleTest, AQuadDelayKeepsItsNoteValueAcrossAChunkAtAnotherTempo) {
  vsthost::Instance& p = open(48000.0, 120.0);
  Component* quad = ampora_test::appendComponent(p, 23000);
  ASSERT_NE(quad, nullptr);
  VL::ORA::COMP::ComponentAudioBase& a = *quad->audio();
  a.findParameter("TS")->setValue(true);
  a.findParameter("T")->setValue(15.5f / 28.0f);  // "1/4" among "1/128" .. "4/1"
  a.findParameter("HP")->setValue(1.0f);
  a.findParameter("LP")->setValue(0.0f);
  silence(p, 0.3);
  auto& model = static_cast<VL::ORA::COMP::TonarxDelay*>(quad)->quadDelayAudio()->ownDsp();
  EXPECT_NEAR(model.sync().periodMs(), 500.0, 1e-6);
  const std::vector<float> out = impulseResponse(p);
  const size_t dry = peak(out, 0, 12000);
  const size_t repeat = peak(out, dry + 12000, out.size());
  EXPECT_NEAR(double(repeat - dry), 24000.0, 3.0) << "one beat, give or take the loop filter's sample";

  std::vector<uint8_t> chunk;
  ASSERT_TRUE(p.getChunk(chunk));
  vsthost::Instance& fresh = open(48000.0, 100.0);
  ASSERT_TRUE(fresh.setChunk(chunk));
  silence(fresh, 0.3);
  Component* restored = nullptr;
  for (Component* c : rack(fresh).components())
    if (c->typeId() == 23000) restored = c;
  ASSERT_NE(restored, nullptr);
  auto& again = static_cast<VL::ORA::COMP::TonarxDelay*>(restored)->quadDelayAudio()->ownDsp();
  EXPECT_TRUE(again.sync().isSynced());
  EXPECT_NEAR(again.sync().periodMs(), 600.0, 1e-6) << "a quarter at 100 BPM";
}
