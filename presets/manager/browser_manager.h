#pragma once

// The preset manager of one instrument: its view of the process-wide
// attribute database. It runs the browser's queries and turns their hits into
// sorted result lists, tags, untags and orders presets, keeps the tag
// definitions (the tag tree), sets item properties, and keeps the lists of
// subscribers that hear of every change. Also the browser's action log and
// the process-wide list of available components.
//
// Changes reach the database file only at a commit; the operations take
// explicit flags to commit, to notify and to write tags back into the preset
// files. Every database call is atomic under the database's lock, an
// operation made of several calls is not. The manager is used from the UI
// thread and from the browser's worker thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_query.h"
#include "presets/manager/legacy_library.h"
#include "presets/manager/preset_attribute_keys.h"
#include "presets/manager/rack_repository.h"
#include "presets/manager/sound_info.h"
#include "rack/database/database_owner.h"

namespace VL::ORA::COMP {
class ComponentDescriptor;
}
namespace VL::ORA::AUDIO {
class AmporaInstrument;
}
namespace VL::SOUND {
struct SoundInfoData;
}
namespace VL::GP {
class IStorage;
class MemoryStream;
class Stream;
}  // namespace VL::GP

namespace VL::PM::MGR {

// A list of subscribers of one signature: a map from the subscriber's key
// (its address) to a callable, in key order. The list's mutex is held while
// the callables run, so a callable must not subscribe to, unsubscribe from or
// raise the list that calls it (that would deadlock). Raising with an empty
// callable in the list throws std::bad_function_call.
template <class... Args>
class SubscriberList {
 public:
  using Callable = std::function<void(Args...)>;

  // Keeps an existing entry of the same key.
  void subscribe(Callable callable, const void* key) {
    std::lock_guard<std::mutex> lock(mutex_);
    callables_.emplace(key, std::move(callable));
  }
  void unsubscribe(const void* key) {
    std::lock_guard<std::mutex> lock(mutex_);
    callables_.erase(key);
  }
  // Calls every callable in key order on this thread, each with a copy of
  // the arguments.
  void raise(const Args&... args) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : callables_) entry.second(args...);
  }
  std::size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return callables_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<const void*, Callable> callables_;
};

enum BrowserSortMode : int32_t { ItemOrder = 0, NameAscending = 1, NameDescending = 2, Custom = 3, Curated = 4 };

struct PresetResultEntry {
  std::string name;
  // The item's "__PACK_ID" is 'user'.
  bool user = false;
  int32_t item = -1;
  // -1: none.
  int32_t order = -1;
};

struct PresetResultList {
  // For tag queries the tag path's text with its scheme.
  std::string name;
  std::vector<PresetResultEntry> entries;
};

// The callback with which the manager runs queries.
class AQ4BrowserManagerDatabaseResults : public VL::DB::Query::SimpleCallback {
 public:
  std::string name;
};

// The browser's log of what it did: actions, each with a type, a text and
// child actions.
class AQ4BrowserLogAction;
class AQ4BrowserLog {
 public:
  AQ4BrowserLog();
  AQ4BrowserLog(const AQ4BrowserLog&) = delete;
  AQ4BrowserLog& operator=(const AQ4BrowserLog&) = delete;
  virtual ~AQ4BrowserLog();

  // A new action (type 0, empty text) appended for the caller to fill.
  AQ4BrowserLogAction& appendAction();
  void clear();
  // The actions of the type, here and in the children of actions of any
  // other type; the visitor (may be empty) sees each. The children of a
  // matching action are not searched.
  std::size_t countLogActions(int32_t type, const std::function<void(AQ4BrowserLogAction&)>& visitor);
  const std::deque<std::unique_ptr<AQ4BrowserLogAction>>& actions() const { return actions_; }

 private:
  std::deque<std::unique_ptr<AQ4BrowserLogAction>> actions_;
};

class AQ4BrowserLogAction : public AQ4BrowserLog {
 public:
  int32_t type = 0;
  std::string text;
};

// An opaque binary chunk as the rack database and the repositories keep it.
class Chunk {
 public:
  virtual ~Chunk();

