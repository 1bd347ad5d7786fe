#include "platform/resource_registry.h"
#include "platform/storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_folder.h"

using namespace VL::GP;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes(uint64_t n, uint8_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (uint64_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

class TempDir : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  static void writeFile(const std::string& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
  }
  static std::string readFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  const ampora_test::TempFolder folder_{"ampora-storage"};
  const fs::path& dir_ = folder_.path();
};

}  // namespace

// ---------------------------------------------------------------------------
// MemoryStorage

TEST(MemoryStorage, StepGrowthRoundsUpToMultiplesOfTheStep) {
  MemoryStorage m;
  ASSERT_TRUE(m.allocate(StorageMode::ReadWrite, 0, 65536));
  EXPECT_EQ(m.bufferSize(), 65536u);
  const auto data = bytes(65537);
  EXPECT_EQ(m.write(data.data(), data.size()), 65537u);
  EXPECT_EQ(m.bufferSize(), 131072u);
  EXPECT_EQ(m.state(), StorageState::Good);
  EXPECT_EQ(m.tell(), 65537);
  EXPECT_EQ(std::memcmp(m.data(), data.data(), data.size()), 0);
}

TEST(MemoryStorage, FactorGrowthSequences) {
  struct Case {
    uint64_t initial;
    float factor;
    uint64_t write;
    uint64_t expectedSize;
  };
  const Case cases[] = {
      {100, 0.5f, 101, 150},                        // one step
      {100, 0.5f, 200, 225},                        // 100 -> 150 -> 225
      {100, 0.5f, 226, 337},                        // 225 * 0.5 = 112.5, truncated to 112
      {100, 1.0f, 300, 400},                        // doubling
      {1000, 0.1f, 1001, 1100}, {0, 0.5f, 10, 10},  // nothing to multiply: grows to what is needed
      {10, 0.01f, 11, 11},                          // 10 * 0.01 truncates to 0: grows to what is needed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initial << " x" << c.factor << " write " << c.write);
    MemoryStorage m;
    ASSERT_TRUE(m.allocateWithGrowthFactor(StorageMode::ReadWrite, c.initial, c.factor));
    const auto data = bytes(c.write);
    EXPECT_EQ(m.write(data.data(), data.size()), c.write);
    EXPECT_EQ(m.bufferSize(), c.expectedSize);
    EXPECT_EQ(std::memcmp(m.data(), data.data(), data.size()), 0);
  }
}

TEST(MemoryStorage, GrowingKeepsTheBytesBeforeThePosition) {
  MemoryStorage m;
  ASSERT_TRUE(m.allocate(StorageMode::ReadWrite, 4, 4));
  EXPECT_EQ(m.write("abc", 3), 3u);
  EXPECT_EQ(m.write("defgh", 5), 5u);
  EXPECT_EQ(m.bufferSize(), 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data()), 8), "abcdefgh");
}

TEST(MemoryStorage, AttachedBufferNeverGrows) {
  uint8_t buffer[8] = {};
  MemoryStorage m;
  ASSERT_TRUE(m.attach(StorageMode::ReadWrite, buffer, sizeof buffer));
  m.seek(5, 0);
  EXPECT_EQ(m.write("xyzw", 4), 3u);
  EXPECT_EQ(m.state(), StorageState::Failed);
  EXPECT_EQ(std::memcmp(buffer + 5, "xyz", 3), 0);
  EXPECT_EQ(m.bufferSize(), 8u);

  // A const buffer is read-only.
  const uint8_t constant[4] = {1, 2, 3, 4};
  ASSERT_TRUE(m.attach(StorageMode::Read, constant, sizeof constant));
  EXPECT_EQ(m.write("q", 1), 0u);
  EXPECT_EQ(m.state(), StorageState::Failed);
}

TEST(MemoryStorage, ReadingToAndPastTheEnd) {
  const auto data = bytes(10);
  MemoryStorage m;
  ASSERT_TRUE(m.attach(StorageMode::Read, data.data(), data.size()));
  uint8_t out[16];
  EXPECT_EQ(m.read(out, 4), 4u);
  EXPECT_EQ(m.state(), StorageState::Good);
  EXPECT_EQ(m.read(out, 6), 6u);
  EXPECT_EQ(m.state(), StorageState::AtEnd);

  m.seek(7, 0);
  EXPECT_EQ(m.read(out, 4), 3u);
  EXPECT_EQ(m.state(), StorageState::Failed);
  EXPECT_EQ(std::memcmp(out, data.data() + 7, 3), 0);
  // Failed: refused until an absolute seek; a relative seek is ignored.
  EXPECT_EQ(m.read(out, 1), 0u);
  m.seek(-5, 1);
  EXPECT_EQ(m.state(), StorageState::Failed);
  m.seek(2, 0);
  EXPECT_EQ(m.state(), StorageState::Good);
  EXPECT_EQ(m.read(out, 1), 1u);
  EXPECT_EQ(out[0], data[2]);
}

