#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <atomic>
#include <thread>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/quiet_effect.h"
#include "host/core/thread_helpers.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/controller_events.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/midi_message.h"
#include "rack/component/parameter.h"
#include "rack/component/process_list.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/value_converter.h"
#include "rack/tables/parameter_tables.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "platform/registry.h"
#include "support/alloc_counter.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

using VL::GP::XmlNode;
using VL::ORA::COMP::decodeMidiBytes;
using VL::ORA::COMP::MidiMessageInfo;
using VL::ORA::COMP::Parameter;
using VL::ORA::COMP::ParameterBase;

namespace {

void initXml() {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
}

}  // namespace

TEST(MidiMessage, DecodesAndClassifiesMessages) {
  struct Case {
    uint8_t status, d1, d2;
    uint32_t kind;
    int32_t number;
  };
  const Case cases[] = {
      {0x90, 60, 100, MidiMessageInfo::kNoteOn, 60},     {0x90, 60, 0, MidiMessageInfo::kNoteOff, 60},
      {0x83, 61, 5, MidiMessageInfo::kNoteOff, 61},      {0xB0, 7, 127, MidiMessageInfo::kControlChange, 7},
      {0xB0, 32, 5, MidiMessageInfo::kListSelection, 5}, {0xC2, 12, 0, MidiMessageInfo::kProgramChange, 12},
      {0xE0, 0, 64, MidiMessageInfo::kPitchBend, -1},    {0xF8, 0, 0, MidiMessageInfo::kOther, -1},
      {0x45, 0, 0, MidiMessageInfo::kOther, -1},
  };
  for (const Case& c : cases) {
    const VL::ORA::COMP::MidiClass k =
        VL::ORA::COMP::classifyMidiMessage(VL::ORA::COMP::packMidiWord(c.status, c.d1, c.d2));
    EXPECT_EQ(k.kind, c.kind) << int(c.status) << "/" << int(c.d1);
    EXPECT_EQ(k.number, c.number) << int(c.status) << "/" << int(c.d1);
  }
  EXPECT_NEAR(decodeMidiBytes(0x90, 60, 0).frequency, 261.6256f, 1e-3f);
  EXPECT_FLOAT_EQ(decodeMidiBytes(0xB0, 7, 127).value, 1.0f);
  EXPECT_FLOAT_EQ(decodeMidiBytes(0xE0, 0, 64).value, 0.0f);
  EXPECT_FLOAT_EQ(decodeMidiBytes(0xE0, 127, 127).value, 8191.0f / 8192.0f);
  EXPECT_FLOAT_EQ(decodeMidiBytes(0xE0, 0, 0).value, -1.0f);
  EXPECT_EQ(decodeMidiBytes(0xF8, 1, 2).channel, 8);
}

// ---------------------------------------------------------------------------
// Controller events

TEST(ControllerEvents, CodesValuesAndKindsOfEveryEventClass) {
  using VL::ORA::AUDIO::ABAutomationEvent;
  using VL::ORA::AUDIO::ABMidiEvent;
  using VL::ORA::AUDIO::Event;
  using VL::ORA::AUDIO::makeEventCode;
  using VL::ORA::AUDIO::Stompdeck3Event;
  using VL::ORA::COMP::packMidiWord;
  const ABMidiEvent noteOn(packMidiWord(0x92, 60, 100));
  const ABMidiEvent noteOffByVelocity(packMidiWord(0x92, 60, 0));
  const ABMidiEvent controlChange(packMidiWord(0xB3, 7, 127));
  const ABMidiEvent bendLow(packMidiWord(0xE0, 0, 0));
  const ABMidiEvent bendCentre(packMidiWord(0xE0, 0, 64));
  const ABMidiEvent program(packMidiWord(0xC1, 12, 0));
  const ABMidiEvent channelPressure(packMidiWord(0xD1, 90, 0));
  const ABMidiEvent polyPressure(packMidiWord(0xA1, 60, 90));
  const ABMidiEvent bankSelect(packMidiWord(0xB1, 32, 5));
  const ABAutomationEvent automation(300, 1.5f);
  const ABAutomationEvent automationLow(1, -0.2f);
  const Stompdeck3Event pedal(9, 1.5f);
  const Stompdeck3Event footSwitch(0, -0.2f);
  struct Case {
    const char* what;
    const Event& event;
    uint32_t code;
    float value;
    bool control;
    bool binary;
    int32_t source;
  };
  const Case cases[] = {
      {"note on", noteOn, makeEventCode(1, 0, 60, 2), 1.0f, true, true, 1},
      {"note on with velocity 0 is a note off", noteOffByVelocity, makeEventCode(1, 0, 60, 2), 0.0f, true, true, 1},
      {"control change", controlChange, makeEventCode(1, 2, 7, 3), 1.0f, true, false, 1},
      {"pitch bend at the bottom", bendLow, makeEventCode(1, 7, 0, 0), 0.0f, true, false, 1},
      {"pitch bend at the centre", bendCentre, makeEventCode(1, 7, 0, 0), 0.5f, true, false, 1},
      {"program change", program, makeEventCode(1, 0, 0, 1), 0.0f, false, false, 1},
      {"channel pressure", channelPressure, makeEventCode(1, 0, 0, 1), 0.0f, false, false, 1},
      {"poly pressure", polyPressure, makeEventCode(1, 0, 0, 1), 0.0f, false, false, 1},
      {"bank select", bankSelect, makeEventCode(1, 0, 0, 1), 0.0f, false, false, 1},
      {"automation", automation, makeEventCode(4, 0, 44, 1), 1.0f, true, false, 4},
      {"automation below 0", automationLow, makeEventCode(4, 0, 1, 0), 0.0f, true, false, 4},
      {"foot-controller pedal", pedal, makeEventCode(25, 9, 0, 0), 1.0f, true, false, 25},
      {"foot-controller switch", footSwitch, makeEventCode(25, 0, 0, 0), 0.0f, true, true, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.event.code(), c.code) << c.what;
    EXPECT_FLOAT_EQ(c.event.value(), c.value) << c.what;
    EXPECT_EQ(c.event.isControlEvent(), c.control) << c.what;
    EXPECT_EQ(c.event.isBinary(), c.binary) << c.what;
    EXPECT_EQ(c.event.sourceType(), c.source) << c.what;
  }
  EXPECT_TRUE(Stompdeck3Event(13, 0.5f).isBinary()) << "only controls 9 to 12 are continuous";

  // The event database's learn event answers for the event it wraps.
  VL::ORA::AUDIO::AbstractEvent learn;
  learn.wrapped = &controlChange;
  learn.isSwitch = 1;
  EXPECT_TRUE(learn.isControlEvent());
  EXPECT_TRUE(learn.isBinary());
  EXPECT_FLOAT_EQ(learn.value(), 1.0f);
  EXPECT_EQ(learn.sourceType(), 23);
  EXPECT_EQ(learn.code(), 0u);
  learn.wrapped = &program;
  EXPECT_FALSE(learn.isControlEvent());
}

TEST(ControllerEvents, NamesOfCodesLogicalEventsAndKeys) {
  using VL::ORA::AUDIO::makeEventCode;
  struct Case {
    uint32_t code;
    const char* name;
  };
  const Case events[] = {
      {makeEventCode(1, 0, 60, 0), "Key 60 on"},
      {makeEventCode(1, 1, 60, 5), "Key 60 off"},
      {makeEventCode(1, 2, 7, 3), "CC # 7"},
      {makeEventCode(1, 7, 0, 0), "Pitch Bend"},
      {makeEventCode(1, 5, 32, 0), ""},
      {makeEventCode(4, 0, 44, 1), "Automation #300"},
      {makeEventCode(4, 0, 0xFF, 0xFF), "Automation #-1"},
      {makeEventCode(20, 32, 0, 0), "Key Space"},
      {makeEventCode(20, 65, 0, 0), "Key A"},
      {makeEventCode(22, 3, 0, 0), "XK1 Switch 4"},
      {makeEventCode(22, 4, 0, 0), "XK1 Pedal"},
      {makeEventCode(24, 2, 0, 0), "XK2 Switch 3"},
      {makeEventCode(24, 4, 0, 0), ""},
      {makeEventCode(24, 6, 0, 0), "XK2 KickDown"},
      {makeEventCode(24, 8, 0, 0), "XK2 External Pedal 2"},
      {makeEventCode(24, 9, 0, 0), "XK2 Pedal"},
      {makeEventCode(24, 10, 0, 0), ""},
      {makeEventCode(25, 0, 0, 0), "XK Switch 5"},
      {makeEventCode(25, 3, 0, 0), "XK Switch 8"},
      {makeEventCode(25, 4, 0, 0), "XK Switch 1"},
      {makeEventCode(25, 7, 0, 0), "XK Switch 4"},
      {makeEventCode(25, 8, 0, 0), "XK KickDown"},
      {makeEventCode(25, 11, 0, 0), "XK Pedal"},
      {makeEventCode(25, 12, 0, 0), ""},
      {makeEventCode(23, 1, 0, 0), ""},
  };
  for (const Case& c : events) EXPECT_EQ(VL::ORA::AUDIO::controllerEventName(c.code), c.name) << std::hex << c.code;

  const Case logical[] = {
      {makeEventCode(23, 2, 4, 0), "Switch 1"},      {makeEventCode(23, 2, 0, 0), "Switch 5"},
      {makeEventCode(23, 1, 9, 0), "Controller 10"}, {makeEventCode(23, 1, 3, 0), "Controller 08"},
      {makeEventCode(0, 3, 0, 0), "Prev Sound"},     {makeEventCode(23, 8, 0, 0), "Bank Jump"},
      {makeEventCode(23, 9, 0, 0), "Snapshot"},      {makeEventCode(23, 10, 0, 1), "Midi Controller 257"},
      {makeEventCode(23, 11, 0, 0), "unknown"},
  };
  for (const Case& c : logical) EXPECT_EQ(VL::ORA::AUDIO::abstractEventName(c.code), c.name) << std::hex << c.code;

  EXPECT_EQ(VL::ORA::AUDIO::keyName(126), "ESC");
  EXPECT_EQ(VL::ORA::AUDIO::keyName(1), "ESC");
  EXPECT_EQ(VL::ORA::AUDIO::keyName(93), "Right Bracket");
  EXPECT_EQ(VL::ORA::AUDIO::keyName(65), "A");
  EXPECT_EQ(VL::ORA::AUDIO::keyName(0xE9), "\xC3\xA9") << "a character beyond ASCII comes as UTF-8";

  EXPECT_EQ(VL::ORA::AUDIO::eventKind(makeEventCode(1, 7, 3, 2)), 7);
  EXPECT_TRUE(VL::ORA::AUDIO::isMidiCode(makeEventCode(1, 2, 7, 0)));
  EXPECT_FALSE(VL::ORA::AUDIO::isMidiCode(makeEventCode(4, 2, 7, 0)));
  for (uint8_t kind = 0; kind < 12; ++kind)
    EXPECT_EQ(VL::ORA::AUDIO::isExtendedEventCode(makeEventCode(99, kind, 1, 1)), kind >= 3 && kind <= 8) << int(kind);
}

// ---------------------------------------------------------------------------
// Value converters and adaptors

