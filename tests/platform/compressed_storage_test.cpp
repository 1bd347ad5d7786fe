#include "platform/compressed_storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

using namespace VL::GP;

namespace {

using Bytes = std::vector<uint8_t>;

const char kName[] = "#VL#Test#Document#";

uint32_t le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t be32(const Bytes& b, std::size_t at) { return __builtin_bswap32(le32(b, at)); }
std::string text(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data()) + at, n);
}
void put32(Bytes& b, uint32_t v, bool big = false) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (big ? 24 - 8 * i : 8 * i)));
}
void putText(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

Bytes pattern(std::size_t n, uint32_t seed) {
  // Compressible but not trivial.
  Bytes v(n);
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i / 7) % 13 + (rng() % 4 == 0 ? rng() % 200 : 0));
  return v;
}

Bytes zlibCompress(const Bytes& in) {
  uLongf n = compressBound(in.size());
  Bytes out(n);
  EXPECT_EQ(compress2(out.data(), &n, in.data(), in.size(), 9), Z_OK);
  out.resize(n);
  return out;
}

// A chunk to write: type, compression and data.
struct Chunk {
  uint32_t type;
  uint32_t compression;
  Bytes data;
};

Bytes writeDocument(const std::vector<Chunk>& chunks, int32_t order = 1, uint32_t version = 5) {
  MemoryStorage memory;
  EXPECT_TRUE(memory.allocate(StorageMode::ReadWrite, 0, 4096));
  {
    CompressedStorage c;
    c.setByteOrder(order);
    EXPECT_TRUE(c.open(&memory, kName, version));
    for (const auto& chunk : chunks) {
      c.setCompression(chunk.compression);
      EXPECT_TRUE(c.setChunkType(chunk.type));
      EXPECT_EQ(c.write(chunk.data.data(), chunk.data.size()), chunk.data.size());
    }
    EXPECT_TRUE(c.close());
  }
  return Bytes(memory.data(), memory.data() + memory.position());
}

Bytes concat(const std::vector<Chunk>& chunks) {
  Bytes all;
  for (const auto& c : chunks) all.insert(all.end(), c.data.begin(), c.data.end());
  return all;
}

struct Reader {
  explicit Reader(Bytes document, const char* name = kName, uint32_t highest = 5) : doc(std::move(document)) {
    memory.attach(StorageMode::Read, static_cast<const void*>(doc.data()), doc.size());
    opened = storage.open(&memory, name, highest);
  }
  Bytes read(uint64_t n) {
    Bytes out(n);
    out.resize(storage.read(out.data(), n));
    return out;
  }
  Bytes doc;
  MemoryStorage memory;
  CompressedStorage storage;
  bool opened = false;
};

}  // namespace

TEST(CompressedStorage, WritesTheDocumentAndChunkLayout) {
  const Bytes abc = {'a', 'b', 'c'};
  const Bytes doc = writeDocument({{ChunkCode::Generic, ChunkCode::Zlib, abc}}, 1, 7);

  ASSERT_GE(doc.size(), 84u);
  EXPECT_EQ(text(doc, 0, 4), "-lv-");
  EXPECT_EQ(le32(doc, 4), 2u);
  EXPECT_EQ(text(doc, 8, 16), "#VL#CS#Document#");
  EXPECT_EQ(text(doc, 24, 32), std::string(kName) + std::string(32 - std::strlen(kName), '\0'));
  EXPECT_EQ(le32(doc, 56), 7u);

  EXPECT_EQ(text(doc, 60, 4), "atad");
  EXPECT_EQ(le32(doc, 64), 2u);
  EXPECT_EQ(le32(doc, 68), fourCharCode("gnrc"));
  EXPECT_EQ(text(doc, 72, 4), "bilz");
  EXPECT_EQ(le32(doc, 80), 3u);
  const Bytes payload(doc.begin() + 84, doc.end());
  EXPECT_EQ(le32(doc, 76), payload.size());
  // The payload is exactly zlib's own level-9 stream of the data.
  EXPECT_EQ(payload, zlibCompress(abc));
}

