#pragma once

// The current sound of the plug-in instance: the rack, the MIDI channel it
// listens on, the global-metronome switch, the modified flag and the run
// state that tells the rest of the program whether the rack processes.

#include <atomic>
#include <cstdint>
#include <string>

#include "rack/database/database_owner.h"
#include "rack/database/rack.h"

namespace VL::GP {
class Stream;
class XmlNode;
}  // namespace VL::GP

namespace VL::ORA::COMP {
class Component;
}

namespace VL::ORA::DB {

class SoundDatabase : public DatabaseOwner {
 public:
  enum RunState : int32_t { kStopped = 0, kRunning = 1, kSilent = 2, kNotRunning = 3 };
  static constexpr int32_t kAllChannels = 16;

  SoundDatabase();
  ~SoundDatabase() override;

  void databaseChanged() override;

  Rack& rack() { return rack_; }
  const Rack& rack() const { return rack_; }

  void setRunning() { runState_.store(kRunning); }
  void setStopped() { runState_.store(kStopped); }
  // Sets the stored state (0 pass-through, 1 running, 2 silent).
  void setRunState(int32_t state) { runState_.store(state); }
  // 3 while there is no database, the instrument is not activated or its
  // host interface does not process; otherwise the stored state. Any
  // thread (atomics only).
  int32_t state() const;

  // 0..15 a channel, 16 (or more) all channels.
  int32_t midiChannel() const { return midiChannel_.load(std::memory_order_relaxed); }
  void setMidiChannel(uint32_t channel) {
    midiChannel_.store(channel > 16 ? 16 : int32_t(channel), std::memory_order_relaxed);
  }
  bool globalMetronome() const { return globalMetronome_; }
  // When the value changes: a metronome that stops following the global
  // switch first applies its own settings again; then the value is stored.
  void setGlobalMetronome(bool on);
  bool modified() const { return modified_.load(); }
  // Writes only when the flag is not set yet.
  void setModified() {
    if (!modified_.load(std::memory_order_relaxed)) modified_.store(true);
  }
  void clearModified() { modified_.store(false); }
  // Both input channels ("LC" and "RC" of the rack's header) are on.
  virtual bool stereoInput() const;

  // Component presets of a component's type (the components database's
  // local presets): without an undo step the named preset of the bank, or
  // the first preset of the type's first bank; false when there is none.
  virtual bool applyComponentPreset(VL::ORA::COMP::Component& component, const std::string& presetName,
                                    const std::string& bankName);
  virtual bool applyDefaultComponentPreset(VL::ORA::COMP::Component& component);
  // The named preset as the undo step "Load Component Preset" (undo brings
  // the component's values and preset name back). Arguments in the order
  // component, preset name, bank name; false, and nothing recorded, when
  // the bank or the preset does not exist.
  bool loadComponentPreset(VL::ORA::COMP::Component& component, const std::string& presetName,
                           const std::string& bankName);

  // "sound-database" with "midi-channel" and "global-metronom", then the
  // rack under the same root.
  void writeXml(VL::GP::XmlNode& root) const;
  // The channel and the switch are read only while a host state is
  // restored; the rack always.
  void readXml(const VL::GP::XmlNode& root, bool complete);
  // The rack section of the binary state of older documents (see
  // Rack::readChunk).
  bool readChunk(VL::GP::Stream& stream) { return rack_.readChunk(stream); }

  // The input and output defaults of the rack's header ("LC", "RC", "A",
  // "G", "T", "MV", "L"): each parameter the header has is set to its
  // stored default ("Default Left Channel" ...), or to its own default when
  // none is stored. Called when the instrument is activated.
  void applyDefaultInputSettings();
  // Stores the header's present values as those defaults and flushes the
  // settings (the preferences call it).
  void storeDefaultInputSettings();

  // UI thread: releases the objects whose deletion was deferred.
  void releaseDeferredObjects() {}

 private:
  Rack rack_;
  std::atomic<int32_t> runState_{kNotRunning};
  std::atomic<bool> modified_{false};
  bool globalMetronome_ = false;
  std::atomic<int32_t> midiChannel_{kAllChannels};
};

}  // namespace VL::ORA::DB
