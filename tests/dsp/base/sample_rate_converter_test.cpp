#include "dsp/base/sample_rate_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using VL::AB::AudioBlock;
using VL::AB::ChannelGroupList;
using VL::AB::SampleRateConverter;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float& v : x) v = d(rng);
  return x;
}

// Converts a mono signal in blocks whose sizes cycle through `sizes`,
// asking each call for exactly the frames its input allows.
std::vector<float> convertInBlocks(SampleRateConverter& src, const std::vector<float>& in,
                                   const std::vector<int>& sizes) {
  std::vector<float> out;
  size_t pos = 0;
  for (size_t k = 0; pos < in.size(); ++k) {
    const int n = std::min<int>(sizes[k % sizes.size()], int(in.size() - pos));
    const int m = src.outputFrameCount(n);
    std::vector<float> block(size_t(std::max(m, 0)));
    const float* ip = in.data() + pos;
    float* op = block.data();
    src.process(&ip, n, &op, m, 1);
    out.insert(out.end(), block.begin(), block.end());
    pos += size_t(n);
  }
  return out;
}

// The same sums in double precision, straight from their definitions.
template <class T>
double referenceUp(const std::vector<T>& x, int L, size_t i) {
  const double t = double(i) / L - 8.0;
  double y = 0.0;
  for (long j = long(std::floor(t)) - 8; j <= long(std::ceil(t)) + 8; ++j) {
    if (j < 0 || j >= long(x.size()) || std::fabs(t - j) >= 8.0) continue;
    y += double(x[size_t(j)]) * SampleRateConverter::kaiserSinc(t - double(j));
  }
  return y;
}

template <class T>
double referenceDown(const std::vector<T>& x, int L, size_t m) {
  const long c = (long(m) - 8) * L;
  double y = 0.0;
  for (long j = c - 8 * L + 1; j < c + 8 * L; ++j) {
    if (j < 0 || j >= long(x.size())) continue;
    const long d = j - c;
    const double w = d == 0 ? 1.0 : (d % L == 0 ? 0.0 : SampleRateConverter::kaiserSinc(double(d) / L));
    y += double(x[size_t(j)]) * w;
  }
  return y / L;
}

double referenceArbitrary(const std::vector<float>& x, double inRate, double outRate, int quality, size_t m) {
  const int N = quality == 0 ? 4 : (quality == 1 ? 6 : 8);
  const double r = outRate / inRate;
  const double u = r > 1.0 ? 1.0 : r;
  const double t = double(m) * inRate / outRate - N / (2.0 * u);
  double y = 0.0;
  const long span = long(std::ceil(N / (2.0 * u))) + 1;
  for (long j = long(std::floor(t)) - span; j <= long(std::ceil(t)) + span; ++j) {
    if (j < 0 || j >= long(x.size())) continue;
    y += double(x[size_t(j)]) * u * SampleRateConverter::polynomialKernel(quality, u * (t - double(j)));
  }
  return y;
}

}  // namespace

