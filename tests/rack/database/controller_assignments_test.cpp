// Controllers and their assignments: the rules of binding and assigning,
// how a controller value reaches parameters, host gestures, learning with
// undo, the editor's messages, the controller file, the state documents,
// the older binary state, and the audio thread's view while the user
// interface edits.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/core/thread_helpers.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/controller_events.h"
#include "rack/component/parameter.h"
#include "rack/database/components_database.h"
#include "rack/database/controller_assignments.h"
#include "rack/database/controller_commands.h"
#include "rack/database/database.h"
#include "rack/database/event_database.h"
#include "rack/database/parameter_change_notifier.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "support/alloc_counter.h"
#include "support/quiet_rack_owner.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using VL::GP::Document;
using VL::GP::XmlNode;
using VL::ORA::AUDIO::ABMidiEvent;
using VL::ORA::AUDIO::makeEventCode;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::DB::AbstractEventDatabase;
using VL::ORA::DB::BindingCheck;
using VL::ORA::DB::ControlAssignment;
using VL::ORA::DB::MacroControl;
using VL::ORA::DB::MacroControlDatabase;

constexpr uint32_t kAmpType = 906000;
constexpr uint32_t kDelayType = 906001;
constexpr uint32_t kTunerType = 4000;

// A MIDI control change and its code.
uint32_t ccWord(int cc, int value) { return (0xB0u << 16) | (uint32_t(cc) << 8) | uint32_t(value); }
int32_t ccCode(int cc) { return int32_t(ABMidiEvent(ccWord(cc, 0)).code()); }
int32_t footCode(uint8_t index) { return int32_t(makeEventCode(VL::ORA::AUDIO::kSourceStompdeck3, index, 0, 0)); }

// What parameters tell the host: counted with atomics (the audio thread
// reports too).
class GestureRecorder : public VL::ORA::DB::ParameterChangeNotifier {
 public:
  void parameterChanged(ParameterBase&) override { changes.fetch_add(1); }
  bool beginGesture(ParameterBase& parameter) override {
    if (parameter.isBinary()) return false;
    begins.fetch_add(1);
    return true;
  }
  void endGesture(ParameterBase& parameter) override {
    if (!parameter.isBinary()) ends.fetch_add(1);
  }
  std::atomic<int> changes{0}, begins{0}, ends{0};
};

// The rack-preset browser's stand-in: the steps it was asked for.
class RecordingBrowser : public VL::ORA::DB::ControllerBrowser {
 public:
  void loadPreset(int32_t index, const std::string& url) override {
    calls.push_back("load " + std::to_string(index) + " " + url);
  }
  void stepPreset(int32_t step) override { calls.push_back("preset " + std::to_string(step)); }
  void selectTagSet(const std::array<std::string, 4>& tags, int32_t levels) override {
    calls.push_back("tags " + tags[0] + "/" + tags[1] + " " + std::to_string(levels));
  }
  void stepTagSet(int32_t step) override { calls.push_back("tag set " + std::to_string(step)); }
  std::vector<std::string> calls;
};

// The document's owner, with or without a browser.
class BrowserOwner : public ampora_test::QuietRackOwner {
 public:
  VL::ORA::DB::ControllerBrowser* controllerBrowser() const override { return browser; }
  VL::ORA::DB::ControllerBrowser* browser = nullptr;
};

struct Knob {
  const char* name;
  const char* id;
  uint32_t flags;
};

class StandInAudio : public VL::ORA::COMP::ComponentAudioBase {
 public:
  explicit StandInAudio(std::vector<Knob> knobs) : knobs_(std::move(knobs)) {}
  void initialize() override {
    for (const Knob& k : knobs_)
      VL::ORA::COMP::createFloatParameter(*this, nullptr, k.name, k.id, nullptr, true, false)->addFlags(k.flags);
    addModulationSource(envelope, "Env", "e");
  }
  VL::ORA::COMP::ModulationSource envelope;

 private:
  std::vector<Knob> knobs_;
};

class StandIn : public Component {
 public:
  StandIn(uint32_t type, std::string name, bool fixed, std::vector<Knob> knobs)
      : type_(type), name_(std::move(name)), fixed_(fixed), knobs_(std::move(knobs)) {}
  uint32_t typeId() const override { return type_; }
  std::string typeName() const override { return name_; }
  bool isFix() const override { return fixed_; }
  bool hasOnOffSwitch() const override { return false; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<StandInAudio>(knobs_);
  }

 private:
  uint32_t type_;
  std::string name_;
  bool fixed_;
  std::vector<Knob> knobs_;
};

struct TypeDefinition {
  uint32_t type;
  const char* name;
  bool fixed;
  std::vector<Knob> knobs;
};

std::vector<TypeDefinition> types() {
  using P = ParameterBase;
  return {{kAmpType,
           "Amp",
           false,
           {{"Gain", "G", 0},
            {"Boost", "B", P::kBinary},
            {"Gate", "T", P::kBinary | P::kMomentary},
            {"Bass", "Bs", 0},
            {"Mid", "Md", 0},
            {"Treble", "Tr", 0},
            {"Presence", "Pr", 0},
            {"Level", "L", 0},
            {"Depth", "Dp", 0}}},
          {kDelayType, "Delay", false, {{"Time", "D", 0}}},
          {kTunerType, "Tuner", true, {{"Tuner 1", "T1", 0}}}};
}

class ControllerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    for (const TypeDefinition& t : types())
      VL::ORA::DB::registerComponentType(
          {t.type, "Test", t.name, [t] { return std::make_unique<StandIn>(t.type, t.name, t.fixed, t.knobs); }});
  }
  static void TearDownTestSuite() {
    for (const TypeDefinition& t : types()) VL::ORA::DB::unregisterComponentType(t.type);
  }

  void SetUp() override {
    environment.set("XDG_DATA_HOME", (folder.path() / "data").string());
    db = std::make_unique<VL::ORA::DB::Database>();
    db->initialise();
    db->realTimeControlDatabase()->setParameterChangeNotifier(&recorder);
    rack().addFixedComponents();
    amp = append(kAmpType);
    delay = append(kDelayType);
    tuner = nullptr;
    for (Component* c : rack().components())
      if (c->typeId() == kTunerType) tuner = c;
    events().removeAllControls();
    undo().clear();
  }
  void TearDown() override { db.reset(); }

  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }
  AbstractEventDatabase& events() { return db->realTimeControlDatabase()->remoteControl().events(); }
  VL::PM::UndoBuffer& undo() { return *db->ownUndoBuffer(); }
  Component* append(uint32_t type) {
    Component* c = rack().appendComponent(db->componentsDatabase()->createComponent(type));
    rack().compile();
    return c;
  }
  static ParameterBase* param(Component* c, const char* id) {
    return c != nullptr && c->audio() != nullptr ? c->audio()->findParameter(id) : nullptr;
  }
  bool undoStep() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undo();
  }
  bool redoStep() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().redo();
  }
  void midi(int cc, int value) { db->realTimeControlDatabase()->processEvent(ABMidiEvent(ccWord(cc, value))); }

  ampora_test::TempFolder folder{"ampora-controllers"};
  ampora_test::ScopedEnvironment environment;
  GestureRecorder recorder;
  std::unique_ptr<VL::ORA::DB::Database> db;
  Component* amp = nullptr;
  Component* delay = nullptr;
  Component* tuner = nullptr;
};

}  // namespace

