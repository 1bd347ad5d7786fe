// The built module (ampora.so) driven through our VST 2 test host as a host
// drives it: the identity it reports, audio through an empty rack at several
// host rates and block sizes (WAV in, WAV out), and the state chunk saved and
// restored, including chunks a host should never send.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "loaded_module_fixture.h"
#include "presets/manager/sound_stream.h"
#include "tools/diguitar/plucked_string.h"
#include "tools/vst-host/vst_host.h"
#include "tools/vst-host/wav_file.h"
#include "support/file_bytes.h"

namespace {

using namespace vsthost;
using namespace VL::VST2;
using ampora_test::kModulePath;
using ampora_test::LoadedModuleXmlTest;

const std::string kTool = std::string(AMPORA_BINARY_DIR) + "/tools/vst-host/vst-host";
// The M1 rack's chunk that tools/m1-rack-chunk writes at build time.
const std::string kM1Chunk = std::string(AMPORA_BINARY_DIR) + "/content/m1-rack.chunk";
constexpr double kPi = 3.14159265358979323846;

// A stereo test signal: three partials on the left, another mix on the
// right, faded in over 10 ms.
std::vector<std::vector<float>> testSignal(double rate, size_t frames) {
  std::vector<std::vector<float>> s(2, std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / rate;
    const double fade = std::min(1.0, t / 0.01);
    s[0][i] = float(fade * (0.3 * std::sin(2 * kPi * 220.0 * t) + 0.2 * std::sin(2 * kPi * 1234.5 * t) +
                            0.1 * std::sin(2 * kPi * 5000.0 * t)));
    s[1][i] = float(fade * (-0.25 * std::sin(2 * kPi * 330.0 * t) + 0.15 * std::sin(2 * kPi * 3000.0 * t)));
  }
  return s;
}

double rms(const std::vector<float>& x, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// The delay (0 .. maxLag frames) at which the output best matches the input,
// by cross-correlation over a window in the middle.
size_t bestLag(const std::vector<float>& in, const std::vector<float>& out, size_t maxLag) {
  const size_t window = 4096;
  const size_t start = maxLag + 1024;
  size_t best = 0;
  double bestValue = -1e300;
  for (size_t lag = 0; lag <= maxLag; ++lag) {
    double sum = 0.0;
    for (size_t i = start; i < start + window; ++i) sum += double(out[i]) * in[i - lag];
    if (sum > bestValue) {
      bestValue = sum;
      best = lag;
    }
  }
  return best;
}

// Output against the input delayed by `lag`, as the RMS of the difference
// over the RMS of the input, from `skip` frames on (the rack fades in over
// the first host block).
double relativeError(const std::vector<float>& in, const std::vector<float>& out, size_t lag, size_t skip) {
  const size_t from = std::max(lag + 2048, skip + lag + 256);
  const size_t to = out.size() - 256;
  double err = 0.0;
  for (size_t i = from; i < to; ++i) {
    const double d = double(out[i]) - in[i - lag];
    err += d * d;
  }
  return std::sqrt(err / double(to - from)) / rms(in, from - lag, to - lag);
}

// What a state chunk holds, without the moment it was written: the preset
// document with its "time" attribute emptied, and the editor state. The
// time stamp of a chunk is the second getChunk ran, so two chunks of one
// state differ in it when a second boundary lies between them.
struct ChunkState {
  bool readable = false;
  std::string time;
  std::string state;
};

ChunkState readChunk(const std::vector<uint8_t>& chunk) {
  ChunkState out;
  VL::GP::MemoryStorage storage;
  if (chunk.empty() || !storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size()))
    return out;
  VL::PM::PRS::PresetFormatPMSD sound;
  if (sound.read(storage) != VL::PM::PRS::LegacySoundOk) return out;
  VL::GP::XmlNode root;
  if (sound.hasPreset && sound.presetDocument.getRootElement(root)) {
    root.getAttribute("time", out.time);
    root.setAttribute("time", "");
    out.state = sound.presetDocument.toString();
  }
  out.state += "\n" + std::string(sound.guiState.begin(), sound.guiState.end());
  out.readable = true;
  return out;
}

// The same state in both chunks; the same bytes too when they were written
// in the same second.
void expectSameState(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  const ChunkState a = readChunk(actual);
  const ChunkState e = readChunk(expected);
  ASSERT_TRUE(a.readable);
  ASSERT_TRUE(e.readable);
  EXPECT_EQ(a.state, e.state);
  if (a.time == e.time) {
    EXPECT_EQ(actual, expected);
  }
}

class VstEndToEndTest : public LoadedModuleXmlTest {
 protected:
  std::unique_ptr<Instance> open(double rate = 44100.0, int32_t block = 512) {
    HostConfig config;
    config.sampleRate = rate;
    config.blockSize = block;
    std::string error;
    auto instance = Instance::create(module_, config, error);
    EXPECT_NE(instance, nullptr) << error;
    if (instance) instance->open();
    return instance;
  }

