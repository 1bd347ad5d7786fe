#include "media/audiofiles/wave_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/base/audio_block.h"
#include "platform/storage.h"

namespace VL::MEDIA {

namespace DETAIL {

namespace {

// The single-precision scale factors of the integer formats.
constexpr float kScale8 = 0.007874016f;                   // 1/127
constexpr float kScale16 = 3.051851e-05f;                 // 1/32767
constexpr float kScale32 = 4.656612873077392578125e-10f;  // 2^-31
constexpr double kFullScale32 = 2147483640.0;

inline int32_t le32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

void read8(const uint8_t* bytes, uint32_t frames, uint32_t frameSize, uint32_t channels, float* const* out) {
  for (uint32_t c = 0; c < channels; ++c) {
    float* o = out[c];
    if (!o) continue;
    const uint8_t* p = bytes + c;
    for (uint32_t f = 0; f < frames; ++f, p += frameSize) o[f] = float(*p) * kScale8 - 1.0f;
  }
}

void read16(const uint8_t* bytes, uint32_t frames, uint32_t frameSize, uint32_t channels, float* const* out) {
  for (uint32_t c = 0; c < channels; ++c) {
    float* o = out[c];
    if (!o) continue;
    const uint8_t* p = bytes + 2 * c;
    for (uint32_t f = 0; f < frames; ++f, p += frameSize)
      o[f] = float(int16_t(uint16_t(p[0] | (p[1] << 8)))) * kScale16;
  }
}

void read24(const uint8_t* bytes, uint32_t frames, uint32_t frameSize, uint32_t channels, float* const* out) {
  for (uint32_t c = 0; c < channels; ++c) {
    float* o = out[c];
    if (!o) continue;
    const uint8_t* p = bytes + 3 * c;
    for (uint32_t f = 0; f < frames; ++f, p += frameSize) {
      const int32_t v = int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24));
      o[f] = float(v) * kScale32;
    }
  }
}

void read32(const uint8_t* bytes, uint32_t frames, uint32_t frameSize, uint32_t channels, float* const* out) {
  for (uint32_t c = 0; c < channels; ++c) {
    float* o = out[c];
    if (!o) continue;
    const uint8_t* p = bytes + 4 * c;
    for (uint32_t f = 0; f < frames; ++f, p += frameSize) o[f] = float(le32(p)) * kScale32;
  }
}

void readFloat(const uint8_t* bytes, uint32_t frames, uint32_t frameSize, uint32_t channels, float* const* out) {
  for (uint32_t c = 0; c < channels; ++c) {
    float* o = out[c];
    if (!o) continue;
    const uint8_t* p = bytes + 4 * c;
    for (uint32_t f = 0; f < frames; ++f, p += frameSize) {
      const uint32_t bits = uint32_t(le32(p));
      std::memcpy(&o[f], &bits, sizeof bits);
    }
  }
}

// Clamped to [-1, 1]; NaN gives 0.
inline double clamped(float x) {
  if (!(x == x)) return 0.0;
  return std::min(1.0, std::max(-1.0, double(x)));
}

// Nearest integer, ties to even (the default rounding mode).
inline double nearest(double v) { return std::nearbyint(v); }

inline float sampleAt(const float* const* in, uint32_t c, uint32_t f) { return in[c] ? in[c][f] : 0.0f; }

void write8(const float* const* in, uint32_t frames, uint32_t frameSize, uint32_t channels, uint8_t* bytes) {
  for (uint32_t f = 0; f < frames; ++f)
    for (uint32_t c = 0; c < channels; ++c)
      bytes[f * frameSize + c] = uint8_t(nearest((clamped(sampleAt(in, c, f)) + 1.0) * 127.0));
}

void write16(const float* const* in, uint32_t frames, uint32_t frameSize, uint32_t channels, uint8_t* bytes) {
  for (uint32_t f = 0; f < frames; ++f)
    for (uint32_t c = 0; c < channels; ++c) {
      const uint16_t v = uint16_t(int16_t(nearest(clamped(sampleAt(in, c, f)) * 32767.0)));
      uint8_t* p = bytes + f * frameSize + 2 * c;
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
    }
}

void write24(const float* const* in, uint32_t frames, uint32_t frameSize, uint32_t channels, uint8_t* bytes) {
  for (uint32_t f = 0; f < frames; ++f)
    for (uint32_t c = 0; c < channels; ++c) {
      const uint32_t v = uint32_t(int32_t(nearest(clamped(sampleAt(in, c, f)) * kFullScale32)));
      uint8_t* p = bytes + f * frameSize + 3 * c;
      p[0] = uint8_t(v >> 8);
      p[1] = uint8_t(v >> 16);
      p[2] = uint8_t(v >> 24);
    }
}

void write32(const float* const* in, uint32_t frames, uint32_t frameSize, uint32_t channels, uint8_t* bytes) {
  for (uint32_t f = 0; f < frames; ++f)
    for (uint32_t c = 0; c < channels; ++c) {
      const uint32_t v = uint32_t(int32_t(nearest(clamped(sampleAt(in, c, f)) * kFullScale32)));
      uint8_t* p = bytes + f * frameSize + 4 * c;
      for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
    }
}

void writeFloat(const float* const* in, uint32_t frames, uint32_t frameSize, uint32_t channels, uint8_t* bytes) {
  for (uint32_t f = 0; f < frames; ++f)
    for (uint32_t c = 0; c < channels; ++c) {
      const float x = float(clamped(sampleAt(in, c, f)));
      uint32_t v = 0;
      std::memcpy(&v, &x, sizeof v);
      uint8_t* p = bytes + f * frameSize + 4 * c;
      for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
    }
}

WaveReadConverter readConverter(int32_t bits, int32_t tag) {
  switch (bits) {
    case 8:
      return read8;
    case 16:
      return read16;
    case 20:
    case 24:
      return read24;
    case 32:
      return tag == kFormatTagFloat ? readFloat : tag == kFormatTagPcm ? read32 : nullptr;
    default:
      return nullptr;
  }
}

WaveWriteConverter writeConverter(int32_t bits, int32_t tag) {
  switch (bits) {
    case 8:
      return write8;
    case 16:
      return write16;
    case 20:
    case 24:
      return write24;
    case 32:
      return tag == kFormatTagFloat ? writeFloat : tag == kFormatTagPcm ? write32 : nullptr;
    default:
      return nullptr;
  }
}

int32_t clampToInt32(uint64_t v) {
  return int32_t(std::min<uint64_t>(v, uint64_t(std::numeric_limits<int32_t>::max())));
}

}  // namespace

