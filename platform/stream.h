#pragma once

// Typed binary reader and writer over a storage, and the stream classes that
// carry their own storage (memory, file, embedded file).
//
// Byte order 1 stores values as they are in memory (little-endian here); any
// other value byte-swaps every multi-byte value (2 is the value written for
// big-endian). The stream keeps no error state: every failure shows in the
// storage's state (3 = failed), which callers test after a group of values.

#include "platform/storage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VL::GP {

class Stream {
 public:
  explicit Stream(IStorage* storage = nullptr) : storage_(storage) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream() = default;

  IStorage* storage() const { return storage_; }
  void setStorage(IStorage* storage) { storage_ = storage; }
  int32_t byteOrder() const { return byteOrder_; }
  // Affects only later operations.
  void setByteOrder(int32_t order) { byteOrder_ = order; }

  // The storage's state; 0 without a storage.
  int32_t state() const { return storage_ ? storage_->state() : StorageState::Closed; }
  // State 1 or 2.
  bool good() const { return storage_ && storage_->good(); }
  // Position; -1 without a storage.
  int64_t tell() const { return storage_ ? storage_->tell() : -1; }
  void seek(int64_t offset, int whence = 0) {
    if (storage_) storage_->seek(offset, whence);
  }

  // Raw bytes, never swapped.
  uint64_t readBytes(void* buffer, uint64_t count) { return storage_ ? storage_->read(buffer, count) : 0; }
  // Exactly `count` raw bytes into `out` (resized); false, with `out`
  // empty, when they are not there. A count beyond the bytes the storage
  // has left fails the storage (state 3) before anything is allocated;
  // where the storage cannot tell, the bytes are read in bounded pieces.
  bool readExactly(uint64_t count, std::string& out);
  uint64_t writeBytes(const void* buffer, uint64_t count) { return storage_ ? storage_->write(buffer, count) : 0; }

  // Each typed reader makes one storage read of the value's width; after a
  // short read the result is 0 and the storage's state records the failure
  // (the reader marks it, as storages that end in a short read, such as a
  // compressed document past its last chunk, do not).
  uint8_t readUInt8();
  uint16_t readUInt16();
  int32_t readInt32();
  uint32_t readUInt32();
  uint64_t readUInt64();
  float readFloat();
  // 32-bit byte length, then the bytes as they are. A length larger than
  // the data left fails the storage (state 3) and gives the empty string;
  // nothing is allocated for it.
  std::string readString();
  // 32-bit count of UTF-16 units, then the units; returned as UTF-8 with
  // unpaired surrogates dropped. Lengths are checked as for readString.
  std::string readWideString();

  // Writers return the bytes the storage took (0 after a failure).
  uint64_t writeUInt8(uint8_t value);
  uint64_t writeInt8(int8_t value);
  uint64_t writeUInt16(uint16_t value);
  uint64_t writeInt32(int32_t value);
  uint64_t writeUInt32(uint32_t value);
  uint64_t writeUInt64(uint64_t value);
  uint64_t writeFloat(float value);
  // 32-bit byte length, then the bytes unchanged. A text of 4 GiB or more
  // cannot be stored: the storage fails and nothing is written.
  void writeString(std::string_view text);
  // UTF-8 text as a 32-bit count of UTF-16 units and the units; invalid
  // UTF-8 sequences are dropped.
  void writeWideString(std::string_view text);

 private:
  template <typename T>
  T readWord();
  template <typename T>
  uint64_t writeWord(T value);
  // Bytes that may still be read, -1 when the storage cannot tell.
  int64_t remaining() const;
  // Reads count characters of Str into out (resized); false after a
  // failure. Lengths beyond the storage's remaining bytes are refused before
  // allocating; where the storage cannot tell, the payload is read in
  // bounded pieces.
  template <class Str>
  bool readPayload(uint64_t count, Str& out);

  IStorage* storage_ = nullptr;
  int32_t byteOrder_ = 1;
};

// A stream (Base is Stream or a stream derived from it) with a memory storage
// of its own. MemoryStream reads and writes that storage directly; a
// compressed memory stream keeps its document in it.
template <class Base>
class MemoryStreamBase : public Base {
 public:
  MemoryStorage& memoryStorage() { return memory_; }
  const MemoryStorage& memoryStorage() const { return memory_; }

