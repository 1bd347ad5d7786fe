#pragma once

// Pools of fixed-size blocks.
//
// VL::GP::Atomic::RegularAllocator hands out blocks from any thread without a
// lock (the audio thread takes event nodes from it); it grows in whole chunks
// when it runs dry and frees its memory only when it is destroyed.
//
// VL::GP::DA::RegularAllocator is the mutex-guarded pool over the ordinary
// heap; the process has one instance of it (see system_functions.h).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace VL::GP {
namespace Atomic {

// A 64-bit word holding a 48-bit pointer and a 16-bit tag in the top bits.
// Every successful exchange raises the tag, so a word that was read before
// other threads popped and pushed the same pointer again no longer matches
// (the ABA case of lock-free stacks).
struct TaggedWord {
  static constexpr unsigned kTagShift = 48;
  static constexpr std::uint64_t kPointerMask = (std::uint64_t{1} << kTagShift) - 1;

  static std::uint64_t make(const void* pointer, std::uint16_t tag) {
    return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer)) & kPointerMask) |
           (static_cast<std::uint64_t>(tag) << kTagShift);
  }
  static void* pointer(std::uint64_t word) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(word & kPointerMask));
  }
  static std::uint16_t tag(std::uint64_t word) { return static_cast<std::uint16_t>(word >> kTagShift); }
  // The word that replaces `old`: a new pointer and the old tag plus one.
  static std::uint64_t next(std::uint64_t old, const void* pointer) {
    return make(pointer, static_cast<std::uint16_t>(tag(old) + 1));
  }
};

// Lock-free pool of fixed-size blocks.
//
// Layout: a chunk is one heap allocation whose first word links to the next
// chunk; its blocks follow the chunk header. A free block's first word links
// to the next free block; the caller's part of a block starts `blockHeader()`
// bytes into it. Both list heads are tagged words (see TaggedWord).
class RegularAllocator {
 public:
  // Blocks aligned to 32 bytes (element addresses are then 32-byte aligned).
  static constexpr std::int32_t kAligned = 4;

  // Computes the layout and allocates a first chunk of `initialCount`
  // blocks. When that allocation fails the pool starts empty; the first
  // take grows it. A `growCount` of 0 grows by `initialCount`.
  RegularAllocator(std::size_t elementSize, std::size_t initialCount, std::size_t growCount, std::int32_t flags);
  virtual ~RegularAllocator();

  RegularAllocator(const RegularAllocator&) = delete;
  RegularAllocator& operator=(const RegularAllocator&) = delete;

  // Takes an element; grows by the grow count when no block is free.
  // Throws std::bad_alloc when growing fails. Lock-free unless it grows.
  void* take();
  // Gives back an element obtained from take() of this pool. Lock-free.
  void giveBack(void* element) noexcept;

  // Adds one chunk of `count` blocks; false when the heap refuses.
  bool grow(std::size_t count) noexcept;

  std::size_t stride() const { return stride_; }
  std::size_t growCount() const { return growCount_; }
  std::int32_t flags() const { return flags_; }
  std::size_t chunkHeader() const { return chunkHeader_; }
  std::size_t blockHeader() const { return blockHeader_; }
  // Number of blocks in all chunks (free or taken).
  std::size_t capacity() const { return capacity_.load(std::memory_order_relaxed); }
  // Number of chunks allocated.
  std::size_t chunkCount() const { return chunkCount_.load(std::memory_order_relaxed); }

  // One attempt to pop the free list against a head word read earlier
  // (`seen`). On success stores the block in `block` and returns true; on
  // failure reloads `seen` and returns false. take() loops over it; it is
  // public so that the tag's protection can be checked.
  bool tryPop(std::uint64_t& seen, void*& block) noexcept;
  std::uint64_t freeListWord() const { return freeList_.load(std::memory_order_seq_cst); }

 private:
  void pushBlocks(void* first, void* last) noexcept;

  std::size_t stride_;
  std::size_t growCount_;
  std::int32_t flags_;
  std::size_t chunkHeader_;
  std::size_t blockHeader_;
  bool owns_ = true;
  std::atomic<std::uint64_t> chunks_{0};
  std::atomic<std::uint64_t> freeList_{0};
  std::atomic<std::size_t> capacity_{0};
  std::atomic<std::size_t> chunkCount_{0};
};

}  // namespace Atomic

