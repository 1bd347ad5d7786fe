#include "platform/compressed_storage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <zlib.h>

namespace VL::GP {

namespace {

constexpr char kSignature[16] = {'#', 'V', 'L', '#', 'C', 'S', '#', 'D', 'o', 'c', 'u', 'm', 'e', 'n', 't', '#'};
// Seeking inside a zlib stream decompresses into a scratch area of this size.
constexpr uint64_t kSkipPiece = 102400;
// Largest piece handed to zlib at once (its counters are 32-bit).
constexpr uint64_t kZlibPiece = 1u << 30;

bool isKnownTag(uint32_t tag) {
  return tag == ChunkCode::DocumentTag || tag == ChunkCode::DataTag || tag == ChunkCode::OldChunkTag;
}

}  // namespace

// ---------------------------------------------------------------------------
// ZLibStorage

struct ZLibStorage::Inflater {
  z_stream z{};
  uint8_t input[kBufferSize];
};

struct ZLibStorage::Deflater {
  z_stream z{};
  uint8_t output[kBufferSize];
};

ZLibStorage::ZLibStorage() = default;

ZLibStorage::~ZLibStorage() {
  finish();
  if (inflater_) inflateEnd(&inflater_->z);
  if (deflater_) deflateEnd(&deflater_->z);
}

bool ZLibStorage::open(IStorage* inner, int32_t mode, int level, uint64_t expectedSize) {
  if (!inner || mode < StorageMode::Read || mode > StorageMode::ReadWrite || inflater_ || deflater_) return false;
  level_ = std::clamp(level, 0, 9);
  if (mode & StorageMode::Read) {
    // Default-initialised: the buffer needs no clearing.
    std::unique_ptr<Inflater> inf(new Inflater);
    if (inflateInit(&inf->z) != Z_OK) return false;
    inflater_ = std::move(inf);
  }
  if (mode & StorageMode::Write) {
    std::unique_ptr<Deflater> def(new Deflater);
    if (deflateInit(&def->z, level_) != Z_OK) {
      if (inflater_) inflateEnd(&inflater_->z);
      inflater_.reset();
      return false;
    }
    deflater_ = std::move(def);
  }
  inner_ = inner;
  expectedSize_ = expectedSize;
  position_ = 0;
  start_ = std::max<int64_t>(inner->tell(), 0);
  lastRefillDelivered_ = true;
  streamEnded_ = false;
  finished_ = false;
  mode_ = mode;
  state_ = StorageState::Good;
  return true;
}

bool ZLibStorage::refill() {
  z_stream& z = inflater_->z;
  const uint64_t got = inner_->read(inflater_->input, kBufferSize);
  z.next_in = inflater_->input;
  z.avail_in = static_cast<uInt>(got);
  lastRefillDelivered_ = got > 0;
  return lastRefillDelivered_;
}

// Drives the decompressor to the end of the stream without producing output:
// this reads the trailer and checks the checksum. Fails when the stream holds
// more data, is corrupt or is cut short.
bool ZLibStorage::verifyEnd() {
  z_stream& z = inflater_->z;
  uint8_t none = 0;
  for (;;) {
    if (z.avail_in == 0) refill();
    z.next_out = &none;
    z.avail_out = 0;
    const int r = inflate(&z, Z_NO_FLUSH);
    if (r == Z_STREAM_END) {
      streamEnded_ = true;
      return true;
    }
    if (r == Z_OK) continue;
    if (r == Z_BUF_ERROR && z.avail_in == 0 && lastRefillDelivered_) continue;
    return false;
  }
}

uint64_t ZLibStorage::read(void* buffer, uint64_t count) {
  if (!good() || !inflater_ || count == 0) return 0;
  z_stream& z = inflater_->z;
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t produced = 0;
  bool failed = false;
  while (produced < count && !failed) {
    if (streamEnded_) {
      failed = true;  // the data ends before what was asked for
      break;
    }
    const auto piece = static_cast<uInt>(std::min(count - produced, kZlibPiece));
    z.next_out = out + produced;
    z.avail_out = piece;
    while (z.avail_out > 0) {
      if (z.avail_in == 0) refill();
      const int r = inflate(&z, Z_NO_FLUSH);
      if (r == Z_OK) continue;
      if (r == Z_STREAM_END) {
        streamEnded_ = true;
        break;
      }
      if (r == Z_BUF_ERROR && z.avail_in == 0 && lastRefillDelivered_) continue;
      failed = true;  // corrupt data, or the input ended early
      break;
    }
    produced += piece - z.avail_out;
  }
  position_ += produced;
  if (!failed && expectedSize_ && position_ == expectedSize_ && !streamEnded_) failed = !verifyEnd();
  if (failed) {
    state_ = StorageState::Failed;
    return 0;
  }
  if (expectedSize_ && position_ == expectedSize_) state_ = StorageState::AtEnd;
  return produced;
}

uint64_t ZLibStorage::write(const void* buffer, uint64_t count) {
  if (!good() || !deflater_ || finished_ || count == 0) return 0;
  z_stream& z = deflater_->z;
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint64_t consumed = 0;
  while (consumed < count) {
    const auto piece = static_cast<uInt>(std::min(count - consumed, kZlibPiece));
    z.next_in = const_cast<Bytef*>(in + consumed);
    z.avail_in = piece;
    do {
      z.next_out = deflater_->output;
      z.avail_out = kBufferSize;
      const int r = deflate(&z, Z_NO_FLUSH);
      if (r != Z_OK && r != Z_BUF_ERROR) {
        state_ = StorageState::Failed;
        return 0;
      }
      const uint64_t produced = kBufferSize - z.avail_out;
      if (produced && inner_->write(deflater_->output, produced) != produced) {
        state_ = StorageState::Failed;
        return 0;
      }
    } while (z.avail_out == 0 || z.avail_in > 0);
    consumed += piece;
  }
  position_ += count;
  return count;
}

bool ZLibStorage::finish() {
  if (!deflater_ || finished_) return true;
  finished_ = true;
  if (!good()) return false;
  z_stream& z = deflater_->z;
  z.next_in = nullptr;
  z.avail_in = 0;
  for (;;) {
    z.next_out = deflater_->output;
    z.avail_out = kBufferSize;
    const int r = deflate(&z, Z_FINISH);
    if (r != Z_OK && r != Z_STREAM_END) {
      state_ = StorageState::Failed;
      return false;
    }
    const uint64_t produced = kBufferSize - z.avail_out;
    if (produced && inner_->write(deflater_->output, produced) != produced) {
      state_ = StorageState::Failed;
      return false;
    }
    if (r == Z_STREAM_END) return true;
  }
}

int64_t ZLibStorage::tell() { return isOpen() ? static_cast<int64_t>(position_) : -1; }

int64_t ZLibStorage::size() { return inflater_ && expectedSize_ ? static_cast<int64_t>(expectedSize_) : -1; }

void ZLibStorage::rewind() {
  if (!inflater_) {
    markFailed();
    return;
  }
  z_stream& z = inflater_->z;
  inflateReset(&z);
  z.next_in = nullptr;
  z.avail_in = 0;
  lastRefillDelivered_ = true;
  streamEnded_ = false;
  position_ = 0;
  inner_->seek(start_, 0);
  state_ = inner_->good() ? StorageState::Good : StorageState::Failed;
}

void ZLibStorage::skip(uint64_t count) {
  if (!scratch_) scratch_.reset(new uint8_t[kSkipPiece]);
  while (count > 0) {
    const uint64_t piece = std::min(count, kSkipPiece);
    if (read(scratch_.get(), piece) != piece) {
      state_ = StorageState::Failed;
      return;
    }
    count -= piece;
  }
}

void ZLibStorage::seek(int64_t offset, int whence) {
  if (!isOpen()) return;
  if (whence == 1 && state_ == StorageState::Failed) return;
  int64_t target;
  switch (whence) {
    case 0:
      target = offset;
      break;
    case 1:
      target = static_cast<int64_t>(position_) + offset;
      break;
    case 2:
      state_ = StorageState::Failed;
      return;
    default:
      return;
  }
  if (!inflater_) {
    // A compressed stream being written cannot move.
    if (target != static_cast<int64_t>(position_)) state_ = StorageState::Failed;
    return;
  }
  if (target < 0) {
    state_ = StorageState::Failed;
    return;
  }
  if (static_cast<uint64_t>(target) < position_ || state_ == StorageState::Failed) {
    rewind();
    if (!good()) return;
  }
  if (static_cast<uint64_t>(target) > position_) skip(static_cast<uint64_t>(target) - position_);
  if (good() && !(expectedSize_ && position_ == expectedSize_)) state_ = StorageState::Good;
}

// ---------------------------------------------------------------------------
// FileContainerParser

const std::string& containerIdPlaceholder() {
  static const std::string placeholder = "/\\/\\";
  return placeholder;
}

FileContainerParser::FileContainerParser() : id_(containerIdPlaceholder()) {}

FileContainerParser::FileContainerParser(const std::string& id) : id_(id) {}

void FileContainerParser::reset() {
  header_ = ContainerDocumentHeader{};
  headerSeen_ = false;
  byteOrder_ = 1;
}

void FileContainerParser::nameField(const std::string& name, char (&field)[32]) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), sizeof field));
}

