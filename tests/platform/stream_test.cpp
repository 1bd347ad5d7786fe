#include "platform/stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include <unistd.h>

using namespace VL::GP;

// The largest single allocation made while a check is armed: corrupt lengths
// must never turn into huge allocations.
namespace {
std::atomic<bool> g_trackAllocations{false};
std::atomic<std::size_t> g_largestAllocation{0};

void* allocate(std::size_t n) {
  if (g_trackAllocations.load(std::memory_order_relaxed)) {
    std::size_t seen = g_largestAllocation.load(std::memory_order_relaxed);
    while (n > seen && !g_largestAllocation.compare_exchange_weak(seen, n)) {
    }
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct AllocationProbe {
  AllocationProbe() {
    g_largestAllocation = 0;
    g_trackAllocations = true;
  }
  ~AllocationProbe() { g_trackAllocations = false; }
  std::size_t largest() const { return g_largestAllocation.load(); }
};

std::vector<uint8_t> written(MemoryStream& s) { return s.writtenBytes(); }

MemoryStream* fresh(MemoryStream& s, int32_t order) {
  s.allocate(StorageMode::ReadWrite, 0, 64);
  s.setByteOrder(order);
  return &s;
}

// A storage over bytes that cannot tell its size, as a compressed document
// cannot: long payloads are then read in bounded pieces.
class OpaqueStorage final : public IStorage {
 public:
  explicit OpaqueStorage(std::vector<uint8_t> data) : data_(std::move(data)) {
    mode_ = StorageMode::Read;
    state_ = StorageState::Good;
  }
  uint64_t read(void* buffer, uint64_t count) override {
    if (!good()) return 0;
    const uint64_t n = std::min<uint64_t>(count, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    if (n < count) state_ = StorageState::Failed;
    return n;
  }
  uint64_t write(const void*, uint64_t) override { return 0; }
  int64_t tell() override { return static_cast<int64_t>(pos_); }
  void seek(int64_t offset, int whence) override {
    if (whence == 0) {
      pos_ = static_cast<uint64_t>(offset);
      state_ = StorageState::Good;
    }
  }

 private:
  std::vector<uint8_t> data_;
  uint64_t pos_ = 0;
};

}  // namespace

TEST(Stream, WordLayoutInBothByteOrders) {
  struct Case {
    const char* name;
    void (*write)(Stream&);
    std::vector<uint8_t> little;
  };
  const Case cases[] = {
      {"u8", [](Stream& s) { s.writeUInt8(0xAB); }, {0xAB}},
      {"i8", [](Stream& s) { s.writeInt8(-2); }, {0xFE}},
      {"u16", [](Stream& s) { s.writeUInt16(0x0102); }, {0x02, 0x01}},
      {"u32", [](Stream& s) { s.writeUInt32(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
      {"i32", [](Stream& s) { s.writeInt32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"u64", [](Stream& s) { s.writeUInt64(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"float", [](Stream& s) { s.writeFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream le, be;
    c.write(*fresh(le, 1));
    c.write(*fresh(be, 2));
    EXPECT_EQ(written(le), c.little);
    EXPECT_EQ(written(be), std::vector<uint8_t>(c.little.rbegin(), c.little.rend()));
  }
}

TEST(Stream, EveryWidthRoundTripsInBothOrders) {
  for (int32_t order : {1, 2}) {
    SCOPED_TRACE(order);
    MemoryStream s;
    fresh(s, order);
    EXPECT_EQ(s.writeUInt8(0xFE), 1u);
    EXPECT_EQ(s.writeInt8(-5), 1u);
    EXPECT_EQ(s.writeUInt16(0xBEEF), 2u);
    EXPECT_EQ(s.writeInt32(-123456789), 4u);
    EXPECT_EQ(s.writeUInt32(0xDEADBEEF), 4u);
    EXPECT_EQ(s.writeUInt64(0xFEDCBA9876543210ull), 8u);
    EXPECT_EQ(s.writeFloat(-3.25f), 4u);
    s.writeString("bytes\0inside");
    s.writeWideString("gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB8");
    const int64_t end = s.tell();
    s.seek(0);
    EXPECT_EQ(s.readUInt8(), 0xFE);
    EXPECT_EQ(static_cast<int8_t>(s.readUInt8()), -5);
    EXPECT_EQ(s.readUInt16(), 0xBEEF);
    EXPECT_EQ(s.readInt32(), -123456789);
    EXPECT_EQ(s.readUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(s.readUInt64(), 0xFEDCBA9876543210ull);
    EXPECT_EQ(s.readFloat(), -3.25f);
    EXPECT_EQ(s.readString(), "bytes");
    EXPECT_EQ(s.readWideString(), "gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB8");
    EXPECT_EQ(s.tell(), end);
    EXPECT_TRUE(s.good());
  }
}

TEST(Stream, StringLayouts) {
  struct Case {
    const char* name;
    int32_t order;
    bool wide;
    std::string text;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", 1, false, "", {0, 0, 0, 0}},
      {"abc le", 1, false, "abc", {3, 0, 0, 0, 'a', 'b', 'c'}},
      {"abc be", 2, false, "abc", {0, 0, 0, 3, 'a', 'b', 'c'}},
      {"wide e-acute le", 1, true, "\xC3\xA9", {1, 0, 0, 0, 0xE9, 0x00}},
      {"wide e-acute be", 2, true, "\xC3\xA9", {0, 0, 0, 1, 0x00, 0xE9}},
      {"wide pair le", 1, true, "\xF0\x9F\x8E\xB8", {2, 0, 0, 0, 0x3C, 0xD8, 0xB8, 0xDF}},
      {"wide empty", 2, true, "", {0, 0, 0, 0}},
      // Invalid UTF-8 is dropped, the text around it kept.
      {"wide invalid", 1, true, "a\xC3(b\xFF", {3, 0, 0, 0, 'a', 0, '(', 0, 'b', 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream s;
    fresh(s, c.order);
    if (c.wide)
      s.writeWideString(c.text);
    else
      s.writeString(c.text);
    EXPECT_EQ(written(s), c.bytes);
    const int64_t end = s.tell();
    s.seek(0);
    const std::string back = c.wide ? s.readWideString() : s.readString();
    if (std::string(c.name) != "wide invalid") {
      EXPECT_EQ(back, c.text);
    } else {
      EXPECT_EQ(back, "a(b");
    }
    EXPECT_EQ(s.tell(), end);
  }
}

TEST(Stream, WideStringsAroundTheStackBufferSize) {
  for (std::size_t units : {1023u, 1024u, 5000u}) {
    SCOPED_TRACE(units);
    std::string text;
    for (std::size_t i = 0; i < units; ++i) text += (i % 3) ? "x" : "\xC3\xA9";
    for (int32_t order : {1, 2}) {
      MemoryStream s;
      fresh(s, order);
      s.writeWideString(text);
      EXPECT_EQ(s.tell(), static_cast<int64_t>(4 + 2 * units));
      s.seek(0);
      EXPECT_EQ(s.readWideString(), text);
    }
  }
}

TEST(Stream, UnpairedSurrogatesAreDropped) {
  const std::vector<std::pair<std::vector<uint16_t>, std::string>> cases = {
      {{0xD800, 'A'}, "A"},                    // high surrogate followed by a letter
      {{'A', 0xDC00, 'B'}, "AB"},              // lone low surrogate
      {{'C', 0xD83C}, "C"},                    // high surrogate at the end
      {{0xD83C, 0xDFB8}, "\xF0\x9F\x8E\xB8"},  // a proper pair
  };
  for (const auto& [units, expected] : cases) {
    std::vector<uint8_t> raw;
    const uint32_t n = static_cast<uint32_t>(units.size());
    for (int i = 0; i < 4; ++i) raw.push_back(static_cast<uint8_t>(n >> (8 * i)));
    for (uint16_t u : units) {
      raw.push_back(static_cast<uint8_t>(u));
      raw.push_back(static_cast<uint8_t>(u >> 8));
    }
    MemoryStream s;
    s.attach(StorageMode::Read, static_cast<const void*>(raw.data()), raw.size());
    EXPECT_EQ(s.readWideString(), expected);
    EXPECT_TRUE(s.good());
  }
}

TEST(Stream, ByteOrderChangeAffectsOnlyLaterValues) {
  MemoryStream s;
  fresh(s, 1);
  s.writeUInt16(0x0102);
  s.setByteOrder(2);
  s.writeUInt16(0x0102);
  EXPECT_EQ(written(s), (std::vector<uint8_t>{0x02, 0x01, 0x01, 0x02}));
}

TEST(Stream, ShortReadsGiveZeroAndFailTheStorage) {
  const uint8_t three[3] = {1, 2, 3};
  MemoryStream s;
  s.attach(StorageMode::Read, static_cast<const void*>(three), sizeof three);
  EXPECT_EQ(s.readUInt16(), 0x0201);
  EXPECT_EQ(s.readUInt32(), 0u);
  EXPECT_EQ(s.state(), StorageState::Failed);
  EXPECT_EQ(s.readUInt8(), 0u);
  EXPECT_EQ(s.readString(), "");
  EXPECT_EQ(s.state(), StorageState::Failed);

  Stream none;
  EXPECT_EQ(none.tell(), -1);
  EXPECT_EQ(none.state(), StorageState::Closed);
  EXPECT_EQ(none.readUInt32(), 0u);
  EXPECT_EQ(none.writeUInt32(1), 0u);
  EXPECT_EQ(none.readWideString(), "");
}

// A corrupt length word never becomes a huge allocation and never throws.
TEST(Stream, CorruptLengthsFailCleanly) {
  for (bool wide : {false, true}) {
    for (bool sized : {true, false}) {
      SCOPED_TRACE(testing::Message() << (wide ? "wide" : "bytes") << (sized ? " sized" : " opaque"));
      std::vector<uint8_t> raw = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e', 'f'};
      MemoryStorage memory;
      memory.attach(StorageMode::Read, static_cast<const void*>(raw.data()), raw.size());
      OpaqueStorage opaque(raw);
      Stream s(sized ? static_cast<IStorage*>(&memory) : &opaque);
      std::string out = "unchanged";
      {
        AllocationProbe probe;
        EXPECT_NO_THROW(out = wide ? s.readWideString() : s.readString());
        EXPECT_LT(probe.largest(), 256u * 1024u);
      }
      EXPECT_EQ(out, "");
      EXPECT_EQ(s.state(), StorageState::Failed);
    }
  }
  // A length that fits the data left is read at once.
  const std::vector<uint8_t> ok = {6, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f'};
  OpaqueStorage opaque(ok);
  Stream s(&opaque);
  EXPECT_EQ(s.readString(), "abcdef");
  EXPECT_TRUE(s.good());
}

TEST(Stream, LongStringsFromStoragesOfUnknownSize) {
  std::string text(300000, 'q');
  for (std::size_t i = 0; i < text.size(); i += 997) text[i] = 'z';
  MemoryStream s;
  fresh(s, 1);
  s.writeString(text);
  s.writeWideString(text);
  OpaqueStorage opaque(s.writtenBytes());
  Stream r(&opaque);
  EXPECT_EQ(r.readString(), text);
  EXPECT_EQ(r.readWideString(), text);
  EXPECT_TRUE(r.good());
}

TEST(MemoryStream, GrowsAndCopiesOut) {
  MemoryStream s(StorageMode::ReadWrite, 0, 128);
  for (uint32_t i = 0; i < 100; ++i) s.writeUInt32(i);
  EXPECT_EQ(s.tell(), 400);
  EXPECT_EQ(s.bufferSize(), 512u);
  EXPECT_EQ(s.writtenBytes().size(), 400u);
  s.seek(0);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(s.readUInt32(), i);

  MemoryStream f;
  ASSERT_TRUE(f.reserve(StorageMode::ReadWrite, 16, 0.5f));
  f.writeString(std::string(100, 'x'));
  EXPECT_GE(f.bufferSize(), 104u);
  f.release();
  EXPECT_EQ(f.state(), StorageState::Closed);
}

namespace {

// Records whether the file under it was still open when it was deleted.
class ProbeLayer final : public IStorage {
 public:
  ProbeLayer(FileStorage& file, bool& fileOpenAtDelete) : file_(file), seen_(fileOpenAtDelete) {
    mode_ = StorageMode::Write;
    state_ = StorageState::Good;
  }
  ~ProbeLayer() override {
    seen_ = file_.isOpen();
    file_.write("!", 1);  // finishing output into the file
  }
  uint64_t read(void*, uint64_t) override { return 0; }
  uint64_t write(const void* b, uint64_t n) override { return file_.write(b, n); }
  int64_t tell() override { return file_.tell(); }
  void seek(int64_t o, int w) override { file_.seek(o, w); }

 private:
  FileStorage& file_;
  bool& seen_;
};

}  // namespace

TEST(FileStream, WritesReadsAndDeletesTheLayerBeforeClosing) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ampora-filestream-" + std::to_string(::getpid()))).string();
  bool fileOpenAtDelete = false;
  {
    FileStream out;
    ASSERT_TRUE(out.open(path, StorageMode::Write));
    out.writeUInt32(7);
    out.attachStorage(std::make_unique<ProbeLayer>(out.fileStorage(), fileOpenAtDelete));
    out.writeString("via layer");
  }  // destruction: layer first, then the file
  EXPECT_TRUE(fileOpenAtDelete);

  FileStream in;
  ASSERT_TRUE(in.open(path, StorageMode::Read));
  in.seek(0, 2);
  EXPECT_EQ(in.tell(), 4 + 4 + 9 + 1);
  in.seek(0, 0);
  EXPECT_EQ(in.readUInt32(), 7u);
  EXPECT_EQ(in.readString(), "via layer");
  EXPECT_EQ(in.readUInt8(), '!');
  EXPECT_TRUE(in.close());
  EXPECT_EQ(in.tell(), -1);
  std::filesystem::remove(path);
}

TEST(ResourceStream, ReadsBytesInPlace) {
  const uint8_t data[] = {2, 0, 0, 0, 'h', 'i'};
  ResourceStream s;
  ASSERT_TRUE(s.attachMemory(data, sizeof data));
  EXPECT_EQ(s.readString(), "hi");
  EXPECT_EQ(s.state(), StorageState::AtEnd);
}
