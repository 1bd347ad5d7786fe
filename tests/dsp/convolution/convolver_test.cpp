#include "dsp/base/convolution/convolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dsp/base/convolution/partition_schemes.h"
#include "heap_counter.h"
#include "support/alloc_counter.h"

using VL::DSP::Convolver;
using VL::DSP::EffectBase;
using VL::DSP::PartitionScheme;

namespace {

std::vector<float> noise(size_t n, unsigned seed, float amplitude = 1.0f) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-amplitude, amplitude);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

// An engine set up with an impulse, initialised, prepared at 88.2 kHz and
// 128-frame blocks, and active.
struct Engine {
  explicit Engine(const std::vector<std::vector<float>>& impulse, int64_t length = -1) {
    convolver.initialize();
    set(impulse, length);
    convolver.prepare(88200.0f, 128, 1);
    convolver.activate(false);
  }
  bool set(const std::vector<std::vector<float>>& impulse, int64_t length = -1) {
    const float* channels[2] = {impulse[0].data(), impulse.size() > 1 ? impulse[1].data() : nullptr};
    return convolver.setImpulseResponse(channels, int32_t(impulse.size()),
                                        length >= 0 ? length : int64_t(impulse[0].size()));
  }
  ~Engine() { convolver.release(); }
  Convolver convolver;
};

// Runs a stereo signal through the engine in calls of the given frame
// counts (repeated), returning both outputs. With `mono` only the first
// input is given and the second output pointer is `second`.
std::vector<std::vector<float>> run(Convolver& c, const std::vector<float>& left, const std::vector<float>& right,
                                    const std::vector<int32_t>& pattern) {
  const size_t n = left.size();
  std::vector<std::vector<float>> out(2, std::vector<float>(n, -7.0f));
  size_t done = 0;
  for (size_t i = 0; done < n; ++i) {
    const int32_t frames = int32_t(std::min<size_t>(size_t(pattern[i % pattern.size()]), n - done));
    const float* in[2] = {left.data() + done, right.data() + done};
    float* o[2] = {out[0].data() + done, out[1].data() + done};
    c.process(in, o, frames);
    c.advanceBypassFade();
    done += size_t(frames);
  }
  return out;
}

std::vector<float> convolveDouble(const std::vector<float>& x, const std::vector<float>& h, size_t from, size_t to) {
  std::vector<float> y;
  for (size_t n = from; n < to; ++n) {
    double sum = 0.0;
    const size_t taps = std::min(h.size(), n + 1);
    for (size_t k = 0; k < taps; ++k) sum += double(h[k]) * double(x[n - k]);
    y.push_back(float(sum));
  }
  return y;
}

int64_t segmentStart(const PartitionScheme& s, int32_t j) {
  int64_t tap = VL::DSP::kConvolutionHeadLength;
  for (int32_t i = 0; i < j; ++i) tap += int64_t(s.segments[i].partitionSize) * s.segments[i].partitionCount;
  return tap;
}

}  // namespace

// --- partition schemes -------------------------------------------------------

TEST(PartitionSchemes, RowsAreConsistentAndAscending) {
  const auto& table = VL::DSP::partitionSchemes();
  int64_t previous = 0;
  for (size_t r = 0; r < table.size(); ++r) {
    const PartitionScheme& s = table[r];
    SCOPED_TRACE("row " + std::to_string(r));
    ASSERT_GE(s.segmentCount, 1);
    ASSERT_LE(s.segmentCount, 7);
    EXPECT_EQ(s.segments[0].partitionSize, 64);
    int64_t total = 128;
    for (int32_t j = 0; j < 7; ++j) {
      const auto& seg = s.segments[j];
      if (j >= s.segmentCount) {
        EXPECT_EQ(seg.partitionSize, 0);
        EXPECT_EQ(seg.partitionCount, 0);
        continue;
      }
      // Every segment begins at a tap of at least 2B, and has at least
      // three older partitions to spread its accumulation over.
      EXPECT_GE(segmentStart(s, j), 2 * int64_t(seg.partitionSize));
      EXPECT_GE(seg.partitionCount, 4);
      if (j > 0) {
        EXPECT_GT(seg.partitionSize, s.segments[j - 1].partitionSize);
      }
      total += int64_t(seg.partitionSize) * seg.partitionCount;
    }
    EXPECT_EQ(s.total, total);
    EXPECT_GT(s.total, previous);
    previous = s.total;
  }
  EXPECT_EQ(table.back().total, VL::DSP::kMaxImpulseLength);
}

