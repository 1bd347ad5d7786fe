// The component model: view, power and automation bookkeeping, and the
// state forms of a component and of a stored container.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/value_converter.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "tests/rack/component/component_test_support.h"

using ampora_test::IdentityModel;
using ampora_test::initXml;
using ampora_test::KnobDsp;
using ampora_test::StereoKnob;
using VL::GP::XmlNode;
using VL::ORA::COMP::EffectValueChangeAdaptorDouble;
using VL::ORA::COMP::Parameter;

namespace {

namespace fs = std::filesystem;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentAudio;

class KnobAudio : public ComponentAudio<KnobAudio, KnobDsp> {
 public:
  void initialize() override {
    ComponentAudio::initialize();
    level = VL::ORA::COMP::createFloatParameter(*this, &levelAdaptor, "Level", "Lv", nullptr, true, false);
    level->setDefaultValue(0.25f);
  }
  EffectValueChangeAdaptorDouble<float, KnobDsp, &KnobDsp::setLevel, &KnobDsp::getLevel> levelAdaptor;
  Parameter<float>* level = nullptr;
};

struct KnobTraits {
  bool fixed = false;
  bool powerSwitch = true;
  bool small = true;
  bool mid = true;
  bool big = true;
};

class Knob : public Component {
 public:
  explicit Knob(KnobTraits traits = {}) : traits_(traits) {}
  uint32_t typeId() const override { return 903000; }
  std::string typeName() const override { return "Knob"; }
  bool isFix() const override { return traits_.fixed; }
  bool hasOnOffSwitch() const override { return traits_.powerSwitch; }
  bool hasSmallView() const override { return traits_.small; }
  bool hasMidView() const override { return traits_.mid; }
  bool hasBigView() const override { return traits_.big; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<KnobAudio>();
  }
  KnobAudio& knob() const { return *static_cast<KnobAudio*>(audio()); }
  KnobDsp& dsp() const { return knob().ownDsp(); }
  Parameter<bool>& power() const { return static_cast<Parameter<bool>&>(*audio()->findParameter("Pwr")); }