TEST_F(ControllerTest, BindingAndAssignmentRules) {
  MacroControlDatabase& d = events();
  MacroControl* cc7 = d.createControl(ccCode(7));
  ASSERT_NE(cc7, nullptr);
  EXPECT_EQ(cc7->name(), VL::ORA::AUDIO::controllerEventName(uint32_t(ccCode(7))));
  EXPECT_EQ(d.createControl(ccCode(7)), nullptr) << "a bound code";
  EXPECT_EQ(d.controls().size(), 1u) << "the refused one changed nothing";
  MacroControl* fresh = d.createControl(-1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->name(), "New Control");
  EXPECT_NE(d.createControl(-1), nullptr) << "-1 always succeeds";

  // Eight parameter assignments, the ninth refused; a duplicate target
  // refused; a preset step still fits an unlocked controller, a second one
  // does not.
  const char* ids[] = {"G", "B", "T", "Bs", "Md", "Tr", "Pr", "L"};
  for (const char* id : ids) EXPECT_NE(cc7->addParameterAssignment(param(amp, id)), nullptr) << id;
  EXPECT_EQ(cc7->addParameterAssignment(param(amp, "Dp")), nullptr) << "the ninth";
  EXPECT_EQ(fresh->addParameterAssignment(param(amp, "G")) != nullptr, true);
  EXPECT_EQ(fresh->addParameterAssignment(param(amp, "G")), nullptr) << "the same target twice";
  EXPECT_NE(d.addPresetNextAssignment(cc7->slot()), nullptr) << "an unlocked controller takes a preset step";
  EXPECT_EQ(d.addPresetPrevAssignment(cc7->slot()), nullptr) << "a second preset step";
  fresh->setLocked(true);
  EXPECT_EQ(fresh->addParameterAssignment(param(amp, "L")), nullptr) << "locked";

  // A deleted controller leaves its slot; the lowest free slot is reused.
  const int32_t freed = fresh->slot();
  ASSERT_TRUE(d.removeControl(fresh, true));
  EXPECT_FALSE(d.controlAt(freed)->used());
  EXPECT_EQ(d.createControl(ccCode(9))->slot(), freed);
}

