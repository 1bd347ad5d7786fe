#pragma once

// Compressed documents: a byte stream cut into chunks, each with a header
// naming its type, its compression ("none" or "zlib") and its sizes, after an
// optional 60-byte document header naming the kind of document and its
// version. CompressedStorage presents the chunks as one continuous logical
// byte sequence; writing cuts it into chunks and compresses them.
//
// Layout (all 32-bit fields in the document's byte order, 1 = little-endian,
// 2 = big-endian; four-character codes are values whose big-endian bytes
// spell the code):
//   document header, 60 bytes: "-vl-", header version 2, the 16 characters
//     "#VL#CS#Document#", the name padded with zero bytes to 32, version
//   chunk header, 24 bytes: "data", header version 2, chunk type, compression,
//     payload size, logical size; then the payload (one zlib stream for
//     "zlib", the data itself for "none")
//   older chunk header, 20 bytes: "-VL-" or "data" with header version 1,
//     one compression byte (0 none, 1 zlib), 3 reserved bytes, payload size,
//     logical size; type "gnrc"
// A reader takes the byte order from the first tag it meets.
//
// FileContainerParser reads the headers of such a document (the document
// header and the chunk headers, without touching the payloads) and checks
// the document's name against its id; CompressedStorage reads its headers
// through one.

#include "platform/storage.h"
#include "platform/stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VL::GP {