TEST(CompressedStorage, StoredChunksAndChunkTypes) {
  const Bytes doc = writeDocument({{fourCharCode("info"), ChunkCode::None, pattern(10, 1)},
                                   {fourCharCode("prst"), ChunkCode::None, pattern(20, 2)}});
  ASSERT_EQ(doc.size(), 60u + 24 + 10 + 24 + 20);
  EXPECT_EQ(text(doc, 68, 4), "ofni");
  EXPECT_EQ(text(doc, 72, 4), "enon");
  EXPECT_EQ(le32(doc, 76), 10u);
  EXPECT_EQ(le32(doc, 80), 10u);
  EXPECT_EQ(Bytes(doc.begin() + 84, doc.begin() + 94), pattern(10, 1));
  EXPECT_EQ(text(doc, 94 + 8, 4), "tsrp");
  EXPECT_EQ(le32(doc, 94 + 20), 20u);

  Reader r(doc);
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.storage.chunkType(), fourCharCode("info"));
  EXPECT_EQ(r.storage.chunkSize(), 10u);
  r.storage.skipChunk();
  EXPECT_EQ(r.storage.tell(), 10);
  EXPECT_EQ(r.storage.chunkType(), fourCharCode("prst"));
  EXPECT_EQ(r.storage.chunkSize(), 20u);
  EXPECT_EQ(r.read(20), pattern(20, 2));
  EXPECT_EQ(r.storage.chunkType(), ChunkCode::None);
  EXPECT_EQ(r.storage.chunkSize(), 0u);
}

TEST(CompressedStorage, NamedChunkWithoutDataDoesNotAppear) {
  MemoryStorage memory;
  ASSERT_TRUE(memory.allocate(StorageMode::ReadWrite, 0, 256));
  CompressedStorage c;
  ASSERT_TRUE(c.open(&memory, kName, 1));
  EXPECT_TRUE(c.setChunkType(fourCharCode("ctpg")));
  EXPECT_TRUE(c.setChunkType(fourCharCode("guis")));
  EXPECT_EQ(c.write("g", 1), 1u);
  EXPECT_TRUE(c.close());
  const Bytes doc(memory.data(), memory.data() + memory.position());
  EXPECT_EQ(text(doc, 68, 4), "siug");
  Reader r(doc);
  EXPECT_EQ(r.storage.chunkType(), fourCharCode("guis"));
}

TEST(CompressedStorage, BigEndianDocuments) {
  const std::vector<Chunk> chunks = {{fourCharCode("info"), ChunkCode::Zlib, pattern(1000, 3)},
                                     {fourCharCode("prst"), ChunkCode::None, pattern(50, 4)}};
  const Bytes doc = writeDocument(chunks, 2);
  EXPECT_EQ(text(doc, 0, 4), "-vl-");
  EXPECT_EQ(be32(doc, 4), 2u);
  EXPECT_EQ(be32(doc, 56), 5u);
  EXPECT_EQ(text(doc, 60, 4), "data");
  EXPECT_EQ(text(doc, 68, 4), "info");
  EXPECT_EQ(text(doc, 72, 4), "zlib");
  EXPECT_EQ(be32(doc, 80), 1000u);

  Reader r(doc);
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.storage.byteOrder(), 2);
  uint32_t version = 0;
  EXPECT_EQ(r.storage.checkDocument(version), 1);
  EXPECT_EQ(version, 5u);
  EXPECT_EQ(r.read(1050), concat(chunks));

  // The little-endian form of the same document reads the same.
  Reader l(writeDocument(chunks, 1));
  EXPECT_EQ(l.storage.byteOrder(), 1);
  EXPECT_EQ(l.read(1050), concat(chunks));
}