TEST_F(ControllerTest, ValuesReachParametersByTheAssignmentRules) {
  using P = ParameterBase;
  struct Step {
    float value;
    bool binaryEvent;
    float expected;
  };
  struct Case {
    const char* what;
    const char* id;
    bool toggle;
    float low, high;  // the assignment's range (binary) or the remote range
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"continuous ends", "G", false, 0.0f, 1.0f, {{0.0f, false, 0.0f}, {1.0f, false, 1.0f}, {0.25f, false, 0.25f}}},
      {"inverted remote range", "G", false, 0.8f, 0.2f, {{0.0f, false, 0.8f}, {1.0f, false, 0.2f}}},
      {"binary threshold 0.5 is on",
       "B",
       false,
       0.0f,
       1.0f,
       {{0.5f, false, 1.0f}, {0.49f, false, 0.0f}, {0.5f, false, 1.0f}}},
      {"binary inverted threshold: on at 0.5 and below",
       "B",
       false,
       1.0f,
       0.0f,
       {{0.5f, false, 1.0f}, {0.6f, false, 0.0f}, {0.1f, false, 1.0f}}},
      {"momentary gate follows the press", "T", false, 0.0f, 1.0f, {{1.0f, true, 1.0f}, {0.0f, true, 0.0f}}},
      {"toggle press flips, release is not ignored",
       "B",
       true,
       0.0f,
       1.0f,
       {{1.0f, true, 1.0f}, {0.0f, true, 0.0f}, {1.0f, true, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events().removeAllControls();
    ParameterBase* p = param(amp, c.id);
    p->setRemoteRange(0.0f, 1.0f);
    p->setNormalizedValue(0.0f);
    MacroControl* control = events().createControl(ccCode(20));
    control->setToggleMode(c.toggle);
    ControlAssignment* a = events().assignParameter(control->slot(), p, c.low, c.high);
    ASSERT_NE(a, nullptr);
    if (!p->isBinary()) p->setRemoteRange(c.low, c.high);
    for (const Step& s : c.steps) {
      control->setValue(s.value, s.binaryEvent);
      EXPECT_NEAR(p->normalizedValue(), s.expected, 1e-6) << "value " << s.value;
    }
  }

  // The direct path does not write the same output again: a value the
  // user set in between stays.
  events().removeAllControls();
  ParameterBase* boost = param(amp, "B");
  MacroControl* control = events().createControl(ccCode(21));
  events().assignParameter(control->slot(), boost, 0.0f, 1.0f);
  control->setValue(0.9f, false);
  ASSERT_EQ(boost->normalizedValue(), 1.0f);
  boost->setNormalizedValue(0.0f);
  control->setValue(0.95f, false);
  EXPECT_EQ(boost->normalizedValue(), 0.0f);
  EXPECT_TRUE(boost->hasFlags(P::kBinary));
}

TEST_F(ControllerTest, TheHostGestureEndsTenTicksAfterTheLastMove) {
  MacroControl* control = events().createControl(ccCode(7));
  events().assignParameter(control->slot(), param(amp, "G"), 0.0f, 1.0f);
  MacroControl* other = events().createControl(ccCode(8));
  events().assignParameter(other->slot(), param(amp, "B"), 0.0f, 1.0f);
  recorder.begins = 0;
  recorder.ends = 0;
  midi(7, 10);
  midi(7, 20);
  EXPECT_EQ(recorder.begins.load(), 1) << "one gesture for the movement";
  for (int i = 0; i < 5; ++i) events().tick();
  midi(7, 30);
  for (int i = 0; i < 9; ++i) events().tick();
  EXPECT_EQ(recorder.ends.load(), 0) << "nine ticks after the last move";
  events().tick();
  EXPECT_EQ(recorder.ends.load(), 1) << "the tenth";
  EXPECT_EQ(recorder.begins.load(), 1);

  // A binary parameter opens no timed gesture.
  midi(8, 127);
  EXPECT_EQ(recorder.begins.load(), 1);
  EXPECT_EQ(control->assignments().front()->gestureCountdown(), 0);
  EXPECT_EQ(other->assignments().front()->gestureCountdown(), 0);

  // A switch ends the open gestures, but the host hears it from the next
  // tick, not from the audio thread's call.
  midi(7, 40);
  ASSERT_EQ(recorder.begins.load(), 2);
  midi(8, 0);
  EXPECT_EQ(recorder.ends.load(), 1) << "no gesture end from the audio thread";
  events().tick();
  EXPECT_EQ(recorder.ends.load(), 2) << "the next tick ends it";
  EXPECT_EQ(control->assignments().front()->gestureCountdown(), 0);
  for (int i = 0; i < 10; ++i) events().tick();
  EXPECT_EQ(recorder.ends.load(), 2) << "ended once";
}

// The controllers' timer keeps its own time whatever the rate of the
// caller that drives it: the host hears the end of a gesture at the
// caller's first call from 200 ms after the last move on, and a pause
// longer than that ends it at the next call.
TEST_F(ControllerTest, TheHostGestureEndsTwoHundredMillisecondsAfterTheLastMoveAtAnyCallingRate) {
  using std::chrono::milliseconds;
  MacroControl* control = events().createControl(ccCode(7));
  events().assignParameter(control->slot(), param(amp, "G"), 0.0f, 1.0f);
  struct Case {
    int32_t everyMs;
    int32_t endsAtMs;
  };
  const Case cases[] = {{40, 200}, {15, 210}, {100, 200}, {70, 210}, {1000, 1000}, {20, 200}};
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  int32_t clock = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a call every " << c.everyMs << " ms");
    events().runTimer(start + milliseconds(clock));
    recorder.ends = 0;
    midi(7, 10 + clock % 100);
    ASSERT_GT(control->assignments().front()->gestureCountdown(), 0);
    int32_t ended = -1;
    for (int32_t t = c.everyMs; t <= 2000 && ended < 0; t += c.everyMs) {
      events().runTimer(start + milliseconds(clock + t));
      if (recorder.ends.load() > 0) ended = t;
    }
    EXPECT_EQ(ended, c.endsAtMs);
    clock += 5000;
  }
}

// Preset and tag-set steps are the browser's: a press reaches it from the
// next tick of the controllers' timer (never from the audio thread). Without
// a browser a MIDI control is not made a step, and a step that a controller
// file or document brought tells the user at each press that it is not
// available.
TEST_F(ControllerTest, PresetAndTagSetStepsReachTheBrowserOrAreReportedNotAvailable) {
  AbstractEventDatabase& d = events();
  std::vector<std::string> messages;
  db->uiDatabase()->addMessageListener(
      40, [&messages](const std::string& text, const std::string& title) { messages.push_back(title + ": " + text); });
  auto notAvailable = [](const std::string& name) {
    return std::vector<std::string>{"Error: " + name + " is not available: there is no preset browser."};
  };
  BrowserOwner owner;
  RecordingBrowser browser;

  // No browser: the MIDI control keeps its target and no step is recorded.
  MacroControl* cc7 = d.createControl(ccCode(7));
  ASSERT_TRUE(d.assignToMidiControl(cc7->slot(), param(amp, "G"), 8));
  undo().clear();
  EXPECT_FALSE(d.assignToMidiControl(cc7->slot(), nullptr, ControlAssignment::kPresetNext));
  EXPECT_EQ(messages, notAvailable("Preset Next"));
  ASSERT_EQ(cc7->assignmentCount(), 1u);
  EXPECT_EQ(cc7->assignments().front()->target(), param(amp, "G"));
  const size_t controllers = d.controls().size();
  EXPECT_FALSE(d.addMidiControl(ccCode(8), nullptr, ControlAssignment::kPresetPrev));
  EXPECT_EQ(d.controls().size(), controllers) << "no controller made for it";
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(undo().undoCount(), 0u);
  // With one it becomes the step.
  owner.browser = &browser;
  db->setInstrument(&owner);
  EXPECT_TRUE(d.assignToMidiControl(cc7->slot(), nullptr, ControlAssignment::kPresetNext));
  ASSERT_EQ(cc7->assignmentCount(), 1u);
  EXPECT_EQ(cc7->assignments().front()->mode(), ControlAssignment::kPresetNext);
  db->setInstrument(nullptr);

  struct Case {
    int32_t mode;
    const char* name;
    const char* browserCall;
  };
  const Case cases[] = {{ControlAssignment::kPresetUrl, "Preset", "load 4 Factory/Clean"},
                        {ControlAssignment::kPresetNext, "Preset Next", "preset 1"},
                        {ControlAssignment::kPresetPrev, "Preset Prev", "preset -1"},
                        {ControlAssignment::kTagSet, "Tag Set", "tags Amp/Clean 2"},
                        {ControlAssignment::kTagSetNext, "Tag Set Next", "tag set 1"},
                        {ControlAssignment::kTagSetPrev, "Tag Set Prev", "tag set -1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.removeAllControls();
    MacroControl* cc9 = d.createControl(ccCode(9));
    ControlAssignment* step = d.addPresetNextAssignment(cc9->slot());
    ASSERT_NE(step, nullptr);
    step->setMode(c.mode);
    step->presetIndex = 4;
    step->presetUrl = "Factory/Clean";
    step->tagSet = {"Amp", "Clean", "", ""};
    step->tagLevels = 2;

    messages.clear();
    midi(9, 127);
    EXPECT_TRUE(messages.empty()) << "nothing from the audio thread's call";
    d.tick();
    EXPECT_EQ(messages, notAvailable(c.name));
    midi(9, 0);
    d.tick();
    EXPECT_EQ(messages.size(), 1u) << "a release is no press";

    owner.browser = &browser;
    db->setInstrument(&owner);
    browser.calls.clear();
    midi(9, 127);
    EXPECT_TRUE(browser.calls.empty());
    d.tick();
    EXPECT_EQ(browser.calls, std::vector<std::string>{c.browserCall});
    // A step taken out between the press and the tick is not run.
    midi(9, 127);
    d.removeAllControls();
    d.tick();
    EXPECT_EQ(browser.calls.size(), 1u);
    db->setInstrument(nullptr);
  }
  EXPECT_EQ(messages.size(), 1u);
  db->uiDatabase()->removeMessageListener(40);
}

TEST_F(ControllerTest, LearningMovesTheCodeAndUndoLeavesBothWithout) {
  AbstractEventDatabase& d = events();
  MacroControl* holder = d.createControl(ccCode(7));
  MacroControl* learner = d.createControl(-1);
  d.assignParameter(holder->slot(), param(amp, "G"), 0.0f, 1.0f);

  // The foot controller's own events never complete a learn; the cancel
  // key ends it and the controllers hear their events again.
  d.armLearn(learner);
  d.handleEvent(VL::ORA::AUDIO::Stompdeck3Event(3, 1.0f));
  d.tick();
  EXPECT_TRUE(d.learnArmed());
  param(amp, "G")->setNormalizedValue(0.0f);
  midi(7, 127);
  EXPECT_EQ(param(amp, "G")->normalizedValue(), 0.0f) << "no event reaches a controller while learning";
  struct Key : VL::ORA::AUDIO::Event {
    uint32_t code() const override { return makeEventCode(VL::ORA::AUDIO::kSourceComputerKey, 1, 0, 0); }
  } cancel;
  d.handleEvent(cancel);
  EXPECT_FALSE(d.learnArmed());
  midi(7, 127);
  EXPECT_EQ(param(amp, "G")->normalizedValue(), 1.0f) << "after a cancel the controller hears its code";

  d.armLearn(learner);
  midi(7, 64);
  d.tick();
  EXPECT_FALSE(d.learnArmed());
  EXPECT_EQ(learner->eventCode(), ccCode(7));
  EXPECT_EQ(holder->eventCode(), -1) << "the code moved";
  EXPECT_EQ(d.controlForCode(ccCode(7)), learner);
  ASSERT_TRUE(undoStep());
  EXPECT_EQ(learner->eventCode(), -1);
  EXPECT_EQ(holder->eventCode(), -1);
  EXPECT_EQ(d.controlForCode(ccCode(7)), nullptr);
}

TEST_F(ControllerTest, MessagesAndListsReadAsTheEditorShowsThem) {
  AbstractEventDatabase& d = events();
  ParameterBase* gain = param(amp, "G");
  const std::string cc7 = VL::ORA::AUDIO::controllerEventName(uint32_t(ccCode(7)));
  const std::string cc9 = VL::ORA::AUDIO::controllerEventName(uint32_t(ccCode(9)));
  EXPECT_EQ(d.checkMidiBinding(ccCode(7), gain), BindingCheck{}) << "nothing bound";
  ASSERT_TRUE(d.addMidiControl(ccCode(7), gain, 8));
  EXPECT_EQ(d.checkMidiBinding(ccCode(7), param(amp, "L")),
            (BindingCheck{2, cc7 + " already assigned to Amp / Gain.\nChange assignment?"}));
  EXPECT_EQ(d.checkMidiBinding(ccCode(9), gain),
            (BindingCheck{2, cc7 + " is already assigned to this parameter.\nChange assignment?"}));

  // Binding a second control to the parameter takes it from the first, in
  // one undo step.
  undo().clear();
  ASSERT_TRUE(d.addMidiControl(ccCode(9), gain, 8));
  EXPECT_EQ(d.controlForCode(ccCode(7))->assignmentCount(), 0u);
  EXPECT_EQ(d.controlForCode(ccCode(9))->assignmentCount(), 1u);
  EXPECT_EQ(undo().undoCount(), 1u);
  ASSERT_TRUE(undoStep());
  EXPECT_EQ(d.controlForCode(ccCode(7))->assignmentCount(), 1u) << "one undo restores both";
  EXPECT_EQ(d.controlForCode(ccCode(9)), nullptr);

  // Global entries (a MIDI control of a fixed component) come last.
  EXPECT_FALSE(d.hasGlobalMidiControl());
  ASSERT_TRUE(d.addMidiControl(ccCode(11), param(tuner, "T1"), 8));
  EXPECT_TRUE(d.hasGlobalMidiControl());
  EXPECT_TRUE(d.hasUserMidiAssignments()) << "the control of the amplifier's gain";
  ASSERT_TRUE(d.addMidiControl(ccCode(12), param(delay, "D"), 8));
  const std::vector<std::string> list = d.listMidiAssignments();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.back(), "Global: Tuner / Tuner 1 MIDI: " + VL::ORA::AUDIO::controllerEventName(uint32_t(ccCode(11))));
  EXPECT_LT(list[0], list[1]);
  EXPECT_EQ(d.midiControlTextForMode(2), "");
  // A preset step needs the browser.
  RecordingBrowser browser;
  BrowserOwner owner;
  owner.browser = &browser;
  db->setInstrument(&owner);
  ASSERT_TRUE(d.addMidiControl(ccCode(13), nullptr, 2));
  db->setInstrument(nullptr);
  EXPECT_EQ(d.midiControlTextForMode(2), "MIDI: " + VL::ORA::AUDIO::controllerEventName(uint32_t(ccCode(13))));
  (void)cc9;

  // Macro slots.
  MacroControl* macro = d.createControl(-1);
  d.renameController(macro->slot(), "Drive", true);
  EXPECT_EQ(d.checkMacroAssignment(macro->slot(), param(amp, "Bs")), BindingCheck{});
  ASSERT_TRUE(d.addAssignment(macro->slot(), param(amp, "Bs"), nullptr, 0.0f, 1.0f, false));
  EXPECT_EQ(d.checkMacroAssignment(macro->slot(), param(amp, "Bs")),
            (BindingCheck{1, "This parameter is already assigned to Drive."}));
  MacroControl* second = d.createControl(-1);
  EXPECT_EQ(d.checkMacroAssignment(second->slot(), param(amp, "Bs")),
            (BindingCheck{2, "This parameter is already assigned to Drive.\nAssign anyway?"}));

  // Clearing: the controllers that are not MIDI controls take their
  // default names and become toggles.
  d.setHoldMode(macro, true);
  d.clearAllAssignments();
  EXPECT_EQ(macro->name(), "Control " + std::to_string(macro->slot() + 1));
  EXPECT_TRUE(macro->toggleMode());
  EXPECT_EQ(macro->assignmentCount(), 0u);
  EXPECT_EQ(macro->displayName(), macro->name());
}

TEST_F(ControllerTest, TheControllerFileGivesTheGlobalControlsOrTheDefaults) {
  AbstractEventDatabase& d = events();
  const fs::path file = folder.path() / "Controller Assignments.shm";
  auto expectDefaults = [&](const char* what) {
    SCOPED_TRACE(what);
    const std::vector<MacroControl*> list = d.controls();
    ASSERT_EQ(list.size(), 12u);
    const uint8_t order[] = {11, 8, 4, 5, 6, 7, 0, 1, 2, 3, 9, 10};
    for (size_t i = 0; i < 12; ++i) {
      EXPECT_EQ(list[i]->eventCode(), footCode(order[i]));
      EXPECT_EQ(list[i]->toggleMode(), order[i] <= 8) << "switches toggle, pedals do not";
    }
    EXPECT_EQ(list[0]->name(), "XK Pedal");
  };
  EXPECT_FALSE(d.loadControllerFile(file));
  expectDefaults("no file");
  for (const std::string& bytes :
       {std::string("\xFF\xFF\xFF\xFF", 4) + "partial", std::string("\x0D\x00\x00\x00", 4), std::string()}) {
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_FALSE(d.loadControllerFile(file));
    expectDefaults("interrupted, unknown or empty");
  }

  // The older binary list: a preset step is kept, a parameter assignment
  // of an unlocked controller is dropped; a count no file can hold gives
  // the defaults.
  auto binaryFile = [&](int32_t count) {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 1024, 1024);
    stream.writeUInt32(11);
    stream.writeInt32(count);
    {
      VL::ORA::DB::ChunkBlockWrite controller(stream, 2);
      controller.writeInt32(3);
      controller.writeInt32(ccCode(30));
      controller.writeString("Old");
      controller.writeUInt8(0);
      controller.writeUInt8(1);
      controller.writeInt32(2);
      for (int32_t mode : {0, 2}) {
        VL::ORA::DB::ChunkBlockWrite assignment(stream, 3);
        assignment.writeInt32(mode);
        assignment.writeInt32(1);
        assignment.writeString("G");
        assignment.writeInt32(int32_t(kAmpType));
        assignment.writeString("");
        assignment.writeString("Amp");
        assignment.writeString("Gain");
        assignment.writeUInt8(1);
        assignment.finish();
      }
      controller.finish();
    }
    const std::vector<uint8_t> bytes = stream.writtenBytes();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  };
  binaryFile(1);
  d.removeAllControls();  // as at the start
  ASSERT_TRUE(d.loadControllerFile(file));
  ASSERT_EQ(d.controls().size(), 1u);
  MacroControl* old = d.controls().front();
  EXPECT_EQ(old->name(), "Old");
  EXPECT_EQ(old->slot(), 3);
  EXPECT_TRUE(old->toggleMode());
  ASSERT_EQ(old->assignmentCount(), 1u);
  EXPECT_EQ(old->assignments().front()->mode(), ControlAssignment::kPresetNext);
  binaryFile(-5);
  EXPECT_FALSE(d.loadControllerFile(file));
  expectDefaults("a negative count");

  // A save replaces the file whole and reads back.
  d.removeAllControls();
  MacroControl* c = d.createControl(ccCode(7));
  d.assignParameter(c->slot(), param(tuner, "T1"), 0.0f, 1.0f);
  d.addPresetNextAssignment(d.createControl(ccCode(8))->slot());
  ASSERT_TRUE(d.saveControllerFile(file));
  for (const auto& entry : fs::directory_iterator(folder.path()))
    EXPECT_TRUE(entry.path() == file || fs::is_directory(entry.path())) << "left over: " << entry.path();
  d.loadDefaultGlobalControls();
  ASSERT_TRUE(d.loadControllerFile(file));
  ASSERT_EQ(d.controls().size(), 2u);
  MacroControl* back = d.controlForCode(ccCode(7));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->assignmentCount(), 1u);
  EXPECT_EQ(back->assignments().front()->target(), param(tuner, "T1")) << "resolved by type and number";
  EXPECT_EQ(d.controlForCode(ccCode(8))->assignments().front()->mode(), ControlAssignment::kPresetNext);
}

