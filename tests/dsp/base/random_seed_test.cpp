#include "dsp/base/random_seed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace VL::DSP;

TEST(RandomSeed, ConsecutiveSeedsDifferByTheMultiplier) {
  // Counter values map to seeds by a wrapping 32-bit product; the seeds
  // repeat after 2^30 takings.
  const struct {
    int32_t taking;
    uint32_t seed;
  } table[] = {{0, 0u},           {1, 0x9E353F7Cu}, {2, 0x3C6A7EF8u},
               {-1, 0x61CAC084u}, {0x40000000, 0u}, {0x40000001, 0x9E353F7Cu}};
  for (const auto& row : table) EXPECT_EQ(seedForCounterValue(row.taking), row.seed) << row.taking;

  const int32_t start = randomSeedCounter();
  const uint32_t first = takeRandomSeed();
  const uint32_t second = takeRandomSeed();
  EXPECT_EQ(first, seedForCounterValue(start));
  EXPECT_EQ(static_cast<uint32_t>(second - first), kRandomSeedMultiplier);
  EXPECT_EQ(randomSeedCounter(), static_cast<int32_t>(static_cast<uint32_t>(start) + 2u));
}

TEST(RandomSeed, ThreadsTakingAtOnceGetDistinctSeeds) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 20000;
  std::vector<std::vector<uint32_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&taken, t] {
      taken[t].reserve(kPerThread);
      for (int i = 0; i < kPerThread; ++i) taken[t].push_back(takeRandomSeed());
    });
  for (std::thread& t : threads) t.join();
  std::set<uint32_t> all;
  for (const auto& list : taken) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), size_t(kThreads) * kPerThread);
}

}  // namespace