uint32_t FileContainerParser::wordAt(const uint8_t* bytes) const {
  uint32_t v;
  std::memcpy(&v, bytes, 4);
  return byteOrder_ == 1 ? v : __builtin_bswap32(v);
}

bool FileContainerParser::readTag(IStorage& storage, uint32_t& tag, uint32_t& version) {
  uint8_t b[4];
  if (storage.read(b, 4) != 4) return false;
  const uint32_t big = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  const uint32_t little = __builtin_bswap32(big);
  if (isKnownTag(big)) {
    tag = big;
    byteOrder_ = 2;
  } else if (isKnownTag(little)) {
    tag = little;
    byteOrder_ = 1;
  } else {
    return false;
  }
  uint8_t v[4];
  if (storage.read(v, 4) != 4) return false;
  if (tag == ChunkCode::OldChunkTag) {
    // One version byte and three ignored bytes; in a big-endian document
    // the byte is taken as a swapped word, so only 1 is a version there.
    version = v[0];
    if (byteOrder_ == 2 && version != 1) version = __builtin_bswap32(version);
  } else {
    version = wordAt(v);
  }
  return true;
}

bool FileContainerParser::readChunkHeader(IStorage& storage, ContainerChunk& chunk) {
  int64_t at = storage.tell();
  if (at < 0) return false;
  chunk.headerOffset = static_cast<uint64_t>(at);

  uint32_t tag = 0, version = 0;
  if (!readTag(storage, tag, version)) return false;
  chunk.followsDocumentHeader = false;
  if (tag == ChunkCode::DocumentTag) {
    uint8_t rest[52];
    if (storage.read(rest, sizeof rest) != sizeof rest) return false;
    header_.headerVersion = version;
    std::memcpy(header_.signature, rest, 16);
    std::memcpy(header_.name, rest + 16, 32);
    header_.version = wordAt(rest + 48);
    headerSeen_ = true;
    chunk.followsDocumentHeader = true;
    at = storage.tell();
    if (at < 0) return false;
    chunk.headerOffset = static_cast<uint64_t>(at);
    if (!readTag(storage, tag, version) || tag == ChunkCode::DocumentTag) return false;
  }

  chunk.type = ChunkCode::Generic;
  if (version == 1) {
    uint8_t h[12];
    if (storage.read(h, sizeof h) != sizeof h) return false;
    if (h[0] == 0)
      chunk.compression = ChunkCode::None;
    else if (h[0] == 1)
      chunk.compression = ChunkCode::Zlib;
    else
      return false;
    chunk.payloadSize = wordAt(h + 4);
    chunk.logicalSize = wordAt(h + 8);
  } else if (version == 2) {
    uint8_t h[16];
    if (storage.read(h, sizeof h) != sizeof h) return false;
    chunk.type = wordAt(h);
    chunk.compression = wordAt(h + 4);
    if (chunk.compression != ChunkCode::None && chunk.compression != ChunkCode::Zlib) return false;
    chunk.payloadSize = wordAt(h + 8);
    chunk.logicalSize = wordAt(h + 12);
  } else {
    return false;
  }
  if (!storage.good()) return false;
  at = storage.tell();
  if (at < 0) return false;
  chunk.payloadOffset = static_cast<uint64_t>(at);
  return true;
}

