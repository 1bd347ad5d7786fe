#pragma once

// A component preset file: the presets of one component type, in one or
// more banks, as the local presets database keeps them open. Each bank holds
// its presets (modules) in the user's order; a module carries its name and
// its state record (format 0 a component chunk, 1 a component preset
// document).
//
// This is the least the component presets need of the sound container's
// repository: open (load), the banks and modules, add / replace / remove /
// reorder a module, and save. The file is an XML document of our own
// ("component-repository" with "bank" and "preset" elements, the data in
// Base64); the sound container's own file layout replaces it behind the
// same operations when the container lands.
//
// Files come from the user's disk: a file larger than kFileLimit, one that
// does not parse, or one written for another component type does not open
// and the repository then holds nothing. Saving writes a temporary file
// beside the file and renames it over the file, so a failed save leaves the
// old file as it was.
//
// Threads: the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace VL::ORA::VLS {

struct PresetModule {
  std::string name;
  // 0 a component chunk, 1 a component preset document.
  int32_t format = 0;
  std::vector<uint8_t> data;
};

struct PresetBank {
  std::string name;
  std::vector<PresetModule> modules;

  // The module of that name (the first one), or null.
  PresetModule* find(const std::string& name);
  const PresetModule* find(const std::string& name) const;
};

class ComponentRepository {
 public:
  static constexpr uint64_t kFileLimit = uint64_t(64) << 20;

  ComponentRepository(uint32_t typeId, std::filesystem::path path, uint32_t packCode);

  uint32_t typeId() const { return typeId_; }
  const std::filesystem::path& path() const { return path_; }
  // The pack the repository belongs to: the file's own when it names one,
  // else the one it was opened for.
  uint32_t packCode() const { return packCode_; }

  // Opens the file. False, with nothing held, when it is missing, too
  // large, does not parse or belongs to another component type.
  bool load();
  // Writes every bank to the file (the folder must exist). False when it
  // could not be written; the old file is then unchanged.
  bool save() const;
  // Drops what the repository holds.
  void close() { banks_.clear(); }

  const std::vector<PresetBank>& banks() const { return banks_; }
  PresetBank* findBank(const std::string& name);
  const PresetBank* findBank(const std::string& name) const;
  // The bank of that name, made (empty, at the end) when missing.
  PresetBank& addBank(const std::string& name);

  // A new module at the end of the bank (the bank is made when missing);
  // false, and nothing changed, when the bank already holds the name.
  bool addPreset(const std::string& bank, PresetModule module);
  // Replaces the module of that name, or adds it when there is none.
  void setPreset(const std::string& bank, PresetModule module);
  // False when the bank does not hold the name.
  bool removePreset(const std::string& bank, const std::string& name);
  // Moves the module to the position (counted from 0); false, and no move,
  // when there is no such module or the position is not below the bank's
  // count.
  bool movePreset(const std::string& bank, const std::string& name, size_t index);

 private:
  uint32_t typeId_;
  std::filesystem::path path_;
  uint32_t packCode_;
  std::vector<PresetBank> banks_;
};

}  // namespace VL::ORA::VLS
