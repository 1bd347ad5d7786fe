// Usage statistics of the product: starting and stopping the tracking
// client with the product's identity and user data file, the providers that
// describe the instance sending an event, and the events the instrument and
// the bridge send. Nothing leaves the process: the client only queues.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ampora_instrument_fixture.h"
#include "app/app_module.h"
#include "app/application.h"
#include "app/monitor_list.h"
#include "host/shell/ampora_instrument.h"
#include "host/shell/ampora_plugin.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/app/usage_events.h"
#include "host/shell/app/usage_providers.h"
#include "host/shell/app/usage_tracking.h"
#include "platform/registry.h"
#include "platform/xml.h"
#include "plugin_test_environment.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/containers/component_container.h"
#include "rack/component/in_out_processor.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/ui_database.h"
#include "rack/component/undo.h"
#include "tracking/vadi.h"
#include "vst_bridge_fixture.h"
#include "support/qt_test_main.h"

namespace {

namespace fs = std::filesystem;

using VL::ORA::COMP::Component;
using vl::vadi::Event;
using vl::vadi::PropertyValue;

using Properties = std::map<std::string, PropertyValue>;

PropertyValue text(const char* value) { return PropertyValue::fromText(value); }
PropertyValue unsignedValue(uint64_t value) { return PropertyValue::fromUInt(value); }
PropertyValue signedValue(int64_t value) { return PropertyValue::fromInt(value); }
PropertyValue texts(const std::vector<std::string>& values) {
  PropertyValue::List list;
  for (const std::string& v : values) list.push_back(PropertyValue::fromText(v));
  return PropertyValue::fromList(list);
}

// A user component of the rack with a type name of its own.
class Module : public Component {
 public:
  Module(uint32_t typeId, std::string typeName) : typeId_(typeId), typeName_(std::move(typeName)) {}
  uint32_t typeId() const override { return typeId_; }
  std::string typeName() const override { return typeName_; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<VL::ORA::COMP::ComponentAudioBase>();
  }

 private:
  uint32_t typeId_;
  std::string typeName_;
};

// The global-effects container: a fixed component of the rack.
class GlobalEffects : public Module {
 public:
  GlobalEffects() : Module(99000, "Global FX") {}
  bool isFix() const override { return true; }
};

// Gives the component a loaded preset the way a stored rack does.
void loadPreset(Component& component, const std::string& name, const std::string& bank) {
  VL::GP::Document document;
  ASSERT_TRUE(document.create("component"));
  VL::GP::XmlNode view = document.rootElement().appendChildElement("component-gui").appendChildElement("view");
  view.setAttribute("component-template-name", name.c_str());
  view.setAttribute("component-template-bank", bank.c_str());
  component.readXml(document.rootElement());
}

// A browser that knows where its current rack preset comes from.
class Browser : public VL::ORA::AUDIO::ProgramBrowser, public VL::ORA::APP::RackPresetOrigin {
 public:
  explicit Browser(uint32_t packCode) : packCode_(packCode) {}
  int32_t currentProgram() const override { return -1; }
  std::string currentPresetName() const override { return {}; }
  bool programName(int32_t, std::string&) const override { return false; }
  void selectProgram(int32_t, bool) override {}
  void selectListEntry(int32_t) override {}
  std::vector<uint8_t> writeState() const override { return {}; }
  void readState(const std::vector<uint8_t>&) override {}
  uint32_t currentPresetPackCode() const override { return packCode_; }

 private:
  uint32_t packCode_;
};

// The settings store and a running, consenting client with the product's
// providers; every test leaves the client stopped and empty.
class UsageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VL::GP::registryInit(VL::ORA::APP::kProductName);
    resetClient();
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  }
  void TearDown() override {
    VL::ORA::APP::stopUsageTracking();
    resetClient();
    VL::GP::registryShutdown();
  }
  static void resetClient() {
    vl::vadi::stop();
    vl::vadi::setTransferAllowed(false);
    vl::vadi::clearProperties();
    vl::vadi::takeQueuedEvents();
  }
  // The client as startUsageTracking leaves it, without an application.
  static void startClient() {
    VL::ORA::APP::registerUsageProviders();
    vl::vadi::setSwitches(false, false);
    vl::vadi::setTransferAllowed(true);
    vl::vadi::start(VL::ORA::APP::kProductName, vl::vadi::Version{6, 3, 0, 0}, 0, 1);
  }
  static Event onlyEvent() {
    std::vector<Event> events = vl::vadi::takeQueuedEvents();
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? Event("none", -1) : events.front();
  }
  static void expectProperties(const Event& event, const Properties& expected) {
    for (const auto& entry : expected) {
      SCOPED_TRACE(event.name() + ": " + entry.first);
      const PropertyValue* value = event.find(entry.first);
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value->kind(), entry.second.kind());
      EXPECT_TRUE(*value == entry.second);
    }
  }

  ampora_test::PluginTestEnvironment environment;
};