TEST_F(ControllerTest, TheStateDocumentKeepsControllersConnectionsAndSnapshots) {
  AbstractEventDatabase& d = events();
  Component* secondDelay = append(kDelayType);
  MacroControl* c = d.createControl(-1);
  d.renameController(c->slot(), "Echo", true);
  d.assignParameter(c->slot(), param(secondDelay, "D"), 0.0f, 1.0f);
  VL::ORA::DB::Snapshot snapshot;
  snapshot.name = "Lead";
  snapshot.components[amp->uuid()]["G"] = 0.75f;
  d.snapshots()[uint32_t(footCode(4))] = snapshot;
  VL::ORA::DB::Snapshot gone;
  gone.components[VL::ORA::COMP::newUuid()]["G"] = 0.5f;
  d.snapshots()[uint32_t(footCode(5))] = gone;

  Document document;
  ASSERT_TRUE(document.create("root"));
  XmlNode root = document.rootElement();
  db->realTimeControlDatabase()->writeXml(root);
  const std::string text = document.toString();
  EXPECT_NE(text.find("target-number=\"2\""), std::string::npos) << "the second delay";
  EXPECT_NE(text.find("num-snapshots=\"1\""), std::string::npos)
      << "a snapshot of components that are gone is not written";
  EXPECT_EQ(d.snapshots().size(), 2u) << "the write changes nothing";
  db->uiTick();
  EXPECT_EQ(d.snapshots().size(), 1u) << "the user-interface thread drops it after the write";

  d.removeAllControls();
  d.snapshots().clear();
  db->realTimeControlDatabase()->readXml(root);
  ASSERT_EQ(d.controls().size(), 1u);
  MacroControl* back = d.controls().front();
  EXPECT_EQ(back->name(), "Echo");
  ASSERT_EQ(back->assignmentCount(), 1u);
  EXPECT_EQ(back->assignments().front()->target(), param(secondDelay, "D"));
  ASSERT_EQ(d.snapshots().count(uint32_t(footCode(4))), 1u);
  EXPECT_EQ(d.snapshots()[uint32_t(footCode(4))].name, "Lead");
  EXPECT_FLOAT_EQ(d.snapshots()[uint32_t(footCode(4))].components[amp->uuid()]["G"], 0.75f);

  // Connections of documents before major version 6 are not loaded;
  // counts larger than the children read what is there.
  const std::string older =
      "<aq-instrument-chunk major-version=\"5\"><realtimecontroldb><remotecontroldb>"
      "<component-event-listeners><connection-data><target controller-slot-id=\"0\" target-number=\"1\" "
      "target-name=\"D\" component-id=\"" +
      std::to_string(kDelayType) +
      "\"/></connection-data></component-event-listeners><snapshots><snapshots num-snapshots=\"9\">"
      "<snapshot event-bytes=\"AQIDBA==\"><snapshot-data name=\"A\" num-components=\"5\"/></snapshot>"
      "</snapshots></snapshots></remotecontroldb></realtimecontroldb></aq-instrument-chunk>";
  Document oldDocument;
  ASSERT_TRUE(oldDocument.readFromString(older));
  for (MacroControl* m : d.controls())
    for (ControlAssignment* a : m->assignments())
      if (m->removeAssignment(a)) delete a;  // taken out without undo: freed here
  XmlNode oldRoot = oldDocument.rootElement();
  XmlNode realTime = oldRoot;
  ASSERT_TRUE(realTime.firstChildElement());
  db->realTimeControlDatabase()->remoteControl().readXml(realTime);
  EXPECT_EQ(back->assignmentCount(), 0u) << "major version 5";
  ASSERT_EQ(d.snapshots().size(), 1u);
  EXPECT_EQ(d.snapshots().begin()->first, 0x04030201u);
}

