// The real-time control part of the rack document. Host automation: the
// numbering of the 512 host parameters over the fixed and user components,
// the names the host sees, host automation in and parameter changes out,
// the "host-automationdb" element, and the hand-off of the slot table to
// the audio thread. Remote control: the frame of a state load.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/core/parameter_info.h"
#include "host/core/thread_helpers.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/containers/component_container.h"
#include "rack/component/controller_events.h"
#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/event_database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "support/alloc_counter.h"
#include "support/quiet_rack_owner.h"

namespace {

using VL::GP::Document;
using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::AUDIO::ABAutomationEvent;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::DB::AutomationPart;
using VL::ORA::DB::HostAutomationDatabase;

constexpr uint32_t kAmpType = 905000;
constexpr uint32_t kDelayType = 905001;
constexpr uint32_t kChorusType = 905002;

// Counts writes that reach a parameter while the test says none may.
struct WriteWatch {
  std::atomic<bool> forbidden{false};
  std::atomic<int> violations{0};
};
WriteWatch gWatch;

class WatchedAdaptor : public VL::ORA::COMP::ValueAdaptor<float> {
 public:
  void valueChanged(void*, const float& value, bool) override {
    if (gWatch.forbidden.load()) gWatch.violations.fetch_add(1);
    value_.store(value);
  }
  float cachedValue(void*, bool) const override { return value_.load(); }

 private:
  std::atomic<float> value_{0.0f};
};

void percentText(float value, std::string& out, Component*) {
  out = std::to_string(int(std::lround(value * 100))) + " %";
}

struct ParameterDefinition {
  std::string name;
  std::string id;
  uint32_t addFlags = 0;
  uint32_t clearFlags = 0;
};

// A component of any type with stored float parameters.
class StandInAudio : public VL::ORA::COMP::ComponentAudioBase {
 public:
  explicit StandInAudio(std::vector<ParameterDefinition> definitions) : definitions_(std::move(definitions)) {}
  void initialize() override {
    for (const ParameterDefinition& s : definitions_) {
      const bool watched = s.id == "G";
      auto* p = VL::ORA::COMP::createFloatParameter(*this, watched ? &adaptor_ : nullptr, s.name, s.id,
                                                    watched ? &percentText : nullptr, true, false);
      p->addFlags(s.addFlags);
      p->clearFlags(s.clearFlags);
    }
  }

 private:
  std::vector<ParameterDefinition> definitions_;
  WatchedAdaptor adaptor_;
};

class StandIn : public Component {
 public:
  StandIn(uint32_t type, std::string name, bool fixed, std::vector<ParameterDefinition> definitions)
      : type_(type), name_(std::move(name)), fixed_(fixed), definitions_(std::move(definitions)) {}
  uint32_t typeId() const override { return type_; }
  std::string typeName() const override { return name_; }
  bool isFix() const override { return fixed_; }
  bool hasOnOffSwitch() const override { return false; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<StandInAudio>(definitions_);
  }

