#pragma once

// Shared by the sound container's tests: the library started as the product
// starts it, trees written to and read from memory, and a tree that holds
// every item type with data in every field.

#include <cstdint>
#include <memory>
#include <vector>

#include "presets/container/item_format.h"
#include "presets/container/items.h"

namespace container_test {

// Starts the library with application id 1 and version 6.3.0.0 (once per
// process).
void startLibrary();

struct Written {
  uint32_t result = 0;
  std::vector<uint8_t> bytes;
};
Written writeToMemory(VL::SOUND::Item& item, VL::SOUND::WriteContext& context);
Written writeToMemory(VL::SOUND::Item& item);

// Reads one record from the bytes into the item.
uint32_t readFromMemory(const std::vector<uint8_t>& bytes, VL::SOUND::Item& item, VL::SOUND::ReadContext& context);
uint32_t readFromMemory(const std::vector<uint8_t>& bytes, VL::SOUND::Item& item);

// Little-endian words at an offset.
uint32_t u32At(const std::vector<uint8_t>& bytes, std::size_t offset);
uint64_t u64At(const std::vector<uint8_t>& bytes, std::size_t offset);
// The offset of the first occurrence of the little-endian word, from `from`.
std::size_t findU32(const std::vector<uint8_t>& bytes, uint32_t value, std::size_t from = 0);

// A repository root holding one item of each of the 22 types (with the
// subtree items' hidden children) and data in every field.
std::unique_ptr<VL::SOUND::RepositoryRoot> treeOfEveryType();

}  // namespace container_test
