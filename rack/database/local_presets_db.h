#pragma once

// The component presets of the rack document: the user's and the factory's
// preset files of every component type, kept open as repositories
// (component_repository.h), and the operations that load presets into
// components (as undo steps), save and delete them, answer the preset
// browser, capture a component's state as a component preset document and
// import the preset files of older versions ("lpd").
//
// Folders: the presets of one pack and one component type live in the type
// folder (typeFolderName of the type's display name) inside the pack root:
// the user content's "Component Presets" for the pack "user", the factory
// content's "Component Presets" for the factory packs. When that root does
// not exist, the setting "ComponentsPresetDatabase" may name one.
//
// Names become file names: a new bank's file is "<Type> <Bank>.vaqc" with
// both parts reduced by safeFileNamePart, so a bank name typed by the user
// or read from a file never leads outside the type folder.
//
// Undo: a load is the command LoadComponentPresetUndoCommand, which keeps a
// copy of the preset it loads (never a pointer into a repository: the
// repositories are reopened before every save and whenever a lookup
// misses).
//
// Threads: the user-interface thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rack/component/component.h"
#include "rack/component/undo.h"
#include "rack/database/component_repository.h"
#include "rack/database/database.h"
#include "rack/database/database_owner.h"

namespace VL::GP {
class Document;
class FileFilterGroup;
class Stream;
}  // namespace VL::GP
namespace VL::ORA::COMP {
class ComponentContainer;
}

namespace VL::ORA::DB {

// A component preset as it is captured, imported and stored.
struct ComponentPresetRecord {
  // 0 a component chunk, 1 a component preset document (an XML block).
  int32_t format = 0;
  std::string presetName;
  std::string bankName;
  std::vector<uint8_t> data;
  uint32_t typeId = 0;
};

// A preset found in a repository: the repository (valid while the
// repository table is not reloaded), the bank's name and a copy of the
// preset.
struct PresetModuleRef {
  VL::ORA::VLS::ComponentRepository* repository = nullptr;
  std::string bankName;
  VL::ORA::VLS::PresetModule module;
  explicit operator bool() const { return repository != nullptr; }
};

class LocalPresetsDB : public DatabaseOwner, public BlockingUndoSubscriber {
 public:
  using Repository = VL::ORA::VLS::ComponentRepository;
  // Bank name -> the repository that holds it (not owned here).
  using Banks = std::map<std::string, Repository*>;

  // The packs, in the order their folders are opened.
  static constexpr uint32_t kPackOrder[] = {VL::ORA::COMP::fourCharCode("user"), VL::ORA::COMP::fourCharCode("kel "),
                                            VL::ORA::COMP::fourCharCode("tosk"), VL::ORA::COMP::fourCharCode("zk76"),
                                            VL::ORA::COMP::fourCharCode("zk16"), VL::ORA::COMP::fourCharCode("zkla")};
  static constexpr const char* kFolderSetting = "ComponentsPresetDatabase";
  static constexpr const char* kNoUserBank = "Please select a user bank.";
  static constexpr const char* kFactoryBankRefused = "Saving in a factory bank is not possible!";
  // A bank file of the earlier XML format that could not be converted.
  static constexpr const char* kNotConverted =
      "The preset \"{}\" was not saved: the bank file {} could not be converted to the current format. Its "
      "presets can be loaded; the conversion is tried again at the next start.";
  // An older preset file larger than this is not one.
  static constexpr uint64_t kLegacyFileLimit = uint64_t(16) << 20;

  // Takes the file-type group "Component Presets" (null when the module
  // registered none: then the extensions "vaqc" and "lpd" are taken).
  LocalPresetsDB();
  ~LocalPresetsDB() override;

  Database* subscriberDatabase() const override { return database_; }

  // --- Folders and names ------------------------------------------------------------

  // The type folder's name: the display name reduced to 0-9, A-Z, a-z and,
  // after the first kept character, '-' and ' '; "Default" when nothing is
  // left.
  static std::string typeFolderName(const std::string& displayName);
  // A text as one file-name part: path separators, "..", control
  // characters and leading or trailing dots and spaces removed; "Default"
  // when nothing is left.
  static std::string safeFileNamePart(const std::string& text);
  // "<Type> <Bank>.vaqc".
  static std::string bankFileName(const std::string& typeName, const std::string& bankName);
  // The pack's root folder (see the file comment); empty when none exists.
  std::filesystem::path packRoot(uint32_t pack) const;
  // The type folder in the pack's root (the root as for a new folder when
  // none exists yet).
  std::filesystem::path typeFolder(uint32_t pack, uint32_t typeId) const;
  // The display name of the type (the registry's, else the process's name
  // index).
  std::string typeName(uint32_t typeId) const;