 private:
  uint32_t type_;
  std::string name_;
  bool fixed_;
  std::vector<ParameterDefinition> definitions_;
};

// `count` knobs "<prefix> 1".. with ids "<id>1"..
std::vector<ParameterDefinition> knobs(const std::string& prefix, const std::string& id, int count) {
  std::vector<ParameterDefinition> definitions;
  for (int i = 1; i <= count; ++i) definitions.push_back({prefix + " " + std::to_string(i), id + std::to_string(i)});
  return definitions;
}

struct TypeDefinition {
  uint32_t type;
  const char* name;
  bool fixed;
  std::vector<ParameterDefinition> parameters;
};

// Stand-ins for the fixed components whose numbers the rack fixes, and
// three user types. The metronome stays the product's (its "Pwr" and
// "Sn").
std::vector<TypeDefinition> standInTypes() {
  using P = ParameterBase;
  std::vector<ParameterDefinition> presetVolume = {
      {"On/Off", "Pwr"}, {"Volume", "PV"}, {"Dry", "DV"}, {"Learn", "LV", P::kBinary, P::kAutomatable}};
  return {
      {153000, "Macros", true, knobs("Macro", "MCR", 16)},
      {100, "Rack", true, knobs("Header", "R", 7)},
      {4000, "Tuner", true, knobs("Tuner", "T", 1)},
      {69000, "TapeDeck 1", true, knobs("Deck", "K", 12)},
      {70000, "TapeDeck 2", true, knobs("Deck", "K", 9)},
      {99000, "Global FX", true, knobs("Global", "X", 2)},
      {55000, "Preset Volume", true, presetVolume},
      {kAmpType,
       "Amp",
       false,
       {{"Gain", "G"}, {"Boost", "B", P::kBinary}, {"Meter", "M", 0, P::kAutomatable}, {"Bass", "Bs"}}},
      {kDelayType, "Delay", false, knobs("Time", "D", 5)},
      {kChorusType, "Chorus", false, knobs("Rate", "C", 4)},
  };
}

// An owner that records what the host is told.
class HostRecorder : public ampora_test::QuietRackOwner {
 public:
  void hostEditBegin(int32_t index) noexcept override { record("begin " + std::to_string(index)); }
  void hostAutomate(int32_t index, float value) noexcept override {
    char text[48];
    std::snprintf(text, sizeof text, "automate %d %.2f", index, double(value));
    record(text);
  }
  void hostEditEnd(int32_t index) noexcept override { record("end " + std::to_string(index)); }
  void refreshHostDisplay() override { ++refreshes; }
  bool hostNamesWithoutComponent() const noexcept override { return namesWithoutComponent; }

  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::move(calls);
  }

  bool namesWithoutComponent = false;
  int refreshes = 0;

 private:
  void record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(call);
  }
  std::mutex mutex;
  std::vector<std::string> calls;
};

class NameSource : public VL::ORA::DB::ControllerNameSource {
 public:
  bool controllerNames(int32_t slot, std::string& name, std::string& first) const override {
    const auto found = names.find(slot);
    if (found == names.end()) return false;
    name = found->second.first;
    first = found->second.second;
    return true;
  }
  std::map<int32_t, std::pair<std::string, std::string>> names;
};

class RealTimeControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    for (const TypeDefinition& t : standInTypes())
      VL::ORA::DB::registerComponentType(
          {t.type, "Test", t.name, [t] { return std::make_unique<StandIn>(t.type, t.name, t.fixed, t.parameters); }});
  }
  static void TearDownTestSuite() {
    for (const TypeDefinition& t : standInTypes()) VL::ORA::DB::unregisterComponentType(t.type);
  }

  void SetUp() override {
    gWatch.forbidden.store(false);
    gWatch.violations.store(0);
    db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&host);
    db->initialise();
    rack().addFixedComponents();
    amp = append(kAmpType);
    delay = append(kDelayType);
    host.take();
  }
  void TearDown() override { db.reset(); }

  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }
  HostAutomationDatabase& automation() { return db->realTimeControlDatabase()->hostAutomation(); }
  Component* append(uint32_t type) {
    Component* c = rack().appendComponent(db->componentsDatabase()->createComponent(type));
    rack().compile();
    return c;
  }
  Component* fixed(uint32_t type) {
    for (Component* c : rack().components())
      if (c->typeId() == type) return c;
    return nullptr;
  }
  static ParameterBase* parameter(Component* c, const char* id) {
    return c != nullptr && c->audio() != nullptr ? c->audio()->findParameter(id) : nullptr;
  }
  void processAutomation(int32_t index, float value) {
    db->realTimeControlDatabase()->processEvent(ABAutomationEvent(index, value));
  }
  // The document's "host-automationdb" with the given entries.
  static Document automationDocument(const std::string& entries, bool withCount = true) {
    Document d;
    EXPECT_TRUE(d.readFromString("<root><host-automationdb" + std::string(withCount ? " num-parameters=\"9\"" : "") +
                                 ">" + entries + "</host-automationdb></root>"));
    return d;
  }
  static std::string entry(const Component* c, int32_t number) {
    const auto& u = c->uuid();
    return "<automatable-parameter uuid=\"" + XmlValue::fromBinary(u.data(), u.size()).str() +
           "\" automation-number=\"" + std::to_string(number) + "\"/>";
  }

  HostRecorder host;
  std::unique_ptr<VL::ORA::DB::Database> db;
  Component* amp = nullptr;
  Component* delay = nullptr;
};

}  // namespace