  static std::vector<uint8_t> chunkOf(Instance& instance) {
    std::vector<uint8_t> chunk;
    EXPECT_TRUE(instance.getChunk(chunk));
    return chunk;
  }
};

TEST_F(VstEndToEndTest, IdentityThroughTheTestHost) {
  auto plugIn = open();
  ASSERT_NE(plugIn, nullptr);
  AEffect* e = plugIn->effect();
  EXPECT_EQ(e->uniqueID, fourCharCode('V', 'l', '$', 'A'));
  EXPECT_EQ(e->flags, 57);
  EXPECT_EQ(e->numPrograms, 128);
  EXPECT_EQ(e->numParams, 512);
  EXPECT_EQ(e->numInputs, 4);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(plugIn->effectName(), "Ampora 6");
  EXPECT_EQ(plugIn->productString(), "Ampora 6");
  EXPECT_EQ(plugIn->vendorString(), "Velorine GmbH");
  EXPECT_EQ(plugIn->vendorVersion(), 393984);
  EXPECT_EQ(plugIn->vstVersion(), 2400);
  EXPECT_EQ(plugIn->dispatch(effGetPlugCategory), kPlugCategEffect);

  const struct {
    const char* text;
    intptr_t answer;
  } canDo[] = {{"sendVstEvents", 1},
               {"sendVstMidiEvent", 1},
               {"sendVstTimeInfo", 1},
               {"receiveVstEvents", 1},
               {"receiveVstMidiEvent", 1},
               {"receiveVstTimeInfo", 1},
               {"offline", -1},
               {"noRealTime", -1},
               {"conformsToWindowRules", 1},
               {"PXSCallbacks", 1},
               {"openCloseAnyThread", -1},
               {"offlineNow", 0},
               {"bypass", 0}};
  for (const auto& c : canDo) EXPECT_EQ(plugIn->canDo(c.text), c.answer) << c.text;

  // Pins: stereo main input and side chain, stereo output.
  const struct {
    int32_t opcode, pin;
    const char* suffix;
  } pins[] = {{effGetInputProperties, 0, " L"},
              {effGetInputProperties, 1, " R"},
              {effGetInputProperties, 2, " L"},
              {effGetInputProperties, 3, " R"},
              {effGetOutputProperties, 1, " R"}};
  for (const auto& p : pins) {
    VstPinProperties pin{};
    ASSERT_EQ(plugIn->dispatch(p.opcode, p.pin, 0, &pin), 1) << p.pin;
    const std::string label(pin.label, strnlen(pin.label, sizeof pin.label));
    ASSERT_LT(label.size(), sizeof pin.label);
    EXPECT_GT(label.size(), std::strlen(p.suffix));
    EXPECT_EQ(label.substr(label.size() - std::strlen(p.suffix)), p.suffix) << label;
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo) << label;
  }
  VstPinProperties pin{};
  EXPECT_EQ(plugIn->dispatch(effGetInputProperties, 4, 0, &pin), 0);
  EXPECT_EQ(plugIn->dispatch(effGetOutputProperties, 2, 0, &pin), 0);

  // Parameter properties: one of the three documented forms, texts inside
  // their fields.
  for (int32_t index : {0, 1, 255, 511}) {
    VstParameterProperties p{};
    std::memset(&p, 0x7f, sizeof p);
    p.flags = 0;
    ASSERT_EQ(plugIn->dispatch(effGetParameterProperties, index, 0, &p), 1) << index;
    EXPECT_LT(strnlen(p.label, sizeof p.label), sizeof p.label);
    EXPECT_LT(strnlen(p.shortLabel, sizeof p.shortLabel), sizeof p.shortLabel);
    EXPECT_TRUE(p.flags == kVstParameterUsesFloatStep || p.flags == kVstParameterUsesIntStep ||
                p.flags == (kVstParameterIsSwitch | kVstParameterUsesIntegerMinMax | kVstParameterUsesIntStep))
        << p.flags;
    char name[32];
    std::memset(name, 0x7f, sizeof name);
    plugIn->dispatch(effGetParamName, index, 0, name);
    EXPECT_LT(strnlen(name, 17), 17u);
    EXPECT_EQ(name[17], '\x7f');
  }
  EXPECT_EQ(plugIn->dispatch(effGetParameterProperties, 512, 0, &pin), 0);
  plugIn->close();
}

