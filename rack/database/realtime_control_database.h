#pragma once

// The real-time control part of the rack document: MIDI learn, controller
// and host-automation mapping of incoming events, and the host automation
// of the rack's 512 host parameters. Controllers, learn, modulation and
// snapshots belong to the full controller layer; here every host parameter
// is unassigned and keeps the last value the host set.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <set>

#include "rack/component/component_registries.h"
#include "rack/database/database_owner.h"
#include "rack/database/parameter_change_notifier.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP
namespace VL::AB {
struct ParameterInfo;
}
namespace VL::ORA::AUDIO {
class Event;
}

namespace VL::ORA::COMP {
class Component;
}

namespace VL::ORA::DB {

class HostAutomationDatabase : public DatabaseOwner, public VL::ORA::COMP::HostAutomationRegistry {
 public:
  static constexpr int32_t kParameterCount = 512;

  // The components offered to host automation (user-interface thread).
  // Slots are not assigned to their parameters yet: every host parameter
  // stays unassigned.
  void registerComponent(VL::ORA::COMP::ComponentAudioBase& audio) override { registered_.insert(&audio); }
  void unregisterComponent(VL::ORA::COMP::ComponentAudioBase& audio) override { registered_.erase(&audio); }
  void resetValueCache() override {}
  bool isRegistered(const VL::ORA::COMP::ComponentAudioBase& audio) const {
    return registered_.count(const_cast<VL::ORA::COMP::ComponentAudioBase*>(&audio)) != 0;
  }
  size_t registeredCount() const { return registered_.size(); }

  // "P%03d" with the index plus one for an unassigned parameter.
  std::string parameterName(int32_t index) const;
  void parameterProperties(int32_t index, VL::AB::ParameterInfo& info) const;
  float value(int32_t index) const;
  // "unused" for an unassigned index; false for an index out of range.
  bool parameterDisplay(int32_t index, float value, std::string& text) const;
  // Any thread (the audio thread included): the host's value for the
  // parameter; out-of-range indexes and NaN are ignored.
  void setParameter(int32_t index, float value) noexcept;

 private:
  std::array<std::atomic<float>, kParameterCount> values_{};
  std::set<VL::ORA::COMP::ComponentAudioBase*> registered_;
};

// A control target of the controller layer (slot number, assignments).
struct ControlTarget {
  int32_t slot = 0;
  int32_t assignmentCount = 0;
};

class RealTimeControlDatabase : public DatabaseOwner {
 public:
  RealTimeControlDatabase();

  // Audio thread (or the UI thread while the rack does not run): MIDI
  // learn, controller mapping and host-automation mapping of one event.
  void handleEvent(const VL::ORA::AUDIO::Event& event) noexcept;
  // Audio thread, once per internal block.
  void endOfBlockUpdate() noexcept;

  // "realtimecontroldb" (version 1) with "aelayer", "modulationdb",
  // "remotecontroldb" (with "snapshots") and "host-automationdb".
  void writeXml(VL::GP::XmlNode& root) const;
  void readXml(const VL::GP::XmlNode& root);
  // The real-time control section of the binary state of older documents:
  // a u32 version (only 1 is read) and one chunk block with the modulation,
  // remote-control and host-automation parts. Nothing here keeps those
  // parts yet, so the block is passed over whole (the stream ends up after
  // it). False when the section is not there or not of version 1.
  bool readChunk(VL::GP::Stream& stream, bool skipRemoteControl);

  // What the component commands ask when a component leaves the rack.
  // unregisterComponent records, as undo commands of the transaction in
  // progress, the withdrawal of the component's real-time control
  // references (controller and macro assignments of its parameters,
  // modulation connections against `modulation`, the list's modulation
  // database); the controller layer keeps none yet, so nothing is
  // recorded, and host automation follows the component's own detach.
  // dropComponent removes them at once and unrecorded, before the component
  // is destroyed (its host automation included).
  void unregisterComponent(VL::ORA::COMP::Component& component, VL::ORA::COMP::ModulationRegistry* modulation);
  void dropComponent(VL::ORA::COMP::Component& component);

  HostAutomationDatabase& hostAutomation() { return hostAutomation_; }
  // What parameters report their changes and gestures to (null: nothing);
  // parameters take it when they are attached to the document.
  ParameterChangeNotifier* parameterChangeNotifier() const { return parameterChangeNotifier_; }
  void setParameterChangeNotifier(ParameterChangeNotifier* notifier) { parameterChangeNotifier_ = notifier; }
  const std::vector<ControlTarget>& controlTargets() const { return controlTargets_; }
  uint64_t handledEvents() const { return handled_.load(std::memory_order_relaxed); }
  uint64_t endOfBlockUpdates() const { return endOfBlocks_.load(std::memory_order_relaxed); }

  void databaseChanged() override { attachChild(hostAutomation_); }

 private:
  HostAutomationDatabase hostAutomation_;
  ParameterChangeNotifier* parameterChangeNotifier_ = nullptr;
  std::vector<ControlTarget> controlTargets_;
  std::atomic<uint64_t> handled_{0};
  std::atomic<uint64_t> endOfBlocks_{0};
};

}  // namespace VL::ORA::DB