TEST_F(RealTimeControlTest, FixedComponentsTakeTheirStartsAndUserComponentsTheFirstGapLargeEnough) {
  struct Case {
    int32_t index;
    uint32_t type;
    const char* id;
  };
  const Case bound[] = {
      {0, 153000, "MCR1"},    {15, 153000, "MCR16"},  {16, kAmpType, "G"}, {17, kAmpType, "B"}, {18, kAmpType, "Bs"},
      {19, kDelayType, "D1"}, {23, kDelayType, "D5"}, {256, 55000, "Pwr"}, {257, 100, "R1"},    {261, 100, "R5"},
      {262, 4000, "T1"},      {276, 69000, "K1"},     {287, 69000, "K12"}, {288, 12000, "Pwr"}, {289, 12000, "Sn"},
      {293, 70000, "K1"},     {301, 70000, "K9"},     {302, 55000, "PV"},  {303, 55000, "DV"},  {383, 99000, "X1"},
  };
  for (const Case& c : bound) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    ParameterBase* expected = parameter(c.type == kAmpType ? amp : c.type == kDelayType ? delay : fixed(c.type), c.id);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(automation().parameterForNumber(c.index), expected);
    EXPECT_EQ(expected->automationIndex(), c.index);
  }
  for (int32_t index : {24, 255, 263, 304, 306, 384, 511, 512, -1})
    EXPECT_EQ(automation().parameterForNumber(index), nullptr) << index;

  // The header's sixth parameter gets a number that is never bound, and
  // nothing counts beyond it; the not automatable meter, the learn switch
  // and the global effects' second parameter stay without a slot.
  std::vector<int32_t> header;
  for (const auto& r : automation().records(fixed(100)->uuid())) header.push_back(r.number);
  EXPECT_EQ(header, (std::vector<int32_t>{257, 258, 259, 260, 261, HostAutomationDatabase::kNeverBound}));
  for (ParameterBase* p : {parameter(fixed(100), "R6"), parameter(fixed(100), "R7"), parameter(amp, "M"),
                           parameter(fixed(55000), "LV"), parameter(fixed(99000), "X2")})
    EXPECT_EQ(p->automationIndex(), -1) << p->id();

  // A component that leaves gives its numbers up; a newcomer takes the
  // first gap it fits into.
  ParameterBase* gain = parameter(amp, "G");
  rack().removeComponent(amp, true);
  rack().compile();
  EXPECT_EQ(automation().parameterForNumber(16), nullptr);
  EXPECT_EQ(gain->automationIndex(), -1);
  EXPECT_EQ(automation().automationNumber(amp->uuid()), -1);
  Component* chorus = append(kChorusType);
  EXPECT_EQ(automation().automationNumber(chorus->uuid()), 24) << "four numbers do not fit into 16..18";
  Component* amp2 = append(kAmpType);
  EXPECT_EQ(automation().automationNumber(amp2->uuid()), 16);
  EXPECT_EQ(automation().automationNumber(delay->uuid()), 19) << "numbers stay with their component";

  // A component dropped without undo loses its slots at once.
  db->realTimeControlDatabase()->dropComponent(*delay);
  EXPECT_EQ(automation().parameterForNumber(19), nullptr);
  EXPECT_EQ(parameter(delay, "D1")->automationIndex(), -1);

  // A component the registry deletes leaves its slots before it goes, even
  // one bound outside the rack's own bookkeeping.
  std::unique_ptr<Component> loose = db->componentsDatabase()->createComponent(kChorusType);
  automation().registerComponent(*loose, 100);
  automation().attachParameters(*loose);
  ASSERT_EQ(automation().parameterForNumber(100), parameter(loose.get(), "C1"));
  db->componentsDatabase()->deleteComponent(loose.release(), false, false);
  db->componentsDatabase()->drainDeletionQueue();
  EXPECT_EQ(automation().parameterForNumber(100), nullptr);
}