// At its defaults the rack takes the left input alone, on both sides,
// through the input gate: the gate is switched off through the header's
// host parameter and a moment of silence lets its crossfade end; the two
// input channels carry the same signal.
template <class PlugIn>
void passLeftInputUngated(PlugIn& plugIn, double rate, std::vector<std::vector<float>>& in) {
  int32_t gate = -1;
  for (int32_t index = 256; index < 512 && gate < 0; ++index)
    if (plugIn.parameterName(index) == "Rac.Gat") gate = index;
  ASSERT_GE(gate, 0) << "the header's gate switch is a host parameter";
  plugIn.setParameter(gate, 0.0f);
  plugIn.processPlanar(std::vector<std::vector<float>>(2, std::vector<float>(size_t(rate * 0.1), 0.0f)));
  in[1] = in[0];
}

TEST_F(VstEndToEndTest, EmptyRackPassesTheMainInputThrough) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    for (int32_t block : {1, 37, 4096}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, blocks of " << block);
      auto plugIn = open(rate, block);
      ASSERT_NE(plugIn, nullptr);
      const size_t frames = size_t(rate * 0.5);
      auto in = testSignal(rate, frames);
      passLeftInputUngated(*plugIn, rate, in);
      const auto out = plugIn->processPlanar(in);
      ASSERT_EQ(out.size(), 2u);
      ASSERT_EQ(out[0].size(), frames);
      const size_t lag = bestLag(in[0], out[0], 4096);
      const bool direct = rate >= 88200.0;
      // The delay the plug-in reports is the delay it has.
      EXPECT_EQ(int32_t(lag), plugIn->effect()->initialDelay);
      for (int c = 0; c < 2; ++c) {
        const double error = relativeError(in[size_t(c)], out[size_t(c)], lag, size_t(block));
        EXPECT_LT(error, direct ? 1e-6 : 1e-3) << "channel " << c << ", delay " << lag;
      }
      plugIn->close();
    }
  }
}

TEST_F(VstEndToEndTest, WavFileInGivesThePassThroughWavOut) {
  // The same signal on both channels: at its defaults the rack takes the
  // left input alone, on both sides.
  auto in = testSignal(48000.0, 24000);
  in[1] = in[0];
  WavAudio audio;
  audio.sampleRate = 48000;
  audio.format = WavSampleFormat::Float32;
  audio.channels = in;
  const std::string inPath = (environment.root() / "in.wav").string();
  const std::string outPath = (environment.root() / "out.wav").string();
  std::string error;
  ASSERT_TRUE(writeWavFile(inPath, audio, error)) << error;
  const std::string command =
      "'" + kTool + "' '" + kModulePath + "' --quiet --block 37 --in '" + inPath + "' --out '" + outPath + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  WavAudio result;
  ASSERT_TRUE(readWavFile(outPath, result, error)) << error;
  EXPECT_EQ(result.sampleRate, 48000u);
  ASSERT_EQ(result.channelCount(), 2u);
  ASSERT_EQ(result.frameCount(), in[0].size());
  const size_t lag = bestLag(in[0], result.channels[0], 4096);
  for (int c = 0; c < 2; ++c) EXPECT_LT(relativeError(in[size_t(c)], result.channels[size_t(c)], lag, 37), 1e-3);
}

TEST_F(VstEndToEndTest, StateChunkRoundTripsThroughAFreshInstance) {
  auto first = open(48000.0, 256);
  ASSERT_NE(first, nullptr);
  first->processPlanar(testSignal(48000.0, 4800));
  const std::vector<uint8_t> chunk = chunkOf(*first);
  ASSERT_FALSE(chunk.empty());
  first->close();

  auto second = open(48000.0, 256);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->setChunk(chunk));
  expectSameState(chunkOf(*second), chunk);
  // Program chunks as well.
  std::vector<uint8_t> program;
  ASSERT_TRUE(second->getChunk(program, true));
  EXPECT_TRUE(second->setChunk(program, true));
  second->close();
}