TEST(SampleRateConverter, ChoosesModeTapsAndLatencyFromTheRates) {
  struct Case {
    float in, out;
    int quality;
    SampleRateConverter::Mode mode;
    int32_t latency;
    uint32_t factor;
    int32_t inFrames, outFrames;  // fresh outputFrameCount
  };
  const Case cases[] = {
      {44100, 88200, 2, SampleRateConverter::kUpBy2, 8, 2, 512, 1024},
      {88200, 44100, 2, SampleRateConverter::kDownBy2, 16, 2, 1024, 512},
      {44100, 176400, 2, SampleRateConverter::kIntegerUp, 8, 4, 512, 2048},
      {176400, 44100, 2, SampleRateConverter::kIntegerDown, 32, 4, 512, 128},
      {22050, 88200, 2, SampleRateConverter::kIntegerUp, 8, 4, 3, 12},
      {88200, 44100, 2, SampleRateConverter::kDownBy2, 16, 2, 1023, 512},
      {48000, 44100, 2, SampleRateConverter::kArbitrary, 4, 1, 0, 0},
      {44100, 48000, 2, SampleRateConverter::kArbitrary, 4, 1, 0, 0},
      {44100, 44100, 2, SampleRateConverter::kCopy, 0, 1, 512, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
    SampleRateConverter src;
    ASSERT_TRUE(src.configure(c.in, c.out, 2, c.quality));
    EXPECT_EQ(src.mode(), c.mode);
    EXPECT_EQ(src.latencySamples(), c.latency);
    EXPECT_EQ(src.pending(), 1);
    EXPECT_EQ(src.phase(), 0.0f);
    if (c.mode != SampleRateConverter::kArbitrary) {
      EXPECT_EQ(src.factor(), c.factor);
      EXPECT_EQ(src.outputFrameCount(c.inFrames), c.outFrames);
    }
  }
  SampleRateConverter src;
  ASSERT_TRUE(src.configure(48000, 44100, 1, 2));
  EXPECT_EQ(src.taps(), 9u);  // ceil(48000 x 8 / 44100)
  EXPECT_EQ(src.order(), 5u);
  // Up by 4 yields 4 frames per input frame, down by 4 one per 4.
  ASSERT_TRUE(src.configure(44100, 176400, 1, 2));
  EXPECT_EQ(src.inputFrameCount(8), 2);
  ASSERT_TRUE(src.configure(176400, 44100, 1, 2));
  EXPECT_EQ(src.inputFrameCount(2), 5);
}

TEST(SampleRateConverter, RefusesBadRatesAndChannelCountsAndStaysHarmless) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float in, out;
    int channels;
  } bad[] = {
      {0, 44100, 2},   {-44100, 44100, 2}, {44100, -1, 2},     {nan, 44100, 2},
      {44100, inf, 2}, {1000, 100000, 2},  {44100, 44100, -1}, {44100, 88200, SampleRateConverter::kMaxChannels + 1}};
  for (const auto& b : bad) {
    SampleRateConverter src;
    ASSERT_TRUE(src.configure(44100, 88200, 2, 2));
    EXPECT_FALSE(src.configure(b.in, b.out, b.channels, 2));
    EXPECT_EQ(src.mode(), SampleRateConverter::kUnconfigured);
    EXPECT_EQ(src.outputFrameCount(512), 0);
    float buffer[16] = {};
    float* out = buffer;
    const float* in = buffer;
    src.process(&in, 16, &out, 16, 1);  // no effect, no crash
    src.reset();
    src.skip(16, 16);
  }
}

TEST(SampleRateConverter, UpByTwoPassesInputFramesThroughExactlyAfterEightFrames) {
  SampleRateConverter src;
  ASSERT_TRUE(src.configure(44100, 88200, 1, 2));
  std::vector<float> in(64, 0.0f);
  in[10] = 1.0f;
  const std::vector<float> out = convertInBlocks(src, in, {64});
  ASSERT_EQ(out.size(), 128u);
  EXPECT_EQ(out[36], 1.0f);
  for (size_t i = 0; i < out.size(); i += 2) {
    if (i != 36) {
      EXPECT_EQ(out[i], 0.0f) << i;
    }
  }
  EXPECT_GT(std::fabs(out[35]), 0.1f);  // the odd frames interpolate
}

TEST(SampleRateConverter, DownByTwoOfARampFollowsItWithSixteenFramesLatency) {
  SampleRateConverter src;
  ASSERT_TRUE(src.configure(88200, 44100, 1, 2));
  std::vector<float> in(200);
  for (size_t j = 0; j < in.size(); ++j) in[j] = float(j);
  const std::vector<float> out = convertInBlocks(src, in, {200});
  ASSERT_EQ(out.size(), 100u);
  EXPECT_NEAR(out[20], 24.0f, 0.005f);
}

