#include "host/core/host_events.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace VL::AB {

using VL::GP::Atomic::TaggedWord;

// ---------------------------------------------------------------------------
// HostEvent

HostEvent HostEvent::midi(int32_t position, int32_t source, uint32_t messageClass, uint8_t status, uint8_t data1,
                          uint8_t data2) {
  HostEvent e;
  e.type = kMidi;
  e.position = position;
  e.source = source;
  e.setWord((messageClass << 24) | (uint32_t(status) << 16) | (uint32_t(data1 & 0x7F) << 8) | uint32_t(data2 & 0x7F));
  return e;
}

HostEvent HostEvent::parameter(int32_t index, float value, int32_t subKind) {
  HostEvent e;
  e.type = kParameter;
  e.position = 0;
  e.source = index;
  e.set<float>(0, value);
  e.set<int32_t>(4, subKind);
  return e;
}

HostEvent HostEvent::transport(int32_t position, uint32_t numerator, uint32_t denominator, float tempo) {
  HostEvent e;
  e.type = kTransport;
  e.position = position;
  e.data[1] = uint8_t(numerator);
  e.data[2] = uint8_t(denominator);
  e.set<float>(4, tempo);
  return e;
}

// ---------------------------------------------------------------------------
// HostEventPool

HostEventPool::HostEventPool(size_t initialCount, size_t growCount, size_t maxCapacity)
    : m_pool(sizeof(HostEventNode), initialCount, growCount, 0),
      m_growCount(growCount != 0 ? growCount : (initialCount != 0 ? initialCount : 1)),
      m_maxCapacity(maxCapacity) {
  m_free.store(int64_t(m_pool.capacity()), std::memory_order_relaxed);
}

bool HostEventPool::reserve() noexcept {
  int64_t f = m_free.load(std::memory_order_acquire);
  while (f > 0)
    if (m_free.compare_exchange_weak(f, f - 1, std::memory_order_acq_rel, std::memory_order_acquire)) return true;
  return false;
}

HostEventNode* HostEventPool::pop() noexcept {
  // A reservation guarantees a free block, so the pool does not grow here.
  void* p = nullptr;
  try {
    p = m_pool.take();
  } catch (...) {
    p = nullptr;
  }
  if (p == nullptr) {
    m_free.fetch_add(1, std::memory_order_acq_rel);
    return nullptr;
  }
  return new (p) HostEventNode();
}

HostEventNode* HostEventPool::takeRealtime() noexcept {
  HostEventNode* n = reserve() ? pop() : nullptr;
  if (n == nullptr) countDropped();
  return n;
}

HostEventNode* HostEventPool::takeGrowing() noexcept {
  for (;;) {
    if (reserve()) return pop();
    std::lock_guard<std::mutex> lock(m_growMutex);
    if (m_free.load(std::memory_order_acquire) > 0) continue;
    // Only this mutex's holder grows the pool, so the capacity read here
    // is exact.
    size_t count = m_growCount;
    if (m_maxCapacity != 0) {
      const size_t capacity = m_pool.capacity();
      if (capacity >= m_maxCapacity) return nullptr;
      count = std::min(count, m_maxCapacity - capacity);
    }
    if (!m_pool.grow(count)) return nullptr;
    m_free.fetch_add(int64_t(count), std::memory_order_acq_rel);
  }
}

HostEventNode* HostEventPool::take() {
  HostEventNode* n = takeGrowing();
  if (n == nullptr) throw std::bad_alloc();
  return n;
}

HostEventNode* HostEventPool::tryTake() noexcept {
  HostEventNode* n = takeGrowing();
  if (n == nullptr) countDropped();
  return n;
}

