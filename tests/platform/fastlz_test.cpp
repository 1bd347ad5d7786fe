// FastLZ block compression: hand-made blocks decode as the public format
// says, every input round-trips at both levels within the bound, and damaged
// blocks fail without touching anything outside the buffers.
#include "platform/fastlz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace VL::GP;

Bytes decoded(const Bytes& block, std::size_t capacity) {
  Bytes out(capacity + 16, 0xEE);
  const std::size_t n = decompressFastLz(block.data(), block.size(), out.data(), capacity);
  for (std::size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written past the capacity";
  out.resize(n);
  return out;
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(FastLz, HandMadeBlocksDecodeAsTheFormatSays) {
  // Literal run of 3, then a 3-byte match 3 back (level 1).
  EXPECT_EQ(text(decoded({0x02, 'a', 'b', 'c', 0x20, 0x02}, 64)), "abcabc");
  // Level 2 marks its first byte; a run-length match of 9 + 255 + 1 bytes,
  // one back, with two extension bytes.
  EXPECT_EQ(decoded({0x20, 'x', 0xE0, 255, 1, 0x00}, 1024), Bytes(1 + 265, 'x'));
  // Level 1's long match takes one extension byte: 9 + 4 bytes.
  EXPECT_EQ(text(decoded({0x00, 'z', 0xE0, 4, 0x00}, 64)), std::string(14, 'z'));
  // A level 2 far match: offset 31/255 then a 16-bit distance past 8,191.
  Bytes far(1, 0x3F);  // level 2, literal run of 32
  Bytes plain;
  for (int i = 0; i < 8200; ++i) plain.push_back(uint8_t(i * 7 + i / 251));
  far.insert(far.end(), plain.begin(), plain.begin() + 32);
  for (std::size_t at = 32; at < plain.size(); at += 32) {
    const std::size_t run = std::min<std::size_t>(32, plain.size() - at);
    far.push_back(uint8_t(run - 1));
    far.insert(far.end(), plain.begin() + long(at), plain.begin() + long(at + run));
  }
  // Copy 5 bytes from 8,200 back: distance - 8,192 = 8 as the 16-bit word.
  far.insert(far.end(), {0x7F, 0xFF, 0x00, 0x08});
  Bytes want = plain;
  want.insert(want.end(), plain.begin(), plain.begin() + 5);
  EXPECT_EQ(decoded(far, 9000), want);
}

TEST(FastLz, EveryInputRoundTripsAtBothLevelsWithinTheBound) {
  std::mt19937 random(7);
  std::vector<Bytes> inputs = {{}, {1}, {1, 2}, {1, 2, 3}, Bytes(5000, 0), Bytes(70000, 'q')};
  Bytes noise(100000);
  for (uint8_t& b : noise) b = uint8_t(random());
  inputs.push_back(noise);
  Bytes words;
  const char* vocabulary[] = {"amp ", "cabinet ", "reverb ", "delay ", "gain ", "tone "};
  while (words.size() < 200000) {
    const std::string w = vocabulary[random() % 6];
    words.insert(words.end(), w.begin(), w.end());
    if (random() % 17 == 0) words.push_back(uint8_t(random()));
  }
  inputs.push_back(words);
  for (const Bytes& input : inputs) {
    for (int level : {1, 2}) {
      SCOPED_TRACE(testing::Message() << input.size() << " bytes, level " << level);
      Bytes packed(fastLzBound(input.size()));
      const std::size_t m = compressFastLz(level, input.data(), input.size(), packed.data());
      ASSERT_LE(m, fastLzBound(input.size()));
      if (!input.empty()) {
        EXPECT_EQ(packed[0] >> 5, level - 1);
      }
      packed.resize(m);
      EXPECT_EQ(decoded(packed, input.size()), input);
    }
  }
  // Compressible text shrinks.
  Bytes packed(fastLzBound(words.size()));
  EXPECT_LT(compressFastLz(1, words.data(), words.size(), packed.data()), words.size() / 2);
  // The automatic level: 1 below 65,536 bytes, 2 from there.
  EXPECT_EQ(fastLzLevelFor(65535), 1);
  EXPECT_EQ(fastLzLevelFor(65536), 2);
  for (std::size_t n : {std::size_t(65535), std::size_t(65536)}) {
    Bytes out(fastLzBound(n));
    compressFastLz(words.data(), n, out.data());
    EXPECT_EQ((out[0] >> 5) + 1, fastLzLevelFor(n)) << n;
  }
}

TEST(FastLz, DamagedBlocksFail) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"reference before the output's start", {0x00, 'a', 0x20, 0x05}},
      {"match cut short", {0x00, 'a', 0x20}},
      {"literal run past the input", {0x05, 'a', 'b'}},
      {"level 3", {0x40, 'a'}},
      {"level 2 run-length chain cut short", {0x20, 'x', 0xE0, 255, 255}},
      {"far match cut short", {0x20, 'x', 0x3F, 0xFF, 0x00}},
  };
  for (const auto& [name, block] : cases) EXPECT_TRUE(decoded(block, 4096).empty()) << name;
  // Output beyond the capacity.
  EXPECT_TRUE(decoded({0x02, 'a', 'b', 'c', 0x20, 0x02}, 5).empty());
}

}  // namespace
