#include "host/shell/standalone/midi_port.h"

namespace VL::AB {

void MidiPortHandle::name(std::string& out) const { out = port_ != nullptr ? port_->name() : std::string(); }

void MidiPortHandle::id(std::string& out) const { out = port_ != nullptr ? port_->id() : std::string(); }

int32_t MidiPortHandle::direction() const { return port_ != nullptr ? port_->direction() : 0; }

int32_t MidiPortHandle::key() const { return port_ != nullptr ? port_->key() : 0; }

bool MidiPortHandle::isOpen() {
  TrySharedLock lock(mutex_);
  return lock.owns() && port_ != nullptr && port_->isOpen();
}

bool MidiPortHandle::isRunning() {
  TrySharedLock lock(mutex_);
  return lock.owns() && port_ != nullptr && port_->isRunning();
}

bool MidiPortHandle::open() {
  ExclusiveLock lock(mutex_);
  return port_ != nullptr && port_->open();
}

void MidiPortHandle::close() {
  ExclusiveLock lock(mutex_);
  if (port_ != nullptr) port_->close();
}

bool MidiPortHandle::start() {
  ExclusiveLock lock(mutex_);
  return port_ != nullptr && port_->start();
}

void MidiPortHandle::stop() {
  ExclusiveLock lock(mutex_);
  if (port_ != nullptr) port_->stop();
}

bool MidiInputQueue::push(uint8_t status, uint8_t data1, uint8_t data2) {
  std::lock_guard<std::mutex> lock(producerMutex_);
  const uint32_t tail = tail_.load(std::memory_order_relaxed);
  const uint32_t head = head_.load(std::memory_order_acquire);
  if (tail - head >= kCapacity) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  Entry& e = entries_[tail % kCapacity];
  e.status = status;
  e.data1 = data1;
  e.data2 = data2;
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

int32_t MidiInputQueue::drain(HostMidiMessage* out, int32_t capacity) noexcept {
  uint32_t head = head_.load(std::memory_order_relaxed);
  const uint32_t tail = tail_.load(std::memory_order_acquire);
  int32_t n = 0;
  while (head != tail && n < capacity) {
    const Entry& e = entries_[head % kCapacity];
    HostMidiMessage& m = out[n++];
    m = HostMidiMessage{};
    m.frame = 0;
    m.status = e.status;
    m.data1 = e.data1;
    m.data2 = e.data2;
    ++head;
  }
  head_.store(head, std::memory_order_release);
  return n;
}

}  // namespace VL::AB