bool FileContainerParser::readTableOfContents(IStorage& storage, std::vector<ContainerChunk>& chunks) {
  const int64_t end = storage.size();
  if (end < 0) return false;
  for (;;) {
    const int64_t at = storage.tell();
    if (at < 0) return false;
    if (at >= end) return true;
    ContainerChunk chunk;
    if (!readChunkHeader(storage, chunk)) return false;
    const uint64_t next = chunk.payloadOffset + chunk.payloadSize;
    if (next > static_cast<uint64_t>(end)) return false;
    chunks.push_back(chunk);
    storage.seek(static_cast<int64_t>(next), 0);
    if (!storage.good()) return false;
  }
}

int FileContainerParser::checkDocument(uint32_t highestVersion, uint32_t& version) const {
  version = 0;
  if (!headerSeen_) return -1;
  if (header_.headerVersion == 1) return 0;
  if (std::memcmp(header_.signature, kSignature, sizeof kSignature) != 0) return -1;
  if (header_.headerVersion != 2) return -2;
  version = header_.version;
  char expected[32];
  nameField(id_, expected);
  if (std::memcmp(header_.name, expected, sizeof expected) != 0) return -3;
  if (header_.version > highestVersion) return -4;
  return 1;
}

// ---------------------------------------------------------------------------
// CompressedStorage

