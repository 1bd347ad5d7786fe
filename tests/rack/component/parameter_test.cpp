// Value converters and adaptors, the parameters of a component's audio
// half, their stored forms and their modulation.

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <locale>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/core/thread_helpers.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/parameter.h"
#include "rack/component/value_converter.h"
#include "rack/tables/parameter_tables.h"
#include "support/alloc_counter.h"
#include "support/quiet_effect.h"
#include "tests/rack/component/component_test_support.h"

using ampora_test::initXml;
using VL::GP::XmlNode;
using VL::ORA::COMP::Parameter;
using VL::ORA::COMP::ParameterBase;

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