// An activated instrument whose rack holds user components with presets.
class UsageRackTest : public UsageTest, public ampora_test::InstrumentRig {
 protected:
  void SetUp() override {
    UsageTest::SetUp();
    start(88200);
  }
  void TearDown() override {
    host.reset();
    UsageTest::TearDown();
  }
  Component* add(uint32_t typeId, const char* typeName, const char* preset, const char* bank) {
    Component* c = rack().appendComponent(std::make_unique<Module>(typeId, typeName));
    if (preset != nullptr) loadPreset(*c, preset, bank);
    return c;
  }
  void compileRack() {
    sound()->setRunState(0);
    rack().compile(true);
    sound()->setRunState(1);
  }
};

TEST_F(UsageRackTest, EveryEventCarriesItsOwnPropertiesAndDescribesTheInstance) {
  // The instance: settings, a rack with presets, a played block, header
  // switches, the editor's sizes and an undo history.
  VL::GP::registryWriteInt("Stompdeck1", 0);
  VL::GP::registryWriteUInt("DefaultViewSize", 125);
  add(903001, "Drive", "Crunch", "Factory");
  add(903001, "Drive", "Lead", "Factory");
  add(903001, "Drive", "Crunch", "Factory");
  add(903002, "Delay", "My Echo", "User");
  add(903003, "Chorus", nullptr, nullptr);
  compileRack();
  ampora_test::HostBuffers b(4, 2, 256);
  const VL::AB::HostMidiMessage midi[] = {
      {0, 0x90, 60, 100}, {100, 0xB0, 7, 64}, {200, 0x80, 60, 0}, {255, 0x91, 61, 10}};
  host->queueParameterChange(17, 0.25f);
  ASSERT_TRUE(run(b, midi, 4));
  rack().headerComponent()->audio()->findParameter("G")->setValue(false);
  database()->uiDatabase()->setPreferencesWindowHeight(480);
  database()->uiDatabase()->setViewSize(150);
  VL::PM::UndoBuffer* undo = database()->ownUndoBuffer();
  undo->lock();
  // The history of this test alone (the insertions above are steps too).
  undo->clear();
  for (int i = 0; i < 3; ++i) undo->submit(std::make_unique<VL::PM::UndoCommand>(), true);
  undo->unlock();
  ASSERT_TRUE(undo->undoStep());
  VL::ORA::APP::noteEditorOpened();

  const Properties instance = {
      {"Connected devices", texts({"Stompdeck"})},
      {"Loaded rack modules",
       PropertyValue::fromMap({{"Drive", {"Crunch", "Lead"}}, {"Delay", {"[User Preset]"}}, {"Chorus", {}}})},
      // The rack's global-effects container holds nothing.
      {"Loaded master fx modules", PropertyValue::fromMap({})},
      // No browser says the rack preset is factory content.
      {"Last loaded rack preset", text("[User Preset]")},
      {"Assigned parameters per external control count", PropertyValue::fromList({})},
      {"Different automation events count", unsignedValue(1)},
      {"Different Midi Note events count", unsignedValue(2)},
      {"Different Midi CC events count", unsignedValue(1)},
      {"Sample rate", PropertyValue::fromReal(88200.0)},
      {"Buffer size", unsignedValue(256)},
      {"Input channel count", signedValue(2)},
      {"Sidechain channel count", signedValue(2)},
      {"Output channel count", signedValue(2)},
      {"Undo count", unsignedValue(2)},
      {"Redo count", unsignedValue(1)},
      {"Header left channel active", unsignedValue(1)},
      {"Header right channel active", unsignedValue(0)},
      {"Header gate active", unsignedValue(0)},
      {"Header limiter active", unsignedValue(1)},
      // Only the left channel is on.
      {"Header stereo input routing", unsignedValue(0)},
      {"Preferences window height", signedValue(480)},
      {"Preferences default view size", unsignedValue(125)},
      {"Preferences current view size", unsignedValue(150)},
      {"Instance ID", signedValue(database()->instanceNumber())},
      {"Instance count", unsignedValue(1)},
      {"Editors open count", unsignedValue(1)},
      // Not behind a VST host.
      {"Host name", text("undefined")},
      {"Host version", unsignedValue(0)},
      {"Was cached", unsignedValue(0)},
  };

  struct Case {
    const char* name;
    std::function<void(VL::ORA::DB::Database*)> send;
    const char* event;
    int kind;
    Properties own;
  };
  const std::vector<Case> cases = {
      {"component preset from the browser",
       [](auto* db) { VL::ORA::APP::trackContentLoad(db, true, false); },
       "Content load",
       0,
       {{"Content type", text("Component preset")},
        {"Content loaded from factory", unsignedValue(1)},
        {"Preset load source", text("Browser")}}},
      {"component preset from the context menu",
       [](auto* db) { VL::ORA::APP::trackContentLoad(db, false, true); },
       "Content load",
       0,
       {{"Content type", text("Component preset")},
        {"Content loaded from factory", unsignedValue(0)},
        {"Preset load source", text("Context menu")}}},
      {"rack preset",
       [](auto* db) { VL::ORA::APP::trackRackPresetLoad(db, false); },
       "Content load",
       0,
       {{"Content type", text("Rack preset")}, {"Content loaded from factory", unsignedValue(0)}}},
      {"component preset save",
       [](auto* db) { VL::ORA::APP::trackContentSave(db); },
       "Content save",
       0,
       {{"Content type", text("Component preset")}}},
      {"rack preset save",
       [](auto* db) { VL::ORA::APP::trackRackPresetSave(db); },
       "Content save",
       0,
       {{"Content type", text("Rack preset")}}},
      {"chunk load", [](auto* db) { VL::ORA::APP::trackChunkLoad(db); }, "Chunk load", 0, {}},
      {"chunk save", [](auto* db) { VL::ORA::APP::trackChunkSave(db); }, "Chunk save", 0, {}},
      {"end", [](auto* db) { VL::ORA::APP::trackApplicationEnd(db); }, "Application end", 1, {}},
  };

  startClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.send(database());
    const Event event = onlyEvent();
    EXPECT_EQ(event.name(), c.event);
    EXPECT_EQ(event.kind(), c.kind);
    expectProperties(event, c.own);
    expectProperties(event, instance);
    // Nothing but the sender's properties, the providers' and "Was cached".
    EXPECT_EQ(event.properties().size(), c.own.size() + VL::ORA::APP::usageProviderKeys().size() + 1);
    // Content events only carry the content properties.
    if (c.own.empty()) {
      EXPECT_FALSE(event.has("Content type"));
    }
  }
  VL::ORA::APP::noteEditorClosed();
}