uint32_t WaveStreamTools::containerBytes(int32_t bitsPerSample) {
  switch (bitsPerSample) {
    case 8:
      return 1;
    case 16:
      return 2;
    case 20:
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 0;
  }
}

void WaveStreamTools::releaseTools() {
  data_ = nullptr;
  fmt_ = nullptr;
  list_.clear();
  parser_.reset();
  position_ = 0;
  frameSize_ = 0;
  container_ = 0;
}

}  // namespace DETAIL

// ---------------------------------------------------------------------------
// WaveDecoderStream

WaveDecoderStream::~WaveDecoderStream() { WaveDecoderStream::close(); }

bool WaveDecoderStream::attach(VL::GP::IStorage* storage, bool randomAccess, bool ownsStorage) {
  if (!storage) return false;
  releaseTools();
  AudioStream::attach(storage, randomAccess, ownsStorage);
  parser_ = std::make_unique<VL::GP::Stream>(storage);
  parser_->setByteOrder(1);
  return true;
}

void WaveDecoderStream::close() {
  releaseTools();
  convert_ = nullptr;
  AudioStream::close();
}

bool WaveDecoderStream::open() {
  using namespace DETAIL;
  format_.valid = false;
  convert_ = nullptr;
  data_ = nullptr;
  fmt_ = nullptr;
  if (!parser_) return false;
  VL::GP::Stream& s = *parser_;
  s.seek(0, 0);
  const uint32_t riff = readFourCC(s);
  s.readUInt32();
  const uint32_t wave = readFourCC(s);
  if (!s.good() || riff != fourCC("RIFF") || wave != fourCC("WAVE")) return false;
  s.seek(0, 0);
  if (!list_.read(s, 1)) return false;

  auto* data = dynamic_cast<StreamedChunk*>(list_.find(fourCC("data")));
  auto* fmt = dynamic_cast<WaveFormatChunk*>(list_.find(fourCC("fmt ")));
  if (!data || !fmt || fmt->size() < 16) return false;
  const int32_t tag = fmt->wFormatTag;
  if (tag != kFormatTagPcm && tag != kFormatTagFloat) return false;
  if (fmt->nSamplesPerSec == 0 || fmt->nSamplesPerSec > uint32_t(std::numeric_limits<int32_t>::max())) return false;
  if (fmt->nChannels == 0 || fmt->nChannels > VL::AB::kMaxBlockChannels) return false;
  const uint32_t container = containerBytes(fmt->wBitsPerSample);
  const WaveReadConverter convert = readConverter(fmt->wBitsPerSample, tag);
  if (container == 0 || !convert) return false;

  const uint32_t frameSize = container * fmt->nChannels;
  // Only the bytes the storage holds count as frames.
  uint64_t dataBytes = data->size();
  const int64_t storageSize = s.storage()->size();
  if (storageSize >= 0)
    dataBytes = std::min<uint64_t>(dataBytes, uint64_t(std::max<int64_t>(0, storageSize - data->dataStart())));
  const uint64_t frames = dataBytes / frameSize;

  format_.formatTag = tag;
  format_.sampleRate = int32_t(fmt->nSamplesPerSec);
  format_.channels = fmt->nChannels;
  format_.bitsPerSample = fmt->wBitsPerSample;
  format_.bitRate = clampToInt32(uint64_t(fmt->nAvgBytesPerSec) * 8);
  format_.frames = clampToInt32(frames);
  format_.framesPerBlock = clampToInt32(uint64_t(fmt->nChannels) * fmt->nBlockAlign);
  format_.blockCount = format_.framesPerBlock > 0 ? format_.frames / format_.framesPerBlock : 0;
  format_.variableBitRate = false;
  format_.seekable = true;
  format_.valid = true;

  data_ = data;
  fmt_ = fmt;
  container_ = container;
  frameSize_ = frameSize;
  convert_ = convert;
  position_ = 0;
  return true;
}

