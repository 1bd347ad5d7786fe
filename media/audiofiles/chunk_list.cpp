#include "media/audiofiles/chunk_list.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "media/audiofiles/audio_stream.h"

namespace VL::MEDIA {

namespace {

// Pieces in which payloads are copied or read from a storage that cannot
// tell its size.
constexpr uint64_t kCopyPiece = 1024;
constexpr uint64_t kUnsizedReadPiece = 65536;

// Bytes the storage holds after the position; -1 when it cannot tell.
int64_t bytesLeft(VL::GP::Stream& stream) {
  VL::GP::IStorage* storage = stream.storage();
  if (!storage) return 0;
  const int64_t size = storage->size();
  const int64_t pos = storage->tell();
  if (size < 0 || pos < 0) return -1;
  return pos >= size ? 0 : size - pos;
}

}  // namespace

uint32_t readFourCC(VL::GP::Stream& stream) {
  const int64_t pos = stream.tell();
  if (pos >= 0 && (pos & 1) != 0) {
    const uint8_t pad = stream.readUInt8();
    if (!stream.good()) return 0;
    if (pad != 0) stream.seek(pos, 0);
  }
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i) code = (code << 8) | stream.readUInt8();
  return code;
}

void writeFourCC(VL::GP::Stream& stream, uint32_t code) {
  for (int shift = 24; shift >= 0; shift -= 8) stream.writeUInt8(uint8_t(code >> shift));
}

// ---------------------------------------------------------------------------
// ChunkBase

void ChunkBase::read(VL::GP::Stream& stream) { size_ = stream.readUInt32(); }

void ChunkBase::write(VL::GP::Stream& stream) { stream.writeUInt32(size_); }

// ---------------------------------------------------------------------------
// MemoryCachedChunk

MemoryCachedChunk::MemoryCachedChunk(uint32_t id) : ChunkBase(id) {}

std::unique_ptr<ChunkBase> MemoryCachedChunk::clone() const {
  auto copy = std::make_unique<MemoryCachedChunk>(id_);
  copy->size_ = size_;
  copy->payload_ = payload_;
  return copy;
}

void MemoryCachedChunk::read(VL::GP::Stream& stream) {
  size_ = stream.readUInt32();
  payload_.clear();
  if (!stream.good()) return;
  const int64_t left = bytesLeft(stream);
  if (int32_t(size_) < 0 || (left >= 0 && uint64_t(size_) > uint64_t(left) + 32)) {
    size_ = 0;
    return;
  }
  if (left >= 0) {
    // Only the bytes present: a size up to 32 bytes beyond the end is kept,
    // its missing bytes read as zeros.
    const uint64_t n = std::min<uint64_t>(size_, uint64_t(left));
    payload_.resize(size_t(n));
    if (n) payload_.resize(size_t(stream.readBytes(payload_.data(), n)));
    return;
  }
  // A storage that cannot tell its size: bounded pieces until the size is
  // reached or the data ends, so a false size costs only what is there.
  uint64_t want = size_;
  while (want > 0 && stream.good()) {
    const size_t at = payload_.size();
    const uint64_t piece = std::min(want, kUnsizedReadPiece);
    payload_.resize(at + size_t(piece));
    const uint64_t got = stream.readBytes(payload_.data() + at, piece);
    payload_.resize(at + size_t(got));
    if (got < piece) break;
    want -= got;
  }
}

void MemoryCachedChunk::write(VL::GP::Stream& stream) {
  stream.writeUInt32(size_);
  const uint64_t held = std::min<uint64_t>(payload_.size(), size_);
  if (held) stream.writeBytes(payload_.data(), held);
  static const uint8_t zeros[kCopyPiece] = {};
  for (uint64_t rest = size_ - held; rest > 0;) {
    const uint64_t n = std::min(rest, kCopyPiece);
    if (stream.writeBytes(zeros, n) != n) break;
    rest -= n;
  }
}