CompressedStorage::CompressedStorage() { flags_ = 1; }

CompressedStorage::~CompressedStorage() { close(); }

uint32_t CompressedStorage::ordered(uint32_t value) const { return byteOrder_ == 1 ? value : __builtin_bswap32(value); }

void CompressedStorage::putWord(uint8_t* bytes, uint32_t value) const {
  const uint32_t v = ordered(value);
  std::memcpy(bytes, &v, 4);
}

bool CompressedStorage::open(IStorage* underlying, const std::string& documentName, uint32_t version,
                             bool ownsUnderlying) {
  if (underlying_) close();
  if (!underlying) return false;
  underlying_ = underlying;
  ownsUnderlying_ = ownsUnderlying;
  chunkOpen_ = false;
  chunkValid_ = false;
  headerSeen_ = false;
  written_ = 0;
  position_ = 0;
  chunkType_ = ChunkCode::Generic;
  compression_ = ChunkCode::Zlib;

  header_ = DocumentHeader{};
  std::memcpy(header_.signature, kSignature, sizeof kSignature);
  FileContainerParser::nameField(documentName, header_.name);
  header_.version = version;
  highestVersion_ = version;
  parser_.reset();
  parser_.setId(documentName);

  mode_ = underlying->mode();
  state_ = underlying->state();
  if (mode_ == StorageMode::Read && good() && !nextChunk()) state_ = StorageState::Failed;
  return good();
}

