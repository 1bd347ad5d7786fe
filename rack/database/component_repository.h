#pragma once

// A component preset bank file (".vaqc"): the presets of one component type
// in the sound container's format. The root holds the type chunk (key 0:
// the component type id, u32 little-endian) and the bank holder (key 1, a
// plain item) whose module banks hold the presets (modules) in the user's
// order. A module's payload starts with its kind (u32):
//   1  an XML block whose root's first child element is the preset (read
//      only: older files);
//   2  u32 1, u32 n and n bytes of a component chunk (presets converted from
//      the older formats);
//   4  an XML block whose root "component-preset" holds the preset (what a
//      component's save writes).
// Presets leave the repository as copies (PresetModule): format 0 is kind 2,
// 1 kind 4, 2 kind 1.
//
// A file written for another component type loads with result 5 and does
// not open. Saving writes a temporary file beside the file and renames it
// over the file, so a failed save leaves the old file as it was.
//
// Threads: the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "presets/container/repository.h"

namespace VL::ORA::COMP {
class Component;
}

namespace VL::ORA::VLS {

// A component preset copied out of (or into) a bank file.
struct PresetModule {
  std::string name;
  // 0 a component chunk (kind 2), 1 a component preset document (kind 4,
  // an XML block or plain XML text), 2 a document whose root's first child
  // element is the preset (kind 1).
  int32_t format = 0;
  std::vector<uint8_t> data;
};

class ComponentRepository : public VL::SOUND::Repository {
 public:
  // The load result of a file of another component type.
  static constexpr uint32_t kOtherType = 5;

  ComponentRepository(uint32_t typeId, std::filesystem::path path, uint32_t packCode);
  ~ComponentRepository() override;

  // The file's type id after a load, else the expected one.
  uint32_t typeId() const { return typeId_; }
  uint32_t expectedTypeId() const { return expectedTypeId_; }
  const std::filesystem::path& path() const { return path_; }
  uint32_t packCode() const { return packCode_; }

  using VL::SOUND::Repository::load;
  // The base load; then the type id from the type chunk (a file without one
  // keeps the expected id), and 5 when it is not the expected one.
  uint32_t& load(uint32_t& result, const std::u16string& path) override;
  // Opens the file: false, with nothing held, when it is missing, does not
  // parse or belongs to another component type.
  bool load();
  // Writes the file (the folder must exist). False when it could not be
  // written, or the repository is held in memory only; the old file is then
  // unchanged.
  bool save();
  // Drops the banks.
  void close();

  // Held in memory only (read from a file that is not written): saves are
  // refused.
  bool memoryOnly() const { return memoryOnly_; }
  void setMemoryOnly(bool on) { memoryOnly_ = on; }

  // --- Banks and modules in memory (nothing is saved) ---------------------
  std::vector<std::string> bankNames() const;
  bool hasBank(const std::string& bank) const;
  // The bank's preset names in order; empty when there is no such bank.
  std::vector<std::string> presetNames(const std::string& bank) const;
  bool hasPreset(const std::string& bank, const std::string& name) const;
  // A copy of the preset; false when bank or preset is missing or its
  // payload is not of a known kind.
  bool readPreset(const std::string& bank, const std::string& name, PresetModule& module) const;
  // The stored payload of the preset (kind first); false when bank or
  // preset is missing.
  bool presetPayload(const std::string& bank, const std::string& name, std::vector<uint8_t>& payload) const;
  // The bank of that name, made (empty, at the end) when missing.
  bool addBank(const std::string& bank);
  // A new module at the end of the bank (the bank is made when missing);
  // false, and nothing changed, when the bank already holds the name.
  bool addPreset(const std::string& bank, const PresetModule& module);
  // Replaces the payload of the module of that name, or adds the module.
  bool setPreset(const std::string& bank, const PresetModule& module);
  // False when the bank does not hold the name.
  bool removePreset(const std::string& bank, const std::string& name);
  // Moves the module to the position (counted from 0); false, and no move,
  // when there is no such module or the position is not below the bank's
  // count.
  bool movePreset(const std::string& bank, const std::string& name, size_t index);

  // --- Component presets (saved per operation) ----------------------------
  // A new kind-4 module from the component; false when the name is taken.
  // Saved for the pack 'user' or with forceSave (the save's success), else
  // true without writing.
  bool addComponentPreset(const VL::ORA::COMP::Component& component, const std::string& presetName,
                          const std::string& bankName, bool forceSave);
  // A new kind-2 module from a converted component chunk (format 0); saved
  // for the pack 'user'.
  bool addComponentPresetChunk(const PresetModule& chunk, const std::string& bankName);
  // Rewrites the module with kind 4 from the component and saves.
  bool replaceComponentPreset(const VL::ORA::COMP::Component& component, const std::string& presetName,
                              const std::string& bankName);
  // Reads the module into the component and gives it the preset's names and
  // this repository's pack. False, and the component unchanged, when bank
  // or module is missing or the payload cannot be read.
  bool applyComponentPreset(VL::ORA::COMP::Component& component, const std::string& presetName,
                            const std::string& bankName);
  bool removeComponentPreset(const std::string& presetName, const std::string& bankName);
  // Moves the module and saves (the save's result is not reported); a
  // position not below the count moves nothing.
  bool moveComponentPreset(const std::string& presetName, const std::string& bankName, uint32_t position);

  // Reads a preset copy into a component (its template name becomes the
  // preset's); false, and nothing changed, when it cannot be read.
  static bool readInto(VL::ORA::COMP::Component& component, const PresetModule& module);
  // Whether readInto would read it, found without changing the component.
  static bool accepts(VL::ORA::COMP::Component& component, const PresetModule& module);
  // The payload bytes of a preset copy (kind first); false when the copy
  // cannot be stored (an unknown format or an unreadable document).
  static bool payloadOf(const PresetModule& module, std::vector<uint8_t>& payload);
  // A preset copy from payload bytes; false on an unknown kind or a payload
  // that does not hold what its kind says.
  static bool moduleOf(const std::vector<uint8_t>& payload, PresetModule& module);

 private:
  VL::SOUND::HItem holder();
  VL::SOUND::HModule newModule(VL::SOUND::HModuleBank bank, const std::string& name);
  bool writePayload(VL::SOUND::HModule module, const std::vector<uint8_t>& payload);
  bool writeComponent(VL::SOUND::HModule module, const VL::ORA::COMP::Component& component);
  bool readPayload(VL::SOUND::HModule module, std::vector<uint8_t>& payload) const;

  uint32_t typeId_;
  uint32_t expectedTypeId_;
  std::filesystem::path path_;
  uint32_t packCode_;
  bool memoryOnly_ = false;
};

}  // namespace VL::ORA::VLS
