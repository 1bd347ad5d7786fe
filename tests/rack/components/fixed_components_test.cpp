// The rack's fixed header components in a new rack: what they do to the
// signal at their defaults, the tuner's fork and silent mode, the analyser's
// trigger sources, the macros' knobs and shown count, the metronome's
// switches, the global effects' activity and switch, the side-chain input's locked settings and preset part, and the
// host parameter numbering the fixed components give a new rack.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "host/core/thread_helpers.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/chunk_block.h"
#include "rack/database/audio_rack.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/metronome.h"
#include "rack/component/parameter.h"
#include "rack/components/amp_analyser.h"
#include "rack/components/global_fx.h"
#include "rack/components/macros.h"
#include "rack/components/sidechain_input.h"
#include "rack/components/tuner_component.h"
#include "rack/components/ve_dor.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "support/quiet_rack_owner.h"
#include "support/rack_audio.h"

namespace {

using VL::GP::XmlNode;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentAudioBase;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::DB::Rack;

constexpr float kRate = 44100.0f;
constexpr int32_t kBlock = 128;

using Owner = ampora_test::QuietRackOwner;

// Channel buffers for a component's callback: the chain's pair, then up to
// two more pairs (side-chain, mix), each one block long.
struct Slots {
  explicit Slots(int pairs) : data(size_t(pairs) * 2, std::vector<float>(kBlock, 0.0f)) {
    for (auto& channel : data) pointers.push_back(channel.data());
  }
  // A deterministic signal, different per channel and block.
  void fill(int pair, uint32_t seed) {
    for (int c = 0; c < 2; ++c)
      for (int32_t i = 0; i < kBlock; ++i) {
        seed = seed * 1664525u + 1013904223u;
        data[size_t(2 * pair + c)][size_t(i)] = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 24);
      }
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
};

// One block through the component's callbacks on the DSP object the audio
// thread would run (the live copy while the rack processes it), after the
// writes handed off to it, as the process list does.
void runBlock(ComponentAudioBase& audio, Slots& slots) {
  VL::DSP::EffectBase* effect = audio.audioDataForRead();
  void* dsp = audio.dspAddress(effect);
  ASSERT_NE(dsp, nullptr);
  if (audio.handOffPending()) audio.applyHandOff(dsp, effect);
  if (auto process = audio.processCallback()) process(dsp, kBlock, slots.pointers.data());
  if (auto ramp = audio.rampCallback()) ramp(dsp);
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class FixedComponentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  }
  void SetUp() override {
    db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&owner);
    db->initialise();
    db->setSampleRate(kRate, kBlock);
    rack().addFixedComponents();
  }
  void TearDown() override { db.reset(); }

  Rack& rack() { return db->soundDatabase()->rack(); }
  Component& fixed(Rack::FixedSlot slot) {
    Component* c = rack().fixedComponent(slot);
    EXPECT_NE(c, nullptr) << slot;
    return *c;
  }
  ComponentAudioBase& audioOf(Rack::FixedSlot slot) { return *fixed(slot).audio(); }
  ParameterBase& parameter(Rack::FixedSlot slot, const char* id) {
    ParameterBase* p = audioOf(slot).findParameter(id);
    EXPECT_NE(p, nullptr) << id;
    return *p;
  }
  VL::ORA::DB::HostAutomationDatabase& automation() { return db->realTimeControlDatabase()->hostAutomation(); }

  Owner owner;
  std::unique_ptr<VL::ORA::DB::Database> db;
};

TEST_F(FixedComponentsTest, AtTheirDefaultsTheShellsLeaveEverySignalBitExact) {
  struct Case {
    const char* name;
    Rack::FixedSlot slot;
    int pairs;    // chain, then side-chain and/or mix
    int mixPair;  // the pair that must stay silent, or -1
    bool shown;
  };
  const Case cases[] = {
      {"tuner hidden", Rack::kTuner, 2, 1, false},       {"tuner shown", Rack::kTuner, 2, 1, true},
      {"analyser", Rack::kAmpAnalyser, 2, -1, false},    {"side-chain input", Rack::kSidechainInput, 3, 2, false},
      {"macros", Rack::kMacros, 1, -1, false},           {"metronome", Rack::kMetronome, 1, -1, false},
      {"global effects", Rack::kGlobalFx, 1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.slot == Rack::kTuner) fixed(c.slot).setVisible(c.shown);
    ComponentAudioBase& audio = audioOf(c.slot);
    for (uint32_t block = 0; block < 8; ++block) {
      Slots slots(c.pairs);
      for (int pair = 0; pair < c.pairs; ++pair)
        if (pair != c.mixPair) slots.fill(pair, block * 7 + uint32_t(pair));
      const std::vector<std::vector<float>> before = slots.data;
      runBlock(audio, slots);
      for (size_t channel = 0; channel < before.size(); ++channel)
        EXPECT_TRUE(sameBits(slots.data[channel], before[channel])) << "channel " << channel << " block " << block;
    }
  }
  // The shown tuner and the side-chain input run; the hidden tuner does not.
  EXPECT_FALSE(fixed(Rack::kSidechainInput).isOff());
  fixed(Rack::kTuner).setVisible(false);
  EXPECT_TRUE(fixed(Rack::kTuner).isOff());
}

TEST_F(FixedComponentsTest, TheShownTunerSilencesWithoutAPitchAndTheHiddenOnePasses) {
  Component& tuner = fixed(Rack::kTuner);
  parameter(Rack::kTuner, "sM").setValue(true);
  for (const bool shown : {true, false, true}) {
    tuner.setVisible(shown);
    Slots slots(2);
    slots.fill(0, 5);
    const std::vector<float> input = slots.data[0];
    runBlock(*tuner.audio(), slots);
    if (shown) {
      for (float v : slots.data[0]) ASSERT_EQ(v, 0.0f);
      for (float v : slots.data[1]) ASSERT_EQ(v, 0.0f);
    } else {
      EXPECT_TRUE(sameBits(slots.data[0], input)) << "hidden: passes";
    }
  }
}