uint32_t WaveDecoderStream::read(VL::AB::AudioBlock& block) {
  if (!data_ || !convert_ || frameSize_ == 0 || block.frames == 0) return 0;
  const uint32_t frames = block.frames;
  const uint64_t bytes = uint64_t(frameSize_) * frames;
  if (buffer_.size() < bytes) buffer_.resize(size_t(bytes));
  std::fill(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(bytes), uint8_t(0));
  const uint64_t got = data_->readData(buffer_.data(), uint64_t(position_) * frameSize_, bytes);

  const uint32_t channels = std::min<uint32_t>(block.channelCount, uint32_t(format_.channels));
  if (block.channels && channels > 0) {
    convert_(buffer_.data(), frames, frameSize_, channels, block.channels);
    for (uint32_t c = 0; c < channels; ++c)
      if (block.channels[c]) block.setChannelSilent(c, false);
    block.allSilent = false;
    block.invalidateLevels();
  }
  const uint32_t read = uint32_t(got / frameSize_);
  position_ = uint32_t(std::min<uint64_t>(uint64_t(position_) + read, std::numeric_limits<uint32_t>::max()));
  return read;
}

bool WaveDecoderStream::seek(uint32_t frame) {
  position_ = frame;
  return true;
}

// ---------------------------------------------------------------------------
// WaveEncoderStream

WaveEncoderStream::~WaveEncoderStream() { WaveEncoderStream::close(); }

bool WaveEncoderStream::attach(VL::GP::IStorage* storage, bool randomAccess, bool ownsStorage) {
  if (!storage) return false;
  releaseTools();
  begun_ = false;
  AudioStream::attach(storage, randomAccess, ownsStorage);
  parser_ = std::make_unique<VL::GP::Stream>(storage);
  parser_->setByteOrder(1);
  fileStart_ = storage->tell();
  return true;
}