TEST_F(VstEndToEndTest, HostParametersAreNamedAutomatedAndRestoredWithTheChunk) {
  auto first = open(48000.0, 256);
  ASSERT_NE(first, nullptr);
  // The rack header's limiter switch sits at 261 and the first macro knob at
  // 0, named after the default global control of its slot and shortened to
  // fit the names the host takes; the first user number is unused in a new
  // rack.
  EXPECT_EQ(first->parameterName(261), "Rac.Lim");
  EXPECT_EQ(first->parameterName(0), "Macros XK Pedal");
  EXPECT_EQ(first->parameterDisplay(0), "0.50");
  EXPECT_EQ(first->parameterName(16), "P017");
  EXPECT_EQ(first->parameterDisplay(16), "unused");
  EXPECT_EQ(first->getParameter(261), 1.0f);
  const size_t automateCalls = first->callCount(audioMasterAutomate);
  first->setParameter(261, 0.0f);
  first->processPlanar(testSignal(48000.0, 512));
  EXPECT_EQ(first->getParameter(261), 0.0f);
  EXPECT_EQ(first->callCount(audioMasterAutomate), automateCalls) << "the host's own change is not echoed";
  const std::vector<uint8_t> chunk = chunkOf(*first);
  first->close();

  auto second = open(48000.0, 256);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->setChunk(chunk));
  EXPECT_EQ(second->getParameter(261), 0.0f);
  EXPECT_EQ(second->parameterName(261), "Rac.Lim");
  expectSameState(chunkOf(*second), chunk);
  second->close();
}

TEST_F(VstEndToEndTest, EarlierChunksAndForeignModulationLoadAndRoundTrip) {
  // A chunk of the earlier layout (a probe type this module does not have,
  // and a metronome): it loads, and what it became saves and restores
  // identically in a fresh instance.
  std::ifstream in(std::string(AMPORA_TEST_DATA_DIR) + "/chunks/probe-and-metronome-earlier.chunk", std::ios::binary);
  const std::vector<uint8_t> earlier((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(earlier.empty());
  auto first = open(48000.0, 256);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->setChunk(earlier));
  first->processPlanar(testSignal(48000.0, 1024));
  const std::vector<uint8_t> chunk = chunkOf(*first);
  first->close();

  // The same state with modulation connections between components this
  // rack does not have (by uuid and by type and number): they are passed
  // over and the rest loads as before.
  VL::PM::PRS::PresetFormatPMSD sound;
  VL::GP::MemoryStorage storage;
  ASSERT_TRUE(storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size()));
  ASSERT_EQ(sound.read(storage), VL::PM::PRS::LegacySoundOk);
  VL::GP::XmlNode node;
  ASSERT_TRUE(sound.presetDocument.getRootElement(node));
  for (const char* name : {"realtimecontroldb", "modulationdb"}) {
    ASSERT_TRUE(node.firstChildElement());
    while (!node.hasName(name)) ASSERT_TRUE(node.nextSiblingElement()) << name;
  }
  node.setAttribute("num-connections", "2");
  node.setAttribute("num-matrix-rows", "4000000000");
  VL::GP::XmlNode row = node.appendChildElement("modulation-connections");
  row.setAttribute("num-connections", "99");
  VL::GP::XmlNode byUuid = row.appendChildElement("modulation-connection");
  byUuid.setAttribute("source-uuid", "AAAAAAAAAAAAAAAAAAAAAA==");
  byUuid.setAttribute("source-name", "Out");
  byUuid.setAttribute("target-uuid", "AAAAAAAAAAAAAAAAAAAAAA==");
  byUuid.setAttribute("target-name", "Gain");
  VL::GP::XmlNode byNumber = row.appendChildElement("modulation-connection");
  byNumber.setAttribute("source-id", "12000");
  byNumber.setAttribute("source-number", "1");
  byNumber.setAttribute("source-name", "Out");
  byNumber.setAttribute("target-id", "55000");
  byNumber.setAttribute("target-number", "1");
  byNumber.setAttribute("target-name", "Volume");
  byNumber.setAttribute("target-index", "-7");
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  ASSERT_EQ(sound.write(*stream.storage(), 0), VL::PM::PRS::LegacySoundOk);
  const std::vector<uint8_t> foreign = stream.writtenBytes();

  auto second = open(48000.0, 256);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->setChunk(chunk));
  expectSameState(chunkOf(*second), chunk);
  ASSERT_TRUE(second->setChunk(foreign));
  expectSameState(chunkOf(*second), chunk);
  second->close();
}

