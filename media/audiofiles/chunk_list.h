#pragma once

// RIFF-style chunk lists: a list id, a size, a form type and the chunks in
// file order. Small chunks are kept in memory; the sample data ("data")
// stays in its stream and is read or written in place.
//
// Sizes and positions read from a file are never trusted: a chunk that
// claims more bytes than the stream holds is kept short (unknown chunks
// with size 0, the data chunk with only the bytes present), and a list
// never holds more than kMaxChunks chunks.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/stream.h"

namespace VL::MEDIA {

// Reads a four-character code byte by byte, first character first. At an
// odd position one byte is read first and, when it is not 0, stepped back
// over: a missing pad byte is tolerated.
uint32_t readFourCC(VL::GP::Stream& stream);
void writeFourCC(VL::GP::Stream& stream, uint32_t code);

class ChunkBase {
 public:
  explicit ChunkBase(uint32_t id) : id_(id) {}
  ChunkBase(const ChunkBase&) = delete;
  ChunkBase& operator=(const ChunkBase&) = delete;
  virtual ~ChunkBase() = default;

  virtual std::unique_ptr<ChunkBase> clone() const = 0;
  // Reads the chunk after its id: the size, then what the kind keeps.
  virtual void read(VL::GP::Stream& stream);
  // Writes the chunk after its id: the size, then the payload.
  virtual void write(VL::GP::Stream& stream);
  // Payload bytes from offset; answers the bytes delivered.
  virtual uint64_t readData(void* buffer, uint64_t offset, uint64_t count) = 0;
  virtual void writeData(const void* buffer, uint64_t offset, uint64_t count) = 0;
  virtual uint32_t size() const { return size_; }
  virtual void setSize(uint32_t n) { size_ = n; }
  // Brings the size up to date before the list is written.
  virtual void prepareWrite() {}

  uint32_t id() const { return id_; }

 protected:
  uint32_t id_;
  uint32_t size_ = 0;
};

// A chunk whose payload is held in memory.
class MemoryCachedChunk : public ChunkBase {
 public:
  explicit MemoryCachedChunk(uint32_t id);

  std::unique_ptr<ChunkBase> clone() const override;
  // A size that is negative as a signed value, or larger than the bytes
  // left plus 32, becomes 0 and no payload is read (the list goes on right
  // after the size field). Only the bytes present are read.
  void read(VL::GP::Stream& stream) override;
  void write(VL::GP::Stream& stream) override;
  uint64_t readData(void* buffer, uint64_t offset, uint64_t count) override;
  // Grows the payload; size = max(size, end of the write).
  void writeData(const void* buffer, uint64_t offset, uint64_t count) override;

 protected:
  // The bytes held; fewer than the size when the stream ended early (the
  // rest reads and writes as zeros).
  std::vector<uint8_t> payload_;
};

// Any chunk id the reader does not know.
class UnknownChunk final : public MemoryCachedChunk {
 public:
  using MemoryCachedChunk::MemoryCachedChunk;
  std::unique_ptr<ChunkBase> clone() const override;
};

// A chunk whose payload stays in its stream (the sample data). The stream
// must outlive the chunk.
class StreamedChunk final : public ChunkBase {
 public:
  explicit StreamedChunk(uint32_t id) : ChunkBase(id) {}

  std::unique_ptr<ChunkBase> clone() const override;
  // Remembers the stream and the payload's start and skips the payload.
  void read(VL::GP::Stream& stream) override;
  // The size; then, to another stream, the payload copied in pieces; to
  // its own stream nothing more (the payload is already in place). Either
  // way the position ends after the payload.
  void write(VL::GP::Stream& stream) override;
  // At most what the chunk holds from offset.
  uint64_t readData(void* buffer, uint64_t offset, uint64_t count) override;
  // Writes in place; size = max(size, end of the write).
  void writeData(const void* buffer, uint64_t offset, uint64_t count) override;

  // Makes the chunk read and write `stream` with its payload at dataStart.
  void setSource(VL::GP::Stream* stream, int64_t dataStart) {
    source_ = stream;
    dataStart_ = dataStart;
  }
  VL::GP::Stream* source() const { return source_; }
  int64_t dataStart() const { return dataStart_; }

 private:
  VL::GP::Stream* source_ = nullptr;
  int64_t dataStart_ = 0;
};

// The WAVE "fmt " chunk: the six fields of the basic format record. Bytes
// beyond the first 16 of a longer chunk are skipped by the list.
class WaveFormatChunk final : public ChunkBase {
 public:
  WaveFormatChunk();

  std::unique_ptr<ChunkBase> clone() const override;
  void read(VL::GP::Stream& stream) override;
  // Size 16, then the fields with nAvgBytesPerSec = nBlockAlign x nSamplesPerSec.
  void write(VL::GP::Stream& stream) override;
  uint64_t readData(void*, uint64_t, uint64_t) override { return 0; }
  void writeData(const void*, uint64_t, uint64_t) override {}
  void prepareWrite() override { size_ = 16; }

  uint16_t wFormatTag = 1;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
};

class ChunkList {
 public:
  // Most chunks one list holds; parsing stops there.
  static constexpr size_t kMaxChunks = 65536;
  // Bytes before the first chunk's id: list id and size.
  static constexpr int64_t kHeaderSize = 8;

  ChunkList() = default;
  ChunkList(const ChunkList&) = delete;
  ChunkList& operator=(const ChunkList&) = delete;

  // Reads the list from the stream's position (the stream's byte order is
  // set to `byteOrder`, 1 = little-endian for RIFF). False when the list
  // header cannot be read. Parsing stops at the list's size, at the end of
  // the data and at a chunk cut inside its header; the chunks read before
  // stay, and the reader decides whether the ones it needs are there.
  bool read(VL::GP::Stream& stream, int32_t byteOrder = 1);
  // Writes the list id, the size of the chunks (each made even, plus its
  // 8-byte header, plus 4 for the form type), the form type and every
  // chunk; a pad byte when the position ends odd.
  void write(VL::GP::Stream& stream);

  // The first chunk of that id in file order; null when there is none.
  ChunkBase* find(uint32_t id) const;
  void append(std::unique_ptr<ChunkBase> chunk) { chunks_.push_back(std::move(chunk)); }
  void clear() { chunks_.clear(); }
  const std::vector<std::unique_ptr<ChunkBase>>& chunks() const { return chunks_; }

  uint32_t listId = 0;
  uint32_t listSize = 0;
  uint32_t formType = 0;

 private:
  std::vector<std::unique_ptr<ChunkBase>> chunks_;
};

}  // namespace VL::MEDIA