namespace {

using VL::ORA::COMP::CachedValueAdaptor;
using VL::ORA::COMP::EffectGetValueAdaptor;
using VL::ORA::COMP::EffectGetValueAdaptorStereo;
using VL::ORA::COMP::EffectValueChangeAdaptor;
using VL::ORA::COMP::EffectValueChangeAdaptorDouble;
using VL::ORA::COMP::EffectValueChangeAdaptorDoubleIdx;
using VL::ORA::COMP::EffectValueChangeAdaptorIdx;
using VL::ORA::COMP::EffectValueChangeAdaptorReverse;
using VL::ORA::COMP::EffectValueChangeAdaptorStereo;
using VL::ORA::COMP::LinearValueConverter;
using VL::ORA::COMP::ValueConverter;

// A DSP object that records what its setters were given.
struct FakeDsp {
  void setLevel(float v) {
    level = v;
    ++writes;
  }
  float getLevel() const { return level; }
  float quantisedLevel() const { return std::round(level * 4.0f) / 4.0f; }
  void setBand(int index, float v) {
    bands[index] = v;
    ++writes;
  }
  float getBand(int index) const { return bands[index]; }
  float level = 0.0f;
  float bands[4] = {};
  int writes = 0;
};

struct FakePair {
  FakeDsp& left() { return l; }
  FakeDsp& right() { return r; }
  const FakeDsp& left() const { return l; }
  const FakeDsp& right() const { return r; }
  bool stereo() const { return on; }
  FakeDsp l, r;
  bool on = false;
};

}  // namespace

TEST(ValueConverters, FloatFormsRoundingAndTheDspBindings) {
  const ValueConverter<bool> toBool;
  const ValueConverter<int32_t> toInt;
  CachedValueAdaptor<float, LinearValueConverter<float>> gate;
  EXPECT_FALSE(std::isfinite(gate.toNormalized(0.5f))) << "bounds 0 and 0 until the component sets them";
  gate.lo = 0.0f;
  gate.hi = 2.0f / 3.0f;
  CachedValueAdaptor<int32_t, LinearValueConverter<int32_t>> mode;
  mode.lo = 0.0f;
  mode.hi = 3.0f;
  CachedValueAdaptor<bool, LinearValueConverter<bool>> threshold;
  threshold.lo = -1.0f;
  threshold.hi = 1.0f;

  FakeDsp dsp;
  FakePair pair;
  EffectValueChangeAdaptor<float, FakeDsp, &FakeDsp::setLevel> plain;
  EffectValueChangeAdaptorReverse<float, FakeDsp, &FakeDsp::setLevel> reverse;
  EffectValueChangeAdaptorDouble<float, FakeDsp, &FakeDsp::setLevel, &FakeDsp::quantisedLevel> twoWay;
  EffectValueChangeAdaptorIdx<float, FakeDsp, &FakeDsp::setBand, 2> band;
  EffectValueChangeAdaptorDoubleIdx<float, FakeDsp, &FakeDsp::setBand, &FakeDsp::getBand, 3> bandReadBack;
  EffectValueChangeAdaptorStereo<float, FakePair, &FakeDsp::setLevel> both;
  EffectGetValueAdaptor<float, FakeDsp, &FakeDsp::getLevel> meter;
  EffectGetValueAdaptorStereo<float, FakePair, &FakeDsp::getLevel> pairMeter;

  // Each row runs its steps on fresh DSP objects and answers one number.
  struct Case {
    const char* what;
    std::function<float()> run;
    float expected;
  };
  const Case cases[] = {
      {"bool 0.5 rounds to even: false", [&] { return float(toBool.fromNormalized(0.5f)); }, 0.0f},
      {"bool 0.51", [&] { return float(toBool.fromNormalized(0.51f)); }, 1.0f},
      {"bool 1.5", [&] { return float(toBool.fromNormalized(1.5f)); }, 1.0f},
      {"bool 2.0", [&] { return float(toBool.fromNormalized(2.0f)); }, 1.0f},
      {"bool -0.6 rounds to -1: true", [&] { return float(toBool.fromNormalized(-0.6f)); }, 1.0f},
      {"bool form of true", [&] { return toBool.toNormalized(true); }, 1.0f},
      {"int 2.5 to even", [&] { return float(toInt.fromNormalized(2.5f)); }, 2.0f},
      {"int 3.5 to even", [&] { return float(toInt.fromNormalized(3.5f)); }, 4.0f},
      {"int -2.5 to even", [&] { return float(toInt.fromNormalized(-2.5f)); }, -2.0f},
      {"int form of 7 is not scaled", [&] { return toInt.toNormalized(7); }, 7.0f},
      {"int NaN", [&] { return float(toInt.fromNormalized(std::nanf(""))); }, 0.0f},
      {"linear float form of 1/3", [&] { return gate.toNormalized(1.0f / 3.0f); }, 0.5f},
      {"linear float 0.5 back", [&] { return gate.fromNormalized(0.5f); }, 1.0f / 3.0f},
      {"linear int 0.5 of 0..3 is 1.5: 2", [&] { return float(mode.fromNormalized(0.5f)); }, 2.0f},
      {"linear int 1/6 of 0..3 is 0.5: 0", [&] { return float(mode.fromNormalized(1.0f / 6.0f)); }, 0.0f},
      {"linear int form of 3", [&] { return mode.toNormalized(3); }, 1.0f},
      {"linear bool 0.75 of -1..1 is 0.5: false", [&] { return float(threshold.fromNormalized(0.75f)); }, 0.0f},
      {"linear bool form of true", [&] { return threshold.toNormalized(true); }, 1.0f},
      {"setter gets the value",
       [&] {
         plain.valueChanged(&dsp, 0.25f, true);
         return dsp.level;
       },
       0.25f},
      {"without apply the setter is not called but the value is remembered",
       [&] {
         dsp = FakeDsp();
         plain.valueChanged(&dsp, 0.75f, false);
         return float(dsp.writes) + plain.cachedValue(&dsp, false);
       },
       0.75f},
      {"reverse: the DSP gets 1 - v",
       [&] {
         reverse.valueChanged(&dsp, 0.25f, true);
         return dsp.level;
       },
       0.75f},
      {"reverse reads its own value back", [&] { return reverse.cachedValue(&dsp, false); }, 0.25f},
      {"double without apply changes nothing",
       [&] {
         dsp = FakeDsp();
         twoWay.valueChanged(&dsp, 0.5f, true);
         twoWay.valueChanged(&dsp, 0.9f, false);
         return dsp.level + twoWay.cachedValue(&dsp, true);
       },
       1.0f},
      {"double reads the DSP's own value unless modulated",
       [&] {
         dsp.level = 0.3f;
         return twoWay.cachedValue(&dsp, false);
       },
       0.25f},
      {"indexed setter",
       [&] {
         band.valueChanged(&dsp, 0.6f, true);
         return dsp.bands[2];
       },
       0.6f},
      {"indexed read-back remembers nothing",
       [&] {
         bandReadBack.valueChanged(&dsp, 0.4f, true);
         dsp.bands[3] = 0.1f;
         return bandReadBack.cachedValue(&dsp, true);
       },
       0.1f},
      {"stereo setter reaches both channels of a mono pair",
       [&] {
         both.valueChanged(&pair, 0.2f, true);
         return pair.l.level + pair.r.level;
       },
       0.4f},
      {"read-only adaptor never writes",
       [&] {
         dsp = FakeDsp();
         meter.valueChanged(&dsp, 0.9f, true);
         return float(dsp.writes) + meter.cachedValue(&dsp, false);
       },
       0.0f},
      {"stereo read-out of a mono pair: the left channel",
       [&] {
         pair.l.level = 0.2f;
         pair.r.level = 0.6f;
         return pairMeter.cachedValue(&pair, false);
       },
       0.2f},
      {"stereo read-out of a stereo pair: the mean",
       [&] {
         pair.on = true;
         return pairMeter.cachedValue(&pair, false);
       },
       0.4f},
      {"no DSP object: the value is still remembered",
       [&] {
         plain.valueChanged(nullptr, 0.125f, true);
         return plain.cachedValue(nullptr, false);
       },
       0.125f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.run(), c.expected, 1e-6f) << c.what;
}

// ---------------------------------------------------------------------------
// Parameters

namespace {

using VL::ORA::COMP::ComponentAudioBase;
using VL::ORA::COMP::EffectValueChangeAdaptorDouble;

// The engine side of the test component: a level the DSP may change by
// itself.
class ProbeDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = ProbeDsp;

  void setLevel(float v) {
    level = v;
    ++levelWrites;
  }
  float getLevel() const { return level; }
  float level = 0.0f;
  int levelWrites = 0;
};

class ProbeAudio : public VL::ORA::COMP::ComponentAudio<ProbeAudio, ProbeDsp> {
 public:
  void initialize() override {
    ComponentAudio::initialize();
    power = static_cast<Parameter<bool>*>(findParameter("Pwr"));
    level = VL::ORA::COMP::createFloatParameter(*this, &levelAdaptor, "Level", "Lv", nullptr, true, false);
    level->setDefaultValue(0.5f);
    drive = VL::ORA::COMP::createFloatParameter(*this, &driveAdaptor, "Drive", "Dr", nullptr, true, false);
    mode = VL::ORA::COMP::createIntParameter(*this, &modeAdaptor, "Mode", "M", nullptr, true, false);
    modeAdaptor.lo = 0.0f;
    modeAdaptor.hi = 3.0f;
    hidden = VL::ORA::COMP::createFloatParameter(*this, nullptr, "Meter", "Mt", nullptr, false, false);
  }
  void parameterValueChanged(ParameterBase& parameter) override {
    if (recordChanges) changed.push_back(parameter.id());
  }

  ProbeDsp& dsp = dsp_;
  EffectValueChangeAdaptor<float, ProbeDsp, &ProbeDsp::setLevel> levelAdaptor;
  EffectValueChangeAdaptorDouble<float, ProbeDsp, &ProbeDsp::setLevel, &ProbeDsp::getLevel> driveAdaptor;
  CachedValueAdaptor<int32_t, LinearValueConverter<int32_t>> modeAdaptor;
  Parameter<float>* level = nullptr;
  Parameter<float>* drive = nullptr;
  Parameter<bool>* power = nullptr;
  Parameter<int32_t>* mode = nullptr;
  Parameter<float>* hidden = nullptr;
  std::vector<std::string> changed;
  // Off while more than one thread writes the parameters.
  bool recordChanges = true;
};

class Probe : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return 901000; }
  std::string typeName() const override { return "Probe"; }
  ProbeAudio& probe() const { return *static_cast<ProbeAudio*>(audio()); }

 protected:
  std::unique_ptr<ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<ProbeAudio>();
  }
};

class ParameterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initXml();
    component.configure();
  }
  ProbeAudio& audio() { return component.probe(); }

  Probe component;
};

}  // namespace

