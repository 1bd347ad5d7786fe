#pragma once

// Random-access byte storages: the interface every stream reads and writes
// through, and the basic storages (file, memory, byte range, embedded file).
//
// A storage never throws for an I/O problem. Every failure shows as state 3
// plus a short or zero result; callers test the state (1 or 2 is good) after
// a group of operations.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace VL::GP {

// Access mode of a storage: bit 0 = read, bit 1 = write.
namespace StorageMode {
constexpr int32_t Closed = 0;
constexpr int32_t Read = 1;
constexpr int32_t Write = 2;
constexpr int32_t ReadWrite = 3;
}  // namespace StorageMode

// State of a storage after its last operation.
namespace StorageState {
constexpr int32_t Closed = 0;
constexpr int32_t Good = 1;
constexpr int32_t AtEnd = 2;  // the last operation reached the end of the data
constexpr int32_t Failed = 3;
}  // namespace StorageState

// Whole-file lock taken by FileStorage::open.
namespace FileLock {
constexpr int32_t None = 0;
constexpr int32_t NoWait = 1;  // fail at once when another open holds the lock
constexpr int32_t Wait = 2;    // wait until the other open releases it
}  // namespace FileLock

class IStorage {
 public:
  IStorage() = default;
  IStorage(const IStorage&) = delete;
  IStorage& operator=(const IStorage&) = delete;
  virtual ~IStorage() = default;

  // True when the storage is not closed.
  virtual bool isOpen() const { return state_ != StorageState::Closed; }
  // Bytes read or written. Refused (0) unless the state is 1 or 2.
  virtual uint64_t read(void* buffer, uint64_t count) = 0;
  virtual uint64_t write(const void* buffer, uint64_t count) = 0;
  // Position; tell32 gives the low 32 bits of tell. -1 when not available.
  virtual int32_t tell32() { return static_cast<int32_t>(tell()); }
  virtual int64_t tell() = 0;
  // whence 0 = from the start, 1 = from the current position, 2 = relative
  // to the end (each storage documents its reading); other values change
  // nothing. The outcome shows in the state.
  virtual void seek32(int32_t offset, int whence) { seek(offset, whence); }
  virtual void seek(int64_t offset, int whence) = 0;
  // Bytes the storage holds, -1 when it cannot tell cheaply (used to refuse
  // lengths read from the data that exceed what is left).
  virtual int64_t size() { return -1; }

  int32_t mode() const { return mode_; }
  int32_t state() const { return state_; }
  int32_t flags() const { return flags_; }
  bool good() const { return state_ == StorageState::Good || state_ == StorageState::AtEnd; }
  bool readable() const { return (mode_ & StorageMode::Read) != 0; }
  bool writable() const { return (mode_ & StorageMode::Write) != 0; }
  // Records a failure found by a caller (for example a length word that
  // exceeds the remaining data); further reads and writes are refused until
  // an absolute seek succeeds.
  void markFailed() {
    if (state_ != StorageState::Closed) state_ = StorageState::Failed;
  }

 protected:
  int32_t mode_ = StorageMode::Closed;
  int32_t state_ = StorageState::Closed;
  int32_t flags_ = 0;
};

// Whole-file locks on an open C file: an exclusive lock over the whole file,
// also when the file is open for reading only. Locks are held by the open
// file, so a second open of the same file conflicts even inside this process.
// Each returns false when the file is null or the call fails.
bool lockFileNoWait(std::FILE* file);
bool lockFileWait(std::FILE* file);
bool unlockFile(std::FILE* file);

// A file through the C library, with an optional whole-file lock.
class FileStorage final : public IStorage {
 public:
  FileStorage() = default;
  ~FileStorage() override;

  // True while a file is open (a failed open leaves state 3 but no file).
  bool isOpen() const override { return file_ != nullptr; }

  // Opens path (UTF-16) with mode 1 read ("rb"), 2 write ("wb": created or
  // truncated), 3 read and write (existing file kept, else created) and lock
  // kind 0, 1 or 2 (FileLock). False for a directory in mode 1, an unknown
  // mode or lock kind, or a path whose status cannot be queried (state left
  // closed); false with state 3 when the open or the lock fails.
  bool open(const std::u16string& path, int32_t mode, int32_t lockKind = FileLock::None);
  // The same with a UTF-8 path.
  bool open(const std::string& pathUtf8, int32_t mode, int32_t lockKind = FileLock::None);
  // Flushes, releases the lock and closes; true when everything succeeded
  // (false when buffered data could not be written). Nothing when closed.
  bool close();
  // Flushes the C library's buffers and re-reads the file size; state 3 and
  // false without an open file or when the flush fails.
  bool flush();

  uint64_t read(void* buffer, uint64_t count) override;
  uint64_t write(const void* buffer, uint64_t count) override;
  int64_t tell() override;
  // whence 0, 1, 2 = SEEK_SET, SEEK_CUR, SEEK_END. Success from state 3
  // gives state 1; state 2 stays 2.
  void seek(int64_t offset, int whence) override;
  int64_t size() override;

