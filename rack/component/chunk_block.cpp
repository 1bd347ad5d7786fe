#include "rack/component/chunk_block.h"

#include <cstring>

#include "platform/stream.h"

namespace VL::ORA::DB {

ChunkBlockRead::ChunkBlockRead(VL::GP::Stream& stream) {
  stream_ = &stream;
  try {
    const uint32_t first = stream.readUInt32();
    remaining_ = int32_t(first);
    if (first == kChunkBlockMagic || first == kChunkBlockOldMagic || first == kChunkBlockOlderMagic) {
      magic_ = true;
      (void)stream.readUInt32();  // frame version, not checked
      tag_ = stream.readUInt32();
      remaining_ = int32_t(stream.readUInt32());
    }
    end_ = int64_t(stream.readUInt32());
    start_ = stream.tell();
    headerOk_ = stream.good();
  } catch (...) {
    headerOk_ = false;
  }
}

ChunkBlockRead::~ChunkBlockRead() {
  if (!skipped_) skipToEnd();
}

bool ChunkBlockRead::valid() const {
  return headerOk_ && remaining_ >= 0 && start_ >= 0 && end_ >= 0 && end_ >= start_ && stream_ != nullptr &&
         stream_->good();
}

bool ChunkBlockRead::atEnd() const { return stream_ != nullptr && stream_->tell() == end_; }

bool ChunkBlockRead::hasMore() const { return valid() && remaining_ > 0 && stream_->tell() < end_; }

template <class T, class Reader>
bool ChunkBlockRead::readValue(T& value, Reader reader) {
  if (!hasMore()) return false;
  --remaining_;
  T v = reader(*stream_);
  if (!stream_->good() || stream_->tell() > end_) {
    stream_->storage()->markFailed();
    return false;
  }
  value = v;
  return true;
}

bool ChunkBlockRead::read(uint8_t& value) {
  return readValue(value, [](VL::GP::Stream& s) { return s.readUInt8(); });
}
bool ChunkBlockRead::read(uint16_t& value) {
  return readValue(value, [](VL::GP::Stream& s) { return s.readUInt16(); });
}
bool ChunkBlockRead::read(uint32_t& value) {
  return readValue(value, [](VL::GP::Stream& s) { return s.readUInt32(); });
}
bool ChunkBlockRead::read(int32_t& value) {
  return readValue(value, [](VL::GP::Stream& s) { return s.readInt32(); });
}
bool ChunkBlockRead::read(float& value) {
  return readValue(value, [](VL::GP::Stream& s) { return s.readFloat(); });
}
bool ChunkBlockRead::readString(std::string& value) {
  return readValue(value, [](VL::GP::Stream& s) { return s.readString(); });
}
bool ChunkBlockRead::readWideString(std::string& value) {
  return readValue(value, [](VL::GP::Stream& s) { return s.readWideString(); });
}

bool ChunkBlockRead::takeNested() {
  if (!hasMore()) return false;
  --remaining_;
  return true;
}

bool ChunkBlockRead::readUuid(std::array<uint8_t, 16>& uuid) {
  if (!takeNested()) return false;
  ChunkBlockRead nested(*stream_);
  // The stream stores values as they lie in memory, so each value's bytes
  // are the uuid's bytes at its offset.
  uint32_t first = 0;
  if (nested.read(first)) std::memcpy(uuid.data(), &first, 4);
  for (size_t offset : {size_t(4), size_t(6)}) {
    uint16_t half = 0;
    if (nested.read(half)) std::memcpy(uuid.data() + offset, &half, 2);
  }
  for (size_t i = 8; i < 16; ++i) nested.read(uuid[i]);
  return nested.skipToEnd() && valid();
}

bool ChunkBlockRead::skipToEnd() {
  skipped_ = true;
  if (stream_ == nullptr) return false;
  const bool ok = valid();
  if (headerOk_ && end_ >= 0 && stream_->storage() != nullptr) {
    // Only forward: an end before the current position is a corrupt block,
    // and seeking back would let a reader loop over the same bytes.
    if (end_ >= stream_->tell())
      stream_->seek(end_, 0);
    else
      stream_->storage()->markFailed();
  }
  return ok && stream_->good();
}

ChunkBlockWrite::ChunkBlockWrite(VL::GP::Stream& stream, uint32_t tag) : stream_(stream) {
  stream_.writeUInt32(kChunkBlockMagic);
  stream_.writeUInt32(2);
  stream_.writeUInt32(tag);
  stream_.writeUInt32(0);
  stream_.writeUInt32(0);
  dataStart_ = stream_.tell();
  if (!stream_.good()) {
    finished_ = true;
    throw ChunkBlockError("chunk block header could not be written");
  }
}

ChunkBlockWrite::~ChunkBlockWrite() {
  if (finished_) return;
  try {
    finish();
  } catch (...) {
  }
}

void ChunkBlockWrite::check() {
  if (!stream_.good()) throw ChunkBlockError("chunk block value could not be written");
}

void ChunkBlockWrite::writeUInt8(uint8_t value) {
  stream_.writeUInt8(value);
  ++count_;
  check();
}
void ChunkBlockWrite::writeUInt16(uint16_t value) {
  stream_.writeUInt16(value);
  ++count_;
  check();
}
void ChunkBlockWrite::writeUInt32(uint32_t value) {
  stream_.writeUInt32(value);
  ++count_;
  check();
}
void ChunkBlockWrite::writeInt32(int32_t value) {
  stream_.writeInt32(value);
  ++count_;
  check();
}
void ChunkBlockWrite::writeFloat(float value) {
  stream_.writeFloat(value);
  ++count_;
  check();
}
void ChunkBlockWrite::writeString(const std::string& value) {
  stream_.writeString(value);
  ++count_;
  check();
}
void ChunkBlockWrite::writeWideString(const std::string& value) {
  stream_.writeWideString(value);
  ++count_;
  check();
}

void ChunkBlockWrite::writeUuid(const std::array<uint8_t, 16>& uuid) {
  ChunkBlockWrite nested(stream_, 1);
  uint32_t first = 0;
  std::memcpy(&first, uuid.data(), 4);
  nested.writeUInt32(first);
  for (size_t offset : {size_t(4), size_t(6)}) {
    uint16_t half = 0;
    std::memcpy(&half, uuid.data() + offset, 2);
    nested.writeUInt16(half);
  }
  for (size_t i = 8; i < 16; ++i) nested.writeUInt8(uuid[i]);
  nested.finish();
  ++count_;
}

void ChunkBlockWrite::finish() {
  if (finished_) return;
  finished_ = true;
  const int64_t end = stream_.tell();
  stream_.seek(dataStart_ - 8, 0);
  stream_.writeUInt32(uint32_t(count_));
  stream_.writeUInt32(uint32_t(end));
  stream_.seek(end, 0);
  if (!stream_.good()) throw ChunkBlockError("chunk block could not be finished");
}

}  // namespace VL::ORA::DB
