#include "rack/components/ensemble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/component/rack_lock.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::Ensemble;
using VL::ORA::COMP::EnsembleAU;
using VL::ORA::COMP::ParameterBase;

class Unit {
 public:
  Unit() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    ensemble.configure();
    audio().initializeParameters();
    audio().prepare(88200.0f, 128);
    audio().applyPower(false);
  }
  EnsembleAU& audio() { return *ensemble.ensembleAudio(); }
  ParameterBase& parameter(const char* id) { return *audio().findParameter(id); }
  std::string text(const char* id, float v, bool withComponent = true) {
    std::string out;
    parameter(id).valueText()(v, out, withComponent ? &ensemble : nullptr);
    return out;
  }
  std::vector<uint8_t> chunk() {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
    EXPECT_TRUE(ensemble.writeChunk(stream));
    return stream.writtenBytes();
  }
  bool readChunk(const std::vector<uint8_t>& bytes) {
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return ensemble.readChunk(in);
  }
  Ensemble ensemble;
};

}  // namespace

TEST(EnsembleComponent, RowsFlagsVersionCodesDefaultsAndTexts) {
  Unit u;
  const std::vector<std::string> expected = {"Pwr", "TS",  "Vol", "Md", "CI", "VD",  "VR",
                                             "B",   "Mid", "Trb", "Mx", "L",  "Dly", "S"};
  std::vector<std::string> order;
  for (const auto& p : u.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expected);
  EXPECT_EQ(u.ensemble.typeName(), "Ensemble");
  EXPECT_EQ(u.ensemble.typeId(), 29000u);
  for (size_t i = 1; i < expected.size(); ++i) {
    const std::string& id = expected[i];
    SCOPED_TRACE(id);
    ParameterBase& p = u.parameter(id.c_str());
    const bool lamp = id == "L";
    const bool sw = id == "TS" || id == "Md";
    EXPECT_EQ(p.isStored(), !lamp);
    EXPECT_EQ(p.hasFlags(ParameterBase::kAutomatable), !lamp);
    EXPECT_EQ(p.hasFlags(ParameterBase::kBinary), sw || lamp);
    EXPECT_EQ(p.versionCode(), id == "S" ? 502181003 : 0);
    if (!sw && !lamp) EXPECT_FLOAT_EQ(p.asFloat(), 0.5f);
    if (sw) EXPECT_FALSE(p.asBool());
  }
  EXPECT_FALSE(u.audio().ownDsp().vibratoMode());
  EXPECT_FALSE(u.audio().ownDsp().tempoSync());
  struct Row {
    const char* id;
    float value;
    const char* text;
  };
  const Row rows[] = {
      {"Md", 0.0f, "Chorus"}, {"Md", 1.0f, "Vibrato"}, {"Vol", 1.0f, "10.00"}, {"CI", 0.5f, "5.00"},
      {"Mx", 0.5f, "50.0 %"}, {"S", 1.0f, "100.0 %"},  {"TS", 1.0f, "on"},     {"VR", 0.0f, "3.2 Hz"},
      {"VR", 0.5f, "6.1 Hz"}, {"VR", 1.0f, "11.6 Hz"},
  };
  for (const Row& r : rows) EXPECT_EQ(u.text(r.id, r.value), r.text) << r.id << " " << r.value;

  u.parameter("TS").setValue(true);
  EXPECT_TRUE(u.audio().ownDsp().tempoSync());
  const Row synced[] = {{"VR", 0.0f, "1/4T"}, {"VR", 0.2f, "1/8"},   {"VR", 0.4f, "1/16."}, {"VR", 0.5f, "1/8T"},
                        {"VR", 0.7f, "1/16"}, {"VR", 0.9f, "1/32."}, {"VR", 1.0f, "1/16T"}};
  for (const Row& r : synced) EXPECT_EQ(u.text(r.id, r.value), r.text) << r.value;
  EXPECT_EQ(u.text("VR", 0.5f, false), "6.1 Hz") << "hertz without a component";
  u.parameter("Md").setValue(true);
  EXPECT_TRUE(u.audio().ownDsp().vibratoMode());
}

TEST(EnsembleComponent, SavedAndRestoredWithoutTheLampAndCutChunksFailCleanly) {
  Unit source;
  source.parameter("Md").setValue(true);
  source.parameter("S").setValue(0.8f);
  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Unit b;
    b.readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
    const float v = b.parameter("S").asFloat();
    ASSERT_TRUE(v == 0.5f || v == 0.8f) << cut;
  }
  Unit whole;
  ASSERT_TRUE(whole.readChunk(chunk));
  EXPECT_FLOAT_EQ(whole.parameter("S").asFloat(), 0.8f);
  EXPECT_TRUE(whole.parameter("Md").asBool());
  EXPECT_TRUE(whole.audio().ownDsp().vibratoMode());
}

class EnsembleInRack : public ampora_test::RackDocumentTest {};

TEST_F(EnsembleInRack, ASyncedRateFollowsTheHostTempo) {
  auto* ensemble = dynamic_cast<Ensemble*>(create(Ensemble::kTypeId));
  ASSERT_NE(ensemble, nullptr);
  rack().appendComponent(ensemble);
  runBlock();
  ensemble->audio()->findParameter("Md")->setValue(true);
  ensemble->audio()->findParameter("VR")->setValue(0.5f);
  ensemble->audio()->findParameter("TS")->setValue(true);
  runBlock();
  const auto rate = [&] {
    VL::ORA::DB::RackAccessLock lock;
    EnsembleAU& audio = *ensemble->ensembleAudio();
    return static_cast<const VL::DSP::OraEnsemble*>(audio.dspAddress(audio.audioDataForEdit(lock)))->lfoRateHz();
  };
  EXPECT_NEAR(rate(), 6.0, 1e-3);
  ASSERT_TRUE(db->timeInfoHub().setTempo(60.0));
  db->timeInfoHub().broadcastTempo();
  rack().appendComponent(create(Ensemble::kTypeId));
  runBlock();
  EXPECT_NEAR(rate(), 3.0, 1e-3);
}

TEST_F(EnsembleInRack, ModeSyncAndTempoChangesWhilePlayingNeverAllocate) {
  auto* ensemble = dynamic_cast<Ensemble*>(create(Ensemble::kTypeId));
  ASSERT_NE(ensemble, nullptr);
  rack().appendComponent(ensemble);
  runBlock();
  ParameterBase& mode = *ensemble->audio()->findParameter("Md");
  ParameterBase& sync = *ensemble->audio()->findParameter("TS");
  ParameterBase& stereo = *ensemble->audio()->findParameter("S");
  const auto edit = [&](int i) {
    mode.setValue(i % 2 == 0);
    sync.setValue(i % 3 == 0);
    stereo.setValue(float(i % 5) * 0.25f);
  };
  EXPECT_EQ(allocationsWhilePlaying(24, 0.2f,
                                    [&](int i) {
                                      edit(i);
                                      db->timeInfoHub().setTempo(i % 2 == 0 ? 90.0 : 140.0);
                                      db->timeInfoHub().broadcastTempo();
                                    }),
            0u);
  editWhilePlaying(200, 0.2f, edit);
}
