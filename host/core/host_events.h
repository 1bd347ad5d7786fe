#pragma once

// Timed events from the host: MIDI messages, parameter changes and the
// transport events of the synchronised clock.
//
// Events travel in 64-byte nodes taken from a lock-free pool. Producers on
// any thread push nodes onto a lock-free pending stack; the audio thread
// takes the whole stack at the start of a block and inserts the nodes, in
// arrival order, into a list sorted by frame position (equal positions keep
// their insertion order). At the end of the block every node goes back to
// its pool.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "dsp/base/time_info.h"
#include "platform/block_pool.h"

namespace VL::AB {

// A musical position and the host's transport record are the DSP layer's
// (one record for the host interface, the rack and the effects).
using MusicalPosition = VL::DSP::MusicalTime;
using TransportInfo = VL::DSP::TimeInfo;

// One event, 40 bytes.
struct HostEvent {
  enum Type : uint32_t { kMidi = 1, kParameter = 3, kTransport = 4 };
  // Class byte of a MIDI word.
  static constexpr uint32_t kChannelMessage = 0x20;
  static constexpr uint32_t kSystemMessage = 0x10;
  // Sub-kinds of a parameter event.
  enum SubKind : int32_t { kHostChange = 0, kBeginEdit = 1, kAutomate = 2, kEndEdit = 3 };

  uint32_t size = 40;
  uint32_t type = 0;
  int32_t position = 0;
  // MIDI: the interface's event-source value; parameter: the index.
  int32_t source = 0;
  // MIDI: u32 word (class, status, data 1, data 2 from the top byte down),
  // then a float detune value or the sub-sixteenth ticks; parameter: f32
  // value, then i32 sub-kind; transport: byte 1 numerator, byte 2
  // denominator, bytes 4-7 f32 tempo.
  uint8_t data[8] = {};
  uint8_t reserved[16] = {};

  static HostEvent midi(int32_t position, int32_t source, uint32_t messageClass, uint8_t status, uint8_t data1,
                        uint8_t data2);
  static HostEvent parameter(int32_t index, float value, int32_t subKind = kHostChange);
  static HostEvent transport(int32_t position, uint32_t numerator, uint32_t denominator, float tempo);

  uint32_t word() const { return get<uint32_t>(0); }
  void setWord(uint32_t w) { set<uint32_t>(0, w); }
  uint8_t status() const { return uint8_t(word() >> 16); }
  uint8_t data1() const { return uint8_t(word() >> 8); }
  uint8_t data2() const { return uint8_t(word()); }
  uint8_t midiChannel() const { return status() & 0x0F; }
  uint32_t messageClass() const { return word() >> 24; }
  float detune() const { return get<float>(4); }
  void setDetune(float d) { set<float>(4, d); }
  int32_t subTicks() const { return get<int32_t>(4); }
  void setSubTicks(int32_t t) { set<int32_t>(4, t); }

  int32_t parameterIndex() const { return source; }
  float parameterValue() const { return get<float>(0); }
  int32_t subKind() const { return get<int32_t>(4); }

  uint32_t numerator() const { return data[1]; }
  uint32_t denominator() const { return data[2]; }
  float tempo() const { return get<float>(4); }

 private:
  template <class T>
  T get(int offset) const {
    T v;
    std::memcpy(&v, data + offset, sizeof(T));
    return v;
  }
  template <class T>
  void set(int offset, T v) {
    std::memcpy(data + offset, &v, sizeof(T));
  }
};
static_assert(sizeof(HostEvent) == 40, "a host event is 40 bytes");

// A pool node: the event and its links.
struct HostEventNode {
  HostEvent event;
  HostEventNode* stackLink = nullptr;
  HostEventNode* prev = nullptr;
  HostEventNode* next = nullptr;
};
static_assert(sizeof(HostEventNode) == 64, "a host event node is 64 bytes");

// Lock-free pool of event nodes.
//
// takeRealtime() never touches the heap: when no node is free it returns
// null and counts a dropped event. take() and tryTake() are for threads that
// may allocate: they grow the pool by a chunk when it is empty. A count of
// free nodes, reserved before a node is popped, makes sure a reserved pop
// always finds a node, so the pool never grows on its own inside
// takeRealtime().
//
// A pool may have an upper capacity: growing stops there (the last chunk
// is cut to fit), and a take that finds no free node then fails. Producers
// that run ahead of their consumer thus hold a bounded amount of memory.
class HostEventPool {
 public:
  // maxCapacity 0: no upper capacity. A first chunk larger than the upper
  // capacity is kept; the pool then never grows.
  HostEventPool(size_t initialCount, size_t growCount, size_t maxCapacity = 0);
  HostEventPool(const HostEventPool&) = delete;
  HostEventPool& operator=(const HostEventPool&) = delete;

