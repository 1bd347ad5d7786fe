#include "rack/tables/control_room_setups.h"

#include <atomic>

namespace VL::ORA {

namespace {

// Fixed storage, so that a look-up on any thread neither locks nor
// allocates. Written only at start and end (one thread); the count is
// published after the entry it makes visible.
std::array<std::atomic<const ControlRoomSetupDescriptor*>, kControlRoomSetupCapacity> g_entries{};
std::atomic<size_t> g_count{0};

// The order the start-up registers them in.
constexpr int32_t kStandardSetupIds[] = {0, 1, 5, 2, 3, 4, 10};

}  // namespace

const std::array<ControlRoomSetupDescriptor, kControlRoomSetupDescriptorCount>& controlRoomSetupDescriptors() {
  static const std::array<ControlRoomSetupDescriptor, kControlRoomSetupDescriptorCount> table = {{
      {0, "AMERICAN 2X12"},
      {1, "BRITISH 2X12"},
      {2, "VINTAGE 4X12 V1"},
      {3, "VINTAGE 4X12 V2"},
      {4, "MODERN 4X12"},
      {5, "BRITISH 2X12 V72"},
      {7, "MODERN 4X12 GML"},
      {10, "ROVIZARO 4X12"},
  }};
  return table;
}

const ControlRoomSetupDescriptor* controlRoomSetupDescriptor(int32_t id) {
  for (const ControlRoomSetupDescriptor& d : controlRoomSetupDescriptors())
    if (d.id == id) return &d;
  return nullptr;
}

const ControlRoomSetupDescriptor* findControlRoomSetup(int32_t id) {
  const size_t count = g_count.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i) {
    const ControlRoomSetupDescriptor* d = g_entries[i].load(std::memory_order_relaxed);
    if (d != nullptr && d->id == id) return d;
  }
  return nullptr;
}

bool isControlRoomSetupRegistered(int32_t id) { return findControlRoomSetup(id) != nullptr; }

bool registerControlRoomSetup(const ControlRoomSetupDescriptor* descriptor) {
  if (descriptor == nullptr || findControlRoomSetup(descriptor->id) != nullptr) return false;
  const size_t count = g_count.load(std::memory_order_relaxed);
  if (count >= kControlRoomSetupCapacity) return false;
  g_entries[count].store(descriptor, std::memory_order_relaxed);
  g_count.store(count + 1, std::memory_order_release);
  return true;
}

void clearControlRoomSetups() {
  g_count.store(0, std::memory_order_release);
  for (auto& entry : g_entries) entry.store(nullptr, std::memory_order_relaxed);
}

size_t controlRoomSetupCount() { return g_count.load(std::memory_order_acquire); }

const ControlRoomSetupDescriptor* controlRoomSetupAt(size_t position) {
  if (position >= g_count.load(std::memory_order_acquire)) return nullptr;
  return g_entries[position].load(std::memory_order_relaxed);
}

void registerStandardControlRoomSetups() {
  for (int32_t id : kStandardSetupIds) registerControlRoomSetup(controlRoomSetupDescriptor(id));
}

}  // namespace VL::ORA