  // u32 1, the byte count as u32, the bytes. False when the stream took
  // less, or the chunk has 4 GiB or more.
  bool writeChunkToStream(VL::GP::Stream& stream) const;
  // An ignored u32, a u32 length, then that many bytes, replacing the
  // contents. False (the contents empty) when the stream ends first.
  bool readChunkFromStream(VL::GP::Stream& stream);
  // Reads `length` bytes from the start of the storage (its whole size for
  // -1). False (the contents empty) when the storage has fewer.
  bool loadChunkFromStorage(VL::GP::IStorage& storage, int64_t length);
  // Lets the stream read the bytes in place, without copying; nothing for
  // an empty chunk. The stream must not outlive a change of the chunk.
  void attachChunkToMemoryStream(VL::GP::MemoryStream& stream) const;

  std::vector<uint8_t> bytes;
};

class AQ4BrowserManager;

// What the manager asks of the instrument it serves: the state transfer of
// rack presets, the edit buffer's sound info and the loaded preset's
// controller assignments. The instrument implements it.
class PresetInstrument : public VL::ORA::VLS::InstrumentStateAccess {
 public:
  ~PresetInstrument() override;
  // Replaces the edit buffer's sound info as one undo step "Set Sound Info".
  virtual void setEditBufferSoundInfo(const VL::PM::PRS::AQSoundInfo& info) = 0;
  // A preset was applied: its rack repository (null for a preset that came
  // without one) hands its first preset's controller assignments on.
  virtual void applySoundObject(const VL::ORA::VLS::RackRepository* repository) = 0;
  // Applies a version-3 library preset's rack data; false, with nothing
  // applied, when the data does not read (or the instrument takes none).
  virtual bool applyLegacyPreset(const Preset& preset);
};

// Why a preset did not load.
enum PresetLoadErrorKind : int32_t { FileMissing = 0, FileCorrupted = 1, NotApplicable = 2, ReadFailed = 3 };

struct PresetLoadResult {
  // False: the preset was applied.
  bool failed = false;
  int32_t kind = FileMissing;
  // The file tried; empty when no file was involved.
  std::u16string path;

  static PresetLoadResult error(int32_t kind, std::u16string path) { return {true, kind, std::move(path)}; }
};

// The entry a preset file was registered under (-1: none) and whether the
// database changed.
struct PresetEntryResult {
  int32_t item = -1;
  bool changed = false;
};

// Progress of a scan: phase 0 while rack preset files are registered, 1
// while component presets are; the fraction of the phase done.
struct ScanProgress {
  int32_t phase = 0;
  float fraction = 0.0f;
};
using ScanProgressCallable = std::function<void(const ScanProgress&)>;

// The rack's component-preset store as the scans and the purge see it (the
// instrument binds the rack database's local presets).
class ComponentPresetStore {
 public:
  virtual ~ComponentPresetStore();
  // The bank names of the type's repositories (opened when needed).
  virtual std::vector<std::string> bankNames(uint32_t typeId) = 0;
  virtual std::vector<std::string> presetNames(uint32_t typeId, const std::string& bank) = 0;
  // The pack id of the repository that holds the preset; none when no
  // repository does.
  virtual std::optional<uint32_t> findPreset(uint32_t typeId, const std::string& name, const std::string& bank) = 0;
};

// The browser controller's side of the manager: the manager creates and
// owns it, hands itself to it, has it follow the rack database the manager
// belongs to, and has it stop its work when the instrument goes. The
// controller itself lives in the editor core, which installs the factory.
class BrowserControllerLink {
 public:
  virtual ~BrowserControllerLink();
  // Told first by attachInstrument.
  virtual void attachManager(AQ4BrowserManager& manager) = 0;
  // The manager's rack database was set (may be null).
  virtual void subscribeToDatabase(VL::ORA::DB::Database* database) = 0;
  // Stops the worker, drops queued commands and unsubscribes.
  virtual void shutdown() = 0;
};
// Makes the controller of a new manager; without one a manager has none.
using BrowserControllerFactory = std::function<std::unique_ptr<BrowserControllerLink>(AQ4BrowserManager&)>;
void setBrowserControllerFactory(BrowserControllerFactory factory);

// Tag removal scopes.
enum TagRemovalScope : int32_t {
  WithDescendantsAndAncestors = 0,
  WithAncestors = 1,
  WithDescendants = 2,
  PathOnly = 3
};

class AQ4BrowserManager : public VL::ORA::DB::DatabaseOwner {
 public:
  // The preset name the browser shows for an item; false when unknown.
  using PresetNameProvider = std::function<bool(int32_t item, std::string& name)>;

  AQ4BrowserManager(std::string userRackPresetsFolder, std::string userComponentPresetsFolder);
  AQ4BrowserManager(const AQ4BrowserManager&) = delete;
  AQ4BrowserManager& operator=(const AQ4BrowserManager&) = delete;
  virtual ~AQ4BrowserManager();

