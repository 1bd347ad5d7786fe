#include "dsp/base/exp2_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using VL::DSP::exp2Lookup;
using VL::DSP::exp2Table;
using VL::DSP::Exp2Table;

namespace {

TEST(Exp2TableTest, EntriesArePowersOfTwoWithSlopesToTheNext) {
  const Exp2Table& table = exp2Table();
  EXPECT_EQ(table.entries[0].value, 9.5367431640625e-7f);
  EXPECT_EQ(table.entries[1200].value, 1.0f);
  EXPECT_EQ(table.entries[2400].value, 1048576.0f);
  EXPECT_EQ(table.entries[2400].slope, 0.0f);
  for (int i = 1; i <= Exp2Table::kLastIndex; ++i)
    ASSERT_EQ(table.entries[i].value, float(std::exp2(double(i) * (1.0 / 60.0) - 20.0))) << i;
  for (int i = 0; i < Exp2Table::kLastIndex; ++i)
    ASSERT_EQ(table.entries[i].slope, table.entries[i + 1].value - table.entries[i].value) << i;
}

TEST(Exp2TableTest, LookupsAtTheEdgesAndBetweenEntries) {
  const Exp2Table& table = exp2Table();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x;
    float expected;
  } cases[] = {
      {0.0f, 9.5367431640625e-7f},
      {1200.0f, 1.0f},
      {2400.0f, 1048576.0f},
      {5000.0f, 1048576.0f},
      {40000.0f, 1048576.0f},
      {-1.0f, 0.0f},
      {-1000.0f, 0.0f},
      {-40000.0f, 0.0f},
      {nan, 0.0f},
      // Beyond any 16-bit index: defined results, no undefined conversion.
      {std::numeric_limits<float>::infinity(), 1048576.0f},
      {-std::numeric_limits<float>::infinity(), 0.0f},
      {1e30f, 1048576.0f},
      {-1e30f, 0.0f},
      {32768.0f, 1048576.0f},
      {-32769.0f, 0.0f},
      // Between -1 and 0 the index truncates to 0 and extrapolates.
      {-0.5f, table.entries[0].value - 0.5f * table.entries[0].slope},
      {2399.5f, table.entries[2399].value + 0.5f * table.entries[2399].slope},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(exp2Lookup(c.x), c.expected);
  }
}

TEST(Exp2TableTest, NoteAndDecibelIndexesGiveFrequenciesAndGains) {
  // Linear interpolation of 2^(x/60) errs by at most about 2e-5 relative.
  struct Case {
    float index;
    double expected;
  } cases[] = {
      {VL::DSP::noteIndex(69.0f), 440.0},
      {VL::DSP::noteIndex(57.0f), 220.0},
      {VL::DSP::noteIndex(60.0f), 261.6255653},
      {VL::DSP::decibelIndex(0.0f), 1.0},
      {VL::DSP::decibelIndex(6.0f), 1.9952623},
      {VL::DSP::decibelIndex(-30.0f), 0.0316227766},
      {VL::DSP::decibelIndex(-120.0f), 1e-6},
      {VL::DSP::decibelIndex(120.0f), 1e6},
      {499.9804f * 0.5f + 819.609f, std::pow(2.0, (499.9804 * 0.5 + 819.609) / 60.0 - 20.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_NEAR(exp2Lookup(c.index), c.expected, 2e-5 * c.expected);
  }
}

}  // namespace