TEST_F(ParameterTest, AnEqualValueChangesNothingAndEveryRealChangeIsWrittenAndFlagged) {
  Parameter<float>& level = *audio().level;
  EXPECT_FLOAT_EQ(level.value(), 0.5f);
  level.clearChangeFlags(ParameterBase::kAllChangeFlags);
  audio().changed.clear();
  const int writes = audio().dsp.levelWrites;
  EXPECT_FALSE(level.setValue(0.5f));
  EXPECT_FALSE(level.setValue(std::nanf(""))) << "NaN is ignored";
  EXPECT_FALSE(level.setNormalizedValue(std::nanf("")));
  EXPECT_EQ(audio().dsp.levelWrites, writes);
  EXPECT_EQ(level.changeFlags(), 0u);
  EXPECT_TRUE(audio().changed.empty());

  EXPECT_TRUE(level.setValue(0.7f));
  EXPECT_FLOAT_EQ(audio().dsp.level, 0.7f);
  EXPECT_EQ(level.changeFlags(), ParameterBase::kAllChangeFlags);
  EXPECT_EQ(audio().changed, std::vector<std::string>{"Lv"});

  // The engine changed the value by itself: the same value set again is
  // still written, because the pending value differs.
  Parameter<float>& drive = *audio().drive;
  drive.setValue(0.5f);
  audio().dsp.level = 0.25f;
  EXPECT_FLOAT_EQ(drive.value(), 0.25f);
  drive.clearChangeFlags(ParameterBase::kAllChangeFlags);
  const int before = audio().dsp.levelWrites;
  EXPECT_TRUE(drive.setValue(0.25f));
  EXPECT_EQ(audio().dsp.levelWrites, before + 1);
  EXPECT_NE(drive.changeFlags(), 0u);

  // The poll adopts what the engine changed by itself.
  audio().dsp.level = 0.75f;
  drive.syncFromEngine();
  EXPECT_FLOAT_EQ(drive.pendingValue(), 0.75f);
}

TEST_F(ParameterTest, TypedWritesAndReadsConvertAsTheTypesSay) {
  Parameter<bool>& power = *audio().power;
  Parameter<int32_t>& mode = *audio().mode;
  Parameter<float>& level = *audio().level;
  struct Case {
    const char* what;
    std::function<void()> write;
    std::function<float()> read;
    float expected;
  };
  const Case cases[] = {
      {"bool from 0.5", [&] { power.setValue(0.5f); }, [&] { return float(power.asBool()); }, 0.0f},
      {"bool from 0.6", [&] { power.setValue(0.6f); }, [&] { return float(power.asBool()); }, 1.0f},
      {"bool from -0.6", [&] { power.setValue(-0.6f); }, [&] { return float(power.asBool()); }, 1.0f},
      {"bool from int 0", [&] { power.setValue(0); }, [&] { return float(power.asBool()); }, 0.0f},
      {"bool read as int", [&] { power.setValue(true); }, [&] { return float(power.asInt()); }, 1.0f},
      {"int from 2.5 rounds to even", [&] { mode.setValue(2.5f); }, [&] { return float(mode.asInt()); }, 2.0f},
      {"int from true", [&] { mode.setValue(true); }, [&] { return float(mode.asInt()); }, 1.0f},
      {"int normalised over its range", [&] { mode.setValue(3); }, [&] { return mode.normalizedValue(); }, 1.0f},
      {"int from a normalised value", [&] { mode.setNormalizedValue(1.0f / 3.0f); },
       [&] { return float(mode.asInt()); }, 1.0f},
      {"float read as int truncates", [&] { level.setValue(0.75f); }, [&] { return float(level.asInt()); }, 0.0f},
      {"float read as bool is not 0", [&] { level.setValue(0.75f); }, [&] { return float(level.asBool()); }, 1.0f},
      {"float beyond 1 reaches the engine limited", [&] { level.setValue(1.5f); }, [&] { return audio().dsp.level; },
       1.0f},
      {"float default as bool", [&] { level.setDefaultValue(0.0f); },
       [&] {
         bool b = true;
         level.getDefaultValue(b);
         return float(b);
       },
       0.0f},
  };
  for (const Case& c : cases) {
    c.write();
    EXPECT_FLOAT_EQ(c.read(), c.expected) << c.what;
  }
}

TEST_F(ParameterTest, ModulationIsAddedInTheFloatFormAndTakenOffOnReading) {
  Parameter<float>& level = *audio().level;
  component.enterProcessingList();
  level.setValue(0.8f);
  level.setModulationOffset(0.3f);
  EXPECT_FLOAT_EQ(audio().dsp.level, 1.0f) << "the engine gets the normalised 1.0";
  EXPECT_NEAR(level.modulationResidual(), 0.2f, 1e-6f);
  EXPECT_NEAR(level.asFloat(), 0.8f, 1e-6f) << "the value read is the unmodulated one";

  level.clearChangeFlags(ParameterBase::kAllChangeFlags);
  const int writes = audio().dsp.levelWrites;
  level.setModulationOffset(0.3f);
  EXPECT_EQ(level.changeFlags(), 0u) << "an equal offset changes nothing";
  EXPECT_EQ(audio().dsp.levelWrites, writes);

  level.setModulationOffset(-0.2f);
  EXPECT_NEAR(audio().dsp.level, 0.6f, 1e-6f);
  EXPECT_NEAR(level.asFloat(), 0.8f, 1e-6f);
  level.resetModulation();
  EXPECT_NEAR(audio().dsp.level, 0.8f, 1e-6f);
  EXPECT_EQ(level.changeFlags(), ParameterBase::kAllChangeFlags);
  // A value beyond the range is limited, which is no modulation: no
  // residual is left to shift later reads.
  level.setValue(1.5f);
  EXPECT_FLOAT_EQ(level.modulationResidual(), 0.0f);
  level.setValue(0.8f);

  // A component outside the processing lists keeps the offset for its next
  // write.
  component.leaveProcessingList();
  level.setModulationOffset(0.1f);
  EXPECT_NEAR(audio().dsp.level, 0.8f, 1e-6f);
  level.setModulated(true);
  EXPECT_TRUE(level.isModulated());
}

// Panels take bits on the user-interface thread and may give them back from
// another one (a panel destroyed with its component): no bit is ever handed
// to two observers at once, and none is lost.
TEST_F(ParameterTest, ObserverBitsAreTakenAndGivenBackAtomically) {
  Parameter<float>& level = *audio().level;
  std::atomic<uint32_t> held{0};
  std::atomic<int> doubled{0};
  auto churn = [&] {
    for (int i = 0; i < 100000; ++i) {
      const uint32_t bit = level.allocateObserverBit();
      if (bit == 0) continue;
      if ((held.fetch_or(bit) & bit) != 0) doubled.fetch_add(1);
      held.fetch_and(~bit);
      level.releaseObserverBits(bit);
    }
  };
  std::thread other(churn);
  churn();
  other.join();
  EXPECT_EQ(doubled.load(), 0);
  EXPECT_EQ(level.observerBits(), 0u);
}

TEST_F(ParameterTest, ObserverBitsAndFlagsAsThePanelsAndTheHostReadThem) {
  Parameter<float>& level = *audio().level;
  EXPECT_EQ(level.allocateObserverBit(), 1u);
  EXPECT_EQ(level.allocateObserverBit(), 2u);
  EXPECT_EQ(level.allocateObserverBit(), 4u);
  level.releaseObserverBits(2u);
  EXPECT_EQ(level.allocateObserverBit(), 2u) << "a released bit is handed out again";
  for (int i = 0; i < 28; ++i) EXPECT_NE(level.allocateObserverBit(), 0u);
  EXPECT_EQ(level.allocateObserverBit(), 0u) << "31 observers at most";
  EXPECT_EQ(level.observerBits(), 0x7FFFFFFFu);

  EXPECT_EQ(level.flags(), ParameterBase::kDefaultFlags | ParameterBase::kStored);
  EXPECT_EQ(ParameterBase::kDefaultFlags, 0x2940u);
  EXPECT_TRUE(level.isModulatable());
  level.addFlags(ParameterBase::kMetaParam);
  EXPECT_FALSE(level.isModulatable()) << "a meta parameter is never modulated";
  level.clearFlags(ParameterBase::kMetaParam | ParameterBase::kAutomatable);
  EXPECT_FALSE(level.isModulatable());

  std::string text;
  EXPECT_FALSE(level.valueTextFor(0.5f, text));
  EXPECT_TRUE(audio().power->valueTextFor(0.5f, text));
  EXPECT_EQ(text, "on");
  audio().power->valueTextFor(0.49f, text);
  EXPECT_EQ(text, "off");

  audio().setParameterVersion(5, 3, 2, 16, 48);
  EXPECT_EQ(audio().mode->versionCode(), 503021648);
  EXPECT_EQ(audio().findParameter("M"), audio().mode);
  EXPECT_EQ(audio().findParameter("m"), nullptr);
}

TEST_F(ParameterTest, SetValueFromTheAudioThreadNeitherAllocatesNorLocks) {
  Parameter<float>& level = *audio().level;
  Parameter<int32_t>& mode = *audio().mode;
  audio().recordChanges = false;
  ampora::test::ScopedAllocationCounter counter;
  for (int i = 0; i < 64; ++i) {
    level.setNormalizedValue(float(i) / 64.0f, true);
    mode.setValue(i % 4, true);
    (void)level.normalizedValue();
  }
  EXPECT_EQ(counter.allocations(), 0u);
}

TEST_F(ParameterTest, TheAudioThreadAndTheUserInterfaceWriteOneParameterAtOnce) {
  // The audio thread sets host-automation values quietly while the user
  // interface drags the same knob and a panel polls it. Run under
  // ThreadSanitizer, nothing the parameter keeps is a data race.
  Parameter<int32_t>& mode = *audio().mode;
  Parameter<bool>& power = *audio().power;
  audio().recordChanges = false;
  std::atomic<bool> stop{false};
  std::thread audioThread([&] {
    VL::AB::AudioContextScope scope;
    for (int i = 0; !stop.load(); ++i) {
      mode.setNormalizedValue(float(i % 4) / 3.0f, true);
      power.setValue(i % 2 == 0, true);
      mode.setModulationOffset(float(i % 3) * 0.1f);
    }
  });
  const uint32_t bit = mode.allocateObserverBit();
  for (int i = 0; i < 2000; ++i) {
    mode.beginEdit();
    mode.setValue(i % 4);
    mode.endEdit();
    mode.setEngineSyncGuard(true);
    mode.syncFromEngine();
    mode.clearChangeFlags(bit);
    mode.setEngineSyncGuard(false);
    (void)power.asBool();
  }
  stop.store(true);
  audioThread.join();
  const int32_t last = mode.asInt();
  EXPECT_GE(last, 0);
  EXPECT_LE(last, 3);
}

namespace {

// What a parameter of each type wrote, in both forms.
struct SavedForms {
  std::string xml;
  std::vector<uint8_t> chunk;
};

SavedForms saveForms(ProbeAudio& audio) {
  SavedForms forms;
  VL::GP::Document doc;
  EXPECT_TRUE(doc.create("parameters"));
  XmlNode root = doc.rootElement();
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 256);
  for (const auto& p : audio.parameters()) {
    p->writeXml(root);
    p->writeChunk(stream);
  }
  forms.xml = doc.toString();
  forms.chunk = stream.writtenBytes();
  return forms;
}

}  // namespace