TEST_F(UsageRackTest, AFactoryRackPresetIsNamedAndAUserOneIsNot) {
  VL::PM::PRS::AQSoundInfo info;
  info.name = "Clean Sky";
  instrument->setSoundInfo(info);
  startClient();
  struct Case {
    uint32_t packCode;
    const char* expected;
  };
  for (const Case& c :
       {Case{0x66616374u /* 'fact' */, "Clean Sky"}, Case{VL::ORA::APP::kUserPackCode, "[User Preset]"}}) {
    instrument->setProgramBrowser(std::make_unique<Browser>(c.packCode));
    VL::ORA::APP::trackRackPresetLoad(database(), c.packCode != VL::ORA::APP::kUserPackCode);
    expectProperties(onlyEvent(), {{"Last loaded rack preset", text(c.expected)}});
  }
}

TEST_F(UsageRackTest, AHeaderWithBothInputsOnIsAStereoRouting) {
  rack().headerComponent()->audio()->findParameter("RC")->setValue(true);
  // The first controller is hidden by default and no later one is there.
  startClient();
  VL::ORA::APP::trackChunkSave(database());
  expectProperties(onlyEvent(), {{"Header left channel active", unsignedValue(1)},
                                 {"Header right channel active", unsignedValue(1)},
                                 {"Header stereo input routing", unsignedValue(1)},
                                 {"Connected devices", texts({})},
                                 {"Preferences default view size", unsignedValue(100)}});
}