namespace DETAIL {

// Counts what a pool took from the heap and gave back.
class ResourceTrackerBase {
 public:
  virtual ~ResourceTrackerBase();
};

class TUResourceTracker : public ResourceTrackerBase {
 public:
  void allocated(std::size_t bytes) {
    ++allocations_;
    bytes_ += bytes;
  }
  void freed(std::size_t bytes) {
    ++frees_;
    bytes_ -= bytes;
  }
  std::size_t allocations() const { return allocations_; }
  std::size_t frees() const { return frees_; }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t allocations_ = 0;
  std::size_t frees_ = 0;
  std::size_t bytes_ = 0;
};

// Where a pool's pages come from: the general heap, as array allocations.
class RegularAllocatorBase {
 public:
  virtual void* allocate(std::size_t bytes);
  virtual void free(void* memory) noexcept;
  virtual ~RegularAllocatorBase();
};

// The pool itself, without locking. Blocks are cut from chunks; every chunk
// keeps its own free list. A block in use carries its chunk in its header
// word; a free block's header word links to the next free block.
class TURegularAllocator : public RegularAllocatorBase {
 public:
  struct Chunk {
    Chunk* prev = nullptr;
    Chunk* next = nullptr;
    Chunk* prevWithFree = nullptr;
    Chunk* nextWithFree = nullptr;
    void* freeBlocks = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
  };

  // Blocks hold `elementSize` bytes for the caller. The first chunk (made
  // by the first take) has `firstCapacity` blocks; each further chunk twice
  // the blocks of the one before, up to 16 x `capacityLimit`; releasing a
  // chunk of at least `capacityLimit` blocks brings the next chunk's
  // capacity back to `capacityLimit`.
  TURegularAllocator(std::size_t elementSize, std::size_t firstCapacity, std::size_t capacityLimit);
  ~TURegularAllocator() override;

  TURegularAllocator(const TURegularAllocator&) = delete;
  TURegularAllocator& operator=(const TURegularAllocator&) = delete;

  // Takes a block; throws std::bad_alloc when no chunk can be added.
  void* takeBlockUnlocked();
  // Gives a block back; a null block does nothing.
  void releaseBlockUnlocked(void* block) noexcept;

  // Bytes between a block's header word and the address handed out.
  std::size_t blockHeaderSize() const { return blockHeaderSize_; }
  // Bytes per block, header included.
  std::size_t blockSize() const { return blockSize_; }
  std::size_t chunkOverhead() const { return chunkOverhead_; }
  std::size_t bytesInUse() const { return bytesInUse_; }
  std::size_t chunkCapacityLimit() const { return chunkCapacityLimit_; }
  std::size_t nextChunkCapacity() const { return nextChunkCapacity_; }
  const Chunk* firstChunk() const { return firstChunk_; }
  const Chunk* lastChunk() const { return lastChunk_; }
  const Chunk* firstChunkWithFree() const { return firstWithFree_; }
  const Chunk* lastChunkWithFree() const { return lastWithFree_; }
  // The chunk a block in use belongs to.
  static const Chunk* chunkOf(const void* block);

 protected:
  // Frees every chunk. The destructor calls it; a class that overrides
  // allocate() and free() calls it in its own destructor, so that chunks go
  // back through its own free().
  void releaseAllChunks() noexcept;

 private:
  Chunk* addChunk(std::size_t capacity);
  void linkWithFreeFront(Chunk* chunk) noexcept;
  void unlinkWithFree(Chunk* chunk) noexcept;
  void unlinkChunk(Chunk* chunk) noexcept;

  std::size_t blockHeaderSize_;
  std::size_t blockSize_;
  std::size_t chunkOverhead_;
  std::size_t bytesInUse_ = 0;
  std::size_t chunkCapacityLimit_;
  std::size_t nextChunkCapacity_;
  Chunk* firstChunk_ = nullptr;
  Chunk* lastChunk_ = nullptr;
  Chunk* firstWithFree_ = nullptr;
  Chunk* lastWithFree_ = nullptr;

 protected:
  TUResourceTracker tracker_;
};

// The pool with its mutex: every operation holds it for its whole length.
class TURegularAllocatorWT : public TURegularAllocator {
 public:
  using TURegularAllocator::TURegularAllocator;

  void* take();
  void release(void* block);
  std::mutex& mutex() { return mutex_; }
  const TUResourceTracker& tracker() const { return tracker_; }

 private:
  std::mutex mutex_;
};

}  // namespace DETAIL

namespace DA {

class RegularAllocator : public DETAIL::TURegularAllocatorWT {
 public:
  static constexpr std::size_t kDefaultElementSize = 64;
  static constexpr std::size_t kDefaultFirstCapacity = 64;
  static constexpr std::size_t kDefaultCapacityLimit = 1024;

  explicit RegularAllocator(std::size_t elementSize = kDefaultElementSize,
                            std::size_t firstCapacity = kDefaultFirstCapacity,
                            std::size_t capacityLimit = kDefaultCapacityLimit)
      : TURegularAllocatorWT(elementSize, firstCapacity, capacityLimit) {}
};

}  // namespace DA

}  // namespace VL::GP