uint64_t MemoryCachedChunk::readData(void* buffer, uint64_t offset, uint64_t count) {
  const uint64_t held = std::min<uint64_t>(payload_.size(), size_);
  if (offset >= held) return 0;
  const uint64_t n = std::min(count, held - offset);
  std::memcpy(buffer, payload_.data() + offset, size_t(n));
  return n;
}

void MemoryCachedChunk::writeData(const void* buffer, uint64_t offset, uint64_t count) {
  if (count == 0 || offset > std::numeric_limits<uint32_t>::max() ||
      count > std::numeric_limits<uint32_t>::max() - offset)
    return;
  const uint64_t end = offset + count;
  if (payload_.size() < end) payload_.resize(size_t(end));
  std::memcpy(payload_.data() + offset, buffer, size_t(count));
  size_ = std::max<uint32_t>(size_, uint32_t(end));
}

std::unique_ptr<ChunkBase> UnknownChunk::clone() const {
  auto copy = std::make_unique<UnknownChunk>(id_);
  copy->size_ = size_;
  copy->payload_ = payload_;
  return copy;
}

// ---------------------------------------------------------------------------
// StreamedChunk

std::unique_ptr<ChunkBase> StreamedChunk::clone() const {
  auto copy = std::make_unique<StreamedChunk>(id_);
  copy->size_ = size_;
  copy->source_ = source_;
  copy->dataStart_ = dataStart_;
  return copy;
}

void StreamedChunk::read(VL::GP::Stream& stream) {
  size_ = stream.readUInt32();
  source_ = &stream;
  dataStart_ = stream.tell();
  // The list moves past the payload (clipped to the data present).
}

void StreamedChunk::write(VL::GP::Stream& stream) {
  stream.writeUInt32(size_);
  if (!source_) return;
  if (source_ == &stream) {
    // The payload is already in place.
    stream.seek(dataStart_ + int64_t(size_), 0);
    return;
  }
  source_->seek(dataStart_, 0);
  uint8_t piece[kCopyPiece];
  for (uint64_t rest = size_; rest > 0;) {
    const uint64_t n = std::min(rest, kCopyPiece);
    const uint64_t got = source_->readBytes(piece, n);
    if (got == 0 || stream.writeBytes(piece, got) != got) break;
    rest -= got;
  }
}

uint64_t StreamedChunk::readData(void* buffer, uint64_t offset, uint64_t count) {
  if (!source_ || offset >= size_) return 0;
  const int64_t target = dataStart_ + int64_t(offset);
  if (!source_->good() || source_->tell() != target) source_->seek(target, 0);
  if (!source_->good()) return 0;
  const uint64_t n = std::min<uint64_t>(count, uint64_t(size_) - offset);
  return source_->readBytes(buffer, n);
}

void StreamedChunk::writeData(const void* buffer, uint64_t offset, uint64_t count) {
  if (!source_) return;
  source_->seek(dataStart_ + int64_t(offset), 0);
  if (!source_->good()) return;
  source_->writeBytes(buffer, count);
  const int64_t end = source_->tell() - dataStart_;
  if (end > 0) size_ = uint32_t(std::min<int64_t>(std::max<int64_t>(size_, end), std::numeric_limits<uint32_t>::max()));
}

// ---------------------------------------------------------------------------
// WaveFormatChunk

WaveFormatChunk::WaveFormatChunk() : ChunkBase(fourCC("fmt ")) {}

std::unique_ptr<ChunkBase> WaveFormatChunk::clone() const {
  auto copy = std::make_unique<WaveFormatChunk>();
  copy->size_ = size_;
  copy->wFormatTag = wFormatTag;
  copy->nChannels = nChannels;
  copy->nSamplesPerSec = nSamplesPerSec;
  copy->nAvgBytesPerSec = nAvgBytesPerSec;
  copy->nBlockAlign = nBlockAlign;
  copy->wBitsPerSample = wBitsPerSample;
  return copy;
}

