// The rack's modulation connections: amounts and the offsets the audio pass
// makes of them, the four slots of a source, the undo commands, the pass
// skipped while an edit holds the connections, the hand-off of the
// connections to the audio thread, and the "modulationdb" element.

#include "rack/database/modulation_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "host/core/thread_helpers.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/controller_events.h"
#include "rack/component/parameter.h"
#include "rack/component/uuid_translation.h"
#include "rack/component/value_converter.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/event_database.h"
#include "rack/database/rack.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "support/rack_audio.h"
#include "support/alloc_counter.h"
#include "support/quiet_effect.h"

namespace {

using VL::GP::Document;
using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ModulationSource;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::DB::ModulationDatabase;

constexpr uint32_t kLfoType = 906000;
constexpr uint32_t kTargetType = 906001;
// The modulator with a power switch.
constexpr uint32_t kSwitchedLfoType = 906002;

class PlainDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = PlainDsp;

  void process(float* const*, float* const*, int32_t) noexcept {}
  void setGain(float value) { gain = value; }
  void setBass(float value) { bass = value; }
  float gain = 0.0f;
  float bass = 0.0f;
};

// A modulator with two sources, "Out" and "Env", whose values the test sets.
class LfoAudio : public VL::ORA::COMP::ComponentAudio<LfoAudio, PlainDsp> {
 public:
  void initialize() override {
    ComponentAudio::initialize();
    VL::ORA::COMP::createFloatParameter(*this, nullptr, "Rate", "Rt", nullptr, true, false);
    addModulationSource(out, "Out", "o");
    addModulationSource(env, "Env", "e");
  }
  ModulationSource out;
  ModulationSource env;
};

// A component with five knobs to modulate; "Gain" and "Bass" reach its DSP
// object.
class TargetAudio : public VL::ORA::COMP::ComponentAudio<TargetAudio, PlainDsp> {
 public:
  void initialize() override {
    ComponentAudio::initialize();
    using VL::ORA::COMP::ValueAdaptor;
    const std::pair<const char*, ValueAdaptor<float>*> knobs[] = {
        {"Gain", &gainAdaptor}, {"Bass", &bassAdaptor}, {"Mid", nullptr}, {"Treble", nullptr}, {"Presence", nullptr}};
    for (const auto& [name, adaptor] : knobs)
      VL::ORA::COMP::createFloatParameter(*this, adaptor, name, name, nullptr, true, false)->setDefaultValue(0.5f);
  }
  VL::ORA::COMP::EffectValueChangeAdaptor<float, PlainDsp, &PlainDsp::setGain> gainAdaptor;
  VL::ORA::COMP::EffectValueChangeAdaptor<float, PlainDsp, &PlainDsp::setBass> bassAdaptor;
};

class Probe : public Component {
 public:
  explicit Probe(uint32_t type) : type_(type) {}
  uint32_t typeId() const override { return type_; }
  std::string typeName() const override { return typeNameOf(type_); }
  bool isFix() const override { return false; }
  bool hasOnOffSwitch() const override { return type_ == kSwitchedLfoType; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    if (type_ == kTargetType) return std::make_unique<TargetAudio>();
    return std::make_unique<LfoAudio>();
  }
  static const char* typeNameOf(uint32_t type) {
    return type == kLfoType ? "LFO" : type == kSwitchedLfoType ? "Switched LFO" : "Amp";
  }

 private:
  uint32_t type_;
};

class ModulationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    for (uint32_t type : {kLfoType, kTargetType, kSwitchedLfoType})
      VL::ORA::DB::registerComponentType(
          {type, "Test", Probe::typeNameOf(type), [type] { return std::make_unique<Probe>(type); }});
  }
  static void TearDownTestSuite() {
    for (uint32_t type : {kLfoType, kTargetType, kSwitchedLfoType}) VL::ORA::DB::unregisterComponentType(type);
  }

  void SetUp() override {
    db = std::make_unique<VL::ORA::DB::Database>();
    db->initialise();
    rack().addFixedComponents();
    lfo = append(kLfoType);
    lfo2 = append(kLfoType);
    amp = append(kTargetType);
    runBlock();
    db->ownUndoBuffer()->clear();
  }
  void TearDown() override { db.reset(); }

  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }
  ModulationDatabase& modulation() { return db->realTimeControlDatabase()->modulation(); }
  VL::PM::UndoBuffer& undo() { return *db->ownUndoBuffer(); }
  Component* append(uint32_t type) {
    Component* c = rack().appendComponent(db->componentsDatabase()->createComponent(type));
    rack().compile();
    return c;
  }
  static ModulationSource& out(Component* c) { return static_cast<LfoAudio*>(c->audio())->out; }
  static ModulationSource& env(Component* c) { return static_cast<LfoAudio*>(c->audio())->env; }
  static ParameterBase& knob(Component* c, const char* name) { return *c->audio()->findParameterByName(name); }
  // One internal block through the rack; its end runs the modulation pass.
  void runBlock() { ampora_test::processSilentBlock(rack().audioRack()); }
  bool stepBack() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undo();
  }
  bool stepForward() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().redo();
  }
  Document written() {
    Document d;
    EXPECT_TRUE(d.create("root"));
    XmlNode root = d.rootElement();
    modulation().writeXml(root);
    return d;
  }
  static Document parsed(const std::string& text) {
    Document d;
    EXPECT_TRUE(d.readFromString(text));
    return d;
  }
  static std::string uuidText(const Component* c) { return XmlValue::fromBinary(c->uuid().data(), 16).str(); }

  std::unique_ptr<VL::ORA::DB::Database> db;
  Component* lfo = nullptr;
  Component* lfo2 = nullptr;
  Component* amp = nullptr;
};

}  // namespace

TEST_F(ModulationTest, TheComponentsListLeadsToTheRacksDatabaseAndSourcesAreRegistered) {
  EXPECT_EQ(rack().modulationDatabase(), &modulation());
  EXPECT_TRUE(modulation().isRegistered(out(lfo)));
  EXPECT_EQ(modulation().findSource("Env", lfo2), &env(lfo2));
  EXPECT_EQ(modulation().findSource("Env", amp), nullptr);
  EXPECT_EQ(modulation().databaseForContainer(&rack()), &modulation());
}

TEST_F(ModulationTest, OffsetsAreTheSumOfEnabledActiveSourcesTimesTheirAmounts) {
  ParameterBase& gain = knob(amp, "Gain");
  ParameterBase& bass = knob(amp, "Bass");
  ASSERT_TRUE(modulation().addConnection(out(lfo), gain, 0, 0.5f));
  ASSERT_TRUE(modulation().addConnection(env(lfo), gain, 0, -0.25f));
  ASSERT_TRUE(modulation().addConnection(out(lfo2), bass, 2, 0.8f));
  out(lfo).setValue(1.0f);
  env(lfo).setValue(0.4f);
  out(lfo2).setValue(-0.5f);
  runBlock();
  EXPECT_FLOAT_EQ(gain.modulationOffset(), 0.4f);
  EXPECT_FLOAT_EQ(bass.modulationOffset(), -0.4f);
  EXPECT_TRUE(gain.isModulated());

  // A switched-off slot adds nothing.
  ASSERT_TRUE(modulation().setConnectionEnabled(env(lfo), gain, false));
  runBlock();
  EXPECT_FLOAT_EQ(gain.modulationOffset(), 0.5f);

  // Nor does a source whose component is inactive.
  lfo2->audio()->switchOff(false);
  runBlock();
  runBlock();
  EXPECT_FLOAT_EQ(bass.modulationOffset(), 0.0f);

  // Removing one of two keeps the target modulated; the last one clears
  // the mark and the offset.
  ASSERT_TRUE(modulation().setConnectionEnabled(env(lfo), gain, true));
  ASSERT_TRUE(modulation().eraseConnection(out(lfo), gain));
  EXPECT_TRUE(gain.isModulated());
  runBlock();
  EXPECT_FLOAT_EQ(gain.modulationOffset(), -0.1f);
  ASSERT_TRUE(modulation().eraseConnection(env(lfo), gain));
  EXPECT_FALSE(gain.isModulated());
  EXPECT_EQ(gain.modulationOffset(), 0.0f);
  EXPECT_EQ(out(lfo).indexOf(&gain), -1);
  EXPECT_FALSE(modulation().eraseConnection(env(lfo), gain));
}