TEST_F(ParameterTest, XmlAndChunkFormsAreTheSameBytesUnderADecimalCommaLocale) {
  audio().level->setRemoteRange(0.25f, 0.75f);
  audio().level->setValue(0.125f);
  audio().power->setValue(true);
  audio().mode->setValue(2);
  const SavedForms inC = saveForms(audio());
  EXPECT_NE(inC.xml.find("value=\"0.125000\""), std::string::npos);
  EXPECT_NE(inC.xml.find("remote-min=\"0.250000\""), std::string::npos);
  EXPECT_EQ(inC.xml.find("\"Mt\""), std::string::npos) << "a parameter that is not stored writes no element";

  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the test needs the de_DE.UTF-8 locale";
  std::locale::global(std::locale("de_DE.UTF-8"));
  const SavedForms inGerman = saveForms(audio());
  Probe other;
  other.configure();
  VL::GP::Document doc;
  ASSERT_TRUE(doc.readFromString(inGerman.xml));
  XmlNode element = doc.rootElement();
  ASSERT_TRUE(element.firstChildElement());
  do {
    other.audio()->readParameterXml(element);
  } while (element.nextSiblingElement());
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_EQ(inGerman.xml, inC.xml);
  EXPECT_EQ(inGerman.chunk, inC.chunk);
  EXPECT_FLOAT_EQ(other.probe().level->asFloat(), 0.125f);
  EXPECT_FLOAT_EQ(other.probe().level->remoteMax(), 0.75f);
  EXPECT_TRUE(other.probe().power->asBool());
  EXPECT_EQ(other.probe().mode->asInt(), 2);

  // The chunk form reads back in the same order.
  Probe third;
  third.configure();
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(inC.chunk.data()), inC.chunk.size());
  for (const auto& p : third.audio()->parameters()) EXPECT_TRUE(p->readChunk(in)) << p->id();
  EXPECT_FLOAT_EQ(third.probe().level->asFloat(), 0.125f);
  EXPECT_FLOAT_EQ(third.probe().level->loadedValue(), 0.125f);
  EXPECT_FLOAT_EQ(third.probe().level->remoteMin(), 0.25f);
  EXPECT_EQ(third.probe().mode->asInt(), 2);
  EXPECT_EQ(in.tell(), int64_t(inC.chunk.size()));

  // Cut anywhere, the chunk never reads beyond its bytes; a parameter whose
  // blocks are cut fails and keeps its value.
  for (size_t cut = 0; cut < inC.chunk.size(); ++cut) {
    Probe target;
    target.configure();
    VL::GP::MemoryStream part;
    part.attach(VL::GP::StorageMode::Read, static_cast<const void*>(inC.chunk.data()), cut);
    bool ok = true;
    for (const auto& p : target.audio()->parameters()) ok = p->readChunk(part) && ok;
    EXPECT_FALSE(ok) << cut;
  }
  Probe cutShort;
  cutShort.configure();
  VL::GP::MemoryStream cut;
  cut.attach(VL::GP::StorageMode::Read, static_cast<const void*>(inC.chunk.data()), 30);
  EXPECT_FALSE(cutShort.probe().level->readChunk(cut));
  EXPECT_FLOAT_EQ(cutShort.probe().level->asFloat(), 0.5f);
}

TEST_F(ParameterTest, AStateSavedByEarlierBuildsStillLoads) {
  // A float "Gn" (range 0.25..0.75, value 0.125), a bool "Pwr" (on) and an
  // int "M" (-3), in both forms as earlier builds wrote them.
  const uint8_t chunk[] = {
      0x62, 0x63, 0x51, 0xc1, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x80, 0x3e, 0x00, 0x00, 0x40, 0x3f, 0x62, 0x63, 0x51, 0xc1, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x5c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3e, 0x62, 0x63, 0x51, 0xc1, 0x02,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x62, 0x63, 0x51, 0xc1,
      0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5c, 0x00, 0x00, 0x00, 0x62, 0x63, 0x51,
      0xc1, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x80, 0x3f, 0x62, 0x63, 0x51, 0xc1, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
      0x00, 0x00, 0x00, 0xb5, 0x00, 0x00, 0x00, 0x01, 0x62, 0x63, 0x51, 0xc1, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0xa1, 0x00, 0x00, 0x00, 0x62, 0x63, 0x51, 0xc1, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xb5, 0x00, 0x00, 0x00, 0x62, 0x63, 0x51, 0xc1, 0x02, 0x00, 0x00, 0x00, 0x01,
      0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xd1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f,
      0x62, 0x63, 0x51, 0xc1, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x11, 0x01, 0x00,
      0x00, 0xfd, 0xff, 0xff, 0xff, 0x62, 0x63, 0x51, 0xc1, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0xfd, 0x00, 0x00, 0x00, 0x62, 0x63, 0x51, 0xc1, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x11, 0x01, 0x00, 0x00};
  const char* xml =
      "<parameters>"
      "<parameter id=\"Gn\" name=\"Gain\" value=\"0.125000\">"
      "<base-parameters remote-max=\"0.750000\" remote-min=\"0.250000\"/></parameter>"
      "<parameter id=\"Pwr\" name=\"On/Off\" value=\"1\">"
      "<base-parameters remote-max=\"1.000000\" remote-min=\"0.000000\"/></parameter>"
      "<parameter id=\"M\" name=\"Mode\" value=\"-3\">"
      "<base-parameters remote-max=\"1.000000\" remote-min=\"0.000000\"/></parameter>"
      "</parameters>";
  // Ints reach the engine through a linear converter spanning their values.
  CachedValueAdaptor<int32_t, LinearValueConverter<int32_t>> modes;
  modes.lo = -8.0f;
  modes.hi = 8.0f;
  auto make = [&modes](auto*& p, const char* name, const char* id) {
    using P = std::remove_reference_t<decltype(*p)>;
    using T = std::remove_reference_t<decltype(p->value())>;
    VL::ORA::COMP::ValueAdaptor<T>* converter = nullptr;
    if constexpr (std::is_same_v<T, int32_t>) converter = &modes;
    auto made = std::make_unique<P>(name, id, nullptr, converter);
    made->addFlags(ParameterBase::kStored);
    p = made.get();
    return made;
  };
  Parameter<float>* gain = nullptr;
  Parameter<bool>* power = nullptr;
  Parameter<int32_t>* mode = nullptr;
  auto g = make(gain, "Gain", "Gn");
  auto w = make(power, "On/Off", "Pwr");
  auto m = make(mode, "Mode", "M");
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk), sizeof chunk);
  EXPECT_TRUE(gain->readChunk(in));
  EXPECT_TRUE(power->readChunk(in));
  EXPECT_TRUE(mode->readChunk(in));
  EXPECT_FLOAT_EQ(gain->asFloat(), 0.125f);
  EXPECT_FLOAT_EQ(gain->remoteMin(), 0.25f);
  EXPECT_FLOAT_EQ(gain->remoteMax(), 0.75f);
  EXPECT_TRUE(power->asBool());
  EXPECT_EQ(mode->asInt(), -3);

  ParameterBase* byId[] = {gain, power, mode};
  VL::GP::Document doc;
  ASSERT_TRUE(doc.readFromString(xml));
  XmlNode element = doc.rootElement();
  ASSERT_TRUE(element.firstChildElement());
  gain->setValue(0.5f);
  power->setValue(false);
  mode->setValue(0);
  for (ParameterBase* p : byId) {
    EXPECT_TRUE(p->readXml(element)) << p->id();
    element.nextSiblingElement();
  }
  EXPECT_FLOAT_EQ(gain->asFloat(), 0.125f);
  EXPECT_TRUE(power->asBool());
  EXPECT_EQ(mode->asInt(), -3);
}

TEST_F(ParameterTest, ForeignAndIncompleteElementsAreRefused) {
  struct Case {
    const char* what;
    const char* element;
    bool result;
    float value;
    float remoteMin;
    float remoteMax;
  };
  const Case cases[] = {
      {"another id: refused before the range is read",
       "<parameter id=\"Other\" value=\"0.9\"><base-parameters remote-min=\"0.1\" remote-max=\"0.2\"/></parameter>",
       false, 0.5f, 0.0f, 1.0f},
      {"no id", "<parameter value=\"0.9\"><base-parameters remote-min=\"0.1\" remote-max=\"0.2\"/></parameter>", false,
       0.5f, 0.0f, 1.0f},
      {"no remote-max: the minimum read stays",
       "<parameter id=\"Lv\" value=\"0.9\"><base-parameters remote-min=\"0.1\"/></parameter>", false, 0.5f, 0.1f, 1.0f},
      {"no range element", "<parameter id=\"Lv\" value=\"0.9\"/>", false, 0.5f, 0.0f, 1.0f},
      {"no value", "<parameter id=\"Lv\"><base-parameters remote-min=\"0.1\" remote-max=\"0.2\"/></parameter>", false,
       0.5f, 0.1f, 0.2f},
      {"an empty value is 0",
       "<parameter id=\"Lv\" value=\"\"><base-parameters remote-min=\"0\" remote-max=\"1\"/></parameter>", true, 0.0f,
       0.0f, 1.0f},
      {"a value that does not parse is 0",
       "<parameter id=\"Lv\" value=\"loud\"><base-parameters remote-min=\"0\" remote-max=\"1\"/></parameter>", true,
       0.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    Probe fresh;
    fresh.configure();
    Parameter<float>& level = *fresh.probe().level;
    VL::GP::Document doc;
    ASSERT_TRUE(doc.readFromString(c.element)) << c.what;
    EXPECT_EQ(level.readXml(doc.rootElement()), c.result) << c.what;
    EXPECT_FLOAT_EQ(level.asFloat(), c.value) << c.what;
    EXPECT_FLOAT_EQ(level.remoteMin(), c.remoteMin) << c.what;
    EXPECT_FLOAT_EQ(level.remoteMax(), c.remoteMax) << c.what;
  }

  // Not stored: no element, two empty blocks, and reads change nothing.
  Parameter<float>& hidden = *audio().hidden;
  hidden.setValue(0.25f);
  VL::GP::Document doc;
  ASSERT_TRUE(doc.create("parameters"));
  XmlNode root = doc.rootElement();
  hidden.writeXml(root);
  XmlNode child = root;
  EXPECT_FALSE(child.firstChildElement());
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 64);
  hidden.writeChunk(stream);
  EXPECT_EQ(stream.writtenBytes().size(), 40u) << "two empty block headers";
  ASSERT_TRUE(doc.readFromString("<parameter id=\"Other\"/>"));
  EXPECT_TRUE(hidden.readXml(doc.rootElement()));
  // A stored parameter's blocks are passed over whole by one that is not.
  VL::GP::MemoryStream stored(VL::GP::StorageMode::ReadWrite, 0, 128);
  audio().level->writeChunk(stored);
  const auto bytes = stored.writtenBytes();
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  EXPECT_TRUE(hidden.readChunk(in));
  EXPECT_EQ(in.tell(), int64_t(bytes.size()));
  EXPECT_FLOAT_EQ(hidden.asFloat(), 0.25f);
}