bool CompressedStorage::close() {
  if (!underlying_) {
    mode_ = StorageMode::Closed;
    state_ = StorageState::Closed;
    return true;
  }
  const bool ok = closeChunk();
  releaseLayer();
  chunkValid_ = false;
  if (ownsUnderlying_) delete underlying_;
  underlying_ = nullptr;
  ownsUnderlying_ = false;
  headerSeen_ = false;
  position_ = 0;
  written_ = 0;
  byteOrder_ = 1;
  mode_ = StorageMode::Closed;
  state_ = StorageState::Closed;
  return ok;
}

void CompressedStorage::setReadAheadSize(uint64_t bytes) {
  // Dropping buffered bytes would lose data: only an empty buffer changes.
  if (readAheadNext_ != readAheadFill_) return;
  readAheadSize_ = std::min<uint64_t>(bytes, 16u << 20);
  readAhead_.clear();
  readAhead_.shrink_to_fit();
  readAheadFill_ = readAheadNext_ = 0;
}

bool CompressedStorage::readChunkHeader() {
  chunkValid_ = false;
  if (!underlying_ || !underlying_->good()) return false;
  chunkStartLogical_ = position_;
  ContainerChunk chunk;
  const bool ok = parser_.readChunkHeader(*underlying_, chunk);
  byteOrder_ = parser_.byteOrder();
  if (chunk.followsDocumentHeader) {
    const ContainerDocumentHeader& read = parser_.documentHeader();
    header_.tag = ChunkCode::DocumentTag;
    header_.headerVersion = read.headerVersion;
    std::memcpy(header_.signature, read.signature, sizeof header_.signature);
    std::memcpy(header_.name, read.name, sizeof header_.name);
    header_.version = read.version;
    headerSeen_ = true;
  }
  if (!ok) return false;
  chunkStart_ = chunk.headerOffset;
  payloadStart_ = chunk.payloadOffset;
  currentType_ = chunk.type;
  currentCompression_ = chunk.compression;
  currentPayload_ = chunk.payloadSize;
  currentLogical_ = chunk.logicalSize;
  compression_ = chunk.compression;
  chunkValid_ = true;
  return true;
}

bool CompressedStorage::openLayer(bool writing) {
  releaseLayer();
  const int64_t start = underlying_->tell();
  if (start < 0) return false;
  const uint32_t compression = writing ? compression_ : currentCompression_;
  // A chunk that claims data but has no payload would make the range
  // unbounded and read the following chunks as its payload.
  if (!writing && currentPayload_ == 0 && currentLogical_ != 0) return false;
  range_.setRange(underlying_, false, static_cast<uint64_t>(start), writing ? 0 : currentPayload_,
                  writing ? StorageMode::Write : StorageMode::Read);
  if (compression == ChunkCode::None) {
    layer_ = &range_;
    return true;
  }
  if (compression == ChunkCode::Zlib) {
    auto z = std::make_unique<ZLibStorage>();
    if (!z->open(&range_, writing ? StorageMode::Write : StorageMode::Read, level_, writing ? 0 : currentLogical_)) {
      range_.reset();
      return false;
    }
    zlib_ = std::move(z);
    layer_ = zlib_.get();
    return true;
  }
  range_.reset();
  return false;
}

bool CompressedStorage::nextChunk() {
  if (!readChunkHeader()) return false;
  if (!openLayer(false)) {
    chunkValid_ = false;
    releaseLayer();
    state_ = StorageState::Failed;
    return false;
  }
  return true;
}

void CompressedStorage::releaseLayer() {
  zlib_.reset();
  layer_ = nullptr;
  range_.reset();
  readAheadFill_ = readAheadNext_ = 0;
}

bool CompressedStorage::writeDocumentHeader() {
  uint8_t h[kDocumentHeaderSize] = {};
  putWord(h, ChunkCode::DocumentTag);
  putWord(h + 4, 2);
  std::memcpy(h + 8, header_.signature, 16);
  std::memcpy(h + 24, header_.name, 32);
  putWord(h + 56, header_.version);
  return underlying_->write(h, sizeof h) == sizeof h && underlying_->good();
}

