// What the built module (ampora.so) gives a host in the cases a host or a
// player finds at the edges, driven through our VST 2 test host: a block
// with NaN and infinity in it, a +12 dBFS burst at every host rate, the
// first blocks after the first resume, and a host that changes a
// parameter and stops before the next block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "dsp/coefficients/ora_limiter_coefficients.h"
#include "loaded_module_fixture.h"
#include "rack/component/in_out_processor.h"
#include "tools/vst-host/vst_host.h"
#include "support/file_bytes.h"

namespace {

using namespace vsthost;
using ampora_test::LoadedModuleXmlTest;
using Signal = std::vector<std::vector<float>>;

// The M1 rack's chunk (an amplifier into a cabinet) that tools/m1-rack-chunk
// writes at build time.
const std::string kM1Chunk = std::string(AMPORA_BINARY_DIR) + "/content/m1-rack.chunk";
constexpr double kPi = 3.14159265358979323846;

// A sine of `amplitude` on both channels, starting at phase 1 rad (so the
// first frame is not 0).
Signal sine(double rate, double seconds, double hz, double amplitude) {
  Signal s(2, std::vector<float>(size_t(rate * seconds)));
  for (size_t i = 0; i < s[0].size(); ++i)
    s[0][i] = s[1][i] = float(amplitude * std::sin(2 * kPi * hz * double(i) / rate + 1.0));
  return s;
}

double rms(const std::vector<float>& x, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double decibels(double ratio) { return 20.0 * std::log10(ratio); }

class VstSignalTest : public LoadedModuleXmlTest {
 protected:
  // An instance opened, given rate and block size; resumed unless asked
  // not to.
  std::unique_ptr<Instance> open(double rate, int32_t block, bool resume = true) {
    HostConfig config;
    config.sampleRate = rate;
    config.blockSize = block;
    std::string error;
    auto instance = Instance::create(module_, config, error);
    EXPECT_NE(instance, nullptr) << error;
    if (instance == nullptr) return instance;
    if (resume) {
      instance->open();
    } else {
      instance->dispatch(VL::VST2::effOpen);
      instance->setSampleRate(rate);
      instance->setBlockSize(block);
    }
    return instance;
  }
};

// The host parameter of a header control ("Rac.Gat", "Rac.Lim"), or -1.
int32_t headerParameter(Instance& plugIn, const std::string& name) {
  for (int32_t index = 256; index < 512; ++index)
    if (plugIn.parameterName(index) == name) return index;
  return -1;
}

// One host block holds a NaN and both infinities among the samples of a
// sine: from the next block on every output sample is finite, and the rack
// plays on as if nothing had happened (the level of its last 300 ms is the
// level of a run without the bad block). One bad sample used to leave the
// input gate's state NaN, and every later sample NaN.
TEST_F(VstSignalTest, ABlockWithNaNAndInfinityCostsOneBlockAtMost) {
  const std::vector<uint8_t> m1 = ampora_test::readFileBytes(kM1Chunk);
  ASSERT_FALSE(m1.empty()) << kM1Chunk;
  const struct {
    const char* rack;
    double rate;
    int32_t block;
  } cases[] = {{"default", 44100.0, 256}, {"default", 88200.0, 64}, {"M1", 48000.0, 512}, {"M1", 88200.0, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rack << " rack, " << c.rate << " Hz, blocks of " << c.block);
    const Signal clean = sine(c.rate, 1.0, 220.0, 0.3);
    const size_t bad = size_t(c.block) * size_t(c.rate * 0.3 / c.block);  // a block's first frame
    Signal dirty = clean;
    dirty[0][bad + 3] = std::numeric_limits<float>::quiet_NaN();
    dirty[1][bad + 4] = std::numeric_limits<float>::infinity();
    dirty[0][bad + size_t(c.block) - 1] = -std::numeric_limits<float>::infinity();
    double level[2] = {};
    for (int run = 0; run < 2; ++run) {
      auto plugIn = open(c.rate, c.block);
      ASSERT_NE(plugIn, nullptr);
      if (std::string(c.rack) == "M1") {
        ASSERT_TRUE(plugIn->setChunk(m1));
      }
      const Signal out = plugIn->processPlanar(run == 0 ? clean : dirty);
      ASSERT_EQ(out.size(), 2u);
      for (size_t ch = 0; ch < 2; ++ch) {
        const auto first = std::find_if(out[ch].begin() + std::ptrdiff_t(bad + size_t(c.block)), out[ch].end(),
                                        [](float v) { return !std::isfinite(v); });
        EXPECT_EQ(first, out[ch].end()) << "channel " << ch << ": frame " << (first - out[ch].begin())
                                        << " is not finite";
      }
      level[run] = rms(out[0], out[0].size() * 7 / 10, out[0].size());
      plugIn->close();
    }
    EXPECT_GT(level[0], 1e-3);
    EXPECT_NEAR(decibels(level[1] / level[0]), 0.0, 0.5) << "the rack plays on";
  }
}

// A +12 dBFS sine burst through the default rack: at the rack's own rates
// (88.2 and 96 kHz) and at the rates it resamples (44.1 and 48 kHz) the host
// never receives a sample above the output limiter's ceiling; the output
// converter's interpolation carried the limited peaks 0.6 dB above it. The
// hold after the converter only catches those overshoots: the burst keeps
// its level. With the limiter switched off no ceiling is promised and
// none is applied.
TEST_F(VstSignalTest, TheOutputLimitersCeilingHoldsAtTheHostsRate) {
  const float ceiling = VL::DSP::oraLimiterLimitLevel(VL::ORA::AUDIO::InOutProcessor::kLimiterLimit);
  // The limiter's dry/limited mix rounds to a few units in the last place
  // of the burst's amplitude.
  const float tolerance = 2e-6f;
  const struct {
    double rate;
    double hz;
    bool limiter;
  } cases[] = {{44100.0, 997.0, true},  {44100.0, 5003.0, true}, {48000.0, 997.0, true},
               {48000.0, 5003.0, true}, {88200.0, 997.0, true},  {88200.0, 5003.0, true},
               {96000.0, 997.0, true},  {96000.0, 5003.0, true}, {44100.0, 997.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, a " << c.hz << " Hz burst, limiter "
                                    << (c.limiter ? "on" : "off"));
    auto plugIn = open(c.rate, 512);
    ASSERT_NE(plugIn, nullptr);
    if (!c.limiter) {
      const int32_t limiter = headerParameter(*plugIn, "Rac.Lim");
      ASSERT_GE(limiter, 0);
      plugIn->setParameter(limiter, 0.0f);
    }
    Signal in = sine(c.rate, 0.8, c.hz, 0.1);
    const size_t from = size_t(c.rate * 0.2), to = size_t(c.rate * 0.6);
    for (auto& channel : in)
      for (size_t i = from; i < to; ++i) channel[i] *= 39.81f;  // +12 dBFS
    const Signal out = plugIn->processPlanar(in);
    float peak = 0.0f;
    for (const auto& channel : out)
      for (float v : channel) peak = std::max(peak, std::fabs(v));
    const double burst = rms(out[0], from + size_t(c.rate * 0.1), to);
    if (c.limiter) {
      EXPECT_LE(peak, ceiling + tolerance) << decibels(peak) << " dBFS";
      // A sine limited to the ceiling has the ceiling's RMS, less what the
      // rack's limiter holds from the input converter's ringing at the
      // burst's onset (0.3 dB at 5 kHz).
      EXPECT_NEAR(decibels(burst / (ceiling / std::sqrt(2.0))), 0.0, 0.5);
    } else {
      EXPECT_GT(peak, 2.0f);
    }
    plugIn->close();
  }
}

// A sine sent from the first block after the first resume comes out within
// the delay the plug-in reports, whatever the block size: the rack's
// output no longer waits for the first 2,048 frames at its rate (a
// switching sequence of the preset volume muted it). "Comes out": above
// -120 dBFS within the reported delay plus 1 ms (the input gate opens
// and the rack fades in from 0 over a few frames), and at the input's
// level 100 ms later.
TEST_F(VstSignalTest, ASineFromTheFirstBlockAfterResumeComesOutWithinTheReportedDelay) {
  for (const double rate : {44100.0, 88200.0}) {
    for (const int32_t block : {16, 4096}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, blocks of " << block);
      auto plugIn = open(rate, block);
      ASSERT_NE(plugIn, nullptr);
      const Signal in = sine(rate, 0.2, 440.0, 0.5);
      const Signal out = plugIn->processPlanar(in);
      const size_t delay = size_t(std::max(plugIn->effect()->initialDelay, 0));
      const auto audible = std::find_if(out[0].begin(), out[0].end(), [](float v) { return std::fabs(v) > 1e-6f; });
      EXPECT_LE(size_t(audible - out[0].begin()), delay + size_t(rate * 0.001));
      const size_t from = size_t(rate * 0.1), to = size_t(rate * 0.15);
      EXPECT_NEAR(decibels(rms(out[0], from, to) / rms(in[0], from, to)), 0.0, 0.5);
      plugIn->close();
    }
  }
}

// The host changes a parameter while audio runs (the change waits for the
// next block) and stops before that block comes: the change reaches the
// rack all the same, what the host reads back and the state it saves hold
// it, and a new instance restores it.
TEST_F(VstSignalTest, AChangeQueuedWhileAudioRunsIsKeptWhenTheHostStops) {
  // Host parameter 0 is the first macro knob (0.5 in a new rack).
  constexpr int32_t kMacro = 0;
  for (const bool chunkFirst : {true, false}) {
    SCOPED_TRACE(chunkFirst ? "the chunk read first" : "the parameter read first");
    auto first = open(48000.0, 256);
    ASSERT_NE(first, nullptr);
    first->processPlanar(sine(48000.0, 0.05, 440.0, 0.1));
    ASSERT_FLOAT_EQ(first->getParameter(kMacro), 0.5f);
    first->setParameter(kMacro, 0.25f);
    first->suspend();
    std::vector<uint8_t> chunk;
    if (chunkFirst) {
      ASSERT_TRUE(first->getChunk(chunk));
    }
    EXPECT_FLOAT_EQ(first->getParameter(kMacro), 0.25f);
    if (!chunkFirst) {
      ASSERT_TRUE(first->getChunk(chunk));
    }
    first->close();

    auto second = open(48000.0, 256);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->setChunk(chunk));
    EXPECT_FLOAT_EQ(second->getParameter(kMacro), 0.25f);
    second->close();
  }
}

}  // namespace