TEST(UsageLoadedComponents, FixedComponentsAreLeftOut) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  VL::ORA::COMP::InOutProcessorComp header;
  GlobalEffects globalEffects;
  Module drive(903001, "Drive");
  loadPreset(globalEffects, "Hall", "Factory");
  loadPreset(drive, "Mine", "User");
  EXPECT_EQ(VL::ORA::APP::collectLoadedComponents({&header, &globalEffects}), PropertyValue::fromMap({}));
  EXPECT_EQ(VL::ORA::APP::collectLoadedComponents({&header, &drive, nullptr}),
            PropertyValue::fromMap({{"Drive", {"[User Preset]"}}}));
  // "User" is the bank's exact name: another bank keeps the preset's name.
  loadPreset(drive, "Mine", "Users");
  EXPECT_EQ(VL::ORA::APP::collectLoadedComponents({&drive}), PropertyValue::fromMap({{"Drive", {"Mine"}}}));
}

class UsageGlobalEffectsTest : public UsageRackTest {
 protected:
  void SetUp() override {
    VL::ORA::DB::registerComponentType(
        {99000, "Hidden", "Global FX", [] { return std::make_unique<GlobalEffects>(); }});
    UsageRackTest::SetUp();
  }
  void TearDown() override {
    UsageRackTest::TearDown();
    VL::ORA::DB::unregisterComponentType(99000);
  }
};

TEST_F(UsageGlobalEffectsTest, ARackWithTheContainerReportsItsModules) {
  ASSERT_NE(rack().fixedComponent(VL::ORA::DB::Rack::kGlobalFx), nullptr);
  startClient();
  VL::ORA::APP::trackChunkSave(database());
  // The container is fixed: it is not one of the rack's modules.
  expectProperties(onlyEvent(), {{"Loaded master fx modules", PropertyValue::fromMap({})},
                                 {"Loaded rack modules", PropertyValue::fromMap({})}});
}

TEST_F(UsageRackTest, TheGlobalEffectsContainersChildrenAreTheMasterFxModules) {
  auto* global = dynamic_cast<VL::ORA::COMP::ComponentContainer*>(rack().fixedComponent(VL::ORA::DB::Rack::kGlobalFx));
  ASSERT_NE(global, nullptr);
  auto* reverb = new Module(903004, "Reverb");
  global->insertComponent(reverb, nullptr, true, true);
  ASSERT_EQ(global->first(), reverb);
  loadPreset(*reverb, "Hall", "Factory");
  startClient();
  VL::ORA::APP::trackChunkSave(database());
  expectProperties(onlyEvent(), {{"Loaded master fx modules", PropertyValue::fromMap({{"Reverb", {"Hall"}}})},
                                 {"Loaded rack modules", PropertyValue::fromMap({})}});
}

TEST_F(UsageTest, WithoutAnInstanceEveryProviderAnswersItsDefault) {
  startClient();
  VL::ORA::APP::trackChunkSave(nullptr);
  const Event event = onlyEvent();
  expectProperties(event, {
                              {"Connected devices", PropertyValue::fromList({})},
                              {"Loaded rack modules", PropertyValue()},
                              {"Loaded master fx modules", PropertyValue()},
                              {"Last loaded rack preset", PropertyValue()},
                              {"Assigned parameters per external control count", PropertyValue::fromList({})},
                              {"Different automation events count", unsignedValue(0)},
                              {"Different Midi Note events count", unsignedValue(0)},
                              {"Different Midi CC events count", unsignedValue(0)},
                              {"Sample rate", PropertyValue::fromReal(-1.0)},
                              {"Buffer size", unsignedValue(0)},
                              {"Input channel count", signedValue(-1)},
                              {"Sidechain channel count", signedValue(-1)},
                              {"Output channel count", signedValue(-1)},
                              {"Undo count", unsignedValue(0)},
                              {"Redo count", unsignedValue(0)},
                              {"Header left channel active", unsignedValue(0)},
                              {"Header right channel active", unsignedValue(0)},
                              {"Header gate active", unsignedValue(0)},
                              {"Header limiter active", unsignedValue(0)},
                              {"Header stereo input routing", unsignedValue(0)},
                              {"Preferences window height", signedValue(0)},
                              {"Preferences default view size", unsignedValue(100)},
                              {"Preferences current view size", unsignedValue(0)},
                              {"Instance ID", signedValue(0)},
                              {"Instance count", unsignedValue(0)},
                              {"Editors open count", unsignedValue(0)},
                              {"Host name", text("undefined")},
                              {"Host version", unsignedValue(0)},
                          });
}