TEST(SampleRateConverter, BlocksOfAnySizeGiveTheSameSamplesAsOneBlock) {
  const struct {
    float in, out;
    int quality;
  } cases[] = {{44100, 88200, 2},  {88200, 44100, 2},  {44100, 176400, 2}, {176400, 44100, 2},
               {44100, 132300, 2}, {132300, 44100, 2}, {44100, 48000, 2},  {48000, 44100, 2},
               {44100, 48000, 0},  {48000, 44100, 1},  {96000, 44100, 2},  {44100, 44100, 2}};
  const std::vector<float> in = noise(4000, 7);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << " q" << c.quality);
    SampleRateConverter whole, pieces;
    ASSERT_TRUE(whole.configure(c.in, c.out, 1, c.quality));
    ASSERT_TRUE(pieces.configure(c.in, c.out, 1, c.quality));
    const std::vector<float> a = convertInBlocks(whole, in, {int(in.size())});
    const std::vector<float> b = convertInBlocks(pieces, in, {1, 7, 512});
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
    EXPECT_EQ(whole.pending(), pieces.pending());
    EXPECT_EQ(whole.phase(), pieces.phase());
  }
}

TEST(SampleRateConverter, IntegerModesMatchTheirSumsInDoublePrecision) {
  const std::vector<float> in = noise(600, 3);
  for (int L : {2, 3, 4}) {
    SCOPED_TRACE(L);
    SampleRateConverter up, down;
    ASSERT_TRUE(up.configure(44100.0f, 44100.0f * L, 1, 2));
    ASSERT_TRUE(down.configure(44100.0f * L, 44100.0f, 1, 2));
    const std::vector<float> u = convertInBlocks(up, in, {37});
    const std::vector<float> d = convertInBlocks(down, in, {37});
    double worstUp = 0.0, worstDown = 0.0;
    for (size_t i = 0; i < u.size(); ++i) worstUp = std::max(worstUp, std::fabs(double(u[i]) - referenceUp(in, L, i)));
    for (size_t m = 0; m < d.size(); ++m)
      worstDown = std::max(worstDown, std::fabs(double(d[m]) - referenceDown(in, L, m)));
    // Float taps and sums against double: a few units of the last place.
    EXPECT_LT(worstUp, 2e-6);
    EXPECT_LT(worstDown, 2e-6);
  }
}

TEST(SampleRateConverter, ArbitraryRatioMatchesItsKernelInDoublePrecision) {
  const std::vector<float> in = noise(800, 5);
  const struct {
    float in, out;
    int quality;
  } cases[] = {{44100, 48000, 0}, {44100, 48000, 1}, {44100, 48000, 2},
               {48000, 44100, 2}, {96000, 44100, 2}, {32000, 44100, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << " q" << c.quality);
    SampleRateConverter src;
    ASSERT_TRUE(src.configure(c.in, c.out, 1, c.quality));
    const std::vector<float> out = convertInBlocks(src, in, {61});
    ASSERT_GT(out.size(), 100u);
    double worst = 0.0;
    for (size_t m = 0; m < out.size(); ++m)
      worst = std::max(worst, std::fabs(double(out[m]) - referenceArbitrary(in, c.in, c.out, c.quality, m)));
    EXPECT_LT(worst, 2e-5);
  }
}