  const std::string& userRackPresetsFolder() const { return userRackPresetsFolder_; }
  const std::string& userComponentPresetsFolder() const { return userComponentPresetsFolder_; }

  // The instrument this manager serves (not owned): its browser controller
  // is told of the manager first.
  void attachInstrument(VL::ORA::AUDIO::AmporaInstrument* instrument);
  VL::ORA::AUDIO::AmporaInstrument* instrument() const { return instrument_; }
  // The instrument's preset side (not owned; null: presets load nowhere).
  void setPresetInstrument(PresetInstrument* target) { presetInstrument_ = target; }
  PresetInstrument* presetInstrument() const { return presetInstrument_; }
  // The rack database was set: the version-3 library's presets are read,
  // then the browser controller follows the database.
  void databaseChanged() override;
  // Called while the instrument goes: the browser controller stops its work,
  // then the attribute database is committed.
  void shutdownBrowser();
  BrowserControllerLink* browserController() const { return browserController_.get(); }

  // Binding of the browser. Without a name provider names come from the
  // item's "Name".
  void setPresetNameProvider(PresetNameProvider provider);
  // The component-preset files of a component type that may hold its
  // banks (the rack's component-preset store binds it); without one a
  // component preset's order is not written back.
  using ComponentPresetFiles = std::function<std::vector<std::filesystem::path>(uint32_t typeId)>;
  void setComponentPresetFiles(ComponentPresetFiles files);
  const ComponentPresetFiles& componentPresetFiles() const { return componentPresetFiles_; }

  // --- Component favourites of the rack database ---
  // Insert or erase the type id text, then notify databaseListeners; a
  // manager without a rack database only notifies.
  void addComponentFavorite(const std::string& idText);
  void removeComponentFavorite(const std::string& idText);

  // --- Query results ---
  uint32_t collectQueryResults(const VL::DB::QueryTerm& term, PresetResultList& list, int32_t sortMode);
  uint32_t queryTagPathItems(const TagPath& path, PresetResultList& list, int32_t sortMode);
  void runBrowserQuery(PresetResultList& list, VL::DB::QueryTerm term, const std::string& name, int32_t sortMode);
  void fillEntryNames(PresetResultList& list);
  // Factory entries with an order number first, by number; then the rest by
  // upper-cased name; then numbers 0..n-1.
  static void sortCurated(PresetResultList& list);
  bool orderedItemsOfTag(const std::string& tagText, PresetResultList& list);
  static int32_t entryOrderNumber(const PresetResultList& list, int32_t item);
  static void reserveEntries(PresetResultList& list, std::size_t n);
  static void appendEntry(PresetResultList& list, int32_t item);
  static void clearResultList(PresetResultList& list);

  // --- Item properties ---
  void setItemProperty(int32_t item, int32_t keyId, const VL::DB::PropertyValue& value, bool commit, bool notify);
  void setItemStringList(int32_t item, int32_t keyId, const std::set<std::string>& strings, bool commit, bool notify);
  void setPresetRating(int32_t item, int32_t rating, bool commit);
  void setModificationDate(int32_t item, const std::string& text);
  static bool getItemIntProperty(int32_t item, int32_t keyId, int32_t& value);
  static bool getItemStringProperty(int32_t item, int32_t keyId, std::string& value);
  static bool getItemStringListProperty(int32_t item, int32_t keyId, std::vector<std::string>& value);
  static int32_t itemKind(int32_t item);
  static bool isComponentPresetItem(int32_t item);
  static bool isLegacyRackPresetUrl(int32_t item);
  static bool isNonUserPackPreset(int32_t item);
  // Not a version-3 preset, not a component preset, not factory content.
  static bool mayRewritePresetFile(int32_t item);
  static void dumpItem(int32_t item);

