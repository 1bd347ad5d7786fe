#include "media/audiofiles/audio_stream.h"

#include <algorithm>
#include <new>

#include "dsp/base/audio_block.h"
#include "platform/storage.h"

namespace VL::MEDIA {

Metadata::~Metadata() {
  std::lock_guard<std::mutex> lock(mutex_);
  items_.clear();
}

void Metadata::setItem(MetadataItem item) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto same = std::find_if(items_.begin(), items_.end(), [&](const MetadataItem& i) { return i.name == item.name; });
  if (same != items_.end()) items_.erase(same);
  items_.push_back(std::move(item));
  changed_ = true;
}

bool Metadata::removeItem(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto same = std::find_if(items_.begin(), items_.end(), [&](const MetadataItem& i) { return i.name == name; });
  if (same == items_.end()) return false;
  items_.erase(same);
  changed_ = true;
  return true;
}

bool Metadata::findItem(const std::string& name, MetadataItem& out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const MetadataItem& i : items_) {
    if (i.name == name) {
      out = i;
      return true;
    }
  }
  return false;
}

std::vector<MetadataItem> Metadata::items() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_;
}

bool Metadata::takeChanged() {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool was = changed_;
  changed_ = false;
  return was;
}

AudioStream::~AudioStream() {
  // A derived stream closes its parser in its own destructor; what is left
  // here is an owned storage of a stream that was never closed.
  AudioStream::close();
}

void AudioStream::setFormat(const AudioFormat& format) { format_ = format; }

bool AudioStream::attach(VL::GP::IStorage* storage, bool randomAccess, bool ownsStorage) {
  storage_ = storage;
  randomAccess_ = randomAccess;
  ownsStorage_ = ownsStorage;
  return true;
}

void AudioStream::close() {
  if (ownsStorage_) delete storage_;
  storage_ = nullptr;
  randomAccess_ = false;
  ownsStorage_ = false;
}

namespace {

// Frames one piece of a whole-block read asks for: bounds the decoder's
// byte buffer whatever the block's length.
constexpr uint32_t kSubBlockFrames = 16384;

}  // namespace

uint32_t AudioDecoderStream::processInSubBlocks(VL::AB::AudioBlock& block) {
  const uint32_t total = block.frames;
  uint32_t done = 0;
  VL::AB::AudioBlock piece;
  while (done < total) {
    const uint32_t want = std::min(kSubBlockFrames, total - done);
    piece.view(block, done, want);
    const uint32_t got = read(piece);
    if (got == 0) break;
    done += std::min(got, want);
  }
  // The pieces marked what they wrote; the block learns it here.
  const uint32_t written = std::min(block.channelCount, uint32_t(std::max(format_.channels, 0)));
  for (uint32_t c = 0; c < written; ++c) block.setChannelSilent(c, false);
  if (written > 0) block.allSilent = false;
  block.invalidateLevels();
  return done;
}

uint32_t readWholeStream(AudioDecoderStream& stream, VL::AB::AudioBlock& block) {
  const AudioFormat& format = stream.format();
  if (!format.valid || format.channels <= 0 || format.frames <= 0) return 0;
  if (uint32_t(format.channels) > VL::AB::kMaxBlockChannels) return 0;
  try {
    block.resizeIfChanged(uint32_t(format.channels), uint32_t(format.frames));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return stream.processInSubBlocks(block);
}

}  // namespace VL::MEDIA