TEST(MemoryStorage, SeekTargets) {
  MemoryStorage m;
  ASSERT_TRUE(m.allocate(StorageMode::ReadWrite, 100, 0));
  m.seek(100, 0);
  EXPECT_EQ(m.state(), StorageState::AtEnd);
  EXPECT_EQ(m.tell(), 100);
  m.seek(-10, 2);
  EXPECT_EQ(m.state(), StorageState::Good);
  EXPECT_EQ(m.tell(), 90);
  m.seek(101, 0);
  EXPECT_EQ(m.state(), StorageState::Failed);
  EXPECT_EQ(m.tell(), 90);
  m.seek(-1, 0);
  EXPECT_EQ(m.state(), StorageState::Failed);
  m.seek(INT64_MIN, 2);
  EXPECT_EQ(m.tell(), 90);
  m.seek(5, 0);
  m.seek(INT64_MAX, 1);
  EXPECT_EQ(m.state(), StorageState::Failed);
  EXPECT_EQ(m.tell(), 5);

  m.release();
  EXPECT_EQ(m.state(), StorageState::Closed);
  EXPECT_EQ(m.tell(), -1);
  EXPECT_FALSE(m.isOpen());
}

// ---------------------------------------------------------------------------
// RangeLimitingStorage

TEST(RangeLimitingStorage, RangeOfAThousandBytes) {
  const auto data = bytes(1000);
  MemoryStorage inner;
  ASSERT_TRUE(inner.attach(StorageMode::Read, data.data(), data.size()));
  RangeLimitingStorage r;
  r.setRange(&inner, false, 100, 10, StorageMode::Read);

  r.seek(0, 2);
  EXPECT_EQ(inner.tell(), 110);
  EXPECT_EQ(r.state(), StorageState::AtEnd);
  r.seek(3, 2);
  EXPECT_EQ(inner.tell(), 107);
  EXPECT_EQ(r.state(), StorageState::Good);
  EXPECT_EQ(r.tell(), 7);
  r.seek(11, 2);
  EXPECT_EQ(r.state(), StorageState::Failed);

  r.seek(5, 0);
  EXPECT_EQ(r.state(), StorageState::Good);
  uint8_t out[20];
  EXPECT_EQ(r.read(out, 20), 5u);
  EXPECT_EQ(std::memcmp(out, data.data() + 105, 5), 0);
  EXPECT_EQ(r.read(out, 1), 0u);

  r.seek(-1, 0);
  EXPECT_EQ(r.state(), StorageState::Failed);
  r.seek(2, 0);
  r.seek(-1, 1);
  EXPECT_EQ(r.tell(), 1);
  EXPECT_EQ(r.size(), 10);
}

TEST(RangeLimitingStorage, RangesAndSeeksBeyondSignedOffsetsAreRefused) {
  const auto data = bytes(100);
  MemoryStorage inner;
  ASSERT_TRUE(inner.attach(StorageMode::Read, data.data(), data.size()));
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  struct Case {
    const char* name;
    uint64_t start;
    uint64_t length;
  };
  const Case refused[] = {
      {"end wraps around", UINT64_MAX - 5, 10},
      {"start beyond signed offsets", kMax + 1, 0},
      {"end one past the largest offset", kMax, 1},
      {"length wraps a small start", 10, UINT64_MAX},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    inner.seek(3, 0);
    RangeLimitingStorage r;
    r.setRange(&inner, false, c.start, c.length, StorageMode::Read);
    EXPECT_EQ(r.state(), StorageState::Failed);
    uint8_t out[8];
    EXPECT_EQ(r.read(out, sizeof out), 0u);
    EXPECT_EQ(r.tell(), -1);
    EXPECT_EQ(r.size(), -1);
    r.seek(0, 0);
    r.seek(1, 2);
    EXPECT_EQ(r.state(), StorageState::Failed);
    EXPECT_EQ(inner.tell(), 3);  // the inner storage never moved
  }

  // A valid range refuses an offset whose sum with its start would wrap.
  RangeLimitingStorage r;
  r.setRange(&inner, false, 40, 0, StorageMode::Read);
  inner.seek(50, 0);
  r.seek(std::numeric_limits<int64_t>::max() - 10, 0);
  EXPECT_EQ(r.state(), StorageState::Failed);
  EXPECT_EQ(inner.tell(), 50);
  r.seek(2, 0);
  EXPECT_EQ(r.state(), StorageState::Good);
  EXPECT_EQ(r.tell(), 2);
}