  // --- Tags and orders ---
  static VL::DB::QueryTerm tagPathQuery(const TagPath& path, bool narrowByItemType);
  void addTag(int32_t item, const TagPath& path, bool commit, bool notify, bool writeBack, int32_t orderNumber = -1);
  void addTagBatch(std::map<std::string, std::vector<int32_t>>& batch, bool commit, bool notify, bool writeBack);
  bool removeTag(int32_t item, const TagPath& path, int32_t scope, bool commit, bool notify, bool writeBack);
  void removeTagBatch(std::map<std::string, std::vector<int32_t>>& batch, int32_t scope, bool commit, bool notify);
  void setPresetOrder(const PresetResultList& list, bool raise);
  static int32_t orderNumberOfItem(int32_t item, const std::string& tagText);
  static bool isOrderNumberUsed(const TagPath& path, int32_t orderNumber);
  static int32_t importOrderNumber(int32_t item, const TagPath& path, const std::map<std::string, int32_t>* table);
  static bool removeNonUserSpaceTags(int32_t item);
  static const TagPath& curatedTagPath();
  // The next order number under a tag: one above the largest in use, 0 when
  // none is (a value that is no integer counts as 0).
  static int32_t nextOrderNumber(const std::string& tagText);
  // Rewrites the item's preset file with the database's metadata: a rack
  // preset file gets the item's orderings and sound info (and, saved, the
  // item's "URL" goes to presetFileWrittenCallbacks); a legacy file gets
  // them in its own format. False when nothing was written.
  bool writeTagsToPresetFile(int32_t item);
  // Copies name, comment, author and vendor into the repository's first
  // preset's sound record and, with writeCategoriesToSoundInfo, rebuilds its
  // categories from the sound info's tags; nothing without a preset.
  void writeSoundInfoRecord(VL::ORA::VLS::RackRepository& repository, const VL::PM::PRS::AQSoundInfo& info) const;
  // Moves a component preset to its order number inside its bank, in the
  // component-preset file that holds the bank. False when nothing moved.
  bool writeComponentPresetOrder(int32_t item);

  // --- Files of items ---
  // "__PRESET_PATH" joined with "Name", the extension replaced by "vaqr"
  // (everything from the last '.' of the file name on goes). Empty without
  // a folder or a name, and when the name would leave the folder (it holds
  // a '/' or '\\', or is "." or "..").
  static std::filesystem::path presetFilePathOfItem(int32_t item);
  // The item's order numbers: tag-path text -> number (0 when the stored
  // value is no integer).
  static std::map<std::string, int32_t> presetOrderingOfItem(int32_t item);
  // Overwrites the record with what the item has: its bank (else the
  // default bank), comment, author, vendor, name, and its tags as
  // attributes with their user-set markers. Always true.
  static bool readSoundInfoFromDatabase(VL::PM::PRS::AQSoundInfo& info, int32_t item);

  // Sets the record's user-set attributes from tag paths: each path's
  // deepest level name with the path's text as its marker; with clearFirst
  // every attribute goes first.
  static void setSoundInfoTags(VL::PM::PRS::AQSoundInfo& info, const std::vector<TagPath>& paths, bool clearFirst);

  // --- Loading and saving rack presets ---
  // Loads a rack preset file (a rack repository, else a legacy sound file)
  // into the instrument: its state, then its sound info as the undo step
  // "Set Sound Info", then presetLoadedCallbacks hear its name, then its
  // controller assignments are handed on. On failure nothing is applied and
  // nobody is notified.
  PresetLoadResult loadRackPresetFile(const std::u16string& path);
  // Loads the preset of a database item: its file, or the version-3
  // library's record of its URL.
  PresetLoadResult loadPresetItem(int32_t item);
  // Saves the instrument's state and the item's metadata into the item's
  // file; the item, or -1 when it is -1 or the file was not written.
  int32_t saveRackOverPreset(int32_t item);
  // The two halves of a save; false when the file was not written (it is
  // then as it was).
  bool writeRackStateToPresetFile(int32_t item, const VL::GP::Document& state);
  bool writeSoundInfoToPresetFile(int32_t item, const VL::PM::PRS::AQSoundInfo& info, bool updateDatabase);
  // Where a new rack preset of that name is stored: always in the user
  // rack-preset folder, the name made a valid file name.
  std::filesystem::path newRackPresetFilePath(const std::string& name) const;
  // Whether a rack preset entry has that name (letter case ignored, as for
  // URLs).
  static bool rackPresetNameExists(const std::string& name);

