#include "dsp/base/audio_block.h"

#include "platform/stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define AMPORA_BLOCK_SSE 1
#endif

namespace VL::AB {

namespace {

constexpr size_t kBufferAlignment = 32;

float* allocateBuffer(uint32_t frames) {
  size_t bytes = size_t(frames) * sizeof(float);
  bytes = (bytes + kBufferAlignment - 1) & ~(kBufferAlignment - 1);
  return static_cast<float*>(::operator new(bytes, std::align_val_t(kBufferAlignment)));
}

void freeBuffer(float* p) { ::operator delete(p, std::align_val_t(kBufferAlignment)); }

// Peak of |x| over n samples: scalar head up to 16-byte alignment, four
// lanes over the aligned middle, scalar tail; lane maxima combined last.
float peakOf(const float* x, uint32_t n) {
  float m = 0.0f;
  uint32_t i = 0;
#ifdef AMPORA_BLOCK_SSE
  while (i < n && (reinterpret_cast<uintptr_t>(x + i) & 15u) != 0) {
    m = std::max(m, std::fabs(x[i]));
    ++i;
  }
  if (n - i >= 4) {
    const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 acc = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) acc = _mm_max_ps(acc, _mm_and_ps(_mm_load_ps(x + i), signMask));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, acc);
    for (float l : lanes) m = std::max(m, l);
  }
#endif
  for (; i < n; ++i) m = std::max(m, std::fabs(x[i]));
  return m;
}

}  // namespace

void BlockEventList::clear() {
  header = 0.0;
  for (auto& e : entries) e = BlockEvent{};
}

int BlockEventList::count() const {
  int n = 0;
  while (n < kBlockEventSlots && entries[n].position != kNoBlockEvent) ++n;
  return n;
}

int32_t channelLayoutCode(uint32_t channels) {
  if (channels <= 3) return int32_t(channels);
  if (channels <= 8) return int32_t(channels) + 1;
  return 255;
}

uint32_t channelCountOfArrangement(int32_t arrangement) {
  switch (arrangement) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
    case 4:
      return 3;
    case 5:
      return 4;
    case 6:
      return 5;
    case 7:
      return 6;
    case 8:
      return 7;
    default:
      return 8;
  }
}

// ---------------------------------------------------------------------------
// ConstAudioBlock

ConstAudioBlock::ConstAudioBlock() { eventStore.clear(); }

ConstAudioBlock::~ConstAudioBlock() {
  if (ownsBuffers) freeOwnedBuffers();
}

void ConstAudioBlock::freeOwnedBuffers() {
  for (uint32_t c = 0; c < channelCount && c < kMaxBlockChannels; ++c) {
    if (ownChannels[c] != nullptr) freeBuffer(ownChannels[c] - startOffset);
    ownChannels[c] = nullptr;
  }
}

void ConstAudioBlock::allocate(uint32_t n, uint32_t f) {
  release();
  if (n > kMaxBlockChannels) throw std::bad_alloc();
  ownsBuffers = true;
  channelCount = n;
  frames = capacityFrames = f;
  startOffset = 0;
  if (n > 0) {
    readOnly = false;
    channels = ownChannels.data();
    for (uint32_t c = 0; c < n; ++c) {
      if (f == 0) {
        ownChannels[c] = nullptr;
        continue;
      }
      try {
        ownChannels[c] = allocateBuffer(f);
      } catch (...) {
        release();
        throw;
      }
    }
  }
  clearLevels();
}

void ConstAudioBlock::release() {
  if (ownsBuffers) {
    freeOwnedBuffers();
    ownsBuffers = false;
    readOnly = false;
    capacityFrames = 0;
    frames = 0;
    channelCount = 0;
    startOffset = 0;
    channels = nullptr;
  } else {
    channels = nullptr;
    readOnly = false;
  }
}

void ConstAudioBlock::freeChannels() {
  if (ownsBuffers) freeOwnedBuffers();
  ownsBuffers = false;
  capacityFrames = frames = 0;
  channelCount = 0;
  startOffset = 0;
}

void ConstAudioBlock::setChannelSilent(uint32_t c, bool silent) {
  if (c >= kMaxBlockChannels) return;
  const uint64_t bit = uint64_t(1) << (c & 63);
  if (silent)
    silenceMask[c >> 6] |= bit;
  else
    silenceMask[c >> 6] &= ~bit;
}

void ConstAudioBlock::setSilenceMask32(uint32_t mask) {
  silenceMask.fill(0);
  silenceMask[0] = mask;
}

