// The rack header (the input/output component) in the rack.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dsp/models/audio_input_stage.h"
#include "host/core/audio_worker.h"
#include "host/core/thread_helpers.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/in_out_processor.h"
#include "rack/database/audio_rack.h"
#include "rack/database/component_types.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/rack_audio.h"
#include "tests/rack/database/database_test_support.h"

using ampora_test::kStereoRunType;
using ampora_test::RackDocumentTest;
using ampora_test::RackWorld;
using ampora_test::RecordingOwner;
using ampora_test::RunProbe;

TEST_F(RackDocumentTest, TheInputChannelSelectorSwitchesBothChannelsAndTheStereoComponentsFollow) {
  VL::ORA::COMP::InOutProcessorCompAU& header = *rack().headerComponent()->inOutAudio();
  RunProbe* amp = appendRun(kStereoRunType);
  RunProbe* mono = appendRun();
  auto flag = [](VL::ORA::COMP::Component& c, const char* id) { return c.audio()->findParameter(id)->asBool(); };
  struct Case {
    int32_t mode;
    bool left, right;  // before
    bool leftAfter, rightAfter;
  };
  const Case cases[] = {
      {1, true, false, false, false},  // the active selection again: input off
      {3, true, false, true, true},    // both from any other state
      {3, false, true, true, true},   {2, true, true, false, true},
      {3, true, true, false, false},  {0, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    header.findParameter("LC")->setValue(c.left);
    header.findParameter("RC")->setValue(c.right);
    rack().updateStereoParameters();
    const bool stereoBefore = flag(*amp, "CASSt");
    undo().clear();
    header.setInputChannels(c.mode);
    EXPECT_EQ(flag(*rack().headerComponent(), "LC"), c.leftAfter);
    EXPECT_EQ(flag(*rack().headerComponent(), "RC"), c.rightAfter);
    EXPECT_EQ(flag(*amp, "CASSt"), c.leftAfter && c.rightAfter) << "a stereo-switchable component follows";
    EXPECT_FALSE(flag(*mono, "CASSt")) << "one that cannot switch is left alone";
    // One step undoes the channels and what followed them.
    EXPECT_EQ(undo().undoCount(), 1u);
    EXPECT_EQ(undo().undoName(), "Modify Input Channels");
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(flag(*rack().headerComponent(), "LC"), c.left);
    EXPECT_EQ(flag(*rack().headerComponent(), "RC"), c.right);
    EXPECT_EQ(flag(*amp, "CASSt"), stereoBefore);
  }
}

TEST_F(RackDocumentTest, AHeaderStateWithOnlyTheFiveSwitchesOfEarlierVersionsStillLoads) {
  // What the header wrote when it had only "G", "L", "LC", "RC" and "VBP":
  // a state of today's header with the other parameters taken out.
  VL::GP::Document document;
  ASSERT_TRUE(document.create("state"));
  VL::GP::XmlNode root = document.rootElement();
  VL::GP::XmlNode element = rack().headerComponent()->writeXml(root);
  VL::GP::XmlNode parameters = element;
  ASSERT_TRUE(parameters.firstChildElement());
  while (!parameters.hasName("component-audio")) ASSERT_TRUE(parameters.nextSiblingElement());
  ASSERT_TRUE(parameters.firstChildElement());
  ASSERT_TRUE(parameters.hasName("parameters"));
  const std::map<std::string, std::string> kept = {{"G", "0"}, {"L", "0"}, {"LC", "0"}, {"RC", "1"}, {"VBP", "1"}};
  std::vector<VL::GP::XmlNode> dropped;
  VL::GP::XmlNode p = parameters;
  ASSERT_TRUE(p.firstChildElement());
  do {
    std::string id;
    p.getAttribute("id", id);
    auto found = kept.find(id);
    if (found == kept.end())
      dropped.push_back(p);
    else
      p.setAttribute("value", found->second);
  } while (p.nextSiblingElement());
  for (VL::GP::XmlNode& d : dropped) parameters.removeChild(d);
  parameters.setAttribute("num-parameters", "5");

  std::unique_ptr<VL::ORA::COMP::Component> fresh = components().createComponent(100);
  ASSERT_NE(fresh, nullptr);
  fresh->readXml(element);
  VL::ORA::COMP::ComponentAudioBase& audio = *fresh->audio();
  EXPECT_FALSE(audio.findParameter("G")->asBool());
  EXPECT_FALSE(audio.findParameter("L")->asBool());
  EXPECT_FALSE(audio.findParameter("LC")->asBool());
  EXPECT_TRUE(audio.findParameter("RC")->asBool());
  EXPECT_TRUE(audio.findParameter("VBP")->asBool());
  // What the old state did not hold keeps its default.
  EXPECT_FLOAT_EQ(audio.findParameter("MV")->normalizedValue(), 0.8653675f);
  EXPECT_FLOAT_EQ(audio.findParameter("A")->normalizedValue(), 0.5f);
  EXPECT_NEAR(audio.findParameter("T")->normalizedValue(), 0.1f, 1e-6f);
}

namespace {

// "Audio In" with the input stage as its DSP object, in place of the
// type table's stand-in.
class InputStageAudio : public VL::ORA::COMP::ComponentAudio<InputStageAudio, VL::DSP::AudioInputStage> {};

class InputStageComponent : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return 2000; }
  bool isFix() const override { return true; }
  bool hasOnOffSwitch() const override { return false; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<InputStageAudio>();
  }
};

}  // namespace