TEST_F(RealTimeControlTest, ContestedNumbersGoToTheLowerVersionCode) {
  struct Case {
    int32_t holderCode;
    int32_t claimerCode;
    bool claimerWins;
  };
  const Case cases[] = {{600000000, 0, true}, {0, 0, false}, {0, 600000000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.holderCode) + " against " + std::to_string(c.claimerCode));
    amp->audio()->setParameterVersion(c.holderCode / 100000000, 0, 0, 0, 0);
    delay->audio()->setParameterVersion(c.claimerCode / 100000000, 0, 0, 0, 0);
    // The codes count as they were when the numbers were handed out.
    automation().rebuild(AutomationPart::kAll);
    automation().unregisterComponent(*delay);
    // The delay asks for 17..21: 17 and 18 are the amp's.
    automation().registerComponent(*delay, 17);
    automation().rebuildSlots();
    const int32_t expectedAt17 = c.claimerWins ? 17 : -1;
    EXPECT_EQ(parameter(delay, "D1")->automationIndex(), expectedAt17);
    EXPECT_EQ(parameter(amp, "B")->automationIndex(), c.claimerWins ? -1 : 17);
    EXPECT_EQ(parameter(delay, "D3")->automationIndex(), 19) << "free numbers are taken either way";
  }
}

TEST_F(RealTimeControlTest, NamesShortenStepByStepAndUnboundIndexesAreNumberedAndUnused) {
  NameSource controllers;
  controllers.names[0] = {"Control 1", "Gain"};
  controllers.names[1] = {"Control 2", ""};
  controllers.names[2] = {"Crunch", "Gain"};
  automation().setControllerNames(&controllers);
  struct Case {
    int32_t index;
    int32_t maxLength;
    bool withoutComponent;
    const char* name;
  };
  const Case cases[] = {
      {16, 8, false, "Amp Gain"},
      {16, 7, false, "Amp.Gai"},
      {16, 6, false, "A.Ga"},
      {16, 2, false, "A."},
      {16, 0, false, ""},
      {16, 8, true, "Gain"},
      {16, 3, true, "Gai"},
      {19, 24, false, "Delay Time 1"},
      {19, 8, false, "Del.Tim"},
      {0, 24, false, "Macros Gain"},
      {1, 24, false, "Macros Control 2"},
      {2, 24, false, "Macros Crunch"},
      {3, 24, false, "Macros Macro 4"},
      {0, 16, true, "Gain"},
      {400, 16, false, "P401"},
      {511, 16, false, "P512"},
      {24, 16, false, "P025"},
      {511, 3, false, "P51"},
  };
  for (const Case& c : cases) {
    host.namesWithoutComponent = c.withoutComponent;
    EXPECT_EQ(automation().parameterName(c.index, c.maxLength), c.name) << c.index << " in " << c.maxLength;
  }
  host.namesWithoutComponent = false;
  automation().setControllerNames(nullptr);

  // What the host shows of values, and its properties record.
  std::string text;
  EXPECT_TRUE(automation().parameterDisplay(16, 0.25f, text));
  EXPECT_EQ(text, "25 %");
  EXPECT_TRUE(automation().parameterDisplay(400, 0.25f, text));
  EXPECT_EQ(text, "unused");
  EXPECT_FALSE(automation().parameterDisplay(17, 1.0f, text)) << "no text function";
  EXPECT_FALSE(automation().parameterDisplay(512, 0.0f, text));
  VL::AB::ParameterInfo info;
  info.nameLength = 7;
  automation().parameterProperties(17, info);
  EXPECT_EQ(info.name, "Amp.Boo");
  EXPECT_EQ(info.step, 2.0f) << "a switch";
  EXPECT_EQ(info.index, 17);
  info.nameLength = 0;
  automation().parameterProperties(400, info);
  EXPECT_EQ(info.name, "");
}