  // --- Registering presets in the database ---
  // Registers a rack preset file (a rack repository, else a legacy sound
  // file) under its URL; the file's stem must equal its inner name. With
  // updateExisting a known entry is refreshed.
  PresetEntryResult addPresetFileToDatabase(const std::filesystem::path& path, uint32_t packId,
                                            bool importFileAttributes, bool commit, bool updateExisting, bool notify,
                                            bool useFileOrdering);
  // Writes the record's name, author, vendor, comment, bank and components
  // into the entry where they differ; true when anything was written.
  static bool writeSoundInfoToDatabase(int32_t item, const VL::PM::PRS::AQSoundInfo& info);
  // The record's attributes become tags of the entry: plain ones under
  // "RP://" / "PEMROSE2", user-set ones by their markers' tag paths
  // (translated by the legacy mapping for records of older files); sound-
  // type words are not tagged. Order numbers come from the ordering when
  // given. True when a tag was added.
  bool importSoundInfoAttributesAsTags(int32_t item, const VL::PM::PRS::AQSoundInfo& info,
                                       const std::map<std::string, int32_t>* ordering = nullptr,
                                       bool translateLegacyPaths = true);
  // Registers every rack preset file below the folder (links to folders
  // are not followed, unreadable sub-folders skipped), one commit at the
  // end; the progress callable hears each file. False when nothing changed
  // or a stop was requested during the walk.
  bool scanPresetFolder(const std::filesystem::path& folder, uint32_t packId, ScanProgressCallable progress);
  // Registers every component preset of the rack's component-preset store;
  // true when an entry was added.
  bool scanComponentPresets(bool commit, const std::string& defaultBankName, ScanProgressCallable progress);
  bool addComponentPresetToDatabase(const VL::ORA::COMP::ComponentDescriptor& descriptor, const std::string& name,
                                    const std::string& bank, bool commit, bool notify);
  // Removes every entry that has a "URL" (no commit).
  void removeAllPresetEntries();
  // Removes the rack tag definitions no rack preset uses; the tag-tree
  // callbacks hear the smallest depth removed (3 when none was).
  void removeUnusedTags(bool commit, bool notify);
  // The browser controller's stop request, read during folder walks and
  // component scans.
  void requestStop(bool stop) { stopRequested_.store(stop); }
  bool stopRequested() const { return stopRequested_.load(); }
  // The component-preset store the scans and the purge read (not owned;
  // null: none).
  void setComponentPresetStore(ComponentPresetStore* store) { componentPresetStore_ = store; }
  ComponentPresetStore* componentPresetStore() const { return componentPresetStore_; }
  static std::vector<int32_t> itemsOfType(const char* scheme);

  // --- Importing, renaming and removing ---
  // Copies the file into the user rack-preset folder under a name no file
  // has (its inner name set to match) and registers it; kind 1 (dropped on
  // the rack) always tags it "Import", kind 2 (import dialog) only when it
  // brings no tags. The entry, or -1.
  int32_t importPreset(const std::filesystem::path& source, bool commit, bool notify, int32_t kind);
  // The inner name of a rack preset or legacy file; false when the file is
  // neither or was not written.
  static bool setPresetNameInFile(const std::filesystem::path& path, const std::string& name);
  // Renames file, inner name and entry (the name made a valid file name);
  // -1 with file and entry unchanged on any failure, also when another
  // preset has the name in any letter case.
  int32_t renamePreset(int32_t item, const std::string& newName, bool notify);
  static void copyItemProperties(int32_t source, int32_t target, bool commit);
  // Logs "Remove Preset: " and the name, then removes the entry.
  void removePreset(int32_t item, AQ4BrowserLog& log, bool commit, bool notify);
  // Removes the entry (never a file).
  void removePresetEntry(int32_t item, bool commit, bool notify);
  // Removes the entries whose files or component presets are gone (no
  // commit); true when any went.
  bool removeMissingPresets(AQ4BrowserLog& log);
  // The path in the path's folder named stem + extension, else stem with
  // the next free number; empty for an empty stem or a folder.
  static std::filesystem::path uniquePresetPath(const std::filesystem::path& path, const std::string& stem,
                                                const std::string& extension);
  static bool isValidFileNameChar(char c);
  // Each of < > : " / \ | . ? * becomes '_'.
  static std::string sanitizePresetFileName(const std::string& name);
  static bool isValidPresetFileName(const std::string& name);