TEST_F(ControllerTest, TheControllerConfigurationKeepsFixedTargetsUnlessAskedForAll) {
  AbstractEventDatabase& d = events();
  const std::string config =
      "<root><controllerdatabase-config num-controller=\"1\">"
      "<controller slot-id=\"2\" realevent-id=\"4294967295\" name=\"Mix\" lock=\"1\" toggle=\"1\">"
      "<parameter mode=\"0\" target-number=\"1\" target-name=\"G\" target-id=\"" +
      std::to_string(kAmpType) +
      "\"/>"
      "<parameter mode=\"0\" target-number=\"1\" target-name=\"T1\" target-id=\"4000\" min-value=\"nan\"/>"
      "<parameter mode=\"5\" tag-prefix=\"Style\" first-level-tag=\"Crunch\"/>"
      "</controller></controllerdatabase-config></root>";
  struct Case {
    bool keepAll;
    std::vector<std::string> targets;
  };
  const Case cases[] = {{false, {"T1", ""}}, {true, {"G", "T1", ""}}};
  // (An assignment to a user component is kept with `keepAll` and resolved
  // later, when its component is found again.)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keepAll ? "all kept" : "fixed targets kept");
    Document document;
    ASSERT_TRUE(document.readFromString(config));
    d.readControllerConfig(document.rootElement(), false, c.keepAll);
    ASSERT_EQ(d.controls().size(), 1u);
    MacroControl* m = d.controls().front();
    EXPECT_EQ(m->eventCode(), -1) << "\"4294967295\" is no event";
    EXPECT_EQ(m->slot(), 2);
    EXPECT_FALSE(m->locked()) << "the lock is not read";
    EXPECT_TRUE(m->toggleMode());
    std::vector<std::string> targets;
    for (ControlAssignment* a : m->assignments()) targets.push_back(a->targetName);
    EXPECT_EQ(targets, c.targets);
    EXPECT_EQ(m->parameterAssignment(param(tuner, "T1")) != nullptr, true) << "a fixed target is resolved";
    const ControlAssignment* tags = m->assignments().back();
    EXPECT_EQ(tags->tagLevels, 0) << "no root level: the prefix only";
    EXPECT_EQ(tags->tagSet[0], "Style");
    EXPECT_EQ(tags->tagSet[2], "");
    for (ControlAssignment* a : m->assignments()) EXPECT_TRUE(std::isfinite(a->minValue()));
  }
  Document written;
  ASSERT_TRUE(written.create("root"));
  XmlNode root = written.rootElement();
  d.writeControllerConfig(root);
  EXPECT_NE(written.toString().find("realevent-id=\"4294967295\""), std::string::npos);
}