TEST_F(RealTimeControlTest, HostValuesReachBoundParametersWithoutEchoAndEditsReachTheHost) {
  ParameterBase* gain = parameter(amp, "G");
  ParameterBase* boost = parameter(amp, "B");
  db->soundDatabase()->clearModified();
  processAutomation(400, 0.5f);
  EXPECT_FALSE(db->soundDatabase()->modified()) << "nothing changed";
  processAutomation(16, 0.25f);
  EXPECT_FLOAT_EQ(gain->normalizedValue(), 0.25f);
  EXPECT_TRUE(db->soundDatabase()->modified());
  EXPECT_FLOAT_EQ(automation().value(16), 0.25f);
  processAutomation(16, 7.0f);
  EXPECT_FLOAT_EQ(gain->normalizedValue(), 1.0f) << "limited to 0..1";
  automation().setParameter(16, std::nanf(""));
  EXPECT_FLOAT_EQ(gain->normalizedValue(), 1.0f) << "NaN is ignored";
  processAutomation(400, 0.5f);
  EXPECT_FLOAT_EQ(automation().value(400), 0.5f) << "an unbound index keeps the host's value";
  processAutomation(-1, 0.5f);
  processAutomation(100000, 0.5f);
  EXPECT_TRUE(host.take().empty()) << "host automation is not reported back";

  // Edits: the value of a bound parameter, a switch as a whole gesture,
  // gestures of a knob; nothing for a switch's gestures or an unbound
  // parameter.
  gain->setValue(0.5f);
  boost->setValue(true);
  EXPECT_TRUE(automation().beginGesture(*gain));
  automation().endGesture(*gain);
  EXPECT_FALSE(automation().beginGesture(*boost));
  automation().endGesture(*boost);
  parameter(amp, "M")->setValue(0.75f);
  EXPECT_EQ(host.take(), (std::vector<std::string>{"automate 16 0.50", "begin 17", "automate 17 1.00", "end 17",
                                                   "begin 16", "end 16"}));

  // Changes of fixed components mark the sound modified only where the
  // sound keeps them.
  struct Modified {
    uint32_t type;
    const char* id;
    bool marks;
  };
  const Modified cases[] = {{kAmpType, "Bs", true}, {55000, "PV", true}, {55000, "LV", false},
                            {12000, "Sn", false},   {4000, "T1", false}, {153000, "MCR3", false}};
  for (const Modified& c : cases) {
    db->soundDatabase()->clearModified();
    ParameterBase* p = parameter(c.type == kAmpType ? amp : fixed(c.type), c.id);
    ASSERT_NE(p, nullptr) << c.id;
    p->setNormalizedValue(p->normalizedValue() > 0.5f ? 0.0f : 1.0f);
    EXPECT_EQ(db->soundDatabase()->modified(), c.marks) << c.type << " " << c.id;
  }
}