  // --- Repositories --------------------------------------------------------------------

  void ensureRepositories(uint32_t typeId);
  void dropRepositories(uint32_t typeId);
  // Closes every repository of every type, then empties the table.
  void closeRepositories();
  // Reopens the type's repositories from its folders: ".vaqc" files are
  // opened (the first file that holds a bank keeps it), other preset files
  // imported (importLegacyPreset). A file that does not open is skipped.
  // A ".vaqc" file of the earlier XML format is converted in the user's
  // folder (xml_bank_file.h); when that fails, and in factory folders, it
  // is read into memory and saves into its banks are refused (with one
  // message naming the file). A failed conversion is tried again at the
  // next start (the next LocalPresetsDB).
  void loadRepositories(uint32_t typeId);
  Repository* findRepository(uint32_t typeId, const std::string& bankName) const;
  const std::map<uint32_t, Banks>& repositories() const { return table_; }

  // --- Lookups --------------------------------------------------------------------------

  // Finds the preset; reopens the type's repositories once when it misses.
  PresetModuleRef findPresetModule(uint32_t typeId, const std::string& presetName, const std::string& bankName);
  bool listBankPresets(uint32_t typeId, const std::string& bankName, std::vector<std::string>& names) const;
  bool listAllPresets(uint32_t typeId, std::vector<std::string>& names) const;
  // The first bank name in name order; empty when none.
  std::string firstBankName(uint32_t typeId) const;
  int32_t presetCount(uint32_t typeId);
  std::pair<bool, int32_t> presetIndex(uint32_t typeId, const std::string& presetName, const std::string& bankName);
  // Moves the preset within its bank and saves the file.
  void setPresetIndex(uint32_t typeId, const std::string& presetName, const std::string& bankName, int32_t index);
  // '/' and '\' in the name are looked up as '_'; a bank that no
  // repository holds is created as a user bank first.
  bool presetExists(const VL::ORA::COMP::Component& component, const std::string& name, const std::string& bankName);

  // --- Loading ----------------------------------------------------------------------------

  // Undoable, as "Load Component Preset": false, and nothing recorded, when
  // the preset (or the bank) does not exist or the component cannot read
  // it (a damaged preset: the user is told, nothing changes).
  bool loadPreset(VL::ORA::COMP::Component& component, const std::string& presetName, const std::string& bankName);
  bool recordPresetLoad(VL::ORA::COMP::Component& component, const PresetModuleRef& location);
  // Whether the component can read the preset; a damaged one is reported
  // to the user (false). Reads the preset without changing the component.
  bool acceptsPreset(VL::ORA::COMP::Component& component, const PresetModuleRef& location);
  // Without undo (while a component is created).
  bool loadPresetDirect(VL::ORA::COMP::Component& component, const std::string& presetName,
                        const std::string& bankName);
  bool loadFirstPreset(VL::ORA::COMP::Component& component);
  // Reads the module into the component and sets its preset name, bank and
  // origin (the repository's pack). False when the data cannot be read.
  static bool loadModule(VL::ORA::COMP::Component& component, const VL::ORA::VLS::PresetModule& module,
                         const std::string& bankName, uint32_t pack);

  // --- Saving and deleting ------------------------------------------------------------------

  // Saves under the component's preset name into its bank (see the errors
  // above). A bank file that cannot be written (or made), or a file of the
  // bank's name that does not open, is reported by its path; the file and
  // the bank stay as they were.
  bool savePreset(VL::ORA::COMP::Component& component, bool allowFactory);
  // Saves under the component's preset name into its save bank; an
  // existing preset of that name is not overwritten.
  bool savePresetAs(VL::ORA::COMP::Component& component, const std::string& targetBank, bool allowFactory);
  // A new bank file of the type in the pack's type folder (made when
  // missing), entered into the table; null when the folder cannot be made.
  Repository* createUserBank(uint32_t typeId, const std::string& bankName, uint32_t pack);
  void deletePreset(const std::string& typeDisplayName, const std::string& presetName, const std::string& bankName);

  // --- Preset documents and older files ---------------------------------------------------------