TEST(RackHeader, TheInputParametersActOnTheAudioInputStageAndAWriteThatCannotReachItWaits) {
  VL::ORA::DB::registerComponentType(
      {2000, "Hidden", "Audio In", [] { return std::make_unique<InputStageComponent>(); }});
  {
    RackWorld world;
    RecordingOwner owner;
    VL::ORA::DB::Database db;
    db.setInstrument(&owner);
    db.initialise();
    VL::ORA::DB::Rack& rack = db.soundDatabase()->rack();
    rack.addFixedComponents();
    VL::ORA::COMP::InOutProcessorCompAU& header = *rack.headerComponent()->inOutAudio();
    VL::ORA::COMP::ComponentAudioBase& input = *rack.fixedComponent(VL::ORA::DB::Rack::kAudioIn)->audio();
    auto stage = [&] { return dynamic_cast<VL::DSP::AudioInputStage*>(input.audioDataForRead()); };
    ASSERT_NE(stage(), nullptr);
    // The header's values reached the stage when it joined the rack.
    EXPECT_TRUE(stage()->isLeftChannelOn());
    EXPECT_FALSE(stage()->isRightChannelOn());
    EXPECT_TRUE(stage()->gateOn());
    EXPECT_EQ(stage()->getAmp(), 0.5f);
    // Writes reach it (the processed header takes them at its next block
    // step), and the parameters read it back.
    auto block = [&] { ampora_test::processSilentBlock(rack.audioRack()); };
    header.findParameter("A")->setValue(0.8f);
    header.findParameter("RC")->setValue(true);
    header.findParameter("G")->setValue(false);
    EXPECT_EQ(header.findParameter("A")->asFloat(), 0.8f) << "the write on its way answers";
    block();
    EXPECT_EQ(stage()->getAmp(), 0.8f);
    EXPECT_TRUE(stage()->isRightChannelOn());
    EXPECT_FALSE(stage()->gateOn());
    EXPECT_TRUE(db.soundDatabase()->stereoInput());
    stage()->setLeftChannelOn(false);
    EXPECT_FALSE(header.findParameter("LC")->asBool()) << "the parameter answers what the stage holds";
    stage()->setLeftChannelOn(true);
    EXPECT_EQ(header.findParameter("Lmp")->asFloat(), stage()->displayGateLamp());

    // The audio thread's write while another thread holds the input stage
    // waits, and the header's next block step delivers it.
    auto* live = static_cast<VL::ORA::AUDIO::InOutProcessor*>(header.dspAddress(header.liveDsp()));
    ASSERT_NE(live, nullptr);
    {
      VL::ORA::AUDIO::GuardHold hold(input.guard);
      std::thread audio([&] {
        VL::AB::AudioContextScope scope;
        live->setAmp(0.2f);
      });
      audio.join();
      EXPECT_EQ(stage()->getAmp(), 0.8f);
    }
    std::thread audio([&] {
      VL::AB::AudioContextScope scope;
      live->updateGainRamp();
    });
    audio.join();
    EXPECT_EQ(stage()->getAmp(), 0.2f);
    db.shutdown();
  }
  VL::ORA::DB::unregisterComponentType(2000);
}