// Up by 2 and back down by 2, as the host interface does around the rack at
// 44.1 kHz: an impulse comes back after 8 + 16 / 2 = 16 frames with the
// filters' shape, and a sine in the pass band with its amplitude.
TEST(SampleRateConverter, UpThenDownKeepsPassBandAndLatency) {
  for (int L : {2, 4}) {
    SCOPED_TRACE(L);
    SampleRateConverter up, down;
    ASSERT_TRUE(up.configure(44100.0f, 44100.0f * L, 1, 2));
    ASSERT_TRUE(down.configure(44100.0f * L, 44100.0f, 1, 2));
    auto roundTrip = [&](const std::vector<float>& x) {
      up.reset();
      down.reset();
      return convertInBlocks(down, convertInBlocks(up, x, {256}), {256 * L});
    };

    // The impulse response against the same two sums in double precision:
    // its peak where the latency puts it, and every frame within float
    // rounding.
    std::vector<float> impulse(512, 0.0f);
    impulse[100] = 1.0f;
    const std::vector<float> y = roundTrip(impulse);
    ASSERT_EQ(y.size(), impulse.size());
    std::vector<double> upRef(impulse.size() * size_t(L));
    for (size_t i = 0; i < upRef.size(); ++i) upRef[i] = referenceUp(impulse, L, i);
    double worst = 0.0;
    for (size_t m = 0; m < y.size(); ++m) worst = std::max(worst, std::fabs(double(y[m]) - referenceDown(upRef, L, m)));
    EXPECT_LT(worst, 1e-6);
    const size_t peak = size_t(std::max_element(y.begin(), y.end()) - y.begin());
    EXPECT_EQ(peak, 116u);

    // Sine tones: the gain of each against the filters' own response, the
    // sum of the taps in double precision (the images the up side leaves
    // are below 3e-4 up to 17 kHz). The design is flat within 0.005 dB up
    // to 15 kHz and rolls off above (-0.26 dB at 17 kHz).
    auto designGain = [L](double f) {
      double h = 0.0;
      for (int n = -(8 * L - 1); n <= 8 * L - 1; ++n)
        h += SampleRateConverter::kaiserSinc(double(n) / L) * std::cos(2.0 * kPi * f * n / (44100.0 * L));
      return (h / L) * (h / L);
    };
    for (double f : {100.0, 1000.0, 5000.0, 10000.0, 13000.0, 15000.0, 16000.0, 17000.0}) {
      SCOPED_TRACE(f);
      std::vector<float> x(8192);
      for (size_t i = 0; i < x.size(); ++i) x[i] = float(0.5 * std::sin(2.0 * kPi * f * i / 44100.0));
      const std::vector<float> s = roundTrip(x);
      // Amplitude from the input delayed by the latency, past the start-up.
      double num = 0.0, den = 0.0;
      for (size_t i = 1024; i + 16 < s.size() - 64; ++i) {
        num += double(s[i + 16]) * x[i];
        den += double(x[i]) * x[i];
      }
      const double gain = num / den;
      EXPECT_NEAR(gain, designGain(f), 1e-3);
      if (f <= 15000.0) {
        EXPECT_LT(std::fabs(20.0 * std::log10(gain)), 0.005);
      }
    }
  }
}

TEST(SampleRateConverter, ConfiguringTheSameRatesKeepsTheStream) {
  const std::vector<float> in = noise(300, 9);
  SampleRateConverter a, b;
  ASSERT_TRUE(a.configure(44100, 88200, 1, 2));
  ASSERT_TRUE(b.configure(44100, 88200, 1, 2));
  std::vector<float> first(in.begin(), in.begin() + 150), second(in.begin() + 150, in.end());
  std::vector<float> ya = convertInBlocks(a, first, {150});
  ASSERT_TRUE(a.configure(44100, 88200, 1, 1));  // same rates and channels: kept
  const std::vector<float> ya2 = convertInBlocks(a, second, {150});
  ya.insert(ya.end(), ya2.begin(), ya2.end());
  EXPECT_EQ(ya, convertInBlocks(b, in, {300}));
}

TEST(SampleRateConverter, NothingChangesForZeroFramesAndResetStartsAfresh) {
  SampleRateConverter src;
  ASSERT_TRUE(src.configure(44100, 48000, 1, 2));
  const std::vector<float> in = noise(100, 1);
  const std::vector<float> first = convertInBlocks(src, in, {33});
  const int32_t pending = src.pending();
  const float phase = src.phase();
  src.process(nullptr, 0, nullptr, 0, 1);
  EXPECT_EQ(src.pending(), pending);
  EXPECT_EQ(src.phase(), phase);
  src.reset();
  EXPECT_EQ(src.pending(), 1);
  EXPECT_EQ(src.phase(), 0.0f);
  EXPECT_EQ(convertInBlocks(src, in, {100}), first);
}