  // Writes the component preset document ("component-preset" with
  // "component-id", "preset-name" and "bank-name" from the record, and the
  // component's preset content) into record.data as an XML block; format 1.
  static void captureComponentState(const VL::ORA::COMP::Component& component, ComponentPresetRecord& record);
  // Reads one older preset file into a record. False when the file cannot
  // be read, its version is unknown, or it holds no preset for the type
  // (the record then holds nothing useful).
  static bool readLegacyPreset(const std::filesystem::path& path, uint32_t typeId, ComponentPresetRecord& record);
  // Imports one older file into the repository of its bank among the files
  // of the same folder (made beside the file when missing), which is saved
  // only when the preset is new to it, and, for the user's files ('user'),
  // renames the file to "<name>.old_lpd" once the repository holds it on
  // disk. A file that cannot be read adds nothing and keeps its name. True
  // when a preset was added (or was there already).
  bool importLegacyPreset(uint32_t typeId, uint32_t bankKind, const std::filesystem::path& path);
  // An i32 that must be 2, then a length-prefixed chunk holding an XML
  // block; true when the document has a root element.
  static bool parsePresetXml(VL::GP::Stream& stream, VL::GP::Document& document);

  // Posts the text with the title "Error" to the rack document's message
  // listeners.
  void reportError(const std::string& text);

 private:
  Repository* adopt(std::unique_ptr<Repository> repository);
  Repository* openRepositoryFile(uint32_t typeId, const std::filesystem::path& path, uint32_t pack);
  Repository* openXmlBankFile(uint32_t typeId, const std::filesystem::path& path, uint32_t pack);
  void renameImported(uint32_t bankKind, const std::filesystem::path& path);
  // Reports a refused save into a bank held in memory only.
  void reportNotConverted(const Repository& repository, const std::string& presetName);
  bool storeRecord(uint32_t typeId, const std::string& bankName, const ComponentPresetRecord& record, uint32_t pack,
                   bool overwrite, bool allowFactory);
  // Saves a repository changed in memory; when the file cannot be written,
  // reports `message` (the preset's name and the file) and reads the type's
  // banks back from their files.
  bool saveOrRestore(Repository& repository, uint32_t typeId, const char* message, const std::string& presetName);

  std::map<uint32_t, Banks> table_;
  // Every open repository by type (a repository may hold several banks).
  std::map<uint32_t, std::vector<std::unique_ptr<Repository>>> open_;
  VL::GP::FileFilterGroup* componentPresetsGroup_ = nullptr;
  // XML bank files whose conversion failed in this run.
  std::set<std::filesystem::path> failedConversions_;
};

// Loads a component preset into a component as one undo step: undo brings
// back the component's values and preset name, keeps the bank of the
// loaded preset and sets the origin "undf".
class LoadComponentPresetUndoCommand : public VL::PM::UndoCommand {
 public:
  LoadComponentPresetUndoCommand(VL::ORA::COMP::Component& component, const PresetModuleRef& location);
  // Captures the component's state (format 1) with its preset name and the
  // loaded preset's bank.
  bool prepare() override;
  bool perform(bool forward, int mode) override;
  int memorySize() const override { return kDefaultMemorySize + int(savedState_.data.size() + preset_.data.size()); }

 protected:
  // Reads the loaded preset (forward) or the captured state back into the
  // component; false when the component refused it (and then nothing
  // changed).
  bool readPresetOrSavedState(bool forward);

 private:
  VL::ORA::COMP::Component* component_;
  VL::ORA::VLS::PresetModule preset_;
  std::string bank_;
  uint32_t pack_;
  ComponentPresetRecord savedState_;
  // The last forward read was refused.
  bool presetRefused_ = false;
};

// Loads a component preset into a container as one undo step, keeping the
// container's inner components across undo and redo: each perform hands
// the components the previous perform took out back to the container to
// reuse (position by position, where the types match), and keeps those
// now outside it. It owns the components outside the container; when the
// history drops it, their real-time control references go at once and
// they are queued for deferred deletion.
class LoadComponentContainerPresetUndoCommand : public LoadComponentPresetUndoCommand {
 public:
  LoadComponentContainerPresetUndoCommand(VL::ORA::COMP::ComponentContainer& container,
                                          const PresetModuleRef& location);
  ~LoadComponentContainerPresetUndoCommand() override;
  bool perform(bool forward, int mode) override;

 private:
  VL::ORA::COMP::ComponentContainer* container_;
  std::vector<VL::ORA::COMP::Component*> outside_;
};

}  // namespace VL::ORA::DB
