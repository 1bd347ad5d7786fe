#pragma once

// Multi-channel 32-bit float audio blocks passed between the host, the host
// interface, the sample-rate converter, the instrument and the components,
// and the impulse responses the convolution models build. They live in the
// DSP layer (namespace VL::AB, the host interface's name for them) so that
// the models use them without reaching up into the host interface.
//
// A block either borrows its channel buffers (the host's buffers, or another
// block's) or owns them (32-byte aligned, allocated by the block). Beside the
// samples it carries a per-channel silence mask, a cache of each channel's
// peak level and a short list of timed events. ConstAudioBlock and
// AudioBlock share one layout; AudioBlock adds the writing operations.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace VL::GP {
class Stream;
}

namespace VL::AB {

// Most channels one block can carry (the host interface uses at most 8).
constexpr uint32_t kMaxBlockChannels = 512;
// Number of timed event slots a block carries.
constexpr int kBlockEventSlots = 16;
// Position (and value) of an empty event slot; the first such slot ends
// the list.
constexpr int32_t kNoBlockEvent = INT32_MAX;

struct BlockEvent {
  int32_t position = kNoBlockEvent;
  int32_t value = kNoBlockEvent;
};

// Inline list of timed events: a header value and 16 (position, value)
// slots. Positions include the block's start offset.
struct BlockEventList {
  double header = 0.0;
  std::array<BlockEvent, kBlockEventSlots> entries{};

  void clear();
  // Number of entries before the first empty one.
  int count() const;
};

// Cached peak level of one channel and a count of operations that are
// rewriting the channel at the moment.
struct ChannelLevel {
  float level = 0.0f;
  bool valid = false;
  int32_t busy = 0;
};

// Channel layout code from a channel count: 0..3 map to themselves,
// 4..8 to 5..9, anything else to 255.
int32_t channelLayoutCode(uint32_t channels);

// Channel count of a channel-group arrangement code: 0 -> 0, 1 -> 1,
// 2 -> 2, 3 and 4 -> 3, 5 -> 4, 6 -> 5, 7 -> 6, 8 -> 7, anything else -> 8.
uint32_t channelCountOfArrangement(int32_t arrangement);

class ConstAudioBlock {
 public:
  ConstAudioBlock();
  virtual ~ConstAudioBlock();

  ConstAudioBlock(const ConstAudioBlock&) = delete;
  ConstAudioBlock& operator=(const ConstAudioBlock&) = delete;

  // Releases the current buffers, then gives the block n owned, 32-byte
  // aligned buffers of f frames each (null pointers when f is 0). Throws
  // std::bad_alloc when memory runs out; the block is then released.
  void allocate(uint32_t channels, uint32_t frames);
  // Frees owned buffers (at their true start) and forgets borrowed ones.
  void release();
  // Frees owned buffers and clears the counts; the pointer array stays.
  void freeChannels();

  bool hasAudio() const { return !allSilent && channels != nullptr; }

  float* channel(uint32_t c) const { return (channels != nullptr && c < channelCount) ? channels[c] : nullptr; }
  bool isChannelSilent(uint32_t c) const {
    return c < kMaxBlockChannels && ((silenceMask[c >> 6] >> (c & 63)) & 1u) != 0;
  }
  void setChannelSilent(uint32_t c, bool silent);
  void clearSilenceMask() { silenceMask.fill(0); }
  // The low 32 bits of the silence mask, the rest cleared.
  void setSilenceMask32(uint32_t mask);

  // Peak absolute sample value of one channel over its frames; stored in
  // the level cache and marked valid. 0 for a channel without samples.
  float channelLevel(uint32_t c);
  void invalidateLevels();
  void clearLevels();

  // Empties the block's state without freeing owned buffers' memory
  // accounting: silence mask, layout code, flags, channel pointers, counts
  // and offset cleared, events pointing at the block's own list.
  void clearState();

  // Wraps a caller's channel-pointer array without copying; the channel
  // count, the silence mask and the whole-block silence flag stay. An owned
  // buffer is released first. `input` marks the buffers read-only.
  void borrow(float* const* channelPointers, uint32_t frameCount, bool input);

  // Stream record: u32 1, u32 frames, u32 channels, then each channel's
  // samples as 32-bit floats, channel 0 first.
  void writeToStream(VL::GP::Stream& stream) const;
  // Reads that record; a version other than 1 reads nothing more. Counts
  // read from the stream are checked before anything is allocated; a bad
  // record leaves the samples as they were and returns false.
  bool readFromStream(VL::GP::Stream& stream);