  bool attach(int32_t mode, void* data, uint64_t size) { return memory_.attach(mode, data, size); }
  bool attach(int32_t mode, const void* data, uint64_t size) { return memory_.attach(mode, data, size); }
  bool allocate(int32_t mode, uint64_t size, uint64_t step) { return memory_.allocate(mode, size, step); }
  bool allocateWithGrowthFactor(int32_t mode, uint64_t size, float factor) {
    return memory_.allocateWithGrowthFactor(mode, size, factor);
  }
  // Sizes the storage to an owned buffer growing by factor (the same as
  // allocateWithGrowthFactor); false when it cannot be allocated.
  bool reserve(int32_t mode, uint64_t size, float factor) { return allocateWithGrowthFactor(mode, size, factor); }
  // Drops the bytes (frees an owned buffer); the storage is closed.
  void release() { memory_.release(); }

  // The buffer and its size (the buffer's size, not the amount written).
  const uint8_t* data() const { return memory_.data(); }
  uint64_t bufferSize() const { return memory_.bufferSize(); }
  // Copy of the bytes before the memory storage's position (what was
  // written when writing from the start).
  std::vector<uint8_t> writtenBytes() const {
    const uint8_t* p = memory_.data();
    return p ? std::vector<uint8_t>(p, p + memory_.position()) : std::vector<uint8_t>();
  }

 protected:
  MemoryStorage memory_;
};

class MemoryStream : public MemoryStreamBase<Stream> {
 public:
  // An empty stream (no buffer, state 0): attach or allocate a buffer first.
  MemoryStream() { setStorage(&memory_); }
  // An owned buffer of size bytes growing by step (see MemoryStorage).
  MemoryStream(int32_t mode, uint64_t size, uint64_t step) : MemoryStream() { allocate(mode, size, step); }
};

// A stream (Base is Stream or a stream derived from it) with a file storage
// of its own and an optional attached storage: a layer the stream reads and
// writes through (typically over the file storage) that the stream owns.
// Closing deletes the layer first (so it can finish its output), then closes
// the file, and binds the stream back to its own storage.
template <class Base>
class FileStreamBase : public Base {
 public:
  ~FileStreamBase() override { FileStreamBase::close(); }

  FileStorage& fileStorage() { return file_; }

  // Makes layer the storage this stream reads and writes; the stream owns
  // it until close. A previous layer is deleted first.
  void attachStorage(std::unique_ptr<IStorage> layer) {
    if (attached_)
      attached_.reset();
    else
      ownStorage_ = this->storage();
    attached_ = std::move(layer);
    this->setStorage(attached_ ? attached_.get() : ownStorage_);
  }
  IStorage* attachedStorage() const { return attached_.get(); }

  // Deletes the attached layer, closes the file and binds the stream back to
  // its own storage. False when the file's buffered data could not be
  // written.
  bool close() {
    if (attached_) {
      attached_.reset();
      this->setStorage(ownStorage_);
    }
    return file_.close();
  }

 protected:
  FileStorage file_;
  std::unique_ptr<IStorage> attached_;
  IStorage* ownStorage_ = nullptr;
};

class FileStream : public FileStreamBase<Stream> {
 public:
  FileStream() { setStorage(&file_); }

  // Closes what is open, then opens the file storage (FileStorage::open).
  bool open(const std::u16string& path, int32_t mode, int32_t lockKind = FileLock::None) {
    close();
    return file_.open(path, mode, lockKind);
  }
  bool open(const std::string& pathUtf8, int32_t mode, int32_t lockKind = FileLock::None) {
    close();
    return file_.open(pathUtf8, mode, lockKind);
  }
};

// A stream over bytes compiled into the module.
class ResourceStream : public Stream {
 public:
  ResourceStream() : Stream(&resource_) {}

  ResourceStorage& resourceStorage() { return resource_; }
  bool attachMemory(const void* data, uint64_t size) { return resource_.attachMemory(data, size); }
  bool attachEmbedded(const std::string& name) { return resource_.attachEmbedded(name); }

 private:
  ResourceStorage resource_;
};

}  // namespace VL::GP
