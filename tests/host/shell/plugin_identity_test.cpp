// What the plug-in tells a host about itself: the descriptor, the identity
// opcodes, can-do answers, pins, parameter properties and value texts, host
// detection and the preset-metadata properties reached through the
// vendor-specific opcode. Driven through the descriptor's dispatcher, as a
// host does.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "host/shell/vst/interface_vst.h"
#include "host/shell/vst/interface_vst_headless.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/parameter.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"
#include "vst_bridge_fixture.h"
#include "support/file_bytes.h"

using namespace bridge_test;
using VL::AB::HostInfo;
using VL::AB::InterfaceVSTHeadless;
using VL::AB::PlugInRecord;

namespace {

constexpr int32_t vendorIndex(char a, char b, int32_t id) {
  return int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | uint32_t(id));
}

class PlugInIdentityTest : public testing::Test {
 protected:
  FakeHost host;
  Bridge bridge;

  intptr_t vendor(char a, char b, int32_t id, intptr_t value, void* ptr) {
    return bridge.dispatch(effVendorSpecific, vendorIndex(a, b, id), value, ptr);
  }
};

TEST_F(PlugInIdentityTest, DescriptorOfANewInstance) {
  ASSERT_TRUE(bridge.initialised);
  const AEffect* e = bridge.effect;
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->uniqueID, fourCharCode('V', 'l', '$', 'A'));
  EXPECT_EQ(e->numPrograms, 128);
  EXPECT_EQ(e->numParams, 512);
  EXPECT_EQ(e->numInputs, 4);
  EXPECT_EQ(e->numOutputs, 2);
  // Can-mono, replacing, program chunks and "has editor" (57 in all): the
  // product's plug-in always carries the editor layer.
  static_assert(std::is_base_of_v<VL::AB::InterfaceVST, AmporaPlugIn>);
  EXPECT_EQ(e->flags, 57);
  EXPECT_EQ(e->object, static_cast<void*>(static_cast<VL::VST2::AudioEffect*>(bridge.plugIn)));
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_NE(e->dispatcher, nullptr);
}