TEST(RangeLimitingStorage, UnboundedRangeRunsToTheInnerEnd) {
  const auto data = bytes(50);
  MemoryStorage inner;
  ASSERT_TRUE(inner.attach(StorageMode::Read, data.data(), data.size()));
  RangeLimitingStorage r;
  r.setRange(&inner, false, 20, 0, StorageMode::Read);
  r.seek(0, 0);
  uint8_t out[64];
  EXPECT_EQ(r.read(out, 64), 30u);
  EXPECT_EQ(r.size(), 30);
  r.seek(0, 2);
  EXPECT_EQ(r.state(), StorageState::AtEnd);
  EXPECT_EQ(r.tell(), 30);
  r.seek(-4, 1);
  EXPECT_EQ(r.tell(), 26);
}

// ---------------------------------------------------------------------------
// FileStorage

using FileStorageTest = TempDir;

TEST_F(FileStorageTest, ReadWriteModeCreatesOrKeeps) {
  const std::string p = path("rw.bin");
  {
    FileStorage f;
    ASSERT_TRUE(f.open(wide(p), StorageMode::ReadWrite));
    EXPECT_EQ(f.fileSize(), 0u);
    EXPECT_EQ(f.write("hello", 5), 5u);
  }
  EXPECT_EQ(readFile(p), "hello");
  {
    FileStorage f;
    ASSERT_TRUE(f.open(wide(p), StorageMode::ReadWrite));
    EXPECT_EQ(f.fileSize(), 5u);
    char buf[2];
    EXPECT_EQ(f.read(buf, 2), 2u);
    // Switching from reading to writing in place needs no seek from the caller.
    EXPECT_EQ(f.write("LL", 2), 2u);
    EXPECT_EQ(f.read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 'o');
    EXPECT_EQ(f.size(), 5);
  }
  EXPECT_EQ(readFile(p), "heLLo");
}

TEST_F(FileStorageTest, OpenFailures) {
  FileStorage f;
  // A directory cannot be read; an unknown mode is refused; neither opens.
  EXPECT_FALSE(f.open(dir_.string(), StorageMode::Read));
  EXPECT_EQ(f.state(), StorageState::Closed);
  EXPECT_FALSE(f.open(path("x"), 4));
  EXPECT_EQ(f.state(), StorageState::Closed);
  // A path whose status cannot be queried (a file used as a folder).
  writeFile(path("plain"), "x");
  EXPECT_FALSE(f.open(path("plain") + "/child", StorageMode::Write));
  EXPECT_EQ(f.state(), StorageState::Closed);
  // A missing file cannot be read: failed.
  EXPECT_FALSE(f.open(path("missing"), StorageMode::Read));
  EXPECT_EQ(f.state(), StorageState::Failed);
  EXPECT_FALSE(f.isOpen());
  uint8_t b;
  EXPECT_EQ(f.read(&b, 1), 0u);
  EXPECT_EQ(f.tell(), -1);
}

TEST_F(FileStorageTest, ReadStatesSeekAndTell) {
  const std::string p = path("data.bin");
  writeFile(p, std::string(1000, 'a'));
  FileStorage f;
  ASSERT_TRUE(f.open(p, StorageMode::Read));
  EXPECT_EQ(f.fileSize(), 1000u);
  f.seek(-256, 2);
  EXPECT_EQ(f.tell(), 744);
  std::vector<uint8_t> buf(300);
  EXPECT_EQ(f.read(buf.data(), 256), 256u);
  EXPECT_EQ(f.state(), StorageState::Good);
  EXPECT_EQ(f.read(buf.data(), 1), 0u);
  EXPECT_EQ(f.state(), StorageState::Failed);
  f.seek(10, 1);  // ignored while failed
  EXPECT_EQ(f.state(), StorageState::Failed);
  f.seek(0, 0);
  EXPECT_EQ(f.state(), StorageState::Good);
  EXPECT_EQ(f.read(buf.data(), 300), 300u);
}

TEST_F(FileStorageTest, LockIsRefusedToASecondOpenInTheSameProcess) {
  const std::string p = path("locked.bin");
  writeFile(p, "precious");
  FileStorage first;
  ASSERT_TRUE(first.open(p, StorageMode::ReadWrite, FileLock::NoWait));
  EXPECT_TRUE(first.locked());

  FileStorage second;
  EXPECT_FALSE(second.open(p, StorageMode::Write, FileLock::NoWait));
  EXPECT_EQ(second.state(), StorageState::Failed);
  // The refused writer did not truncate the locked file.
  EXPECT_EQ(readFile(p), "precious");
  EXPECT_FALSE(second.open(p, StorageMode::Read, FileLock::NoWait));

  // Without a lock the file opens; after the holder closes, the lock is free.
  EXPECT_TRUE(second.open(p, StorageMode::Read));
  second.close();
  first.close();
  ASSERT_TRUE(second.open(p, StorageMode::Write, FileLock::NoWait));
  EXPECT_EQ(second.write("new", 3), 3u);
  second.close();
  EXPECT_EQ(readFile(p), "new");
}