// The fork's frequency from the rising zero crossings of one second.
double forkFrequency(ComponentAudioBase& audio) {
  int32_t crossings = 0;
  float previous = 0.0f;
  for (int32_t block = 0; block < int32_t(kRate) / kBlock; ++block) {
    Slots slots(2);
    runBlock(audio, slots);
    for (float v : slots.data[2]) {
      if (previous < 0.0f && v >= 0.0f) ++crossings;
      previous = v;
    }
  }
  return crossings * double(kRate) / double((int32_t(kRate) / kBlock) * kBlock);
}

TEST_F(FixedComponentsTest, TheForkPlaysTheNoteOffsetByTheReferenceOnlyWhileShown) {
  Component& tuner = fixed(Rack::kTuner);
  ParameterBase& pitch = parameter(Rack::kTuner, "TP");
  ParameterBase& reference = parameter(Rack::kTuner, "rf");
  parameter(Rack::kTuner, "Fo").setValue(true);
  tuner.setVisible(false);
  EXPECT_EQ(forkFrequency(*tuner.audio()), 0.0) << "hidden: no tone";
  tuner.setVisible(true);
  struct Case {
    int32_t note;
    int32_t reference;
    double hz;
  };
  const Case cases[] = {{69, 440, 440.0}, {69, 445, 445.0}, {40, 445, 82.41 + 5.0}};
  for (const Case& c : cases) {
    pitch.setValue(c.note);
    reference.setValue(c.reference);
    EXPECT_NEAR(forkFrequency(*tuner.audio()), c.hz, 1.5) << c.note << " at " << c.reference;
  }
}

TEST_F(FixedComponentsTest, NoteNamesAndTheTunerParameterTexts) {
  struct Name {
    int32_t note;
    const char* text;
  };
  const Name names[] = {{60, "C4"}, {69, "A4"}, {1, "C#-1"}, {127, "G9"}, {0, "C-1"}, {-1, "B-1"}, {-13, "B-2"}};
  for (const Name& n : names) EXPECT_EQ(VL::ORA::COMP::midiNoteName(n.note), n.text) << n.note;

  struct Text {
    const char* id;
    float x;
    const char* text;
  };
  const Text texts[] = {{"TP", 0.0f, "C#-1"}, {"TP", 68.0f / 126.0f, "A4"},
                        {"TP", 1.0f, "G9"},   {"rf", 0.5f, "440 Hz"},
                        {"dp", 0.5f, "0"},    {"sM", 1.0f, "on"}};
  for (const Text& t : texts) {
    std::string out;
    ASSERT_TRUE(parameter(Rack::kTuner, t.id).valueTextFor(t.x, out)) << t.id;
    EXPECT_EQ(out, t.text) << t.id << " at " << t.x;
  }
  // Defaults and the one parameter the host may automate.
  EXPECT_NEAR(parameter(Rack::kTuner, "TP").normalizedValue(), 68.0f / 126.0f, 1e-6f);
  EXPECT_NEAR(parameter(Rack::kTuner, "rf").normalizedValue(), 0.5f, 1e-6f);
  for (const auto& p : audioOf(Rack::kTuner).parameters()) EXPECT_EQ(p->isAutomatable(), p->id() == "sM") << p->id();
}

TEST_F(FixedComponentsTest, TheAnalyserRegistersItsTwoTriggersAndPublishesNothing) {
  ComponentAudioBase& analyser = audioOf(Rack::kAmpAnalyser);
  const auto& sources = analyser.modulationSources();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0]->name(), "Input Trigger");
  EXPECT_EQ(sources[0]->id(), "IT");
  EXPECT_EQ(sources[1]->name(), "SideChain Input Trigger");
  EXPECT_EQ(sources[1]->id(), "SIT");
  EXPECT_EQ(sources[0]->owner(), &fixed(Rack::kAmpAnalyser));
  EXPECT_TRUE(analyser.parameters().empty());
  Slots loud(2);
  loud.fill(0, 1);
  loud.fill(1, 2);
  runBlock(analyser, loud);
  EXPECT_EQ(sources[0]->value(), 0.0f);
  EXPECT_EQ(sources[1]->value(), 0.0f);
}

