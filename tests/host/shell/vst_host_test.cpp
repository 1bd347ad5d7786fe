// Our VST 2 test host: its WAV reader and writer, and a Debian-packaged VST 2
// plug-in driven through it, which proves that our declarations of the
// binary interface match what real plug-ins use.

#include "tools/vst-host/vst_host.h"
#include "tools/vst-host/wav_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

using namespace vsthost;
using namespace VL::VST2;
namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

// --- WAV ----------------------------------------------------------------------

WavAudio ramp(WavSampleFormat format, uint32_t channels, size_t frames, float scale) {
  WavAudio audio;
  audio.sampleRate = 48000;
  audio.format = format;
  audio.resize(channels, frames);
  for (uint32_t c = 0; c < channels; ++c) {
    for (size_t f = 0; f < frames; ++f)
      audio.channels[c][f] = scale * (static_cast<float>(f % 64) - 32.0f + static_cast<float>(c)) / 32.0f;
  }
  return audio;
}

TEST(WavFileTest, EveryFormatSurvivesAWriteAndARead) {
  struct Case {
    WavSampleFormat format;
    uint32_t channels;
    float step;  // the format's quantisation step
  };
  for (const Case& c : {Case{WavSampleFormat::Pcm16, 1, 1.0f / 32768}, Case{WavSampleFormat::Pcm24, 3, 1.0f / 8388608},
                        Case{WavSampleFormat::Float32, 2, 0.0f}}) {
    const WavAudio in = ramp(c.format, c.channels, 301, 0.9f);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encodeWav(in, bytes, error)) << error;
    WavAudio out;
    ASSERT_TRUE(decodeWav(bytes.data(), bytes.size(), out, error)) << error;
    EXPECT_EQ(out.sampleRate, 48000u);
    EXPECT_EQ(out.format, c.format);
    ASSERT_EQ(out.channelCount(), c.channels);
    ASSERT_EQ(out.frameCount(), 301u);
    for (uint32_t ch = 0; ch < c.channels; ++ch) {
      for (size_t f = 0; f < 301; ++f)
        ASSERT_NEAR(out.channels[ch][f], in.channels[ch][f], c.step) << wavSampleFormatName(c.format);
    }
    // A second pass changes nothing: integer samples read back exactly.
    std::vector<uint8_t> again;
    ASSERT_TRUE(encodeWav(out, again, error));
    EXPECT_EQ(again, bytes);
  }
}

TEST(WavFileTest, IntegerSamplesAreClippedAndRounded) {
  WavAudio audio;
  audio.format = WavSampleFormat::Pcm16;
  audio.channels = {{1.5f, -2.0f, 0.5f / 32768.0f * 3.0f, NAN}};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(encodeWav(audio, bytes, error));
  ASSERT_EQ(bytes.size(), 44u + 8u);
  auto sample = [&](size_t i) { return static_cast<int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8)); };
  EXPECT_EQ(sample(0), 32767);
  EXPECT_EQ(sample(1), -32768);
  EXPECT_EQ(sample(2), 2);  // 1.5 steps round to even
  EXPECT_EQ(sample(3), 0);
}

std::vector<uint8_t> validImage() {
  std::vector<uint8_t> bytes;
  std::string error;
  encodeWav(ramp(WavSampleFormat::Pcm16, 2, 16, 0.5f), bytes, error);
  return bytes;
}