TEST_F(VstEndToEndTest, BadChunksFailCleanlyAndChangeNothing) {
  auto plugIn = open(48000.0, 256);
  ASSERT_NE(plugIn, nullptr);
  const std::vector<uint8_t> good = chunkOf(*plugIn);
  ASSERT_GT(good.size(), 16u);

  std::vector<std::vector<uint8_t>> bad;
  for (size_t n : {size_t(1), size_t(4), size_t(16), good.size() / 2, good.size() * 3 / 4, good.size() - 1})
    bad.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(n));
  std::mt19937 rng(7);
  std::vector<uint8_t> garbage(good.size());
  for (auto& b : garbage) b = uint8_t(rng());
  bad.push_back(garbage);
  // Oversized: far more bytes than any state, none of them a state.
  bad.emplace_back(size_t(32) << 20, uint8_t(0xFF));

  for (size_t k = 0; k < bad.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "bad chunk " << k << " of " << bad[k].size() << " bytes");
    EXPECT_FALSE(plugIn->setChunk(bad[k]));
    expectSameState(chunkOf(*plugIn), good);
  }

  // Length words made huge one at a time: never a crash, and a refusal
  // leaves the state as it was just before.
  for (size_t offset = 0; offset + 4 <= std::min<size_t>(good.size(), 512); offset += 4) {
    std::vector<uint8_t> patched = good;
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(patched.data() + offset, &huge, 4);
    const std::vector<uint8_t> before = chunkOf(*plugIn);
    if (!plugIn->setChunk(patched)) {
      SCOPED_TRACE(testing::Message() << "length patched at offset " << offset);
      expectSameState(chunkOf(*plugIn), before);
      if (HasFailure()) return;
    } else {
      ASSERT_TRUE(plugIn->setChunk(good));
    }
  }
  // Still working afterwards.
  const auto out = plugIn->processPlanar(testSignal(48000.0, 4800));
  EXPECT_GT(rms(out[0], 2400, 4800), 0.01);
  plugIn->close();
}

}  // namespace

namespace {

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The built-in DI take at the rate, on both channels.
std::vector<std::vector<float>> diGuitar(double rate, double seconds) {
  VL::TOOLS::DiGuitarSettings settings;
  settings.sampleRate = rate;
  settings.seconds = seconds;
  settings.seed = 1;
  const std::vector<float> take = VL::TOOLS::renderTake(VL::TOOLS::defaultTake(), settings);
  return {take, take};
}

// Finite, at most full scale, and not silent after the first tenth.
void expectPlayable(const std::vector<std::vector<float>>& out) {
  ASSERT_EQ(out.size(), 2u);
  for (const auto& channel : out) {
    ASSERT_FALSE(channel.empty());
    float peak = 0.0f;
    for (float v : channel) {
      ASSERT_TRUE(std::isfinite(v));
      peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LE(peak, 1.0f) << "above 0 dBFS";
    EXPECT_GT(rms(channel, channel.size() / 10, channel.size()), 1e-3) << "silent";
  }
}

}  // namespace

TEST_F(VstEndToEndTest, TheM1RackPlaysTheDiGuitarAtTheHostsRatesAndBlockSizes) {
  const std::vector<uint8_t> m1 = ampora_test::readFileBytes(kM1Chunk);
  ASSERT_FALSE(m1.empty()) << kM1Chunk;
  for (const double rate : {44100.0, 48000.0, 96000.0}) {
    const auto in = diGuitar(rate, 1.5);
    for (const int32_t block : {1, 37, 4096}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(block) + " frames");
      auto plugIn = open(rate, block);
      ASSERT_NE(plugIn, nullptr);
      ASSERT_TRUE(plugIn->setChunk(m1));
      expectPlayable(plugIn->processPlanar(in));
      plugIn->close();
    }
  }
}

