#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/controller_events.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/midi_message.h"
#include "rack/component/parameter.h"
#include "rack/component/process_list.h"
#include "rack/component/chunk_block.h"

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

  const VL::ORA::AUDIO::ABMidiEvent cc(VL::ORA::COMP::packMidiWord(0xB3, 7, 127));
  EXPECT_EQ(cc.code(), 1u | (2u << 8) | (7u << 16) | (3u << 24));
  EXPECT_FLOAT_EQ(cc.value(), 1.0f);
  const VL::ORA::AUDIO::ABAutomationEvent automation(300, 1.5f);
  EXPECT_EQ(automation.code(), 4u | (44u << 16) | (1u << 24));
  EXPECT_FLOAT_EQ(automation.value(), 1.0f);
}

TEST(Parameter, XmlAndChunkFormsReadBackAndRefuseForeignElements) {
  initXml();
  Parameter<float> gain("Gain", "Gn", nullptr, 0.5f);
  gain.setRemoteRange(0.25f, 0.75f);
  gain.setFloat(0.125f);
  Parameter<bool> power("On/Off", "Pwr", nullptr, false);
  power.setBool(true);

  VL::GP::Document doc;
  ASSERT_TRUE(doc.create("parameters"));
  XmlNode root = doc.rootElement();
  gain.writeXml(root);
  XmlNode element = root;
  ASSERT_TRUE(element.firstChildElement());
  EXPECT_EQ(element.getAttributeText("value").str(), "0.125000");
  Parameter<float> readBack("Gain", "Gn", nullptr, 0.5f);
  EXPECT_TRUE(readBack.readXml(element));
  EXPECT_FLOAT_EQ(readBack.asFloat(), 0.125f);
  EXPECT_FLOAT_EQ(readBack.remoteMin(), 0.25f);
  Parameter<float> otherId("Gain", "Other", nullptr, 0.5f);
  EXPECT_FALSE(otherId.readXml(element));
  EXPECT_FLOAT_EQ(otherId.asFloat(), 0.5f);

  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 256);
  gain.writeChunk(stream);
  power.writeChunk(stream);
  const auto bytes = stream.writtenBytes();
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  Parameter<float> g2("Gain", "Gn", nullptr, 0.5f);
  Parameter<bool> p2("On/Off", "Pwr", nullptr, false);
  EXPECT_TRUE(g2.readChunk(in));
  EXPECT_TRUE(p2.readChunk(in));
  EXPECT_FLOAT_EQ(g2.asFloat(), 0.125f);
  EXPECT_FLOAT_EQ(g2.remoteMax(), 0.75f);
  EXPECT_TRUE(p2.asBool());

  // A truncated chunk fails and leaves the value.
  VL::GP::MemoryStream cut;
  cut.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), 30);
  Parameter<float> g3("Gain", "Gn", nullptr, 0.5f);
  EXPECT_FALSE(g3.readChunk(cut));
  EXPECT_FLOAT_EQ(g3.asFloat(), 0.5f);
}

TEST(Parameter, BoolConversionsRoundHalvesToEven) {
  Parameter<bool> b("B", "B", nullptr, false);
  b.setFloat(0.5f);
  EXPECT_FALSE(b.asBool());
  b.setFloat(0.6f);
  EXPECT_TRUE(b.asBool());
  b.setFloat(-0.6f);
  EXPECT_TRUE(b.asBool());
  Parameter<float> f("F", "F", nullptr, 0.5f);
  int applied = 0;
  f.setAdaptor([&](float) { ++applied; });
  f.setFloat(0.5f);
  f.setFloat(std::nanf(""));
  EXPECT_EQ(applied, 0) << "an equal value and NaN change nothing";
  f.setFloat(0.7f);
  EXPECT_EQ(applied, 1);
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