// Sources whose component processes no audio of its own: the logical
// controller events (owned by the macros) and the amplitude analyser's
// triggers. They modulate while their component is not switched off.
TEST_F(ModulationTest, SourcesOfComponentsWithoutProcessingModulateUntilTheirComponentIsOff) {
  using VL::ORA::AUDIO::makeEventCode;
  VL::ORA::DB::AbstractEventDatabase& events = db->realTimeControlDatabase()->remoteControl().events();
  const int32_t logical =
      int32_t(makeEventCode(VL::ORA::AUDIO::kSourceLogical, VL::ORA::AUDIO::kLogicalController, 0, 0));
  const uint32_t cc40 = (0xB0u << 16) | (40u << 8);
  const int32_t hardware = int32_t(VL::ORA::AUDIO::ABMidiEvent(cc40).code());
  ASSERT_TRUE(events.addPotentialAbstraction(VL::ORA::DB::AbstractEventDatabase::kPotentialFirst, logical, hardware));
  ASSERT_TRUE(events.addRealAbstraction(hardware, logical));
  ModulationSource* event = events.realEvent(logical);
  ASSERT_NE(event, nullptr);
  Component* macros = rack().fixedComponent(VL::ORA::DB::Rack::kMacros);
  ASSERT_EQ(event->owner(), macros);
  Component* analyser = rack().fixedComponent(VL::ORA::DB::Rack::kAmpAnalyser);
  ASSERT_NE(analyser, nullptr);
  ASSERT_EQ(analyser->audio()->modulationSources().size(), 2u);
  ModulationSource& trigger = *analyser->audio()->modulationSources().front();

  ParameterBase& gain = knob(amp, "Gain");
  ParameterBase& bass = knob(amp, "Bass");
  ASSERT_TRUE(modulation().addConnection(*event, gain, 0, 0.5f));
  ASSERT_TRUE(modulation().addConnection(trigger, bass, 0, -0.5f));
  db->realTimeControlDatabase()->processEvent(VL::ORA::AUDIO::ABMidiEvent(cc40 | 64u));
  trigger.setValue(0.8f);
  runBlock();
  EXPECT_FLOAT_EQ(event->value(), 64.0f / 127.0f);
  EXPECT_FLOAT_EQ(gain.modulationOffset(), 64.0f / 127.0f * 0.5f) << "controller 40 through its logical event";
  EXPECT_FLOAT_EQ(bass.modulationOffset(), -0.4f) << "the analyser's trigger";

  // The macros switched off (their power switch), and the analyser
  // suspended: nothing from either.
  macros->audio()->powerParameter()->setValue(false);
  analyser->suspend();
  runBlock();
  EXPECT_EQ(gain.modulationOffset(), 0.0f);
  EXPECT_EQ(bass.modulationOffset(), 0.0f);
  macros->audio()->powerParameter()->setValue(true);
  analyser->resume();
  runBlock();
  EXPECT_FLOAT_EQ(gain.modulationOffset(), 64.0f / 127.0f * 0.5f);
  EXPECT_FLOAT_EQ(bass.modulationOffset(), -0.4f);
}