TEST_F(ControllerTest, TheOlderBinaryStateIsCheckedAndRestoresConnections) {
  using VL::ORA::DB::ChunkBlockWrite;
  MacroControl* c = events().createControl(-1);
  struct Layout {
    uint32_t rackVersion = 5;
    uint32_t remoteVersion = 1;
    uint32_t listenerCount = 2;
  };
  // The rack section (no user components), then the real-time control
  // section: modulation, remote control (a kind-5 record read over, a
  // kind-8 record naming the delay's "D"), host automation (the delay at
  // number 100).
  auto state = [&](const Layout& layout) {
    auto stream = std::make_unique<VL::GP::MemoryStream>(VL::GP::StorageMode::ReadWrite, 4096, 4096);
    {
      ChunkBlockWrite section(*stream, layout.rackVersion);
      section.writeInt32(0);
      section.writeString("no sound");
      section.writeUInt32(0);
      section.finish();
    }
    stream->writeUInt32(1);
    ChunkBlockWrite block(*stream, 2);
    stream->writeUInt32(1);
    {
      // The delay's envelope on the amplifier's gain, by number.
      ChunkBlockWrite modulation(*stream, 0);
      modulation.writeUInt32(1);
      stream->writeUInt32(3);
      ChunkBlockWrite record(*stream, 0);
      record.writeUInt32(1);
      record.writeInt32(int32_t(kDelayType));
      record.writeString("Env");
      record.writeUInt32(1);
      record.writeInt32(int32_t(kAmpType));
      record.writeString("G");
      record.writeFloat(0.0f);
      record.writeFloat(0.5f);
      record.finish();
      modulation.finish();
    }
    stream->writeUInt32(layout.remoteVersion);
    {
      ChunkBlockWrite remote(*stream, 0);
      const int lists = layout.remoteVersion == 2 ? 2 : 1;
      for (int list = 0; list < lists; ++list) {
        remote.countValue();
        const bool last = list == lists - 1;
        stream->writeUInt32(last ? layout.listenerCount : 0);
        if (!last) continue;
        stream->writeUInt32(5);
        {
          ChunkBlockWrite record(*stream, 0);
          record.writeUInt32(7);
          record.finish();
        }
        stream->writeUInt32(8);
        ChunkBlockWrite record(*stream, 0);
        record.writeInt32(c->slot());
        record.writeUInt32(1);
        record.writeWideString("D");
        record.writeInt32(int32_t(kDelayType));
        record.finish();
      }
      if (layout.remoteVersion == 4) {
        ChunkBlockWrite snapshots(*stream, 1);
        snapshots.writeUInt32(1);
        snapshots.writeInt32(footCode(4));
        snapshots.finish();
      }
      remote.finish();
    }
    {
      ChunkBlockWrite automation(*stream, 0);
      automation.writeInt32(1);
      automation.writeUuid(delay->uuid());
      automation.writeUInt32(100);
      automation.finish();
    }
    block.finish();
    stream->seek(0);
    return stream;
  };
  VL::ORA::DB::HostAutomationDatabase& automation = db->realTimeControlDatabase()->hostAutomation();

  const size_t before = rack().components().size();
  auto unknown = state({99, 1, 2});
  EXPECT_FALSE(db->readChunk(*unknown, false));
  EXPECT_EQ(rack().components().size(), before) << "an unknown version leaves the rack untouched";
  EXPECT_EQ(c->assignmentCount(), 0u);

  struct Case {
    const char* what;
    Layout layout;
    bool skipRemoteControl;
    size_t assignments;
  };
  const Case cases[] = {
      {"version 1", {5, 1, 2}, false, 1},
      {"version 2, the record in the second list", {5, 2, 2}, false, 1},
      {"version 4 with snapshots read over", {5, 4, 2}, false, 1},
      {"a count far beyond the records", {5, 1, 0x7FFFFFFF}, false, 1},
      {"remote control skipped", {5, 1, 2}, true, 0},
      {"an unknown remote-control version", {5, 9, 2}, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (ControlAssignment* a : c->assignments())
      if (c->removeAssignment(a)) delete a;  // taken out without undo: freed here
    automation.clear(VL::ORA::DB::AutomationPart::kRack);
    auto stream = state(k.layout);
    {
      // The rack section is passed over here: the rack keeps its
      // components.
      VL::ORA::DB::ChunkBlockRead rackSection(*stream);
      ASSERT_TRUE(rackSection.skipToEnd());
    }
    EXPECT_TRUE(db->realTimeControlDatabase()->readChunk(*stream, k.skipRemoteControl));
    ASSERT_EQ(c->assignmentCount(), k.assignments);
    if (k.assignments > 0) {
      EXPECT_EQ(c->assignments().front()->target(), param(delay, "D"));
    }
    if (k.layout.remoteVersion <= 4) {
      EXPECT_EQ(automation.automationNumber(delay->uuid()), 100) << "the part after the remote control";
    }
    float amount = 0.0f;
    EXPECT_TRUE(db->realTimeControlDatabase()->modulation().connectionAmount(
        static_cast<StandInAudio*>(delay->audio())->envelope, *param(amp, "G"), amount));
    EXPECT_FLOAT_EQ(amount, 0.5f);
  }
}

// Every controller and assignment has exactly one owner (its list, the
// database or an undo command) whatever undo and redo meet: run under
// AddressSanitizer, a leak or a double free fails.
TEST_F(ControllerTest, UndoStepsThatMeetAChangedDatabaseKeepOneOwner) {
  using VL::ORA::DB::MacroControlDatabase;
  MacroControlDatabase& d = events();
  ParameterBase* gain = param(amp, "G");

  // An added assignment that a leaving component dropped stays with the
  // database: undo and redo never put it back.
  MacroControl* c = d.createControl(ccCode(7));
  ASSERT_TRUE(d.addAssignment(c->slot(), gain, nullptr, 0.0f, 1.0f, false));
  ControlAssignment* dropped = c->assignments().front();
  d.dropParameterAssignments(gain);
  EXPECT_EQ(c->assignmentCount(), 0u);
  ASSERT_TRUE(undoStep());
  EXPECT_EQ(d.restoreAssignment(c->slot(), dropped), nullptr) << "a dropped assignment is not put back";
  ASSERT_TRUE(redoStep());
  EXPECT_EQ(c->assignmentCount(), 0u);
  undo().clear();

  // A deleted assignment whose controller filled up, and a deleted
  // controller whose code was bound meanwhile: the undo cannot put them
  // back, the redo finds nothing to take out, the command still owns them.
  ASSERT_TRUE(d.run(std::make_unique<MacroControlDatabase::DeleteAssignment>(d, c->addParameterAssignment(gain))));
  for (const char* id : {"B", "T", "Bs", "Md", "Tr", "Pr", "L", "Dp"}) c->addParameterAssignment(param(amp, id));
  MacroControl* leaving = d.createControl(ccCode(9));
  ASSERT_TRUE(d.run(std::make_unique<MacroControlDatabase::DeleteController>(d, leaving)));
  ASSERT_NE(d.createControl(ccCode(9)), nullptr);
  ASSERT_TRUE(undoStep());
  ASSERT_TRUE(undoStep());
  EXPECT_NE(d.controlForCode(ccCode(9)), leaving);
  EXPECT_EQ(c->parameterAssignment(gain), nullptr);
  ASSERT_TRUE(redoStep());
  ASSERT_TRUE(redoStep());
  undo().clear();
}

// The next MIDI event after a request reaches the listeners at the tick; a
// listener may remove itself (or others) while it is called.
TEST_F(ControllerTest, TheEventReportReachesListenersThatMayRemoveThemselves) {
  MacroControlDatabase& d = events();
  ParameterBase* gain = param(amp, "G");
  struct Report {
    int32_t code;
    ParameterBase* parameter;
    int32_t kind;
  };
  std::vector<Report> kept;
  int onceCalls = 0;
  d.setEventListener(1, [&](int32_t, ParameterBase*, int32_t) {
    ++onceCalls;
    d.removeEventListener(1);
  });
  d.setEventListener(2, [&](int32_t code, ParameterBase* p, int32_t kind) { kept.push_back({code, p, kind}); });

  d.tick();
  EXPECT_TRUE(kept.empty()) << "nothing before an event";
  d.requestEventReport(gain);
  midi(7, 64);
  d.tick();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].code, ccCode(7));
  EXPECT_EQ(kept[0].parameter, gain);
  EXPECT_EQ(kept[0].kind, 8);
  EXPECT_EQ(onceCalls, 1);

  d.requestEventKind(2);
  midi(9, 1);
  d.tick();
  d.tick();
  ASSERT_EQ(kept.size(), 2u) << "one report per request";
  EXPECT_EQ(kept[1].code, ccCode(9));
  EXPECT_EQ(kept[1].parameter, nullptr);
  EXPECT_EQ(kept[1].kind, 2);
  EXPECT_EQ(onceCalls, 1) << "the listener that removed itself is gone";
}

