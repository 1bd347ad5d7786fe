#pragma once

// The seed source of the program's own pseudo-random generators (the
// reverbs' diffusers, the random generators of the effect cores, list
// shuffling in the user interface): one process-wide counter that receives a
// value from the system's random device while the module loads. Each object
// that seeds a generator takes one seed: the counter is raised by one
// atomically and the value it had before, multiplied by 0x9E353F7C modulo
// 2^32, is the seed. The multiplier is four times an odd number, so the seeds
// of one process repeat only after 2^30 takings, and generators made one
// after the other (or on different threads at once) never share a seed.
//
// Taking a seed never allocates, locks or blocks; any thread may take one.

#include <cstdint>

namespace VL::DSP {

constexpr uint32_t kRandomSeedMultiplier = 0x9E353F7Cu;

// The seed that the counter value `taking` gives (32-bit wrap-around).
constexpr uint32_t seedForCounterValue(int32_t taking) { return static_cast<uint32_t>(taking) * kRandomSeedMultiplier; }

// Takes the next seed.
uint32_t takeRandomSeed() noexcept;

// The counter as it stands (the value the next taking starts from).
int32_t randomSeedCounter() noexcept;

}  // namespace VL::DSP