TEST_F(FixedComponentsTest, MacrosStartWithSixteenKnobsAndEightShownAndKeepTheCountInRange) {
  auto* macros = static_cast<VL::ORA::COMP::Macros*>(&fixed(Rack::kMacros));
  auto* audio = static_cast<VL::ORA::COMP::MacrosAU*>(macros->audio());
  for (int i = 1; i <= 16; ++i) {
    ParameterBase* knob = audio->findParameter("MCR" + std::to_string(i));
    ASSERT_NE(knob, nullptr) << i;
    EXPECT_EQ(knob->name(), "Control " + std::to_string(i));
    EXPECT_FLOAT_EQ(knob->normalizedValue(), 0.5f);
    EXPECT_TRUE(knob->isAutomatable());
  }
  EXPECT_EQ(audio->findParameter("MCR17"), nullptr);
  EXPECT_EQ(audio->numMacroControls(), 8);

  VL::GP::Document document;
  ASSERT_TRUE(document.create("rack"));
  XmlNode root = document.rootElement();
  XmlNode element = macros->writeXml(root);
  XmlNode state = element;
  ASSERT_TRUE(state.firstChildElement());
  bool sawCount = false, sawModes = false;
  do {
    if (state.hasName("macros-audio")) {
      EXPECT_EQ(state.getAttributeText("num-macrocontrols").str(), "8");
      sawCount = true;
    } else if (state.hasName("macros")) {
      for (int i = 0; i < 16; ++i)
        EXPECT_EQ(state.getAttributeText("controllermode" + std::to_string(i)).str(), "0") << i;
      sawModes = true;
    }
  } while (state.nextSiblingElement());
  EXPECT_TRUE(sawCount);
  EXPECT_TRUE(sawModes);

  // Counts read back: any text ends within 0..16, text that is no number
  // gives 8.
  struct Count {
    const char* text;
    int32_t count;
  };
  const Count counts[] = {{"-3", 0}, {"999", 16}, {"abc", 8}, {"", 8},
                          {"4", 4},  {" 12", 12}, {"16", 16}, {"99999999999999999999", 16}};
  for (const Count& c : counts) {
    XmlNode audioState = element;
    ASSERT_TRUE(audioState.firstChildElement());
    while (!audioState.hasName("macros-audio")) ASSERT_TRUE(audioState.nextSiblingElement());
    audioState.setAttribute("num-macrocontrols", c.text);
    audio->setNumMacroControls(5);
    macros->readXml(element);
    EXPECT_EQ(audio->numMacroControls(), c.count) << '"' << c.text << '"';
  }

  // A macro in button mode is written as such and its knob snaps.
  XmlNode modes = element;
  ASSERT_TRUE(modes.firstChildElement());
  while (!modes.hasName("macros")) ASSERT_TRUE(modes.nextSiblingElement());
  modes.setAttribute("controllermode3", "1");
  audio->findParameter("MCR4")->setNormalizedValue(0.7f);
  macros->readXml(element);
  EXPECT_TRUE(macros->hasRackMacro(3));
  EXPECT_FLOAT_EQ(audio->findParameter("MCR4")->normalizedValue(), 1.0f);
  modes.setAttribute("controllermode3", "2");
  macros->readXml(element);
  EXPECT_FALSE(macros->hasRackMacro(3));

  // A rack preset's macros part keeps the view and the visibility.
  modes.setAttribute("controllermode5", "1");
  macros->setVisible(false);
  macros->setViewMode(2);
  macros->readPresetPartXml(element);
  EXPECT_TRUE(macros->hasRackMacro(5));
  EXPECT_FALSE(macros->isVisible());
  EXPECT_EQ(macros->viewMode(), 2);
}

TEST_F(FixedComponentsTest, TheMetronomeStartsSyncedAndMuted) {
  EXPECT_TRUE(parameter(Rack::kMetronome, "Sn").asBool());
  EXPECT_TRUE(parameter(Rack::kMetronome, "Mu").asBool());
  float tempo = 0.0f;
  parameter(Rack::kMetronome, "Tmp").getValue(tempo);
  EXPECT_FLOAT_EQ(tempo, 120.0f);
  EXPECT_FALSE(parameter(Rack::kMetronome, "Tmp").isAutomatable());
  EXPECT_FALSE(parameter(Rack::kMetronome, "Tp").isStored());
  struct Volume {
    float x;
    const char* text;
  };
  const Volume volumes[] = {{0.0f, "-Inf dB"}, {1.0f, " +6.0dB"}};
  for (const Volume& v : volumes) {
    std::string out;
    parameter(Rack::kMetronome, "Vl").valueTextFor(v.x, out);
    EXPECT_EQ(out, v.text);
  }
  EXPECT_NEAR(VL::ORA::COMP::MetronomAudioData::volumeGain(VL::ORA::COMP::MetronomAU::unityVolume()), 1.0f, 1e-4f);
  EXPECT_EQ(VL::ORA::COMP::MetronomAudioData::volumeGain(0.0f), 0.0f);
  EXPECT_NEAR(VL::ORA::COMP::MetronomAudioData::volumeGain(1.0f), 2.0f, 1e-3f);
}

TEST_F(FixedComponentsTest, TheSideChainInputKeepsItsPreparedSettingsWhateverItsParametersSay) {
  auto& audio = static_cast<VL::ORA::COMP::SidechainInputComponentAU&>(audioOf(Rack::kSidechainInput));
  for (const auto& p : audio.parameters()) EXPECT_FALSE(p->isAutomatable()) << p->id();
  ASSERT_EQ(audio.parameters().size(), 10u);

  // Listening, louder and filtered: the parameters change, the sound does not.
  parameter(Rack::kSidechainInput, "L2").setValue(true);
  parameter(Rack::kSidechainInput, "V0").setValue(1.0f);
  parameter(Rack::kSidechainInput, "F8").setValue(true);
  EXPECT_TRUE(parameter(Rack::kSidechainInput, "L2").asBool());
  // The block really runs the side-chain's processing: its running maxima
  // follow the side-chain pair it passes on.
  ASSERT_NE(audio.processCallback(), nullptr);
  float highest[2] = {0.0f, 0.0f};
  for (uint32_t block = 0; block < 4; ++block) {
    Slots slots(3);
    slots.fill(0, block);
    slots.fill(1, block + 100);
    const auto before = slots.data;
    runBlock(audio, slots);
    for (size_t channel = 0; channel < 6; ++channel) EXPECT_TRUE(sameBits(slots.data[channel], before[channel]));
    for (int c = 0; c < 2; ++c)
      highest[c] = std::max(highest[c], *std::max_element(before[size_t(2 + c)].begin(), before[size_t(2 + c)].end()));
    const VL::DSP::GainRampView gain = audio.listenMainGain()->read();
    EXPECT_EQ(gain.current, 1.0f);
    EXPECT_EQ(gain.increment, 0.0f);
  }
  const auto* data = audio.dspForRead();
  ASSERT_NE(data, nullptr);
  EXPECT_GT(highest[0], 0.0f);
  EXPECT_EQ(data->maximum[0], highest[0]);
  EXPECT_EQ(data->maximum[1], highest[1]);

  struct Text {
    const char* id;
    float x;
    const char* text;
  };
  const Text texts[] = {
      {"F6", 0.0f, " 20 Hz"}, {"F7", 1.0f, "20.00 kHz"}, {"V0", 0.5f, " 0 dB"}, {"V0", 1.0f, "+20 dB"}};
  for (const Text& t : texts) {
    std::string out;
    parameter(Rack::kSidechainInput, t.id).valueTextFor(t.x, out);
    EXPECT_EQ(out, t.text) << t.id;
  }
}