TEST_F(ControllerTest, ALeavingPartReleasesEveryAssignmentToItsParameters) {
  ParameterBase* gain = param(amp, "G");
  MacroControl* a = events().createControl(ccCode(7));
  MacroControl* b = events().createControl(-1);
  events().assignParameter(a->slot(), gain, 0.0f, 1.0f);
  events().assignParameter(b->slot(), gain, 0.0f, 1.0f);
  events().assignParameter(b->slot(), param(delay, "D"), 0.0f, 1.0f);
  events().releaseTargets(amp->audio());
  EXPECT_EQ(a->assignments().front()->target(), nullptr);
  EXPECT_EQ(b->assignments().front()->target(), nullptr) << "not only the first one found";
  EXPECT_EQ(b->assignments().back()->target(), param(delay, "D"));
}

TEST_F(ControllerTest, TheAudioThreadSeesWholeLiveSetsWhileTheUserInterfaceEdits) {
  ParameterBase* gain = param(amp, "G");
  ParameterBase* time = param(delay, "D");
  MacroControl* steady = events().createControl(ccCode(7));
  events().assignParameter(steady->slot(), gain, 0.0f, 1.0f);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> audioAllocations{0};
  std::atomic<int64_t> rounds{0};
  std::thread audio([&] {
    // The production path: the parameters see the audio thread.
    VL::AB::AudioContextScope audioThread;
    const ABMidiEvent events7[] = {ABMidiEvent(ccWord(7, 10)), ABMidiEvent(ccWord(7, 100))};
    const ABMidiEvent events8[] = {ABMidiEvent(ccWord(8, 20)), ABMidiEvent(ccWord(8, 90))};
    ampora::test::AllocationCounter::arm();
    for (int i = 0; !stop.load(); ++i) {
      db->realTimeControlDatabase()->processEvent(events7[i % 2]);
      db->realTimeControlDatabase()->processEvent(events8[i % 2]);
      rounds.fetch_add(1);
    }
    ampora::test::AllocationCounter::disarm();
    audioAllocations.store(ampora::test::AllocationCounter::allocations());
  });
  const int32_t logical =
      int32_t(makeEventCode(VL::ORA::AUDIO::kSourceLogical, VL::ORA::AUDIO::kLogicalController, 1, 0));
  for (int i = 0; i < 300; ++i) {
    // A controller comes and goes whole (destroyed at once), assignments
    // come and go on the steady one, undo steps replay them; CC 8 stands
    // for a logical event (a modulation source) for part of each round.
    events().addPotentialAbstraction(AbstractEventDatabase::kPotentialFirst, logical, ccCode(8));
    events().addRealAbstraction(ccCode(8), logical);
    MacroControl* moving = events().createControl(ccCode(8));
    events().assignParameter(moving->slot(), time, 0.0f, 1.0f);
    events().addLinkAssignment(moving, steady);
    events().addAssignment(steady->slot(), time, nullptr, 0.0f, 1.0f, false);
    if (i % 3 == 0) undoStep();
    events().tick();
    events().removeControl(moving, true);
    events().dropParameterAssignments(time);
    events().removeController(logical);
  }
  // At least a thousand pairs of bound events, none of them allocating.
  const int64_t enough = std::max<int64_t>(rounds.load() + 10, 1000);
  while (rounds.load() < enough) std::this_thread::yield();
  stop.store(true);
  audio.join();
  EXPECT_EQ(audioAllocations.load(), 0u);
  EXPECT_EQ(steady->assignmentCount(), 1u);
}

namespace {

using VL::ORA::AUDIO::kSourceLogical;

int32_t logicalCode(uint8_t kind, uint8_t number) { return int32_t(makeEventCode(kSourceLogical, kind, number, 0)); }

}  // namespace