// The 32-bit value of a four-character code, first character in the most
// significant byte: fourCharCode("data") == 0x64617461.
constexpr uint32_t fourCharCode(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

namespace ChunkCode {
constexpr uint32_t None = fourCharCode("none");  // no compression; also "no chunk"
constexpr uint32_t Zlib = fourCharCode("zlib");
constexpr uint32_t Generic = fourCharCode("gnrc");  // default chunk type
constexpr uint32_t DataTag = fourCharCode("data");
constexpr uint32_t DocumentTag = fourCharCode("-vl-");
constexpr uint32_t OldChunkTag = fourCharCode("-VL-");
}  // namespace ChunkCode

// The id a container parser holds until it is given one: "/\\/\\" (slash,
// backslash, slash, backslash). No document is written under this name.
const std::string& containerIdPlaceholder();

// A document header as read: header version, signature, name (zero padded)
// and version.
struct ContainerDocumentHeader {
  uint32_t headerVersion = 0;
  char signature[16] = {};
  char name[32] = {};
  uint32_t version = 0;
};

// One chunk of a document as its header describes it. Offsets are positions
// in the underlying storage.
struct ContainerChunk {
  uint32_t type = ChunkCode::Generic;
  uint32_t compression = ChunkCode::None;
  uint64_t headerOffset = 0;
  uint64_t payloadOffset = 0;
  uint32_t payloadSize = 0;
  uint32_t logicalSize = 0;
  // A document header stood right before the chunk header (set as soon as
  // the document header was read, also when the chunk header then fails).
  bool followsDocumentHeader = false;
};

// Reads the headers of a compressed document. Its id is the document name it
// expects; a parser made without one holds containerIdPlaceholder(). Nothing
// throws; a header that does not parse answers false.
class FileContainerParser {
 public:
  FileContainerParser();
  explicit FileContainerParser(const std::string& id);

  // The expected document name; only its first 32 bytes take part in the
  // check (the header's name field has 32 bytes).
  const std::string& id() const { return id_; }
  void setId(const std::string& id) { id_ = id; }

  // Forgets the document header and the byte order (1 again).
  void reset();
  // 1 little-endian, 2 big-endian: taken from the last tag read.
  int32_t byteOrder() const { return byteOrder_; }
  bool hasDocumentHeader() const { return headerSeen_; }
  const ContainerDocumentHeader& documentHeader() const { return header_; }

  // Reads the header at the storage's position: a document header found
  // there is kept and the chunk header after it is read. The storage is
  // left at the chunk's payload. False when no valid chunk header is there
  // (two document headers in a row count as invalid).
  bool readChunkHeader(IStorage& storage, ContainerChunk& chunk);
  // From the storage's position to its end: every chunk, payloads skipped.
  // False when a header does not parse or a payload reaches past the end;
  // `chunks` then holds the chunks read before it.
  bool readTableOfContents(IStorage& storage, std::vector<ContainerChunk>& chunks);
  // The document header against the id and the highest accepted version:
  // 1 accepted; 0 header version 1; -1 no header read or a bad signature;
  // -2 header version not 2; -3 another name; -4 a newer version. version
  // receives the document's version from -3 on (0 before).
  int checkDocument(uint32_t highestVersion, uint32_t& version) const;

  // The header's name field for a name: its first 32 bytes, zero padded.
  static void nameField(const std::string& name, char (&field)[32]);

 private:
  bool readTag(IStorage& storage, uint32_t& tag, uint32_t& version);
  uint32_t wordAt(const uint8_t* bytes) const;

  std::string id_;
  ContainerDocumentHeader header_;
  bool headerSeen_ = false;
  int32_t byteOrder_ = 1;
};

// A storage whose seeking is emulated by reading; rewind returns to the start
// of its data.
class EmulatedSeekingStorage : public IStorage {
 public:
  virtual void rewind() = 0;
};

// One zlib stream (RFC 1950) read from or written into an inner storage (not
// owned). Input and output pass through fixed 32 KiB buffers.
class ZLibStorage final : public EmulatedSeekingStorage {
 public:
  static constexpr std::size_t kBufferSize = 32768;

  ZLibStorage();
  ~ZLibStorage() override;

  // mode 1 decompresses from inner, 2 compresses into it, 3 both; level is
  // clamped to 0..9; expectedSize is the decompressed size when known (0 =
  // unknown): reading up to it also checks the stream's end and checksum.
  bool open(IStorage* inner, int32_t mode, int level, uint64_t expectedSize);
  // Writes the rest of the compressed stream; true when it was written (or
  // there is no compressor). Done at most once.
  bool finish();

  // Short or failed reads (corrupt or truncated data) set state 3 and
  // return 0.
  uint64_t read(void* buffer, uint64_t count) override;
  uint64_t write(const void* buffer, uint64_t count) override;
  int64_t tell() override;
  // Decompressing only: forward by decompressing and discarding, backward
  // by rewinding. whence 2 is not supported (state 3).
  void seek(int64_t offset, int whence) override;
  void rewind() override;
  int64_t size() override;

 private:
  struct Inflater;
  struct Deflater;
  bool refill();
  bool verifyEnd();
  void skip(uint64_t count);

  std::unique_ptr<Inflater> inflater_;
  std::unique_ptr<Deflater> deflater_;
  std::unique_ptr<uint8_t[]> scratch_;
  IStorage* inner_ = nullptr;
  uint64_t expectedSize_ = 0;
  uint64_t position_ = 0;
  int64_t start_ = 0;
  bool lastRefillDelivered_ = true;
  bool streamEnded_ = false;
  bool finished_ = false;
  int level_ = 9;
};

// A compressed document over another storage (file or memory), read and
// written as one logical byte sequence. Failures are state 3 and short
// results; nothing throws.
class CompressedStorage final : public IStorage {
 public:
  static constexpr uint64_t kDocumentHeaderSize = 60;
  static constexpr uint64_t kChunkHeaderSize = 24;

  CompressedStorage();
  ~CompressedStorage() override;

  // Opens a document on underlying (owned when ownsUnderlying). documentName
  // (at most 32 bytes are used) and version are written into the document
  // header when writing and are the expected name (the parser's id) and
  // highest accepted version when reading. Mode and state come from the underlying storage;
  // in mode 1 the first chunk header is read at once. Chunks written from
  // here on are "zlib" compressed. True when the state is 1 or 2.
  bool open(IStorage* underlying, const std::string& documentName, uint32_t version, bool ownsUnderlying = false);
  // Completes the open chunk (its header is written in place) and closes.
  // False when that failed.
  bool close();

  // Checks the document header: 1 accepted; 0 header version 1; -1 bad
  // signature or no readable header; -2 header version not 2; -3 another
  // document name; -4 version above the highest accepted. version receives
  // the document's version from -3 on (0 before). A document without a
  // header is checked against the name and version given to open.
  int checkDocument(uint32_t& version);
  // 1 or 2; reads the first chunk header when needed (mode 1).
  int32_t byteOrder();
  // Byte order of a document being written; takes effect when the document
  // header is written (the first write).
  void setByteOrder(int32_t order) { byteOrder_ = order == 1 ? 1 : 2; }
  // Whether a document header was read or written.
  bool hasDocumentHeader() const { return headerSeen_; }

  // Type of the current chunk, reading the next chunk header when none is
  // current; ChunkCode::None at the end of the document.
  uint32_t chunkType();
  // Logical size of the current chunk; 0 at the end.
  uint64_t chunkSize();
  // Moves past the rest of the current chunk without decompressing it.
  void skipChunk();

  // Compression ("none" or "zlib") of the chunks still to be written; a
  // change completes the open chunk. Other codes are refused. Returns the
  // compression in force.
  uint32_t setCompression(uint32_t code);
  uint32_t compression() const { return compression_; }
  // Type of the next chunk; completes the open chunk. False when completing
  // it failed (state 3).
  bool setChunkType(uint32_t type);
  // zlib level of chunks still to be written (default 9).
  void setLevel(int level) { level_ = level < 0 ? 0 : (level > 9 ? 9 : level); }
  int level() const { return level_; }
  // Read-ahead buffer for payload reads (0 = none, the default): many small
  // reads are then served from memory.
  void setReadAheadSize(uint64_t bytes);

  // Reading past the last chunk returns what was there and sets state 3,
  // like every other storage.
  uint64_t read(void* buffer, uint64_t count) override;
  // Writes into the open chunk; the first write writes the document header,
  // each first write after a completed chunk opens the next chunk.
  uint64_t write(const void* buffer, uint64_t count) override;
  // The logical position; -1 when closed.
  int64_t tell() override;
  // whence 0 and 1 (whence 2 is not supported and changes nothing). Inside
  // the current chunk the chunk's layer seeks; elsewhere the document is
  // walked from its start, skipping whole chunks. A successful seek clears
  // a failure.
  void seek(int64_t offset, int whence) override;

  IStorage* underlying() const { return underlying_; }
  // The parser of the headers; its id is the document name given to open,
  // containerIdPlaceholder() before the first open.
  const FileContainerParser& parser() const { return parser_; }

 private:
  struct DocumentHeader {
    uint32_t tag = ChunkCode::DocumentTag;
    uint32_t headerVersion = 2;
    char signature[16] = {};
    char name[32] = {};
    uint32_t version = 0;
  };

  uint32_t ordered(uint32_t value) const;
  void putWord(uint8_t* bytes, uint32_t value) const;
  bool readChunkHeader();
  bool openLayer(bool writing);
  bool nextChunk();
  void releaseLayer();
  bool closeChunk();
  bool readFromLayer(uint8_t* buffer, uint64_t count);
  bool writeDocumentHeader();
  bool seekInsideChunk(uint64_t target);

  FileContainerParser parser_;
  RangeLimitingStorage range_;
  IStorage* underlying_ = nullptr;
  IStorage* layer_ = nullptr;
  std::unique_ptr<ZLibStorage> zlib_;
  bool ownsUnderlying_ = false;
  bool chunkOpen_ = false;
  bool chunkValid_ = false;
  bool headerSeen_ = false;
  uint64_t chunkStart_ = 0;
  uint64_t payloadStart_ = 0;
  uint64_t chunkStartLogical_ = 0;
  uint32_t currentType_ = ChunkCode::None;
  uint32_t currentCompression_ = ChunkCode::None;
  uint64_t currentPayload_ = 0;
  uint64_t currentLogical_ = 0;
  uint32_t compression_ = ChunkCode::None;
  int level_ = 9;
  uint64_t written_ = 0;
  uint64_t position_ = 0;
  uint32_t chunkType_ = ChunkCode::Generic;
  DocumentHeader header_;
  int32_t byteOrder_ = 1;
  uint32_t highestVersion_ = 0;
  uint64_t readAheadSize_ = 0;
  std::vector<uint8_t> readAhead_;
  uint64_t readAheadFill_ = 0;
  uint64_t readAheadNext_ = 0;
};

// A stream over a compressed document.
class CompressedStream : public Stream {
 public:
  CompressedStream() : Stream(&compressed_) {}
  ~CompressedStream() override { compressed_.close(); }

  // Opens the document on underlying (not owned); see
  // CompressedStorage::open. The stream takes the document's byte order.
  bool open(const std::string& documentName, uint32_t version, IStorage* underlying);
  // Completes the last chunk and closes; false when that failed.
  bool close() { return compressed_.close(); }
  // Byte order of a document being written, for the headers and for the
  // values this stream writes.
  void setDocumentByteOrder(int32_t order) {
    compressed_.setByteOrder(order);
    setByteOrder(order == 1 ? 1 : 2);
  }

  CompressedStorage& compressedStorage() { return compressed_; }

 protected:
  CompressedStorage compressed_;
};

// A compressed document kept in memory: in the stream's own memory storage or
// in another stream's storage.
class CompressedMemoryStream : public MemoryStreamBase<CompressedStream> {
 public:
  ~CompressedMemoryStream() override { compressed_.close(); }

  using CompressedStream::open;
  // Opens the document on the source stream's storage.
  bool open(Stream& source, const std::string& documentName, uint32_t version);
  // Opens the document on this stream's own memory storage (attach or
  // allocate it first).
  bool open(const std::string& documentName, uint32_t version);
};

// A compressed document in a file.
class CompressedFileStream : public FileStreamBase<CompressedStream> {
 public:
  ~CompressedFileStream() override { close(); }

  // Opens the file (mode 1 read, 2 write, 3 both; no lock) and the document
  // on it; false when either fails (the file is then closed).
  bool open(const std::u16string& path, int32_t mode, const std::string& documentName, uint32_t version);
  bool open(const std::string& pathUtf8, int32_t mode, const std::string& documentName, uint32_t version);
  // Completes the last chunk, deletes an attached storage, closes the file
  // and binds the stream back to the compressed storage. False when the
  // document or the file could not be completed.
  bool close();
};

}  // namespace VL::GP