// Without the bindings they declared, the components that read more than
// the main pair get no slots rather than the main pair alone.
TEST_F(FixedComponentsTest, WithoutTheirOwnBindingsWideComponentsGetNoSlots) {
  alignas(64) float buffers[2][VL::ORA::COMP::kBufferFrames] = {};
  VL::ORA::COMP::BufferBinding main;
  main.slotPointers = {buffers[0], buffers[1]};
  VL::ORA::COMP::BufferBindingMap map;
  map.setMainBinding(&main);
  for (Rack::FixedSlot slot :
       {Rack::kTuner, Rack::kSidechainInput, Rack::kTapeDeck1, Rack::kTapeDeck2, Rack::kPresetVolume})
    EXPECT_EQ(audioOf(slot).buffers(map), nullptr) << slot;
}

// Every callback takes no slots at all, and a missing extra pair (null
// slots after the main pair), without touching memory it was not given.
TEST_F(FixedComponentsTest, EveryCallbackCopesWithMissingSlots) {
  for (size_t slot = 0; slot < Rack::kFixedSlotCount; ++slot) {
    Component* component = rack().fixedComponent(slot);
    ComponentAudioBase* audio = component != nullptr ? component->audio() : nullptr;
    if (audio == nullptr || audio->processCallback() == nullptr) continue;
    SCOPED_TRACE(component->typeName());
    Slots slots(1);
    slots.fill(0, uint32_t(slot));
    slots.pointers.resize(8, nullptr);
    void* dsp = audio->dspAddress(audio->audioDataForRead());
    ASSERT_NE(dsp, nullptr);
    audio->processCallback()(dsp, kBlock, nullptr);
    audio->processCallback()(dsp, kBlock, slots.pointers.data());
    for (float x : slots.data[0]) ASSERT_TRUE(std::isfinite(x));
  }
}

TEST_F(FixedComponentsTest, TheSideChainPresetPartIsReadInItsOrderAndTheRestGoesToDefaults) {
  Component& side = fixed(Rack::kSidechainInput);
  ParameterBase& volume = parameter(Rack::kSidechainInput, "V0");
  ParameterBase& external = parameter(Rack::kSidechainInput, "E1");
  ParameterBase& mute = parameter(Rack::kSidechainInput, "M3");
  // The written part holds all ten, in list order.
  volume.setValue(0.75f);
  external.setValue(false);
  mute.setValue(true);
  struct Case {
    const char* name;
    int keepFirst;  // elements kept from the start (after dropping)
    int dropFirst;  // elements dropped from the start
    float volume;
    bool external;
    bool mute;
  };
  const Case cases[] = {
      // V0, E1, L2 read; M3 .. F7 back to their defaults.
      {"three elements", 3, 0, 0.75f, false, false},
      // Every element one place early: none matches, nothing changes.
      {"shifted", 10, 1, 0.3f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VL::GP::Document document;
    ASSERT_TRUE(document.create("preset-part"));
    XmlNode root = document.rootElement();
    volume.setValue(0.75f);
    external.setValue(false);
    mute.setValue(true);
    side.writePresetPartXml(root);
    XmlNode part = root;
    ASSERT_TRUE(part.firstChildElement());
    ASSERT_EQ(part.getName(), "sidechain-input-preset-part");
    std::vector<XmlNode> elements;
    XmlNode e = part;
    if (e.firstChildElement()) do
        elements.push_back(e);
      while (e.nextSiblingElement());
    ASSERT_EQ(elements.size(), 10u);
    for (int i = 0; i < 10; ++i)
      if (i < c.dropFirst || i >= c.dropFirst + c.keepFirst) part.removeChild(elements[size_t(i)]);

    volume.setValue(0.3f);
    external.setValue(true);
    mute.setValue(true);
    side.readPresetPartXml(root);
    float v = 0.0f;
    volume.getValue(v);
    EXPECT_FLOAT_EQ(v, c.volume);
    EXPECT_EQ(external.asBool(), c.external);
    EXPECT_EQ(mute.asBool(), c.mute);
  }
}

}  // namespace