// The first and last row of every group: its fixed segments, the size of
// its last one and the range of that segment's counts.
TEST(PartitionSchemes, GroupBoundaries) {
  struct Case {
    int32_t row;
    int32_t total;
    int32_t segments;
    int32_t lastSize, lastCount;
  };
  const Case cases[] = {
      {0, 384, 1, 64, 4},
      {24, 1920, 1, 64, 28},
      {25, 2048, 2, 256, 5},
      {44, 6912, 2, 256, 24},
      {45, 7168, 2, 512, 11},
      {55, 12288, 2, 512, 21},
      {56, 14336, 3, 1024, 11},
      {68, 27648, 3, 1024, 24},
      {69, 28672, 3, 2048, 11},
      {84, 61440, 3, 2048, 27},
      {85, 65536, 3, 4096, 13},
      {95, 110592, 3, 4096, 24},
      {96, 114688, 4, 8192, 11},
      {111, 245760, 4, 8192, 27},
      {112, 262144, 4, 16384, 13},
      {136, 688128, 4, 16384, 39},
      {137, 720896, 5, 65536, 8},
      {157, 2162688, 5, 65536, 30},
      {158, 2228224, 5, 131072, 14},
      {185, 5898240, 5, 131072, 42},
      {186, 6029312, 6, 262144, 19},
      {236, 19136512, 6, 262144, 69},
      {237, 19922944, 7, 1048576, 11},
      {282, 67108864, 7, 1048576, 56},
  };
  const auto& table = VL::DSP::partitionSchemes();
  for (const Case& c : cases) {
    const PartitionScheme& s = table[size_t(c.row)];
    EXPECT_EQ(s.total, c.total) << c.row;
    EXPECT_EQ(s.segmentCount, c.segments) << c.row;
    EXPECT_EQ(s.segments[c.segments - 1].partitionSize, c.lastSize) << c.row;
    EXPECT_EQ(s.segments[c.segments - 1].partitionCount, c.lastCount) << c.row;
  }
  // Counts left out: 18 in the 1024 group, 18 and 35 in the 16384 group, 10
  // and 18 in the 65536 group.
  for (const PartitionScheme& s : table) {
    const auto& last = s.segments[s.segmentCount - 1];
    if (last.partitionSize >= 1024 && last.partitionSize <= 131072) {
      EXPECT_NE(last.partitionCount, 18);
    }
    if (last.partitionSize == 16384) {
      EXPECT_NE(last.partitionCount, 35);
    }
    if (last.partitionSize == 65536) {
      EXPECT_NE(last.partitionCount, 10);
    }
  }
  const PartitionScheme& longest = table.back();
  const int32_t sizes[7] = {64, 256, 1024, 8192, 65536, 262144, 1048576};
  const int32_t counts[7] = {10, 9, 21, 21, 13, 28, 56};
  for (int j = 0; j < 7; ++j) {
    EXPECT_EQ(longest.segments[j].partitionSize, sizes[j]);
    EXPECT_EQ(longest.segments[j].partitionCount, counts[j]);
  }
}

TEST(PartitionSchemes, LengthChoosesTheFirstRowThatHoldsIt) {
  const std::pair<int64_t, int32_t> cases[] = {
      {-5, 0},    {0, 0},     {1, 0},        {384, 0},      {385, 1},        {1920, 24},      {1921, 25},
      {2048, 25}, {2049, 26}, {176400, 103}, {352800, 117}, {67108864, 282}, {67108865, 282}, {int64_t(1) << 40, 282},
  };
  for (const auto& [length, row] : cases) EXPECT_EQ(VL::DSP::choosePartitionScheme(length), row) << length;
}

