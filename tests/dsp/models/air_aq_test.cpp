#include "dsp/models/convolution/air_aq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/base/exp2_table.h"

using VL::DSP::Air_AQ;
using VL::DSP::AirRoomLines;
using VL::DSP::EffectBase;

namespace {

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

std::vector<float> noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

class AirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    room.setLineStorage(&lines);
    ASSERT_TRUE(room.initialize());
    room.prepare(kRate, kBlock, 1);
  }
  void TearDown() override { room.release(); }
  // Blocks of the two signals through the room (step, then the loop).
  void run(std::vector<float>& left, std::vector<float>& right) {
    for (size_t done = 0; done < left.size(); done += kBlock) {
      const int32_t n = int32_t(std::min<size_t>(kBlock, left.size() - done));
      room.advanceBlock();
      room.processBlock(left.data() + done, right.data() + done, n);
    }
  }
  AirRoomLines lines;
  Air_AQ room;
};

}  // namespace

TEST(AirSettings, TapsAndLineLengthFollowTheRate) {
  Air_AQ::Settings s;
  ASSERT_TRUE(Air_AQ::settingsFor(88200.0f, s));
  EXPECT_EQ(s.length, 4096);
  const int32_t left[4] = {1323, 1811, 2479, 3393};
  const int32_t right[4] = {1547, 2118, 2900, 3970};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s.taps[k], left[k]) << k;
    EXPECT_EQ(s.taps[4 + k], right[k]) << k;
  }
  // The filters at the note table's middle C and the C# two octaves above.
  EXPECT_NEAR(s.highPass, 6.283f * 261.63f / 88200.0f, 1e-5f);
  EXPECT_NEAR(s.lowPass, 6.283f * 1108.73f / 88200.0f, 1e-5f);

  const struct {
    float rate;
    int32_t length;
  } lengths[] = {{44100.0f, 2048}, {96000.0f, 8192}, {176400.0f, 8192}, {192000.0f, 16384}};
  for (const auto& c : lengths) {
    ASSERT_TRUE(Air_AQ::settingsFor(c.rate, s)) << c.rate;
    EXPECT_EQ(s.length, c.length) << c.rate;
    // The longest tap (15 ms x 1.17^7) fits the line.
    EXPECT_LT(s.taps[7], s.length) << c.rate;
  }
  for (float bad :
       {0.0f, -88200.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e9f})
    EXPECT_FALSE(Air_AQ::settingsFor(bad, s)) << bad;
}

// The kernel against a plain per-sample reference in double precision.
TEST_F(AirTest, TheRoomMatchesAPerSampleReference) {
  room.activate(false);
  Air_AQ::Settings s;
  ASSERT_TRUE(Air_AQ::settingsFor(kRate, s));
  std::vector<float> left = noise(20000, 1), right = noise(20000, 2);
  std::vector<float> inLeft = left, inRight = right;
  run(left, right);

  const double w[4] = {1.0, -0.73051363, 0.53365016, -0.38983873};
  const int32_t n = s.length, mask = n - 1;
  std::vector<double> lineL(size_t(n), 0.0), lineR(size_t(n), 0.0);
  double hpL = 0, hpR = 0, lpL = 0, lpR = 0;
  int32_t pos = 0;
  const double level = 0.5 * 0.7;
  for (size_t i = 0; i < inLeft.size(); ++i) {
    double sl = 0, sr = 0;
    for (int k = 0; k < 4; ++k) {
      sl += w[k] * lineL[size_t((pos + s.taps[k]) & mask)];
      sr += w[k] * lineR[size_t((pos + s.taps[4 + k]) & mask)];
    }
    pos = (pos - 1) & mask;
    const double xl = inLeft[i] + 0.16 * (sl + sr) - hpL;
    hpL += double(s.highPass) * xl;
    lpL += double(s.lowPass) * (xl - lpL);
    const double xr = inRight[i] + 0.16 * (sl + sr) - hpR;
    hpR += double(s.highPass) * xr;
    lpR += double(s.lowPass) * (xr - lpR);
    lineL[size_t(pos)] = lpL;
    lineR[size_t(pos)] = lpR;
    ASSERT_NEAR(left[i], inLeft[i] + level * sl, 1e-5) << i;
    ASSERT_NEAR(right[i], inRight[i] + level * sr, 1e-5) << i;
  }
}

