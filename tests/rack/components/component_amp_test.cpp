#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/components/component_amp.h"
#include "rack/database/component_types.h"
#include "rack/tables/amp_name_lists.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentAmp;
using VL::ORA::COMP::ComponentAudioBase;

// A cabinet with the parameters an amplifier may set, each optional.
class CabinetAudio : public ComponentAudioBase {
 public:
  explicit CabinetAudio(bool full) : full_(full) {
    // "Cab" spans the 23 cabinets (an int without a range reads 0..1).
    cabinets_.lo = 0.0f;
    cabinets_.hi = 22.0f;
  }
  void initialize() override {
    ComponentAudioBase::initialize();
    if (findParameter("Lvl") != nullptr) return;
    VL::ORA::COMP::createFloatParameter(*this, nullptr, "Level", "Lvl", nullptr, true, false);
    if (!full_) return;
    VL::ORA::COMP::createIntParameter(*this, &cabinets_, "Cabinet", "Cab", nullptr, true, false);
    VL::ORA::COMP::createFloatParameter(*this, nullptr, "Close", "c", nullptr, true, false);
    VL::ORA::COMP::createFloatParameter(*this, nullptr, "Volume", "MV", nullptr, true, false);
    VL::ORA::COMP::createFloatParameter(*this, nullptr, "Air", "a", nullptr, true, false);
  }

 private:
  bool full_;
  VL::ORA::COMP::CachedValueAdaptor<int32_t, VL::ORA::COMP::LinearValueConverter<int32_t>> cabinets_;
};

class Cabinet : public Component {
 public:
  explicit Cabinet(bool full) : full_(full) {}
  uint32_t typeId() const override { return 156000; }
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack* rack) override {
    (void)rack;
    return std::make_unique<CabinetAudio>(full_);
  }
  float value(const char* id) {
    float v = -1.0f;
    audio()->findParameter(id)->getValue(v);
    return v;
  }

 private:
  bool full_;
};

class Amp : public ComponentAmp {
 public:
  explicit Amp(uint32_t type) : type_(type) {}
  uint32_t typeId() const override { return type_; }

 private:
  uint32_t type_;
};

class Plain : public Component {
 public:
  explicit Plain(uint32_t type) : type_(type) {}
  uint32_t typeId() const override { return type_; }

 private:
  uint32_t type_;
};

}  // namespace

TEST(ComponentAmp, EveryAmplifierTypeHasOneMatchedCabinetNamedAsTheCabinetsAmplifierList) {
  std::set<uint32_t> amplifiers;
  for (size_t i = 0; i < VL::ORA::DB::componentTypeCount(); ++i) {
    const VL::ORA::DB::ComponentType& type = VL::ORA::DB::componentTypes()[i];
    if (std::string(type.category) == "Amplifiers") amplifiers.insert(type.typeId);
  }
  std::set<uint32_t> rows;
  std::set<int32_t> numbers;
  for (const VL::ORA::COMP::MatchedCabinet& row : VL::ORA::COMP::kMatchedCabinets) {
    SCOPED_TRACE(row.amplifierType);
    EXPECT_TRUE(amplifiers.count(row.amplifierType));
    rows.insert(row.amplifierType);
    numbers.insert(row.cabinetNumber);
    ASSERT_TRUE(VL::ORA::isAmpIndex(row.cabinetNumber));
    EXPECT_EQ(row.presetName, VL::ORA::ampDisplayNames().at(row.cabinetNumber));
    EXPECT_EQ(VL::ORA::COMP::matchedCabinetFor(row.amplifierType), &row);
  }
  EXPECT_EQ(rows, amplifiers);
  EXPECT_EQ(numbers.size(), size_t(VL::ORA::kAmpCount));
  const VL::ORA::COMP::MatchedCabinet* veDor = VL::ORA::COMP::matchedCabinetFor(38000);
  ASSERT_NE(veDor, nullptr);
  EXPECT_EQ(veDor->cabinetNumber, 0);
  EXPECT_STREQ(veDor->presetName, "VE Dor");
  EXPECT_EQ(VL::ORA::COMP::matchedCabinetFor(156000), nullptr);
}

TEST(ComponentAmp, AnAmplifierWantsACabinetUnlessOneFollowsItInItsList) {
  struct Case {
    std::vector<uint32_t> after;
    bool wants;
  };
  const Case cases[] = {
      {{}, true},        {{47000}, true},   {{168000}, false},
      {{88000}, false},  {{11000}, false},  {{100000}, false},
      {{119000}, false}, {{156000}, false}, {{47000, 13000, 156000}, false},
      {{38000}, true},
  };
  for (const Case& c : cases) {
    Amp amp(38000);
    std::vector<std::unique_ptr<Plain>> chain;
    Component* previous = &amp;
    for (uint32_t type : c.after) {
      chain.push_back(std::make_unique<Plain>(type));
      previous->next = chain.back().get();
      chain.back()->previous = previous;
      previous = chain.back().get();
    }
    EXPECT_EQ(amp.wantsAutoInserts(), c.wants) << c.after.size();
    EXPECT_EQ(amp.autoInsertCount(), 1);
    EXPECT_EQ(amp.autoInsertType(0), 156000u);
  }
}

TEST(ComponentAmp, TheMatchedCabinetGetsTheNumberAndTheValuesItHasAndNoOtherChange) {
  Cabinet full(true);
  full.configure();
  Amp(91000).setUpAutoInsert(0, &full);
  EXPECT_EQ(full.value("Cab"), 6.0f) << "the row of 91000";
  Amp(38000).setUpMatchedCabinetFully(&full, 3, 0.25f, 0.5f, 0.75f, "VE Dor");
  EXPECT_EQ(full.value("Cab"), 3.0f);
  EXPECT_EQ(full.value("c"), 0.25f);
  EXPECT_EQ(full.value("MV"), 0.5f);
  EXPECT_EQ(full.value("a"), 0.75f);
  EXPECT_EQ(full.value("Lvl"), 0.0f);

  // A cabinet without those parameters, a missing cabinet and a type
  // without a row change nothing and never fail.
  Cabinet bare(false);
  bare.configure();
  Amp(38000).setUpAutoInsert(0, &bare);
  Amp(38000).setUpMatchedCabinetFully(&bare, 3, 0.25f, 0.5f, 0.75f, "VE Dor");
  EXPECT_EQ(bare.value("Lvl"), 0.0f);
  Amp(38000).setUpAutoInsert(0, nullptr);
  Amp(12345000).setUpAutoInsert(0, &full);
  EXPECT_EQ(full.value("Cab"), 3.0f);
}