TEST_F(RealTimeControlTest, TheDocumentKeepsNumbersAndReadsOlderNumberings) {
  // Numbers that are not the automatic ones survive a write and a read.
  automation().unregisterComponent(*delay);
  automation().registerComponent(*delay, 40);
  automation().rebuildSlots();
  Document written;
  ASSERT_TRUE(written.create("root"));
  XmlNode root = written.rootElement();
  automation().writeXml(root, AutomationPart::kRack);
  automation().rebuild(AutomationPart::kAll);
  EXPECT_EQ(automation().automationNumber(delay->uuid()), 19);
  EXPECT_TRUE(automation().readXml(written.rootElement(), AutomationPart::kRack));
  EXPECT_EQ(automation().automationNumber(delay->uuid()), 40);
  EXPECT_EQ(automation().parameterForNumber(40), parameter(delay, "D1"));
  EXPECT_EQ(automation().automationNumber(amp->uuid()), 16);
  EXPECT_EQ(automation().automationNumber(fixed(153000)->uuid()), 0);

  // The rack part leaves out a component at 400 but counts it.
  Component* chorus = append(kChorusType);
  automation().unregisterComponent(*chorus);
  automation().registerComponent(*chorus, 400);
  Document part;
  ASSERT_TRUE(part.create("root"));
  XmlNode partRoot = part.rootElement();
  automation().writeXml(partRoot, AutomationPart::kRack);
  const std::string text = part.toString();
  EXPECT_EQ(text.find(XmlValue::fromBinary(chorus->uuid().data(), 16).str()), std::string::npos);
  XmlNode element = part.rootElement();
  ASSERT_TRUE(element.firstChildElement());
  int entries = 0;
  XmlNode e = element;
  for (bool more = e.firstChildElement(); more; more = e.nextSiblingElement()) ++entries;
  EXPECT_EQ(element.getAttributeText("num-parameters").toInt(), entries + 1);

  // Documents of the numbering before the macros: a component below 16
  // that is not the macros moves everything up by 16.
  struct Case {
    std::string entries;
    int32_t amp;
    int32_t delay;
  };
  const Case cases[] = {
      {entry(amp, 0) + entry(delay, 30), 16, 46},
      {entry(fixed(153000), 0) + entry(amp, 20) + entry(delay, 30), 20, 30},
      {entry(amp, 20) + entry(delay, 30), 20, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    ASSERT_TRUE(automation().readXml(automationDocument(c.entries).rootElement(), AutomationPart::kRack));
    automation().rackChanged();
    EXPECT_EQ(automation().automationNumber(amp->uuid()), c.amp);
    EXPECT_EQ(automation().automationNumber(delay->uuid()), c.delay);
  }

  // Uuids of older documents: 28 characters from byte 4, 32 from byte 8.
  std::vector<uint8_t> padded(24, 0xEE);
  std::copy(amp->uuid().begin(), amp->uuid().end(), padded.begin() + 8);
  const std::string wide = XmlValue::fromBinary(padded.data(), padded.size()).str();
  ASSERT_EQ(wide.size(), 32u);
  ASSERT_TRUE(automation().readXml(
      automationDocument("<automatable-parameter uuid=\"" + wide + "\" automation-number=\"50\"/>").rootElement(),
      AutomationPart::kRack));
  EXPECT_EQ(automation().automationNumber(amp->uuid()), 50);

  // Without "num-parameters" nothing changes, not even the clearing.
  EXPECT_FALSE(automation().readXml(automationDocument(entry(amp, 60), false).rootElement(), AutomationPart::kRack));
  EXPECT_EQ(automation().automationNumber(amp->uuid()), 50);
  EXPECT_FALSE(automation().readXml(Document().rootElement(), AutomationPart::kRack));
}

TEST_F(RealTimeControlTest, BadEntriesFailCleanlyAndTheComponentIsNumberedAutomatically) {
  const auto& u = amp->uuid();
  const std::string good = XmlValue::fromBinary(u.data(), u.size()).str();
  std::vector<uint8_t> large(80, 1);
  const std::string tooLong = XmlValue::fromBinary(large.data(), large.size()).str();
  struct Case {
    std::string attributes;
    int32_t amp;
  };
  const Case cases[] = {
      {"uuid=\"" + good + "\" automation-number=\"2147483647\"", 16},
      {"uuid=\"" + good + "\" automation-number=\"512\"", 16},
      {"uuid=\"" + good + "\" automation-number=\"-40\"", 16},
      {"uuid=\"" + good + "\" automation-number=\"abc\"", 16},
      {"uuid=\"" + good + "\"", 16},
      {"uuid=\"***\" automation-number=\"30\"", 16},
      {"uuid=\"" + tooLong + "\" automation-number=\"30\"", 16},
      {"automation-number=\"30\"", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(automation().readXml(
        automationDocument("<automatable-parameter " + c.attributes + "/>" + entry(delay, 100)).rootElement(),
        AutomationPart::kRack));
    automation().rackChanged();
    EXPECT_EQ(automation().automationNumber(amp->uuid()), c.amp);
    EXPECT_EQ(automation().parameterForNumber(c.amp), parameter(amp, "G"));
  }
}

TEST_F(RealTimeControlTest, RebindingWhileTheAudioThreadAutomatesNeverWritesAnUnboundParameter) {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> audioAllocations{0};
  std::atomic<int64_t> rounds{0};
  std::thread audio([&] {
    // The production path: the parameters see the audio thread.
    VL::AB::AudioContextScope audioThread;
    ampora::test::AllocationCounter::arm();
    for (int i = 0; !stop.load(); ++i) {
      processAutomation(16, float(i % 100) / 100.0f);
      rounds.fetch_add(1);
    }
    ampora::test::AllocationCounter::disarm();
    audioAllocations.store(ampora::test::AllocationCounter::allocations());
  });
  for (int i = 0; i < 2000; ++i) {
    // Once the slot is given up, no write may reach the parameter any
    // more.
    automation().unregisterComponent(*amp);
    gWatch.forbidden.store(true);
    const int64_t seen = rounds.load();
    while (rounds.load() < seen + 3) std::this_thread::yield();
    gWatch.forbidden.store(false);
    if (i % 2 == 0)
      automation().registerAndAnnounce(*amp);
    else
      automation().rackChanged();
    ASSERT_EQ(automation().parameterForNumber(16), parameter(amp, "G"));
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(gWatch.violations.load(), 0);
  EXPECT_EQ(audioAllocations.load(), 0u);
}

TEST_F(RealTimeControlTest, UndoingAStateLoadRaisesTheLoadingFlagAroundTheUndoneSteps) {
  VL::ORA::DB::RemoteControlDatabase& remote = db->realTimeControlDatabase()->remoteControl();
  VL::PM::UndoBuffer& undo = *db->ownUndoBuffer();
  undo.clear();
  std::vector<bool> seen;
  auto read = [&](bool, int) { seen.push_back(remote.loading()); };
  {
    VL::PM::ScopedUndoTransaction load(db.get(), "Load");
    remote.beginStateLoad();
    db->execute(std::make_unique<VL::PM::GenericUndoCommand<decltype(read)>>("Read", read), 6);
    remote.endStateLoad();
  }
  EXPECT_FALSE(remote.loading());
  ASSERT_EQ(undo.undoCount(), 1u) << "one step";
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo);
    ASSERT_TRUE(undo.undo());
  }
  EXPECT_FALSE(remote.loading());
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo);
    ASSERT_TRUE(undo.redo());
  }
  EXPECT_FALSE(remote.loading());
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true})) << "read, undone and redone while loading";
}

