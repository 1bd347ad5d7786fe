// The Daradori component: its rows, texts and stamp, the room type as an
// int stored and restored, bad values and cut chunks, and the component in
// a playing rack (room changes and freezes from the editing side while the
// audio thread plays, allocating nothing).

#include "rack/components/daradori.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "rack/component/parameter.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"

namespace {

using namespace VL::ORA::COMP;

struct ReverbAudio {
  FDN28ReverbAU* operator()(FDN28Reverb& c) const { return c.reverbAudio(); }
};
using Unit = ampora_test::LoneComponent<FDN28Reverb, ReverbAudio>;

std::string text(ParameterBase& p, float v) { return ampora_test::valueTextOf(p, v); }

}  // namespace

TEST(DaradoriComponent, RowsTextsAndStamp) {
  Unit u;
  std::vector<std::string> ids, names;
  for (const auto& p : u.audio().parameters()) {
    ids.push_back(p->id());
    names.push_back(p->name());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"Pwr", "E", "B", "D", "S", "W", "F", "R", "O", "U", "I", "P"}));
  EXPECT_EQ(names, (std::vector<std::string>{"On/Off", "EQ", "Bass Trap", "Damp", "Size", "Wet", "Freeze", "Mix",
                                             "Source", "Mute", "Width", "Mode"}));
  EXPECT_EQ(u.component.typeId(), 95000u);
  EXPECT_EQ(u.component.typeName(), "Daradori");
  EXPECT_FALSE(u.component.isStereoSwitchable());
  EXPECT_TRUE(u.component.hasSmallView() && u.component.hasMidView() && u.component.hasBigView());
  for (const auto& p : u.audio().parameters()) {
    SCOPED_TRACE(p->id());
    EXPECT_EQ(p->versionCode(), 902051342);
    if (p->id() == "Pwr") continue;
    EXPECT_TRUE(p->isStored() && p->isAutomatable() && p->isModulatable() && p->isControllable() &&
                p->hasFlags(ParameterBase::kUndoable));
    if (p->isFloat()) {
      EXPECT_EQ(p->asFloat(), 0.5f);
    }
    if (p->isBool()) {
      EXPECT_TRUE(p->isBinary() && !p->asBool());
    }
  }
  EXPECT_TRUE(u.parameter("P").isInt());
  EXPECT_EQ(u.parameter("P").asInt(), 0);

  // The room types, one name per integer in table order.
  const char* const rooms[] = {
      "General", "Bright", "Guitar", "Shatter", "Later", "Concrete Room", "Strange Localization", "Flutter"};
  for (int n = 0; n < 8; ++n) EXPECT_EQ(text(u.parameter("P"), float(n) / 7.0f), rooms[n]) << n;
  struct Case {
    const char* id;
    float value;
    const char* text;
  };
  for (const Case& c :
       {Case{"O", 0.0f, "-1.00"}, Case{"O", 0.5f, "+0.00"}, Case{"O", 1.0f, "+1.00"}, Case{"I", 0.0f, "-1.00"},
        Case{"I", 0.5f, "+0.00"}, Case{"I", 1.0f, "+1.00"}, Case{"R", 0.5f, "50.0 %"}, Case{"R", 1.0f, "100.0 %"},
        Case{"E", 0.25f, "0.25"}, Case{"S", 1.0f, "1.00"}, Case{"F", 1.0f, "on"}, Case{"U", 0.0f, "off"}})
    EXPECT_EQ(text(u.parameter(c.id), c.value), c.text) << c.id << " " << c.value;
}