  // --- Tag definitions ---
  bool defineTagPath(const TagPath& path, bool saveDefinitions, bool notify, bool allLevels);
  void saveTagDefinitions();
  static void collectChildTagPaths(const TagPath& path, std::deque<TagPath>& out, bool recursive);
  static bool isTagPathDefined(const TagPath& path);
  static bool defineRootTag(const std::string& l1, int32_t kind, bool save);
  static bool defineFirstLevelTag(const std::string& l1, const std::string& l2, int32_t kind, bool save);
  static bool defineSecondLevelTag(const std::string& l1, const std::string& l2, const std::string& l3, int32_t kind,
                                   bool save);
  static bool isRootTagDefined(const std::string& l1, int32_t kind);
  static bool isFirstLevelTagDefined(const std::string& l1, const std::string& l2, int32_t kind);
  static bool isSecondLevelTagDefined(const std::string& l1, const std::string& l2, const std::string& l3,
                                      int32_t kind);
  static void undefineRootTag(const std::string& l1, int32_t kind, bool save);
  static void undefineFirstLevelTag(const std::string& l1, const std::string& l2, int32_t kind, bool save);
  static void undefineSecondLevelTag(const std::string& l1, const std::string& l2, const std::string& l3, int32_t kind,
                                     bool save);
  static void definedRootTagTexts(std::vector<std::string>& list, int32_t kind, bool append);
  static void definedFirstLevelTagTexts(std::vector<std::string>& list, int32_t kind, bool append);
  static void definedSecondLevelTagTexts(std::vector<std::string>& list, int32_t kind, bool append);
  static bool rootTagNames(std::vector<std::string>& list, int32_t kind);
  static bool childTagNames(const std::string& l1, std::vector<std::string>& list, int32_t kind);
  static bool grandchildTagNames(const std::string& l1, const std::string& l2, std::vector<std::string>& list,
                                 int32_t kind);
  static bool addTagAttribute(int32_t item, const std::string& text, int32_t kind, bool commit);
  void deleteTag(const TagPath& path, bool withChildren, bool untagPresets, bool commit, bool notify);
  static void entryTagNamesAtLevel2(int32_t item, std::vector<std::string>& list);
  static void entryTagNamesAtLevel3(int32_t item, std::vector<std::string>& list);

  // --- Status and notification ---
  static std::string databaseMessage();
  static bool hasDatabaseMessage();
  void notifyDatabaseListeners() { databaseListeners.raise(); }

  SubscriberList<> databaseListeners;
  SubscriberList<std::string> databaseMessageCallbacks;
  SubscriberList<std::string> presetLoadedCallbacks;
  SubscriberList<uint32_t> tagTreeCallbacks;
  SubscriberList<std::string> orderingCallbacks;
  SubscriberList<std::string> presetFileWrittenCallbacks;
  SubscriberList<int32_t, float> importProgressCallbacks;
  SubscriberList<std::vector<std::string>> errorListCallbacks;

  // The version-3 library in memory (legacyPresets, legacyBanks).
  LegacyLibrary legacyLibrary;

  bool writeTagsToFilesOnAdd = false;
  bool writeCategoriesToSoundInfo = false;
  bool saveAsFactoryContent = false;

 private:
  // Rebuilds the record's categories and free attributes from the tag
  // paths of the sound info's user-set markers.
  static void writeCategories(const VL::PM::PRS::AQSoundInfo& info, VL::SOUND::SoundInfoData& record);
  void addTagAttributes(int32_t item, const TagPath& path);
  bool addImportedTag(int32_t item, const TagPath& path, const std::map<std::string, int32_t>* ordering);
  bool removeTagPathOnly(int32_t item, const TagPath& path);

  std::string userRackPresetsFolder_;
  std::string userComponentPresetsFolder_;
  VL::ORA::AUDIO::AmporaInstrument* instrument_ = nullptr;
  PresetInstrument* presetInstrument_ = nullptr;
  ComponentPresetStore* componentPresetStore_ = nullptr;
  std::atomic<bool> stopRequested_{false};
  PresetNameProvider nameProvider_;
  ComponentPresetFiles componentPresetFiles_;
  std::unique_ptr<BrowserControllerLink> browserController_;
};

// Moves the module of that name to the position inside the bank of that
// name in a component-preset file and saves it. False when the file does
// not load, holds no such bank or module, or the position is not below the
// bank's module count.
bool moveComponentPresetInFile(const std::filesystem::path& path, const std::string& presetName,
                               const std::string& bankName, uint32_t position);

// Available components: filled once at application start, in registration
// order, and only read afterwards (not locked).
bool registerAvailableComponent(const VL::ORA::COMP::ComponentDescriptor* descriptor);
const std::vector<const VL::ORA::COMP::ComponentDescriptor*>& availableComponentList();
const VL::ORA::COMP::ComponentDescriptor* findAvailableComponent(uint32_t typeId);
bool isComponentAvailable(uint32_t typeId);
// Empties the list (for the application's end and for tests).
void clearAvailableComponents();

}  // namespace VL::PM::MGR