  HostEventNode* takeRealtime() noexcept;
  // Grows when no node is free; std::bad_alloc when the heap refuses or the
  // pool is at its upper capacity (nothing counted).
  HostEventNode* take();
  // As take(), but null (and the event counted as dropped) instead of an
  // exception.
  HostEventNode* tryTake() noexcept;
  void giveBack(HostEventNode* node) noexcept;

  size_t capacity() const { return m_pool.capacity(); }
  size_t maxCapacity() const { return m_maxCapacity; }
  int64_t freeCount() const { return m_free.load(std::memory_order_relaxed); }
  uint64_t droppedCount() const { return m_dropped.load(std::memory_order_relaxed); }
  void countDropped() noexcept { m_dropped.fetch_add(1, std::memory_order_relaxed); }

 private:
  bool reserve() noexcept;
  HostEventNode* pop() noexcept;
  // take() without the exception: null when no node could be had.
  HostEventNode* takeGrowing() noexcept;

  VL::GP::Atomic::RegularAllocator m_pool;
  size_t m_growCount;
  size_t m_maxCapacity;
  std::atomic<int64_t> m_free{0};
  std::atomic<uint64_t> m_dropped{0};
  std::mutex m_growMutex;
};

// Lock-free stack of nodes with a tagged head word (48-bit pointer, 16-bit
// tag raised on every change). Producers push; the consumer takes the whole
// stack at once.
class PendingEventStack {
 public:
  void push(HostEventNode* node) noexcept;
  // The taken chain, newest first, linked through stackLink.
  HostEventNode* takeAll() noexcept;
  bool empty() const noexcept;

 private:
  std::atomic<uint64_t> m_head{0};
};

// Nodes sorted by position; equal positions in insertion order.
class HostEventList {
 public:
  explicit HostEventList(HostEventPool* pool = nullptr) : m_pool(pool) {}
  HostEventList(const HostEventList&) = delete;
  HostEventList& operator=(const HostEventList&) = delete;

  // Inserts before the first node whose position is greater.
  void insert(HostEventNode* node) noexcept;
  // Takes a node from the pool without allocating, copies the event, sets
  // the position and inserts it. False (the event dropped and counted) when
  // the pool has no free node.
  bool insertCopy(int32_t position, const HostEvent& event) noexcept;
  // Gives every node back to the pool and empties the list.
  void recycle() noexcept;

  // Steps through the list: looks at the node after the cursor (the first
  // when the cursor is null). Without one it returns false and
  // nextPosition = -1 (the cursor stays where it is). Otherwise
  // nextPosition is the node's position; when that is at or before frame
  // the event is copied out, the cursor moves onto the node and the result
  // is true; otherwise the cursor stays and the result is false.
  bool next(const HostEventNode*& cursor, int32_t frame, HostEvent& out, int32_t& nextPosition) const noexcept;

  HostEventNode* first() const { return m_first; }
  HostEventNode* last() const { return m_last; }
  int32_t count() const { return m_count; }
  bool empty() const { return m_first == nullptr; }
  HostEventPool* pool() const { return m_pool; }

 private:
  HostEventPool* m_pool;
  HostEventNode* m_first = nullptr;
  HostEventNode* m_last = nullptr;
  int32_t m_count = 0;
};

// One event machinery: a pool, the pending stack its producers push onto
// and the sorted list of the current block.
//
// Threads: any number of producers; one consumer at a time takes the
// pending stack and owns the list (the caller makes sure of that).
class HostEventQueue {
 public:
  HostEventQueue(size_t initialCount, size_t growCount, size_t maxCapacity = 0);

  // Any thread but the audio thread: takes a node (the pool may grow) and
  // pushes the event onto the pending stack. Throws std::bad_alloc when the
  // pool cannot grow.
  void post(const HostEvent& event);
  // Any thread but the audio thread: as post, but drops (and counts) the
  // event instead of throwing when the pool cannot grow. False when dropped.
  bool tryPost(const HostEvent& event) noexcept;
  // Any thread, never allocates: as post, but drops (and counts) the event
  // when no node is free. False when dropped.
  bool postRealtime(const HostEvent& event) noexcept;
  // Audio thread: takes the whole pending stack and inserts its nodes in
  // arrival order; with scale, each position is multiplied by positionScale
  // and truncated.
  void takePending(bool scale, double positionScale) noexcept;
  // Returns every node of the list to the pool.
  void recycle() noexcept { list.recycle(); }
  // Any thread: takes the whole pending stack and gives its nodes back to
  // the pool without touching the list. Safe next to producers and next to
  // a consumer that works on the list.
  void discardPending() noexcept;

  HostEventPool pool;
  PendingEventStack pending;
  HostEventList list;
};

}  // namespace VL::AB