TEST_F(UsageTest, CountersAreReportedAsUnsignedValues) {
  VL::ORA::APP::registerCountProperty("Zero", [] { return uint64_t(0); });
  VL::ORA::APP::registerCountProperty("Largest", [] { return UINT64_MAX; });
  // A counter without a target fails when it is called; the event goes on
  // without the value.
  VL::ORA::APP::registerCountProperty("Empty", std::function<uint64_t()>());
  vl::vadi::setTransferAllowed(true);
  vl::vadi::setSwitches(false, false);
  vl::vadi::start("Test", vl::vadi::Version{}, 0, 1);
  vl::vadi::track(Event("Count", 0), nullptr);
  expectProperties(onlyEvent(),
                   {{"Zero", unsignedValue(0)}, {"Largest", unsignedValue(UINT64_MAX)}, {"Empty", PropertyValue()}});
}

TEST_F(UsageTest, NothingIsQueuedWithoutTheUsersConsent) {
  startClient();
  vl::vadi::setTransferAllowed(false);
  VL::ORA::APP::trackContentSave(nullptr);
  VL::ORA::APP::trackChunkLoad(nullptr);
  EXPECT_EQ(vl::vadi::queuedEventCount(), 0u);
  vl::vadi::setTransferAllowed(true);
  VL::ORA::APP::trackChunkLoad(nullptr);
  EXPECT_EQ(vl::vadi::queuedEventCount(), 1u);
}

TEST_F(UsageTest, StartingAndStoppingUsesTheProductsIdentityAndUserDataFile) {
  const fs::path file = VL::ORA::APP::userDataFilePath();
  EXPECT_EQ(file, environment.root() / "data" / "Velorine" / "Ampora 6" / "UserData.json");
  ASSERT_FALSE(fs::exists(file));
  vl::vadi::setTransferAllowed(true);

  // The user-interface layer's start-up lists the monitors.
  VL::UIA::buildMonitorListOnce();
  VL::UIA::Application application;
  VL::ORA::APP::startUsageTracking(application);
  EXPECT_TRUE(VL::ORA::APP::usageTrackingStarted());
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(vl::vadi::userDataFile(), file);
  EXPECT_EQ(vl::vadi::userDataFileMode(), 2);
  EXPECT_TRUE(vl::vadi::isStarted());
  EXPECT_EQ(vl::vadi::applicationName(), "Ampora 6");
  const vl::vadi::Version version = vl::vadi::startVersion();
  EXPECT_EQ((std::vector<uint32_t>{version.major, version.minor, version.patch, version.flag}),
            (std::vector<uint32_t>{6, 3, 0, 0}));
  EXPECT_EQ(vl::vadi::startMode(), 0);
  EXPECT_EQ(vl::vadi::startFinalArgument(), 1);
  // The client's own start and end events are off: it queued nothing.
  EXPECT_FALSE(vl::vadi::startEventSwitch());
  EXPECT_FALSE(vl::vadi::endEventSwitch());
  EXPECT_EQ(vl::vadi::queuedEventCount(), 0u);

  // Every event carries the display summary and the providers' values.
  VL::ORA::APP::trackChunkSave(nullptr);
  const Event event = onlyEvent();
  const int screens = QGuiApplication::screens().size();
  ASSERT_GE(screens, 1);
  PropertyValue::List resolutions;
  for (const QScreen* screen : QGuiApplication::screens())
    resolutions.push_back(PropertyValue::fromList(
        {unsignedValue(uint64_t(screen->geometry().width())), unsignedValue(uint64_t(screen->geometry().height()))}));
  expectProperties(event, {{"PlugIn Type", text(VL::UIA::pluginFormatName(VL::UIA::pluginFormat()).c_str())},
                           {"Screen count", unsignedValue(uint64_t(screens))},
                           {"Screen resolutions (x, y)", PropertyValue::fromList(resolutions)},
                           {"Host name", text("undefined")}});
  for (const std::string& key : VL::ORA::APP::usageProviderKeys()) EXPECT_TRUE(event.has(key)) << key;

  // A second start changes nothing: the file the client wrote stays.
  std::ofstream(file) << "[]";
  VL::ORA::APP::startUsageTracking(application);
  EXPECT_EQ(fs::file_size(file), 2u);
  EXPECT_EQ(vl::vadi::queuedEventCount(), 0u);

  VL::ORA::APP::stopUsageTracking();
  EXPECT_FALSE(VL::ORA::APP::usageTrackingStarted());
  EXPECT_FALSE(vl::vadi::isStarted());
  EXPECT_EQ(vl::vadi::applicationName(), "Shared");
  EXPECT_EQ(vl::vadi::queuedEventCount(), 0u);

  // A new application starts it again; the existing file is kept.
  VL::ORA::APP::startUsageTracking(application);
  EXPECT_TRUE(vl::vadi::isStarted());
  EXPECT_EQ(fs::file_size(file), 2u);
}