// --- the engine ----------------------------------------------------------------

// An empty impulse, a one-sample impulse of 0 and an engine whose impulse
// was never set give silence; a one-sample 1 gives the input back.
TEST(Convolver, TrivialImpulses) {
  const std::vector<float> x = noise(3000, 1);
  const std::vector<float> zero(x.size(), 0.0f);
  for (const std::vector<float>& impulse : {std::vector<float>{}, std::vector<float>{0.0f}}) {
    Engine e({impulse});
    EXPECT_EQ(e.convolver.schemeRow(), 0);
    const auto out = run(e.convolver, x, x, {128});
    EXPECT_EQ(out[0], zero);
  }
  {
    Convolver fresh;
    fresh.initialize();
    fresh.prepare(88200.0f, 128, 1);
    EXPECT_FALSE(fresh.hasImpulse());
    EXPECT_EQ(run(fresh, x, x, {128})[0], zero);
    fresh.release();
  }
  Engine e(std::vector<std::vector<float>>{{1.0f}});
  const auto out = run(e.convolver, x, x, {128});
  for (size_t n = 0; n < x.size(); ++n) EXPECT_NEAR(out[0][n], x[n], 1.2e-7f) << n;
}

// A single 1 at tap d delays the input by d samples: bit for bit where only
// the head's four-lane filter takes part (d = 2 … 127), within rounding at
// the two boundary taps and in the segments, across every segment
// boundary of the chosen row and one sample either side of it.
TEST(Convolver, UnitTapIsAPureDelay) {
  struct Case {
    int64_t length;  // selects the row
    std::vector<int64_t> delays;
  };
  const Case cases[] = {
      {384, {0, 1, 2, 3, 64, 100, 126, 127, 128, 129, 191, 192, 383}},
      // 64 × 10, 256 × 9, 1024 × 21, 8192 × 22
      {200000, {127, 128, 767, 768, 769, 3071, 3072, 24575, 24576, 24577, 32768, 199999}},
  };
  for (const Case& c : cases) {
    for (int64_t d : c.delays) {
      SCOPED_TRACE("length " + std::to_string(c.length) + ", delay " + std::to_string(d));
      std::vector<float> impulse(size_t(c.length), 0.0f);
      impulse[size_t(d)] = 1.0f;
      Engine e({impulse});
      const std::vector<float> x = noise(size_t(d) + 1500, unsigned(d + 3));
      const auto out = run(e.convolver, x, x, {128});
      for (size_t n = 0; n < x.size(); ++n) {
        const float expected = n >= size_t(d) ? x[n - size_t(d)] : 0.0f;
        if (d >= 2 && d < 128) {
          ASSERT_EQ(out[0][n], expected) << n;
        } else {
          ASSERT_NEAR(out[0][n], expected, 2e-6f) << n;
        }
      }
    }
  }
}

// A random impulse of 100,000 taps against double-precision direct
// convolution: every output within 1e-5 of the reference's peak.
TEST(Convolver, LongRandomImpulseMatchesDirectConvolution) {
  const std::vector<float> h = noise(100000, 21, 0.05f);
  const std::vector<float> x = noise(103000, 22);
  Engine e({h});
  const auto out = run(e.convolver, x, x, {128});
  std::vector<size_t> at;
  for (size_t n = 0; n < 1024; ++n) at.push_back(n);
  for (size_t n = 1024; n < 100000; n += 97) at.push_back(n);
  for (size_t n = 100000; n < 103000; ++n) at.push_back(n);
  double peak = 0.0, worst = 0.0;
  std::vector<double> ref;
  for (size_t n : at) {
    ref.push_back(double(convolveDouble(x, h, n, n + 1)[0]));
    peak = std::max(peak, std::abs(ref.back()));
  }
  for (size_t i = 0; i < at.size(); ++i) worst = std::max(worst, std::abs(double(out[0][at[i]]) - ref[i]));
  EXPECT_LE(worst, 1e-5 * peak) << "peak " << peak;
}