// The host's view of a new rack: which parameter each index binds and the
// names the host gets at 8, 7 and 6 characters (component and parameter
// name, then both shortened step by step).
TEST_F(FixedComponentsTest, TheGlobalEffectsAreActiveOnlyWhileTheyHoldAComponentAndTheirSwitchIsOn) {
  auto& global = static_cast<VL::ORA::COMP::GlobalFx&>(fixed(Rack::kGlobalFx));
  ParameterBase& power = parameter(Rack::kGlobalFx, "Pwr");
  // Empty: never active, even switched on.
  EXPECT_TRUE(power.asBool());
  EXPECT_FALSE(global.isActive());
  EXPECT_TRUE(global.isOff());

  global.takeChangeCount();
  Component* amp = global.createComponent(VL::ORA::COMP::AC30::kTypeId).release();
  ASSERT_NE(amp, nullptr);
  global.insertComponent(amp, nullptr, true, false);
  rack().compile();
  EXPECT_TRUE(global.isActive());
  // Started as processing would start it (this fixture runs no audio).
  amp->switchAudioOn();
  EXPECT_GT(global.takeChangeCount(), 0);
  EXPECT_EQ(global.changeCount(), 0);
  EXPECT_EQ(rack().globalEffectsComponents(), std::vector<Component*>{amp});
  EXPECT_FALSE(amp->isOff());

  // The switch carries the child with it; on again, the child follows its
  // own switch.
  power.setValue(false);
  EXPECT_FALSE(global.isActive());
  EXPECT_TRUE(amp->isOff());
  power.setValue(true);
  EXPECT_TRUE(global.isActive());
  EXPECT_FALSE(amp->isOff());
  ParameterBase* ampPower = amp->audio()->powerParameter();
  ASSERT_NE(ampPower, nullptr);
  ampPower->setValue(false);
  power.setValue(false);
  power.setValue(true);
  EXPECT_TRUE(amp->isOff());

  // The last child gone: inactive again.
  global.removeComponent(amp, false);
  EXPECT_FALSE(global.isActive());
  EXPECT_GT(global.changeCount(), 0);
  EXPECT_TRUE(rack().globalEffectsComponents().empty());
}

// The host numbers of the components inside the Global FX are stored in
// the Global FX's own state, the rack's below 384 (the Global FX's switch,
// 383, among them) in the rack's document: each once, and a state read
// restores both.
TEST_F(FixedComponentsTest, TheGlobalEffectsKeepTheHostNumbersOfTheirComponentsWithTheirState) {
  auto& global = static_cast<VL::ORA::COMP::GlobalFx&>(fixed(Rack::kGlobalFx));
  Component* amp = global.createComponent(VL::ORA::COMP::AC30::kTypeId).release();
  ASSERT_NE(amp, nullptr);
  global.insertComponent(amp, nullptr, true, false);
  rack().compile();
  ASSERT_EQ(automation().automationNumber(amp->uuid()), 384) << "the first number of the Global FX's part";
  automation().unregisterComponent(*amp);
  automation().registerComponent(*amp, 400);
  automation().rebuildSlots();
  ASSERT_EQ(automation().parameterForNumber(400), amp->audio()->powerParameter());

  VL::GP::Document state;
  ASSERT_TRUE(state.create("state"));
  XmlNode root = state.rootElement();
  db->writeXml(root);
  const auto numbersIn = [](XmlNode element) {
    std::string numbers;
    for (bool more = element.firstChildElement(); more; more = element.nextSiblingElement())
      if (element.hasName("host-automationdb"))
        for (bool entry = element.firstChildElement(); entry; entry = element.nextSiblingElement())
          numbers += element.getAttributeText("automation-number").str() + " ";
    return numbers;
  };
  XmlNode globalElement = root;
  for (const char* name : {"aq-rack", "fix-components"}) {
    ASSERT_TRUE(globalElement.firstChildElement());
    while (!globalElement.hasName(name)) ASSERT_TRUE(globalElement.nextSiblingElement()) << name;
  }
  ASSERT_TRUE(globalElement.firstChildElement());
  while (globalElement.getAttributeText("id").str() != "99000") ASSERT_TRUE(globalElement.nextSiblingElement());
  ASSERT_TRUE(globalElement.firstChildElement());  // "complete"
  ASSERT_TRUE(globalElement.firstChildElement());  // "component"
  EXPECT_EQ(numbersIn(globalElement), "400 ");
  XmlNode realTime = root;
  ASSERT_TRUE(realTime.firstChildElement());
  while (!realTime.hasName("realtimecontroldb")) ASSERT_TRUE(realTime.nextSiblingElement());
  const std::string rackNumbers = numbersIn(realTime);
  EXPECT_EQ(rackNumbers.find("400"), std::string::npos) << rackNumbers;
  EXPECT_NE(rackNumbers.find("383 "), std::string::npos) << rackNumbers;

  Owner otherOwner;
  VL::ORA::DB::Database other;
  other.setInstrument(&otherOwner);
  other.initialise();
  other.setSampleRate(kRate, kBlock);
  other.soundDatabase()->rack().addFixedComponents();
  other.readXml(state.rootElement(), true);
  const VL::ORA::DB::HostAutomationDatabase& restored = other.realTimeControlDatabase()->hostAutomation();
  Component* readGlobal = other.soundDatabase()->rack().fixedComponent(Rack::kGlobalFx);
  ASSERT_NE(readGlobal->firstChild(), nullptr);
  EXPECT_EQ(readGlobal->firstChild()->uuid(), amp->uuid());
  EXPECT_EQ(restored.automationNumber(amp->uuid()), 400);
  EXPECT_EQ(restored.parameterForNumber(400), readGlobal->firstChild()->audio()->powerParameter());
  EXPECT_EQ(restored.parameterForNumber(383), readGlobal->audio()->findParameter("Pwr"));
  EXPECT_EQ(restored.parameterForNumber(384), nullptr);
}

