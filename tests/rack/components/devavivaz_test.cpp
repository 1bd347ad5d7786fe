#include "rack/components/devavivaz.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dsp/models/rectifier.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/parameter.h"
#include "rack/database/rack.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::Rectifier;
using VL::ORA::COMP::RectifierAU;

constexpr int32_t kBlock = 128;

struct RectifierAudio {
  RectifierAU* operator()(Rectifier& c) const { return c.rectifierAudio(); }
};
class Amp : public ampora_test::LoneComponent<Rectifier, RectifierAudio, kBlock> {
 public:
  using LoneComponent::LoneComponent;

  // Reads a "parameters" element holding `parameters`.
  void readParameters(const std::string& parameters) {
    size_t count = 0;
    for (size_t at = parameters.find("<parameter "); at != std::string::npos;
         at = parameters.find("<parameter ", at + 1))
      ++count;
    VL::GP::Document doc;
    ASSERT_TRUE(doc.readFromString("<component><component-audio version=\"2\"><parameters num-parameters=\"" +
                                   std::to_string(count) + "\">" + parameters +
                                   "</parameters></component-audio></component>"));
    audio().readXml(doc.rootElement());
  }
  // Reads a chunk parameter list of `entries`: each an id with a range
  // block and a value block holding a 32-bit integer (the old switches'
  // form), cut to `cut` bytes when given.
  bool readLegacyChunk(const std::vector<std::pair<const char*, int32_t>>& entries, size_t cut = SIZE_MAX) {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 256);
    {
      VL::ORA::DB::ChunkBlockWrite list(stream, 1);
      list.writeUInt32(uint32_t(entries.size()));
      for (const auto& entry : entries) {
        VL::ORA::DB::ChunkBlockWrite block(stream, 3);
        block.writeString(entry.first);
        { VL::ORA::DB::ChunkBlockWrite range(stream, 1); }
        VL::ORA::DB::ChunkBlockWrite value(stream, 1);
        value.writeInt32(entry.second);
      }
    }
    std::vector<uint8_t> bytes = stream.writtenBytes();
    if (cut < bytes.size()) bytes.resize(cut);
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return audio().readChunk(in);
  }
};

// A stored "Gn" element of `value`, with the converter's element of
// `version` (none when empty).
std::string storedGain(const char* value, const char* version) {
  std::string element = std::string("<parameter id=\"Gn\" name=\"Gain\" value=\"") + value +
                        "\"><base-parameters remote-max=\"1.000000\" remote-min=\"0.000000\"/>";
  if (*version != '\0') element += std::string("<rectifier-gain-stream-converter version=\"") + version + "\"/>";
  return element + "</parameter>";
}

}  // namespace