// What changes while the document reads a state is the state's own: the host
// hears no value and no gesture of it (it reads every value again after the
// load), while a gesture it was told of before still ends, and one begun
// while it loaded never does.
TEST_F(RealTimeControlTest, AStateLoadTellsTheHostNoChangeAndLeavesNoGestureOpen) {
  ParameterBase* gain = parameter(amp, "G");
  ParameterBase* boost = parameter(amp, "B");
  ParameterBase* time = parameter(delay, "D1");
  const float stored = gain->normalizedValue();
  Document state;
  ASSERT_TRUE(state.create("state"));
  XmlNode root = state.rootElement();
  db->writeXml(root);
  gain->setValue(0.9f);
  boost->setValue(true);
  host.take();

  // A document read in place: every value goes back to the stored one.
  db->readXml(state.rootElement(), true);
  EXPECT_FLOAT_EQ(gain->normalizedValue(), stored);
  EXPECT_EQ(automation().parameterForNumber(16), gain);
  EXPECT_TRUE(host.take().empty());

  // A host state in progress (the instrument's chunk-loading flag).
  EXPECT_TRUE(automation().beginGesture(*gain));
  db->setChunkLoading(true);
  gain->setValue(0.3f);
  boost->setValue(false);
  EXPECT_FALSE(automation().beginGesture(*time)) << "not told while it loads";
  automation().endGesture(*gain);
  db->setChunkLoading(false);
  automation().endGesture(*time);
  EXPECT_EQ(host.take(), (std::vector<std::string>{"begin 16", "end 16"}));

  // Afterwards edits reach the host again; ends never outnumber begins.
  gain->setValue(0.25f);
  EXPECT_TRUE(automation().beginGesture(*time));
  automation().endGesture(*time);
  automation().endGesture(*time);
  EXPECT_EQ(host.take(), (std::vector<std::string>{"automate 16 0.25", "begin 19", "end 19"}));
}