void HostEventPool::giveBack(HostEventNode* node) noexcept {
  if (node == nullptr) return;
  m_pool.giveBack(node);
  m_free.fetch_add(1, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------------
// PendingEventStack

void PendingEventStack::push(HostEventNode* node) noexcept {
  uint64_t old = m_head.load(std::memory_order_relaxed);
  do {
    node->stackLink = static_cast<HostEventNode*>(TaggedWord::pointer(old));
  } while (!m_head.compare_exchange_weak(old, TaggedWord::next(old, node), std::memory_order_release,
                                         std::memory_order_relaxed));
}

HostEventNode* PendingEventStack::takeAll() noexcept {
  uint64_t old = m_head.load(std::memory_order_acquire);
  do {
    if (TaggedWord::pointer(old) == nullptr) return nullptr;
  } while (!m_head.compare_exchange_weak(old, TaggedWord::next(old, nullptr), std::memory_order_acq_rel,
                                         std::memory_order_acquire));
  return static_cast<HostEventNode*>(TaggedWord::pointer(old));
}

bool PendingEventStack::empty() const noexcept {
  return TaggedWord::pointer(m_head.load(std::memory_order_acquire)) == nullptr;
}

// ---------------------------------------------------------------------------
// HostEventList

void HostEventList::insert(HostEventNode* node) noexcept {
  const int32_t pos = node->event.position;
  node->prev = node->next = nullptr;
  ++m_count;
  // Appending is the common case (events arrive in order); it also keeps a
  // long run of equal positions from being walked for every insertion.
  if (m_last == nullptr || m_last->event.position <= pos) {
    node->prev = m_last;
    if (m_last != nullptr)
      m_last->next = node;
    else
      m_first = node;
    m_last = node;
    return;
  }
  HostEventNode* at = m_first;
  while (at->event.position <= pos) at = at->next;  // ends before m_last: m_last > pos
  node->next = at;
  node->prev = at->prev;
  if (at->prev != nullptr)
    at->prev->next = node;
  else
    m_first = node;
  at->prev = node;
}

bool HostEventList::insertCopy(int32_t position, const HostEvent& event) noexcept {
  if (m_pool == nullptr) return false;
  HostEventNode* node = m_pool->takeRealtime();
  if (node == nullptr) return false;
  node->event = event;
  node->event.position = position;
  insert(node);
  return true;
}

void HostEventList::recycle() noexcept {
  HostEventNode* n = m_first;
  while (n != nullptr) {
    HostEventNode* next = n->next;
    if (m_pool != nullptr) m_pool->giveBack(n);
    n = next;
  }
  m_first = m_last = nullptr;
  m_count = 0;
}

bool HostEventList::next(const HostEventNode*& cursor, int32_t frame, HostEvent& out,
                         int32_t& nextPosition) const noexcept {
  const HostEventNode* n = cursor != nullptr ? cursor->next : m_first;
  if (n == nullptr) {
    // The cursor stays on the last node, so that asking again does not
    // start over and deliver the block's events twice.
    nextPosition = -1;
    return false;
  }
  nextPosition = n->event.position;
  // An event whose frame has already passed is delivered now rather than
  // holding back every event after it.
  if (n->event.position <= frame) {
    out = n->event;
    cursor = n;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// HostEventQueue

HostEventQueue::HostEventQueue(size_t initialCount, size_t growCount, size_t maxCapacity)
    : pool(initialCount, growCount, maxCapacity), list(&pool) {}

void HostEventQueue::post(const HostEvent& event) {
  HostEventNode* node = pool.take();
  node->event = event;
  pending.push(node);
}

bool HostEventQueue::tryPost(const HostEvent& event) noexcept {
  HostEventNode* node = pool.tryTake();
  if (node == nullptr) return false;
  node->event = event;
  pending.push(node);
  return true;
}

void HostEventQueue::discardPending() noexcept {
  HostEventNode* n = pending.takeAll();
  while (n != nullptr) {
    HostEventNode* older = n->stackLink;
    pool.giveBack(n);
    n = older;
  }
}

bool HostEventQueue::postRealtime(const HostEvent& event) noexcept {
  HostEventNode* node = pool.takeRealtime();
  if (node == nullptr) return false;
  node->event = event;
  pending.push(node);
  return true;
}

void HostEventQueue::takePending(bool scale, double positionScale) noexcept {
  HostEventNode* chain = pending.takeAll();
  if (chain == nullptr) return;
  // The chain is newest first: link each node to its predecessor in
  // arrival order, then insert from the oldest.
  HostEventNode* oldest = nullptr;
  for (HostEventNode* n = chain; n != nullptr; n = n->stackLink) {
    n->prev = nullptr;
    if (n->stackLink == nullptr) oldest = n;
  }
  HostEventNode* newer = nullptr;
  for (HostEventNode* n = chain; n != nullptr;) {
    HostEventNode* older = n->stackLink;
    n->next = newer;  // temporary: next points to the newer node
    newer = n;
    n = older;
  }
  for (HostEventNode* n = oldest; n != nullptr;) {
    HostEventNode* newerNode = n->next;
    if (scale) {
      const double p = double(n->event.position) * positionScale;
      n->event.position = int32_t(std::clamp(p, -2147483648.0, 2147483647.0));
    }
    list.insert(n);
    n = newerNode;
  }
}

}  // namespace VL::AB