void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void putU16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
  bytes[at] = static_cast<uint8_t>(v);
  bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(WavFileTest, BadFilesAreRefusedWithAReason) {
  // Offsets of a plain 44-byte header: fmt body at 20, data size at 40.
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"not RIFF", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"too short", [](std::vector<uint8_t>& b) { b.resize(10); }},
      {"format chunk past the end", [](std::vector<uint8_t>& b) { putU32(b, 16, 0x7FFFFFF0u); }},
      {"data chunk past the end", [](std::vector<uint8_t>& b) { putU32(b, 40, 0x7FFFFFF0u); }},
      {"no channels", [](std::vector<uint8_t>& b) { putU16(b, 22, 0); }},
      {"too many channels", [](std::vector<uint8_t>& b) { putU16(b, 22, 65); }},
      {"rate 0", [](std::vector<uint8_t>& b) { putU32(b, 24, 0); }},
      {"8-bit", [](std::vector<uint8_t>& b) { putU16(b, 34, 8); }},
      {"compressed", [](std::vector<uint8_t>& b) { putU16(b, 20, 2); }},
      {"block alignment", [](std::vector<uint8_t>& b) { putU16(b, 32, 3); }},
      {"no data chunk", [](std::vector<uint8_t>& b) { std::memcpy(&b[36], "junk", 4); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = validImage();
    c.damage(bytes);
    WavAudio out;
    std::string error;
    EXPECT_FALSE(decodeWav(bytes.data(), bytes.size(), out, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(out.channelCount(), 0u) << c.what;
  }
  // Every truncation of a valid file is read or refused, never overrun.
  const std::vector<uint8_t> bytes = validImage();
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    WavAudio out;
    std::string error;
    if (decodeWav(cut.data(), cut.size(), out, error)) {
      EXPECT_LE(out.frameCount() * 4, n);
    }
  }
}

TEST(WavFileTest, ExtensibleFormatAndUnknownChunksAreRead) {
  // fmt of 40 bytes (WAVE_FORMAT_EXTENSIBLE, sub-format float), a "LIST"
  // chunk of odd length with its pad byte, then two float frames of mono.
  std::vector<uint8_t> b;
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  tag("RIFF");
  u32(0);
  tag("WAVE");
  tag("fmt ");
  u32(40);
  u16(0xFFFE);
  u16(1);
  u32(96000);
  u32(96000 * 4);
  u16(4);
  u16(32);
  u16(22);
  u16(32);
  u32(4);
  u16(3);  // sub-format: IEEE float
  for (int i = 0; i < 14; ++i) b.push_back(0);
  tag("LIST");
  u32(3);
  b.insert(b.end(), {'a', 'b', 'c', 0});
  tag("data");
  u32(8);
  const float samples[2] = {0.25f, -0.75f};
  for (float s : samples) {
    uint32_t w;
    std::memcpy(&w, &s, 4);
    u32(w);
  }
  putU32(b, 4, uint32_t(b.size() - 8));
  WavAudio out;
  std::string error;
  ASSERT_TRUE(decodeWav(b.data(), b.size(), out, error)) << error;
  EXPECT_EQ(out.sampleRate, 96000u);
  EXPECT_EQ(out.format, WavSampleFormat::Float32);
  EXPECT_EQ(out.channels, (std::vector<std::vector<float>>{{0.25f, -0.75f}}));
}

TEST(VstHostTest, InputMapping) {
  EXPECT_EQ(Instance::mapInputs(1, 4), (std::vector<int>{0, 0, -1, -1}));
  EXPECT_EQ(Instance::mapInputs(2, 4), (std::vector<int>{0, 1, -1, -1}));
  EXPECT_EQ(Instance::mapInputs(4, 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Instance::mapInputs(6, 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(Instance::mapInputs(1, 1), (std::vector<int>{0}));
  EXPECT_EQ(Instance::mapInputs(0, 2), (std::vector<int>{-1, -1}));
  EXPECT_EQ(fourCharText(0x566C2441), "Vl$A");
  EXPECT_EQ(fourCharText(0x01020304), "0x01020304");
}

// --- A packaged VST 2 plug-in ---------------------------------------------------

const char* const kEqualiser = "/usr/lib/vst/3BandEQ-vst.so";
const char* const kReverb = "/usr/lib/vst/MaFreeverb-vst.so";

double rms(const std::vector<float>& samples, size_t from = 0) {
  double sum = 0.0;
  for (size_t i = from; i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
  return samples.size() > from ? std::sqrt(sum / double(samples.size() - from)) : 0.0;
}

std::vector<float> sine(double frequency, double rate, size_t frames, float amplitude) {
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = amplitude * float(std::sin(2.0 * kPi * frequency * double(i) / rate));
  return out;
}

class PackagedPlugInTest : public ::testing::Test {
 protected:
  std::unique_ptr<Instance> open(const char* path, HostConfig config = HostConfig()) {
    if (!fs::exists(path)) return nullptr;
    std::string error;
    auto module = Module::load(path, error);
    EXPECT_NE(module, nullptr) << error;
    if (!module) return nullptr;
    auto instance = Instance::create(module, config, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
  }
  // The equaliser at 48 kHz in blocks of at most 100 frames.
  std::unique_ptr<Instance> openEqualiser() {
    HostConfig config;
    config.sampleRate = 48000;
    config.blockSize = 100;
    return open(kEqualiser, config);
  }
};

TEST_F(PackagedPlugInTest, DescriptorAndAnswersMatchOurDeclarations) {
  if (!fs::exists(kEqualiser)) GTEST_SKIP() << kEqualiser << " is missing (package dpf-plugins-vst)";
  auto eq = openEqualiser();
  ASSERT_NE(eq, nullptr);
  AEffect* effect = eq->effect();
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->numParams, 6);
  EXPECT_EQ(fourCharText(effect->uniqueID), "D3EQ");
  EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_EQ(effect->user, eq.get());

  eq->open();
  EXPECT_EQ(eq->effectName(), "3 Band EQ");
  EXPECT_EQ(eq->vendorString(), "DISTRHO");
  EXPECT_EQ(eq->vstVersion(), kVstVersion);
  EXPECT_EQ(eq->parameterName(1), "Mid");
  EXPECT_EQ(eq->parameterLabel(1), "dB");
  EXPECT_FLOAT_EQ(eq->getParameter(4), 0.22f);
  // The plug-in asked the host for its version, rate and block size.
  EXPECT_GE(eq->callCount(audioMasterVersion), 1u);
  for (const HostCall& call : eq->calls()) {
    if (call.opcode == audioMasterGetSampleRate) {
      EXPECT_EQ(call.answer, 48000);
    }
    if (call.opcode == audioMasterGetBlockSize) {
      EXPECT_EQ(call.answer, 100);
    }
  }
  // No chunks: the plug-in's parameters are its state.
  std::vector<uint8_t> chunk;
  EXPECT_FALSE(eq->getChunk(chunk));
  eq->close();
  EXPECT_FALSE(eq->isOpen());
}

TEST_F(PackagedPlugInTest, AudioRunsThroughInOddBlocks) {
  if (!fs::exists(kEqualiser)) GTEST_SKIP() << kEqualiser << " is missing (package dpf-plugins-vst)";
  auto eq = openEqualiser();
  ASSERT_NE(eq, nullptr);
  eq->open();

  // A 1 kHz tone through the flat equaliser comes out as it went in.
  const std::vector<float> tone = sine(1000.0, 48000.0, 4801, 0.5f);
  auto out = eq->processPlanar({tone, tone});
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[0].size(), tone.size());
  EXPECT_EQ(eq->framesProcessed(), 4801u);
  EXPECT_EQ(eq->blocksProcessed(), 49u);  // blocks of at most 100 frames
  for (const auto& channel : out) {
    for (float v : channel) ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(rms(channel, 1000), rms(tone, 1000), 0.05 * rms(tone));
  }
  // The middle band turned fully down takes the tone down by more than
  // 6 dB (the bands overlap: the low and high bands still pass some).
  eq->setParameter(1, 0.0f);
  out = eq->processPlanar({tone, tone});
  EXPECT_LT(rms(out[0], 2400), 0.5 * rms(tone));
  eq->close();
}

TEST_F(PackagedPlugInTest, MonoReverbLeavesATail) {
  if (!fs::exists(kReverb)) GTEST_SKIP() << kReverb << " is missing (package dpf-plugins-vst)";
  auto reverb = open(kReverb);
  ASSERT_NE(reverb, nullptr);
  EXPECT_EQ(reverb->effect()->numInputs, 1);
  EXPECT_EQ(reverb->effect()->numOutputs, 1);
  reverb->open();
  std::vector<float> click(22050, 0.0f);
  click[0] = 1.0f;
  const auto out = reverb->processPlanar({click});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_GT(rms(out[0], 4410), 1e-4) << "no reverberation after 100 ms";
  reverb->close();
}

TEST_F(PackagedPlugInTest, CommandLineToolProcessesAFile) {
  if (!fs::exists(kEqualiser)) GTEST_SKIP() << kEqualiser << " is missing (package dpf-plugins-vst)";
  const std::string tool = std::string(AMPORA_BINARY_DIR) + "/tools/vst-host/vst-host";
  const ampora_test::TempFolder temp("vst-host-test");
  const fs::path& dir = temp.path();
  const std::string tone = (dir / "tone.wav").string();
  const std::string processed = (dir / "out.wav").string();
  ASSERT_EQ(
      std::system(
          (tool + " --quiet --generate " + tone + " --seconds 0.25 --rate 48000 --channels 1 --format pcm24").c_str()),
      0);
  ASSERT_EQ(std::system((tool + " --quiet " + kEqualiser + " --in " + tone + " --out " + processed +
                         " --block 64 --format float")
                            .c_str()),
            0);
  WavAudio in, out;
  std::string error;
  ASSERT_TRUE(readWavFile(tone, in, error)) << error;
  ASSERT_TRUE(readWavFile(processed, out, error)) << error;
  EXPECT_EQ(in.format, WavSampleFormat::Pcm24);
  EXPECT_EQ(out.format, WavSampleFormat::Float32);
  EXPECT_EQ(out.sampleRate, 48000u);
  EXPECT_EQ(out.channelCount(), 2u);
  EXPECT_EQ(out.frameCount(), 12000u);
  // The mono file fed both inputs.
  EXPECT_NEAR(rms(out.channels[1], 2000), rms(in.channels[0], 2000), 0.05 * rms(in.channels[0]));
  // A missing plug-in is an error, not a crash.
  EXPECT_NE(std::system((tool + " --quiet " + (dir / "none.so").string() + " 2>/dev/null").c_str()), 0);
}

}  // namespace
