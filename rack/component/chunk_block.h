#pragma once

// Chunk blocks: the binary frame of state in streams. A header names the
// block's tag, counts its values and records where it ends, so a reader can
// take the values it knows, stop early and jump to the end:
//   u32 magic 0xC1516362, u32 frame version 2, u32 tag, u32 count, u32 end
// (the absolute stream position after the block), then the values. Older
// magics 0x41516362 and 0xDEADBEEF are read with the same layout; a block
// without magic is read as u32 count, u32 end (tag 0).
//
// The reader never trusts the header: a value is read only while the count
// lasts and the position has not passed the end, and lengths of texts are
// checked against the bytes that are there (the stream's own checks).
//
// A uuid is a nested block of eleven values: u32, u16, u16 and eight u8,
// the 16 bytes of the uuid in memory order; the block counts as one value
// of the block that holds it.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace VL::GP {
class Stream;
}

namespace VL::ORA::DB {

constexpr uint32_t kChunkBlockMagic = 0xC1516362u;
constexpr uint32_t kChunkBlockOldMagic = 0x41516362u;
constexpr uint32_t kChunkBlockOlderMagic = 0xDEADBEEFu;

class ChunkBlockError : public std::runtime_error {
 public:
  explicit ChunkBlockError(const std::string& what) : std::runtime_error(what) {}
};

class ChunkBlock {
 public:
  VL::GP::Stream* stream() const { return stream_; }
  int32_t remaining() const { return remaining_; }
  int64_t start() const { return start_; }
  int64_t end() const { return end_; }
  uint32_t tag() const { return tag_; }

 protected:
  VL::GP::Stream* stream_ = nullptr;
  int32_t remaining_ = 0;
  int64_t start_ = 0;
  int64_t end_ = 0;
  uint32_t tag_ = 0;
};

class ChunkBlockRead : public ChunkBlock {
 public:
  // Reads the header; never throws (a failure leaves the block invalid).
  explicit ChunkBlockRead(VL::GP::Stream& stream);
  // Seeks to the block's end.
  ~ChunkBlockRead();
  ChunkBlockRead(const ChunkBlockRead&) = delete;
  ChunkBlockRead& operator=(const ChunkBlockRead&) = delete;

  // The version of the block: the tag, 0 for a headerless block.
  uint32_t version() const { return tag_; }
  bool hasHeaderMagic() const { return magic_; }

  // True when another value may be read: values remain, the position has
  // not passed the end and the stream is good.
  bool hasMore() const;
  // Each reader leaves the variable unchanged and answers false when no
  // value may be read or the read failed.
  bool read(uint8_t& value);
  bool read(uint16_t& value);
  bool read(uint32_t& value);
  bool read(int32_t& value);
  bool read(float& value);
  // 32-bit byte count and bytes.
  bool readString(std::string& value);
  // 32-bit UTF-16 unit count and units, as UTF-8.
  bool readWideString(std::string& value);
  // Consumes one value slot for a nested block the caller reads itself.
  bool takeNested();
  // A uuid block as one value: its values are read one by one (bytes the
  // block does not hold keep what they were) and the stream moves to the
  // nested block's end. False when no value may be read here or the nested
  // block is bad.
  bool readUuid(std::array<uint8_t, 16>& uuid);

  bool valid() const;
  bool atEnd() const;
  // Seeks to the stored end; answers whether the block is valid.
  bool skipToEnd();

 private:
  template <class T, class Reader>
  bool readValue(T& value, Reader reader);

  bool magic_ = false;
  bool headerOk_ = false;
  bool skipped_ = false;
};

class ChunkBlockWrite {
 public:
  // Writes the header with count 0 and end 0; throws ChunkBlockError when
  // the stream fails.
  ChunkBlockWrite(VL::GP::Stream& stream, uint32_t tag);
  // Finishes a block that was not finished (never throws).
  ~ChunkBlockWrite();
  ChunkBlockWrite(const ChunkBlockWrite&) = delete;
  ChunkBlockWrite& operator=(const ChunkBlockWrite&) = delete;

  void writeUInt8(uint8_t value);
  void writeUInt16(uint16_t value);
  void writeUInt32(uint32_t value);
  void writeInt32(int32_t value);
  void writeFloat(float value);
  void writeString(const std::string& value);
  void writeWideString(const std::string& value);
  // Counts a nested block written by the caller as one value.
  void countValue() { ++count_; }
  // A uuid block (tag 1), counted as one value.
  void writeUuid(const std::array<uint8_t, 16>& uuid);

  // Patches count and end; throws ChunkBlockError when the stream fails.
  void finish();

 private:
  void check();

  VL::GP::Stream& stream_;
  int64_t dataStart_ = 0;
  int32_t count_ = 0;
  bool finished_ = false;
};

}  // namespace VL::ORA::DB