TEST_F(FixedComponentsTest, TheGlobalEffectsKeepAutomationOnWhateverTheirStateSays) {
  ComponentAudioBase& audio = audioOf(Rack::kGlobalFx);
  EXPECT_TRUE(audio.automationEnabled());
  VL::GP::Document document;
  ASSERT_TRUE(document.create("component"));
  XmlNode element = document.rootElement();
  audio.writeXml(element);
  XmlNode parameters = element;
  ASSERT_TRUE(parameters.firstChildElement());  // "component-audio"
  ASSERT_TRUE(parameters.firstChildElement());  // "parameters"
  ASSERT_TRUE(parameters.hasName("parameters"));
  parameters.setAttribute("enable-automation", "0");
  audio.readXml(document.rootElement());
  EXPECT_TRUE(audio.automationEnabled());
}

TEST_F(FixedComponentsTest, ANewRackNumbersTheFixedComponentsParametersForTheHost) {
  struct Row {
    int32_t index;
    const char* component;  // null: unbound
    const char* id;
    const char* name8;
    const char* name7;
    const char* name6;
  };
  std::vector<Row> rows;
  // The sixteen macro knobs, 0-15, named after the rack-level controllers
  // of their slots: the twelve default global controls ("XK Pedal", ...)
  // first, then controllers still under their default "Control N" name.
  static const std::string kIds[16] = {"MCR1", "MCR2",  "MCR3",  "MCR4",  "MCR5",  "MCR6",  "MCR7",  "MCR8",
                                       "MCR9", "MCR10", "MCR11", "MCR12", "MCR13", "MCR14", "MCR15", "MCR16"};
  for (int32_t i = 0; i < 16; ++i) {
    if (i < 12)
      rows.push_back({i, "Macros", kIds[i].c_str(), "Mac.XK ", "Mac.XK ", "M.XK"});
    else
      rows.push_back({i, "Macros", kIds[i].c_str(), "Mac.Con", "Mac.Con", "M.Co"});
  }
  const Row fixedRows[] = {
      // The preset volume at 256; its second parameter leaves 257 to the
      // rack header and goes to 302, the rest follow it.
      {256, "Preset Volume", "PV", "Pre.Vol", "Pre.Vol", "P.Vo"},
      {302, "Preset Volume", "DV", "Pre.Dry", "Pre.Dry", "P.Dr"},
      {303, "Preset Volume", "WV", "Pre.Wet", "Pre.Wet", "P.We"},
      {304, "Preset Volume", "MX", "Pre.Mix", "Pre.Mix", "P.Mi"},
      {305, "Preset Volume", "PX", "Pre.Pre", "Pre.Pre", "P.Pr"},
      // The rack header from 257; its sixth parameter would take the
      // tuner's 262 and is never bound.
      {257, "Rack", "A", "Rac.Inp", "Rac.Inp", "R.In"},
      {258, "Rack", "G", "Rac.Gat", "Rac.Gat", "R.Ga"},
      {259, "Rack", "T", "Rac.Gat", "Rac.Gat", "R.Ga"},
      {260, "Rack", "MV", "Rac.Mas", "Rac.Mas", "R.Ma"},
      {261, "Rack", "L", "Rac.Lim", "Rac.Lim", "R.Li"},
      // The tuner's one automatable parameter.
      {262, "Tuner", "sM", "Tun.Sil", "Tun.Sil", "T.Si"},
      // Tape deck 1 from 276.
      {276, "TapeDeck 1", "pl", "Tap.Play", "Tap.Pla", "T.Pl"},
      {277, "TapeDeck 1", "st", "Tap.Stop", "Tap.Sto", "T.St"},
      {278, "TapeDeck 1", "rec", "Tap.Rec", "Tap.Rec", "T.Re"},
      {279, "TapeDeck 1", "te", "Tap.Spe", "Tap.Spe", "T.Sp"},
      {280, "TapeDeck 1", "tr", "Tap.Tra", "Tap.Tra", "T.Tr"},
      {281, "TapeDeck 1", "tu", "Tap.Tune", "Tap.Tun", "T.Tu"},
      {282, "TapeDeck 1", "pv", "Tap.Vol", "Tap.Vol", "T.Vo"},
      {283, "TapeDeck 1", "rv", "Tap.Rec", "Tap.Rec", "T.Re"},
      {284, "TapeDeck 1", "pp", "Tap.Pos", "Tap.Pos", "T.Po"},
      {285, "TapeDeck 1", "lsh", "Tap.Loo", "Tap.Loo", "T.Lo"},
      {286, "TapeDeck 1", "leh", "Tap.Loo", "Tap.Loo", "T.Lo"},
      {287, "TapeDeck 1", "l", "Tap.Loop", "Tap.Loo", "T.Lo"},
      // The metronome from 288.
      {288, "Metronome", "Pwr", "Met.On/", "Met.On/", "M.On"},
      {289, "Metronome", "Sn", "Met.Sync", "Met.Syn", "M.Sy"},
      {290, "Metronome", "Tp", "Met.Tap", "Met.Tap", "M.Ta"},
      {291, "Metronome", "Mu", "Met.Mute", "Met.Mut", "M.Mu"},
      {292, "Metronome", "Vl", "Met.Vol", "Met.Vol", "M.Vo"},
      // Tape deck 2 from 293.
      {293, "TapeDeck 2", "pv", "Tap.Vol", "Tap.Vol", "T.Vo"},
      {294, "TapeDeck 2", "pl", "Tap.Play", "Tap.Pla", "T.Pl"},
      {295, "TapeDeck 2", "st", "Tap.Stop", "Tap.Sto", "T.St"},
      {296, "TapeDeck 2", "rec", "Tap.Rec", "Tap.Rec", "T.Re"},
      {297, "TapeDeck 2", "pp", "Tap.Pos", "Tap.Pos", "T.Po"},
      {298, "TapeDeck 2", "lsh", "Tap.Loo", "Tap.Loo", "T.Lo"},
      {299, "TapeDeck 2", "leh", "Tap.Loo", "Tap.Loo", "T.Lo"},
      {300, "TapeDeck 2", "l", "Tap.Loop", "Tap.Loo", "T.Lo"},
      {301, "TapeDeck 2", "rv", "Tap.Rec", "Tap.Rec", "T.Re"},
      // The global effects' switch, the rack's last number.
      {383, "Global FX", "Pwr", "Glo.On/", "Glo.On/", "G.On"},
      // The side-chain input offers nothing: its start stays unbound.
      {306, nullptr, nullptr, "P307", "P307", "P307"},
      // Nothing of the user's yet.
      {16, nullptr, nullptr, "P017", "P017", "P017"},
      {511, nullptr, nullptr, "P512", "P512", "P512"},
  };
  rows.insert(rows.end(), std::begin(fixedRows), std::end(fixedRows));

  const auto expectRow = [this](const Row& r) {
    SCOPED_TRACE(r.index);
    ParameterBase* bound = automation().parameterForNumber(r.index);
    if (r.component == nullptr) {
      EXPECT_EQ(bound, nullptr);
      std::string text;
      EXPECT_TRUE(automation().parameterDisplay(r.index, 0.5f, text));
      EXPECT_EQ(text, "unused");
    } else {
      ASSERT_NE(bound, nullptr);
      EXPECT_EQ(bound->component()->typeName(), r.component);
      EXPECT_EQ(bound->id(), r.id);
      EXPECT_EQ(bound->automationIndex(), r.index);
    }
    EXPECT_EQ(automation().parameterName(r.index, 8), r.name8);
    EXPECT_EQ(automation().parameterName(r.index, 7), r.name7);
    EXPECT_EQ(automation().parameterName(r.index, 6), r.name6);
  };
  for (const Row& r : rows) expectRow(r);
  // The header's host bypass is recorded but never bound; the switches of
  // the decks and the preset volume take no number.
  EXPECT_EQ(parameter(Rack::kRackHeader, "VBP").automationIndex(), -1);
  for (auto slot : {Rack::kTapeDeck1, Rack::kTapeDeck2, Rack::kPresetVolume})
    if (ParameterBase* power = audioOf(slot).findParameter("Pwr")) {
      EXPECT_EQ(power->automationIndex(), -1) << slot;
    }
  // No fixed parameter lands anywhere else below 384.
  for (int32_t i = 0; i < 384; ++i) {
    if (automation().parameterForNumber(i) == nullptr) continue;
    const bool listed =
        std::any_of(rows.begin(), rows.end(), [i](const Row& r) { return r.index == i && r.component != nullptr; });
    EXPECT_TRUE(listed) << i << " is bound to " << automation().parameterForNumber(i)->component()->typeName() << " "
                        << automation().parameterForNumber(i)->id();
  }

  // The M1 rack: "VE Dor" takes the first user numbers from 16 (its "Stereo"
  // switch is not automatable), the cabinet put behind it follows at 30.
  auto amplifier = db->componentsDatabase()->createComponent(38000);
  ASSERT_TRUE(amplifier);
  rack().appendComponent(amplifier.release());
  const Row m1Rows[] = {
      {16, "VE Dor", "Pwr", "VE .On/", "VE .On/", "V.On"},
      {17, "VE Dor", "Vol", "VE .N V", "VE .N V", "V.N "},
      {18, "VE Dor", "Br", "VE .B V", "VE .B V", "V.B "},
      {19, "VE Dor", "Tb", "VE .Tre", "VE .Tre", "V.Tr"},
      {20, "VE Dor", "Bs", "VE .Bass", "VE .Bas", "V.Ba"},
      {21, "VE Dor", "Tc", "VE .Ton", "VE .Ton", "V.To"},
      {22, "VE Dor", "TSp", "VE .Spe", "VE .Spe", "V.Sp"},
      {23, "VE Dor", "TDt", "VE .Dep", "VE .Dep", "V.De"},
      {24, "VE Dor", "Hz", "VE .Pow", "VE .Pow", "V.Po"},
      {25, "VE Dor", "Vr", "VE .VAC", "VE .VAC", "V.VA"},
      {26, "VE Dor", "Sg", "VE .Sag", "VE .Sag", "V.Sa"},
      {27, "VE Dor", "Rsp", "VE .Res", "VE .Res", "V.Re"},
      {28, "VE Dor", "Bia", "VE .Bias", "VE .Bia", "V.Bi"},
      {29, "VE Dor", "A5M", "VE .AQ5", "VE .AQ5", "V.AQ"},
      {30, "Rurudoz Azaruzu Rur", "Pwr", "Rur.On/", "Rur.On/", "R.On"},
      {31, "Rurudoz Azaruzu Rur", "MV", "Rur.Vol", "Rur.Vol", "R.Vo"},
      {32, "Rurudoz Azaruzu Rur", "c", "Rur.X-F", "Rur.X-F", "R.X-"},
      {33, nullptr, nullptr, "P034", "P034", "P034"},
      // The fixed blocks keep their numbers.
      {15, "Macros", "MCR16", "Mac.Con", "Mac.Con", "M.Co"},
      {256, "Preset Volume", "PV", "Pre.Vol", "Pre.Vol", "P.Vo"},
  };
  for (const Row& r : m1Rows) expectRow(r);
}