  const std::u16string& path() const { return path_; }
  std::FILE* file() const { return file_; }
  // Size read at open and at each flush.
  uint64_t fileSize() const { return size_; }
  bool locked() const { return locked_; }

 private:
  enum class LastOp { None, Read, Write };
  void switchTo(LastOp op);

  std::u16string path_;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  bool locked_ = false;
  LastOp lastOp_ = LastOp::None;
};

// A block of memory: either a caller's buffer (attached, never grows) or an
// owned buffer that grows by a step or a factor when written past its end.
// The size is the buffer's size, not the amount written: writers find the
// written length with tell().
class MemoryStorage final : public IStorage {
 public:
  MemoryStorage() = default;
  ~MemoryStorage() override;

  // Uses the caller's buffer without owning it; position 0, state 1.
  // The const form refuses writes. False (nothing changes) for a null
  // buffer with a size.
  bool attach(int32_t mode, void* data, uint64_t size);
  bool attach(int32_t mode, const void* data, uint64_t size);
  // Owned buffer of size bytes (step bytes when size is 0) growing to
  // multiples of step. False, changing nothing, when allocation fails.
  bool allocate(int32_t mode, uint64_t size, uint64_t step);
  // Owned buffer of size bytes growing by factor times its size.
  bool allocateWithGrowthFactor(int32_t mode, uint64_t size, float factor);
  // Frees an owned buffer and resets every field (state 0).
  void release();

  uint64_t read(void* buffer, uint64_t count) override;
  uint64_t write(const void* buffer, uint64_t count) override;
  int64_t tell() override;
  // whence 0 = offset, 1 = position + offset, 2 = size + offset. A target
  // from 0 to the size becomes the position (state 2 at the size, else 1);
  // any other target sets state 3 and keeps the position.
  void seek(int64_t offset, int whence) override;
  int64_t size() override { return isOpen() ? static_cast<int64_t>(size_) : -1; }

  const uint8_t* data() const { return buffer_; }
  // The buffer for writing in place; null when attached read-only.
  uint8_t* mutableData() { return readOnly_ ? nullptr : buffer_; }
  uint64_t bufferSize() const { return size_; }
  uint64_t position() const { return position_; }
  bool owns() const { return owns_; }
  uint64_t step() const { return step_; }
  float factor() const { return factor_; }

 private:
  // Makes room for n more bytes at the position; returns the bytes that
  // can be written (n, or what fits when growing fails, with state 3).
  uint64_t grow(uint64_t n);

  bool owns_ = false;
  bool readOnly_ = false;
  uint8_t* buffer_ = nullptr;
  uint64_t size_ = 0;
  uint64_t step_ = 0;
  float factor_ = 0.0f;
  uint64_t position_ = 0;
};

// A byte range of another storage (the payload of a compressed-document
// chunk). Length 0 means the range runs to the end of the inner storage.
class RangeLimitingStorage final : public IStorage {
 public:
  RangeLimitingStorage() = default;
  ~RangeLimitingStorage() override;

  // A range whose start or end lies beyond the largest signed 64-bit offset
  // is refused: its state is failed, and it reads, writes and seeks nothing.
  void setRange(IStorage* inner, bool ownsInner, uint64_t start, uint64_t length, int32_t mode,
                int32_t state = StorageState::Good);
  // Deletes an owned inner storage and closes the range.
  void reset();

  // Reads are cut at the end of the range; the range's own state does not
  // change (the inner storage's does).
  uint64_t read(void* buffer, uint64_t count) override;
  // Passed to the inner storage unclipped.
  uint64_t write(const void* buffer, uint64_t count) override;
  // Position relative to the range's start; -1 outside the range.
  int64_t tell() override;
  // whence 0 from the range's start, 1 from the current position, 2 counts
  // backwards from the range's end (with a length). A negative offset is
  // refused except with whence 1.
  void seek(int64_t offset, int whence) override;
  int64_t size() override;

  IStorage* inner() const { return inner_; }
  uint64_t start() const { return start_; }
  uint64_t length() const { return length_; }

 private:
  // The range's end fits a signed 64-bit offset.
  bool rangeValid() const;

  IStorage* inner_ = nullptr;
  bool ownsInner_ = false;
  uint64_t start_ = 0;
  uint64_t length_ = 0;
};

// Read access to bytes compiled into the module (or any bytes that outlive
// the storage), through an owned memory storage.
class ResourceStorage final : public IStorage {
 public:
  ResourceStorage() = default;
  ~ResourceStorage() override;

  // Reads the bytes in place (not copied, not owned). False for null data.
  bool attachMemory(const void* data, uint64_t size);
  // Looks the name up in the registry of embedded files; on failure writes
  // "cannot resolve resource: <name>" and a line end to standard error and
  // returns false.
  bool attachEmbedded(const std::string& name);
  void release();

  uint64_t read(void* buffer, uint64_t count) override;
  uint64_t write(const void* buffer, uint64_t count) override;
  int64_t tell() override;
  void seek(int64_t offset, int whence) override;
  int64_t size() override;

 private:
  std::unique_ptr<MemoryStorage> inner_;
  std::shared_ptr<const void> keepAlive_;
};

}  // namespace VL::GP