// Any way of cutting the stream into calls gives the same bits as calls of
// 128 frames, in stereo and in mono; one frame per call included (the head
// filter then takes its samples one at a time, otherwise two at a time).
TEST(Convolver, FrameCountsDoNotChangeTheOutput) {
  const std::vector<float> left = noise(40000, 31), right = noise(40000, 32);
  const std::vector<int32_t> cuts[] = {{0, 1, 37, 64, 100, 128, 300}, {1}, {3, 2}};
  for (size_t channels : {size_t(1), size_t(2)}) {
    std::vector<std::vector<float>> impulse = {noise(30000, 33, 0.05f), noise(30000, 34, 0.05f)};
    impulse.resize(channels);
    Engine a(impulse);
    const auto reference = run(a.convolver, left, right, {128});
    for (const auto& pattern : cuts) {
      Engine b(impulse);
      const auto cut = run(b.convolver, left, right, pattern);
      EXPECT_EQ(0, std::memcmp(reference[0].data(), cut[0].data(), sizeof(float) * left.size()))
          << channels << " channels, cut " << pattern.size();
      EXPECT_EQ(0, std::memcmp(reference[1].data(), cut[1].data(), sizeof(float) * left.size()))
          << channels << " channels, cut " << pattern.size();
    }
  }
}

// A stereo impulse convolves each channel with its own impulse, exactly as
// a mono engine would, with nothing crossing over; a mono impulse copies
// its result to the second output, or leaves it alone when it is null.
TEST(Convolver, ChannelsStayApart) {
  const std::vector<float> hl = noise(5000, 41, 0.05f), hr = noise(5000, 42, 0.05f);
  const std::vector<float> x = noise(9000, 43), silence(x.size(), 0.0f);

  Engine stereo({hl, hr}), monoLeft({hl}), monoRight({hr});
  const auto both = run(stereo.convolver, x, silence, {128});
  EXPECT_EQ(both[0], run(monoLeft.convolver, x, silence, {128})[0]);
  EXPECT_EQ(both[1], silence);
  stereo.convolver.onReset();
  const auto other = run(stereo.convolver, silence, x, {128});
  EXPECT_EQ(other[0], silence);
  EXPECT_EQ(other[1], run(monoRight.convolver, x, silence, {128})[0]);

  Engine mono({hl});
  const auto copied = run(mono.convolver, x, silence, {128});
  EXPECT_EQ(copied[0], copied[1]);
  mono.convolver.onReset();
  std::vector<float> out(x.size(), -7.0f);
  for (size_t done = 0; done < x.size(); done += 128) {
    const float* in[2] = {x.data() + done, nullptr};
    float* o[2] = {out.data() + done, nullptr};
    mono.convolver.process(in, o, int32_t(std::min<size_t>(128, x.size() - done)));
  }
  EXPECT_EQ(out, copied[0]);
}

// Output written over the input is the same as output written elsewhere.
TEST(Convolver, InPlaceProcessing) {
  const std::vector<float> hl = noise(3000, 51, 0.05f), hr = noise(3000, 52, 0.05f);
  const std::vector<float> left = noise(7000, 53), right = noise(7000, 54);
  Engine a({hl, hr}), b({hl, hr});
  const auto reference = run(a.convolver, left, right, {100});
  std::vector<float> l = left, r = right;
  for (size_t done = 0; done < l.size(); done += 100) {
    float* io[2] = {l.data() + done, r.data() + done};
    b.convolver.process(io, io, int32_t(std::min<size_t>(100, l.size() - done)));
  }
  EXPECT_EQ(l, reference[0]);
  EXPECT_EQ(r, reference[1]);
}

