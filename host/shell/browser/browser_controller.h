#pragma once

// The rack-preset browser controller of one instrument. It keeps the result
// lists of the browser's rack-preset queries, the active preset, the tag
// selection, and runs slow preset-library work (rescans, folder scans,
// imports, work other parts post) on its worker thread
// "AQ4BrowserControllerThread". Results reach the user-interface thread
// through a queue of callables that the instrument's idle tick drains (at
// most 100 a tick), editor or not.
//
// The instrument creates it when it activates (the preset manager sits
// below the shell and cannot own it), starts its worker then and stops it
// when it deactivates; the editor and the browser's view models call it
// while they live, and the instrument's program list follows it
// (ProgramBrowser).
//
// Locks, in this order: workerMutex, resultMutex, the undo buffer's lock,
// the rack locks, the attribute database's mutex. The host's program entries
// never wait: they read a snapshot of the active position and the listed
// names that is published whenever either changes, or try the result lock
// and give up.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/shell/ampora_instrument.h"
#include "host/shell/app/usage_providers.h"
#include "host/shell/browser/browser_user_state.h"
#include "presets/manager/browser_manager.h"
#include "rack/database/controller_assignments.h"
#include "rack/database/database.h"

namespace VL::ORA::GUI {

using VL::PM::MGR::TagPath;
using ResultEntry = VL::PM::MGR::PresetResultEntry;
using ResultList = VL::PM::MGR::PresetResultList;
// Empty (failed false) when the preset loaded or nothing was loaded.
using LoadResult = VL::PM::MGR::PresetLoadResult;

// Subscribers keyed by their address, called in key order under a recursive
// mutex (a callback may connect or notify again on the same thread).
template <class... Args>
class ListenerList {
 public:
  using Callback = std::function<void(Args...)>;
  void connect(const void* owner, Callback callback) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    callbacks_.emplace(owner, std::move(callback));
  }
  void disconnect(const void* owner) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    callbacks_.erase(owner);
  }
  void clear() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    callbacks_.clear();
  }
  void notify(const Args&... args) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& entry : callbacks_) entry.second(args...);
  }

 private:
  std::recursive_mutex mutex_;
  std::multimap<const void*, Callback> callbacks_;
};

// The result of a rack save-as (the rack header's enumeration).
enum SavePresetError : int32_t { NoError = 0, PresetExists = 1, NameInvalid = 2, NameEmpty = 3, UnknownError = 4 };

// One finding of the macro check: kind 0 the macro is assigned to a global
// parameter, 1 the macro and its single assigned parameter disagree; the
// macro's zero-based index.
struct MacroAssignmentError {
  int32_t kind = 0;
  int32_t index = 0;
};

// What the macro check reads of one macro control.
struct MacroControlState {
  bool assignedToGlobal = false;
  // A problem the control reports of its own.
  bool hasProblem = false;
  float value = 0.0f;
  struct Assignment {
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
    bool targetExists = true;
    float targetValue = 0.0f;
  };
  std::vector<Assignment> assignments;
};

// The rack's macro controls as the checks read them; without one (or while
// the macro controls carry no assignments) the checks find nothing.
class MacroAssignmentReader {
 public:
  virtual ~MacroAssignmentReader() = default;
  virtual std::vector<MacroControlState> macroControls() const = 0;
};

// The save's check (kinds 0 and 1, in macro order).
std::vector<MacroAssignmentError> checkMacroAssignments(const std::vector<MacroControlState>& controls);
// "Macro #n is assigned to a Global Parameter" / "Macro #n and assigned
// parameter do not match", joined with "\n".
std::string formatMacroErrors(const std::vector<MacroAssignmentError>& errors);

// The status line of an import: the state's text and the fraction in steps
// of 0.005; update answers whether the progress changed.
struct ImportStatus {
  std::string text;
  float progress = 0.0f;
  bool update(int32_t state, float fraction);
};