TEST(DevavivazComponent, ANewDevavivazHasItsRowsDefaultsAndTexts) {
  Amp a;
  const std::vector<std::string> expected = {"Pwr", "CASSt", "Mast", "Gn",  "Bs", "Mid",  "Trb",
                                             "Prs", "Var",   "Sg",   "Rsp", "M",  "Bias", "Hz"};
  std::vector<std::string> order;
  for (const auto& p : a.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expected);
  for (size_t i = 2; i < expected.size(); ++i) {
    ParameterBase& p = a.parameter(expected[i].c_str());
    SCOPED_TRACE(p.id());
    EXPECT_TRUE(p.isStored() && p.isAutomatable() && p.isControllable() && p.hasFlags(ParameterBase::kUndoable));
    EXPECT_EQ(p.isBinary(), p.id() == "Hz");
  }
  EXPECT_EQ(a.parameter("Gn").asFloat(), 0.5f);
  EXPECT_EQ(a.parameter("M").asInt(), 0);
  EXPECT_TRUE(a.parameter("Gn").hasFlags(ParameterBase::kOwnsStreamConverter));
  EXPECT_EQ(a.component.typeName(), "Devavivaz");
  EXPECT_TRUE(a.audio().isAmplifier());

  struct TextCase {
    const char* id;
    float value;
    const char* text;
  };
  const TextCase texts[] = {
      {"Gn", 1.0f, "11.00"},     {"Mast", 1.0f, "11.00"},  {"Gn", 0.5f, "5.00"},  {"Trb", 1.0f, "10.00"},
      {"Var", 0.05f, " 11 VAC"}, {"Var", 0.5f, "110 VAC"}, {"M", 0.0f, "0"},      {"M", 1.0f / 3.0f, "1"},
      {"M", 2.0f / 3.0f, "2"},   {"M", 1.0f, "3"},         {"Hz", 1.0f, "60 Hz"}, {"Hz", 0.0f, "50 Hz"},
  };
  for (const TextCase& c : texts) EXPECT_EQ(a.text(c.id, c.value, false), c.text) << c.id << " " << c.value;

  // 60 Hz as value and initial value: also after a reset to the defaults.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(a.parameter("Hz").asBool()) << round;
    for (const auto* m : {&a.pair().left(), &a.pair().right()}) EXPECT_TRUE(m->settings().hz) << round;
    a.parameter("Hz").setValue(false);
    a.audio().initializeParameters();
  }
}

// "Gn" stored without the converter's element was saved on the older gain
// scale, whatever this component read before; with version 2 it is taken
// as it is; any other version changes nothing. A version attribute that is
// no integer counts as none.
TEST(DevavivazComponent, TheGainConverterReadsEachStoredFormByItsOwnVersion) {
  struct Case {
    const char* version;
    const char* stored;
    float expected;
  };
  const Case cases[] = {
      {"", "0.8", 0.8f * 0.729927f},  {"2", "0.8", 0.8f},
      {"", "0.8", 0.8f * 0.729927f},  {"1", "0.6", 0.6f * 0.729927f},
      {"3", "0.9", 0.6f * 0.729927f}, {"2", "1", 1.0f},
      {"x", "0.2", 0.2f * 0.729927f},
  };
  Amp a;  // one component through every row: no row leaks into the next
  for (const Case& c : cases) {
    a.readParameters(storedGain(c.stored, c.version));
    EXPECT_FLOAT_EQ(a.parameter("Gn").asFloat(), c.expected) << c.version << " " << c.stored;
  }
  EXPECT_NEAR(0.8f * 0.729927f, 0.58394f, 1e-5f);

  // The chunk form: written with version 2 and read back unchanged, also
  // into a component that read an older form first.
  Amp source;
  source.parameter("Gn").setValue(0.8f);
  const std::vector<uint8_t> chunk = source.chunk();
  Amp b;
  b.readParameters(storedGain("0.8", ""));
  ASSERT_TRUE(b.readChunk(chunk));
  EXPECT_FLOAT_EQ(b.parameter("Gn").asFloat(), 0.8f);
  EXPECT_NE(source.xml().find("<rectifier-gain-stream-converter version=\"2\""), std::string::npos);
  for (const auto* m : {&b.pair().left(), &b.pair().right()}) EXPECT_FLOAT_EQ(m->settings().gain, 0.8f);
}