// After reset the engine repeats its first run bit for bit, whenever the
// reset comes (in the middle of the longest partitions' cycles, after loud
// input) and however the calls after it are cut.
TEST(Convolver, ResetRepeatsTheFirstRun) {
  const struct {
    int64_t length;  // rows of one to five segments
    size_t channels;
    size_t before;  // frames played before the reset
  } cases[] = {{300, 1, 1000}, {12000, 1, 7777}, {44100, 2, 70001}, {200000, 1, 150003}, {300000, 2, 333333}};
  for (const auto& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length) + ", " + std::to_string(c.channels) + " channels");
    std::vector<std::vector<float>> impulse = {noise(size_t(c.length), 62, 0.05f), noise(size_t(c.length), 63, 0.05f)};
    impulse.resize(c.channels);
    const size_t frames = size_t(c.length) + 70000;
    const std::vector<float> left = noise(frames, 61), right = noise(frames, 64);
    Engine e(impulse);
    const auto first = run(e.convolver, left, right, {128});
    const std::vector<float> loud = noise(c.before, 65, 4.0f);
    run(e.convolver, loud, loud, {100});
    e.convolver.onReset();
    const auto again = run(e.convolver, left, right, {128, 37, 64, 1, 500});
    for (size_t ch = 0; ch < c.channels; ++ch)
      EXPECT_EQ(0, std::memcmp(first[ch].data(), again[ch].data(), sizeof(float) * frames)) << "channel " << ch;
  }
}

// A reset clears nothing of the working block but the head filter's sums:
// an engine restarted on the audio thread never pays for clearing the rings
// and delay lines of a long impulse (megabytes) in one call.
TEST(Convolver, ResetLeavesTheRingsForTheEngineToClearAsItRuns) {
  const std::vector<float> x = noise(400000, 66);
  Engine e({noise(352800, 67, 0.01f), noise(352800, 68, 0.01f)});
  run(e.convolver, x, x, {128});
  const auto* block = static_cast<const uint8_t*>(e.convolver.workingBlock());
  const size_t bytes = e.convolver.workingBlockBytes();
  ASSERT_GT(bytes, size_t(8) << 20);
  const std::vector<uint8_t> before(block, block + bytes);
  e.convolver.onReset();
  size_t changed = 0;
  for (size_t i = 0; i < bytes; ++i) changed += block[i] != before[i] ? 1 : 0;
  EXPECT_LE(changed, size_t(4096)) << "of " << bytes << " bytes";
}

// A new impulse of a length with the same row keeps the working block and,
// after a reset, plays the new impulse; a change of row or of the channel
// count makes a new block, which starts cleared.
TEST(Convolver, WorkingBlockIsKeptForTheSameLayout) {
  const std::vector<float> x = noise(6000, 71);
  std::vector<float> first(1000, 0.0f), second(980, 0.0f);
  first[300] = 1.0f;
  second[500] = 0.5f;
  Engine e({first});
  const int32_t row = e.convolver.schemeRow();
  const void* block = e.convolver.workingBlock();
  ASSERT_NE(block, nullptr);
  run(e.convolver, x, x, {128});

  ASSERT_TRUE(e.set({second}));
  EXPECT_EQ(e.convolver.schemeRow(), row);
  EXPECT_EQ(e.convolver.workingBlock(), block);
  e.convolver.onReset();
  auto out = run(e.convolver, x, x, {128});
  for (size_t n = 0; n < x.size(); ++n) ASSERT_NEAR(out[0][n], n >= 500 ? 0.5f * x[n - 500] : 0.0f, 1e-6f) << n;

  ASSERT_TRUE(e.set({second, second}));
  EXPECT_EQ(e.convolver.layoutChannels(), 2);
  EXPECT_NE(e.convolver.workingBlockBytes(), 0u);
  out = run(e.convolver, x, x, {128});  // no reset needed: a new block starts cleared
  for (size_t n = 0; n < x.size(); ++n) ASSERT_NEAR(out[1][n], n >= 500 ? 0.5f * x[n - 500] : 0.0f, 1e-6f) << n;
}