TEST_F(AirTest, WithAirAtZeroAndTheRampAtRestTheInputPassesAndTheLinesKeepTheirContents) {
  room.activate(false);
  std::vector<float> left = noise(8192, 3), right = noise(8192, 4);
  run(left, right);
  room.setAir(0.0f);
  // The level ramps down over one ramp; then the room is skipped.
  std::vector<float> l = noise(14 * kBlock, 5), r = noise(14 * kBlock, 6);
  run(l, r);
  room.advanceBlock();
  ASSERT_FALSE(room.levelRamp().ramping);
  const std::vector<float> keptLeft(lines.left.data(), lines.left.data() + room.lineLength());
  const std::vector<float> keptRight(lines.right.data(), lines.right.data() + room.lineLength());
  const VL::DSP::AirRoomState state = room.roomState();

  std::vector<float> inLeft = noise(4096, 7), inRight = noise(4096, 8);
  std::vector<float> outLeft = inLeft, outRight = inRight;
  run(outLeft, outRight);
  EXPECT_EQ(std::memcmp(outLeft.data(), inLeft.data(), inLeft.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(outRight.data(), inRight.data(), inRight.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(lines.left.data(), keptLeft.data(), keptLeft.size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(lines.right.data(), keptRight.data(), keptRight.size() * sizeof(float)), 0);
  EXPECT_EQ(room.roomState().write, state.write);
  EXPECT_EQ(room.roomState().lowState[1], state.lowState[1]);

  // Air again: the room goes on from the lines it kept.
  room.setAir(0.5f);
  std::vector<float> quiet(kBlock, 0.0f), quietRight(kBlock, 0.0f);
  room.advanceBlock();
  room.processBlock(quiet.data(), quietRight.data(), kBlock);
  double energy = 0.0;
  for (float x : quiet) energy += std::fabs(x);
  EXPECT_GT(energy, 0.0);
}

TEST_F(AirTest, DeactivatingWithFadeRampsTheRoomOutOverOneRampThenTurnsItOff) {
  room.activate(false);
  EXPECT_NEAR(room.levelRamp().current[0], 0.35f, 1e-7f);
  EXPECT_EQ(room.levelRamp().current[1], 1.0f);
  room.deactivate(true);
  std::vector<float> l = noise(kBlock, 9), r = noise(kBlock, 10);
  int blocks = 0;
  while (room.isProcessing() && blocks < 100) {
    room.advanceBlock();
    room.processBlock(l.data(), r.data(), kBlock);
    ++blocks;
  }
  // 20 ms at 88.2 kHz in 128-frame blocks: 14 blocks of fade, off at the
  // step that lands it.
  EXPECT_EQ(blocks, 15);
  EXPECT_EQ(room.state(), EffectBase::Off);
  EXPECT_EQ(room.levelRamp().current[0], 0.0f);
  EXPECT_EQ(room.levelRamp().current[2], 0.0f);
}

TEST(AirWithoutLines, ARoomWithoutLineStoragePassesItsInput) {
  Air_AQ room;
  ASSERT_TRUE(room.initialize());
  room.prepare(kRate, kBlock, 1);
  room.activate(false);
  std::vector<float> l = noise(kBlock, 11), r = noise(kBlock, 12);
  const std::vector<float> inL = l, inR = r;
  room.advanceBlock();
  room.processBlock(l.data(), r.data(), kBlock);
  EXPECT_EQ(l, inL);
  EXPECT_EQ(r, inR);
  room.release();
}