bool CompressedStorage::closeChunk() {
  if (!chunkOpen_) return true;
  chunkOpen_ = false;
  bool ok = zlib_ ? zlib_->finish() && zlib_->good() : true;
  releaseLayer();
  const int64_t end = underlying_->tell();
  if (!ok || end < 0 || static_cast<uint64_t>(end) < chunkStart_ + kChunkHeaderSize) {
    state_ = StorageState::Failed;
    return false;
  }
  const uint64_t payload = static_cast<uint64_t>(end) - chunkStart_ - kChunkHeaderSize;
  if (payload > 0xFFFFFFFFu || written_ > 0xFFFFFFFFu) {
    // The sizes of one chunk are 32-bit fields.
    state_ = StorageState::Failed;
    return false;
  }
  uint8_t h[kChunkHeaderSize];
  putWord(h, ChunkCode::DataTag);
  putWord(h + 4, 2);
  putWord(h + 8, chunkType_);
  putWord(h + 12, compression_);
  putWord(h + 16, static_cast<uint32_t>(payload));
  putWord(h + 20, static_cast<uint32_t>(written_));
  underlying_->seek(static_cast<int64_t>(chunkStart_), 0);
  ok = underlying_->good();
  ok = ok && underlying_->write(h, sizeof h) == sizeof h && underlying_->good();
  if (ok) {
    underlying_->seek(end, 0);
    ok = underlying_->good();
  }
  if (!ok) state_ = StorageState::Failed;
  return ok;
}

bool CompressedStorage::readFromLayer(uint8_t* buffer, uint64_t count) {
  const uint64_t chunkEnd = chunkStartLogical_ + currentLogical_;
  uint64_t out = 0;
  if (readAheadSize_ == 0) {
    out = layer_->read(buffer, count);
  } else {
    const uint64_t buffered = readAheadFill_ - readAheadNext_;
    const uint64_t first = std::min(buffered, count);
    if (first) std::memcpy(buffer, readAhead_.data() + readAheadNext_, first);
    readAheadNext_ += first;
    out = first;
    while (out < count) {
      // The layer stands at the logical position after what was handed out.
      const uint64_t layerPos = position_ + out;
      const uint64_t wanted = count - out;
      if (wanted >= readAheadSize_) {
        // Large reads go straight to the caller's buffer.
        const uint64_t got = layer_->read(buffer + out, wanted);
        out += got;
        break;
      }
      const uint64_t refill = std::min(chunkEnd - layerPos, readAheadSize_);
      if (readAhead_.size() < readAheadSize_) readAhead_.resize(readAheadSize_);
      const uint64_t got = layer_->read(readAhead_.data(), refill);
      readAheadFill_ = got;
      readAheadNext_ = std::min(got, wanted);
      if (readAheadNext_) std::memcpy(buffer + out, readAhead_.data(), readAheadNext_);
      out += readAheadNext_;
      if (got < refill) break;
    }
  }
  position_ += out;
  if (out == count && position_ == chunkEnd) {
    releaseLayer();
    chunkValid_ = false;
  }
  return out == count;
}

uint64_t CompressedStorage::read(void* buffer, uint64_t count) {
  if (!underlying_ || !good() || count == 0) return 0;
  if (!closeChunk()) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t delivered = 0;
  while (delivered < count) {
    if (!chunkValid_ && !nextChunk()) {
      // No further chunk: the document ends before what was asked for. That
      // is a short read, not a failure (a chunk whose layer cannot be set
      // up has failed the storage inside nextChunk). Typed stream readers
      // turn their own short reads into a failure.
      break;
    }
    const uint64_t chunkEnd = chunkStartLogical_ + currentLogical_;
    if (position_ >= chunkEnd) {
      releaseLayer();
      chunkValid_ = false;
      continue;
    }
    const uint64_t take = std::min(chunkEnd - position_, count - delivered);
    if (!readFromLayer(out + delivered, take)) {
      state_ = StorageState::Failed;
      break;
    }
    delivered += take;
  }
  return delivered;
}