TEST_F(ParameterTest, ConvertersOwnedByTheParameterGoWithItAndStoredFormsPassTheStreamConverter) {
  static int destroyed = 0;
  struct Counted : CachedValueAdaptor<float> {
    ~Counted() override { ++destroyed; }
  };
  struct Inverted : VL::ORA::COMP::StreamValueConverter<float> {
    float toStored(const float& v) const override { return 1.0f - v; }
    float fromStored(const float& v) const override { return 1.0f - v; }
  };
  {
    ProbeAudio audio;
    Parameter<float>* owned = VL::ORA::COMP::createFloatParameter(audio, new Counted, "A", "A", nullptr, true, true);
    EXPECT_TRUE(owned->hasFlags(ParameterBase::kOwnsConverter | ParameterBase::kStored));
    owned->setStreamConverter(new Inverted, true);
    owned->setValue(0.25f);
    VL::GP::Document doc;
    ASSERT_TRUE(doc.create("parameters"));
    XmlNode root = doc.rootElement();
    owned->writeXml(root);
    EXPECT_NE(doc.toString().find("value=\"0.750000\""), std::string::npos) << "the stored form";
    XmlNode element = root;
    ASSERT_TRUE(element.firstChildElement());
    owned->setValue(0.5f);
    EXPECT_TRUE(owned->readXml(element));
    EXPECT_FLOAT_EQ(owned->asFloat(), 0.25f);

    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 128);
    owned->writeChunk(stream);
    const auto bytes = stream.writtenBytes();
    owned->setValue(0.5f);
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    EXPECT_TRUE(owned->readChunk(in));
    EXPECT_FLOAT_EQ(owned->asFloat(), 0.25f);
    EXPECT_FLOAT_EQ(owned->loadedValue(), 0.25f);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ParameterTest, TheFlagSettersNeitherGiveNorTakeTheConverters) {
  static int converters = 0;
  static int streamConverters = 0;
  struct Converter : CachedValueAdaptor<float> {
    ~Converter() override { ++converters; }
  };
  struct StreamConverter : VL::ORA::COMP::StreamValueConverter<float> {
    ~StreamConverter() override { ++streamConverters; }
    float toStored(const float& v) const override { return v; }
    float fromStored(const float& v) const override { return v; }
  };
  using P = ParameterBase;
  constexpr uint32_t kOwnership = P::kOwnsConverter | P::kOwnsStreamConverter;
  struct Case {
    const char* what;
    bool owned;
    void (*change)(ParameterBase&);
    uint32_t otherFlags;
  };
  const Case cases[] = {
      {"a whole flag word without the bits", true, [](P& p) { p.setFlags(P::kStored | P::kBinary); },
       P::kStored | P::kBinary},
      {"the bits cleared", true, [](P& p) { p.clearFlags(kOwnership | P::kUndoable); },
       P::kDefaultFlags & ~P::kUndoable},
      {"a whole flag word with the bits", false, [](P& p) { p.setFlags(kOwnership | P::kStored); }, P::kStored},
      {"the bits added", false, [](P& p) { p.addFlags(kOwnership | P::kStored); }, P::kDefaultFlags | P::kStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    converters = 0;
    streamConverters = 0;
    auto* converter = new Converter;
    auto* streamConverter = new StreamConverter;
    {
      Parameter<float> parameter("A", "A", nullptr, converter, c.owned);
      parameter.setStreamConverter(streamConverter, c.owned);
      c.change(parameter);
      EXPECT_EQ(parameter.flags() & ~kOwnership, c.otherFlags) << "the other bits are taken";
      EXPECT_EQ(parameter.flags() & kOwnership, c.owned ? kOwnership : 0u) << "the word reports the ownership";
    }
    EXPECT_EQ(converters, c.owned ? 1 : 0);
    EXPECT_EQ(streamConverters, c.owned ? 1 : 0);
    // What the parameter did not own is its creator's to delete (a member
    // adaptor deleted by the parameter would be freed twice).
    if (converters == 0) delete converter;
    if (streamConverters == 0) delete streamConverter;
  }
}

TEST(ComponentAudio, SwitchesOfEarlierVersionsSetTheParameterThatReplacedThem) {
  initXml();
  class Sequencer : public ComponentAudioBase {
   public:
    void initialize() override {
      tempo = VL::ORA::COMP::createFloatParameter(*this, nullptr, "Tempo", "nl", nullptr, true, false);
      tempo->setDefaultValue(0.0f);
      setLegacyParameterIds(&VL::ORA::stepSequencerLegacyIds());
    }
    Parameter<float>* tempo = nullptr;
  };
  struct Case {
    const char* what;
    const char* parameters;
    float tempo;
  };
  const Case cases[] = {
      {"switch 16 on", "<parameter id=\"16\" value=\"1\"/><parameter id=\"8\" value=\"0\"/>", 2.0f / 3.0f},
      {"a switch that is off changes nothing", "<parameter id=\"8\" value=\"0\"/>", 0.0f},
      {"two switches on: the last read wins", "<parameter id=\"32\" value=\"1\"/><parameter id=\"8\" value=\"1\"/>",
       1.0f / 3.0f},
  };
  for (const Case& c : cases) {
    Sequencer audio;
    audio.initialize();
    VL::GP::Document doc;
    ASSERT_TRUE(doc.readFromString(std::string("<component><component-audio version=\"2\"><parameters "
                                               "num-parameters=\"2\">") +
                                   c.parameters + "</parameters></component-audio></component>"));
    audio.readXml(doc.rootElement());
    EXPECT_NEAR(audio.tempo->asFloat(), c.tempo, 1e-6f) << c.what;
  }

  // The chunk form: the switch's range block, then its value block with a
  // 32-bit integer.
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 256);
  {
    VL::ORA::DB::ChunkBlockWrite list(stream, 1);
    list.writeUInt32(2);
    for (const auto& entry : {std::pair<const char*, int32_t>{"32", 1}, {"4", 0}}) {
      VL::ORA::DB::ChunkBlockWrite block(stream, 3);
      block.writeString(entry.first);
      { VL::ORA::DB::ChunkBlockWrite range(stream, 1); }
      {
        VL::ORA::DB::ChunkBlockWrite value(stream, 1);
        value.writeInt32(entry.second);
      }
    }
  }
  const auto bytes = stream.writtenBytes();
  Sequencer audio;
  audio.initialize();
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  EXPECT_TRUE(audio.readChunk(in));
  EXPECT_FLOAT_EQ(audio.tempo->asFloat(), 1.0f);
  EXPECT_EQ(in.tell(), int64_t(bytes.size()));
}

TEST(InOutProcessor, InputStageFeedsThePairsAndOutputStageMeters) {
  std::vector<float> mainL(8), mainR(8), mixL(8, 9.0f), mixR(8, 9.0f), sideL(8, 9.0f), sideR(8, 9.0f);
  VL::ORA::AUDIO::InOutProcessor stage;
  stage.setBuffers({mainL.data(), mainR.data()}, {mixL.data(), mixR.data()}, {sideL.data(), sideR.data()});
  std::vector<float> in(12);
  for (size_t i = 0; i < in.size(); ++i) in[i] = float(i);
  const float* mono[1] = {in.data()};
  VL::ORA::COMP::AudioSystemData slice;
  slice.mainInput = mono;
  slice.mainInputChannels = 1;
  std::vector<float> outL(12, 5.0f), outR(12, 5.0f);
  float* outs[2] = {outL.data(), outR.data()};
  slice.output = outs;
  slice.outputChannels = 2;
  stage.processInput(slice, 4, 8);
  EXPECT_EQ(mainL[0], 4.0f);
  EXPECT_EQ(mainR[7], 11.0f) << "a mono input feeds both channels";
  EXPECT_EQ(mixL[3], 0.0f);
  EXPECT_EQ(sideR[5], 0.0f) << "a missing side-chain writes zeros";
  mainR[6] = -20.0f;
  float peaks[2];
  stage.processOutput(slice, 4, 8, peaks);
  EXPECT_EQ(outL[3], 5.0f) << "before the offset nothing is written";
  EXPECT_EQ(outL[4], 4.0f);
  EXPECT_EQ(outR[10], -20.0f);
  EXPECT_EQ(peaks[0], 11.0f);
  EXPECT_EQ(peaks[1], 20.0f);
  slice.outputDisconnected = 0b10;
  outR.assign(12, 5.0f);
  stage.processOutput(slice, 4, 8, peaks);
  EXPECT_EQ(outR[6], 5.0f) << "a disconnected channel is not written";
  EXPECT_EQ(peaks[1], 0.0f);
}

// ---------------------------------------------------------------------------
// Component model: view, power and automation bookkeeping, state forms

namespace {

namespace fs = std::filesystem;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentAudio;

// A DSP object whose run state the tests watch: it counts resets, ends a
// fade-out at its next block step and keeps a level.
class KnobDsp : public VL::DSP::EffectBase {
 public:
  using CopiedAsImage = KnobDsp;

  void setLevel(float v) { level = v; }
  float getLevel() const { return level; }
  void advanceBypassFade() noexcept { finishFadeOut(); }
  float level = 0.0f;
  int resets = 0;

 protected:
  bool onInitialize() override { return true; }
  void onRelease() override {}
  void onPrepare(float, int32_t, int32_t) override {}
  void onReset() override { ++resets; }
  void onActivate(bool) noexcept override {}
  void onDeactivate(bool) noexcept override {}
};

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

// Passes its input through: the stereo wrapper's model.
class IdentityModel : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = IdentityModel;

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    for (int c = 0; c < 2; ++c)
      if (inputs[c] != outputs[c]) std::copy(inputs[c], inputs[c] + frames, outputs[c]);
  }
  void advanceBypassFade() noexcept { finishFadeOut(); }
};

class StereoKnobAudio : public VL::ORA::COMP::ComponentAudioStereo<StereoKnobAudio, IdentityModel> {};

class StereoKnob : public Component {
 public:
  uint32_t typeId() const override { return 903001; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<StereoKnobAudio>();
  }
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
  if (!element.hasName("component")) ASSERT_TRUE(element.firstChildElement());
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

// ---------------------------------------------------------------------------
// Process lists

namespace {

// Counts its callbacks in the DSP object (and so in its live copy).
class CountingDsp : public KnobDsp {
 public:
  using CopiedAsImage = CountingDsp;