TEST_F(PlugInIdentityTest, IdentityOpcodesAnswerAsDocumented) {
  const struct {
    int32_t opcode;
    intptr_t expected;
  } cases[] = {
      {effGetVendorVersion, 393984},
      {effGetVstVersion, 2400},
      {effGetPlugCategory, kPlugCategEffect},
      {effCanBeAutomated, 1},
      {effGetTailSize, 0},
      {effGetCurrentMidiProgram, -1},
      {effGetSpeakerArrangement, 0},
      {effSetSpeakerArrangement, 0},
      {effStartProcess, 0},
      {effStopProcess, 0},
      {effEditGetRect, 0},
      {effEditOpen, 0},
      {effEditClose, 0},
      // The editor layer's answers without a Qt GUI application.
      {effEditIdle, 0},
      {effGetNumMidiInputChannels, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(bridge.dispatch(c.opcode), c.expected) << "opcode " << c.opcode;
  EXPECT_EQ(bridge.instrument->starts, 1);
  EXPECT_EQ(bridge.instrument->stops, 1);

  EXPECT_EQ(bridge.text(effGetEffectName), "Ampora 6");
  EXPECT_EQ(bridge.text(effGetProductString), "Ampora 6");
  EXPECT_EQ(bridge.text(effGetVendorString), "Velorine GmbH");
}

TEST_F(PlugInIdentityTest, CanDoAnswers) {
  const struct {
    const char* text;
    intptr_t answer;
  } cases[] = {
      {"sendVstEvents", 1},    {"sendVstMidiEvent", 1},    {"sendVstTimeInfo", 1},
      {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 1},
      {"offline", -1},         {"noRealTime", -1},         {"conformsToWindowRules", 1},
      {"PXSCallbacks", 1},     {"openCloseAnyThread", -1}, {"offlineRendering", 0},
      {"sendVstEvent", 0},     {"midiProgramNames", 0},    {"", 0},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(bridge.dispatch(effCanDo, 0, 0, text.data()), c.answer) << c.text;
  }
  EXPECT_EQ(bridge.dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST_F(PlugInIdentityTest, PlugInCategoryFollowsFlagsAndPins) {
  EXPECT_EQ(bridge.dispatch(effGetPlugCategory), kPlugCategEffect);
  const struct {
    int32_t inputs, outputs;
    bool synth;
    intptr_t category;
  } cases[] = {{6, 2, false, kPlugSurroundFx},
               {2, 8, false, kPlugCategSpacializer},
               {6, 8, false, kPlugSurroundFx},
               {6, 8, true, kPlugCategSynth},
               {2, 2, false, kPlugCategEffect}};
  for (const auto& c : cases) {
    PlugInRecord record;
    record.hostCallback = &FakeHost::callback;
    record.inputCount = c.inputs;
    record.outputCount = c.outputs;
    InterfaceVSTHeadless bridge2(record);
    bridge2.isSynth(c.synth);
    AEffect* e = bridge2.getAeffect();
    EXPECT_EQ(e->dispatcher(e, effGetPlugCategory, 0, 0, nullptr, 0.0f), c.category) << c.inputs << " " << c.outputs;
  }
}

TEST_F(PlugInIdentityTest, PinPropertiesNameEachChannel) {
  const struct {
    int32_t opcode, pin;
    intptr_t answer;
    const char* label;
    int32_t flags;
  } cases[] = {
      {effGetInputProperties, 0, 1, "Main In L", kVstPinIsActive | kVstPinIsStereo},
      {effGetInputProperties, 1, 1, "Main In R", kVstPinIsActive | kVstPinIsStereo},
      {effGetInputProperties, 2, 1, "Side Chain L", kVstPinIsActive | kVstPinIsStereo},
      {effGetInputProperties, 3, 1, "Side Chain R", kVstPinIsActive | kVstPinIsStereo},
      {effGetInputProperties, 4, 0, "", 0},
      {effGetInputProperties, -1, 0, "", 0},
      {effGetOutputProperties, 0, 1, "Main Out", kVstPinIsActive | kVstPinIsStereo},
      {effGetOutputProperties, 1, 1, "Main Out R", kVstPinIsActive | kVstPinIsStereo},
      {effGetOutputProperties, 2, 0, "", 0},
  };
  for (const auto& c : cases) {
    VstPinProperties pin{};
    EXPECT_EQ(bridge.dispatch(c.opcode, c.pin, 0, &pin), c.answer) << c.pin;
    if (c.answer == 0) continue;
    EXPECT_STREQ(pin.label, c.label);
    EXPECT_EQ(pin.flags, c.flags) << c.label;
  }
  // A disconnected side chain is reported inactive.
  bridge.plugIn->setInputChannelConnected(1, -1, false);
  VstPinProperties pin{};
  ASSERT_EQ(bridge.dispatch(effGetInputProperties, 2, 0, &pin), 1);
  EXPECT_EQ(pin.flags, kVstPinIsStereo);
}

TEST_F(PlugInIdentityTest, PinPropertiesOfOtherChannelTypes) {
  // Mono main bus, then a 5.1 bus (type 7, six channels): speaker names and
  // arrangements.
  bridge.instrument->inputArrangements = {1, 7};
  const struct {
    int32_t pin;
    const char* label;
    int32_t flags;
    int32_t arrangement;
  } cases[] = {
      {0, "Main In", 0, kSpeakerArrMono},
      {1, "Side Chain L", kVstPinUseSpeaker, 15},
      {2, "Side Chain R", kVstPinUseSpeaker, 15},
      {3, "Side Chain C", kVstPinUseSpeaker, 15},
  };
  for (const auto& c : cases) {
    VstPinProperties pin{};
    ASSERT_EQ(bridge.dispatch(effGetInputProperties, c.pin, 0, &pin), 1) << c.pin;
    EXPECT_STREQ(pin.label, c.label);
    EXPECT_EQ(pin.flags & ~kVstPinIsActive, c.flags) << c.label;
    EXPECT_EQ(pin.arrangementType, c.arrangement) << c.label;
  }
  const struct {
    int32_t type, channel;
    const char* name;
  } names[] = {{0, 0, "?"},  {1, 0, "C"},  {2, 0, "L"},  {2, 1, "R"},   {3, 2, "Cs"}, {5, 2, "Ls"},
               {4, 2, "C"},  {5, 3, "Rs"}, {6, 3, "Ls"}, {4, 3, "LFE"}, {6, 4, "Rs"}, {7, 4, "Ls"},
               {7, 5, "Rs"}, {8, 6, "Cs"}, {9, 6, "Lc"}, {9, 7, "Rc"},  {9, 8, "?"}};
  for (const auto& n : names)
    EXPECT_STREQ(InterfaceVSTHeadless::speakerName(n.type, n.channel), n.name) << n.type << "/" << n.channel;
}

TEST_F(PlugInIdentityTest, ParameterPropertiesByStepCount) {
  const struct {
    int32_t index;
    int32_t flags;
    int32_t maxInteger;
    float step;
  } cases[] = {
      {0, kVstParameterUsesFloatStep, 0, 0.001f},
      {2, kVstParameterIsSwitch | kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep, 1, 0.0f},
      {5, kVstParameterUsesIntStep, 5, 0.0f},
  };
  for (const auto& c : cases) {
    VstParameterProperties p{};
    ASSERT_EQ(bridge.dispatch(effGetParameterProperties, c.index, 0, &p), 1);
    EXPECT_EQ(p.flags, c.flags) << c.index;
    EXPECT_EQ(p.maxInteger, c.maxInteger) << c.index;
    EXPECT_FLOAT_EQ(p.stepFloat, c.step) << c.index;
    EXPECT_EQ(p.label, "Param " + std::to_string(c.index));
    EXPECT_EQ(p.reserved, 0);
  }
  VstParameterProperties p{};
  ASSERT_EQ(bridge.dispatch(effGetParameterProperties, 7, 0, &p), 1);
  EXPECT_EQ(std::strlen(p.label), 63u);
  EXPECT_STREQ(p.shortLabel, "A param");
  EXPECT_EQ(bridge.dispatch(effGetParameterProperties, 512, 0, &p), 0);
  EXPECT_EQ(bridge.dispatch(effGetParameterProperties, -1, 0, &p), 0);

  // Bit 4096 of a parameter's flags marks it for preset-metadata hosts only.
  VstParameterProperties q{};
  bridge.dispatch(effGetParameterProperties, 3, 0, &q);
  EXPECT_EQ(q.reserved, 0);
  int32_t announce = 1;
  EXPECT_EQ(vendor('v', 'l', 3, 4, &announce), 1);
  EXPECT_TRUE(bridge.plugIn->pxsHost());
  bridge.dispatch(effGetParameterProperties, 3, 0, &q);
  EXPECT_EQ(q.reserved, 2720);
}

TEST_F(PlugInIdentityTest, TextsEndInsideTheHostsBuffer) {
  // Each text is cut to its buffer and terminated; the byte after the
  // buffer is never written.
  const struct {
    int32_t opcode, index;
    size_t bytes;
    const char* expected;
  } cases[] = {
      {effGetParamName, 7, 17, "A parameter name"},
      {effGetParamName, 0, 17, "Param 0"},
      {effGetParamDisplay, 8, 16, "-123456789.1234"},
      {effGetParamDisplay, 9, 16, ""},
      {effGetParamLabel, 0, 8, "percent"},
      {effGetParamLabel, 1, 8, "dB"},
      {effGetParamName, 600, 17, ""},
  };
  for (const auto& c : cases) {
    std::vector<char> buffer(c.bytes + 1, '\x7f');
    bridge.dispatch(c.opcode, c.index, 0, buffer.data());
    EXPECT_STREQ(buffer.data(), c.expected) << c.opcode << "/" << c.index;
    EXPECT_EQ(buffer[c.bytes], '\x7f') << c.opcode << "/" << c.index;
  }

  bridge.instrument->currentProgramName = std::string(40, 'x');
  std::vector<char> name(kVstMaxProgNameLen + 1, '\x7f');
  bridge.dispatch(effGetProgramName, 0, 0, name.data());
  EXPECT_EQ(std::string(name.data()), std::string(23, 'x'));
  EXPECT_EQ(name[kVstMaxProgNameLen], '\x7f');
  // A cut never leaves half a UTF-8 character behind.
  bridge.instrument->currentProgramName = std::string(22, 'x') + "\xC3\xA9";
  bridge.dispatch(effGetProgramName, 0, 0, name.data());
  EXPECT_EQ(std::string(name.data()), std::string(22, 'x'));
  ASSERT_EQ(bridge.dispatch(effGetProgramNameIndexed, 12, 0, name.data()), 1);
  EXPECT_STREQ(name.data(), "Program 12");
  EXPECT_EQ(bridge.dispatch(effGetProgramNameIndexed, 128, 0, name.data()), 0);
  EXPECT_STREQ(name.data(), "");
}

TEST_F(PlugInIdentityTest, WithoutInstrumentTheTextsAreEmpty) {
  bridge.plugIn->setInstrument(nullptr);
  bridge.instrument = nullptr;
  for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay, effGetProgramName}) {
    std::vector<char> buffer(64, '\x7f');
    bridge.dispatch(opcode, 0, 0, buffer.data());
    EXPECT_STREQ(buffer.data(), "") << opcode;
  }
  VstParameterProperties p{};
  EXPECT_EQ(bridge.dispatch(effGetParameterProperties, 0, 0, &p), 0);
  VstPinProperties pin{};
  EXPECT_EQ(bridge.dispatch(effGetInputProperties, 0, 0, &pin), 0);
  EXPECT_EQ(bridge.dispatch(effGetProgram), 0);
  EXPECT_EQ(bridge.effect->getParameter(bridge.effect, 0), 0.0f);
  void* data = nullptr;
  EXPECT_EQ(bridge.dispatch(effGetChunk, 0, 0, &data), 0);
  EXPECT_EQ(data, nullptr);
  char chunk[4] = {'S', 0, 0, 0};
  EXPECT_EQ(bridge.dispatch(effSetChunk, 0, 4, chunk), 0);
}

TEST(HostDetectionTest, HostKindTable) {
  const struct {
    const char* vendor;
    const char* product;
    int32_t version;
    int32_t kind;
  } cases[] = {
      {"", "VLHOST", 0, 1},
      {"", "VL-DXi", 0, 2},
      {"", "Cubase VST", 3700, 10},
      {"", "Cubase VST", 3701, 11},
      {"", "Cubase VST", 5999, 11},
      {"", "Cubase VST", 6000, 12},
      {"", "Cubase VST", 8199, 12},
      {"", "Cubase VST", 8200, 14},
      {"", "Cubase VST", 8201, 19},
      {"", "Logic", 0, 30},
      {"", "Nuendo", 0, 20},
      {"Audio Ease", "Altiverb Host", 0, 40},
      {"", "Live", 0, 50},
      {"Ableton", "Anything", 0, 50},
      {"Ableton", "Cubase VST", 9000, 19},
      {"", "REAPER", 0, 51},
      {"", "REAPER64", 0, 99},
      {"", "Groovella", 0, 3},
      {"", "Groovella Studio 3", 0, 3},
      {"", "Pemrose Pro", 0, 4},
      {"", "com.motu.DigitalPerformer", 0, 52},
      {"", "Fruity Wrapper", 0, 53},
      {"", "Fruity Wrapper 2", 0, 99},
      {"Somebody", "WaveLab", 0, 99},
      {"", "", 0, 99},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InterfaceVSTHeadless::hostKindFor(c.vendor, c.product, c.version), c.kind)
        << c.vendor << "/" << c.product << "/" << c.version;
}

TEST(HostDetectionTest, DetectionAtConstruction) {
  FakeHost host;
  host.vendor = "Cockos";
  host.product = "REAPER";
  host.vendorVersion = 6000;
  host.canDo = {"sendVstEvents", "sizeWindow", "closeFileSelector", "noSuchThing"};
  PlugInRecord record;
  record.hostCallback = &FakeHost::callback;
  InterfaceVSTHeadless plugIn(record);
  const HostInfo& info = plugIn.hostInfo();
  EXPECT_EQ(info.kind, 51);
  EXPECT_STREQ(info.vendor, "Cockos");
  EXPECT_STREQ(info.product, "REAPER");
  EXPECT_EQ(info.vendorVersion, 6000);
  EXPECT_EQ(info.canDo, 1u | 256u | 32768u);
  // The can-do questions went out in the table's order.
  std::vector<std::string> asked;
  for (const HostCall& c : host.callsOf({audioMasterCanDo})) asked.push_back(c.text);
  ASSERT_EQ(asked.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(asked[size_t(i)], HostInfo::kCanDoTexts[i]);

  // A host that does not terminate its product text.
  host.product = std::string(200, 'p');
  InterfaceVSTHeadless other(record);
  EXPECT_EQ(std::strlen(other.hostInfo().product), size_t(kVstMaxProductStrLen - 1));
}

TEST_F(PlugInIdentityTest, PresetMetadataPropertiesThroughVendorSpecificCalls) {
  // "Vl" size queries: size (64-bit) and the settable byte.
  const struct {
    int32_t id;
    intptr_t answer;
    uint64_t size;
    uint8_t settable;
  } sizes[] = {{0, 1, 0, 0},  {1, 1, 24, 0}, {2, 1, 4, 1},  {5, 1, 280, 0}, {7, 1, 4, 0},
               {8, 0, 0, 0},  {9, 0, 0, 0},  {12, 1, 4, 0}, {13, 1, 4, 1},  {14, 1, 9, 0},
               {34, 0, 0, 0}, {48, 0, 0, 0}, {51, 1, 4, 0}, {3, 0, 0, 0},   {99, 0, 0, 0}};
  for (const auto& c : sizes) {
    uint8_t record[9];
    std::memset(record, 0xAB, sizeof record);
    ASSERT_EQ(vendor('V', 'l', c.id, 0, record), c.answer) << c.id;
    if (c.answer == 0) continue;
    uint64_t size;
    std::memcpy(&size, record, 8);
    EXPECT_EQ(size, c.size) << c.id;
    EXPECT_EQ(record[8], c.settable) << c.id;
    EXPECT_EQ(vendor('V', 'l', c.id, 0, nullptr), 1) << c.id;
  }

  // "VL" reads.
  char name[16];
  std::memset(name, 0x7f, sizeof name);
  EXPECT_EQ(vendor('V', 'L', 14, 0, name), 1);
  EXPECT_EQ(std::memcmp(name, "Ampora 6\0", 9), 0);
  EXPECT_EQ(name[9], '\x7f');
  int32_t v = -1;
  EXPECT_EQ(vendor('V', 'L', 7, 0, &v), 1);
  EXPECT_EQ(uint32_t(v), VL::AB::PXS::kPropertySetVersion);
  EXPECT_EQ(vendor('V', 'L', 12, 0, &v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(vendor('V', 'L', 51, 0, &v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(vendor('V', 'L', 0, 0, nullptr), 1);
  EXPECT_EQ(vendor('V', 'L', 13, 0, &v), 0);  // no editor
  EXPECT_EQ(vendor('V', 'L', 99, 0, &v), 0);
  EXPECT_EQ(vendor('X', 'Y', 14, 0, name), 0);

  // "vl" writes: the host flag of property 2.
  int32_t five = 5, zero = 0;
  EXPECT_EQ(vendor('v', 'l', 2, 4, &five), 1);
  EXPECT_EQ(vendor('V', 'L', 2, 0, &v), 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(vendor('v', 'l', 2, 4, &zero), 1);
  EXPECT_EQ(vendor('V', 'L', 2, 0, &v), 1);
  EXPECT_EQ(v, 0);
  // Property 13 takes only bits of the mask, and only with an editor.
  int32_t one = 1, two = 2;
  EXPECT_EQ(vendor('v', 'l', 13, 4, &one), 0);
  EXPECT_EQ(vendor('v', 'l', 13, 4, &two), 0);
  EXPECT_EQ(vendor('v', 'l', 14, 9, name), 0);
  // Property 3: a host announces itself; a zero announcement changes
  // nothing but is answered.
  EXPECT_EQ(vendor('v', 'l', 3, 4, &zero), 1);
  EXPECT_FALSE(bridge.plugIn->pxsHost());
  EXPECT_EQ(vendor('v', 'l', 3, 4, nullptr), 1);
  EXPECT_EQ(vendor('v', 'l', 3, 4, &five), 1);
  EXPECT_TRUE(bridge.plugIn->pxsHost());
  EXPECT_EQ(vendor('v', 'l', 4, 4, &five), 0);
}

TEST_F(PlugInIdentityTest, PresetMetadataDataProperties) {
  // 9: the instrument's metadata in a buffer of the plug-in.
  VL::AB::PXS::MetadataRecord meta{};
  ASSERT_EQ(vendor('V', 'L', 9, 0, &meta), 1);
  ASSERT_EQ(meta.size, 4);
  EXPECT_EQ(std::memcmp(meta.data, "META", 4), 0);
  EXPECT_EQ(meta.answer, 3);

  // 8: a file's bytes, read in place by the instrument.
  const char file[] = "file bytes";
  VL::AB::PXS::OpenFileRecord open{file, sizeof file, 0};
  EXPECT_EQ(vendor('v', 'l', 8, sizeof open, &open), 1);
  EXPECT_EQ(open.answer, 7);
  EXPECT_EQ(bridge.instrument->opened.size(), sizeof file);
  EXPECT_TRUE(bridge.instrument->openedThroughStream);

  // 34: a metadata list, copied.
  const uint8_t list[] = {1, 2, 3};
  EXPECT_EQ(vendor('v', 'l', 34, 3, const_cast<uint8_t*>(list)), 1);
  EXPECT_EQ(bridge.instrument->metadataList, std::vector<uint8_t>(list, list + 3));
  EXPECT_EQ(vendor('v', 'l', 34, -1, const_cast<uint8_t*>(list)), 0);
  EXPECT_EQ(vendor('v', 'l', 35, 3, const_cast<uint8_t*>(list)), 0);  // the instrument says no

  // 48: preset data, only while the instrument has some.
  uint8_t sizeRecord[9];
  EXPECT_EQ(vendor('V', 'l', 48, 0, sizeRecord), 0);
  bridge.instrument->hasPresetData = true;
  ASSERT_EQ(vendor('V', 'l', 48, 0, sizeRecord), 1);
  uint64_t size;
  std::memcpy(&size, sizeRecord, 8);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(sizeRecord[8], 1);
  VL::AB::PXS::DataRecord data{};
  ASSERT_EQ(vendor('V', 'L', 48, 0, &data), 1);
  ASSERT_EQ(data.size, 5);
  EXPECT_EQ(std::memcmp(data.data, "PRESE", 5), 0);
  const char abc[] = "abc";
  VL::AB::PXS::DataRecord in{abc, 3};
  EXPECT_EQ(vendor('v', 'l', 48, sizeof in, &in), 1);
  VL::AB::PXS::DataRecord bad{"xyz", 3};
  EXPECT_EQ(vendor('v', 'l', 48, sizeof bad, &bad), 0);
  EXPECT_EQ(vendor('v', 'l', 48, 3, &in), 0);  // not the record's size
}

}  // namespace

// Every host parameter of the M1 rack (the amplifier and its cabinet, the
// fixed components, the unused numbers) shows a value text in the host: not
// empty, whole inside the 16 bytes the host's display field takes with its
// terminating zero, and the very text the parameter itself gives for its
// value (what the editor shows); an unbound number reads "unused".
TEST(PlugInParameterTexts, EveryHostParameterOfTheM1RackShowsItsOwnTextWholeInTheHostsField) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  std::vector<uint8_t> m1 = ampora_test::readM1Chunk();
  ASSERT_FALSE(m1.empty()) << "the build writes the M1 rack's chunk";
  FakeHost host;
  auto* plugIn = new AmporaPlugIn(AmporaPlugIn::makeRecord(&FakeHost::callback, VL::ORA::APP::kProductUniqueId, 4, 2));
  auto* instrument = new VL::ORA::AUDIO::AmporaInstrument(plugIn);
  plugIn->setInstrument(instrument);
  ASSERT_TRUE(plugIn->initialise());
  instrument->applySampleRatePolicy();
  AEffect* effect = plugIn->getAeffect();
  const auto dispatch = [effect](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                                 float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  };
  dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  dispatch(effSetBlockSize, 0, 256);
  dispatch(effMainsChanged, 0, 1);
  ASSERT_GT(dispatch(effSetChunk, 0, intptr_t(m1.size()), m1.data()), 0);

  const VL::ORA::DB::HostAutomationDatabase& automation =
      instrument->database()->realTimeControlDatabase()->hostAutomation();
  constexpr size_t kField = VL::AB::InterfaceVSTHeadless::kParameterDisplayBytes;
  int32_t bound = 0;
  for (int32_t index = 0; index < effect->numParams; ++index) {
    std::vector<char> field(kField + 1, '\x7f');
    dispatch(effGetParamDisplay, index, 0, field.data());
    ASSERT_EQ(field[kField], '\x7f') << index;
    const std::string shown(field.data(), strnlen(field.data(), kField));
    std::string own = "unused";
    std::string where = "unbound";
    if (const VL::ORA::COMP::ParameterBase* p = automation.parameterForNumber(index)) {
      ++bound;
      where = p->component()->typeName() + " " + p->id();
      own.clear();
      p->valueTextFor(p->normalizedValue(), own);
    }
    SCOPED_TRACE(std::to_string(index) + " " + where + ": \"" + own + "\"");
    EXPECT_FALSE(shown.empty());
    EXPECT_LT(own.size(), kField) << "the text does not fit the host's field";
    EXPECT_EQ(shown, own);
  }
  EXPECT_GT(bound, 64) << "the amplifier, the cabinet and the fixed components";
  dispatch(effClose);
}
