#pragma once

// The partition-scheme table of the convolution engine: 283 rows sorted by
// ascending total length. A row cuts an impulse response into the direct
// head of 128 taps and up to seven segments of equal partitions (partition
// size B, partition count P), each segment beginning where the previous one
// ends: total = 128 + Σ B·P. The first segment always has B = 64; a segment
// with partitions of B samples begins at a tap of at least 2B, which is what
// lets the engine spread its transforms over the B samples after each block.

#include <array>
#include <cstdint>

namespace VL::DSP {

struct PartitionScheme {
  struct Segment {
    int32_t partitionSize;   // B
    int32_t partitionCount;  // P
  };
  int32_t total;         // T, taps covered by the head and the segments
  int32_t segmentCount;  // 1 … 7
  Segment segments[7];   // the first segmentCount are used, the rest are 0
};
static_assert(sizeof(PartitionScheme) == 16 * sizeof(int32_t), "a row is 16 integers");

constexpr int32_t kPartitionSchemeCount = 283;
constexpr int32_t kConvolutionHeadLength = 128;
// The total of the last row: the longest impulse the table covers.
constexpr int64_t kMaxImpulseLength = 67108864;

const std::array<PartitionScheme, kPartitionSchemeCount>& partitionSchemes() noexcept;

// The row for an impulse of `length` taps: the first whose total is at
// least the length, cut to kMaxImpulseLength (a negative length counts as
// 0, which selects row 0).
int32_t choosePartitionScheme(int64_t length) noexcept;

}  // namespace VL::DSP
