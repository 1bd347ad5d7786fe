// Untrusted bytes: files cut short, huge counts, lengths past the end,
// damaged packed subtrees and absurd nesting all end in a result of 2 or
// more, never in a crash, a read outside the input or a runaway allocation.
// Also keeps the fuzz targets' seed files in step with what this code writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "container_fixtures.h"
#include "platform/fastlz.h"
#include "presets/container/items.h"

namespace {

using namespace VL::SOUND;
using namespace container_test;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

class BadInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startLibrary(); }
};

void putU32(Bytes& bytes, std::size_t offset, uint32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

TEST_F(BadInput, AFileCutAtAnyOffsetIsRefused) {
  const Bytes file = writeToMemory(*treeOfEveryType()).bytes;
  for (std::size_t cut = 0; cut < file.size(); ++cut) {
    RepositoryRoot root;
    const uint32_t result = readFromMemory(Bytes(file.begin(), file.begin() + long(cut)), root);
    ASSERT_GE(result, 2u) << "cut at " << cut;
  }
}

TEST_F(BadInput, AnyWordSetToAllOnesReadsOrFailsAndWhatReadsWrites) {
  const Bytes file = writeToMemory(*treeOfEveryType()).bytes;
  for (std::size_t at = 0; at + 4 <= file.size(); at += 2) {
    Bytes damaged = file;
    putU32(damaged, at, 0xFFFFFFFFu);
    RepositoryRoot root;
    if (succeeded(readFromMemory(damaged, root))) {
      EXPECT_LT(writeToMemory(root).result, 2u) << at;
    }
  }
}

// A record of plain items nested `depth` deep, each holding the next.
Bytes nested(std::size_t depth) {
  Item plain;
  const Bytes leaf = writeToMemory(plain).bytes;  // 72 bytes
  Bytes out;
  out.reserve(depth * 84);
  // Built outside in: every level's size is known from the depth below it.
  for (std::size_t level = 0; level < depth; ++level) {
    const uint64_t size = uint64_t(depth - level - 1) * 84 + 72;
    Bytes head(leaf.begin(), leaf.begin() + 64);
    std::memcpy(head.data(), &size, 8);
    out.insert(out.end(), head.begin(), head.end());
    const bool last = level + 1 == depth;
    const uint32_t block[5] = {1, last ? 0u : 1u, 0, kDomainVLSD, 1};
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(block),
               reinterpret_cast<const uint8_t*>(block) + (last ? 8 : 20));
  }
  return out;
}

TEST_F(BadInput, NestingBeyondTheLimitIsRefusedAndWithinItReads) {
  Item shallow;
  EXPECT_EQ(readFromMemory(nested(kMaxRecordDepth), shallow), Result::Ok);
  Item deep;
  EXPECT_EQ(readFromMemory(nested(kMaxRecordDepth + 1), deep), Result::BadData);
  Item deepest;
  EXPECT_EQ(readFromMemory(nested(100000), deepest), Result::BadData);
  EXPECT_EQ(deepest.childCount(), 0u);
}

TEST_F(BadInput, DamagedPackedSubtreesAreRefused) {
  auto subtree = makeItem<SubtreeItem>();
  const Bytes good = writeToMemory(*subtree).bytes;
  const uint32_t m = u32At(good, 93);
  // A back-reference before the output's start, in place of the packed bytes.
  Bytes early = good;
  early[97] = 0x00;
  early[98] = 'a';
  early[99] = 0x20;
  early[100] = 0x40;
  // An unpacked size far beyond what the packed bytes can hold.
  Bytes huge = good;
  putU32(huge, 89, 0x7FFFFFFF);
  for (const Bytes* bytes : {&early, &huge}) {
    auto target = makeItem<SubtreeItem>();
    EXPECT_GE(readFromMemory(*bytes, *target), 2u);
  }
  EXPECT_GT(m, 4u);
}

// Seeds of the fuzz targets: with AMPORA_CONTAINER_SEED_DIR set they are
// written there; the committed ones must read and write back unchanged.
TEST_F(BadInput, TheFuzzSeedsAreFilesThisCodeWrites) {
  std::vector<std::pair<std::string, Bytes>> seeds;
  seeds.emplace_back("every-type.vaqr", writeToMemory(*treeOfEveryType()).bytes);
  {
    auto root = makeItem<RepositoryRoot>();
    auto* banks = static_cast<BankContainer*>(root->createChild(ItemType::BankContainer));
    Bank* bank = banks->createBank();
    bank->bankName = "User";
    for (int i = 0; i < 3; ++i) bank->createPreset();
    seeds.emplace_back("rack-bank.vaqr", writeToMemory(*root).bytes);
  }
  {
    auto root = makeItem<RepositoryRoot>();
    auto* modules = static_cast<ModuleBank*>(root->createChild(ItemType::ModuleBank));
    for (int i = 0; i < 3; ++i) {
      auto* module = static_cast<Module*>(modules->createChild(ItemType::Module));
      static_cast<BinaryChunkItem*>(module->childByKey(1)->childByKey(0))->chunk.setBytes(Bytes(64, uint8_t(i)));
    }
    seeds.emplace_back("modules.vaqc", writeToMemory(*root).bytes);
  }
  seeds.emplace_back("nested.bin", nested(40));

  if (const char* dir = std::getenv("AMPORA_CONTAINER_SEED_DIR")) {
    for (const auto& [name, bytes] : seeds) {
      std::ofstream(fs::path(dir) / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
      // The FastLZ seeds: each file packed at both levels.
      for (int level : {1, 2}) {
        Bytes packed(VL::GP::fastLzBound(bytes.size()));
        packed.resize(VL::GP::compressFastLz(level, bytes.data(), bytes.size(), packed.data()));
        std::ofstream(fs::path(dir) / (name + ".lz" + std::to_string(level)), std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()), long(packed.size()));
      }
    }
  }
  const fs::path corpus = fs::path(AMPORA_SOURCE_DIR) / "tests/fuzz/corpus/sound_container";
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    const bool plain = entry.path().extension() == ".bin";
    std::unique_ptr<Item> root = plain ? std::make_unique<Item>() : makeItem(ItemType::RepositoryRoot);
    ASSERT_EQ(readFromMemory(bytes, *root), Result::Ok) << entry.path();
    EXPECT_EQ(writeToMemory(*root).bytes, bytes) << entry.path();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