  int blocks = 0;
  int ramps = 0;
  int32_t lastFrames = 0;
  float* const* lastChannels = nullptr;
  // Writes a NaN into its first slot in its next block.
  bool poisonNext = false;
  // A block of its input held a sample that is not finite.
  bool sawNonFinite = false;
};

template <int F>
class CountingAudio : public ComponentAudio<CountingAudio<F>, CountingDsp, 2, VL::ORA::COMP::ComponentAudioBase, F> {
 public:
  using Bound = ComponentAudio<CountingAudio<F>, CountingDsp, 2, VL::ORA::COMP::ComponentAudioBase, F>;
  void initialize() override {
    Bound::initialize();
    level = VL::ORA::COMP::createFloatParameter(*this, &levelAdaptor, "Level", "Lv", nullptr, true, false);
  }
  static void processBlock(CountingDsp& d, int32_t frames, float* const* channels) noexcept {
    ++d.blocks;
    d.lastFrames = frames;
    d.lastChannels = channels;
    if (channels == nullptr || channels[0] == nullptr) return;
    for (int32_t i = 0; i < frames; ++i) d.sawNonFinite = d.sawNonFinite || !std::isfinite(channels[0][i]);
    if (d.poisonNext) channels[0][frames / 2] = std::numeric_limits<float>::quiet_NaN();
    d.poisonNext = false;
  }
  static void rampBlock(CountingDsp& d) noexcept { ++d.ramps; }
  // Six slots in three owned pairs when asked, and a fixed copy size.
  int32_t requestExtraBuffers(VL::ORA::COMP::BufferBindingMap& map) override {
    if (!sixSlots) return Bound::requestExtraBuffers(map);
    for (uint32_t port = 0; port < 3; ++port) map.insert(this, port, 2, true);
    return 3;
  }
  size_t dspCopySize() const override { return copySize != 0 ? copySize : Bound::dspCopySize(); }
  CountingDsp& live() { return *static_cast<CountingDsp*>(this->liveDsp()); }
  EffectValueChangeAdaptor<float, CountingDsp, &CountingDsp::setLevel> levelAdaptor;
  Parameter<float>* level = nullptr;
  bool sixSlots = false;
  size_t copySize = 0;
};

template <int F = 0>
class Counter : public Component {
 public:
  Counter() {
    configure();
    attachToRack();
    switchAudioOn();
  }
  uint32_t typeId() const override { return 904000; }
  bool hasOnOffSwitch() const override { return false; }
  bool receivesMidi() const override { return midi; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<CountingAudio<F>>();
  }
  CountingAudio<F>& counter() { return *static_cast<CountingAudio<F>*>(audio()); }
  bool midi = false;
};

struct RackPairs {
  RackPairs() {
    main.slotPointers = {buffers[0], buffers[1]};
    main.ownsBuffers = false;
    side.slotPointers = {buffers[2], buffers[3]};
    side.ownsBuffers = false;
  }
  alignas(64) float buffers[4][VL::ORA::COMP::kBufferFrames] = {};
  VL::ORA::COMP::BufferBinding main;
  VL::ORA::COMP::BufferBinding side;
};

}  // namespace

// A callback's slots: the main pair, then two of each listed pair (null
// for a missing or short pair); a component whose own binding or main pair
// is missing gets no slots at all, never a shorter binding its callback
// would read past.
TEST(ProcessList, CallbackSlotsComeFromTheMainPairAndTheListedPairsOrNotAtAll) {
  using VL::ORA::COMP::BufferBinding;
  RackPairs pairs;
  float* const b0 = pairs.buffers[0];
  float* const b1 = pairs.buffers[1];
  float* const b2 = pairs.buffers[2];
  float* const b3 = pairs.buffers[3];
  BufferBinding single;
  single.slotPointers = {b3};
  BufferBinding target;
  target.slotPointers.assign(6, nullptr);
  VL::ORA::COMP::BufferBindingMap map;
  EXPECT_EQ(map.fillFromMain(&target, {}), nullptr) << "no main pair";
  map.setMainBinding(&single);
  EXPECT_EQ(map.fillFromMain(&target, {}), nullptr) << "a main pair of one slot";
  map.setMainBinding(&pairs.main);
  EXPECT_EQ(map.fillFromMain(nullptr, {}), nullptr);
  EXPECT_EQ(map.fillFromMain(&target, {&pairs.side, &pairs.side, &pairs.side}), nullptr) << "eight slots asked";
  EXPECT_EQ(target.slotPointers, std::vector<float*>(6, nullptr)) << "nothing written";
  ASSERT_EQ(map.fillFromMain(&target, {&pairs.side, nullptr}), &target);
  EXPECT_EQ(target.slotPointers, (std::vector<float*>{b0, b1, b2, b3, nullptr, nullptr}));
  ASSERT_EQ(map.fillFromMain(&target, {&single, &pairs.side}), &target);
  EXPECT_EQ(target.slotPointers, (std::vector<float*>{b0, b1, nullptr, nullptr, b2, b3}));

  StereoKnob stereo;
  stereo.configure();
  Counter<1> side;
  EXPECT_EQ(stereo.audio()->buffers(map), nullptr);
  EXPECT_EQ(side.audio()->buffers(map), nullptr);
}

TEST(ProcessList, TheBlockHoldsTheBuffersAndTheCopiesAndTheListsTheirEntries) {
  using VL::ORA::COMP::ProcessList;
  RackPairs pairs;

  // Six declared slots and copies of 1000 bytes: 6 x 520 + 1000 + 64
  // bytes, buffer 0 on the first 64-byte boundary after the 48-byte table.
  Counter<> sized;
  sized.counter().sixSlots = true;
  sized.counter().copySize = 1000;
  ProcessList list;
  list.build({&sized}, nullptr, &pairs.main);
  EXPECT_EQ(list.memorySize(), 6u * 520u + 1000u + 64u);
  ASSERT_EQ(list.bufferCount(), 6u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(list.buffer(0)), reinterpret_cast<uintptr_t>(list.memory()) + 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(list.buffer(0)) % 64, 0u);
  EXPECT_EQ(list.buffer(5) - list.buffer(0), 5 * VL::ORA::COMP::kBufferFrames);
  const auto* copy = reinterpret_cast<const uint8_t*>(sized.audio()->liveDsp());
  EXPECT_GE(copy, list.memory() + 64 + 6 * 512) << "the copies follow the buffers";
  EXPECT_LE(copy + sizeof(CountingDsp), list.memory() + list.memorySize());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 64, 0u);
  EXPECT_TRUE(sized.inProcessingList());

  // Two declarations of one (object, port) share the first binding.
  VL::ORA::COMP::BufferBindingMap map;
  VL::ORA::COMP::BufferBinding& first = map.insert(sized.audio(), 7, 2, true);
  VL::ORA::COMP::BufferBinding& again = map.insert(sized.audio(), 7, 4, false);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(again.slotPointers.size(), 2u);
  EXPECT_TRUE(again.ownsBuffers);
  map.insertAt(12, sized.audio(), 2);
  EXPECT_EQ(map.findById(12), map.find(sized.audio(), 0));
  EXPECT_EQ(map.find(sized.audio(), 9), nullptr);

  // Plain, side-chain and stereo components get their slots; a component
  // with no callback and no MIDI gets no copy and no entry.
  Counter<> plain;
  Counter<1> side;
  side.midi = true;
  StereoKnob stereo;
  stereo.configure();
  struct Quiet : Component {
    uint32_t typeId() const override { return 905000; }
    std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
      return std::make_unique<VL::ORA::COMP::ComponentAudioBase>();
    }
  } quiet;
  quiet.configure();
  list.build({&plain, &quiet, &side, &stereo}, nullptr, &pairs.main, &pairs.side);
  EXPECT_EQ(list.components, (std::vector<Component*>{&plain, &side, &stereo}));
  EXPECT_EQ(quiet.audio()->liveDsp(), nullptr);
  EXPECT_FALSE(quiet.inProcessingList());
  ASSERT_EQ(list.processEntries.size(), 3u);
  EXPECT_EQ(list.rampEntries.size(), 3u);
  ASSERT_EQ(list.midiEntries.size(), 1u);
  const auto slotsOf = [](const VL::ORA::COMP::ProcessEntry& e) {
    return std::vector<float*>(e.bufferSlots, e.bufferSlots + e.slotCount);
  };
  EXPECT_EQ(slotsOf(list.processEntries[0]), (std::vector<float*>{pairs.buffers[0], pairs.buffers[1]}));
  EXPECT_EQ(slotsOf(list.processEntries[1]),
            (std::vector<float*>{pairs.buffers[0], pairs.buffers[1], pairs.buffers[2], pairs.buffers[3]}));
  const std::vector<float*> stereoSlots = slotsOf(list.processEntries[2]);
  ASSERT_EQ(stereoSlots.size(), 4u);
  EXPECT_EQ(stereoSlots[0], pairs.buffers[0]);
  const VL::ORA::COMP::BufferBinding* own = list.bindings.find(stereo.audio(), 0);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(stereoSlots[2], own->slotPointers[0]) << "its own pair is the list's";
  EXPECT_EQ(stereoSlots[3], own->slotPointers[1]);
  EXPECT_GE(reinterpret_cast<const uint8_t*>(own->slotPointers[0]), list.memory());
  EXPECT_LT(reinterpret_cast<const uint8_t*>(own->slotPointers[1]), list.memory() + list.memorySize());

  // The lists run on the live copies; a ramp entry whose copy is off is
  // not called.
  list.runBlock(64);
  list.runEndOfBlock();
  EXPECT_EQ(plain.counter().live().blocks, 1);
  EXPECT_EQ(plain.counter().live().lastFrames, 64);
  EXPECT_EQ(plain.counter().live().ramps, 1);
  EXPECT_EQ(plain.counter().ownDsp().blocks, 0) << "the embedded object is not run";
  plain.switchAudioOff();
  list.runEndOfBlock();
  EXPECT_EQ(plain.counter().live().ramps, 1);
  EXPECT_EQ(side.counter().live().ramps, 2);

  // Without components the list is empty: no block, no entries.
  list.build({}, nullptr, &pairs.main);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.memorySize(), 0u);
  EXPECT_TRUE(list.components.empty());
}

TEST(ProcessList, RunningTheListsAndTheirHandOffTouchesNoHeap) {
  RackPairs pairs;
  std::vector<std::unique_ptr<Counter<>>> chain;
  for (int i = 0; i < 8; ++i) chain.push_back(std::make_unique<Counter<>>());
  std::vector<Component*> components;
  for (auto& c : chain) components.push_back(c.get());
  VL::ORA::COMP::ProcessList list;
  list.build(components, nullptr, &pairs.main);
  list.runBlock(128);
  list.runEndOfBlock();
  {
    ampora::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 200; ++i) {
      // The editing side's writes to processed components are handed off
      // and applied by the next block.
      chain[size_t(i) % chain.size()]->counter().level->setValue(float(i % 10) / 10.0f);
      list.runBlock(i % 2 == 0 ? 128 : 17);
      list.runEndOfBlock();
      list.runMidi(0x90403Fu);
    }
    EXPECT_EQ(counter.allocations(), 0u);
  }
  EXPECT_FLOAT_EQ(chain[199 % chain.size()]->counter().live().level, 0.9f);
}

namespace {

// What reached a time listener's live copy, and how many calls arrived
// while the audio thread was not inside the component's callbacks.
struct TimeCalls {
  int tempos = 0;
  int positions = 0;
  int records = 0;
  int outside = 0;
  double tempo = 0.0;
  double position = 0.0;
  int32_t numerator = 0;
};

class TimeListeningDsp : public KnobDsp {
 public:
  // Its pointers are its owner's guard and record.
  using CopiedAsImage = TimeListeningDsp;

  int32_t timeInfoNeeds() const override { return kNeedsTempo | kNeedsPosition | kNeedsTimeInfo; }
  void tempoChanged(double bpm) noexcept override {
    note();
    ++calls->tempos;
    calls->tempo = bpm;
  }
  void positionChanged(double quarterNotes, bool) noexcept override {
    note();
    ++calls->positions;
    calls->position = quarterNotes;
  }
  void timeInfoChanged(const VL::DSP::TimeInfo* info) noexcept override {
    note();
    ++calls->records;
    if (info != nullptr) calls->numerator = info->numerator;
  }
  const VL::ORA::AUDIO::CallbackGuard* guard = nullptr;
  TimeCalls* calls = nullptr;

 private:
  void note() noexcept {
    if (!guard->inCallback.load()) ++calls->outside;
  }
};

class TimeListeningAudio : public ComponentAudio<TimeListeningAudio, TimeListeningDsp> {
 public:
  TimeListeningAudio() {
    dsp_.guard = &guard;
    dsp_.calls = &calls;
  }
  static void processBlock(TimeListeningDsp&, int32_t, float* const*) noexcept {}
  TimeCalls calls;
};

class TimeListener : public Component {
 public:
  TimeListener() {
    configure();
    attachToRack();
    switchAudioOn();
  }
  uint32_t typeId() const override { return 904010; }
  bool hasOnOffSwitch() const override { return false; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<TimeListeningAudio>();
  }
  TimeCalls& calls() { return static_cast<TimeListeningAudio*>(audio())->calls; }
};

}  // namespace