TEST(DaradoriComponent, TheRoomTypeReachesTheModelAndComesBackFromTheState) {
  Unit u;
  u.parameter("P").setValue(int32_t(5));
  u.parameter("S").setValue(0.8f);
  EXPECT_EQ(u.pair().presetIndex(), 5);
  EXPECT_EQ(text(u.parameter("P"), u.parameter("P").normalizedValue()), "Concrete Room");
  // A room type keeps the other parameters.
  EXPECT_FLOAT_EQ(u.parameter("S").asFloat(), 0.8f);

  const std::vector<uint8_t> chunk = u.chunk();
  const std::string xml = u.xml();
  {
    Unit fresh;
    ASSERT_TRUE(fresh.readChunk(chunk));
    EXPECT_EQ(fresh.parameter("P").asInt(), 5);
    EXPECT_EQ(fresh.pair().presetIndex(), 5);
    EXPECT_EQ(fresh.pair().preset(), VL::DSP::FDN28Reverb::presets() + 5);
  }
  {
    Unit fresh;
    fresh.readXml(xml);
    EXPECT_EQ(fresh.parameter("P").asInt(), 5);
    EXPECT_EQ(fresh.pair().presetIndex(), 5);
  }
  // A stored room outside the table keeps the room the component plays.
  const std::string stored = "id=\"P\"";
  const size_t at = xml.find(stored);
  ASSERT_NE(at, std::string::npos);
  for (const char* bad : {"9", "-3", "2147483647"}) {
    std::string changed = xml;
    const size_t value = changed.find("value=\"5\"", at);
    ASSERT_NE(value, std::string::npos);
    changed.replace(value, 9, std::string("value=\"") + bad + "\"");
    Unit fresh;
    fresh.parameter("P").setValue(int32_t(2));
    fresh.readXml(changed);
    EXPECT_EQ(fresh.parameter("P").asInt(), 2) << bad;
    EXPECT_EQ(fresh.pair().presetIndex(), 2) << bad;
  }
}

TEST(DaradoriComponent, BadValuesAndCutChunksFailCleanly) {
  Unit u;
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), -1.0f, 2.0f}) {
    for (const char* id : {"E", "B", "D", "S", "W", "R", "O", "I", "F", "U"}) u.parameter(id).setValue(v);
    u.parameter("P").setNormalizedValue(v);
    int64_t n = 0;
    for (int i = 0; i < 10; ++i) {
      const auto x = ampora_test::sineBlock(n, 0.5f, 220.0f, 88200.0f);
      u.block(x.data(), x.data());
      for (size_t f = 0; f < u.left.size(); ++f)
        ASSERT_TRUE(std::isfinite(u.left[f]) && std::isfinite(u.right[f])) << v;
    }
    EXPECT_GE(u.pair().presetIndex(), 0);
    EXPECT_LE(u.pair().presetIndex(), 7);
  }
  u.parameter("P").setValue(int32_t(6));
  u.parameter("R").setValue(0.25f);
  const std::vector<uint8_t> bytes = u.chunk();
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Unit fresh;
    fresh.readChunk(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));  // must not crash
    EXPECT_GE(fresh.pair().presetIndex(), 0);
    EXPECT_LE(fresh.pair().presetIndex(), 7);
  }
  Unit whole;
  ASSERT_TRUE(whole.readChunk(bytes));
  EXPECT_FLOAT_EQ(whole.parameter("R").asFloat(), 0.25f);
  EXPECT_EQ(whole.pair().presetIndex(), 6);
}

class DaradoriInRack : public ampora_test::RackDocumentTest {};

TEST_F(DaradoriInRack, RoomsAndFreezesWhilePlayingNeverAllocate) {
  Component* reverb = create(95000);
  ASSERT_NE(reverb, nullptr);
  EXPECT_NE(dynamic_cast<FDN28Reverb*>(reverb), nullptr);
  rack().appendComponent(reverb);
  EXPECT_EQ(userTypes(), std::vector<uint32_t>{95000});
  for (int b = 0; b < 4; ++b) runBlock();
  ParameterBase* mode = reverb->audio()->findParameter("P");
  ParameterBase* freeze = reverb->audio()->findParameter("F");
  ParameterBase* size = reverb->audio()->findParameter("S");
  EXPECT_EQ(allocationsWhilePlaying(40, 0.3f,
                                    [&](int b) {
                                      mode->setValue(int32_t(b % 8));
                                      freeze->setValue(b % 4 < 2);
                                      size->setValue(float(b % 10) / 10.0f);
                                    }),
            0u);
  // The editing side changes rooms and freezes while the audio thread
  // plays.
  editWhilePlaying(300, 0.3f, [&](int i) {
    mode->setValue(int32_t(i % 8));
    freeze->setValue(i % 2 == 0);
  });
  mode->setValue(int32_t(3));
  EXPECT_EQ(mode->asInt(), 3);
  rack().removeComponent(reverb, true);
  EXPECT_TRUE(userTypes().empty());
}
