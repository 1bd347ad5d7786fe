#include "dsp/base/audio_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "platform/stream.h"

using VL::AB::AudioBlock;
using VL::AB::ChannelGroupList;
using VL::AB::ConstAudioBlock;
using VL::AB::kNoBlockEvent;

TEST(AudioBlock, LayoutCodesAndArrangementsMapAsSpecified) {
  const int32_t codes[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 255, 255};
  for (uint32_t n = 0; n < 11; ++n) EXPECT_EQ(VL::AB::channelLayoutCode(n), codes[n]) << n;
  EXPECT_EQ(VL::AB::channelLayoutCode(512), 255);
  const uint32_t counts[] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8};
  for (int32_t a = 0; a < 11; ++a) EXPECT_EQ(VL::AB::channelCountOfArrangement(a), counts[a]) << a;
  EXPECT_EQ(VL::AB::channelCountOfArrangement(-3), 8u);
}

TEST(AudioBlock, NewBlockIsEmpty) {
  AudioBlock b;
  EXPECT_EQ(b.channelCount, 0u);
  EXPECT_EQ(b.channels, nullptr);
  EXPECT_FALSE(b.hasAudio());
  EXPECT_EQ(b.events, &b.eventStore);
  EXPECT_EQ(b.events->count(), 0);
  EXPECT_EQ(b.eventStore.entries[15].position, kNoBlockEvent);
  EXPECT_EQ(b.eventStore.entries[15].value, kNoBlockEvent);
}

TEST(AudioBlock, AllocateGivesAlignedOwnedBuffersOrNullPointersForNoFrames) {
  AudioBlock b;
  b.allocate(2, 0);
  EXPECT_EQ(b.channel(0), nullptr);
  EXPECT_EQ(b.channel(1), nullptr);
  EXPECT_TRUE(b.hasAudio());  // the pointer array exists
  b.allocate(3, 37);
  EXPECT_TRUE(b.ownsBuffers);
  EXPECT_EQ(b.capacityFrames, 37u);
  for (uint32_t c = 0; c < 3; ++c) {
    ASSERT_NE(b.channel(c), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.channel(c)) % 32, 0u);
    EXPECT_FALSE(b.levels[c].valid);
  }
  EXPECT_THROW(b.allocate(VL::AB::kMaxBlockChannels + 1, 4), std::bad_alloc);
  EXPECT_EQ(b.channels, nullptr);  // left released
}

TEST(AudioBlock, ReleaseOfAWindowedOwningBlockFreesBuffersAtTheirStart) {
  AudioBlock b;
  b.allocate(2, 64);
  for (uint32_t c = 0; c < 2; ++c) b.ownChannels[c] += 16;
  b.startOffset = 16;
  b.frames = 48;
  b.release();  // would be an invalid free without moving back
  EXPECT_FALSE(b.ownsBuffers);
  EXPECT_EQ(b.channelCount, 0u);

  b.allocate(1, 64);
  b.ownChannels[0] += 8;
  b.startOffset = 8;
  b.frames = 56;
  b.rewind();
  EXPECT_EQ(b.frames, 64u);
  EXPECT_EQ(b.startOffset, 0);
}

TEST(AudioBlock, ChannelLevelIsThePeakOverUnalignedHeadAndTail) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  AudioBlock owner;
  owner.allocate(1, 103);
  float* x = owner.channel(0);
  for (uint32_t i = 0; i < 103; ++i) x[i] = d(rng);
  for (uint32_t offset : {0u, 1u, 3u, 5u}) {
    for (uint32_t count : {0u, 1u, 4u, 7u, 97u}) {
      if (offset + count > 103) continue;
      x[offset + count / 2] = (count % 2 != 0) ? -0.9f : 0.8f;
      AudioBlock v;
      v.view(owner, offset, count);
      float expected = 0.0f;
      for (uint32_t i = 0; i < count; ++i) expected = std::max(expected, std::fabs(x[offset + i]));
      EXPECT_EQ(v.channelLevel(0), expected) << offset << " " << count;
      EXPECT_TRUE(v.levels[0].valid);
    }
  }
}

TEST(AudioBlock, StreamRecordRoundTripsAndSkipsOtherVersions) {
  AudioBlock b;
  b.allocate(2, 3);
  const float samples[2][3] = {{0.5f, -1.0f, 2.0f}, {3.0f, 4.0f, -0.25f}};
  for (uint32_t c = 0; c < 2; ++c) std::copy(samples[c], samples[c] + 3, b.channel(c));

  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 64, 64);
  b.writeToStream(out);
  const std::vector<uint8_t> bytes = out.writtenBytes();
  ASSERT_EQ(bytes.size(), 12u + 24u);
  uint32_t header[3];
  std::memcpy(header, bytes.data(), 12);
  EXPECT_EQ(header[0], 1u);
  EXPECT_EQ(header[1], 3u);
  EXPECT_EQ(header[2], 2u);

  VL::GP::MemoryStream in;
  in.attach(1, bytes.data(), bytes.size());
  AudioBlock r;
  ASSERT_TRUE(r.readFromStream(in));
  ASSERT_EQ(r.channelCount, 2u);
  ASSERT_EQ(r.frames, 3u);
  for (uint32_t c = 0; c < 2; ++c) EXPECT_TRUE(std::equal(samples[c], samples[c] + 3, r.channel(c)));

  // Version 2: nothing more is read, the samples stay, levels are invalid.
  std::vector<uint8_t> other = bytes;
  other[0] = 2;
  r.channelLevel(0);
  VL::GP::MemoryStream in2;
  in2.attach(1, other.data(), other.size());
  EXPECT_TRUE(r.readFromStream(in2));
  EXPECT_EQ(r.channel(0)[1], -1.0f);
  EXPECT_FALSE(r.levels[0].valid);
  EXPECT_EQ(in2.tell(), 4);
}

