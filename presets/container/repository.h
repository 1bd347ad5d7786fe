#pragma once

// The in-memory document of one sound container file (a rack preset or a
// component preset bank): the item tree under a repository root, saved to a
// stream or a file and loaded back, plus the queries the preset code needs
// (the first preset of a file, the module banks and modules of a bank file,
// found by name).
//
// Results are the codes of the item reader and writer (below 2 is success);
// this class adds 9 (the file cannot be opened, read whole or put in place).
// A repository and its tree are used by one thread at a time.

#include <cstdint>
#include <optional>
#include <string>

#include "presets/container/item_access.h"
#include "presets/container/item_format.h"

namespace VL::GP {
class Document;
class Stream;
}  // namespace VL::GP

namespace VL::SOUND {

// The first u32 of a module's payload: what follows it.
namespace PayloadKind {
constexpr uint32_t XmlChild = 1;         // an XML block; the preset is the root's first child element
constexpr uint32_t BinaryState = 2;      // u32 1, u32 n, n bytes of the component's binary state
constexpr uint32_t ComponentPreset = 4;  // an XML block whose root is "component-preset"
}  // namespace PayloadKind

class Repository : public ItemAccessor {
 public:
  // Files larger than this are parsed straight from the file; smaller ones
  // are read whole into memory with one read and parsed from there.
  static constexpr int64_t kWholeReadLimit = 0x10000000;

  Repository();
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;
  // Releases this repository's share of the root; the last share deletes
  // the tree.
  ~Repository() override;

  RepositoryRoot& root() { return *root_; }
  const RepositoryRoot& root() const { return *root_; }

  virtual uint32_t& save(uint32_t& result, VL::GP::Stream& stream, WriteContext& context);
  // Writes a temporary file beside the target, flushes it to the disk and
  // renames it over the target, so a failed save leaves the old file as it
  // was and no temporary file behind. 9 when the temporary file cannot be
  // created or put in place; a writer's failure code is passed on.
  virtual uint32_t& saveToFile(uint32_t& result, const std::u16string& path, WriteContext& context);
  uint32_t& save(uint32_t& result, VL::GP::Stream& stream);
  uint32_t& saveToFile(uint32_t& result, const std::u16string& path);

  // Replaces the root's children by the stored ones.
  virtual uint32_t& load(uint32_t& result, VL::GP::Stream& stream, ReadContext& context);
  // 9 when the file cannot be opened or read whole; the tree is then
  // unchanged.
  virtual uint32_t& load(uint32_t& result, const std::u16string& path, ReadContext& context);
  uint32_t& load(uint32_t& result, VL::GP::Stream& stream);
  virtual uint32_t& load(uint32_t& result, const std::u16string& path);

  // Reads content that a load deferred, for the item and its descendants
  // down to `depth` levels.
  bool loadDeferred(HItem item, VL::GP::Stream& stream, ReadContext& context, uint32_t depth);
  bool loadDeferred(HItem item, VL::GP::Stream& stream, const DeferredTable& table, uint32_t depth);
  bool loadDeferredFromFile(HItem item, const std::u16string& path, ReadContext& context, uint32_t depth);
  bool loadDeferredFromFile(HItem item, const std::u16string& path, const DeferredTable& table, uint32_t depth);

  // Whether the last file load read the file whole into memory (false: it
  // was parsed from the file, or could not be opened).
  bool lastLoadReadWhole() const { return lastLoadReadWhole_; }

  // --- Rack preset files: the first preset met breadth-first -------------
  HPreset firstPreset() const;
  std::optional<SoundInfoData> firstPresetSoundInfo() const;
  const ControllerAssignmentList* firstPresetControllerAssignments() const;
  // Stores the record into the first preset's sound information; true when
  // there is a preset.
  bool setFirstPresetSoundInfo(const SoundInfoData& data);

  // --- Component preset files: banks under the holder at position 1 -------
  HItem bankHolder() const;
  uint32_t moduleBankCount() const;
  uint32_t moduleCount() const;
  HModuleBank moduleBankAt(uint32_t index) const;
  std::string moduleBankNameAt(uint32_t index) const;
  HModuleBank findModuleBank(const std::string& bankName) const;
  HModuleBank findModuleBankBelow(HItem item, const std::string& bankName) const;
  // Appends a new bank of that name (no check for an existing one).
  HModuleBank createModuleBank(const std::string& bankName);
  bool findModuleIndex(const std::string& moduleName, const std::string& bankName, uint32_t& index) const;
  bool isModuleNameFree(const std::string& moduleName, const std::string& bankName) const;
  HModule findModuleByNames(const std::string& moduleName, const std::string& bankName) const;
  // Reads the module's payload into the document when it is XML (kinds 1
  // and 4); true when bank and module exist, whether or not it was.
  bool readModuleDocument(const std::string& moduleName, const std::string& bankName, VL::GP::Document& document) const;

 private:
  RepositoryRoot* root_ = nullptr;
  bool lastLoadReadWhole_ = false;
};

}  // namespace VL::SOUND