void WaveFormatChunk::read(VL::GP::Stream& stream) {
  size_ = stream.readUInt32();
  wFormatTag = stream.readUInt16();
  nChannels = stream.readUInt16();
  nSamplesPerSec = stream.readUInt32();
  nAvgBytesPerSec = stream.readUInt32();
  nBlockAlign = stream.readUInt16();
  wBitsPerSample = stream.readUInt16();
}

void WaveFormatChunk::write(VL::GP::Stream& stream) {
  size_ = 16;
  nAvgBytesPerSec = uint32_t(nBlockAlign) * nSamplesPerSec;
  stream.writeUInt32(size_);
  stream.writeUInt16(wFormatTag);
  stream.writeUInt16(nChannels);
  stream.writeUInt32(nSamplesPerSec);
  stream.writeUInt32(nAvgBytesPerSec);
  stream.writeUInt16(nBlockAlign);
  stream.writeUInt16(wBitsPerSample);
}

// ---------------------------------------------------------------------------
// ChunkList

bool ChunkList::read(VL::GP::Stream& stream, int32_t byteOrder) {
  chunks_.clear();
  if (!stream.storage()) return false;
  stream.setByteOrder(byteOrder);
  listId = readFourCC(stream);
  listSize = stream.readUInt32();
  formType = readFourCC(stream);
  if (!stream.good()) return false;

  const int64_t end = int64_t(listSize) + kHeaderSize;
  const int64_t storageSize = stream.storage()->size();
  while (stream.good() && chunks_.size() < kMaxChunks) {
    const int64_t pos = stream.tell();
    if (pos < 0 || pos >= end) break;
    // No room for another chunk header: the list ends with the data, even
    // when its size claims more.
    if (storageSize >= 0 && pos + 8 > storageSize) break;
    const uint32_t id = readFourCC(stream);
    if (!stream.good()) break;
    std::unique_ptr<ChunkBase> chunk;
    if (id == fourCC("data"))
      chunk = std::make_unique<StreamedChunk>(id);
    else if (id == fourCC("fmt "))
      chunk = std::make_unique<WaveFormatChunk>();
    else
      chunk = std::make_unique<UnknownChunk>(id);
    const int64_t afterId = stream.tell();
    chunk->read(stream);
    // A chunk cut inside its own header ends the list without it.
    if (!stream.good()) break;
    int64_t next = afterId + 4 + int64_t(chunk->size());
    chunks_.push_back(std::move(chunk));
    if (storageSize >= 0 && next >= storageSize) break;
    if ((next & 1) != 0 && next < end) {
      stream.seek(next, 0);
      const uint8_t pad = stream.readUInt8();
      if (!stream.good()) break;
      if (pad == 0) ++next;
    }
    stream.seek(next, 0);
  }
  // What was read before a failure stays: the reader decides whether the
  // chunks it needs are there.
  return true;
}

void ChunkList::write(VL::GP::Stream& stream) {
  for (auto& chunk : chunks_) chunk->prepareWrite();
  uint64_t total = 4;
  for (const auto& chunk : chunks_) total += ((uint64_t(chunk->size()) + 1) & ~uint64_t(1)) + 8;
  listSize = uint32_t(std::min<uint64_t>(total, std::numeric_limits<uint32_t>::max()));
  stream.setByteOrder(1);
  writeFourCC(stream, listId);
  stream.writeUInt32(listSize);
  writeFourCC(stream, formType);
  for (auto& chunk : chunks_) {
    writeFourCC(stream, chunk->id());
    chunk->write(stream);
    // Every chunk starts at an even position: an odd payload is padded.
    if ((stream.tell() & 1) != 0) stream.writeUInt8(0);
  }
}

ChunkBase* ChunkList::find(uint32_t id) const {
  for (const auto& chunk : chunks_)
    if (chunk->id() == id) return chunk.get();
  return nullptr;
}

}  // namespace VL::MEDIA