class AQ4BrowserController : public VL::ORA::DB::BlockingUndoSubscriber,
                             public VL::ORA::AUDIO::ProgramBrowser,
                             public VL::ORA::APP::RackPresetOrigin,
                             public VL::ORA::DB::ControllerBrowser {
 public:
  static constexpr const char* kThreadName = "AQ4BrowserControllerThread";
  static constexpr std::size_t kUiCallablesPerTick = 100;

  struct Command {
    const void* owner = nullptr;
    std::function<void()> work;
    std::function<void()> completion;
  };
  struct UiCallable {
    const void* owner = nullptr;
    std::function<void()> callable;
  };
  // The loading of a database item into the instrument (tests and
  // benchmarks stub it).
  using PresetLoader = std::function<LoadResult(int32_t presetId)>;

  AQ4BrowserController();
  ~AQ4BrowserController() override;
  AQ4BrowserController(const AQ4BrowserController&) = delete;
  AQ4BrowserController& operator=(const AQ4BrowserController&) = delete;

  void setManager(VL::PM::MGR::AQ4BrowserManager* manager);
  VL::PM::MGR::AQ4BrowserManager* manager() const { return manager_; }
  void setPresetLoader(PresetLoader loader) { loader_ = std::move(loader); }
  void setMacroAssignmentReader(const MacroAssignmentReader* reader) { macroReader_ = reader; }

  // --- Worker and queues ---
  void startWorker();
  // Returns at once when a stop was already requested.
  void stopWorker();
  bool workerRunning() const;
  // The instrument goes: the worker stops, the listeners are cleared.
  void shutdown();
  void postCommand(std::function<void()> work, std::function<void()> completion, const void* owner);
  void postToUiThread(std::function<void()> callable, const void* owner);
  void cancelPendingWork(const void* owner);
  // Id 2 (the timer tick) drains the UI queue; other ids answer false.
  bool handleEvent(int32_t id, void* data);
  void drainUiQueue();
  void setRescanFinishedCallback(std::function<void()> callback);
  std::size_t pendingCommands() const;
  std::size_t pendingUiCallables() const;
  bool stopRequested() const { return stopRequested_.load(); }

  ListenerList<int32_t> activePresetListeners;

  // --- Lookups ---
  bool getPresetName(int32_t presetId, std::string& text) const;
  bool getPresetUrl(int32_t presetId, std::string& text) const;
  bool getPresetAuthor(int32_t presetId, std::string& text) const;
  bool getPresetComment(int32_t presetId, std::string& text) const;
  bool getPresetVendor(int32_t presetId, std::string& text) const;
  bool getPresetModificationDate(int32_t presetId, std::string& text) const;
  void activePresetName(std::string& text) const;
  void setPresetAuthor(int32_t presetId, const std::string& text);
  void setPresetComment(int32_t presetId, const std::string& text);
  void setPresetVendor(int32_t presetId, const std::string& text);
  // A rack preset of that name in any letter case, or a file of that name
  // in the user folder that has no entry.
  bool rackPresetNameExists(const std::string& name) const;
  std::filesystem::path presetFilePath(int32_t presetId) const;
  // The component and preset pack identifiers in the header of a rack
  // preset's file; false (both left alone) for a component preset, an
  // unknown preset or a file that does not read.
  bool presetFilePackIds(int32_t presetId, uint32_t& componentPackId, uint32_t& presetPackId) const;
  void presetSingleTag(int32_t presetId, std::string& text) const;
  void findPresetByUrl(const std::string& url, int32_t& presetId) const;
  std::set<int32_t> findPresetsByUrls(const std::vector<std::string>& urls) const;
  // Never waits: -1 when the result lock is busy.
  int32_t findPresetInResultsByName(const std::string& name) const;
  void copyPrimaryResults(ResultList& out) const;
  static bool isValidPresetName(const std::string& name);
  bool activePresetChangedWhileEditorClosed() const { return shownActivePresetId_ != activePresetId(); }
  void noteEditorClosed() { shownActivePresetId_ = activePresetId(); }
  VL::ORA::DB::Database* rackDatabase() const;
  bool isRackModified() const;

  // --- Navigation and activation ---
  int32_t activePresetId() const { return activePresetId_.load(); }
  // The active preset, or the restored one while none is active.
  int32_t referencePresetId() const;
  LoadResult loadPreset(int32_t presetId);
  // Mode 1 queues the load on the UI queue; any other runs it at once.
  void loadPresetById(int32_t presetId, int32_t mode);
  bool loadPresetByName(const std::string& name, int32_t mode);
  LoadResult loadNextPreset(int32_t mode);
  LoadResult loadPrevPreset(int32_t mode);
  LoadResult loadRandomPreset(int32_t mode);
  // Never waits: the id it loads (queued or at once), -1 when the result
  // lock is busy or no entry has the position.
  int32_t loadPresetAtPosition(int32_t position, int32_t mode);
  // The published position of the reference preset (-1: none); no lock.
  int32_t activePresetPosition() const { return publishedPosition_.load(); }
  int32_t presetIdAtPosition(int32_t position) const;
  void saveCurrentPreset();
  void selectTag(const TagPath& path);
  void selectTagAtIndex(int32_t index);
  void selectNextTag();
  void selectPrevTag();
  void setCurrentTagPath(const TagPath& path);
  TagPath pendingTagSelection() const;

  // --- Results and saved state ---
  void runQuery(const ResultRequest& request, const std::function<void(const ResultList&)>& completion);
  // The browser's own query term, run into the primary (target 0) or the
  // secondary (1) result list, sorted by the manager's sort mode under the
  // list name's order numbers; target 2 runs nothing. The completion sees
  // the filled list under the result lock.
  void runTermQuery(const VL::DB::QueryTerm& term, const std::string& listName, int32_t sort, int32_t target,
                    const std::function<void(const ResultList&)>& completion);
  std::vector<uint8_t> writeSavedState() const;
  // Raises std::runtime_error(kUserStateParseError) for a part that does not
  // parse (the held state and the restored id stay).
  bool readSavedState(const std::vector<uint8_t>& chunk);
  int32_t restoredActivePresetId() const { return restoredActivePresetId_.load(); }
  std::unique_ptr<BrowserUserState> userState() const;

  // --- Rescan ---
  void rescanDatabase();
  void rescanPresetFolders();
  void reportImportProgress(int32_t phase, float fraction);
  void finishRescanStep();
  bool rescanStarted() const { return rescanStarted_; }

  // --- Saving ---
  // The connector's save-as: "" NameEmpty, a taken name PresetExists, a
  // forbidden character NameInvalid; action 1 resaves the active preset's
  // metadata.
  SavePresetError savePresetAs(const std::string& name, int32_t action);
  int32_t saveNewRackPresetAs(const std::string& name);
  int32_t resaveRackPresetAs(const std::string& name, const std::string& author, const std::string& vendor,
                             const std::string& comment, const std::string& modificationDate);
  int32_t saveRackPreset(const std::string& name, VL::PM::PRS::AQSoundInfo containerInfo,
                         const VL::PM::PRS::AQSoundInfo& presetInfo, int32_t rating,
                         const std::string& modificationDate);
  bool saveComponentPresetAs(const VL::ORA::COMP::ComponentDescriptor& descriptor, const std::string& presetName,
                             const std::string& bankName);

  // --- Names ---
  std::string suggestPresetName(std::string name) const;
  static std::string makeUniquePresetName(std::string candidate, const std::function<bool(const std::string&)>& taken);

  // --- Deleting, renaming, importing ---
  static std::string deletionConfirmationText(int32_t count);
  // Only user presets whose file lies inside the user rack-preset folder;
  // false (nothing touched) for the rest.
  bool deleteRackPreset(int32_t presetId, bool commit, bool notify);
  // The number deleted.
  int32_t deletePresets(const std::vector<std::string>& urls);
  // A user component preset: removed from its bank file and the database;
  // false (nothing touched) for factory content and unknown items.
  bool deleteComponentPreset(int32_t presetId);
  int32_t renamePreset(int32_t presetId, const std::string& newName, bool flag);
  // Imports a ".vaqr" file (exact extension); the entry or -1.
  int32_t importPresetFile(const std::filesystem::path& path);
  // Posts the import of every preset file of the folder; false when the
  // folder does not exist.
  bool importLegacyLibrary(const std::filesystem::path& folder);

  // --- Tags ---
  void addTagToHierarchy(const TagPath& path, bool useCommand);
  void assignTag(int32_t presetId, const TagPath& path, bool commit, bool notify);
  // "A/B" below the root: the tag path with every missing level created;
  // the path's text, or "" when it is no valid edit.
  std::string addTagFromEditText(const std::string& root, const std::string& text);
  void submitBatchTags(std::map<std::string, std::vector<int32_t>> batch, bool assigns);
  // The browser's tag filter: the level-1 text, else the level-2 text
  // ("Flanger" read as "Chorus Flanger"), contains the search text in any
  // letter case; an empty search matches every tag.
  static bool tagMatchesSearch(const TagPath& path, const std::string& search);
  // A component favourite of the rack (exact text).
  bool isFavourite(const std::string& text) const;
  // The text of a rack user space's tag: "RP://" and the name.
  static std::string rackTagText(const std::string& name);
  // The order a manual sort follows: the one selected user space's own
  // tag when the query asks for its order, else the curated factory tag.
  static std::string orderTagPathText(const std::vector<std::string>& userSpaceTags, bool ownOrder);

  // --- ProgramBrowser ---
  int32_t currentProgram() const override { return activePresetPosition(); }
  std::string currentPresetName() const override;
  bool programName(int32_t program, std::string& name) const override;
  void selectProgram(int32_t program, bool load) override;
  void selectListEntry(int32_t index) override { selectTagAtIndex(index); }
  std::vector<uint8_t> writeState() const override;
  // A part that does not parse is logged and ignored.
  void readState(const std::vector<uint8_t>& state) override;

  // --- Controller actions (queued on the UI queue) ---
  // The entry at the position, else the preset of the URL.
  void loadPreset(int32_t index, const std::string& url) override;
  void stepPreset(int32_t step) override;
  void selectTagSet(const std::array<std::string, 4>& tags, int32_t levels) override;
  void stepTagSet(int32_t step) override;

  // --- RackPresetOrigin ---
  uint32_t currentPresetPackCode() const override;

  // --- Undo subscriber ---
  VL::ORA::DB::Database* subscriberDatabase() const override { return rackDatabase(); }

  class SetActivePresetCommand;

 private:
  struct NameSnapshot {
    std::map<int32_t, std::string> names;
    std::map<int32_t, int32_t> positionOfId;
  };

  void workerThreadMain();
  void runCommand(Command& command);
  void reportWorkerError(const std::string& message);
  // Under resultMutex: the step's entry, loaded.
  LoadResult loadEntry(int32_t presetId);
  LoadResult nextOrPrev(bool next);
  // The tag after (step > 0) or before the current one, cyclic.
  void stepTag(int32_t step);
  LoadResult nextPreset();
  LoadResult prevPreset();
  LoadResult random();
  // Mode 1: the step queued on the UI queue (an empty result); else run now.
  LoadResult runListStep(int32_t mode, LoadResult (AQ4BrowserController::*step)());
  void setActivePresetId(int32_t id, bool notifyListeners);
  // The tag list the program-list steps walk: the siblings of the current
  // tag path; then the host hears of the new names.
  void refreshTagList();
  // Publishes the position of the reference preset and, when the list
  // changed, the listed names.
  void publishSnapshot(bool listChanged);
  void notifyProgramNamesChanged();
  void clearModified();
  VL::ORA::AUDIO::AmporaInstrument* instrument() const;
  std::vector<MacroAssignmentError> macroErrors() const;
  bool isInsideUserFolder(const std::filesystem::path& path) const;

  VL::PM::MGR::AQ4BrowserLog actionLog_;
  VL::PM::MGR::AQ4BrowserManager* manager_ = nullptr;
  PresetLoader loader_;
  const MacroAssignmentReader* macroReader_ = nullptr;

  std::mutex wakeMutex_;
  std::condition_variable wakeEvent_;
  bool wakeSignalled_ = false;
  std::deque<Command> commandQueue_;
  std::deque<UiCallable> uiQueue_;
  mutable std::recursive_mutex commandMutex_;
  mutable std::recursive_mutex uiQueueMutex_;
  mutable std::recursive_mutex resultMutex_;
  mutable std::recursive_mutex tagListMutex_;
  mutable std::recursive_mutex workerMutex_;
  mutable std::mutex stateMutex_;
  mutable std::mutex snapshotMutex_;

  ResultList primaryResults_;
  ResultList secondaryResults_;
  std::vector<TagPath> tagList_;
  TagPath currentTagPath_;
  TagPath pendingTagSelection_;
  std::atomic<int32_t> activePresetId_{-1};
  std::atomic<int32_t> restoredActivePresetId_{-1};
  int32_t shownActivePresetId_ = -1;
  std::atomic<int32_t> publishedPosition_{-1};
  std::shared_ptr<const NameSnapshot> nameSnapshot_;
  bool rescanStarted_ = false;
  std::function<void()> rescanFinishedCallback_;
  std::mutex rescanCallbackMutex_;
  std::mt19937 random_;
  std::thread workerThread_;
  std::atomic<bool> stopRequested_{false};
  std::unique_ptr<BrowserUserState> userState_;
};

}  // namespace VL::ORA::GUI