namespace {

// An engine whose working block cannot be had.
class StarvedConvolver : public Convolver {
 public:
  int calls = 0;
  bool starve = true;

 protected:
  void* allocateBlock(std::size_t bytes) noexcept override {
    ++calls;
    return starve ? nullptr : Convolver::allocateBlock(bytes);
  }
};

}  // namespace

// A failed allocation is reported and changes nothing: an engine that had
// no impulse stays silent, one that played an impulse goes on playing it.
TEST(Convolver, FailedAllocationKeepsTheOldImpulse) {
  const std::vector<float> x = noise(4000, 81);
  std::vector<float> old(400, 0.0f), bigger(50000, 0.0f);
  old[10] = 1.0f;
  bigger[20] = 1.0f;
  const float* oldChannels[1] = {old.data()};
  const float* biggerChannels[2] = {bigger.data(), bigger.data()};

  StarvedConvolver e;
  e.initialize();
  e.prepare(88200.0f, 128, 1);
  EXPECT_FALSE(e.setImpulseResponse(oldChannels, 1, int64_t(old.size())));
  EXPECT_FALSE(e.hasImpulse());
  const std::vector<float> silence(x.size(), 0.0f);
  EXPECT_EQ(run(e, x, x, {128})[0], silence);

  e.starve = false;
  ASSERT_TRUE(e.setImpulseResponse(oldChannels, 1, int64_t(old.size())));
  const void* block = e.workingBlock();
  e.starve = true;
  EXPECT_FALSE(e.setImpulseResponse(biggerChannels, 2, int64_t(bigger.size())));
  EXPECT_EQ(e.workingBlock(), block);
  EXPECT_EQ(e.layoutChannels(), 1);
  const auto out = run(e, x, x, {128});
  for (size_t n = 0; n < x.size(); ++n) ASSERT_NEAR(out[0][n], n >= 10 ? x[n - 10] : 0.0f, 1e-6f) << n;
  e.release();
}

// Bad arguments and impulses whose working block would pass the limit are
// refused before any memory is asked for.
TEST(Convolver, RefusesWhatItCannotHold) {
  StarvedConvolver e;
  e.initialize();
  std::vector<float> h(16, 0.5f);
  const float* one[1] = {h.data()};
  const float* two[2] = {h.data(), h.data()};
  const float* missing[2] = {h.data(), nullptr};
  EXPECT_FALSE(e.setImpulseResponse(nullptr, 1, 16));
  EXPECT_FALSE(e.setImpulseResponse(one, 0, 16));
  EXPECT_FALSE(e.setImpulseResponse(two, 3, 16));
  EXPECT_FALSE(e.setImpulseResponse(one, 1, -1));
  EXPECT_FALSE(e.setImpulseResponse(missing, 2, 16));
  EXPECT_EQ(e.calls, 0);
  // The longest row in stereo needs well over two gigabytes.
  EXPECT_FALSE(e.setImpulseResponse(two, 2, VL::DSP::kMaxImpulseLength));
  EXPECT_EQ(e.calls, 0);
  EXPECT_FALSE(e.hasImpulse());
  e.release();
}