// The audio thread's pass: every new value reaches its component's live
// copy within the pass, also when one component takes several.
TEST_F(ModulationTest, ThePassHandsEveryTargetsValueToItsComponentInTheSamePeriod) {
  ASSERT_TRUE(modulation().addConnection(out(lfo), knob(amp, "Gain"), 0, 0.5f));
  ASSERT_TRUE(modulation().addConnection(out(lfo2), knob(amp, "Bass"), 0, -0.5f));
  for (float value : {0.6f, -0.2f}) {
    out(lfo).setValue(value);
    out(lfo2).setValue(value);
    {
      VL::AB::AudioContextScope scope;
      modulation().applyModulation();
    }
    const auto* live = static_cast<const PlainDsp*>(amp->audio()->liveDsp());
    ASSERT_NE(live, nullptr);
    EXPECT_NEAR(live->gain, 0.5f + 0.5f * value, 1e-6f) << value;
    EXPECT_NEAR(live->bass, 0.5f - 0.5f * value, 1e-6f) << value;
    EXPECT_FALSE(amp->audio()->handOffPending()) << "nothing left for the next callback";
  }
}

TEST_F(ModulationTest, AmountsSnapAndSlotsBoundWhatASourceFeeds) {
  const char* knobs[] = {"Gain", "Bass", "Mid", "Treble", "Presence"};
  struct Case {
    float amount;
    float stored;
  };
  const Case cases[] = {{0.000005f, 0.0f}, {-0.00001f, 0.0f}, {0.00002f, 0.00002f}, {-0.75f, -0.75f}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(modulation().addConnection(out(lfo), knob(amp, knobs[i]), i, cases[i].amount));
    float amount = 1.0f;
    ASSERT_TRUE(modulation().connectionAmount(out(lfo), knob(amp, knobs[i]), amount));
    EXPECT_EQ(amount, cases[i].stored) << cases[i].amount;
    EXPECT_EQ(modulation().modulationAmount(out(lfo), knob(amp, knobs[i])), cases[i].stored);
  }
  // A taken slot, or a fifth target, changes nothing.
  EXPECT_FALSE(modulation().addConnection(out(lfo), knob(amp, "Presence"), 1, 0.5f));
  EXPECT_FALSE(modulation().addConnection(out(lfo), knob(amp, "Presence"), -1, 0.5f));
  EXPECT_FALSE(knob(amp, "Presence").isModulated());
  EXPECT_EQ(modulation().connectionCount(), 4u);
  float amount = 1.0f;
  EXPECT_FALSE(modulation().connectionAmount(out(lfo2), knob(amp, "Gain"), amount));
  EXPECT_EQ(amount, 0.0f);

  // While an edit holds the amounts, the displays read 0.
  std::thread editor([&] {
    std::lock_guard<std::recursive_mutex> hold(modulation().amountMutex());
    EXPECT_EQ(modulation().modulationAmount(out(lfo), knob(amp, "Treble")), -0.75f) << "the holder itself reads";
    std::thread reader(
        [&] { EXPECT_EQ(modulation().modulationAmount(out(lfo), knob(amp, "Treble")), 0.0f) << "busy"; });
    reader.join();
  });
  editor.join();

  // Clearing the connections waits for a reader that holds the amounts.
  std::atomic<bool> cleared{false};
  std::thread display([&] {
    std::unique_lock<std::recursive_mutex> hold(modulation().amountMutex());
    std::thread clearer([&] {
      modulation().clearConnections();
      cleared = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(cleared.load());
    EXPECT_EQ(modulation().modulationAmount(out(lfo), knob(amp, "Treble")), -0.75f);
    hold.unlock();
    clearer.join();
  });
  display.join();
  EXPECT_TRUE(cleared.load());
  EXPECT_EQ(modulation().connectionCount(), 0u);
}

TEST_F(ModulationTest, ThePassIsSkippedWhileAnEditHoldsTheConnections) {
  ParameterBase& gain = knob(amp, "Gain");
  ASSERT_TRUE(modulation().addConnection(out(lfo), gain, 0, 1.0f));
  out(lfo).setValue(0.3f);
  runBlock();
  ASSERT_FLOAT_EQ(gain.modulationOffset(), 0.3f);
  out(lfo).setValue(0.6f);
  {
    ModulationDatabase::EditLock edit(modulation());
    const uint64_t skipped = modulation().skippedPasses();
    runBlock();
    EXPECT_FLOAT_EQ(gain.modulationOffset(), 0.3f) << "the target keeps its offset";
    EXPECT_EQ(modulation().skippedPasses(), skipped + 1);
    // Another thread's amount drag is skipped too, not waited for.
    std::thread drag([&] { EXPECT_FALSE(modulation().setModulationAmount(out(lfo), gain, 0.1f)); });
    drag.join();
  }
  runBlock();
  EXPECT_FLOAT_EQ(gain.modulationOffset(), 0.6f);
}

TEST_F(ModulationTest, UndoRemovesAndRedoRestoresConnectionsWithTheirAmounts) {
  ParameterBase& gain = knob(amp, "Gain");
  ASSERT_TRUE(modulation().setConnection(out(lfo), gain, 1, 0.5f));
  EXPECT_EQ(undo().undoName(), "Set Modulation Connection");
  EXPECT_TRUE(modulation().takeModulationChanged());
  // Repeated changes of one connection (a drag) merge into that step.
  ASSERT_TRUE(modulation().setConnection(out(lfo), gain, 1, -0.5f));
  float amount = 0.0f;
  ASSERT_TRUE(modulation().connectionAmount(out(lfo), gain, amount));
  EXPECT_EQ(amount, -0.5f);
  ASSERT_TRUE(stepBack());
  EXPECT_FALSE(modulation().connectionAmount(out(lfo), gain, amount));
  EXPECT_FALSE(gain.isModulated());
  EXPECT_FALSE(undo().canUndo());
  ASSERT_TRUE(stepForward());
  ASSERT_TRUE(modulation().connectionAmount(out(lfo), gain, amount));
  EXPECT_EQ(amount, -0.5f);
  EXPECT_EQ(out(lfo).indexOf(&gain), 1);

  // A change of another connection is a step of its own.
  ASSERT_TRUE(modulation().setConnection(env(lfo), gain, 0, 0.75f));
  ASSERT_TRUE(stepBack());
  EXPECT_FALSE(modulation().connectionAmount(env(lfo), gain, amount));
  EXPECT_TRUE(modulation().connectionAmount(out(lfo), gain, amount));

  // Removing the modulator takes its connections along in the same step;
  // undoing it brings both back.
  ASSERT_TRUE(modulation().setConnection(env(lfo), knob(amp, "Bass"), 0, 0.25f));
  ASSERT_TRUE(modulation().setConnectionEnabled(env(lfo), knob(amp, "Bass"), false));
  rack().removeComponent(lfo, false);
  EXPECT_EQ(modulation().connectionCount(), 0u);
  EXPECT_FALSE(gain.isModulated());
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(modulation().connectionCount(), 2u);
  ASSERT_TRUE(modulation().connectionAmount(env(lfo), knob(amp, "Bass"), amount));
  EXPECT_EQ(amount, 0.25f);
  EXPECT_FALSE(env(lfo).targetEnabledFor(&knob(amp, "Bass"))) << "the switch comes back too";
  EXPECT_TRUE(gain.isModulated());

  // Removing a target's connections is one step.
  modulation().removeTargetConnections(gain);
  EXPECT_EQ(undo().undoName(), "Remove Connections to Modulation Target");
  EXPECT_FALSE(gain.isModulated());
  ASSERT_TRUE(stepBack());
  EXPECT_TRUE(gain.isModulated());
}

TEST_F(ModulationTest, TheAudioThreadNeverWritesATargetAfterItsConnectionWasErased) {
  ParameterBase& gain = knob(amp, "Gain");
  ParameterBase& bass = knob(amp, "Bass");
  ASSERT_TRUE(modulation().addConnection(out(lfo2), bass, 0, 1.0f));
  out(lfo).setValue(0.7f);
  out(lfo2).setValue(0.2f);
  std::atomic<bool> stop{false};
  std::atomic<int64_t> passes{0};
  std::atomic<uint64_t> allocations{0};
  std::thread audio([&] {
    VL::AB::AudioContextScope scope;
    ampora::test::AllocationCounter::arm();
    while (!stop.load()) {
      modulation().applyModulation();
      passes.fetch_add(1);
    }
    ampora::test::AllocationCounter::disarm();
    allocations.store(ampora::test::AllocationCounter::allocations());
  });
  int violations = 0;
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(modulation().addConnection(out(lfo), gain, 0, 1.0f));
    ASSERT_TRUE(modulation().eraseConnection(out(lfo), gain));
    const int64_t seen = passes.load();
    while (passes.load() < seen + 3) std::this_thread::yield();
    if (gain.modulationOffset() != 0.0f) ++violations;
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(violations, 0);
  EXPECT_FLOAT_EQ(bass.modulationOffset(), 0.2f);
  EXPECT_EQ(allocations.load(), 0u);
}

// The audio thread switches a modulator off and on as host automation does
// (its power switch written on the audio thread reaches the component
// through the hand-off, and switching off resets what its sources
// modulate) while the user interface connects and disconnects that source:
// no data race (run under ThreadSanitizer), no allocation on the audio
// thread, and the targets end unmodulated.
TEST_F(ModulationTest, AModulatorSwitchedOnTheAudioThreadWhileItsSourceIsConnected) {
  Component* switched = append(kSwitchedLfoType);
  runBlock();
  ParameterBase* power = switched->audio()->powerParameter();
  ASSERT_NE(power, nullptr);
  ParameterBase& gain = knob(amp, "Gain");
  ParameterBase& bass = knob(amp, "Bass");
  out(switched).setValue(0.6f);
  // Switched off by the editing side, the modulator's targets lose their
  // offsets at once, before the next pass.
  ASSERT_TRUE(modulation().addConnection(out(switched), gain, 0, 1.0f));
  runBlock();
  ASSERT_FLOAT_EQ(gain.modulationOffset(), 0.6f);
  switched->audio()->switchOff(false);
  EXPECT_EQ(gain.modulationOffset(), 0.0f);
  ASSERT_TRUE(modulation().eraseConnection(out(switched), gain));

  std::atomic<bool> stop{false};
  std::atomic<int64_t> passes{0};
  std::atomic<uint64_t> allocations{0};
  std::thread audio([&] {
    VL::AB::AudioContextScope scope;
    // The first switch of each kind builds what the host automation path
    // keeps (its value texts, the notifier's first report).
    power->setValue(false);
    power->setValue(true);
    ampora::test::AllocationCounter::arm();
    for (bool on = false; !stop.load(); on = !on) {
      power->setValue(on);
      modulation().applyModulation();
      passes.fetch_add(1);
    }
    ampora::test::AllocationCounter::disarm();
    allocations.store(ampora::test::AllocationCounter::allocations());
  });
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(modulation().addConnection(out(switched), gain, 0, 1.0f));
    ASSERT_TRUE(modulation().addConnection(out(switched), bass, 1, 0.5f));
    const int64_t seen = passes.load();
    while (passes.load() < seen + 2) std::this_thread::yield();
    ASSERT_TRUE(modulation().eraseConnection(out(switched), gain));
    ASSERT_TRUE(modulation().eraseConnection(out(switched), bass));
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(gain.modulationOffset(), 0.0f);
  EXPECT_EQ(bass.modulationOffset(), 0.0f);
  EXPECT_EQ(allocations.load(), 0u);
}

TEST_F(ModulationTest, TheDocumentKeepsConnectionsAndReadsOlderForms) {
  ParameterBase& gain = knob(amp, "Gain");
  ParameterBase& bass = knob(amp, "Bass");
  ASSERT_TRUE(modulation().addConnection(out(lfo), gain, 0, 0.5f));
  ASSERT_TRUE(modulation().addConnection(out(lfo), bass, 2, -0.25f));
  ASSERT_TRUE(modulation().setConnectionEnabled(out(lfo), bass, false));
  Document d = written();
  XmlNode element = d.rootElement();
  ASSERT_TRUE(element.firstChildElement());
  EXPECT_EQ(element.getAttributeText("num-matrix-rows").str(), "2");
  EXPECT_EQ(element.getAttributeText("num-connections").str(), "2");
  const std::string text = d.toString();

  modulation().removeAllConnections();
  EXPECT_EQ(modulation().connectionCount(), 0u);
  ASSERT_TRUE(modulation().readXml(d.rootElement(), false));
  float amount = 0.0f;
  ASSERT_TRUE(modulation().connectionAmount(out(lfo), bass, amount));
  EXPECT_EQ(amount, -0.25f);
  EXPECT_EQ(out(lfo).indexOf(&bass), 2);
  EXPECT_FALSE(out(lfo).targetEnabledFor(&bass));
  EXPECT_EQ(written().toString(), text) << "written again the same";

  // Connection elements of other forms, each read into an empty database.
  const std::string amp1 = "target-id=\"906001\" target-number=\"1\" target-name=\"Mid\"";
  struct Case {
    const char* what;
    std::string connection;
    Component* source;
    float amount;  // NaN: no connection
    const char* undoName;
  };
  const float none = std::nanf("");
  const Case cases[] = {
      {"numbers of older documents", "source-id=\"906000\" source-number=\"2\" source-name=\"Env\" " + amp1, lfo2, 0.5f,
       "Set Modulation Connection"},
      {"uuids", "source-uuid=\"" + uuidText(lfo) + "\" source-name=\"Out\" " + amp1 + " amount=\"0.000000\"", lfo, 0.0f,
       "Remove Modulation Connection"},
      {"a uuid of more than 16 bytes", "source-uuid=\"AAAAAAAAAAAAAAAAAAAAAAAAAAAA\" source-name=\"Out\" " + amp1, lfo,
       none, ""},
      {"a missing component", "source-id=\"906000\" source-number=\"3\" source-name=\"Out\" " + amp1, lfo, none, ""},
      {"an unknown source", "source-id=\"906000\" source-number=\"1\" source-name=\"Sine\" " + amp1, lfo, none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modulation().removeAllConnections();
    undo().clear();
    const Document doc = parsed(
        "<realtimecontroldb><modulationdb num-connections=\"1\" num-matrix-rows=\"9\"><modulation-connections "
        "num-connections=\"5\"><modulation-connection " +
        c.connection + "/></modulation-connections></modulationdb></realtimecontroldb>");
    ASSERT_TRUE(modulation().readXml(doc.rootElement(), true));
    const bool connected = modulation().connectionAmount(out(c.source), knob(amp, "Mid"), amount) ||
                           modulation().connectionAmount(env(c.source), knob(amp, "Mid"), amount);
    EXPECT_EQ(connected, !std::isnan(c.amount));
    if (connected) {
      EXPECT_EQ(amount, c.amount);
    }
    EXPECT_EQ(undo().undoName(), c.undoName);
  }

  // Without either count nothing is read.
  modulation().removeAllConnections();
  for (const char* attributes : {"num-connections=\"1\"", "num-matrix-rows=\"1\""}) {
    const Document doc = parsed(std::string("<modulationdb ") + attributes +
                                "><modulation-connections num-connections=\"1\"><modulation-connection "
                                "source-id=\"906000\" source-number=\"1\" source-name=\"Out\" " +
                                amp1 + "/></modulation-connections></modulationdb>");
    EXPECT_FALSE(modulation().readXml(doc.rootElement(), false));
  }
  EXPECT_EQ(modulation().connectionCount(), 0u);
}

TEST_F(ModulationTest, PastedConnectionsJoinTheCopiesAndSkipOnesWithoutUuids) {
  Component* copyLfo = append(kLfoType);
  Component* copyAmp = append(kTargetType);
  const std::string row =
      "<modulation-connection source-uuid=\"" + uuidText(lfo) + "\" source-name=\"Out\" target-name=\"Gain\"/>" +
      "<modulation-connection source-uuid=\"" + uuidText(lfo) + "\" source-name=\"Out\" target-uuid=\"" +
      uuidText(amp) + "\" target-name=\"Gain\" amount=\"0.250000\"/>" + "<modulation-connection source-uuid=\"" +
      uuidText(lfo2) + "\" source-name=\"Env\" target-uuid=\"" + uuidText(amp) + "\" target-name=\"Bass\"/>";
  Document doc = parsed(
      "<modulationdb num-connections=\"3\" num-matrix-rows=\"1\"><modulation-connections num-connections=\"3\">" + row +
      "</modulation-connections></modulationdb>");
  const std::map<ModulationDatabase::Uuid, ModulationDatabase::Uuid> copies = {{lfo->uuid(), copyLfo->uuid()},
                                                                               {amp->uuid(), copyAmp->uuid()}};
  VL::ORA::COMP::translateConnectionIds(doc.rootElement(), copies);
  ASSERT_TRUE(modulation().pasteXml(doc.rootElement()));
  float amount = 0.0f;
  ASSERT_TRUE(modulation().connectionAmount(out(copyLfo), knob(copyAmp, "Gain"), amount));
  EXPECT_EQ(amount, 0.25f);
  EXPECT_TRUE(modulation().connectionAmount(env(lfo2), knob(copyAmp, "Bass"), amount))
      << "a component that was not copied joins the copy";
  EXPECT_FALSE(knob(amp, "Gain").isModulated());
  EXPECT_EQ(modulation().connectionCount(), 2u);
}

TEST_F(ModulationTest, TheRacksClipboardCarriesConnectionsOfTheCopiedComponents) {
  ASSERT_TRUE(modulation().addConnection(out(lfo), knob(amp, "Gain"), 0, 0.5f));
  ASSERT_TRUE(modulation().addConnection(env(lfo2), knob(amp, "Bass"), 1, -0.25f));
  EXPECT_EQ(rack().modulationClipboard(), &modulation());
  // The modulator and its target together: the pasted connection joins the
  // two copies; the connection from the modulator that was not copied
  // reaches the copied target from the same modulator.
  rack().select(lfo, false, false);
  rack().select(amp, true, false);
  const std::vector<uint8_t> payload = rack().copyComponents();
  ASSERT_EQ(rack().pastePayload(payload), 2);
  Component* copyLfo = nullptr;
  Component* copyAmp = nullptr;
  for (Component* c : rack().components()) {
    if (c->isFix() || c == lfo || c == lfo2 || c == amp) continue;
    (c->typeId() == kLfoType ? copyLfo : copyAmp) = c;
  }
  ASSERT_NE(copyLfo, nullptr);
  ASSERT_NE(copyAmp, nullptr);
  float amount = 0.0f;
  ASSERT_TRUE(modulation().connectionAmount(out(copyLfo), knob(copyAmp, "Gain"), amount));
  EXPECT_EQ(amount, 0.5f);
  ASSERT_TRUE(modulation().connectionAmount(env(lfo2), knob(copyAmp, "Bass"), amount));
  EXPECT_EQ(amount, -0.25f);
  EXPECT_EQ(modulation().connectionCount(), 4u);
  // Undoing the paste takes the connections with the copies.
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(modulation().connectionCount(), 2u);

  // A cut removes the connections of what it took, as part of its step.
  rack().select(amp, false, false);
  rack().cutComponents();
  EXPECT_EQ(modulation().connectionCount(), 0u);
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(modulation().connectionCount(), 2u);
}