uint64_t CompressedStorage::write(const void* buffer, uint64_t count) {
  if (!underlying_ || !good() || count == 0) return 0;
  if (!chunkOpen_) {
    if (chunkValid_) {
      releaseLayer();
      chunkValid_ = false;
    }
    if (!headerSeen_) {
      if (!writeDocumentHeader()) {
        state_ = StorageState::Failed;
        return 0;
      }
      headerSeen_ = true;
    }
    const int64_t at = underlying_->tell();
    static const uint8_t placeholder[kChunkHeaderSize] = {};
    if (at < 0 || underlying_->write(placeholder, sizeof placeholder) != sizeof placeholder || !underlying_->good()) {
      state_ = StorageState::Failed;
      return 0;
    }
    chunkStart_ = static_cast<uint64_t>(at);
    chunkStartLogical_ = position_;
    if (!openLayer(true)) {
      releaseLayer();
      state_ = StorageState::Failed;
      return 0;
    }
    chunkOpen_ = true;
    written_ = 0;
  }
  const uint64_t n = layer_->write(buffer, count);
  written_ += n;
  position_ += n;
  if (n != count) state_ = StorageState::Failed;
  return n;
}

int64_t CompressedStorage::tell() { return isOpen() ? static_cast<int64_t>(position_) : -1; }

bool CompressedStorage::seekInsideChunk(uint64_t target) {
  readAheadFill_ = readAheadNext_ = 0;
  const uint64_t offset = target - chunkStartLogical_;
  layer_->seek(static_cast<int64_t>(offset), 0);
  if (!layer_->good() || layer_->tell() != static_cast<int64_t>(offset)) return false;
  position_ = target;
  return true;
}

void CompressedStorage::seek(int64_t offset, int whence) {
  if (!underlying_ || !isOpen()) return;
  if (whence == 1 && state_ == StorageState::Failed) return;
  if (!closeChunk()) return;
  int64_t signedTarget;
  switch (whence) {
    case 0:
      signedTarget = offset;
      break;
    case 1:
      signedTarget = static_cast<int64_t>(position_) + offset;
      break;
    default:
      return;  // from the end: not supported
  }
  if (signedTarget < 0) {
    state_ = StorageState::Failed;
    return;
  }
  const auto target = static_cast<uint64_t>(signedTarget);
  const bool recovering = state_ == StorageState::Failed;
  if (!recovering) {
    if (target == position_) return;
    if (chunkValid_ && layer_ && target >= chunkStartLogical_ && target < chunkStartLogical_ + currentLogical_) {
      if (!seekInsideChunk(target)) state_ = StorageState::Failed;
      return;
    }
  }

  // Walk from the start of the document, skipping whole chunks.
  releaseLayer();
  chunkValid_ = false;
  position_ = 0;
  underlying_->seek(0, 0);
  if (!underlying_->good()) {
    state_ = StorageState::Failed;
    return;
  }
  while (position_ < target) {
    if (!readChunkHeader()) {
      state_ = StorageState::Failed;
      return;
    }
    if (position_ + currentLogical_ > target) {
      if (!openLayer(false) || !seekInsideChunk(target)) {
        releaseLayer();
        chunkValid_ = false;
        state_ = StorageState::Failed;
        return;
      }
      break;
    }
    underlying_->seek(static_cast<int64_t>(payloadStart_ + currentPayload_), 0);
    position_ += currentLogical_;
    chunkValid_ = false;
    if (!underlying_->good()) {
      state_ = StorageState::Failed;
      return;
    }
  }
  state_ = StorageState::Good;
}