float ConstAudioBlock::channelLevel(uint32_t c) {
  if (c >= kMaxBlockChannels) return 0.0f;
  const float* x = channel(c);
  const float level = (x != nullptr) ? peakOf(x, frames) : 0.0f;
  levels[c].level = level;
  levels[c].valid = true;
  return level;
}

void ConstAudioBlock::invalidateLevels() {
  for (auto& l : levels) l.valid = false;
}

void ConstAudioBlock::clearLevels() {
  for (auto& l : levels) l = ChannelLevel{};
}

void ConstAudioBlock::clearState() {
  if (ownsBuffers) freeOwnedBuffers();
  silenceMask.fill(0);
  layoutCode = 0;
  ownsBuffers = false;
  readOnly = false;
  allSilent = false;
  channels = nullptr;
  channelCount = 0;
  capacityFrames = 0;
  frames = 0;
  startOffset = 0;
  events = &eventStore;
}

void ConstAudioBlock::borrow(float* const* channelPointers, uint32_t frameCount, bool input) {
  if (ownsBuffers) {
    freeOwnedBuffers();
    ownsBuffers = false;
  }
  channels = channelPointers;
  frames = capacityFrames = frameCount;
  startOffset = 0;
  for (uint32_t c = 0; c < channelCount && c < kMaxBlockChannels; ++c) levels[c] = ChannelLevel{};
  readOnly = input;
  events = &eventStore;
}

// ---------------------------------------------------------------------------
// AudioBlock

void AudioBlock::setSize(uint32_t n, uint32_t f) {
  if (channelCount < n || capacityFrames < f || (f > 0 && n > 0 && channels == nullptr)) {
    const uint32_t old = channelCount;
    allocate(n, f);
    if (old != n) layoutCode = channelLayoutCode(n);
  }
  frames = f;
}

void AudioBlock::setFrameCount(uint32_t f) {
  if (capacityFrames < f || (f > 0 && channelCount > 0 && channels == nullptr)) {
    const int32_t layout = layoutCode;
    allocate(channelCount, f);
    layoutCode = layout;
  }
  frames = f;
}

void AudioBlock::resizeIfChanged(uint32_t n, uint32_t f) {
  if (n != channelCount || f != frames || channels == nullptr) {
    const uint32_t old = channelCount;
    if (n != channelCount || f > capacityFrames || !ownsBuffers) allocate(n, f);
    if (old != n) layoutCode = channelLayoutCode(n);
  }
  frames = f;
}

void AudioBlock::view(const ConstAudioBlock& source, uint32_t offset, uint32_t count) {
  if (ownsBuffers) {
    freeOwnedBuffers();
    ownsBuffers = false;
  }
  const uint32_t n = std::min(source.channelCount, kMaxBlockChannels);
  channelCount = n;
  for (uint32_t c = 0; c < n; ++c) {
    float* p = source.channel(c);
    ownChannels[c] = (p != nullptr) ? p + offset : nullptr;
  }
  channels = (source.channels != nullptr) ? ownChannels.data() : nullptr;
  silenceMask = source.silenceMask;
  allSilent = source.allSilent;
  readOnly = source.readOnly;
  layoutCode = source.layoutCode;
  const bool full = offset == 0 && count == source.frames;
  for (uint32_t c = 0; c < n; ++c) {
    levels[c] = ChannelLevel{};
    if (full && source.levels[c].valid) {
      levels[c].level = source.levels[c].level;
      levels[c].valid = true;
    }
  }
  frames = count;
  capacityFrames = count;
  startOffset = source.startOffset + int32_t(offset);
  events = source.events;
}

void AudioBlock::rewind() {
  if (startOffset == 0) return;
  for (uint32_t c = 0; c < channelCount && c < kMaxBlockChannels; ++c)
    if (ownChannels[c] != nullptr && channels == ownChannels.data()) ownChannels[c] -= startOffset;
  frames += uint32_t(startOffset);
  startOffset = 0;
  invalidateLevels();
}

void AudioBlock::copyRange(const ConstAudioBlock& source, uint32_t destOffset, uint32_t sourceOffset, uint32_t count) {
  const uint32_t n = std::min(channelCount, source.channelCount);
  for (uint32_t c = 0; c < n; ++c) {
    float* d = channel(c);
    const float* s = source.channel(c);
    if (d == nullptr) continue;
    const bool silent = !source.hasAudio() || source.isChannelSilent(c) || s == nullptr;
    if (silent) {
      std::memset(d + destOffset, 0, size_t(count) * sizeof(float));
      setChannelSilent(c, true);
    } else {
      std::memmove(d + destOffset, s + sourceOffset, size_t(count) * sizeof(float));
      setChannelSilent(c, false);
    }
    levels[c].valid = false;
  }
  frames = std::max(frames, destOffset + count);
  allSilent = false;
  if (source.events != nullptr && source.events != events) {
    const int32_t from = source.startOffset + int32_t(sourceOffset);
    const int32_t to = from + int32_t(count);
    for (const BlockEvent& e : source.events->entries) {
      if (e.position == kNoBlockEvent) break;
      if (e.position >= from && e.position < to) addEvent(e.position - from + int32_t(destOffset), e.value);
    }
  }
}