TEST(CompressedStorage, ReadsAcrossChunksAndReportsTheEnd) {
  const std::vector<Chunk> chunks = {{ChunkCode::Generic, ChunkCode::Zlib, pattern(10, 5)},
                                     {ChunkCode::Generic, ChunkCode::Zlib, pattern(20, 6)}};
  Reader r(writeDocument(chunks));
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.read(30), concat(chunks));
  EXPECT_EQ(r.storage.state(), StorageState::Good);
  EXPECT_EQ(r.storage.chunkType(), ChunkCode::None);

  // Asking for more than the document holds returns what is there: a short
  // read, not a failure, and so is every read after the last chunk.
  Reader past(writeDocument(chunks));
  EXPECT_EQ(past.read(31).size(), 30u);
  EXPECT_EQ(past.storage.state(), StorageState::Good);
  EXPECT_EQ(past.read(5).size(), 0u);
  EXPECT_EQ(past.storage.state(), StorageState::Good);
  EXPECT_EQ(past.storage.tell(), 30);
  EXPECT_EQ(past.storage.chunkType(), ChunkCode::None);
  // The document can still be read again from any place.
  past.storage.seek(12, 0);
  EXPECT_EQ(past.read(3), Bytes(chunks[1].data.begin() + 2, chunks[1].data.begin() + 5));
}

