#include <gtest/gtest.h>

#include <cmath>

#include "dsp/coefficients/mod_plexi_tone_tables.h"

using namespace VL::DSP;

namespace {

struct TableEntry {
  int table, bass, mid;
  float value;
};

// The measured values: every table's corners and centre, and table 1's
// and table 2's centre row and column (table 2 is the signed one).
// clang-format off
const TableEntry kMeasuredEntries[] = {
  {0, 0, 0, 87.3071f}, {0, 0, 10, 61.7354f}, {0, 10, 0, 25.9565f}, {0, 10, 10, 24.4997f}, {0, 5, 5, 46.2493f},
  {1, 0, 0, 783.991f}, {1, 0, 10, 932.328f}, {1, 10, 0, 277.183f}, {1, 10, 10, 146.832f}, {1, 5, 5, 277.183f},
  {2, 0, 0, 56.544f}, {2, 0, 10, -0.00573993f}, {2, 10, 0, 143.544f}, {2, 10, 10, 0.768072f}, {2, 5, 5, 1.1752f},
  {3, 0, 0, 43.6535f}, {3, 0, 10, 75.5675f}, {3, 10, 0, 19.4454f}, {3, 10, 10, 16.3516f}, {3, 5, 5, 43.6535f},
  {4, 0, 0, 466.164f}, {4, 0, 10, 466.164f}, {4, 10, 0, 146.832f}, {4, 10, 10, 146.832f}, {4, 5, 5, 146.832f},
  {5, 0, 0, -0.800474f}, {5, 0, 10, -0.475193f}, {5, 10, 0, -0.108749f}, {5, 10, 10, -0.139006f}, {5, 5, 5, -0.316088f},
  {6, 0, 0, 718.923f}, {6, 0, 10, 718.923f}, {6, 10, 0, 718.923f}, {6, 10, 10, 538.584f}, {6, 5, 5, 633.131f},
  {7, 0, 0, 0.248313f}, {7, 0, 10, 0.57544f}, {7, 10, 0, 0.1f}, {7, 10, 10, 0.462381f}, {7, 5, 5, 0.371535f},
  {8, 0, 0, 0.25f}, {8, 0, 10, 0.22f}, {8, 10, 0, 0.25f}, {8, 10, 10, 0.21f}, {8, 5, 5, 0.22f},
  {1, 5, 0, 349.228f}, {1, 5, 1, 311.127f}, {1, 5, 2, 311.127f}, {1, 5, 3, 302.27f}, {1, 5, 4, 293.665f},
  {1, 5, 6, 277.183f}, {1, 5, 7, 246.942f}, {1, 5, 8, 246.942f}, {1, 5, 9, 233.082f}, {1, 5, 10, 233.082f},
  {1, 1, 5, 739.989f}, {1, 2, 5, 523.251f}, {1, 3, 5, 391.995f}, {1, 4, 5, 293.665f}, {1, 6, 5, 201.741f},
  {1, 7, 5, 195.998f}, {1, 8, 5, 190.418f}, {1, 9, 5, 190.418f}, {1, 10, 5, 195.998f},
  {2, 5, 0, 115.145f}, {2, 5, 1, 28.8538f}, {2, 5, 2, 4.88844f}, {2, 5, 3, 2.54813f}, {2, 5, 4, 1.69153f},
  {2, 5, 6, 0.862087f}, {2, 5, 7, 0.737801f}, {2, 5, 8, 0.584893f}, {2, 5, 9, 0.531087f}, {2, 5, 10, 0.539927f},
  {2, 0, 5, 0.31069f}, {2, 1, 5, 0.388353f}, {2, 2, 5, 0.650061f}, {2, 3, 5, 0.894524f}, {2, 4, 5, 1.0773f},
  {2, 6, 5, 1.58523f}, {2, 7, 5, 1.61517f}, {2, 8, 5, 1.64545f}, {2, 9, 5, 1.67609f}, {2, 10, 5, 1.64545f},
};
const float kMeasuredZ[] = {0.005309f, 0.021135f, 0.108393f, 0.177828f, 0.231739f, 0.290068f,
                            0.342768f, 0.375837f, 0.412098f, 0.436516f, 0.43401f};
// clang-format on

TEST(ModPlexiToneTables, HoldTheMeasuredValuesExactly) {
  EXPECT_EQ(kModPlexiToneTables[1][5][5], 277.183f);
  for (const TableEntry& e : kMeasuredEntries)
    EXPECT_EQ(kModPlexiToneTables[e.table][e.bass][e.mid], e.value)
        << "table " << e.table << " [" << e.bass << "][" << e.mid << "]";
  for (int k = 0; k < kModPlexiToneSteps; ++k) EXPECT_EQ(kModPlexiToneZ[k], kMeasuredZ[k]) << "Z " << k;
}

// Frequencies, the shape coefficient and the normaliser are positive
// everywhere (a zero normaliser would make the reciprocal lane infinite);
// table 5's branch gain keeps its sign; table 2's gain is signed (one
// measured corner is negative) but never zero. The filled frequencies stay
// well inside the audio band, as the measured ones do.
TEST(ModPlexiToneTables, FilledEntriesAreFiniteWithTheirTablesSign) {
  const bool frequency[kModPlexiToneTableCount] = {true, true, false, true, true, false, true, false, false};
  for (int k = 0; k < kModPlexiToneTableCount; ++k)
    for (int i = 0; i < kModPlexiToneSteps; ++i)
      for (int j = 0; j < kModPlexiToneSteps; ++j) {
        const float v = kModPlexiToneTables[k][i][j];
        SCOPED_TRACE(testing::Message() << "table " << k << " [" << i << "][" << j << "] = " << v);
        ASSERT_TRUE(std::isfinite(v));
        if (k == 5)
          EXPECT_LT(v, 0.0f);
        else if (k == 2)
          EXPECT_NE(v, 0.0f);
        else
          EXPECT_GT(v, 0.0f);
        if (frequency[k]) {
          EXPECT_GE(v, 10.0f);
          EXPECT_LE(v, 2000.0f);
        }
        if (k == 7 || k == 8) {
          EXPECT_LE(v, 1.0f);
        }
      }
}

}  // namespace