void AudioBlock::applyGain(float gain) {
  if (gain == 1.0f) return;
  for (uint32_t c = 0; c < channelCount; ++c) {
    float* x = channel(c);
    if (x == nullptr) continue;
    ChannelLevel& l = levels[c];
    const bool keep = l.valid && l.busy == 0;
    ++l.busy;
    for (uint32_t i = 0; i < frames; ++i) x[i] *= gain;
    --l.busy;
    if (keep)
      l.level *= std::fabs(gain);
    else
      l.valid = false;
  }
}

void AudioBlock::applyGainRamp(float start, float end) { applyGainRamp(start, end, 0, frames); }

void AudioBlock::applyGainRamp(float start, float end, uint32_t offset, uint32_t count) {
  if (count == 0) return;
  if (start == end || count == 1) {
    for (uint32_t c = 0; c < channelCount; ++c) {
      float* x = channel(c);
      if (x == nullptr || isChannelSilent(c)) continue;
      for (uint32_t i = 0; i < count; ++i) x[offset + i] *= start;
      levels[c].valid = false;
    }
    return;
  }
  const float step = count < 3 ? (end - start) : (end - start) / float(count - 1);
  for (uint32_t c = 0; c < channelCount; ++c) {
    float* x = channel(c);
    if (x == nullptr || isChannelSilent(c)) continue;
    float g = start;
    for (uint32_t i = 0; i < count; ++i) {
      x[offset + i] *= g;
      g += step;
    }
    levels[c].valid = false;
  }
}

void AudioBlock::addScaled(const ConstAudioBlock& source, float gain) {
  if (gain == 0.0f || !source.hasAudio()) return;
  const uint32_t n = std::min(channelCount, source.channelCount);
  const uint32_t f = std::min(frames, source.frames);
  for (uint32_t c = 0; c < n; ++c) {
    float* d = channel(c);
    const float* s = source.channel(c);
    if (d == nullptr || s == nullptr || isChannelSilent(c) || source.isChannelSilent(c)) continue;
    if (gain == 1.0f)
      for (uint32_t i = 0; i < f; ++i) d[i] += s[i];
    else
      for (uint32_t i = 0; i < f; ++i) d[i] += s[i] * gain;
    levels[c].valid = false;
  }
}

void AudioBlock::reverseRange(uint32_t offset, uint32_t count) {
  for (uint32_t c = 0; c < channelCount; ++c) {
    float* x = channel(c);
    if (x == nullptr || isChannelSilent(c)) continue;
    std::reverse(x + offset, x + offset + count);
  }
}

void AudioBlock::clearSamples() {
  for (uint32_t c = 0; c < channelCount; ++c) {
    float* x = channel(c);
    if (x != nullptr) std::memset(x, 0, size_t(frames) * sizeof(float));
    setChannelSilent(c, true);
    levels[c].level = 0.0f;
    levels[c].valid = true;
  }
}

void AudioBlock::addEvent(int32_t position, int32_t value) {
  if (events == nullptr) events = &eventStore;
  const int32_t p = position + startOffset;
  int nearest = 0;
  int64_t best = INT64_MAX;
  for (int i = 0; i < kBlockEventSlots; ++i) {
    BlockEvent& e = events->entries[i];
    if (e.position == kNoBlockEvent) {
      e.position = p;
      e.value = value;
      return;
    }
    const int64_t d = std::llabs(int64_t(e.position) - p);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  events->entries[nearest] = BlockEvent{p, value};
}

void AudioBlock::removeEventsInRange(int32_t from, int32_t to) {
  if (events == nullptr) return;
  // Keep the remaining entries packed so that the first empty slot still
  // ends the list.
  int w = 0;
  for (int r = 0; r < kBlockEventSlots; ++r) {
    const BlockEvent e = events->entries[r];
    if (e.position == kNoBlockEvent) break;
    if (e.position >= from && e.position < to) continue;
    events->entries[w++] = e;
  }
  for (; w < kBlockEventSlots; ++w) events->entries[w] = BlockEvent{};
}

float AudioBlock::peak() {
  float m = 0.0f;
  for (uint32_t c = 0; c < channelCount && c < kMaxBlockChannels; ++c) {
    if (isChannelSilent(c)) continue;
    const float l = levels[c].valid ? levels[c].level : channelLevel(c);
    m = std::max(m, l);
  }
  return m;
}

void AudioBlock::resetState() {
  for (int c = 0; c < 16; ++c) levels[c] = ChannelLevel{};
  if (events == nullptr) events = &eventStore;
  for (auto& e : events->entries) e = BlockEvent{};
}

// ---------------------------------------------------------------------------
// Stream record

namespace {

constexpr uint32_t kBlockRecordVersion = 1;

void swapBytes32(float* x, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, &x[i], 4);
    v = __builtin_bswap32(v);
    std::memcpy(&x[i], &v, 4);
  }
}

}  // namespace

