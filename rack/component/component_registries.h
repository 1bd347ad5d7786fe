#pragma once

// What a component's audio half asks of the rack document's registries, as
// interfaces the database layer implements: the host-automation database
// (host parameter slots), a component list's modulation database and the
// rack's loading of component presets.

#include <string>

namespace VL::ORA::COMP {

class Component;
class ComponentAudioBase;
class ModulationSource;

// What the host-automation database of the rack offers a component's audio
// half (the real-time control database implements it): assigning and
// withdrawing host parameter slots, and rebuilding its value cache.
class HostAutomationRegistry {
 public:
  virtual void registerComponent(ComponentAudioBase& audio) = 0;
  virtual void unregisterComponent(ComponentAudioBase& audio) = 0;
  virtual void resetValueCache() = 0;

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