// "N Volume" of the M1 rack's amplifier is host parameter 17 (the amplifier's
// block starts at 16 with its power switch); the host turning it up from its
// default 0 makes the rack louder.
TEST_F(VstEndToEndTest, AutomatingTheM1AmplifiersNVolumeChangesTheOutputLevel) {
  const std::vector<uint8_t> m1 = ampora_test::readFileBytes(kM1Chunk);
  ASSERT_FALSE(m1.empty()) << kM1Chunk;
  constexpr int32_t kNVolume = 17;
  const auto in = diGuitar(48000.0, 1.0);
  double level[2] = {};
  for (int k = 0; k < 2; ++k) {
    auto plugIn = open(48000.0, 256);
    ASSERT_NE(plugIn, nullptr);
    ASSERT_TRUE(plugIn->setChunk(m1));
    if (k == 1) {
      EXPECT_FLOAT_EQ(plugIn->getParameter(kNVolume), 0.0f);
      plugIn->setParameter(kNVolume, 1.0f);
    }
    const auto out = plugIn->processPlanar(in);
    level[k] = rms(out[0], out[0].size() / 10, out[0].size());
    if (k == 1) {
      EXPECT_FLOAT_EQ(plugIn->getParameter(kNVolume), 1.0f);
    }
    plugIn->close();
  }
  EXPECT_GT(level[0], 1e-3);
  EXPECT_GT(std::fabs(20.0 * std::log10(level[1] / level[0])), 1.0)
      << "N Volume 0: " << level[0] << ", N Volume 1: " << level[1];
}

// The first child element of `node` with the name (and the attribute's
// value when one is given); null when there is none.
VL::GP::XmlNode childOf(VL::GP::XmlNode node, const char* name, const char* attribute = nullptr,
                        const std::string& value = std::string()) {
  if (node.isNull() || !node.firstChildElement()) return VL::GP::XmlNode();
  do {
    std::string text;
    if (node.hasName(name) && (attribute == nullptr || (node.getAttribute(attribute, text) && text == value)))
      return node;
  } while (node.nextSiblingElement());
  return VL::GP::XmlNode();
}

// The M1 rack with its amplifier moved into the Global FX, whose state
// gives the amplifier the host numbers from `number` on, as a saved state
// of that rack holds them (the rack's own numbers leave it out).
std::vector<uint8_t> m1WithTheAmplifierInTheGlobalFx(const std::vector<uint8_t>& m1, int32_t number) {
  VL::PM::PRS::PresetFormatPMSD sound;
  VL::GP::MemoryStorage storage;
  if (!storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(m1.data()), m1.size()) ||
      sound.read(storage) != VL::PM::PRS::LegacySoundOk)
    return {};
  const VL::GP::XmlNode root = sound.presetDocument.rootElement();
  const VL::GP::XmlNode rack = childOf(root, "aq-rack");
  VL::GP::XmlNode userComponents = childOf(rack, "non-fix-components");
  VL::GP::XmlNode amplifier = childOf(userComponents, "component", "id", "38000");
  VL::GP::XmlNode global = childOf(
      childOf(childOf(childOf(rack, "fix-components"), "fix-component", "id", "99000"), "complete"), "component");
  VL::GP::XmlNode content = childOf(global, "component-container");
  VL::GP::XmlNode rackNumbers = childOf(childOf(root, "realtimecontroldb"), "host-automationdb");
  std::string uuid;
  if (amplifier.isNull() || content.isNull() || rackNumbers.isNull() || !amplifier.getAttribute("uuid", uuid))
    return {};
  VL::GP::XmlNode data = content.appendChildElement("component-data");
  data.setAttribute("component-id", "38000");
  data.appendCopyOf(amplifier);
  content.setAttribute("num-components", "1");
  userComponents.removeChild(amplifier);
  VL::GP::XmlNode rackEntry = childOf(rackNumbers, "automatable-parameter", "uuid", uuid);
  if (!rackEntry.isNull()) rackNumbers.removeChild(rackEntry);
  VL::GP::XmlNode numbers = childOf(global, "host-automationdb");
  if (!numbers.isNull()) global.removeChild(numbers);
  numbers = global.appendChildElement("host-automationdb");
  numbers.setAttribute("num-parameters", "1");
  VL::GP::XmlNode entry = numbers.appendChildElement("automatable-parameter");
  entry.setAttribute("automation-number", VL::GP::XmlValue::fromInt(number));
  entry.setAttribute("uuid", uuid.c_str());
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  if (sound.write(*stream.storage(), 0) != VL::PM::PRS::LegacySoundOk) return {};
  return stream.writtenBytes();
}

