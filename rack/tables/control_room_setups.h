#pragma once

// The recorded cabinet setups of the Vezezar Azov and the process-wide
// registry of the ones the running system offers.
//
// The descriptors are constant tables that live for the whole process. The
// application registers seven of them at its start (ids 0, 1, 5, 2, 3, 4,
// 10 in this order: `registerStandardControlRoomSetups`) and clears the
// registry at its end; the component's setup selection looks setups up by
// id in between. The registry does not own the descriptors.
//
// Threads: the registry changes only at application start and end, while no
// component exists; look-ups in between may come from any thread, the
// audio thread among them, and neither lock nor allocate (a fixed array;
// a registration publishes its entry before the count that makes it
// visible).

#include <array>
#include <cstddef>
#include <cstdint>

namespace VL::ORA {

struct ControlRoomSetupDescriptor {
  // Unique among the descriptors; the registry reads nothing else.
  int32_t id;
  // The name the setup is shown by (UTF-8).
  const char* name;
};

// Every descriptor of the tables in id order, registered or not.
constexpr size_t kControlRoomSetupDescriptorCount = 8;
const std::array<ControlRoomSetupDescriptor, kControlRoomSetupDescriptorCount>& controlRoomSetupDescriptors();
// The descriptor of the tables with that id, or null.
const ControlRoomSetupDescriptor* controlRoomSetupDescriptor(int32_t id);

// Registrations the registry holds at most.
constexpr size_t kControlRoomSetupCapacity = 16;

// Appends the descriptor unless one with its id is registered; false (and
// no change) for a duplicate id, a null descriptor or a full registry.
bool registerControlRoomSetup(const ControlRoomSetupDescriptor* descriptor);
bool isControlRoomSetupRegistered(int32_t id);
// The first registered descriptor with that id, or null.
const ControlRoomSetupDescriptor* findControlRoomSetup(int32_t id);
// Removes every registration.
void clearControlRoomSetups();
// The registrations in their order.
size_t controlRoomSetupCount();
// Null when `position` is not below the count.
const ControlRoomSetupDescriptor* controlRoomSetupAt(size_t position);

// The application's start-up registrations: ids 0, 1, 5, 2, 3, 4 and 10.
void registerStandardControlRoomSetups();

}  // namespace VL::ORA