void WaveEncoderStream::close() {
  if (begun_ && parser_ && fileStart_ >= 0) {
    parser_->seek(fileStart_, 0);
    list_.write(*parser_);
  }
  begun_ = false;
  convert_ = nullptr;
  fileStart_ = -1;
  releaseTools();
  AudioStream::close();
}

bool WaveEncoderStream::begin() {
  using namespace DETAIL;
  if (!parser_ || fileStart_ < 0) return false;
  VL::GP::Stream& s = *parser_;
  s.seek(fileStart_, 0);
  if (begun_) return s.good();

  const int32_t tag = format_.formatTag;
  if (tag != kFormatTagPcm && tag != kFormatTagFloat) return false;
  if (format_.channels <= 0 || uint32_t(format_.channels) > VL::AB::kMaxBlockChannels) return false;
  if (format_.sampleRate <= 0) return false;
  const uint32_t container = containerBytes(format_.bitsPerSample);
  const WaveWriteConverter convert = writeConverter(format_.bitsPerSample, tag);
  if (container == 0 || !convert) return false;

  list_.clear();
  list_.listId = fourCC("RIFF");
  list_.formType = fourCC("WAVE");
  auto fmt = std::make_unique<WaveFormatChunk>();
  fmt->wFormatTag = uint16_t(tag);
  fmt->nChannels = uint16_t(format_.channels);
  fmt->nSamplesPerSec = uint32_t(format_.sampleRate);
  fmt->nBlockAlign = uint16_t(container * uint32_t(format_.channels));
  fmt->nAvgBytesPerSec = uint32_t(fmt->nBlockAlign) * fmt->nSamplesPerSec;
  fmt->wBitsPerSample = uint16_t(format_.bitsPerSample);
  fmt_ = fmt.get();
  list_.append(std::move(fmt));
  list_.write(s);
  // The data chunk's id and size, written at close.
  const uint8_t header[8] = {};
  s.writeBytes(header, sizeof header);
  if (!s.good()) {
    releaseTools();
    return false;
  }
  auto data = std::make_unique<StreamedChunk>(fourCC("data"));
  data->setSource(&s, s.tell());
  data_ = data.get();
  list_.append(std::move(data));

  container_ = container;
  frameSize_ = container * uint32_t(format_.channels);
  convert_ = convert;
  position_ = 0;
  format_.frames = 0;
  format_.valid = true;
  begun_ = true;
  return true;
}

uint32_t WaveEncoderStream::write(const VL::AB::AudioBlock& block) {
  if (!begun_ || !data_ || !convert_ || block.frames == 0) return 0;
  const uint32_t frames = block.frames;
  const uint64_t offset = uint64_t(position_) * frameSize_;
  const uint64_t bytes = uint64_t(frameSize_) * frames;
  // The data chunk's size is a 32-bit field, and the list around it adds
  // its headers.
  if (offset + bytes > uint64_t(std::numeric_limits<uint32_t>::max()) - 64) return 0;
  if (buffer_.size() < bytes) buffer_.resize(size_t(bytes));

  const uint32_t channels = uint32_t(format_.channels);
  const float* in[VL::AB::kMaxBlockChannels] = {};
  for (uint32_t c = 0; c < channels && c < block.channelCount; ++c)
    in[c] = (block.channels && !block.isChannelSilent(c)) ? block.channels[c] : nullptr;
  convert_(in, frames, frameSize_, channels, buffer_.data());

  data_->writeData(buffer_.data(), offset, bytes);
  if (!parser_->good()) return 0;
  position_ += frames;
  format_.frames =
      std::max(format_.frames, int32_t(std::min<uint64_t>(position_, std::numeric_limits<int32_t>::max())));
  return frames;
}

bool WaveEncoderStream::seek(uint32_t frame) {
  position_ = frame;
  return true;
}

}  // namespace VL::MEDIA