TEST_F(FileStorageTest, ALockIsExclusiveWhateverTheModesOfTheOpens) {
  const std::string p = path("exclusive.bin");
  writeFile(p, "shared?");
  struct Case {
    int32_t holder;
    int32_t second;
  };
  const Case cases[] = {
      {StorageMode::Read, StorageMode::Read},
      {StorageMode::Read, StorageMode::ReadWrite},
      {StorageMode::ReadWrite, StorageMode::Read},
      {StorageMode::Read, StorageMode::Write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "holder mode " << c.holder << ", second mode " << c.second);
    FileStorage holder;
    ASSERT_TRUE(holder.open(p, c.holder, FileLock::NoWait));
    FileStorage second;
    EXPECT_FALSE(second.open(p, c.second, FileLock::NoWait));
    EXPECT_EQ(second.state(), StorageState::Failed);
    EXPECT_EQ(readFile(p), "shared?");

    // Another process is refused the same way.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileStorage other;
      ::_exit(other.open(p, c.second, FileLock::NoWait) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    holder.close();
    EXPECT_TRUE(second.open(p, c.second, FileLock::NoWait));
    second.close();
    writeFile(p, "shared?");
  }
}

TEST_F(FileStorageTest, WaitingLockProceedsWhenTheHolderCloses) {
  const std::string p = path("wait.bin");
  writeFile(p, "x");
  FileStorage holder;
  ASSERT_TRUE(holder.open(p, StorageMode::ReadWrite, FileLock::NoWait));

  std::atomic<bool> opened{false};
  std::thread waiter([&] {
    FileStorage f;
    opened = f.open(p, StorageMode::ReadWrite, FileLock::Wait);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(opened.load());
  holder.close();
  waiter.join();
  EXPECT_TRUE(opened.load());
}

TEST_F(FileStorageTest, UnicodePath) {
  const std::u16string name = u"pr\u00E9set-\u266B.bin";
  const std::u16string full = wide(dir_.string()) + u"/" + name;
  FileStorage f;
  ASSERT_TRUE(f.open(full, StorageMode::Write));
  EXPECT_EQ(f.path(), full);
  f.write("1", 1);
  f.close();
  EXPECT_TRUE(fs::exists(dir_ / "pr\xC3\xA9set-\xE2\x99\xAB.bin"));
}

// ---------------------------------------------------------------------------
// ResourceStorage and the registry of embedded files

TEST(ResourceStorage, ReadsRegisteredFiles) {
  static const char text[] = "catalogue bytes";
  registerEmbeddedFile("test/static", text, sizeof text - 1);
  const std::string copied = "copied bytes";
  registerEmbeddedFileCopy("test/copy", copied.data(), copied.size());

  ResourceStorage r;
  ASSERT_TRUE(r.attachEmbedded("test/static"));
  EXPECT_EQ(r.mode(), StorageMode::Read);
  EXPECT_EQ(r.size(), 15);
  char buf[32] = {};
  EXPECT_EQ(r.read(buf, 9), 9u);
  EXPECT_EQ(std::string(buf, 9), "catalogue");
  EXPECT_EQ(r.write("x", 1), 0u);
  EXPECT_EQ(r.state(), StorageState::Failed);
  r.seek(0, 0);
  EXPECT_EQ(r.state(), StorageState::Good);

  // An owned copy stays readable after it is unregistered.
  ResourceStorage c;
  ASSERT_TRUE(c.attachEmbedded("test/copy"));
  EXPECT_TRUE(unregisterEmbeddedFile("test/copy"));
  EXPECT_EQ(c.read(buf, copied.size()), copied.size());
  EXPECT_EQ(std::string(buf, copied.size()), copied);
  EXPECT_EQ(c.state(), StorageState::AtEnd);
}

TEST(ResourceStorage, ResolverAndMissingName) {
  static const char qt[] = "from resolver";
  const int id = addEmbeddedFileResolver([](const std::string& name, EmbeddedFile& out) {
    if (name != "test/resolved") return false;
    out.data = reinterpret_cast<const uint8_t*>(qt);
    out.size = sizeof qt - 1;
    return true;
  });
  ResourceStorage r;
  EXPECT_TRUE(r.attachEmbedded("test/resolved"));
  removeEmbeddedFileResolver(id);

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(r.attachEmbedded("test/resolved"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot resolve resource: test/resolved\n");
  EXPECT_FALSE(r.attachMemory(nullptr, 3));
}
