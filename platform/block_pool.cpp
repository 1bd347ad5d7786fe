#include "platform/block_pool.h"

#include <cstdlib>
#include <limits>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VL_GP_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VL_GP_LEAK_CHECKER 1
#endif
#if defined(VL_GP_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

namespace VL::GP {

namespace {

// Link words live in the first 8 bytes of chunks and free blocks. A thread
// popping the free list may read the link of a block that another thread
// has just taken and is giving back, so links are read and written
// atomically (relaxed: the list heads carry the ordering).
inline std::uint64_t loadLink(const void* at) {
  return __atomic_load_n(static_cast<const std::uint64_t*>(at), __ATOMIC_RELAXED);
}
inline void storeLink(void* at, std::uint64_t value) {
  __atomic_store_n(static_cast<std::uint64_t*>(at), value, __ATOMIC_RELAXED);
}

inline std::size_t roundUp(std::size_t value, std::size_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

namespace Atomic {

RegularAllocator::RegularAllocator(std::size_t elementSize, std::size_t initialCount, std::size_t growCount,
                                   std::int32_t flags)
    : flags_(flags) {
  const bool aligned = (flags & kAligned) != 0;
  chunkHeader_ = aligned ? 32 : 8;
  blockHeader_ = aligned ? 32 : 8;
  std::size_t stride = elementSize + blockHeader_;
  if (stride < 8) stride = 8;
  stride_ = roundUp(stride, aligned ? 32 : 8);
  growCount_ = growCount != 0 ? growCount : initialCount;
  // A pool asked to grow by nothing would never hand out a block.
  if (growCount_ == 0) growCount_ = 1;
  if (initialCount != 0) grow(initialCount);
}

RegularAllocator::~RegularAllocator() {
  if (!owns_) return;
  std::uint64_t old = chunks_.load(std::memory_order_seq_cst);
  for (;;) {
    void* chunk = TaggedWord::pointer(old);
    if (chunk == nullptr) break;
    const std::uint64_t nextChunk = loadLink(chunk) & TaggedWord::kPointerMask;
    if (chunks_.compare_exchange_weak(old, TaggedWord::next(old, TaggedWord::pointer(nextChunk)),
                                      std::memory_order_seq_cst)) {
      std::free(chunk);
      old = chunks_.load(std::memory_order_seq_cst);
    }
  }
}

bool RegularAllocator::grow(std::size_t count) noexcept {
  if (count == 0) return false;
  const bool aligned = (flags_ & kAligned) != 0;
  const std::size_t extra = chunkHeader_ + (aligned ? 24 : 0);
  // A size that does not fit the address space is refused like a heap failure.
  if (count > (std::numeric_limits<std::size_t>::max() / 2 - extra) / stride_) return false;
  char* chunk = static_cast<char*>(std::malloc(count * stride_ + extra));
  if (chunk == nullptr) return false;
#if defined(VL_GP_LEAK_CHECKER)
  // Chunks are reachable only through tagged words, which a leak checker
  // does not read as pointers; the destructor frees them.
  __lsan_ignore_object(chunk);
#endif

  std::uintptr_t start = reinterpret_cast<std::uintptr_t>(chunk) + chunkHeader_;
  if (aligned) start = roundUp(start, 32);
  char* first = reinterpret_cast<char*>(start);
  char* last = first + (count - 1) * stride_;
  for (char* block = first; block != last; block += stride_)
    storeLink(block, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block + stride_)));

  std::uint64_t old = chunks_.load(std::memory_order_seq_cst);
  do {
    storeLink(chunk, old & TaggedWord::kPointerMask);
  } while (!chunks_.compare_exchange_weak(old, TaggedWord::next(old, chunk), std::memory_order_seq_cst));

  capacity_.fetch_add(count, std::memory_order_relaxed);
  chunkCount_.fetch_add(1, std::memory_order_relaxed);
  pushBlocks(first, last);
  return true;
}

void RegularAllocator::pushBlocks(void* first, void* last) noexcept {
  std::uint64_t old = freeList_.load(std::memory_order_seq_cst);
  do {
    storeLink(last, old & TaggedWord::kPointerMask);
  } while (!freeList_.compare_exchange_weak(old, TaggedWord::next(old, first), std::memory_order_seq_cst));
}

bool RegularAllocator::tryPop(std::uint64_t& seen, void*& block) noexcept {
  void* head = TaggedWord::pointer(seen);
  if (head == nullptr) {
    block = nullptr;
    return true;
  }
  // The head may have been taken (and even given back) by another thread
  // since `seen` was read; its link is then stale, but the tag makes the
  // exchange below fail in that case.
  const std::uint64_t nextBlock = loadLink(head) & TaggedWord::kPointerMask;
  if (freeList_.compare_exchange_strong(seen, TaggedWord::next(seen, TaggedWord::pointer(nextBlock)),
                                        std::memory_order_seq_cst)) {
    block = head;
    return true;
  }
  return false;
}

void* RegularAllocator::take() {
  std::uint64_t seen = freeList_.load(std::memory_order_seq_cst);
  for (;;) {
    void* block = nullptr;
    if (!tryPop(seen, block)) continue;
    if (block != nullptr) return static_cast<char*>(block) + blockHeader_;
    if (!grow(growCount_)) throw std::bad_alloc();
    seen = freeList_.load(std::memory_order_seq_cst);
  }
}

void RegularAllocator::giveBack(void* element) noexcept {
  if (element == nullptr) return;
  void* block = static_cast<char*>(element) - blockHeader_;
  pushBlocks(block, block);
}

}  // namespace Atomic

namespace DETAIL {

ResourceTrackerBase::~ResourceTrackerBase() = default;

void* RegularAllocatorBase::allocate(std::size_t bytes) { return new char[bytes]; }

void RegularAllocatorBase::free(void* memory) noexcept { delete[] static_cast<char*>(memory); }

RegularAllocatorBase::~RegularAllocatorBase() = default;

namespace {
constexpr std::size_t kBlockHeader = 16;  // keeps the caller's part 16-byte aligned
constexpr std::size_t kMaxCapacityFactor = 16;
}  // namespace

TURegularAllocator::TURegularAllocator(std::size_t elementSize, std::size_t firstCapacity, std::size_t capacityLimit)
    : blockHeaderSize_(kBlockHeader),
      blockSize_(roundUp(elementSize + kBlockHeader, 16)),
      chunkOverhead_(roundUp(sizeof(Chunk), 16)),
      chunkCapacityLimit_(capacityLimit != 0 ? capacityLimit : 1),
      nextChunkCapacity_(firstCapacity != 0 ? firstCapacity : 1) {}

TURegularAllocator::~TURegularAllocator() { releaseAllChunks(); }

void TURegularAllocator::releaseAllChunks() noexcept {
  Chunk* chunk = firstChunk_;
  while (chunk != nullptr) {
    Chunk* next = chunk->next;
    tracker_.freed(blockSize_ * chunk->capacity + chunkOverhead_);
    chunk->~Chunk();
    free(chunk);
    chunk = next;
  }
  firstChunk_ = lastChunk_ = firstWithFree_ = lastWithFree_ = nullptr;
  bytesInUse_ = 0;
}

const TURegularAllocator::Chunk* TURegularAllocator::chunkOf(const void* block) {
  return *reinterpret_cast<Chunk* const*>(static_cast<const char*>(block) - kBlockHeader);
}

TURegularAllocator::Chunk* TURegularAllocator::addChunk(std::size_t capacity) {
  if (capacity > (std::numeric_limits<std::size_t>::max() / 2 - chunkOverhead_) / blockSize_) throw std::bad_alloc();
  const std::size_t bytes = blockSize_ * capacity + chunkOverhead_;
  char* memory = static_cast<char*>(allocate(bytes));
  if (memory == nullptr) throw std::bad_alloc();
  Chunk* chunk = new (memory) Chunk();
  chunk->capacity = capacity;
  // Free blocks in address order; each header word links to the next.
  char* blocks = memory + chunkOverhead_;
  for (std::size_t i = 0; i < capacity; ++i) {
    void* next = i + 1 < capacity ? blocks + (i + 1) * blockSize_ : nullptr;
    *reinterpret_cast<void**>(blocks + i * blockSize_) = next;
  }
  chunk->freeBlocks = blocks;

  chunk->prev = lastChunk_;
  if (lastChunk_ != nullptr)
    lastChunk_->next = chunk;
  else
    firstChunk_ = chunk;
  lastChunk_ = chunk;
  linkWithFreeFront(chunk);

  bytesInUse_ += bytes;
  tracker_.allocated(bytes);
  const std::size_t maxCapacity = chunkCapacityLimit_ * kMaxCapacityFactor;
  nextChunkCapacity_ = capacity >= maxCapacity / 2 ? maxCapacity : capacity * 2;
  return chunk;
}

void TURegularAllocator::linkWithFreeFront(Chunk* chunk) noexcept {
  chunk->prevWithFree = nullptr;
  chunk->nextWithFree = firstWithFree_;
  if (firstWithFree_ != nullptr)
    firstWithFree_->prevWithFree = chunk;
  else
    lastWithFree_ = chunk;
  firstWithFree_ = chunk;
}

void TURegularAllocator::unlinkWithFree(Chunk* chunk) noexcept {
  if (chunk->prevWithFree != nullptr)
    chunk->prevWithFree->nextWithFree = chunk->nextWithFree;
  else if (firstWithFree_ == chunk)
    firstWithFree_ = chunk->nextWithFree;
  else
    return;  // not in the list
  if (chunk->nextWithFree != nullptr)
    chunk->nextWithFree->prevWithFree = chunk->prevWithFree;
  else
    lastWithFree_ = chunk->prevWithFree;
  chunk->prevWithFree = chunk->nextWithFree = nullptr;
}

void TURegularAllocator::unlinkChunk(Chunk* chunk) noexcept {
  if (chunk->prev != nullptr)
    chunk->prev->next = chunk->next;
  else
    firstChunk_ = chunk->next;
  if (chunk->next != nullptr)
    chunk->next->prev = chunk->prev;
  else
    lastChunk_ = chunk->prev;
  chunk->prev = chunk->next = nullptr;
}

void* TURegularAllocator::takeBlockUnlocked() {
  Chunk* chunk = firstWithFree_;
  if (chunk == nullptr) chunk = addChunk(nextChunkCapacity_);
  char* block = static_cast<char*>(chunk->freeBlocks);
  chunk->freeBlocks = *reinterpret_cast<void**>(block);
  *reinterpret_cast<Chunk**>(block) = chunk;
  if (++chunk->used >= chunk->capacity) unlinkWithFree(chunk);
  return block + blockHeaderSize_;
}

void TURegularAllocator::releaseBlockUnlocked(void* block) noexcept {
  if (block == nullptr) return;
  char* header = static_cast<char*>(block) - blockHeaderSize_;
  Chunk* chunk = *reinterpret_cast<Chunk**>(header);
  *reinterpret_cast<void**>(header) = chunk->freeBlocks;
  chunk->freeBlocks = header;
  if (chunk->used >= chunk->capacity) linkWithFreeFront(chunk);
  --chunk->used;
  if (chunk->used == 0 && chunk != firstChunk_) {
    const std::size_t bytes = blockSize_ * chunk->capacity + chunkOverhead_;
    bytesInUse_ -= bytes;
    if (chunk->capacity >= chunkCapacityLimit_) nextChunkCapacity_ = chunkCapacityLimit_;
    unlinkWithFree(chunk);
    unlinkChunk(chunk);
    tracker_.freed(bytes);
    chunk->~Chunk();
    free(chunk);
  }
}

void* TURegularAllocatorWT::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return takeBlockUnlocked();
}

void TURegularAllocatorWT::release(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  releaseBlockUnlocked(block);
}

}  // namespace DETAIL
}  // namespace VL::GP