  // Fields, in the order the rest of the system knows them.
  uint32_t channelCount = 0;
  std::array<float*, kMaxBlockChannels> ownChannels{};
  std::array<ChannelLevel, kMaxBlockChannels> levels{};
  float* const* channels = nullptr;
  std::array<uint64_t, kMaxBlockChannels / 64> silenceMask{};
  int32_t layoutCode = 0;
  bool ownsBuffers = false;
  bool readOnly = false;
  bool allSilent = false;
  uint32_t capacityFrames = 0;
  uint32_t frames = 0;
  int32_t startOffset = 0;
  BlockEventList eventStore;
  BlockEventList* events = &eventStore;

 protected:
  void freeOwnedBuffers();
};

class AudioBlock : public ConstAudioBlock {
 public:
  AudioBlock() = default;

  // Grows the block when it has fewer channels or less capacity (setting
  // the layout code when the count changed); always sets frames.
  void setSize(uint32_t channels, uint32_t frames);
  // Grows the buffers (same channel count) when the capacity is below f,
  // then sets the frame count.
  void setFrameCount(uint32_t frames);
  // Re-allocates only when the channel or frame count differs; recomputes
  // the layout code when the channel count changed; sets the frame count.
  void resizeIfChanged(uint32_t channels, uint32_t frames);

  // A window into the source: channel pointers advanced by offset frames,
  // silence marks copied, events shared; levels copied only for a full
  // range of a source with valid levels. No samples are copied.
  void view(const ConstAudioBlock& source, uint32_t offset, uint32_t count);
  // Moves a window back to the start of its buffers.
  void rewind();

  // Copies count frames of every channel not silent in the source (from
  // sourceOffset) to destOffset; silent channels are marked silent here.
  // The frame count becomes at least destOffset + count; the source's
  // events in the range are copied, shifted. The block must be large enough.
  void copyRange(const ConstAudioBlock& source, uint32_t destOffset, uint32_t sourceOffset, uint32_t count);

  // Multiplies every channel by gain (nothing when gain is 1); a valid,
  // unshared level stays valid, scaled.
  void applyGain(float gain);
  // Linear gain ramp from start to end over the block (constant when equal).
  void applyGainRamp(float start, float end);
  void applyGainRamp(float start, float end, uint32_t offset, uint32_t count);
  // Adds source x gain for each channel present and silent in neither,
  // over the shorter frame count; nothing for gain 0.
  void addScaled(const ConstAudioBlock& source, float gain);
  // Reverses the order of the frames of the range in every non-silent channel.
  void reverseRange(uint32_t offset, uint32_t count);
  // Zeroes every channel and marks it silent.
  void clearSamples();

  // Stores (position + offset, value) in the first free slot; with none
  // free it replaces the slot whose position is nearest.
  void addEvent(int32_t position, int32_t value);
  // Frees the slots whose positions lie in [from, to).
  void removeEventsInRange(int32_t from, int32_t to);

  // Largest channel level (cached where valid, else computed).
  float peak();
  // Clears 16 channel states and empties the event slots.
  void resetState();
};

// The host interface's channel groups of one direction: owned blocks that
// all carry the same frame count in a block.
struct ChannelGroupList {
  std::vector<std::unique_ptr<AudioBlock>> blocks;
  uint32_t capacityFrames = 0;
  int32_t frames = 0;
  bool shiftEvents = false;

  size_t size() const { return blocks.size(); }
  bool empty() const { return blocks.empty(); }
  AudioBlock& operator[](size_t i) { return *blocks[i]; }
  const AudioBlock& operator[](size_t i) const { return *blocks[i]; }
  void clear() {
    blocks.clear();
    frames = 0;
    capacityFrames = 0;
    shiftEvents = false;
  }
  uint32_t totalChannels() const;

  // Gives every block owned buffers of at least f frames with its present
  // channel count (borrowed blocks become owning); frames = f throughout.
  void allocateAll(uint32_t frames);
  // Sets every block's frame count and the list's; never allocates. False
  // (nothing changed) when a block lacks the capacity.
  bool setFrames(uint32_t frames);
};

// Reads two u32 values in the stream's byte order (a record's kind and
// version).
void readU32Pair(VL::GP::Stream& stream, uint32_t& first, uint32_t& second);

}  // namespace VL::AB