 private:
  KnobTraits traits_;
};

// A rack document in a folder of its own: the document's modified flag and
// its host-automation database are what the model half reports to.
class ComponentModelTest : public ::testing::Test {
 public:
  ComponentModelTest() {
    for (const char* sub : {"home", "user", "machine", "data", "documents"}) fs::create_directories(root / sub);
    environment.set("HOME", (root / "home").string());
    environment.set("XDG_CONFIG_HOME", (root / "user").string());
    environment.set("XDG_CONFIG_DIRS", (root / "machine").string());
    environment.set("XDG_DATA_HOME", (root / "data").string());
    environment.set("XDG_DOCUMENTS_DIR", (root / "documents").string());
    VL::GP::setRegistryHiveFolders(root / "user", root / "machine");
    VL::GP::registryInit("Ampora 6");
    initXml();
    db = std::make_unique<VL::ORA::DB::Database>();
    db->initialise();
  }
  ~ComponentModelTest() override {
    db->shutdown();
    db.reset();
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  // Configured in the rack's own list, attached and following its power.
  std::unique_ptr<Knob> makeKnob(KnobTraits traits = {}) {
    auto knob = std::make_unique<Knob>(traits);
    db->attachChild(*knob);
    knob->configure(&db->soundDatabase()->rack());
    knob->attachToRack();
    knob->followContainerPower();
    return knob;
  }
  bool modified() const { return db->soundDatabase()->modified(); }

  ampora_test::TempFolder folder{"ampora-component-model"};
  const fs::path root = folder.path();
  ampora_test::ScopedEnvironment environment;
  std::unique_ptr<VL::ORA::DB::Database> db;
};

}  // namespace

TEST_F(ComponentModelTest, ViewPowerAndAutomationBookkeeping) {
  using State = VL::DSP::EffectBase::EffectState;
  struct Case {
    const char* what;
    KnobTraits traits;
    std::function<void(ComponentModelTest&, Knob&)> run;
  };
  const Case cases[] = {
      {"a new component shows view 4 until it chooses mid",
       {},
       [](ComponentModelTest&, Knob& k) {
         EXPECT_EQ(k.viewMode(), 4);
         k.setViewMode(4);
         EXPECT_EQ(k.viewMode(), 1);
         EXPECT_EQ(k.storedViewMode(), 1);
         k.setViewMode(4);
         EXPECT_EQ(k.viewMode(), 1) << "4 chooses only while nothing is chosen";
       }},
      {"big when there is no mid view",
       {false, true, true, false, true},
       [](ComponentModelTest&, Knob& k) {
         k.setViewMode(4);
         EXPECT_EQ(k.viewMode(), 2);
         EXPECT_EQ(k.storedViewMode(), 2);
       }},
      {"small alone keeps no stored view",
       {false, true, true, false, false},
       [](ComponentModelTest&, Knob& k) {
         k.setViewMode(4);
         EXPECT_EQ(k.viewMode(), 0);
         EXPECT_EQ(k.storedViewMode(), 4);
       }},
      {"a type with no view keeps 4",
       {false, true, false, false, false},
       [](ComponentModelTest&, Knob& k) {
         k.setViewMode(4);
         EXPECT_EQ(k.viewMode(), 4);
       }},
      {"the panel's view changes mark the document, the same view does not",
       {},
       [](ComponentModelTest& t, Knob& k) {
         k.setViewMode(4);
         k.changeViewMode(1, true);
         EXPECT_FALSE(t.modified());
         k.changeViewMode(2, true);
         EXPECT_TRUE(t.modified());
         EXPECT_EQ(k.storedViewMode(), 1);
         k.changeViewMode(0, true);
         EXPECT_EQ(k.storedViewMode(), 2);
         k.changeViewMode(1, true);
         EXPECT_EQ(k.storedViewMode(), 2) << "the small view is never remembered";
         k.restoreStoredViewMode();
         EXPECT_EQ(k.viewMode(), 2);
       }},
      {"a fixed component never marks the document",
       {true},
       [](ComponentModelTest& t, Knob& k) {
         k.setViewMode(4);
         k.changeViewMode(2, true);
         k.changeViewMode(0, false);
         k.restoreStoredViewMode();
         EXPECT_EQ(k.viewMode(), 1);
         EXPECT_FALSE(t.modified());
       }},
      {"\"Pwr\" off fades out, on again during the fade needs no reset",
       {},
       [](ComponentModelTest&, Knob& k) {
         ASSERT_EQ(k.dsp().state(), State::Active);
         EXPECT_TRUE(k.isPowered());
         k.power().setValue(false);
         EXPECT_EQ(k.dsp().state(), State::FadingOut);
         EXPECT_FALSE(k.isOff()) << "still fading";
         const int resets = k.dsp().resets;
         k.power().setValue(true);
         EXPECT_EQ(k.dsp().state(), State::Active);
         EXPECT_EQ(k.dsp().resets, resets);
         k.power().setValue(false);
         k.dsp().advanceBypassFade();
         EXPECT_TRUE(k.isOff());
         k.power().setValue(true);
         EXPECT_EQ(k.dsp().resets, resets + 1) << "a stopped object restarts from a reset";
       }},
      {"without an on/off switch there is no \"Pwr\" and attaching switches on",
       {false, false},
       [](ComponentModelTest&, Knob& k) {
         EXPECT_EQ(k.audio()->findParameter("Pwr"), nullptr);
         EXPECT_FALSE(k.isPowered());
         EXPECT_EQ(k.dsp().state(), State::Active);
       }},
      {"resume follows \"Pwr\", and suspend on a stopped object only sets the flag",
       {},
       [](ComponentModelTest&, Knob& k) {
         k.suspend();
         EXPECT_TRUE(k.isOff());
         EXPECT_TRUE(k.isSuspended());
         k.resume();
         EXPECT_FALSE(k.isOff());
         k.power().setValue(false);
         k.dsp().advanceBypassFade();
         k.suspend();
         EXPECT_TRUE(k.isSuspended());
         k.resume();
         EXPECT_TRUE(k.isOff()) << "\"Pwr\" is off";
         EXPECT_FALSE(k.isSuspended());
       }},
      {"defaults come back, \"Pwr\" stays",
       {},
       [](ComponentModelTest&, Knob& k) {
         k.knob().level->setValue(0.9f);
         k.power().setValue(false);
         k.audio()->initializeParameters();
         EXPECT_FLOAT_EQ(k.knob().level->asFloat(), 0.25f);
         EXPECT_FALSE(k.power().asBool());
       }},
      {"a type that is not stereo-switchable has no stereo switch",
       {},
       [](ComponentModelTest&, Knob& k) {
         EXPECT_EQ(k.stereoParameterId(), "");
         k.setStereo(true);
         EXPECT_FALSE(k.isStereo());
       }},
      {"host automation registers once and marks the document",
       {},
       [](ComponentModelTest& t, Knob& k) {
         const auto& automation = t.db->realTimeControlDatabase()->hostAutomation();
         EXPECT_TRUE(automation.isRegistered(*k.audio())) << "attaching registers an automatable component";
         k.audio()->setAutomationEnabled(false);
         EXPECT_FALSE(automation.isRegistered(*k.audio()));
         EXPECT_TRUE(t.modified());
         t.db->soundDatabase()->clearModified();
         k.audio()->setAutomationEnabled(true);
         k.audio()->setAutomationEnabled(true);
         EXPECT_TRUE(automation.isRegistered(*k.audio()));
         EXPECT_EQ(automation.registeredCount(), 1u);
         EXPECT_TRUE(t.modified());
       }},
      {"a fixed component has static automation and none offered",
       {true},
       [](ComponentModelTest& t, Knob& k) {
         EXPECT_FALSE(k.audio()->automationEnabled());
         EXPECT_TRUE(k.audio()->staticAutomation());
         EXPECT_FALSE(t.db->realTimeControlDatabase()->hostAutomation().isRegistered(*k.audio()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Knob> knob = makeKnob(c.traits);
    db->soundDatabase()->clearModified();
    c.run(*this, *knob);
    knob->detachFromRack();
  }

  // The stereo switch of a stereo-switchable type.
  StereoKnob stereo;
  stereo.configure();
  EXPECT_EQ(stereo.stereoParameterId(), "CASSt");
  stereo.setStereo(true);
  EXPECT_TRUE(stereo.isStereo());
  auto* pair = static_cast<VL::DSP::EffectBaseStereo<IdentityModel>*>(stereo.audio()->dsp());
  EXPECT_TRUE(pair->stereo());
}

namespace {

std::vector<uint8_t> chunkOf(const Component& c) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
  EXPECT_TRUE(c.writeChunk(stream));
  return stream.writtenBytes();
}

bool readChunkInto(Component& c, const std::vector<uint8_t>& bytes, size_t size) {
  VL::GP::MemoryStream stream;
  if (size == 0)
    stream.allocate(VL::GP::StorageMode::Read, 1, 1);
  else
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), size);
  return c.readChunk(stream);
}

// The "component" element of a component, as its own document.
std::string xmlOf(const Component& c) {
  VL::GP::Document doc;
  EXPECT_TRUE(doc.create("rack"));
  XmlNode root = doc.rootElement();
  c.writeXml(root);
  return doc.toString();
}

void readXmlInto(Component& c, const std::string& text) {
  VL::GP::Document doc;
  ASSERT_TRUE(doc.readFromString(text));
  XmlNode element = doc.rootElement();
  if (!element.hasName("component")) {
    ASSERT_TRUE(element.firstChildElement());
  }
  c.readXml(element);
}

}  // namespace

TEST_F(ComponentModelTest, StateRoundTripsInBothForms) {
  std::unique_ptr<Knob> source = makeKnob();
  source->setViewMode(4);
  source->changeViewMode(2, true);
  source->setVisible(false);
  source->knob().level->setValue(0.8f);
  source->power().setValue(false);
  source->dsp().advanceBypassFade();
  source->setTemplateNames("Crunch", "Mine", VL::ORA::COMP::kPackUser);
  ASSERT_TRUE(source->isOff());

  struct Form {
    const char* name;
    std::function<void(Knob&)> copy;
    bool keepsBank;
  };
  const Form forms[] = {
      {"XML", [&](Knob& target) { readXmlInto(target, xmlOf(*source)); }, true},
      {"chunk", [&](Knob& target) { EXPECT_TRUE(readChunkInto(target, chunkOf(*source), chunkOf(*source).size())); },
       false},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    for (const bool adopt : {true, false}) {
      std::unique_ptr<Knob> target = makeKnob();
      const VL::ORA::COMP::Uuid own = target->uuid();
      target->setAdoptStoredUuid(adopt);
      form.copy(*target);
      EXPECT_EQ(target->viewMode(), 2);
      EXPECT_EQ(target->storedViewMode(), 1);
      EXPECT_FALSE(target->isVisible());
      EXPECT_TRUE(target->isOff());
      EXPECT_FALSE(target->power().asBool());
      EXPECT_FLOAT_EQ(target->knob().level->asFloat(), 0.8f);
      EXPECT_FLOAT_EQ(target->dsp().level, 0.8f);
      EXPECT_EQ(target->templateName(), "Crunch");
      EXPECT_EQ(target->templateBank(), form.keepsBank ? "Mine" : "");
      EXPECT_EQ(target->uuid(), adopt ? source->uuid() : own);
      target->detachFromRack();
    }
  }

  // A component chunk applied as a preset keeps the view and the uuid.
  std::unique_ptr<Knob> target = makeKnob();
  target->setViewMode(0);
  const VL::ORA::COMP::Uuid own = target->uuid();
  VL::GP::MemoryStream stream;
  const std::vector<uint8_t> bytes = chunkOf(*source);
  stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  EXPECT_TRUE(target->readChunkKeepView(stream));
  EXPECT_EQ(target->viewMode(), 0);
  EXPECT_EQ(target->uuid(), own);
  EXPECT_FLOAT_EQ(target->knob().level->asFloat(), 0.8f);
  EXPECT_TRUE(target->adoptStoredUuid());
  target->detachFromRack();
  source->detachFromRack();
}

TEST_F(ComponentModelTest, OlderFormsAndUnknownEntriesRead) {
  using VL::ORA::DB::ChunkBlockWrite;
  std::unique_ptr<Knob> knob = makeKnob();
  const VL::ORA::COMP::Uuid stored = VL::ORA::COMP::newUuid();
  // An audio chunk: an unknown id (with a parameter's blocks) before "Lv",
  // "Lv" under the UTF-16 entry tag when `wide`.
  auto audioChunk = [&](VL::GP::Stream& s, bool wide) {
    Knob other;
    other.configure();
    other.knob().level->setValue(0.6f);
    ChunkBlockWrite block(s, 1);
    block.writeUInt32(2);
    {
      ChunkBlockWrite entry(s, 3);
      entry.writeString("Zz");
      other.knob().level->writeChunk(s);
    }
    {
      ChunkBlockWrite entry(s, wide ? 2 : 3);
      if (wide)
        entry.writeWideString("Lv");
      else
        entry.writeString("Lv");
      other.knob().level->writeChunk(s);
    }
    block.finish();
  };
  auto componentChunk = [&](uint32_t version, bool wideEntry) {
    VL::GP::MemoryStream s(VL::GP::StorageMode::ReadWrite, 0, 1024);
    ChunkBlockWrite block(s, version);
    block.writeUInt32(0);
    block.writeUInt32(0);
    block.writeUInt8(0);
    audioChunk(s, wideEntry);
    if (version == 3)
      block.writeWideString("Lead \xC3\xA9");
    else
      block.writeString("Lead \xC3\xA9");
    block.writeUInt8(1);
    // The uuid block (also behind a version 1 block, where it is not read).
    ChunkBlockWrite uuid(s, 1);
    uuid.writeUInt32(uint32_t(stored[0]) | uint32_t(stored[1]) << 8 | uint32_t(stored[2]) << 16 |
                     uint32_t(stored[3]) << 24);
    uuid.writeUInt16(uint16_t(stored[4] | stored[5] << 8));
    uuid.writeUInt16(uint16_t(stored[6] | stored[7] << 8));
    for (size_t i = 8; i < 16; ++i) uuid.writeUInt8(stored[i]);
    uuid.finish();
    block.finish();
    return s.writtenBytes();
  };
  struct ChunkCase {
    const char* what;
    uint32_t version;
    bool wideEntry;
    bool adoptsUuid;
  };
  const ChunkCase chunks[] = {
      {"version 1 has no uuid", 1, false, false},
      {"version 3 keeps its name as UTF-16", 3, false, true},
      {"a tag 2 entry keeps its id as UTF-16", 4, true, true},
  };
  for (const ChunkCase& c : chunks) {
    SCOPED_TRACE(c.what);
    knob->knob().level->setValue(0.1f);
    const VL::ORA::COMP::Uuid before = knob->uuid();
    const std::vector<uint8_t> bytes = componentChunk(c.version, c.wideEntry);
    EXPECT_TRUE(readChunkInto(*knob, bytes, bytes.size()));
    EXPECT_FLOAT_EQ(knob->knob().level->asFloat(), 0.6f) << "the unknown entry is passed over";
    EXPECT_EQ(knob->templateName(), "Lead \xC3\xA9");
    EXPECT_EQ(knob->viewMode(), 0);
    EXPECT_EQ(knob->storedViewMode(), 1) << "a stored view other than 1 or 2 reads as 1";
    EXPECT_EQ(knob->uuid(), c.adoptsUuid ? stored : before);
  }

  // XML: the uuid's place in longer texts, the view rules, unknown and
  // skipped parameters, and elements without a view.
  auto element = [&](const std::string& uuid, const std::string& view, const std::string& parameters) {
    return "<component id=\"903000\" uuid=\"" + uuid + "\"><component-gui><view " + view +
           "/></component-gui><component-audio version=\"2\"><parameters " + parameters +
           "><parameter id=\"Zz\" value=\"0.9\"><base-parameters remote-min=\"0\" remote-max=\"1\"/></parameter>"
           "<parameter id=\"Lv\" name=\"Level\" value=\"0.7\"><base-parameters remote-min=\"0\" "
           "remote-max=\"1\"/></parameter></parameters></component-audio></component>";
  };
  std::vector<uint8_t> padded(24, 0xEE);
  std::copy(stored.begin(), stored.end(), padded.begin() + 4);
  const std::string at4 = VL::GP::XmlValue::fromBinary(padded.data(), 20).str();
  std::copy(stored.begin(), stored.end(), padded.begin() + 8);
  const std::string at8 = VL::GP::XmlValue::fromBinary(padded.data(), 24).str();
  const std::string at0 = VL::GP::XmlValue::fromBinary(stored.data(), 16).str();
  ASSERT_EQ(at4.size(), 28u);
  ASSERT_EQ(at8.size(), 32u);
  struct XmlCase {
    const char* what;
    std::string text;
    bool adoptsUuid;
    int32_t view, storedView;
    float level;
  };
  const XmlCase xml[] = {
      {"28 characters: bytes 4 to 19", element(at4, "view-mode=\"4\" stored-view-mode=\"0\"", "num-parameters=\"2\""),
       true, 0, 1, 0.7f},
      {"32 characters: bytes 8 to 23", element(at8, "view-mode=\"2\" stored-view-mode=\"2\"", "num-parameters=\"2\""),
       true, 2, 2, 0.7f},
      {"24 characters: bytes 0 to 15", element(at0, "", "num-parameters=\"2\""), true, 1, 1, 0.7f},
      {"\"num-parameters\" 0 skips every parameter", element(at0, "", "num-parameters=\"0\""), true, 1, 1, 0.1f},
      {"a uuid that does not decode stays", element("%%%", "", "num-parameters=\"2\""), false, 1, 1, 0.7f},
      {"no view: nothing changes",
       "<component id=\"903000\"><component-gui/><component-audio version=\"2\"><parameters num-parameters=\"1\">"
       "<parameter id=\"Lv\" value=\"0.7\"/></parameters></component-audio></component>",
       false, 0, 1, 0.1f},
  };
  for (const XmlCase& c : xml) {
    SCOPED_TRACE(c.what);
    knob->setViewMode(0);
    knob->knob().level->setValue(0.1f);
    const VL::ORA::COMP::Uuid before = knob->uuid();
    readXmlInto(*knob, c.text);
    EXPECT_EQ(knob->uuid(), c.adoptsUuid ? stored : before);
    EXPECT_EQ(knob->viewMode(), c.view);
    EXPECT_EQ(knob->storedViewMode(), c.storedView);
    EXPECT_FLOAT_EQ(knob->knob().level->asFloat(), c.level);
  }
  knob->detachFromRack();
}

// A chunk cut anywhere is refused and leaves the component as it was, read
// directly or as a component preset; whole, it reads.
TEST_F(ComponentModelTest, AChunkCutAtAnyOffsetIsRefusedAndChangesNothing) {
  // Every stored value differs from a new knob's, so a partial read shows.
  std::unique_ptr<Knob> source = makeKnob();
  source->knob().level->setValue(0.8f);
  source->knob().level->setRemoteRange(0.2f, 0.6f);
  source->power().setRemoteRange(0.1f, 0.9f);
  source->power().setValue(false);
  source->setTemplateNames("Name", "Bank", VL::ORA::COMP::kPackFactory);
  const std::vector<uint8_t> bytes = chunkOf(*source);
  int changedDirectly = 0;
  int changedAsPreset = 0;
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::unique_ptr<Knob> target = makeKnob();
    target->setTemplateNames("Before", "Bank", VL::ORA::COMP::kPackUser);
    const std::string before = xmlOf(*target);
    EXPECT_FALSE(readChunkInto(*target, bytes, size)) << size;
    if (xmlOf(*target) != before) ++changedDirectly;

    VL::ORA::COMP::ComponentStateRecord record;
    record.name = "Preset";
    record.data.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
    std::unique_ptr<Knob> loaded = makeKnob();
    loaded->setTemplateNames("Before", "Bank", VL::ORA::COMP::kPackUser);
    const std::string beforeLoad = xmlOf(*loaded);
    EXPECT_FALSE(loaded->loadState(record)) << size;
    if (xmlOf(*loaded) != beforeLoad) ++changedAsPreset;
    target->detachFromRack();
    loaded->detachFromRack();
  }
  EXPECT_EQ(changedDirectly, 0) << "of " << bytes.size() << " cut points";
  EXPECT_EQ(changedAsPreset, 0) << "of " << bytes.size() << " cut points";

  std::unique_ptr<Knob> target = makeKnob();
  EXPECT_TRUE(readChunkInto(*target, bytes, bytes.size()));
  EXPECT_FLOAT_EQ(target->knob().level->asFloat(), 0.8f);
  EXPECT_FLOAT_EQ(target->knob().level->remoteMax(), 0.6f);
  EXPECT_FALSE(target->power().asBool());
  EXPECT_EQ(target->templateName(), "Name");
  target->detachFromRack();
  source->detachFromRack();
}

TEST_F(ComponentModelTest, ComponentPresetFormatsOneTwoAndFourApplyOthersAreRefused) {
  std::unique_ptr<Knob> knob = makeKnob();
  auto withFormat = [](uint32_t format, const std::string& payload) {
    std::vector<uint8_t> data{uint8_t(format), uint8_t(format >> 8), uint8_t(format >> 16), uint8_t(format >> 24)};
    data.insert(data.end(), payload.begin(), payload.end());
    return data;
  };
  const std::string audio =
      "<component-audio version=\"2\"><parameters num-parameters=\"1\"><parameter id=\"Lv\" value=\"0.6\">"
      "<base-parameters remote-min=\"0\" remote-max=\"1\"/></parameter></parameters></component-audio>";
  const std::string preset = "<component-preset preset-name=\"P\">" + audio + "</component-preset>";
  VL::GP::MemoryStream block(VL::GP::StorageMode::ReadWrite, 0, 512);
  {
    VL::ORA::DB::ChunkBlockWrite chunk(block, 1);
    chunk.writeString(preset);
    chunk.finish();
  }
  const std::vector<uint8_t> blockBytes = block.writtenBytes();
  std::vector<uint8_t> format2 = withFormat(2, "");
  format2.insert(format2.end(), blockBytes.begin(), blockBytes.end());
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    bool applies;
  };
  Knob saved;
  saved.configure();
  saved.knob().level->setValue(0.6f);
  const Case cases[] = {
      {"format 4: the root holds the audio part", saved.presetData("P"), true},
      {"format 1: the root's first child", withFormat(1, "<preset preset-name=\"P\"><c>" + audio + "</c></preset>"),
       true},
      {"format 2: a chunk holding the document", format2, true},
      {"format 3 is refused", withFormat(3, preset), false},
      {"format 5 is refused", withFormat(5, preset), false},
      {"a cut format number is refused", std::vector<uint8_t>{4, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    knob->knob().level->setValue(0.2f);
    knob->setTemplateNames("Before", "Bank", VL::ORA::COMP::kPackUser);
    knob->power().setValue(false);
    const std::string state = xmlOf(*knob);
    EXPECT_EQ(knob->applyPresetData(c.data), c.applies);
    if (c.applies) {
      EXPECT_FLOAT_EQ(knob->knob().level->asFloat(), 0.6f);
      EXPECT_EQ(knob->templateName(), "P");
      EXPECT_EQ(knob->packId(), VL::ORA::COMP::kPackUndefined);
      EXPECT_TRUE(knob->power().asBool()) << "a preset switches the component on";
    } else {
      EXPECT_EQ(xmlOf(*knob), state) << "nothing changed";
    }
  }
  knob->detachFromRack();
}

TEST(ComponentData, TheIdsAndCabinetsOfAStoredContainerAreCollected) {
  initXml();
  VL::GP::Document doc;
  ASSERT_TRUE(
      doc.readFromString("<container><name/><component-container num-components=\"6\">"
                         "<component-data component-id=\"88000\" cab=\"3\"/>"
                         "<component-data component-id=\"156000\" cab=\"9\"/>"
                         "<component-data component-id=\"100000\" cab=\"-1\"/>"
                         "<component-data component-id=\"100000\" cab=\"4\"/>"
                         "<other component-id=\"119000\" cab=\"5\"/>"
                         "<component-data/>"
                         "</component-container></container>"));
  VL::ORA::COMP::ComponentDataReaders readers;
  auto cab = [](const XmlNode& data) {
    std::string text;
    data.getAttribute("cab", text);
    return VL::GP::XmlValue::toInt(text);
  };
  readers.matchedCabinet = cab;
  readers.secondCabinet = cab;
  readers.setup = cab;
  readers.channelCabinets = [&](const XmlNode& data, std::set<int32_t>& set) {
    set.insert(cab(data));
    set.insert(cab(data) + 1);
  };
  VL::ORA::COMP::ComponentDataSets sets;
  EXPECT_TRUE(VL::ORA::COMP::readComponentData(doc.rootElement(), sets, readers));
  EXPECT_EQ(sets.componentIds, (std::set<int32_t>{0, 88000, 100000, 119000, 156000}))
      << "every following sibling counts, whatever its name; a missing id is 0";
  EXPECT_EQ(sets.cabinets, std::set<int32_t>{3});
  EXPECT_EQ(sets.secondCabinets, std::set<int32_t>{9});
  EXPECT_EQ(sets.setups, std::set<int32_t>{4}) << "a negative setup is none";
  EXPECT_EQ(sets.channelCabinets, (std::set<int32_t>{5, 6}));

  VL::ORA::COMP::ComponentDataSets none;
  EXPECT_TRUE(VL::ORA::COMP::readComponentData(XmlNode(), none));
  EXPECT_TRUE(none.componentIds.empty());
}
