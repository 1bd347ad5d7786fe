#include "platform/storage.h"

#include "platform/resource_registry.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VL::GP {

// ---------------------------------------------------------------------------
// Whole-file locks

namespace {

// Whole-file locks are flock() locks. They belong to the open file
// description, not to the process, so two opens of one file conflict even
// within this process, as they do between processes. flock() takes an
// exclusive lock on a descriptor opened only for reading too (an fcntl write
// lock would need write access), so every lock of this kind excludes every
// other, whatever the modes of the opens.
bool setWholeFileLock(std::FILE* file, int operation) {
  if (!file) return false;
  const int fd = ::fileno(file);
  if (fd < 0) return false;
  for (;;) {
    if (::flock(fd, operation) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool lockFileNoWait(std::FILE* file) { return setWholeFileLock(file, LOCK_EX | LOCK_NB); }
bool lockFileWait(std::FILE* file) { return setWholeFileLock(file, LOCK_EX); }
bool unlockFile(std::FILE* file) { return setWholeFileLock(file, LOCK_UN); }

// ---------------------------------------------------------------------------
// FileStorage

FileStorage::~FileStorage() { close(); }

bool FileStorage::open(const std::string& pathUtf8, int32_t mode, int32_t lockKind) {
  return open(utf8ToWide(pathUtf8), mode, lockKind);
}

bool FileStorage::open(const std::u16string& path, int32_t mode, int32_t lockKind) {
  close();
  if (mode < StorageMode::Read || mode > StorageMode::ReadWrite) return false;
  if (lockKind < FileLock::None || lockKind > FileLock::Wait) return false;

  std::string native;
  assignUtf8FromWide(native, path.data(), static_cast<std::ptrdiff_t>(path.size()));
  struct stat st {};
  bool exists = true;
  if (::stat(native.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    exists = false;
  }
  if (mode == StorageMode::Read && exists && S_ISDIR(st.st_mode)) return false;

  // The file is opened without truncation when a lock is wanted and cut to
  // zero only once the lock is held, so a refused lock never destroys the
  // other opener's file.
  const bool lockWanted = lockKind != FileLock::None;
  int flags = O_CLOEXEC;
  const char* cmode = "rb";
  bool truncate = false;
  switch (mode) {
    case StorageMode::Read:
      flags |= O_RDONLY;
      cmode = "rb";
      break;
    case StorageMode::Write:
      flags |= O_WRONLY | O_CREAT;
      cmode = "wb";
      truncate = true;
      break;
    default:
      flags |= O_RDWR | (exists ? 0 : O_CREAT);
      cmode = exists ? "r+b" : "w+b";
      truncate = !exists;
      break;
  }
  if (truncate && !lockWanted) flags |= O_TRUNC;

  auto fail = [this](int fd, std::FILE* f) {
    if (f)
      std::fclose(f);
    else if (fd >= 0)
      ::close(fd);
    state_ = StorageState::Failed;
    mode_ = StorageMode::Closed;
    return false;
  };

  int fd = -1;
  do {
    fd = ::open(native.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(-1, nullptr);
  std::FILE* f = ::fdopen(fd, cmode);
  if (!f) return fail(fd, nullptr);

  if (lockWanted) {
    const bool ok = lockKind == FileLock::NoWait ? lockFileNoWait(f) : lockFileWait(f);
    if (!ok) return fail(fd, f);
    if (truncate && ::ftruncate(fd, 0) != 0) {
      unlockFile(f);
      return fail(fd, f);
    }
  }

  struct stat fst {};
  if (::fstat(fd, &fst) != 0) {
    if (lockWanted) unlockFile(f);
    return fail(fd, f);
  }

  file_ = f;
  path_ = path;
  mode_ = mode;
  state_ = StorageState::Good;
  locked_ = lockWanted;
  size_ = static_cast<uint64_t>(fst.st_size);
  lastOp_ = LastOp::None;
  return true;
}

bool FileStorage::close() {
  if (!file_) {
    if (state_ == StorageState::Failed) {
      // A failed open leaves nothing to close; the storage becomes closed.
      state_ = StorageState::Closed;
      mode_ = StorageMode::Closed;
    }
    return true;
  }
  bool ok = true;
  if (locked_) {
    ok = std::fflush(file_) == 0;
    unlockFile(file_);
  }
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  mode_ = StorageMode::Closed;
  state_ = StorageState::Closed;
  size_ = 0;
  path_.clear();
  locked_ = false;
  lastOp_ = LastOp::None;
  return ok;
}

bool FileStorage::flush() {
  if (!file_) {
    markFailed();
    return false;
  }
  if (std::fflush(file_) != 0) {
    state_ = StorageState::Failed;
    return false;
  }
  struct stat st {};
  if (::fstat(::fileno(file_), &st) == 0) size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

// The C library needs a flush or a seek between reading and writing the same
// file; this keeps read-write files from mixing up their buffers.
void FileStorage::switchTo(LastOp op) {
  if (lastOp_ == LastOp::Write && op == LastOp::Read)
    std::fflush(file_);
  else if (lastOp_ == LastOp::Read && op == LastOp::Write)
    ::fseeko(file_, 0, SEEK_CUR);
  lastOp_ = op;
}

uint64_t FileStorage::read(void* buffer, uint64_t count) {
  if (!file_ || !good()) return 0;
  if (count == 0) return 0;
  switchTo(LastOp::Read);
  const uint64_t got = std::fread(buffer, 1, count, file_);
  if (got == count)
    state_ = std::feof(file_) ? StorageState::AtEnd : StorageState::Good;
  else
    state_ = StorageState::Failed;
  return got;
}

uint64_t FileStorage::write(const void* buffer, uint64_t count) {
  if (!file_ || !good()) return 0;
  if (count == 0) return 0;
  switchTo(LastOp::Write);
  if (std::fwrite(buffer, 1, count, file_) == count) {
    state_ = StorageState::Good;
    return count;
  }
  state_ = StorageState::Failed;
  return 0;
}

int64_t FileStorage::tell() {
  if (!file_) return -1;
  const int64_t pos = ::ftello(file_);
  if (pos < 0) state_ = StorageState::Failed;
  return pos;
}

void FileStorage::seek(int64_t offset, int whence) {
  if (!file_) return;
  if (whence == 1 && state_ == StorageState::Failed) return;
  int w;
  switch (whence) {
    case 0:
      w = SEEK_SET;
      break;
    case 1:
      w = SEEK_CUR;
      break;
    case 2:
      w = SEEK_END;
      break;
    default:
      return;
  }
  if (::fseeko(file_, static_cast<off_t>(offset), w) != 0) {
    state_ = StorageState::Failed;
    return;
  }
  lastOp_ = LastOp::None;
  if (state_ == StorageState::Failed) state_ = StorageState::Good;
}

int64_t FileStorage::size() {
  if (!file_) return -1;
  if (!writable()) return static_cast<int64_t>(size_);
  // Written data not yet flushed lies between the last seek and the
  // current position, so the larger of the two is the size.
  struct stat st {};
  if (::fstat(::fileno(file_), &st) != 0) return -1;
  const int64_t pos = ::ftello(file_);
  return std::max<int64_t>(st.st_size, pos);
}

// ---------------------------------------------------------------------------
// MemoryStorage

MemoryStorage::~MemoryStorage() { release(); }

void MemoryStorage::release() {
  if (owns_) std::free(buffer_);
  owns_ = false;
  readOnly_ = false;
  buffer_ = nullptr;
  size_ = 0;
  step_ = 0;
  factor_ = 0.0f;
  position_ = 0;
  mode_ = StorageMode::Closed;
  state_ = StorageState::Closed;
}

bool MemoryStorage::attach(int32_t mode, void* data, uint64_t size) {
  if (!data && size) return false;
  release();
  buffer_ = static_cast<uint8_t*>(data);
  size_ = size;
  mode_ = mode;
  state_ = StorageState::Good;
  return true;
}

bool MemoryStorage::attach(int32_t mode, const void* data, uint64_t size) {
  if (!attach(mode, const_cast<void*>(data), size)) return false;
  readOnly_ = true;
  return true;
}

bool MemoryStorage::allocate(int32_t mode, uint64_t size, uint64_t step) {
  const uint64_t bytes = size ? size : step;
  uint8_t* buffer = nullptr;
  if (bytes) {
    if (bytes > static_cast<uint64_t>(std::numeric_limits<std::size_t>::max())) return false;
    buffer = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(bytes)));
    if (!buffer) return false;
  }
  release();
  owns_ = true;
  buffer_ = buffer;
  size_ = bytes;
  step_ = step;
  mode_ = mode;
  state_ = StorageState::Good;
  return true;
}

bool MemoryStorage::allocateWithGrowthFactor(int32_t mode, uint64_t size, float factor) {
  if (!allocate(mode, size, 0)) return false;
  // A NaN or negative factor means no growth.
  factor_ = factor > 0.0f ? factor : 0.0f;
  return true;
}

uint64_t MemoryStorage::grow(uint64_t n) {
  const uint64_t fits = size_ - position_;
  const uint64_t maxSize = static_cast<uint64_t>(std::numeric_limits<std::size_t>::max());
  if (n > maxSize - position_ || !owns_) {
    state_ = StorageState::Failed;
    return fits;
  }
  const uint64_t needed = position_ + n;
  uint64_t newSize = size_;
  if (step_) {
    const uint64_t rem = needed % step_;
    newSize = rem ? needed + (step_ - rem) : needed;
    if (newSize < needed) newSize = needed;  // rounding overflowed
  } else if (factor_ > 0.0f) {
    // Grow by factor times the current size (single precision, truncated)
    // until the data fits. A step that adds nothing (size 0, or a factor
    // too small for the size) grows to exactly what is needed instead of
    // looping forever.
    while (newSize < needed) {
      const float add = static_cast<float>(newSize) * factor_;
      uint64_t inc = add >= 1.8e19f ? maxSize : static_cast<uint64_t>(add);
      if (inc == 0 || inc > maxSize - newSize) {
        newSize = needed;
        break;
      }
      newSize += inc;
    }
  } else {
    state_ = StorageState::Failed;
    return fits;
  }
  // realloc keeps the old buffer when it fails, and moves large buffers
  // without copying or touching their pages again.
  auto* buffer = static_cast<uint8_t*>(std::realloc(buffer_, static_cast<std::size_t>(newSize)));
  if (!buffer) {
    state_ = StorageState::Failed;
    return fits;
  }
  buffer_ = buffer;
  size_ = newSize;
  state_ = StorageState::Good;
  return n;
}

uint64_t MemoryStorage::read(void* buffer, uint64_t count) {
  if (!good()) return 0;
  uint64_t n = count;
  if (count > size_ - position_) {
    n = size_ - position_;
    state_ = StorageState::Failed;
  }
  if (n) std::memcpy(buffer, buffer_ + position_, static_cast<std::size_t>(n));
  position_ += n;
  if (position_ == size_ && state_ != StorageState::Failed) state_ = StorageState::AtEnd;
  return n;
}

uint64_t MemoryStorage::write(const void* buffer, uint64_t count) {
  if (!good()) return 0;
  if (readOnly_) {
    state_ = StorageState::Failed;
    return 0;
  }
  uint64_t n = count;
  if (count > size_ - position_) n = grow(count);
  if (n) std::memcpy(buffer_ + position_, buffer, static_cast<std::size_t>(n));
  position_ += n;
  if (position_ == size_ && state_ != StorageState::Failed) state_ = StorageState::AtEnd;
  return n;
}

int64_t MemoryStorage::tell() {
  if (!isOpen()) return -1;
  return static_cast<int64_t>(position_);
}

void MemoryStorage::seek(int64_t offset, int whence) {
  if (!isOpen()) return;
  if (whence == 1 && state_ == StorageState::Failed) return;
  // Computed in 128 bits so that no offset can wrap into the valid range.
  __int128 target;
  switch (whence) {
    case 0:
      target = offset;
      break;
    case 1:
      target = static_cast<__int128>(position_) + offset;
      break;
    case 2:
      target = static_cast<__int128>(size_) + offset;
      break;
    default:
      return;
  }
  if (target < 0 || target > static_cast<__int128>(size_)) {
    state_ = StorageState::Failed;
    return;
  }
  position_ = static_cast<uint64_t>(target);
  state_ = position_ == size_ ? StorageState::AtEnd : StorageState::Good;
}

// ---------------------------------------------------------------------------
// RangeLimitingStorage

RangeLimitingStorage::~RangeLimitingStorage() { reset(); }

void RangeLimitingStorage::setRange(IStorage* inner, bool ownsInner, uint64_t start, uint64_t length, int32_t mode,
                                    int32_t state) {
  if (inner_ != inner) reset();
  inner_ = inner;
  ownsInner_ = ownsInner;
  start_ = start;
  length_ = length;
  mode_ = inner ? mode : StorageMode::Closed;
  state_ = inner ? state : StorageState::Closed;
  // Every position of the range, its end included, must be a position the
  // inner storage can name (a signed 64-bit offset); a range beyond that is
  // refused, so no offset sum below can wrap.
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (inner && (start > limit || length > limit - start)) state_ = StorageState::Failed;
}

void RangeLimitingStorage::reset() {
  if (ownsInner_) delete inner_;
  inner_ = nullptr;
  ownsInner_ = false;
  start_ = 0;
  length_ = 0;
  mode_ = StorageMode::Closed;
  state_ = StorageState::Closed;
}

bool RangeLimitingStorage::rangeValid() const {
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return start_ <= limit && length_ <= limit - start_;
}

uint64_t RangeLimitingStorage::read(void* buffer, uint64_t count) {
  if (!inner_ || !good() || !rangeValid()) return 0;
  if (length_) {
    const int64_t p = inner_->tell();
    const uint64_t end = start_ + length_;
    if (p < 0 || static_cast<uint64_t>(p) < start_ || static_cast<uint64_t>(p) > end) return 0;
    count = std::min<uint64_t>(count, end - static_cast<uint64_t>(p));
    if (count == 0) return 0;
  }
  return inner_->read(buffer, count);
}

uint64_t RangeLimitingStorage::write(const void* buffer, uint64_t count) {
  if (!inner_ || !good() || !rangeValid()) return 0;
  return inner_->write(buffer, count);
}

int64_t RangeLimitingStorage::tell() {
  if (!inner_ || !rangeValid()) return -1;
  const int64_t p = inner_->tell();
  if (p < 0 || static_cast<uint64_t>(p) < start_) return -1;
  if (length_ && static_cast<uint64_t>(p) > start_ + length_) return -1;
  return p - static_cast<int64_t>(start_);
}

void RangeLimitingStorage::seek(int64_t offset, int whence) {
  if (!inner_) return;
  if ((offset < 0 && whence != 1) || !rangeValid()) {
    state_ = StorageState::Failed;
    return;
  }
  const auto start = static_cast<int64_t>(start_);
  switch (whence) {
    case 0:
      if (offset > std::numeric_limits<int64_t>::max() - start) {
        state_ = StorageState::Failed;
        return;
      }
      inner_->seek(start + offset, 0);
      break;
    case 1:
      inner_->seek(offset, 1);
      break;
    case 2:
      if (length_) {
        if (static_cast<uint64_t>(offset) > length_) {
          state_ = StorageState::Failed;
          return;
        }
        inner_->seek(static_cast<int64_t>(start_ + length_) - offset, 0);
      } else {
        inner_->seek(offset, 2);
      }
      break;
    default:
      return;
  }
  const int32_t innerState = inner_->state();
  if (innerState != StorageState::Good) {
    state_ = innerState;
    return;
  }
  const int64_t p = inner_->tell();
  if (p < 0 || static_cast<uint64_t>(p) < start_ || (length_ && static_cast<uint64_t>(p) > start_ + length_))
    state_ = StorageState::Failed;
  else if (length_ && static_cast<uint64_t>(p) == start_ + length_)
    state_ = StorageState::AtEnd;
  else
    state_ = StorageState::Good;
}

int64_t RangeLimitingStorage::size() {
  if (!inner_ || !rangeValid()) return -1;
  if (length_) return static_cast<int64_t>(length_);
  const int64_t innerSize = inner_->size();
  if (innerSize < 0 || static_cast<uint64_t>(innerSize) < start_) return -1;
  return innerSize - static_cast<int64_t>(start_);
}

// ---------------------------------------------------------------------------
// ResourceStorage

ResourceStorage::~ResourceStorage() = default;

void ResourceStorage::release() {
  inner_.reset();
  keepAlive_.reset();
  mode_ = StorageMode::Closed;
  state_ = StorageState::Closed;
}

bool ResourceStorage::attachMemory(const void* data, uint64_t size) {
  if (!data) return false;
  release();
  inner_ = std::make_unique<MemoryStorage>();
  inner_->attach(StorageMode::Read, data, size);
  mode_ = StorageMode::Read;
  state_ = inner_->state();
  return good();
}

bool ResourceStorage::attachEmbedded(const std::string& name) {
  EmbeddedFile file;
  if (!findEmbeddedFile(name, file)) {
    std::cerr << "cannot resolve resource: " << name << std::endl;
    return false;
  }
  // An empty file has no bytes to point at; any non-null address will do.
  static const uint8_t empty = 0;
  if (!attachMemory(file.data ? file.data : &empty, file.size)) return false;
  keepAlive_ = std::move(file.keepAlive);
  return true;
}

uint64_t ResourceStorage::read(void* buffer, uint64_t count) {
  if (!inner_ || !good()) return 0;
  const uint64_t n = inner_->read(buffer, count);
  state_ = inner_->state();
  return n;
}

uint64_t ResourceStorage::write(const void* buffer, uint64_t count) {
  if (!inner_ || !good()) return 0;
  const uint64_t n = inner_->write(buffer, count);
  state_ = inner_->state();
  return n;
}

int64_t ResourceStorage::tell() {
  if (!inner_ || !isOpen()) return -1;
  return inner_->tell();
}

void ResourceStorage::seek(int64_t offset, int whence) {
  if (!inner_) return;
  if (whence == 1 && (state_ == StorageState::Closed || state_ == StorageState::Failed)) return;
  inner_->seek(offset, whence);
  state_ = inner_->state();
}

int64_t ResourceStorage::size() { return inner_ ? inner_->size() : -1; }

}  // namespace VL::GP