TEST(SampleRateConverter, SkipAdvancesLikeConversion) {
  for (float out : {88200.0f, 22050.0f, 48000.0f, 32000.0f}) {
    SCOPED_TRACE(out);
    SampleRateConverter a, b;
    ASSERT_TRUE(a.configure(44100, out, 0, 2));
    ASSERT_TRUE(b.configure(44100, out, 1, 2));
    std::vector<float> silence(1000, 0.0f);
    for (int n : {1, 7, 512, 333, 64}) {
      const int m = a.outputFrameCount(n);
      ASSERT_EQ(m, b.outputFrameCount(n));
      a.skip(n, m);
      std::vector<float> o(size_t(m) + 1);
      const float* ip = silence.data();
      float* op = o.data();
      b.process(&ip, n, &op, m, 1);
      EXPECT_EQ(a.pending(), b.pending());
      EXPECT_EQ(a.phase(), b.phase());
    }
  }
}

TEST(SampleRateConverter, ProcessBlockSkipsSilentChannelsAndRestartsThemFromSilence) {
  SampleRateConverter src;
  ASSERT_TRUE(src.configure(44100, 88200, 2, 2));
  AudioBlock in, out;
  in.allocate(2, 64);
  out.allocate(2, 128);
  const std::vector<float> x = noise(64, 2);
  std::copy(x.begin(), x.end(), in.channel(0));
  std::copy(x.begin(), x.end(), in.channel(1));

  src.processBlock(in, out);
  std::vector<float> second1(out.channel(1), out.channel(1) + 128);

  // Channel 1 silent for one block: not computed, marked silent, history
  // cleared; when it returns it starts like a fresh stream.
  in.setChannelSilent(1, true);
  out.channel(1)[0] = 123.0f;
  src.processBlock(in, out);
  EXPECT_TRUE(out.isChannelSilent(1));
  EXPECT_EQ(out.channel(1)[0], 123.0f);
  EXPECT_FALSE(out.isChannelSilent(0));

  in.setChannelSilent(1, false);
  src.processBlock(in, out);
  SampleRateConverter fresh;
  ASSERT_TRUE(fresh.configure(44100, 88200, 1, 2));
  const std::vector<float> expected = convertInBlocks(fresh, x, {64});
  EXPECT_EQ(std::vector<float>(out.channel(1), out.channel(1) + 128), expected);
  EXPECT_FALSE(out.isChannelSilent(1));
  EXPECT_EQ(second1, expected);  // the very first block was fresh too
}

TEST(SampleRateConverter, ProcessBlockCarriesEventsAndCopyModeBorrowsBuffers) {
  SampleRateConverter src;
  ASSERT_TRUE(src.configure(44100, 88200, 1, 2));
  AudioBlock in, out;
  in.allocate(1, 16);
  out.allocate(1, 32);
  std::fill(in.channel(0), in.channel(0) + 16, 0.25f);
  in.addEvent(3, 10);
  in.addEvent(16, 7);  // at the end: still taken
  in.addEvent(40, 1);  // beyond: dropped
  in.events->header = 2.5;
  src.processBlock(in, out);
  ASSERT_EQ(out.events->count(), 2);
  EXPECT_EQ(out.events->entries[0].position, 3);
  EXPECT_EQ(out.events->entries[0].value, 20);
  EXPECT_EQ(out.events->entries[1].value, 14);
  EXPECT_DOUBLE_EQ(out.events->header, 5.0);

  SampleRateConverter copy;
  ASSERT_TRUE(copy.configure(48000, 48000, 1, 2));
  AudioBlock view;
  copy.processBlock(in, view);
  EXPECT_EQ(view.channel(0), in.channel(0));
  EXPECT_EQ(view.frames, 16u);
}