namespace {

// The rack's state text of a document.
std::string stateText(VL::ORA::DB::Database& database) {
  VL::GP::Document document;
  EXPECT_TRUE(document.create("state"));
  XmlNode root = document.rootElement();
  database.soundDatabase()->rack().writeXml(root);
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  EXPECT_TRUE(document.write(stream, false));
  const std::vector<uint8_t> bytes = stream.writtenBytes();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(FixedComponentsTest, TheFixedComponentsStateReadsBackUnchanged) {
  // Changed from the defaults where a reader could lose it.
  auto* tuner = static_cast<VL::ORA::COMP::TunerComponent*>(&fixed(Rack::kTuner));
  tuner->setTuningMode(7);
  parameter(Rack::kTuner, "rf").setValue(int32_t(445));
  parameter(Rack::kTuner, "TP").setValue(int32_t(40));
  static_cast<VL::ORA::COMP::MacrosAU&>(audioOf(Rack::kMacros)).setNumMacroControls(12);
  static_cast<VL::ORA::COMP::Macros&>(fixed(Rack::kMacros)).setRackMacroMode(2, 1);
  parameter(Rack::kMacros, "MCR5").setValue(0.25f);
  parameter(Rack::kSidechainInput, "V0").setValue(0.75f);
  parameter(Rack::kMetronome, "Mu").setValue(false);
  auto& global = static_cast<VL::ORA::COMP::GlobalFx&>(fixed(Rack::kGlobalFx));
  // A container inside (a plain one: its state reads back exactly).
  Component* inner = global.createComponent(VL::ORA::COMP::ComponentContainer::kContainerType).release();
  inner->setViewMode(1);
  global.insertComponent(inner, nullptr, true, false);
  parameter(Rack::kGlobalFx, "Pwr").setValue(false);
  const std::string written = stateText(*db);

  Owner otherOwner;
  VL::ORA::DB::Database other;
  other.setInstrument(&otherOwner);
  other.initialise();
  other.setSampleRate(kRate, kBlock);
  other.soundDatabase()->rack().addFixedComponents();
  VL::GP::Document document;
  ASSERT_TRUE(document.readFromString(written));
  XmlNode root = document.rootElement();
  other.soundDatabase()->rack().readXml(root, true);
  Rack& read = other.soundDatabase()->rack();
  auto* readTuner = static_cast<VL::ORA::COMP::TunerComponent*>(read.fixedComponent(Rack::kTuner));
  EXPECT_EQ(readTuner->tuningMode(), 7u);
  EXPECT_EQ(static_cast<VL::ORA::COMP::MacrosAU*>(read.fixedComponent(Rack::kMacros)->audio())->numMacroControls(), 12);
  EXPECT_TRUE(static_cast<VL::ORA::COMP::Macros*>(read.fixedComponent(Rack::kMacros))->hasRackMacro(2));
  Component* readGlobal = read.fixedComponent(Rack::kGlobalFx);
  ASSERT_NE(readGlobal->firstChild(), nullptr);
  EXPECT_EQ(readGlobal->firstChild()->typeId(), VL::ORA::COMP::ComponentContainer::kContainerType);
  EXPECT_FALSE(readGlobal->audio()->findParameter("Pwr")->asBool());
  EXPECT_TRUE(readGlobal->isOff());
  EXPECT_EQ(stateText(other), written);
}

TEST_F(FixedComponentsTest, TheTunersChunkCarriesItsModeAndAShortOneKeepsIt) {
  VL::ORA::COMP::TunerComponent source;
  source.configure();
  source.setTuningMode(5);
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
  ASSERT_TRUE(source.writeChunk(stream));
  const std::vector<uint8_t> full = stream.writtenBytes();

  VL::ORA::COMP::TunerComponent target;
  target.configure();
  auto read = [&target](const std::vector<uint8_t>& bytes) {
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return target.readChunk(in);
  };
  ASSERT_TRUE(read(full));
  EXPECT_EQ(target.tuningMode(), 5u);

  // The same block without the mode: the base reads, the mode stays.
  VL::GP::MemoryStream shortStream(VL::GP::StorageMode::ReadWrite, 0, 1024);
  {
    VL::ORA::DB::ChunkBlockWrite block(shortStream, 1);
    source.Component::writeChunk(shortStream);
    block.countValue();
    block.finish();
  }
  target.setTuningMode(9);
  EXPECT_TRUE(read(shortStream.writtenBytes()));
  EXPECT_EQ(target.tuningMode(), 9u);
  // Garbage fails and keeps the mode.
  EXPECT_FALSE(read(std::vector<uint8_t>(12, 0xEE)));
  EXPECT_EQ(target.tuningMode(), 9u);
}

// Through the rack's own process lists: the shown tuner in silent mode
// silences the rack, with the fork it is heard through the mix pair, and
// hidden it passes.
TEST_F(FixedComponentsTest, TheTunerActsThroughTheRacksLists) {
  Component& tuner = fixed(Rack::kTuner);
  parameter(Rack::kTuner, "sM").setValue(true);
  auto peakOut = [this](float level) {
    std::vector<float> in(kBlock), out(kBlock, 0.0f), outRight(kBlock, 0.0f);
    for (int32_t i = 0; i < kBlock; ++i) in[size_t(i)] = level * std::sin(0.05f * float(i));
    float peak = 0.0f;
    for (int block = 0; block < 64; ++block) {
      ampora_test::processStereoBlock(rack().audioRack(), in.data(), in.data(), out.data(), outRight.data(), kBlock);
      if (block >= 32)
        for (float v : out) peak = std::max(peak, std::fabs(v));
    }
    return peak;
  };
  tuner.setVisible(true);
  EXPECT_EQ(peakOut(0.25f), 0.0f) << "shown and silent";
  parameter(Rack::kTuner, "Fo").setValue(true);
  EXPECT_GT(peakOut(0.25f), 0.001f) << "the fork through the mix pair";
  tuner.setVisible(false);
  EXPECT_GT(peakOut(0.25f), 0.1f) << "hidden: the signal passes";
}
