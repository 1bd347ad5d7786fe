#pragma once

// What a component's audio half asks of the rack document's registries, as
// interfaces the database layer implements: the host-automation database
// (host parameter slots), a component list's modulation database, the audio
// rack's background work, the channel of messages to the user and the rack's
// loading of component presets. The concrete components below the database
// layer reach the rack only through these (virtual calls, so they link
// without the database library).

#include <string>

namespace VL::GP {
class XmlNode;
}

namespace VL::ORA::COMP {

class Component;
class ComponentAudioBase;
class ModulationSource;

// What the host-automation database of the rack offers a component's audio
// half (the real-time control database implements it): assigning and
// withdrawing host parameter slots, and rebuilding its value cache; and to
// the global effects section, its part of the numbering (384 and above) as
// a "host-automationdb" element of its own state, written under `parent`
// and read back from under it (a state without the element changes no
// number).
class HostAutomationRegistry {
 public:
  virtual void registerComponent(ComponentAudioBase& audio) = 0;
  virtual void unregisterComponent(ComponentAudioBase& audio) = 0;
  virtual void resetValueCache() = 0;
  virtual void writeGlobalPart(VL::GP::XmlNode& parent) const = 0;
  virtual void readGlobalPart(const VL::GP::XmlNode& parent) = 0;

 protected:
  ~HostAutomationRegistry() = default;
};

// What the modulation database of a component list offers (the list's
// owner implements it): the sources of the list's modulators and the links
// to the parameters they modulate.
class ModulationRegistry {
 public:
  virtual void addSource(ModulationSource& source) = 0;
  virtual void removeSource(ModulationSource& source) = 0;
  // Clears every link that targets a parameter of the audio half.
  virtual void clearTargetsOf(ComponentAudioBase& audio) = 0;
  // A component joined the list (its parameters may become targets).
  virtual void componentAttached(ComponentAudioBase& audio) = 0;
  // Every target the source feeds, here or in a nested list, loses its
  // modulation (offset 0). Any thread, the audio thread included: it reads
  // the connections the audio thread's pass reads, never the source's
  // slots (which edits change), and on the audio thread never blocks or
  // allocates.
  virtual void resetSourceModulation(ModulationSource& source) = 0;

 protected:
  ~ModulationRegistry() = default;
};

// What the rack header's input-channel selector asks of the rack (the rack
// implements it): the stereo-switchable components follow the rack's
// stereo input.
class StereoInputFollowers {
 public:
  virtual void updateStereoParameters() = 0;

 protected:
  ~StereoInputFollowers() = default;
};

// What the audio rack offers the bindings of convolution models (the audio
// rack implements it): the set of audio halves whose background step its
// "Audio Background Worker" runs, the wake-up of that worker, and what the
// worker's impulse loads need to know about the host.
class ConvolutionClientRegistry {
 public:
  // Editing thread. Adding twice keeps one entry; removing waits for a pass
  // that is running the client's step.
  virtual void addConvolutionClient(ComponentAudioBase& audio) = 0;
  virtual void removeConvolutionClient(ComponentAudioBase& audio) = 0;
  // Any thread, the audio thread included: never blocks or allocates.
  virtual void wakeWorker() noexcept = 0;
  // Whether audio blocks are arriving (the instrument's audio-running flag).
  virtual bool audioBlocksArriving() const noexcept = 0;
  // Whether the worker's gate lets background work run (a running
  // application that is not quitting); may throw.
  virtual bool backgroundWorkAllowed() const = 0;

 protected:
  ~ConvolutionClientRegistry() = default;
};

// The channel through which the rack document tells the user about a failed
// operation (the user-interface database implements it: its message
// listeners get the text and the title on the calling thread).
class UserMessageSink {
 public:
  virtual void postMessage(const std::string& text, const std::string& title) = 0;

 protected:
  ~UserMessageSink() = default;
};

// What a component that sets up another one asks of the rack (the rack
// implements it): loading a stored component preset into a component as
// one undoable step "Load Component Preset". False when the preset cannot
// be had (nothing changed then).
class ComponentPresetLoader {
 public:
  virtual bool loadComponentPreset(Component& component, const std::string& presetName,
                                   const std::string& bankName) = 0;

 protected:
  ~ComponentPresetLoader() = default;
};

}  // namespace VL::ORA::COMP