TEST_F(ControllerTest, UserSwitchesAreNumberedAndTheirEditsUndo) {
  AbstractEventDatabase& d = events();
  VL::ORA::DB::ModulationDatabase& modulation = db->realTimeControlDatabase()->modulation();
  const int32_t first = logicalCode(VL::ORA::AUDIO::kLogicalMidiController, 0);
  const int32_t second = logicalCode(VL::ORA::AUDIO::kLogicalMidiController, 1);
  ASSERT_TRUE(d.addPotentialAbstraction(AbstractEventDatabase::kPotentialUserSwitches, first, ccCode(20)));
  ASSERT_TRUE(d.addPotentialAbstraction(AbstractEventDatabase::kPotentialUserSwitches, second, ccCode(21)));
  EXPECT_EQ(undo().undoName(), "Add Controller");
  EXPECT_EQ(d.switchNames().at(first).first, "My Switch 1");
  EXPECT_EQ(d.switchNames().at(second).first, "My Switch 2");
  ASSERT_NE(d.realEvent(second), nullptr);
  EXPECT_EQ(d.realEvent(second)->displayName, "My Switch 2");
  EXPECT_TRUE(modulation.isRegistered(*d.realEvent(second))) << "a user switch is a modulation source";
  EXPECT_TRUE(d.modified());
  EXPECT_EQ(db->realTimeControlDatabase()->remoteControl().codeTableA().at(uint32_t(second)), 0);

  ASSERT_TRUE(undoStep());
  EXPECT_EQ(d.switchNames().count(second), 0u);
  EXPECT_EQ(d.potentialAbstractions(AbstractEventDatabase::kPotentialUserSwitches).count(second), 0u);
  EXPECT_FALSE(modulation.isRegistered(*d.realEvent(second)));

  d.removeController(first);
  EXPECT_EQ(undo().undoName(), "Remove Controller");
  EXPECT_TRUE(d.switchNames().empty());
  EXPECT_EQ(d.potentialMapOf(first), -1);
  EXPECT_FALSE(modulation.isRegistered(*d.realEvent(first)));
  ASSERT_TRUE(undoStep());
  EXPECT_EQ(d.switchNames().at(first).first, "My Switch 1") << "the undo brings the user's name back";
  EXPECT_EQ(d.potentialMapOf(first), AbstractEventDatabase::kPotentialUserSwitches);
  EXPECT_TRUE(modulation.isRegistered(*d.realEvent(first)));
}

TEST_F(ControllerTest, AHardwareEventDrivesItsLogicalEventUntilTheControllerIsRemoved) {
  AbstractEventDatabase& d = events();
  VL::ORA::DB::ModulationDatabase& modulation = db->realTimeControlDatabase()->modulation();
  const int32_t logical = logicalCode(VL::ORA::AUDIO::kLogicalController, 0);
  const int32_t pedal = footCode(11);
  ASSERT_TRUE(d.addPotentialAbstraction(AbstractEventDatabase::kPotentialFirst, logical, pedal));
  ASSERT_TRUE(d.addRealAbstraction(pedal, logical));
  EXPECT_EQ(undo().undoName(), "Remove Controller Assignemt");
  MacroControl* control = d.createControl(logical);
  d.assignParameter(control->slot(), param(amp, "G"), 0.0f, 1.0f);
  VL::ORA::DB::RealEvent* record = d.realEvent(logical);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(modulation.setConnection(*record, *param(delay, "D"), 0, 0.5f));

  param(amp, "G")->setNormalizedValue(0.0f);
  d.handleEvent(VL::ORA::AUDIO::Stompdeck3Event(11, 0.25f));
  EXPECT_FLOAT_EQ(param(amp, "G")->normalizedValue(), 0.25f) << "the logical event's controller";
  EXPECT_FLOAT_EQ(record->value(), 0.25f) << "the logical event's modulation value";

  undo().clear();
  d.removeController(logical);
  EXPECT_TRUE(d.realAbstractions().empty());
  EXPECT_EQ(d.potentialMapOf(logical), -1);
  EXPECT_EQ(modulation.connectionCount(), 0u) << "the real event's connections go with it";
  d.handleEvent(VL::ORA::AUDIO::Stompdeck3Event(11, 0.75f));
  EXPECT_FLOAT_EQ(record->value(), 0.25f) << "the pedal no longer reaches the event";

  ASSERT_TRUE(undoStep());
  EXPECT_EQ(undo().undoCount(), 0u) << "one undo step";
  EXPECT_EQ(d.realAbstractions().count(pedal), 1u);
  EXPECT_EQ(modulation.connectionCount(), 1u);
  d.handleEvent(VL::ORA::AUDIO::Stompdeck3Event(11, 0.75f));
  EXPECT_FLOAT_EQ(record->value(), 0.75f);
}

TEST_F(ControllerTest, ASnapshotTakesOverItsSwitchUnlessTheSwitchStepsPresets) {
  AbstractEventDatabase& d = events();
  struct Case {
    uint8_t switchIndex;
    uint8_t kind;
    bool taken;
  };
  const Case cases[] = {
      {4, VL::ORA::AUDIO::kLogicalSwitch, true},
      {5, VL::ORA::AUDIO::kLogicalNextSound, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.switchIndex));
    const int32_t switchCode = footCode(c.switchIndex);
    const int32_t logical = logicalCode(c.kind, c.switchIndex);
    const int32_t snapshotCode = logicalCode(VL::ORA::AUDIO::kLogicalSnapshot, c.switchIndex);
    ASSERT_TRUE(d.addPotentialAbstraction(AbstractEventDatabase::kPotentialFirst, logical, switchCode));
    ASSERT_TRUE(d.addRealAbstraction(switchCode, logical));
    d.snapshots()[uint32_t(snapshotCode)].components[amp->uuid()]["G"] = 0.5f;
    d.syncSnapshotAbstractions();
    const auto real = d.realAbstractions().find(switchCode);
    ASSERT_NE(real, d.realAbstractions().end());
    EXPECT_EQ(real->second, c.taken ? snapshotCode : logical);
    EXPECT_EQ(d.potentialMapOf(snapshotCode), c.taken ? AbstractEventDatabase::kPotentialSnapshots : -1);
    EXPECT_EQ(d.potentialAbstractions(AbstractEventDatabase::kPotentialFirst).count(logical), c.taken ? 0u : 1u);
  }
  // A snapshot that is gone takes its event and what points to it along.
  d.snapshots().erase(uint32_t(logicalCode(VL::ORA::AUDIO::kLogicalSnapshot, 4)));
  d.syncSnapshotAbstractions();
  EXPECT_TRUE(d.potentialAbstractions(AbstractEventDatabase::kPotentialSnapshots).empty());
  EXPECT_EQ(d.realAbstractions().count(footCode(4)), 0u);
  EXPECT_EQ(d.realAbstractions().count(footCode(5)), 1u);
}

TEST_F(ControllerTest, RealEventNamesFollowTheEventNaming) {
  AbstractEventDatabase& d = events();
  struct Case {
    int32_t map;
    int32_t code;
    const char* displayName;
    const char* shortName;
  };
  const Case cases[] = {
      {AbstractEventDatabase::kPotentialUserSwitches, logicalCode(VL::ORA::AUDIO::kLogicalMidiController, 0),
       "My Switch 1", "Midi Controller 1"},
      {AbstractEventDatabase::kPotentialFirst, logicalCode(VL::ORA::AUDIO::kLogicalMidiController, 1),
       "Midi Controller", "Midi Controller 2"},
      {AbstractEventDatabase::kPotentialFirst, logicalCode(VL::ORA::AUDIO::kLogicalNextSound, 0), "Next Sound",
       "Next Sound"},
      // Controllers are numbered in the foot controller's physical order.
      {AbstractEventDatabase::kPotentialFirst, logicalCode(VL::ORA::AUDIO::kLogicalController, 2), "Controller 07",
       "Controller 07"},
  };
  for (const Case& c : cases) ASSERT_TRUE(d.addPotentialAbstraction(c.map, c.code, -1));
  d.refreshRealEventNames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.displayName);
    ASSERT_NE(d.realEvent(c.code), nullptr);
    EXPECT_EQ(d.realEvent(c.code)->displayName, c.displayName);
    EXPECT_EQ(d.realEvent(c.code)->shortName, c.shortName);
  }
}