TEST(CompressedStream, AValueCutByTheEndOfTheDocumentFailsTheStream) {
  // A typed value needs all its bytes: where the document ends in a short
  // read, the stream's reader records the failure.
  MemoryStream target(StorageMode::ReadWrite, 0, 1024);
  {
    CompressedMemoryStream w;
    ASSERT_TRUE(w.open(target, kName, 3));
    w.writeUInt32(7);
    w.writeUInt16(9);  // two bytes where a 32-bit value will be read
    ASSERT_TRUE(w.close());
  }
  const Bytes doc = target.writtenBytes();
  struct Case {
    const char* name;
    std::function<void(CompressedMemoryStream&)> readPast;
  };
  const Case cases[] = {
      {"32-bit value", [](CompressedMemoryStream& r) { EXPECT_EQ(r.readUInt32(), 0u); }},
      {"string", [](CompressedMemoryStream& r) { EXPECT_EQ(r.readString(), ""); }},
      {"wide string", [](CompressedMemoryStream& r) { EXPECT_EQ(r.readWideString(), ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream source;
    source.attach(StorageMode::Read, static_cast<const void*>(doc.data()), doc.size());
    CompressedMemoryStream r;
    ASSERT_TRUE(r.open(source, kName, 3));
    EXPECT_EQ(r.readUInt32(), 7u);
    EXPECT_TRUE(r.good());
    c.readPast(r);
    EXPECT_EQ(r.state(), StorageState::Failed);
  }
}

TEST(CompressedStorage, SeekSkipsWholeChunksWithoutDecompressing) {
  const std::vector<Chunk> chunks = {{ChunkCode::Generic, ChunkCode::Zlib, pattern(10, 7)},
                                     {ChunkCode::Generic, ChunkCode::Zlib, pattern(20, 8)}};
  Bytes doc = writeDocument(chunks);
  // Spoil the first chunk's compressed data: seeking past it must not look at it.
  const uint32_t firstPayload = le32(doc, 76);
  for (uint32_t i = 2; i < firstPayload; ++i) doc[84 + i] ^= 0x5A;

  Reader r(doc);
  ASSERT_TRUE(r.opened);
  r.storage.seek(15, 0);
  EXPECT_EQ(r.storage.state(), StorageState::Good);
  EXPECT_EQ(r.storage.tell(), 15);
  EXPECT_EQ(r.read(5), Bytes(chunks[1].data.begin() + 5, chunks[1].data.begin() + 10));
  r.storage.seek(-3, 1);
  EXPECT_EQ(r.read(3), Bytes(chunks[1].data.begin() + 7, chunks[1].data.begin() + 10));

  // Reading the spoilt chunk fails; an absolute seek recovers.
  r.storage.seek(0, 0);
  EXPECT_EQ(r.read(10).size(), 0u);
  EXPECT_EQ(r.storage.state(), StorageState::Failed);
  r.storage.seek(12, 0);
  EXPECT_EQ(r.storage.state(), StorageState::Good);
  EXPECT_EQ(r.read(2), Bytes(chunks[1].data.begin() + 2, chunks[1].data.begin() + 4));
}

TEST(CompressedStorage, RandomSeeksMatchTheData) {
  const std::vector<Chunk> chunks = {
      {ChunkCode::Generic, ChunkCode::Zlib, pattern(10, 9)},
      {ChunkCode::Generic, ChunkCode::Zlib, pattern(70000, 10)},
      {ChunkCode::Generic, ChunkCode::None, pattern(5, 11)},
      {ChunkCode::Generic, ChunkCode::None, pattern(100000, 12)},
      {ChunkCode::Generic, ChunkCode::Zlib, pattern(40000, 13)},
  };
  const Bytes all = concat(chunks);
  const Bytes doc = writeDocument(chunks);
  for (uint64_t readAhead : {0u, 4096u}) {
    SCOPED_TRACE(readAhead);
    Reader r(doc);
    ASSERT_TRUE(r.opened);
    r.storage.setReadAheadSize(readAhead);
    std::mt19937 rng(42);
    for (int i = 0; i < 60; ++i) {
      const uint64_t at = rng() % all.size();
      const uint64_t n = std::min<uint64_t>(1 + rng() % 9000, all.size() - at);
      if (i % 2)
        r.storage.seek(static_cast<int64_t>(at), 0);
      else
        r.storage.seek(static_cast<int64_t>(at) - r.storage.tell(), 1);
      ASSERT_EQ(r.storage.tell(), static_cast<int64_t>(at));
      ASSERT_EQ(r.read(n), Bytes(all.begin() + at, all.begin() + at + n)) << "at " << at << " n " << n;
      // Small reads after it (served by the read-ahead buffer when set).
      if (at + n + 8 <= all.size()) {
        ASSERT_EQ(r.read(3), Bytes(all.begin() + at + n, all.begin() + at + n + 3));
        ASSERT_EQ(r.read(5), Bytes(all.begin() + at + n + 3, all.begin() + at + n + 8));
      }
      ASSERT_EQ(r.storage.state(), StorageState::Good);
    }
  }
}

TEST(CompressedStorage, CheckDocument) {
  const Bytes good = writeDocument({{ChunkCode::Generic, ChunkCode::Zlib, pattern(5, 1)}}, 1, 326);
  struct Case {
    const char* name;
    const char* expectedName;
    uint32_t highest;
    std::size_t patchAt;
    uint8_t patch;
    int result;
    uint32_t version;
  };
  const Case cases[] = {
      {"accepted", kName, 326, 0, 0, 1, 326},           {"newer version", kName, 325, 0, 0, -4, 326},
      {"other name", "#VL#Other#", 400, 0, 0, -3, 326}, {"header version 1", kName, 400, 4, 1, 0, 0},
      {"header version 3", kName, 400, 4, 3, -2, 0},    {"bad signature", kName, 400, 10, 'x', -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes doc = good;
    if (c.patchAt) doc[c.patchAt] = c.patch;
    Reader r(doc, c.expectedName, c.highest);
    ASSERT_TRUE(r.opened);
    uint32_t version = 99;
    EXPECT_EQ(r.storage.checkDocument(version), c.result);
    EXPECT_EQ(version, c.version);
    EXPECT_TRUE(r.storage.hasDocumentHeader());
  }

  // A document that starts with a chunk is checked against what the reader
  // expects.
  const Bytes headerless(good.begin() + 60, good.end());
  Reader r(headerless, kName, 325);
  ASSERT_TRUE(r.opened);
  EXPECT_FALSE(r.storage.hasDocumentHeader());
  uint32_t version = 0;
  EXPECT_EQ(r.storage.checkDocument(version), 1);
  EXPECT_EQ(version, 325u);
  EXPECT_EQ(r.read(5), pattern(5, 1));
}

TEST(FileContainerParser, HoldsThePlaceholderUntilGivenAnId) {
  EXPECT_EQ(containerIdPlaceholder(), "/\\/\\");
  EXPECT_EQ(FileContainerParser().id(), "/\\/\\");
  EXPECT_EQ(FileContainerParser(kName).id(), kName);
  CompressedStorage storage;
  EXPECT_EQ(storage.parser().id(), "/\\/\\") << "the parser inside a storage starts with the placeholder";
  Reader r(writeDocument({{ChunkCode::Generic, ChunkCode::Zlib, pattern(5, 1)}}));
  EXPECT_EQ(r.storage.parser().id(), kName);
}

TEST(FileContainerParser, TableOfContentsInBothByteOrders) {
  const std::vector<Chunk> chunks = {{fourCharCode("info"), ChunkCode::None, pattern(10, 1)},
                                     {fourCharCode("prst"), ChunkCode::Zlib, pattern(3000, 2)},
                                     {ChunkCode::Generic, ChunkCode::None, pattern(1, 3)}};
  for (int32_t order : {1, 2}) {
    SCOPED_TRACE(order);
    const Bytes doc = writeDocument(chunks, order, 5);
    MemoryStorage memory;
    memory.attach(StorageMode::Read, static_cast<const void*>(doc.data()), doc.size());

    FileContainerParser parser(kName);
    std::vector<ContainerChunk> toc;
    ASSERT_TRUE(parser.readTableOfContents(memory, toc));
    EXPECT_EQ(parser.byteOrder(), order);
    ASSERT_EQ(toc.size(), chunks.size());
    uint64_t at = CompressedStorage::kDocumentHeaderSize;
    for (std::size_t i = 0; i < toc.size(); ++i) {
      EXPECT_EQ(toc[i].type, chunks[i].type);
      EXPECT_EQ(toc[i].compression, chunks[i].compression);
      EXPECT_EQ(toc[i].logicalSize, chunks[i].data.size());
      EXPECT_EQ(toc[i].headerOffset, at);
      EXPECT_EQ(toc[i].payloadOffset, at + CompressedStorage::kChunkHeaderSize);
      EXPECT_EQ(toc[i].followsDocumentHeader, i == 0);
      at = toc[i].payloadOffset + toc[i].payloadSize;
    }
    EXPECT_EQ(at, doc.size());
    EXPECT_LT(toc[1].payloadSize, 3000u) << "the payload is compressed";

    uint32_t version = 0;
    EXPECT_EQ(parser.checkDocument(5, version), 1);
    EXPECT_EQ(parser.checkDocument(4, version), -4);
    // Without an id the parser expects no real document.
    FileContainerParser anonymous;
    memory.seek(0, 0);
    toc.clear();
    ASSERT_TRUE(anonymous.readTableOfContents(memory, toc));
    EXPECT_EQ(anonymous.checkDocument(5, version), -3);
    EXPECT_EQ(version, 5u);
  }
}

TEST(FileContainerParser, DamagedDocumentsStopTheTableOfContents) {
  const Bytes doc = writeDocument({{fourCharCode("info"), ChunkCode::None, pattern(10, 1)},
                                   {fourCharCode("prst"), ChunkCode::None, pattern(20, 2)}});
  struct Case {
    const char* name;
    std::size_t keep;     // bytes of the document kept
    std::size_t patchAt;  // 0: nothing patched
    uint8_t patch;
    std::size_t chunksRead;  // entries before the failure
  };
  const Case cases[] = {
      {"second payload cut", doc.size() - 1, 0, 0, 1},   {"second header cut", 60 + 24 + 10 + 12, 0, 0, 1},
      {"unknown tag", doc.size(), 60 + 24 + 10, 'x', 1}, {"unknown compression", doc.size(), 72, 'q', 0},
      {"header version 3", doc.size(), 64, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged(doc.begin(), doc.begin() + c.keep);
    if (c.patchAt) damaged[c.patchAt] = c.patch;
    MemoryStorage memory;
    memory.attach(StorageMode::Read, static_cast<const void*>(damaged.data()), damaged.size());
    FileContainerParser parser(kName);
    std::vector<ContainerChunk> toc;
    EXPECT_FALSE(parser.readTableOfContents(memory, toc));
    EXPECT_EQ(toc.size(), c.chunksRead);
  }
}

TEST(CompressedStorage, OlderChunkHeaders) {
  const Bytes data = pattern(300, 14);
  const Bytes packed = zlibCompress(data);
  auto oldChunk = [](Bytes& doc, bool big, uint8_t compression, const Bytes& payload, uint32_t logical, bool dataTag) {
    if (dataTag) {
      putText(doc, big ? "data" : "atad");
      put32(doc, 1, big);
    } else {
      putText(doc, big ? "-VL-" : "-LV-");
      doc.insert(doc.end(), {1, 0, 0, 0});
    }
    doc.insert(doc.end(), {compression, 0, 0, 0});
    put32(doc, static_cast<uint32_t>(payload.size()), big);
    put32(doc, logical, big);
    doc.insert(doc.end(), payload.begin(), payload.end());
  };
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    Bytes doc;
    oldChunk(doc, big, 1, packed, 300, false);
    oldChunk(doc, big, 0, data, 300, true);
    oldChunk(doc, big, 2, data, 300, false);  // unknown compression: reading stops here
    Reader r(doc);
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.storage.byteOrder(), big ? 2 : 1);
    EXPECT_EQ(r.storage.chunkType(), ChunkCode::Generic);
    EXPECT_EQ(r.storage.chunkSize(), 300u);
    Bytes twice = data;
    twice.insert(twice.end(), data.begin(), data.end());
    EXPECT_EQ(r.read(900), twice);
    EXPECT_EQ(r.storage.state(), StorageState::Good);  // a short read
    EXPECT_EQ(r.storage.chunkType(), ChunkCode::None);
  }
}

TEST(CompressedStorage, CorruptDocumentsFailCleanly) {
  const Bytes data = pattern(5000, 15);
  const Bytes good = writeDocument({{ChunkCode::Generic, ChunkCode::Zlib, data}});
  const uint32_t payload = le32(good, 76);
  ASSERT_EQ(good.size(), 84u + payload);

  struct Case {
    const char* name;
    Bytes doc;
    bool opens;
  };
  Bytes badMagic = good;
  badMagic[60] = 'x';
  Bytes badVersion = good;
  badVersion[64] = 9;
  Bytes badCompression = good;
  badCompression[72] = 'Q';
  Bytes truncated(good.begin(), good.end() - payload / 2);
  Bytes flipped = good;
  flipped[84 + payload / 2] ^= 0xFF;
  Bytes badChecksum = good;
  badChecksum.back() ^= 0x01;
  Bytes emptyPayload(good.begin(), good.begin() + 84);
  emptyPayload[76] = emptyPayload[77] = emptyPayload[78] = emptyPayload[79] = 0;
  Bytes longerThanSaid = good;
  longerThanSaid[80] = static_cast<uint8_t>((5000 - 1) & 0xFF);  // logical size one short
  longerThanSaid[81] = static_cast<uint8_t>((5000 - 1) >> 8);
  const Case cases[] = {
      {"bad chunk tag", badMagic, false},
      {"bad header version", badVersion, false},
      {"unknown compression", badCompression, false},
      {"truncated payload", truncated, true},
      {"flipped payload byte", flipped, true},
      {"bad checksum", badChecksum, true},
      {"empty payload with data", emptyPayload, false},
      {"stream longer than its logical size", longerThanSaid, true},
      {"only a document header", Bytes(good.begin(), good.begin() + 60), false},
      {"nothing", Bytes(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r(c.doc);
    EXPECT_EQ(r.opened, c.opens);
    if (!c.opens) {
      EXPECT_EQ(r.storage.state(), StorageState::Failed);
      EXPECT_EQ(r.read(10).size(), 0u);
      continue;
    }
    EXPECT_EQ(r.read(5000).size(), 0u);
    EXPECT_EQ(r.storage.state(), StorageState::Failed);
  }
}

TEST(CompressedStream, TypedValuesInBothByteOrders) {
  for (int32_t order : {1, 2}) {
    SCOPED_TRACE(order);
    MemoryStream target(StorageMode::ReadWrite, 0, 1024);
    {
      CompressedMemoryStream w;
      w.setDocumentByteOrder(order);
      ASSERT_TRUE(w.open(target, kName, 3));
      w.compressedStorage().setChunkType(fourCharCode("info"));
      w.writeUInt32(0x01020304);
      w.writeWideString("caf\xC3\xA9");
      w.compressedStorage().setChunkType(fourCharCode("prst"));
      w.writeFloat(0.5f);
      w.writeString(std::string(70000, 'p'));
      ASSERT_TRUE(w.close());
    }
    const Bytes doc = target.writtenBytes();
    MemoryStream source;
    source.attach(StorageMode::Read, static_cast<const void*>(doc.data()), doc.size());
    CompressedMemoryStream r;
    ASSERT_TRUE(r.open(source, kName, 3));
    EXPECT_EQ(r.byteOrder(), order);
    EXPECT_EQ(r.compressedStorage().chunkType(), fourCharCode("info"));
    EXPECT_EQ(r.readUInt32(), 0x01020304u);
    EXPECT_EQ(r.readWideString(), "caf\xC3\xA9");
    EXPECT_EQ(r.compressedStorage().chunkType(), fourCharCode("prst"));
    EXPECT_EQ(r.readFloat(), 0.5f);
    EXPECT_EQ(r.readString(), std::string(70000, 'p'));
    EXPECT_TRUE(r.good());
    EXPECT_EQ(r.compressedStorage().chunkType(), ChunkCode::None);
  }
}

TEST(CompressedStream, ReadWriteMemoryDocumentRewinds) {
  CompressedMemoryStream s;
  ASSERT_TRUE(s.allocate(StorageMode::ReadWrite, 0, 4096));
  ASSERT_TRUE(s.open(kName, 1));
  for (uint32_t i = 0; i < 5000; ++i) s.writeUInt32(i * 3);
  s.seek(0);
  EXPECT_EQ(s.state(), StorageState::Good);
  for (uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(s.readUInt32(), i * 3);
  s.seek(4 * 1234);
  EXPECT_EQ(s.readUInt32(), 1234u * 3);
}

namespace {

std::string tempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / ("ampora-compressed-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

bool havePython() { return std::system("python3 -c pass > /dev/null 2>&1") == 0; }

}  // namespace

// Documents written here are standard zlib data: an independent reader built
// on Python's zlib module rebuilds the logical bytes.
TEST(CompressedFileStream, PythonZlibReadsWhatWasWritten) {
  if (!havePython()) GTEST_SKIP() << "python3 not available";
  const std::string docPath = tempPath("doc.bin");
  const std::string outPath = tempPath("out.bin");
  const Bytes first = pattern(100000, 16);
  const Bytes second = pattern(3000, 17);
  {
    CompressedFileStream f;
    ASSERT_TRUE(f.open(docPath, StorageMode::Write, kName, 2));
    f.writeBytes(first.data(), first.size());
    f.compressedStorage().setCompression(ChunkCode::None);
    f.writeBytes(second.data(), second.size());
    ASSERT_TRUE(f.close());
  }
  const std::string script =
      "import sys, zlib, struct\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "assert d[0:4] == b'-lv-' and d[8:24] == b'#VL#CS#Document#'\n"
      "p = 60; out = b''\n"
      "while p < len(d):\n"
      "    tag, ver, typ, comp, size, logical = struct.unpack('<6I', d[p:p+24])\n"
      "    payload = d[p+24:p+24+size]\n"
      "    chunk = zlib.decompress(payload) if comp == 0x7A6C6962 else payload\n"
      "    assert len(chunk) == logical\n"
      "    out += chunk; p += 24 + size\n"
      "open(sys.argv[2], 'wb').write(out)\n";
  const std::string scriptPath = tempPath("check.py");
  std::ofstream(scriptPath) << script;
  ASSERT_EQ(std::system(("python3 " + scriptPath + " " + docPath + " " + outPath).c_str()), 0);
  std::ifstream in(outPath, std::ios::binary);
  const Bytes out((std::istreambuf_iterator<char>(in)), {});
  Bytes expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(out, expected);

  // And this code reads the file back.
  CompressedFileStream r;
  ASSERT_TRUE(r.open(docPath, StorageMode::Read, kName, 2));
  Bytes back(expected.size());
  EXPECT_EQ(r.readBytes(back.data(), back.size()), back.size());
  EXPECT_EQ(back, expected);
  EXPECT_TRUE(r.close());
  EXPECT_FALSE(r.open(tempPath("missing.bin"), StorageMode::Read, kName, 2));

  std::filesystem::remove(docPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(scriptPath);
}
