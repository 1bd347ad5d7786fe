#pragma once

// The product's plug-in made by its own entry code in this process and driven
// through our VST 2 test host, for the tests of what a host hears and sees:
// the instrument and its rack stay reachable, so a test can set up what the
// editor would.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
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
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "tools/vst-host/vst_host.h"

namespace ampora_test {

inline VL::ORA::AUDIO::AmporaInstrument& instrumentOf(vsthost::Instance& p) {
  auto* shell = dynamic_cast<AmporaPlugIn*>(static_cast<VL::VST2::AudioEffect*>(p.effect()->object));
  return *dynamic_cast<VL::ORA::AUDIO::AmporaInstrument*>(shell->instrument());
}

inline VL::ORA::DB::Rack& rackOf(vsthost::Instance& p) { return instrumentOf(p).database()->soundDatabase()->rack(); }

// The first component of the rack with this type id, or null.
inline VL::ORA::COMP::Component* findComponent(vsthost::Instance& p, uint32_t type) {
  for (VL::ORA::COMP::Component* c : rackOf(p).components())
    if (c->typeId() == type) return c;
  return nullptr;
}

// A component of this type from the registry appended to the rack as the
// editor appends it (bringing what it brings, a matched cabinet say).
inline VL::ORA::COMP::Component* appendComponent(vsthost::Instance& p, uint32_t type) {
  auto created = instrumentOf(p).database()->componentsDatabase()->createComponent(type);
  EXPECT_NE(created, nullptr) << type;
  if (!created) return nullptr;
  VL::ORA::COMP::Component* c = created.release();
  rackOf(p).appendComponent(c);
  return c;
}

// A plucked 110 Hz note at `rate` on both main inputs (the side-chain
// silent): `level` under a decay of e^-3t.
inline std::vector<std::vector<float>> pluckedNote(double rate, double seconds, double level) {
  std::vector<std::vector<float>> s(4, std::vector<float>(size_t(rate * seconds), 0.0f));
  for (size_t i = 0; i < s[0].size(); ++i) {
    const double t = double(i) / rate;
    s[0][i] = s[1][i] = float(level * std::exp(-t * 3.0) * std::sin(2 * 3.14159265358979323846 * 110.0 * t));
  }
  return s;
}

// The RMS of the last three quarters of `x` (past an attack or a fade-in).
inline double tailLevel(const std::vector<float>& x) {
  double sum = 0.0;
  for (size_t i = x.size() / 4; i < x.size(); ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(x.size() - x.size() / 4));
}

// Opens the plug-in at `rate` in blocks of `block` (the host's transport at
// `tempo` beats per minute when it is above 0), its rack passing the main
// input ungated on both channels, and runs `settleSeconds` of silence
// through it. Null (with a test failure) when the host could not make it.
inline std::unique_ptr<vsthost::Instance> openLinkedPlugIn(double rate, int32_t block, double settleSeconds,
                                                           double tempo = 0.0) {
  vsthost::HostConfig config;
  config.sampleRate = rate;
  config.blockSize = block;
  std::string error;
  auto plugIn = vsthost::Instance::createWith(
      vsthost::Module::linked("ampora (linked)"),
      [](VL::VST2::HostCallback host) {
        return VL::ORA::APP::createPlugInInstance(host, VL::ORA::APP::kProductUniqueId, VL::ORA::APP::kInputCount,
                                                  VL::ORA::APP::kOutputCount);
      },
      config, error);
  EXPECT_NE(plugIn, nullptr) << error;
  if (!plugIn) return plugIn;
  if (tempo > 0.0) plugIn->transport().tempo = tempo;
  plugIn->open();
  VL::ORA::COMP::ComponentAudioBase* header = rackOf(*plugIn).headerComponent()->audio();
  header->findParameter("G")->setValue(false);
  header->findParameter("LC")->setValue(true);
  header->findParameter("RC")->setValue(true);
  plugIn->processPlanar(std::vector<std::vector<float>>(4, std::vector<float>(size_t(rate * settleSeconds), 0.0f)));
  return plugIn;
}

// Closes the plug-ins and lets the process-wide runtime go, as a host does
// when it unloads the module.
inline void closeLinkedPlugIns(std::vector<std::unique_ptr<vsthost::Instance>>& plugIns) {
  for (auto& p : plugIns)
    if (p) p->close();
  plugIns.clear();
  while (VL::ORA::APP::pluginInstanceCount() > 0) VL::ORA::APP::releasePluginRuntime();
}

// The process-wide environment a linked plug-in needs (the test's settings
// and folders, the application module with the product's user interface),
// and the plug-ins a test opened, closed at the end.
class LinkedPlugInTest : public ::testing::Test {
 protected:
  void TearDown() override { closeLinkedPlugIns(plugIns_); }

  vsthost::Instance& open(double rate, int32_t block, double settleSeconds = 0.05, double tempo = 0.0) {
    plugIns_.push_back(openLinkedPlugIn(rate, block, settleSeconds, tempo));
    return *plugIns_.back();
  }

  // Two fresh plug-ins at `rate` in blocks of `block` made from `chunk`:
  // in each, after a short settle, `check` sees the restored component of
  // `type` (a failure when there is none), then `take` plays through it;
  // both takes' left channels are equal bit for bit. Answers the first.
  template <class Check>
  std::vector<float> expectChunkRestoresAlike(const std::vector<uint8_t>& chunk, double rate, int32_t block,
                                              uint32_t type, const std::vector<std::vector<float>>& take,
                                              Check&& check) {
    std::vector<std::vector<float>> takes;
    for (int copy = 0; copy < 2; ++copy) {
      vsthost::Instance& fresh = open(rate, block);
      EXPECT_TRUE(fresh.setChunk(chunk));
      fresh.processPlanar(std::vector<std::vector<float>>(4, std::vector<float>(size_t(rate * 0.2), 0.0f)));
      VL::ORA::COMP::Component* restored = findComponent(fresh, type);
      EXPECT_NE(restored, nullptr) << type;
      if (restored == nullptr) return {};
      check(*restored);
      takes.push_back(fresh.processPlanar(take)[0]);
    }
    EXPECT_EQ(takes[0].size(), takes[1].size());
    for (size_t i = 0; i < takes[0].size() && i < takes[1].size(); ++i) {
      EXPECT_EQ(takes[0][i], takes[1][i]) << i;
      if (takes[0][i] != takes[1][i]) break;
    }
    return takes[0];
  }

  PluginTestEnvironment environment_;
  VL::ORA::APP::AmporaAppModule module_{VL::ORA::APP::productUserInterface()};
  std::vector<std::unique_ptr<vsthost::Instance>> plugIns_;
};

}  // namespace ampora_test