// The rows with seven segments: the last segment's results are due more
// than 4B samples after they are made, so its output ring is longer. A tap
// at the first sample of the seventh segment still arrives at its time.
TEST(Convolver, SevenSegmentRowsKeepTheirLateOutputs) {
  const int64_t length = 19922944;  // row 237
  const int64_t d = 8388608;        // first tap of the seventh segment
  std::vector<float> impulse(size_t(length), 0.0f);
  impulse[size_t(d)] = 1.0f;
  Engine e({impulse});
  ASSERT_TRUE(e.convolver.hasImpulse());
  EXPECT_EQ(e.convolver.schemeRow(), 237);
  impulse = {};
  std::vector<float> in(4096, 0.0f), out(4096, 0.0f);
  in[0] = 1.0f;
  const float* ip[2] = {in.data(), nullptr};
  float* op[2] = {out.data(), nullptr};
  int64_t at = 0;
  float found = 0.0f, stray = 0.0f;
  while (at < d + 4096) {
    e.convolver.process(ip, op, 4096);
    for (int64_t i = 0; i < 4096; ++i) {
      if (at + i == d)
        found = out[size_t(i)];
      else
        stray = std::max(stray, std::abs(out[size_t(i)]));
    }
    in[0] = 0.0f;
    at += 4096;
  }
  EXPECT_NEAR(found, 1.0f, 1e-5f);
  EXPECT_LT(stray, 1e-5f);
}

// process and the per-block fade step never touch the heap.
TEST(Convolver, ProcessingNeverAllocates) {
  const std::vector<float> x = noise(60000, 91);
  Engine e({noise(200000, 92, 0.01f), noise(200000, 93, 0.01f)});
  std::vector<float> l(512), r(512);
  ampora::test::AllocationCounter::arm();
  if (ampora::test::HeapCounter::available()) ampora::test::HeapCounter::arm();
  for (size_t done = 0; done + 512 <= x.size(); done += 512) {
    const float* in[2] = {x.data() + done, x.data() + done};
    float* out[2] = {l.data(), r.data()};
    e.convolver.process(in, out, 512);
    e.convolver.advanceBypassFade();
  }
  ampora::test::HeapCounter::disarm();
  ampora::test::AllocationCounter::disarm();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);
  if (ampora::test::HeapCounter::available()) {
    EXPECT_EQ(ampora::test::HeapCounter::calls(), 0u);
  }
}

// The engine is an effect: it asks for no host time, starts Off, and a
// fade-out ends Off through its own fade step.
TEST(Convolver, Lifecycle) {
  Convolver c;
  EXPECT_EQ(c.timeInfoNeeds(), 0);
  EXPECT_TRUE(c.initialize());
  EXPECT_EQ(c.state(), EffectBase::Off);
  c.prepare(88200.0f, 128, 1);
  EXPECT_EQ(c.gainRamp().rampBlocks, 14);  // 20 ms of 128-frame blocks
  c.activate(false);
  EXPECT_EQ(c.state(), EffectBase::Active);
  c.deactivate(true);
  EXPECT_EQ(c.state(), EffectBase::FadingOut);
  int blocks = 0;
  while (c.state() == EffectBase::FadingOut && blocks < 100) {
    c.advanceBypassFade();
    ++blocks;
  }
  EXPECT_EQ(c.state(), EffectBase::Off);
  EXPECT_LE(blocks, 15);
  c.release();
  EXPECT_FALSE(c.hasImpulse());
}

// Loader threads of several engines set up at the same time (the transform
// plans are made under one lock) and every engine plays its own impulse.
TEST(Convolver, EnginesSetUpOnSeveralThreadsAtOnce) {
  const int64_t lengths[4] = {50000, 120000, 260000, 90000};
  std::vector<float> impulses[4];
  Convolver engines[4];
  bool results[4] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    impulses[i].assign(size_t(lengths[i]), 0.0f);
    impulses[i][size_t(lengths[i] - 1)] = 1.0f;
    threads.emplace_back([&, i] {
      engines[i].initialize();
      const float* h[1] = {impulses[i].data()};
      results[i] = engines[i].setImpulseResponse(h, 1, lengths[i]);
      engines[i].prepare(88200.0f, 128, 1);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(results[i]) << i;
    const std::vector<float> x = noise(size_t(lengths[i]) + 300, unsigned(i));
    const auto out = run(engines[i], x, x, {512});
    const size_t d = size_t(lengths[i] - 1);
    for (size_t n = d; n < x.size(); ++n) ASSERT_NEAR(out[0][n], x[n - d], 2e-6f) << i << " " << n;
    engines[i].release();
  }
}