// The old mode switches: one that is on sets "Mode", one that is off or
// whose value is not a number changes nothing; the last one on wins. In
// XML and in chunks; a chunk cut inside an entry fails and changes
// nothing.
TEST(DevavivazComponent, OldModeSwitchesSetTheMode) {
  struct Case {
    const char* xml;
    std::vector<std::pair<const char*, int32_t>> chunk;
    int32_t mode;
  };
  const Case cases[] = {
      {"<parameter id=\"Vn\" value=\"1\"/>", {{"Vn", 1}}, 1},
      {"<parameter id=\"Vn\" value=\"0\"/>", {{"Vn", 0}}, 2},
      {"<parameter id=\"Cl\" value=\"x\"/>", {}, 2},
      {"<parameter id=\"Cl\" value=\"1\"/><parameter id=\"Md\" value=\"1\"/><parameter id=\"Rw\" value=\"0\"/>",
       {{"Cl", 1}, {"Md", 1}, {"Rw", 0}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    Amp x, k;
    x.parameter("M").setValue(2);
    k.parameter("M").setValue(2);
    x.readParameters(c.xml);
    EXPECT_EQ(x.parameter("M").asInt(), c.mode);
    EXPECT_TRUE(k.readLegacyChunk(c.chunk));
    EXPECT_EQ(k.parameter("M").asInt(), c.chunk.empty() ? 2 : c.mode);
    EXPECT_EQ(x.pair().left().settings().mode, c.mode);
  }
  Amp cut;
  cut.parameter("M").setValue(2);
  EXPECT_FALSE(cut.readLegacyChunk({{"Vn", 1}}, 24));
  EXPECT_EQ(cut.parameter("M").asInt(), 2);
  // "Mode" itself clamps to 0..3.
  cut.parameter("M").setValue(7);
  EXPECT_EQ(cut.pair().left().settings().mode, 3);
}

TEST(DevavivazComponent, StatesRestoreAndBadInputStaysFinite) {
  Amp a;
  a.parameter("Gn").setValue(0.9f);
  a.parameter("M").setValue(2);
  a.parameter("Var").setValue(0.2f);
  a.parameter("CASSt").setValue(true);
  a.expectStatesRestoreAndCutChunksFailCleanly();
  a.expectFiniteUnderBadValues();
}

namespace {

using DevavivazRackTest = ampora_test::RackDocumentTest;

}  // namespace

TEST_F(DevavivazRackTest, AppendedItBringsItsCabinet) {
  Component* amp = create(Rectifier::kTypeId);
  ASSERT_NE(dynamic_cast<Rectifier*>(amp), nullptr);
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{16000, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 4);
}

// The audio thread runs blocks while this thread makes 5,000 edits: after
// every block both models hold the same settings, and the blocks allocate
// nothing.
TEST_F(DevavivazRackTest, EditsDuringProcessingArriveWholeAndTheBlocksNeverAllocate) {
  auto* amp = static_cast<Rectifier*>(create(Rectifier::kTypeId));
  rack().appendComponent(amp);
  RectifierAU& audio = *amp->rectifierAudio();
  for (int b = 0; b < 4; ++b) runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr);
  {
    uint64_t allocations = 0;
    for (int b = 0; b < 30; ++b) {
      audio.findParameter("Trb")->setValue(float(b) / 30.0f);
      audio.findParameter("M")->setValue(b % 4);
      if (b % 10 == 0) audio.findParameter("CASSt")->setValue(b % 20 == 0);
      ampora::test::ScopedAllocationCounter counter;
      runBlock(0.3f);
      allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
  }
  const int torn = tornBlocksWhileEditing(
      5000,
      [&](int i) {
        // "Mode" walks its four positions; the others as every head's.
        if (i % 4 == 1)
          audio.findParameter("M")->setValue((i / 4) % 4);
        else
          walkParameters(audio, {"Trb", "M", "Var", "CASSt"}, i);
      },
      [&] {
        auto* live = static_cast<RectifierAU::Pair*>(audio.dspAddress(audio.liveDsp()));
        const auto& l = live->left().settings();
        const auto& r = live->right().settings();
        return l.treble != r.treble || l.mode != r.mode || l.variac != r.variac;
      });
  EXPECT_EQ(torn, 0);
  runBlock();
  auto* live = static_cast<RectifierAU::Pair*>(audio.dspAddress(audio.liveDsp()));
  for (const auto* model : {&live->left(), &live->right()}) {
    EXPECT_EQ(model->settings().treble, audio.findParameter("Trb")->asFloat());
    EXPECT_EQ(model->settings().mode, audio.findParameter("M")->asInt());
  }
}
