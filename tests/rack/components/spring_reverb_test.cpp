// The Spring Reverb component: rows, texts and stamp, the damping keys of a
// saved state, the block passing while off, and the registry in a rack.

#include "rack/components/spring_reverb.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "support/rack_document_test.h"

namespace {

using namespace VL::ORA::COMP;

std::string text(ParameterBase& p, float v) {
  std::string out;
  p.valueText()(v, out, nullptr);
  return out;
}

struct Unit {
  Unit() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    reverb.configure();
    reverb.reverbAudio()->initializeParameters();
    reverb.reverbAudio()->prepare(88200.0f, 128);
  }
  ParameterBase& parameter(const char* id) { return *reverb.reverbAudio()->findParameter(id); }
  SpringReverb reverb;
};

}  // namespace

TEST(SpringReverbComponent, RowsTextsAndStamp) {
  Unit u;
  std::vector<std::string> ids;
  for (const auto& p : u.reverb.reverbAudio()->parameters()) ids.push_back(p->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"Pwr", "Tm", "Wet", "SpringLength", "B", "H", "L", "iM"}));
  EXPECT_EQ(u.parameter("H").name(), "Low Damp");
  EXPECT_EQ(u.parameter("L").name(), "High Damp");
  EXPECT_EQ(u.reverb.typeName(), "Spring Reverb");
  for (const auto& p : u.reverb.reverbAudio()->parameters())
    EXPECT_EQ(p->versionCode(), p->id() == "iM" ? 503021651 : 0) << p->id();
  struct Case {
    const char* id;
    float value;
    const char* text;
  };
  for (const Case& c : {Case{"Tm", 0.0f, "0.1 s"}, Case{"Tm", 0.5f, "3.16 s"}, Case{"Tm", 1.0f, "100 s"},
                        Case{"Wet", 0.5f, "50.0 %"}, Case{"B", 0.5f, "5.00"}, Case{"iM", 1.0f, "on"}})
    EXPECT_EQ(text(u.parameter(c.id), c.value), c.text) << c.id << " " << c.value;
}

TEST(SpringReverbComponent, SavedStateKeepsTheDampingKeysAndOffPassesTheBlock) {
  Unit u;
  u.parameter("H").setValue(0.2f);
  u.parameter("L").setValue(0.9f);
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 1024);
  ASSERT_TRUE(u.reverb.writeChunk(out));
  const std::vector<uint8_t> bytes = out.writtenBytes();
  Unit fresh;
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  ASSERT_TRUE(fresh.reverb.readChunk(in));
  EXPECT_FLOAT_EQ(fresh.parameter("H").asFloat(), 0.2f);
  EXPECT_FLOAT_EQ(fresh.parameter("L").asFloat(), 0.9f);
  EXPECT_FLOAT_EQ(fresh.reverb.reverbAudio()->ownDsp().highDampingCoefficient(),
                  u.reverb.reverbAudio()->ownDsp().highDampingCoefficient());

  // Off: the block passes unchanged.
  std::array<float, 128> left{}, right{};
  for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = std::sin(0.1f * float(i));
  const auto l0 = left;
  float* channels[] = {left.data(), right.data()};
  fresh.reverb.reverbAudio()->processCallback()(&fresh.reverb.reverbAudio()->ownDsp(), 128, channels);
  EXPECT_EQ(left, l0);
}

class SpringReverbInRack : public ampora_test::RackDocumentTest {};

TEST_F(SpringReverbInRack, TheRegistryMakesItAndItPlays) {
  Component* reverb = create(27000);
  ASSERT_NE(dynamic_cast<SpringReverb*>(reverb), nullptr);
  rack().appendComponent(reverb);
  EXPECT_EQ(userTypes(), std::vector<uint32_t>{27000});
  for (int i = 0; i < 20; ++i) runBlock();
  rack().removeComponent(reverb, true);
  EXPECT_TRUE(userTypes().empty());
}