TEST(SampleRateConverter, ProcessListNumbersChannelsAcrossGroups) {
  auto makeList = [](uint32_t frames) {
    ChannelGroupList list;
    for (int g = 0; g < 2; ++g) {
      list.blocks.push_back(std::make_unique<AudioBlock>());
      list.blocks.back()->allocate(2, frames);
    }
    list.frames = int32_t(frames);
    return list;
  };
  ChannelGroupList in = makeList(32), out = makeList(64);
  for (int g = 0; g < 2; ++g)
    for (uint32_t c = 0; c < 2; ++c) {
      const std::vector<float> x = noise(32, unsigned(10 + g * 2 + c));
      std::copy(x.begin(), x.end(), in[size_t(g)].channel(c));
    }
  SampleRateConverter src;
  ASSERT_TRUE(src.configure(44100, 88200, 4, 2));
  src.processList(in, out);
  for (int g = 0; g < 2; ++g)
    for (uint32_t c = 0; c < 2; ++c) {
      SampleRateConverter mono;
      ASSERT_TRUE(mono.configure(44100, 88200, 1, 2));
      const std::vector<float> x(in[size_t(g)].channel(c), in[size_t(g)].channel(c) + 32);
      EXPECT_EQ(std::vector<float>(out[size_t(g)].channel(c), out[size_t(g)].channel(c) + 64),
                convertInBlocks(mono, x, {32}));
    }
}

// A host at 352.8 kHz runs the rack at a quarter of its rate: blocks whose
// size is not a multiple of 4 make the down side yield a varying number of
// internal frames; the up side then owes frames from one block to the next
// and still delivers exactly the host's block every time, in order.
TEST(SampleRateConverter, OutputsOwedToTheNextCallKeepTheStreamWhole) {
  SampleRateConverter down, up, upWhole;
  ASSERT_TRUE(down.configure(352800, 88200, 1, 2));
  ASSERT_TRUE(up.configure(88200, 352800, 1, 2));
  ASSERT_TRUE(upWhole.configure(88200, 352800, 1, 2));
  const std::vector<float> in = noise(510 * 12, 4);
  std::vector<float> internal, hostOut;
  for (size_t b = 0; b < 12; ++b) {
    const float* ip = in.data() + b * 510;
    const int v = down.outputFrameCount(510);
    std::vector<float> mid(static_cast<size_t>(v));
    float* mp = mid.data();
    down.process(&ip, 510, &mp, v, 1);
    internal.insert(internal.end(), mid.begin(), mid.end());
    std::vector<float> o(510);
    float* op = o.data();
    const float* mcp = mid.data();
    up.process(&mcp, v, &op, 510, 1);
    hostOut.insert(hostOut.end(), o.begin(), o.end());
  }
  const std::vector<float> whole = convertInBlocks(upWhole, internal, {int(internal.size())});
  ASSERT_GE(whole.size(), hostOut.size());
  EXPECT_TRUE(std::equal(hostOut.begin(), hostOut.end(), whole.begin()));
  EXPECT_EQ(up.droppedOutputs(), 0u);
}

TEST(SampleRateConverter, NullChannelsReadSilenceAndDiscardOutput) {
  SampleRateConverter src;
  ASSERT_TRUE(src.configure(44100, 88200, 2, 2));
  std::vector<float> out0(20000, 1.0f);
  const float* ins[2] = {nullptr, nullptr};
  float* outs[2] = {out0.data(), nullptr};
  src.process(ins, 10000, outs, 20000, 2);  // longer than any zero buffer
  EXPECT_TRUE(std::all_of(out0.begin(), out0.end(), [](float v) { return v == 0.0f; }));
  src.process(nullptr, 16, nullptr, 32, 2);
}
