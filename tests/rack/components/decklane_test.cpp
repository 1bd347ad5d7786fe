#include "rack/components/decklane.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/quiet_rack_owner.h"
#include "support/rack_audio.h"

namespace {

using namespace VL::ORA::COMP;

template <class C>
struct Made {
  // A low rate keeps the delay lines small where many are made.
  explicit Made(float rate = 88200.0f) {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    component.configure();
    component.audio()->initializeParameters();
    component.audio()->prepare(rate, 128);
    component.audio()->applyPower(false);
  }
  ParameterBase& parameter(const char* id) { return *component.audio()->findParameter(id); }
  std::vector<uint8_t> chunk() {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
    EXPECT_TRUE(component.writeChunk(stream));
    return stream.writtenBytes();
  }
  bool readChunk(const std::vector<uint8_t>& bytes) {
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return component.readChunk(in);
  }
  C component;
};

class Owner : public ampora_test::QuietRackOwner {
 public:
  Owner() : QuietRackOwner(true) {}
};

}  // namespace

TEST(DecklaneComponents, RowsDefaultsAndFlags) {
  Made<DK3Delay> delay;
  Made<DK3Reverb> reverb;
  auto order = [](ComponentAudioBase& a) {
    std::vector<std::string> ids;
    for (const auto& p : a.parameters()) ids.push_back(p->id());
    return ids;
  };
  EXPECT_EQ(order(*delay.component.audio()),
            (std::vector<std::string>{"Pwr", "R0", "F1", "F2", "D3", "F4", "F5", "M6", "S7"}));
  EXPECT_EQ(order(*reverb.component.audio()), (std::vector<std::string>{"Pwr", "S0", "L1", "H2", "D3", "F4", "M5"}));
  for (ComponentAudioBase* a : {delay.component.audio(), reverb.component.audio()}) {
    for (const auto& p : a->parameters()) {
      if (p->id() == "Pwr") continue;
      SCOPED_TRACE(p->id());
      if (p->isBool()) {
        EXPECT_FALSE(p->asBool());
        EXPECT_TRUE(p->isBinary());
      } else {
        EXPECT_EQ(p->asFloat(), 0.5f);
      }
      EXPECT_TRUE(p->isStored() && p->isAutomatable() && p->hasFlags(ParameterBase::kModulatable) &&
                  p->hasFlags(ParameterBase::kUndoable));
      EXPECT_EQ(p->versionCode(), 0);
    }
  }
  EXPECT_EQ(delay.component.typeName(), "Decklane Delay");
  EXPECT_EQ(reverb.component.typeName(), "Decklane Reverb");
}

TEST(DecklaneComponents, SavedAndRestoredWithChunksCutAnywhere) {
  Made<DK3Delay> source;
  source.parameter("R0").setValue(0.25f);
  source.parameter("F5").setValue(true);
  source.parameter("S7").setValue(true);
  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Made<DK3Delay> b(1000.0f);
    b.readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
    const float r = b.parameter("R0").asFloat();
    ASSERT_TRUE(r == 0.5f || r == 0.25f) << cut;
  }
  Made<DK3Delay> whole;
  ASSERT_TRUE(whole.readChunk(chunk));
  EXPECT_FLOAT_EQ(whole.parameter("R0").asFloat(), 0.25f);
  EXPECT_TRUE(whole.parameter("F5").asBool());
  EXPECT_TRUE(whole.parameter("S7").asBool());
  EXPECT_EQ(whole.component.delayAudio()->ownDsp().rateStep(), 2);
}

TEST(DecklaneComponents, InTheRackTheyPlayAndAnActiveDelayKeepsSoundingAfterARateChange) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  Owner owner;
  auto db = std::make_unique<VL::ORA::DB::Database>();
  db->setInstrument(&owner);
  db->initialise();
  VL::ORA::DB::Rack& rack = db->soundDatabase()->rack();
  rack.addFixedComponents();
  db->setSampleRate(88200.0f, 128);
  auto* delay = dynamic_cast<DK3Delay*>(db->componentsDatabase()->createComponent(107000).release());
  auto* reverb = dynamic_cast<DK3Reverb*>(db->componentsDatabase()->createComponent(106000).release());
  ASSERT_NE(delay, nullptr);
  ASSERT_NE(reverb, nullptr);
  rack.appendComponent(delay);
  rack.appendComponent(reverb);
  std::array<float, 128> in{}, out{};
  for (int b = 0; b < 40; ++b) {
    for (int i = 0; i < 128; ++i) in[size_t(i)] = 0.2f * std::sin(0.03f * float(b * 128 + i));
    ampora_test::processStereoBlock(rack.audioRack(), in.data(), in.data(), out.data(), out.data(), 128);
    for (float y : out) ASSERT_TRUE(std::isfinite(y));
  }
  EXPECT_EQ(delay->delayAudio()->ownDsp().state(), VL::DSP::EffectBase::Active);
  db->setSampleRate(96000.0f, 128);
  EXPECT_EQ(delay->delayAudio()->ownDsp().ramp().current[VL::DSP::DK3Delay::kActivation], 1.0f);
  EXPECT_EQ(reverb->reverbAudio()->ownDsp().ramp().current[VL::DSP::DK3Reverb::kActivation], 1.0f);
  db.reset();
}