int CompressedStorage::checkDocument(uint32_t& version) {
  version = 0;
  if (!headerSeen_ && !chunkValid_) {
    if (!underlying_ || !good() || !readable() || !readChunkHeader()) return -1;
    if (!openLayer(false)) {
      chunkValid_ = false;
      releaseLayer();
      state_ = StorageState::Failed;
    }
  }
  if (header_.headerVersion == 1) return 0;
  if (std::memcmp(header_.signature, kSignature, sizeof kSignature) != 0) return -1;
  if (header_.headerVersion != 2) return -2;
  version = header_.version;
  char expected[32];
  FileContainerParser::nameField(parser_.id(), expected);
  if (std::memcmp(header_.name, expected, sizeof expected) != 0) return -3;
  if (header_.version > highestVersion_) return -4;
  return 1;
}

int32_t CompressedStorage::byteOrder() {
  if (underlying_ && mode_ == StorageMode::Read && !headerSeen_ && !chunkValid_ && good() && !nextChunk())
    state_ = StorageState::Failed;
  return byteOrder_;
}

uint32_t CompressedStorage::chunkType() {
  if (!underlying_ || !isOpen() || chunkOpen_) return ChunkCode::None;
  if (!chunkValid_) {
    if (!readable() || !good() || !nextChunk()) return ChunkCode::None;
  }
  return currentType_;
}

uint64_t CompressedStorage::chunkSize() {
  chunkType();
  return chunkValid_ ? currentLogical_ : 0;
}

void CompressedStorage::skipChunk() {
  if (!underlying_ || !readable() || chunkOpen_) return;
  if (!chunkValid_ && (!good() || !readChunkHeader())) {
    state_ = StorageState::Failed;
    return;
  }
  releaseLayer();
  underlying_->seek(static_cast<int64_t>(payloadStart_ + currentPayload_), 0);
  position_ = chunkStartLogical_ + currentLogical_;
  chunkValid_ = false;
  if (!underlying_->good()) state_ = StorageState::Failed;
}

uint32_t CompressedStorage::setCompression(uint32_t code) {
  if (code != ChunkCode::None && code != ChunkCode::Zlib) return compression_;
  if (code == compression_) return compression_;
  if (!closeChunk()) return compression_;
  compression_ = code;
  return compression_;
}

bool CompressedStorage::setChunkType(uint32_t type) {
  const bool ok = closeChunk();
  chunkType_ = type;
  return ok;
}

// ---------------------------------------------------------------------------
// Streams

bool CompressedStream::open(const std::string& documentName, uint32_t version, IStorage* underlying) {
  const bool ok = compressed_.open(underlying, documentName, version);
  setByteOrder(compressed_.byteOrder());
  return ok;
}

bool CompressedMemoryStream::open(Stream& source, const std::string& documentName, uint32_t version) {
  return CompressedStream::open(documentName, version, source.storage());
}

bool CompressedMemoryStream::open(const std::string& documentName, uint32_t version) {
  return CompressedStream::open(documentName, version, &memory_);
}

bool CompressedFileStream::open(const std::u16string& path, int32_t mode, const std::string& documentName,
                                uint32_t version) {
  close();
  if (!file_.open(path, mode, FileLock::None)) return false;
  if (!CompressedStream::open(documentName, version, &file_)) {
    close();
    return false;
  }
  return true;
}

bool CompressedFileStream::open(const std::string& pathUtf8, int32_t mode, const std::string& documentName,
                                uint32_t version) {
  close();
  if (!file_.open(pathUtf8, mode, FileLock::None)) return false;
  if (!CompressedStream::open(documentName, version, &file_)) {
    close();
    return false;
  }
  return true;
}

bool CompressedFileStream::close() {
  const bool documentOk = compressed_.close();
  const bool fileOk = FileStreamBase<CompressedStream>::close();
  return documentOk && fileOk;
}

}  // namespace VL::GP
