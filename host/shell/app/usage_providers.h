#pragma once

// The providers of usage-event properties: named callbacks that the
// tracking client calls when it fills in an event. Each one receives the
// event's context, the rack database of the instance that sends the event
// (VL::ORA::DB::Database*, or null), and answers a value describing that
// instance's rack, host, audio set-up or user interface. Without a context,
// or when an object it needs is missing, a provider answers its default;
// providers never fail and never throw.
//
// Threads: providers run on the thread that sends the event. They read the
// instrument's and the database's values without locks: the instrument's
// counters and flags are atomics, the rest are single words or are read on
// the thread that owns them (events are sent from the user-interface thread
// and from the host's state calls).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tracking/vadi.h"

namespace VL::ORA::COMP {
class Component;
}

namespace VL::ORA::APP {

// The property keys, in the order registerUsageProviders registers them.
std::vector<std::string> usageProviderKeys();

// Registers the providers with the tracking client (see usage_tracking.h).
void registerUsageProviders();

// Registers a counter as a property: when called, with any context, the
// property answers the counter's result as an unsigned value. Both the name
// and the counter pass to the client. A counter without a target makes the
// property throw std::bad_function_call when it is called (the client then
// sends the event without the value).
void registerCountProperty(std::string name, std::function<uint64_t()> counter);

// The loaded components of a component list: for every component that is
// not a fixed component, its type name mapped to the names of the presets
// loaded into components of that type, each name once and in text order.
// A preset of the bank "User" is listed as "[User Preset]" so that names
// the user chose are never reported; a component without a preset lists
// its type with no name.
vl::vadi::PropertyValue collectLoadedComponents(const std::vector<VL::ORA::COMP::Component*>& components);

// The text reported instead of a preset name the user chose.
constexpr const char* kUserPresetText = "[User Preset]";

// The rack-preset browser's answer to where its current preset comes from.
// The instrument's program browser implements it when it knows the preset
// library's pack codes; without it the current rack preset counts as the
// user's own.
class RackPresetOrigin {
 public:
  virtual ~RackPresetOrigin() = default;
  // The four-character pack code of the current rack preset, first
  // character in the most significant byte ('user' for the user's content).
  virtual uint32_t currentPresetPackCode() const = 0;
};

// 'user': the pack code of the user's own content.
constexpr uint32_t kUserPackCode = 0x75736572u;

// The editors open in the process, for "Editors open count". The editor
// hosting reports every editor it opens and closes.
void noteEditorOpened();
void noteEditorClosed();
uint64_t openEditorCount();

}  // namespace VL::ORA::APP