void ConstAudioBlock::writeToStream(VL::GP::Stream& stream) const {
  stream.writeUInt32(kBlockRecordVersion);
  stream.writeUInt32(frames);
  stream.writeUInt32(channelCount);
  for (uint32_t c = 0; c < channelCount; ++c) {
    const float* x = channel(c);
    if (x == nullptr || !hasAudio() || isChannelSilent(c)) {
      for (uint32_t i = 0; i < frames; ++i) stream.writeFloat(0.0f);
      continue;
    }
    if (stream.byteOrder() == 1) {
      stream.writeBytes(x, uint64_t(frames) * sizeof(float));
    } else {
      for (uint32_t i = 0; i < frames; ++i) stream.writeFloat(x[i]);
    }
  }
}

bool ConstAudioBlock::readFromStream(VL::GP::Stream& stream) {
  const uint32_t version = stream.readUInt32();
  if (!stream.good()) {
    clearLevels();
    return false;
  }
  if (version != kBlockRecordVersion) {
    clearLevels();
    return true;
  }
  const uint32_t f = stream.readUInt32();
  const uint32_t n = stream.readUInt32();
  bool ok = stream.good() && n <= kMaxBlockChannels;
  if (ok) {
    // The samples must be there before anything is allocated for them.
    const uint64_t bytes = uint64_t(f) * n * sizeof(float);
    VL::GP::IStorage* storage = stream.storage();
    const int64_t size = storage != nullptr ? storage->size() : -1;
    const int64_t pos = stream.tell();
    if (size >= 0 && pos >= 0)
      ok = bytes <= uint64_t(size - pos);
    else
      ok = bytes <= (uint64_t(1) << 31);
  }
  if (!ok) {
    clearLevels();
    return false;
  }
  if (!ownsBuffers || channelCount != n || capacityFrames < f || (f > 0 && n > 0 && channels == nullptr)) {
    const uint32_t old = channelCount;
    allocate(n, f);
    if (old != n) layoutCode = channelLayoutCode(n);
  }
  frames = f;
  allSilent = false;
  for (uint32_t c = 0; c < n; ++c) {
    float* x = ownChannels[c];
    setChannelSilent(c, false);
    if (x == nullptr) continue;
    const uint64_t want = uint64_t(f) * sizeof(float);
    if (stream.readBytes(x, want) != want) {
      ok = false;
      break;
    }
    if (stream.byteOrder() != 1) swapBytes32(x, f);
  }
  clearLevels();
  return ok && stream.good();
}

void readU32Pair(VL::GP::Stream& stream, uint32_t& first, uint32_t& second) {
  first = stream.readUInt32();
  second = stream.readUInt32();
}

// ---------------------------------------------------------------------------
// ChannelGroupList

uint32_t ChannelGroupList::totalChannels() const {
  uint32_t n = 0;
  for (const auto& b : blocks) n += b->channelCount;
  return n;
}

void ChannelGroupList::allocateAll(uint32_t f) {
  for (auto& bp : blocks) {
    AudioBlock& b = *bp;
    const uint32_t c = b.channelCount;
    if (!b.ownsBuffers) {
      b.clearState();
    }
    if (b.channelCount < c || b.capacityFrames < f || !b.ownsBuffers) {
      const uint32_t old = b.channelCount;
      b.allocate(c, f);
      if (old != c) b.layoutCode = channelLayoutCode(c);
    }
    b.frames = f;
  }
  capacityFrames = f;
  frames = int32_t(f);
}

bool ChannelGroupList::setFrames(uint32_t f) {
  for (const auto& b : blocks)
    if (b->ownsBuffers && b->capacityFrames < f) return false;
  for (auto& b : blocks) b->frames = f;
  frames = int32_t(f);
  return true;
}

}  // namespace VL::AB