TEST_F(UsageTest, TheHostsStateCallsAndTheInstancesEndAreTracked) {
  bridge_test::FakeHost host;
  host.product = "Test Host";
  host.vendorVersion = 4200;
  auto* plugIn = new AmporaPlugIn(
      AmporaPlugIn::makeRecord(&bridge_test::FakeHost::callback, VL::ORA::APP::kProductUniqueId, 4, 2));
  auto* instrument = new VL::ORA::AUDIO::AmporaInstrument(plugIn);
  plugIn->setInstrument(instrument);
  ASSERT_TRUE(plugIn->initialise());
  VL::VST2::AEffect* effect = plugIn->getAeffect();
  auto dispatch = [effect](int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
  };
  effect->dispatcher(effect, VL::VST2::effSetSampleRate, 0, 0, nullptr, 96000.0f);
  const int32_t instanceId = instrument->database()->instanceNumber();
  startClient();

  // The host saves the state.
  void* data = nullptr;
  const intptr_t size = dispatch(VL::VST2::effGetChunk, 0, &data);
  ASSERT_GT(size, 0);
  ASSERT_NE(data, nullptr);
  const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  Event event = onlyEvent();
  EXPECT_EQ(event.name(), "Chunk save");
  EXPECT_EQ(event.kind(), 0);
  expectProperties(event, {{"Host name", text("Test Host")},
                           {"Host version", unsignedValue(4200)},
                           {"Instance ID", signedValue(instanceId)},
                           {"Instance count", unsignedValue(1)}});

  // A state that cannot be read is refused and not reported.
  std::vector<uint8_t> garbage(64, 0xAB);
  EXPECT_EQ(dispatch(VL::VST2::effSetChunk, intptr_t(garbage.size()), garbage.data()), 0);
  EXPECT_EQ(vl::vadi::queuedEventCount(), 0u);

  std::vector<uint8_t> copy = chunk;
  EXPECT_NE(dispatch(VL::VST2::effSetChunk, intptr_t(copy.size()), copy.data()), 0);
  event = onlyEvent();
  EXPECT_EQ(event.name(), "Chunk load");
  expectProperties(event, {{"Host name", text("Test Host")}, {"Instance ID", signedValue(instanceId)}});

  // Closing the plug-in shuts its rack database down: the end of the
  // application for this instance, described while its rack still exists.
  dispatch(VL::VST2::effClose);
  event = onlyEvent();
  EXPECT_EQ(event.name(), "Application end");
  EXPECT_EQ(event.kind(), 1);
  expectProperties(event,
                   {{"Instance ID", signedValue(instanceId)}, {"Loaded rack modules", PropertyValue::fromMap({})}});
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Default);
}