// A component inside a container belongs to the rack: a save keeps its
// snapshot entries, and so does the editor's prune after it.
TEST_F(RealTimeControlTest, SnapshotsOfComponentsInsideAContainerSurviveASave) {
  auto* box =
      static_cast<VL::ORA::COMP::ComponentContainer*>(append(VL::ORA::COMP::ComponentContainer::kContainerType));
  ASSERT_NE(box, nullptr);
  Component* child = box->createComponent(kDelayType).release();
  ASSERT_NE(child, nullptr);
  box->insertComponent(child, nullptr, true, true);
  rack().compile();
  VL::ORA::DB::RemoteControlDatabase& remote = db->realTimeControlDatabase()->remoteControl();
  {
    std::lock_guard<std::recursive_mutex> lock(remote.mutex());
    remote.events().snapshots()[1].components[child->uuid()]["G"] = 0.5f;
  }
  Document document;
  ASSERT_TRUE(document.create("state"));
  XmlNode root = document.rootElement();
  db->writeXml(root);
  db->uiTick();
  EXPECT_NE(document.toString().find(XmlValue::fromBinary(child->uuid().data(), child->uuid().size()).str()),
            std::string::npos);
  ASSERT_EQ(remote.events().snapshots().count(1), 1u);
  EXPECT_EQ(remote.events().snapshots().at(1).components.count(child->uuid()), 1u);
}

// A host's save runs on its own thread while it holds the rack, beside the
// editor, which reads the snapshot table and changes it: the save writes the
// snapshots without those of components that are gone and changes nothing;
// the table drops them on the editor's tick.
TEST_F(RealTimeControlTest, AHostsSaveWritesPrunedSnapshotsAndLeavesTheTableToTheEditor) {
  VL::ORA::DB::RemoteControlDatabase& remote = db->realTimeControlDatabase()->remoteControl();
  VL::ORA::DB::AbstractEventDatabase& events = remote.events();
  const auto setSnapshot = [&](uint32_t code, const VL::ORA::COMP::Uuid& uuid) {
    std::lock_guard<std::recursive_mutex> lock(remote.mutex());
    events.snapshots()[code].components[uuid]["G"] = 0.5f;
  };
  const VL::ORA::COMP::Uuid gone = VL::ORA::COMP::newUuid();
  setSnapshot(1, amp->uuid());
  setSnapshot(1, gone);
  std::atomic<bool> stop{false};
  std::atomic<int> saves{0};
  std::atomic<int> goneWritten{0};
  const std::string goneText = XmlValue::fromBinary(gone.data(), gone.size()).str();
  std::thread save([&] {
    while (!stop.load()) {
      Document document;
      document.create("state");
      XmlNode root = document.rootElement();
      {
        VL::ORA::DB::RackAccessLock access;
        rack().lock(access, 0);
        db->writeXml(root);
      }
      if (document.toString().find(goneText) != std::string::npos) goneWritten.fetch_add(1);
      saves.fetch_add(1);
    }
  });
  for (uint32_t round = 0; round < 30; ++round) {
    // The editor adds a snapshot of a component that went and keeps
    // reading the table (the snapshot events follow it) while the host
    // saves twice: the snapshot stays until the editor's own tick.
    const uint32_t code = 2 + round % 5;
    setSnapshot(code, gone);
    const int before = saves.load();
    while (saves.load() < before + 2) events.syncSnapshotAbstractions();
    if (events.snapshots().count(code) != 1u) {
      ADD_FAILURE() << "a save changed the table";
      break;
    }
    db->uiTick();
    EXPECT_EQ(events.snapshots().count(code), 0u) << "the tick after a save prunes";
  }
  stop.store(true);
  save.join();
  EXPECT_EQ(goneWritten.load(), 0);
  // The last save's prune reaches the table on the editor's tick.
  Document document;
  ASSERT_TRUE(document.create("state"));
  XmlNode root = document.rootElement();
  db->writeXml(root);
  db->uiTick();
  ASSERT_EQ(events.snapshots().size(), 1u);
  EXPECT_EQ(events.snapshots().begin()->second.components.size(), 1u);
  EXPECT_EQ(events.snapshots().begin()->second.components.count(amp->uuid()), 1u);
}