// Tempo, position and transport reach a live copy inside its component's
// callbacks only, where the guard keeps the editing side's holds (a
// preparation, a state read) away from it; what arrives while the
// component is held waits for its next callback.
TEST(ProcessList, TimeInformationReachesALiveCopyOnlyInsideItsComponentsCallbacks) {
  RackPairs pairs;
  TimeListener listener;
  VL::ORA::COMP::TimeInfoHub hub;
  VL::ORA::COMP::ProcessList list;
  list.build({&listener}, &hub, &pairs.main);
  TimeCalls& calls = listener.calls();

  VL::DSP::TimeInfo info;
  info.tempo = 100.0f;
  info.position = VL::DSP::MusicalTime::fromValue(2.0);
  info.numerator = 7;
  hub.distributeTimeInfo(&info);
  list.runBlock(64);
  EXPECT_EQ(calls.tempo, 100.0);
  EXPECT_EQ(calls.position, 2.0);
  EXPECT_EQ(calls.numerator, 7);
  EXPECT_EQ(calls.outside, 0);

  // Held: the block's callback is skipped; the new tempo and record wait.
  {
    VL::ORA::AUDIO::GuardHold hold(listener.audio()->guard);
    info.tempo = 90.0f;
    info.numerator = 5;
    hub.distributeTimeInfo(&info);
    list.runBlock(64);
    EXPECT_EQ(calls.tempo, 100.0);
    EXPECT_EQ(calls.numerator, 7);
  }
  const int tempos = calls.tempos;
  {
    ampora::test::ScopedAllocationCounter counter;
    list.runBlock(64);
    list.runEndOfBlock();
    info.position = VL::DSP::MusicalTime::fromValue(3.0);
    hub.distributeTimeInfo(&info);
    list.runBlock(64);
    EXPECT_EQ(counter.allocations(), 0u);
  }
  EXPECT_EQ(calls.tempo, 90.0);
  EXPECT_EQ(calls.position, 3.0);
  EXPECT_EQ(calls.numerator, 5);
  EXPECT_EQ(calls.tempos, tempos + 1) << "delivered once, whatever the callbacks of the block";
  EXPECT_EQ(calls.outside, 0);

  // Detached, the copy receives nothing more.
  list.detachEngines(hub);
  info.tempo = 80.0f;
  hub.distributeTimeInfo(&info);
  list.runBlock(64);
  EXPECT_EQ(calls.tempo, 90.0);
}

namespace {

// A model that owns a buffer (from initialisation to release) and does not
// declare an image copy.
class OwningDsp : public KnobDsp {
 public:
  float* buffer = nullptr;

 protected:
  bool onInitialize() override {
    buffer = new float[256]();
    return true;
  }
  void onRelease() override {
    delete[] buffer;
    buffer = nullptr;
  }
};

class OwningAudio : public ComponentAudio<OwningAudio, OwningDsp> {
 public:
  static void processBlock(OwningDsp& d, int32_t, float* const*) noexcept { d.buffer[0] += 1.0f; }
};

class Owning : public Component {
 public:
  Owning() {
    configure();
    attachToRack();
    switchAudioOn();
  }
  uint32_t typeId() const override { return 904011; }
  bool hasOnOffSwitch() const override { return false; }
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<OwningAudio>();
  }
  OwningDsp& own() { return static_cast<OwningAudio*>(audio())->ownDsp(); }
};

}  // namespace

// Only a model that declares its image copyable gets a live copy; one that
// owns a buffer is run in place, so no second object shares the buffer.
TEST(ProcessList, AModelThatDoesNotDeclareAnImageCopyIsProcessedInPlace) {
  RackPairs pairs;
  Owning owning;
  Counter<> declared;
  EXPECT_EQ(owning.audio()->dspCopySize(), 0u);
  EXPECT_GT(declared.audio()->dspCopySize(), sizeof(CountingDsp));
  VL::ORA::COMP::ProcessList list;
  list.build({&owning, &declared}, nullptr, &pairs.main);
  EXPECT_EQ(owning.audio()->liveDsp(), static_cast<VL::DSP::EffectBase*>(&owning.own()));
  EXPECT_NE(declared.audio()->liveDsp(), declared.audio()->dsp());
  list.runBlock(64);
  EXPECT_EQ(owning.own().buffer[0], 1.0f);
  list.build({}, nullptr, &pairs.main);
}

// A model whose block comes out not finite is caught right after it: its
// buffers are silent for that block (the model after it never takes the
// value in) and its live copy is reset, so it plays from rest at its next
// block; the other models are left alone.
TEST(ProcessList, AModelWhoseOutputIsNotFiniteIsSilencedAndResetForItsNextBlock) {
  RackPairs pairs;
  Counter<> first, second;
  VL::ORA::COMP::ProcessList list;
  list.build({&first, &second}, nullptr, &pairs.main);
  const int firstResets = first.counter().live().resets;
  const int secondResets = second.counter().live().resets;
  for (int block = 0; block < 3; ++block) {
    SCOPED_TRACE(block);
    for (int c = 0; c < 2; ++c) std::fill(std::begin(pairs.buffers[c]), std::end(pairs.buffers[c]), 0.5f);
    first.counter().live().poisonNext = block == 1;
    {
      ampora::test::ScopedAllocationCounter counter;
      list.runBlock(64);
      list.runEndOfBlock();
      EXPECT_EQ(counter.allocations(), 0u);
    }
    const float expected = block == 1 ? 0.0f : 0.5f;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 64; ++i) ASSERT_EQ(pairs.buffers[c][i], expected) << c << ", " << i;
    EXPECT_EQ(first.counter().live().resets, firstResets + (block >= 1 ? 1 : 0));
  }
  EXPECT_FALSE(second.counter().live().sawNonFinite);
  EXPECT_EQ(second.counter().live().resets, secondResets);
  EXPECT_EQ(second.counter().live().blocks, 3);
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

TEST(ModulationSource, TargetSlotsTakeFourParametersAndTheirSwitches) {
  ProbeAudio audio;
  audio.initialize();
  VL::ORA::COMP::ModulationSource source;
  audio.addModulationSource(source, "Input Level", "a");
  EXPECT_EQ(source.name(), "Input Level");
  EXPECT_EQ(source.id(), "a");
  ASSERT_EQ(audio.modulationSources().size(), 1u);
  Parameter<float>* targets[5] = {audio.level, audio.drive, audio.hidden, nullptr, nullptr};
  targets[3] = VL::ORA::COMP::createFloatParameter(audio, nullptr, "D", "D", nullptr, true, false);
  targets[4] = VL::ORA::COMP::createFloatParameter(audio, nullptr, "E", "E", nullptr, true, false);
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(source.setTarget(targets[i], source.firstFreeIndex()));
  EXPECT_FALSE(source.hasFreeTarget());
  EXPECT_EQ(source.firstFreeIndex(), -1);
  EXPECT_FALSE(source.setTarget(targets[4], 0)) << "only into a free slot";
  EXPECT_EQ(source.indexOf(targets[2]), 2);
  EXPECT_TRUE(source.targetEnabledFor(targets[2]));
  source.setTargetEnabled(2, false);
  EXPECT_FALSE(source.targetEnabled(2));
  source.removeTarget(targets[1]);
  EXPECT_EQ(source.firstFreeIndex(), 1);
  EXPECT_FALSE(source.targetEnabledFor(targets[1]));
  source.setTargetEnabled(1, true);
  EXPECT_FALSE(source.targetEnabled(1)) << "a free slot has no switch";
  EXPECT_EQ(source.indexOf(targets[4]), -1);

  targets[0]->setModulationOffset(0.25f);
  source.resetTargetModulation();
  EXPECT_EQ(targets[0]->modulationOffset(), 0.0f);
  source.setValue(3.0f);
  EXPECT_EQ(source.value(), 1.0f);
  source.setValue(std::nanf(""));
  EXPECT_EQ(source.value(), 0.0f);
}

// ---------------------------------------------------------------------------
// The rack's input and output stage

namespace {

using VL::ORA::AUDIO::InOutProcessor;

// A prepared, active output stage on pairs of its own, with a two-channel
// host output.
struct OutputStage {
  static constexpr int32_t kBlock = 128;
  explicit OutputStage(float rate = 88200.0f) {
    stage.initialize();
    stage.prepare(rate, kBlock, 1);
    stage.activate(true);
    stage.setBuffers({mainL.data(), mainR.data()}, {mixL.data(), mixR.data()}, {sideL.data(), sideR.data()});
    slice.output = outs;
    slice.outputChannels = 2;
  }
  // One section of `frames` frames whose signal is `value` on both channels
  // (the mix pair silent); the output stays in outL/outR.
  void section(int32_t frames, float value) {
    std::fill(mainL.begin(), mainL.begin() + frames, value);
    std::fill(mainR.begin(), mainR.begin() + frames, value);
    std::fill(mixL.begin(), mixL.end(), 0.0f);
    std::fill(mixR.begin(), mixR.end(), 0.0f);
    stage.processOutput(slice, 0, frames, peaks);
  }
  InOutProcessor stage;
  std::vector<float> mainL = std::vector<float>(kBlock), mainR = std::vector<float>(kBlock);
  std::vector<float> mixL = std::vector<float>(kBlock), mixR = std::vector<float>(kBlock);
  std::vector<float> sideL = std::vector<float>(kBlock), sideR = std::vector<float>(kBlock);
  std::vector<float> outL = std::vector<float>(kBlock), outR = std::vector<float>(kBlock);
  float* outs[2] = {outL.data(), outR.data()};
  VL::ORA::COMP::AudioSystemData slice;
  float peaks[2] = {};
};

}  // namespace

TEST(InOutProcessor, HeaderParametersShowTheirLawsAndStartAtTheirDefaults) {
  VL::ORA::COMP::InOutProcessorComp header;
  header.configure();
  VL::ORA::COMP::ComponentAudioBase& audio = *header.audio();
  std::vector<std::string> ids;
  for (const auto& p : audio.parameters()) ids.push_back(p->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"A", "G", "T", "MV", "L", "LC", "RC", "Lmp", "Lrn", "VBP"}))
      << "no \"Pwr\": the header has no power switch";
  struct Text {
    const char* id;
    float normalized;
    const char* text;
  };
  const Text texts[] = {
      {"MV", 0.0f, "-Inf dB"}, {"MV", 1.0f, " +6.0dB"}, {"MV", 0.8653675f, " +0.0dB"}, {"A", 0.0f, "-20.0dB"},
      {"A", 1.0f, "+20.0dB"},  {"A", 0.5f, " +0.0dB"},  {"T", 0.0f, "-80.0dB"},        {"T", 1.0f, "-20.0dB"},
      {"T", 0.1f, "-74.0dB"},  {"L", 1.0f, "on"},       {"LC", 0.4f, "off"},
  };
  for (const Text& t : texts) {
    std::string out;
    ASSERT_TRUE(audio.findParameter(t.id)->valueTextFor(t.normalized, out)) << t.id;
    EXPECT_EQ(out, t.text) << t.id << " at " << t.normalized;
  }
  struct Default {
    const char* id;
    float normalized;
  };
  // Without a document "Stompdeck1" counts as absent (2): the left input on.
  const Default defaults[] = {{"A", 0.5f},  {"G", 1.0f},  {"T", 0.1f},   {"MV", 0.8653675f}, {"L", 1.0f},
                              {"LC", 1.0f}, {"RC", 0.0f}, {"Lrn", 0.0f}, {"VBP", 0.0f}};
  for (const Default& d : defaults)
    EXPECT_NEAR(audio.findParameter(d.id)->normalizedValue(), d.normalized, 1e-6f) << d.id;
  using P = ParameterBase;
  struct Flags {
    const char* id;
    uint32_t set, clear;
  };
  const Flags flags[] = {
      {"A", P::kStored | P::kAutomatable, P::kModulatable},
      {"LC", P::kBinary | P::kMetaParam, P::kAutomatable},
      {"Lmp", 0, P::kStored | P::kAutomatable},
      {"Lrn", P::kBinary | P::kMetaParam, P::kStored | P::kAutomatable | P::kModulatable},
      {"VBP", P::kBinary | P::kHostBypass | P::kStored, 0},
  };
  for (const Flags& f : flags) {
    const uint32_t got = audio.findParameter(f.id)->flags();
    EXPECT_EQ(got & f.set, f.set) << f.id;
    EXPECT_EQ(got & f.clear, 0u) << f.id;
  }
  // The law: 0 at 0, about +6 dB at 1, exactly 1 at the 0 dB position.
  EXPECT_EQ(InOutProcessor::masterGain(0.0f), 0.0f);
  EXPECT_NEAR(InOutProcessor::masterGain(1.0f), 1.9953f, 1e-3f);
  EXPECT_EQ(InOutProcessor::masterGain(0.8653675f), 1.0f);
  EXPECT_EQ(InOutProcessor::masterGain(std::nanf("")), 0.0f);
}