// The host numbers of the components inside the Global FX (384 and above)
// are saved with the Global FX's state: an amplifier there whose block
// starts at 386 (its "N Volume" at 387, not where a new Global FX would put
// it) keeps those numbers through the module's chunk into a new instance,
// where 387 names "N Volume" and the host moves it with it.
TEST_F(VstEndToEndTest, HostNumbersInsideTheGlobalFxComeBackWithTheChunk) {
  const std::vector<uint8_t> m1 = ampora_test::readFileBytes(kM1Chunk);
  ASSERT_FALSE(m1.empty()) << kM1Chunk;
  const std::vector<uint8_t> stored = m1WithTheAmplifierInTheGlobalFx(m1, 386);
  ASSERT_FALSE(stored.empty());
  const auto expectNumbers = [](Instance& plugIn) {
    EXPECT_EQ(plugIn.parameterName(386), "VE Dor On/Off");
    EXPECT_EQ(plugIn.parameterName(387), "VE Dor N Volume");
    EXPECT_EQ(plugIn.parameterName(388), "VE Dor B Volume");
    EXPECT_EQ(plugIn.parameterName(384), "P385");
    EXPECT_EQ(plugIn.parameterName(385), "P386");
    EXPECT_EQ(plugIn.parameterName(383), "Global FX On/Off") << "the Global FX's own switch stays the rack's";
  };
  auto first = open(48000.0, 256);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->setChunk(stored));
  expectNumbers(*first);
  first->processPlanar(diGuitar(48000.0, 0.25));
  const std::vector<uint8_t> saved = chunkOf(*first);
  first->close();

  auto second = open(48000.0, 256);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->setChunk(saved));
  expectNumbers(*second);
  expectSameState(chunkOf(*second), saved);
  // 387 moves the amplifier's "N Volume": the Global FX's chain gets louder.
  const auto in = diGuitar(48000.0, 1.0);
  EXPECT_FLOAT_EQ(second->getParameter(387), 0.0f);
  const auto quiet = second->processPlanar(in);
  second->setParameter(387, 1.0f);
  const auto loud = second->processPlanar(in);
  EXPECT_FLOAT_EQ(second->getParameter(387), 1.0f);
  const double before = rms(quiet[0], quiet[0].size() / 2, quiet[0].size());
  const double after = rms(loud[0], loud[0].size() / 2, loud[0].size());
  EXPECT_GT(before, 1e-4);
  EXPECT_GT(std::fabs(20.0 * std::log10(after / before)), 1.0) << before << " against " << after;
  second->close();
}