TEST(AudioBlock, StreamRecordWithCountsBeyondItsDataIsRefusedBeforeAllocating) {
  const uint32_t records[][3] = {{1, 0x40000000u, 2}, {1, 3, 100000}, {1, 1000, 2}};
  for (const auto& rec : records) {
    VL::GP::MemoryStream in;
    in.attach(1, rec, sizeof rec);
    AudioBlock r;
    r.allocate(1, 4);
    r.channel(0)[0] = 7.0f;
    EXPECT_FALSE(r.readFromStream(in));
    EXPECT_EQ(r.channelCount, 1u);
    EXPECT_EQ(r.channel(0)[0], 7.0f);
  }
}

TEST(AudioBlock, AllocateAllTurnsBorrowedBlocksIntoOwningOnes) {
  float a[8] = {}, b[8] = {}, c[8] = {};
  float* ptrs[3] = {a, b, c};
  ChannelGroupList list;
  for (uint32_t n : {2u, 1u}) {
    list.blocks.push_back(std::make_unique<AudioBlock>());
    list.blocks.back()->channelCount = n;
  }
  list[0].borrow(ptrs, 8, true);
  list[1].borrow(ptrs + 2, 8, true);
  list.allocateAll(256);
  for (size_t g = 0; g < 2; ++g) {
    EXPECT_TRUE(list[g].ownsBuffers);
    EXPECT_EQ(list[g].frames, 256u);
    EXPECT_NE(list[g].channel(0), ptrs[g == 0 ? 0 : 2]);
  }
  EXPECT_EQ(list[0].channelCount, 2u);
  EXPECT_EQ(list[1].channelCount, 1u);
  EXPECT_EQ(list.frames, 256);
  EXPECT_TRUE(list.setFrames(100));
  EXPECT_FALSE(list.setFrames(257));  // never grows
  EXPECT_EQ(list.frames, 100);
}

TEST(AudioBlock, EditingOperations) {
  AudioBlock src;
  src.allocate(2, 8);
  for (uint32_t i = 0; i < 8; ++i) {
    src.channel(0)[i] = float(i);
    src.channel(1)[i] = -float(i);
  }
  src.setChannelSilent(1, true);
  src.addEvent(2, 20);
  src.addEvent(6, 60);

  AudioBlock dst;
  dst.allocate(2, 16);
  dst.frames = 0;
  dst.copyRange(src, 4, 2, 4);  // frames 2..5 to 4..7
  EXPECT_EQ(dst.frames, 8u);
  EXPECT_EQ(dst.channel(0)[4], 2.0f);
  EXPECT_EQ(dst.channel(0)[7], 5.0f);
  EXPECT_TRUE(dst.isChannelSilent(1));
  ASSERT_EQ(dst.events->count(), 1);
  EXPECT_EQ(dst.events->entries[0].position, 4);
  EXPECT_EQ(dst.events->entries[0].value, 20);

  dst.channelLevel(0);
  dst.applyGain(-2.0f);
  EXPECT_EQ(dst.channel(0)[7], -10.0f);
  EXPECT_TRUE(dst.levels[0].valid);
  EXPECT_EQ(dst.levels[0].level, 10.0f);

  dst.reverseRange(4, 4);
  EXPECT_EQ(dst.channel(0)[4], -10.0f);
  EXPECT_EQ(dst.channel(0)[7], -4.0f);

  AudioBlock add;
  add.allocate(2, 8);
  std::fill(add.channel(0), add.channel(0) + 8, 1.0f);
  std::fill(add.channel(1), add.channel(1) + 8, 1.0f);
  dst.addScaled(add, 0.5f);
  EXPECT_EQ(dst.channel(0)[4], -9.5f);

  AudioBlock ramp;
  ramp.allocate(1, 5);
  std::fill(ramp.channel(0), ramp.channel(0) + 5, 1.0f);
  ramp.applyGainRamp(0.0f, 1.0f);
  EXPECT_EQ(ramp.channel(0)[0], 0.0f);
  EXPECT_EQ(ramp.channel(0)[2], 0.5f);
  EXPECT_EQ(ramp.channel(0)[4], 1.0f);

  src.removeEventsInRange(0, 4);
  ASSERT_EQ(src.events->count(), 1);
  EXPECT_EQ(src.events->entries[0].position, 6);
  for (int i = 0; i < 20; ++i) src.addEvent(100 + i, i);  // full: replaces the nearest
  EXPECT_EQ(src.events->count(), VL::AB::kBlockEventSlots);
}
