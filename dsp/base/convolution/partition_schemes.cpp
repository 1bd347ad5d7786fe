#include "dsp/base/convolution/partition_schemes.h"

#include <algorithm>

namespace VL::DSP {

namespace {

// The table by groups of rows that share every segment but the last; within
// a group the last segment's count runs through its range, ascending, less
// the counts listed as skipped.
struct Group {
  int32_t fixedCount;
  PartitionScheme::Segment fixed[6];
  int32_t lastSize;
  int32_t firstCount, lastCount;
  int32_t skip[2];  // 0 = none
};

constexpr Group kGroups[] = {
    {0, {}, 64, 4, 28, {0, 0}},
    {1, {{64, 10}}, 256, 5, 24, {0, 0}},
    {1, {{64, 22}}, 512, 11, 21, {0, 0}},
    {2, {{64, 10}, {256, 9}}, 1024, 11, 24, {18, 0}},
    {2, {{64, 10}, {256, 21}}, 2048, 11, 27, {18, 0}},
    {2, {{64, 22}, {512, 21}}, 4096, 13, 24, {18, 0}},
    {3, {{64, 10}, {256, 9}, {1024, 21}}, 8192, 11, 27, {18, 0}},
    {3, {{64, 10}, {256, 21}, {2048, 21}}, 16384, 13, 39, {18, 35}},
    {4, {{64, 10}, {256, 9}, {1024, 21}, {8192, 21}}, 65536, 8, 30, {10, 18}},
    {4, {{64, 10}, {256, 21}, {2048, 21}, {16384, 21}}, 131072, 14, 42, {18, 0}},
    {5, {{64, 10}, {256, 9}, {1024, 21}, {8192, 21}, {65536, 13}}, 262144, 19, 69, {0, 0}},
    {6, {{64, 10}, {256, 9}, {1024, 21}, {8192, 21}, {65536, 13}, {262144, 28}}, 1048576, 11, 56, {0, 0}},
};

std::array<PartitionScheme, kPartitionSchemeCount> buildTable() noexcept {
  std::array<PartitionScheme, kPartitionSchemeCount> table{};
  int32_t row = 0;
  for (const Group& g : kGroups) {
    for (int32_t count = g.firstCount; count <= g.lastCount; ++count) {
      if (count == g.skip[0] || count == g.skip[1]) continue;
      if (row >= kPartitionSchemeCount) return table;
      PartitionScheme& s = table[size_t(row++)];
      int64_t total = kConvolutionHeadLength;
      for (int32_t i = 0; i < g.fixedCount; ++i) {
        s.segments[i] = g.fixed[i];
        total += int64_t(g.fixed[i].partitionSize) * g.fixed[i].partitionCount;
      }
      s.segments[g.fixedCount] = {g.lastSize, count};
      total += int64_t(g.lastSize) * count;
      s.segmentCount = g.fixedCount + 1;
      s.total = int32_t(total);
    }
  }
  return table;
}

}  // namespace

const std::array<PartitionScheme, kPartitionSchemeCount>& partitionSchemes() noexcept {
  static const std::array<PartitionScheme, kPartitionSchemeCount> table = buildTable();
  return table;
}

int32_t choosePartitionScheme(int64_t length) noexcept {
  length = std::clamp(length, int64_t(0), kMaxImpulseLength);
  const auto& table = partitionSchemes();
  const auto it = std::lower_bound(table.begin(), table.end(), length,
                                   [](const PartitionScheme& s, int64_t l) { return s.total < l; });
  return it == table.end() ? kPartitionSchemeCount - 1 : int32_t(it - table.begin());
}

}  // namespace VL::DSP