// A host that records automation writes whatever the plug-in reports into
// the song: a state the host sets is its own, and loading it reports no
// parameter change and no gesture, neither while it loads nor once the
// queued notifications and the controllers' timer work have run. Loaded
// over the same rack (the components keep their host numbers) and over
// another one, with the host's values moved away from the chunk's first.
TEST_F(VstEndToEndTest, SettingAChunkIntoARunningInstanceTellsTheHostNoParameterChange) {
  const std::vector<uint8_t> m1 = ampora_test::readFileBytes(kM1Chunk);
  ASSERT_FALSE(m1.empty()) << kM1Chunk;
  auto plugIn = open(48000.0, 256);
  ASSERT_NE(plugIn, nullptr);
  // Setting up the new instance's default rack is no edit either.
  EXPECT_EQ(plugIn->callCount(audioMasterAutomate), 0u) << "at start-up";
  EXPECT_EQ(plugIn->callCount(audioMasterBeginEdit), 0u) << "at start-up";
  const std::vector<uint8_t> empty = chunkOf(*plugIn);
  const auto in = diGuitar(48000.0, 0.25);
  ASSERT_TRUE(plugIn->setChunk(m1));
  plugIn->processPlanar(in);
  const int32_t kLimiter = 261, kNVolume = 17, kMacro = 3;
  const struct {
    const char* name;
    const std::vector<uint8_t>* chunk;
  } loads[] = {{"the same rack", &m1}, {"an empty rack", &empty}, {"the M1 rack again", &m1}};
  for (const auto& load : loads) {
    SCOPED_TRACE(load.name);
    for (int32_t index : {kLimiter, kNVolume, kMacro})
      plugIn->setParameter(index, plugIn->getParameter(index) > 0.5f ? 0.0f : 1.0f);
    plugIn->processPlanar(in);
    plugIn->dispatch(effEditIdle);
    plugIn->clearCalls();
    ASSERT_TRUE(plugIn->setChunk(*load.chunk));
    // Blocks, idle calls and time for the controllers' gestures to end.
    for (int i = 0; i < 6; ++i) {
      plugIn->processPlanar(in);
      plugIn->dispatch(effEditIdle);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    plugIn->dispatch(effEditIdle);
    EXPECT_EQ(plugIn->callCount(audioMasterAutomate), 0u);
    EXPECT_EQ(plugIn->callCount(audioMasterBeginEdit), 0u);
    EXPECT_EQ(plugIn->callCount(audioMasterEndEdit), 0u);
    EXPECT_GE(plugIn->callCount(audioMasterUpdateDisplay), 1u) << "the host reads the new values again";
  }
  plugIn->close();
}

TEST_F(VstEndToEndTest, TheM1ChunkRoundTripsAndReloadsInANewProcess) {
  const std::vector<uint8_t> m1 = ampora_test::readFileBytes(kM1Chunk);
  ASSERT_FALSE(m1.empty()) << kM1Chunk;
  auto first = open(48000.0, 256);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->setChunk(m1));
  expectSameState(chunkOf(*first), m1);
  first->processPlanar(diGuitar(48000.0, 0.5));
  const std::vector<uint8_t> saved = chunkOf(*first);
  first->close();

  auto second = open(48000.0, 256);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->setChunk(saved));
  expectSameState(chunkOf(*second), saved);
  second->close();

  // Another process loads the saved chunk, plays the take and saves the
  // same state.
  const std::string chunkPath = (environment.root() / "saved.chunk").string();
  const std::string againPath = (environment.root() / "again.chunk").string();
  const std::string inPath = (environment.root() / "di.wav").string();
  const std::string outPath = (environment.root() / "out.wav").string();
  ASSERT_TRUE(writeBytes(chunkPath, saved));
  WavAudio take;
  take.sampleRate = 48000;
  take.format = WavSampleFormat::Float32;
  take.channels = diGuitar(48000.0, 1.0);
  std::string error;
  ASSERT_TRUE(writeWavFile(inPath, take, error)) << error;
  const std::string command = "'" + kTool + "' '" + kModulePath + "' --quiet --block 37 --set-chunk '" + chunkPath +
                              "' --get-chunk '" + againPath + "' --in '" + inPath + "' --out '" + outPath + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  expectSameState(ampora_test::readFileBytes(againPath), saved);
  WavAudio result;
  ASSERT_TRUE(readWavFile(outPath, result, error)) << error;
  expectPlayable(result.channels);
}

// The browser's state travels in the chunk's 'guis' part as the browser left
// it; a part that does not parse is left out: the rest of the chunk is
// taken, audio goes on and the browser keeps its state.
TEST_F(VstEndToEndTest, TheBrowserStateTravelsInTheChunkAndABadPartIsLeftOut) {
  const auto withBrowserState = [](const std::vector<uint8_t>& chunk, const std::string& state) {
    VL::PM::PRS::PresetFormatPMSD sound;
    VL::GP::MemoryStorage storage;
    storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
    EXPECT_EQ(sound.read(storage), VL::PM::PRS::LegacySoundOk);
    sound.guiState.assign(state.begin(), state.end());
    sound.hasGuiState = true;
    VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 4096);
    EXPECT_EQ(sound.write(*out.storage(), 0), VL::PM::PRS::LegacySoundOk);
    return out.writtenBytes();
  };
  auto first = open(48000.0, 256);
  ASSERT_NE(first, nullptr);
  const std::vector<uint8_t> plain = chunkOf(*first);
  first->close();

  auto second = open(48000.0, 256);
  ASSERT_NE(second, nullptr);
  const std::string browser = "<user_state><rack_user_state search_text=\"crunch\"/></user_state>";
  ASSERT_TRUE(second->setChunk(withBrowserState(plain, browser)));
  EXPECT_NE(readChunk(chunkOf(*second)).state.find("crunch"), std::string::npos);
  for (const std::string& bad : {std::string("<user_state><rack"), std::string(2u << 20, '<')}) {
    EXPECT_TRUE(second->setChunk(withBrowserState(plain, bad)));
    second->processPlanar(testSignal(48000.0, 1024));
    EXPECT_NE(readChunk(chunkOf(*second)).state.find("crunch"), std::string::npos);
  }
  second->close();
}