TEST(InOutProcessor, AMasterVolumeChangeRampsOverTwentyMillisecondsOfBlocksAndLandsOnItsTarget) {
  OutputStage s;
  ASSERT_EQ(s.stage.rampBlocks(), 14) << "(int)(88200 x 0.02 / 128 + 0.5)";
  const float from = s.stage.gainRamp().gain.lanes[0];
  ASSERT_EQ(from, 1.0f);
  s.stage.setMasterAmp(1.0f);
  const float target = InOutProcessor::masterGain(1.0f);
  // The block step that finds the new target starts the ramp.
  s.stage.updateGainRamp();
  const double step = (double(target) - double(from)) / (14.0 * OutputStage::kBlock);
  // Any split of a block into sections gives the same samples, and each
  // frame gets the linear ramp's gain.
  const std::vector<std::vector<int32_t>> splits = {{128}, {13, 115}, {1, 37, 90}, {64, 64}};
  int64_t frame = 0;
  for (int32_t block = 0; block < 14; ++block) {
    const std::vector<int32_t>& split = splits[size_t(block) % splits.size()];
    int32_t at = 0;
    for (int32_t frames : split) {
      // Below the limiter's knee even at +6 dB.
      s.section(frames, 0.25f);
      for (int32_t i = 0; i < frames; ++i)
        ASSERT_NEAR(s.outL[size_t(i)], 0.25 * (double(from) + step * double(frame + i)), 1e-5) << "block " << block;
      frame += frames;
      at += frames;
      // A part block leaves the lanes on the next frame's gain.
      ASSERT_NEAR(s.stage.gainRamp().gain.lanes[0], double(from) + step * double(frame), 2e-5);
    }
    ASSERT_EQ(at, OutputStage::kBlock);
    EXPECT_NE(s.stage.gainRamp().gain.lanes[0], target) << "still ramping in block " << block;
    s.stage.updateGainRamp();
  }
  // The 14th block step snaps exactly onto the target and stops.
  for (float lane : s.stage.gainRamp().gain.lanes) EXPECT_EQ(lane, target);
  for (float step4 : s.stage.gainRamp().gain.increments) EXPECT_EQ(step4, 0.0f);
  s.section(128, 0.25f);
  EXPECT_EQ(s.outL[100], 0.25f * target);

  // "MV" at 0 silences the output once its ramp ended.
  s.stage.setMasterAmp(0.0f);
  for (int i = 0; i < 16; ++i) {
    s.stage.updateGainRamp();
    s.section(128, 0.25f);
  }
  for (float x : s.outL) EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(s.peaks[0], 0.0f);
}

TEST(InOutProcessor, TheLimiterHoldsATwelveDecibelBurstUnderItsCeilingAndSwitchesWithFades) {
  OutputStage s;
  // +12 dBFS (3.98) of a 441 Hz sine for 100 ms, with the limiter on from
  // the stage's activation.
  const float amplitude = std::pow(10.0f, 12.0f / 20.0f);
  const float ceiling = 0.99991f;
  float loudest = 0.0f;
  int64_t frame = 0;
  for (int block = 0; block < 70; ++block) {
    for (int32_t i = 0; i < OutputStage::kBlock; ++i, ++frame)
      s.mainL[size_t(i)] = s.mainR[size_t(i)] =
          amplitude * float(std::sin(2.0 * M_PI * 441.0 * double(frame) / 88200.0));
    std::fill(s.mixL.begin(), s.mixL.end(), 0.0f);
    std::fill(s.mixR.begin(), s.mixR.end(), 0.0f);
    s.stage.processOutput(s.slice, 0, OutputStage::kBlock, s.peaks);
    s.stage.updateGainRamp();
    loudest = std::max({loudest, s.peaks[0], s.peaks[1]});
  }
  EXPECT_GT(loudest, 0.9f);
  EXPECT_LE(loudest, ceiling + 1e-6f);
  EXPECT_GE(s.stage.limiter().currentGain(), 1e-6f);

  // After the last peak the stage's limiter holds its gain for 69 blocks
  // (Hold 0: 0.1 s at 88.2 kHz / 128), then recovers by its release factor
  // (Release 0.5: 1 + 1/fs as a float) every sample, up to 1.
  const float held = s.stage.limiter().currentGain();
  ASSERT_LT(held, 0.5f);
  for (int block = 1; block <= 69; ++block) {
    s.section(128, 0.0f);
    s.stage.updateGainRamp();
    ASSERT_EQ(s.stage.limiter().currentGain(), held) << block;
  }
  const float factor = 1.0f + 1.0f / 88200.0f;
  float expected = held;
  for (int block = 0; block < 3; ++block) {
    s.section(128, 0.0f);
    s.stage.updateGainRamp();
    for (int i = 0; i < 128; ++i) expected = std::min(expected * factor, 1.0f);
    EXPECT_NEAR(s.stage.limiter().currentGain(), expected, 1e-6f) << block;
  }
  EXPECT_GT(s.stage.limiter().currentGain(), held);

  // "L" off: the limiter fades out and then stops.
  s.stage.setLimiterOnOff(false);
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::FadingOut);
  for (int i = 0; i < 20; ++i) s.stage.updateGainRamp();
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::Off);
  s.section(128, 2.0f);
  EXPECT_EQ(s.outL[50], 2.0f) << "an unlimited signal passes";
  // On again: reset first (no gain reduction left over), then active.
  s.stage.setLimiterOnOff(true);
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::Active);
  EXPECT_EQ(s.stage.limiter().currentGain(), 1.0f);
  // A stage that does not run leaves the switch for its activation.
  s.stage.deactivate(false);
  s.stage.setLimiterOnOff(false);
  s.stage.setLimiterOnOff(true);
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::Off);
  s.stage.activate(true);
  EXPECT_EQ(s.stage.limiter().state(), VL::DSP::EffectBase::Active);
}

// NaN and infinity a host sends enter the rack as 0 (the finite samples
// beside them unchanged); a section that reaches the output stage not
// finite (a component adding to the mix pair went bad) leaves it as
// silence, the stage starts again from rest, and the next section plays.
// While its limiter is Active the stage promises its limit level as the
// output's ceiling, and none while the limiter is off.
TEST(InOutProcessor, NonFiniteSamplesNeitherEnterNorLeaveTheRack) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  OutputStage s;
  const std::vector<float> left{0.5f, kNaN, -kInf, 0.25f, 1e-40f, kInf, -0.5f, 3.0e38f};
  const std::vector<float> side(8, kNaN);
  const float* mains[2] = {left.data(), left.data()};
  const float* sides[2] = {side.data(), side.data()};
  s.slice.mainInput = mains;
  s.slice.mainInputChannels = 2;
  s.slice.sideChainInput = sides;
  s.slice.sideChainChannels = 2;
  s.stage.processInput(s.slice, 0, 8);
  const std::vector<float> expected{0.5f, 0.0f, 0.0f, 0.25f, 1e-40f, 0.0f, -0.5f, 3.0e38f};
  EXPECT_EQ(std::vector<float>(s.mainL.begin(), s.mainL.begin() + 8), expected);
  EXPECT_EQ(std::vector<float>(s.mainR.begin(), s.mainR.begin() + 8), expected);
  EXPECT_EQ(std::vector<float>(s.sideL.begin(), s.sideL.begin() + 8), std::vector<float>(8, 0.0f));

  // A limited burst leaves the limiter's gain down; then a bad section.
  s.section(128, 4.0f);
  ASSERT_LT(s.stage.limiter().kernelState().gain, 0.5f);
  EXPECT_EQ(s.stage.outputCeiling(), s.stage.limiter().coefficients().limitLevel);
  std::fill(s.mainL.begin(), s.mainL.end(), 0.1f);
  std::fill(s.mainR.begin(), s.mainR.end(), 0.1f);
  s.mixL.assign(s.mixL.size(), 0.0f);
  s.mixR.assign(s.mixR.size(), 0.0f);
  s.mixR[17] = kNaN;
  s.stage.processOutput(s.slice, 0, 64, s.peaks);
  for (int32_t i = 0; i < 64; ++i) {
    ASSERT_EQ(s.outL[size_t(i)], 0.0f) << i;
    ASSERT_EQ(s.outR[size_t(i)], 0.0f) << i;
  }
  EXPECT_EQ(s.stage.limiter().kernelState().gain, 1.0f) << "the stage starts from rest";
  s.section(64, 0.1f);
  EXPECT_EQ(s.outL[10], 0.1f);
  EXPECT_EQ(s.outR[63], 0.1f);

  s.stage.setLimiterOnOff(false);
  EXPECT_EQ(s.stage.outputCeiling(), 0.0f) << "fading out: no ceiling";
  for (int i = 0; i < 20; ++i) s.stage.updateGainRamp();
  EXPECT_EQ(s.stage.outputCeiling(), 0.0f);
}

TEST(InOutProcessor, PeaksAreTheLargestMagnitudeOfWhatWasWritten) {
  OutputStage s;
  std::fill(s.mainL.begin(), s.mainL.end(), 0.1f);
  std::fill(s.mainR.begin(), s.mainR.end(), 0.0f);
  std::fill(s.mixL.begin(), s.mixL.end(), 0.0f);
  std::fill(s.mixR.begin(), s.mixR.end(), 0.0f);
  s.mainL[126] = -0.7f;  // a negative sample in the last frames
  s.mixR[3] = -0.3f;     // the mix pair is summed in
  s.stage.processOutput(s.slice, 0, 128, s.peaks);
  EXPECT_EQ(s.peaks[0], 0.7f);
  EXPECT_EQ(s.peaks[1], 0.3f);
  // One output channel: its peak on both sides.
  s.slice.outputChannels = 1;
  s.section(64, -0.4f);
  EXPECT_EQ(s.peaks[0], 0.4f);
  EXPECT_EQ(s.peaks[1], 0.4f);
}
