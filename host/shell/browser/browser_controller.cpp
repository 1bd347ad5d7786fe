#include "host/shell/browser/browser_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "host/core/thread_helpers.h"
#include "host/shell/app/usage_events.h"
#include "platform/registry.h"
#include "platform/text_abbreviator.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_database_query.h"
#include "presets/manager/preset_attribute_keys.h"
#include "presets/manager/rack_repository.h"
#include "presets/manager/sound_info.h"
#include "presets/manager/tag_commands.h"
#include "rack/component/content_locations.h"
#include "rack/component/undo_recording_off.h"
#include "rack/database/components_database.h"
#include "rack/database/local_presets_db.h"
#include "rack/database/sound_database.h"

namespace VL::ORA::GUI {

namespace MGR = VL::PM::MGR;

namespace {

int32_t keyId(const char* name) { return VL::DB::propertyKeyId(name); }

bool readText(int32_t presetId, const char* key, std::string& text) {
  if (presetId == -1) return false;
  return MGR::AQ4BrowserManager::getItemStringProperty(presetId, keyId(key), text);
}

// The pack code the rescan stores with the factory library's presets.
constexpr uint32_t kFactoryScanPackId = 0x66706B20u;  // 'fpk '

constexpr const char* kForbiddenNameCharacters = "<>:\"/\\|.?*";

// A suffix that reads as an integer: optional leading white space, an
// optional sign, digits, and only white space after them.
bool readsAsInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == digits) return false;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i == text.size();
}

// The decimal text plus one, counted on the digits (any length).
std::string incrementDecimal(const std::string& suffix) {
  std::string digits;
  bool negative = false;
  for (char c : suffix) {
    if (c == '-') negative = true;
    if (std::isdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) return "1";
  if (!negative) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[static_cast<std::size_t>(i)];
    return digits;
  }
  // -n + 1 = -(n - 1)
  int i = static_cast<int>(digits.size()) - 1;
  while (digits[static_cast<std::size_t>(i)] == '0') digits[static_cast<std::size_t>(i--)] = '9';
  --digits[static_cast<std::size_t>(i)];
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  return digits.empty() ? "0" : "-" + digits;
}

// No NUL or other control character: the file's name would differ from the
// preset's (the manager replaces them), and the entry would not register.
bool isFileNameText(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

bool isPrefixOf(const std::filesystem::path& folder, const std::filesystem::path& path) {
  auto f = folder.begin();
  auto p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;
    if (p == path.end() || *f != *p) return false;
  }
  return p != path.end();
}

}  // namespace

// ---------------------------------------------------------------------------
// Macro check and status texts

std::vector<MacroAssignmentError> checkMacroAssignments(const std::vector<MacroControlState>& controls) {
  std::vector<MacroAssignmentError> errors;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const MacroControlState& control = controls[i];
    if (control.assignedToGlobal) {
      errors.push_back({0, static_cast<int32_t>(i)});
      continue;
    }
    if (control.assignments.size() != 1) continue;
    const MacroControlState::Assignment& a = control.assignments.front();
    if (a.rangeMin != 0.0f || a.rangeMax != 1.0f || !a.targetExists) continue;
    // Compared in double: 0.05 apart is in line, the float nearest above it
    // is not.
    if (std::fabs(static_cast<double>(control.value) - static_cast<double>(a.targetValue)) > 0.05 + 1e-7)
      errors.push_back({1, static_cast<int32_t>(i)});
  }
  return errors;
}

std::string formatMacroErrors(const std::vector<MacroAssignmentError>& errors) {
  std::string text;
  for (const MacroAssignmentError& error : errors) {
    if (!text.empty()) text += "\n";
    text += "Macro #" + std::to_string(error.index + 1) +
            (error.kind == 0 ? " is assigned to a Global Parameter" : " and assigned parameter do not match");
  }
  return text;
}

bool ImportStatus::update(int32_t state, float fraction) {
  if (state == 0) text = "Importing rack presets ...";
  if (state == 1) text = "Importing component presets ...";
  if (state == 2) text = "Import complete";
  const float rounded = static_cast<float>(std::round(static_cast<double>(fraction) * 200.0) * 0.005);
  if (rounded == progress) return false;
  progress = rounded;
  return true;
}

// ---------------------------------------------------------------------------
// The undo command that makes a preset active

class AQ4BrowserController::SetActivePresetCommand : public VL::PM::UndoCommand {
 public:
  SetActivePresetCommand(AQ4BrowserController& controller, int32_t presetId)
      : controller_(controller), presetId_(presetId) {
    setName("Set Active Preset");
  }
  // Every direction swaps the stored id with the active one; a stored -1
  // leaves the active preset as it is.
  bool perform(bool forward, int mode) override {
    (void)forward;
    (void)mode;
    const int32_t old = controller_.activePresetId();
    if (presetId_ != -1) {
      controller_.setActivePresetId(presetId_, false);
      controller_.clearModified();
      controller_.activePresetListeners.notify(presetId_);
    }
    presetId_ = old;
    return true;
  }

 private:
  AQ4BrowserController& controller_;
  int32_t presetId_;
};

// ---------------------------------------------------------------------------
// Construction

AQ4BrowserController::AQ4BrowserController()
    : nameSnapshot_(std::make_shared<NameSnapshot>()), random_(std::random_device{}()), userState_(emptyUserState()) {
  currentTagPath_.kind = MGR::kRackPresetKind;
  loader_ = [this](int32_t presetId) {
    return manager_ != nullptr ? manager_->loadPresetItem(presetId)
                               : LoadResult::error(MGR::NotApplicable, std::u16string());
  };
}

AQ4BrowserController::~AQ4BrowserController() {
  try {
    shutdown();
  } catch (...) {
  }
  // A worker a failed stop left behind is stopped here: a running thread
  // must not outlive its controller.
  stopRequested_.store(true);
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    wakeSignalled_ = true;
  }
  wakeEvent_.notify_one();
  if (workerThread_.joinable()) {
    if (workerThread_.get_id() == std::this_thread::get_id())
      workerThread_.detach();
    else
      workerThread_.join();
  }
}

void AQ4BrowserController::setManager(MGR::AQ4BrowserManager* manager) { manager_ = manager; }

VL::ORA::AUDIO::AmporaInstrument* AQ4BrowserController::instrument() const {
  return manager_ != nullptr ? manager_->instrument() : nullptr;
}

VL::ORA::DB::Database* AQ4BrowserController::rackDatabase() const {
  VL::ORA::AUDIO::AmporaInstrument* owner = instrument();
  return owner != nullptr ? owner->database() : nullptr;
}

bool AQ4BrowserController::isRackModified() const {
  VL::ORA::DB::Database* db = rackDatabase();
  return db != nullptr && db->soundDatabase() != nullptr && db->soundDatabase()->modified();
}

void AQ4BrowserController::clearModified() {
  VL::ORA::DB::Database* db = rackDatabase();
  if (db != nullptr && db->soundDatabase() != nullptr) db->soundDatabase()->clearModified();
}

// ---------------------------------------------------------------------------
// Worker and queues

void AQ4BrowserController::startWorker() {
  std::lock_guard<std::recursive_mutex> lock(workerMutex_);
  stopRequested_.store(false);
  if (manager_ != nullptr) manager_->requestStop(false);
  if (!workerThread_.joinable()) workerThread_ = std::thread([this] { workerThreadMain(); });
}

void AQ4BrowserController::stopWorker() {
  if (stopRequested_.exchange(true)) return;
  if (manager_ != nullptr) manager_->requestStop(true);
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    wakeSignalled_ = true;
  }
  wakeEvent_.notify_one();
  std::lock_guard<std::recursive_mutex> lock(workerMutex_);
  if (workerThread_.joinable()) {
    if (workerThread_.get_id() == std::this_thread::get_id())
      throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    workerThread_.join();
  }
}

bool AQ4BrowserController::workerRunning() const {
  std::lock_guard<std::recursive_mutex> lock(workerMutex_);
  return workerThread_.joinable();
}

void AQ4BrowserController::shutdown() {
  stopWorker();
  activePresetListeners.clear();
}

void AQ4BrowserController::postCommand(std::function<void()> work, std::function<void()> completion,
                                       const void* owner) {
  if (!work) throw std::bad_function_call();
  {
    std::lock_guard<std::recursive_mutex> lock(commandMutex_);
    commandQueue_.push_back(Command{owner, std::move(work), std::move(completion)});
  }
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    wakeSignalled_ = true;
  }
  wakeEvent_.notify_one();
}

void AQ4BrowserController::postToUiThread(std::function<void()> callable, const void* owner) {
  if (!callable) throw std::bad_function_call();
  std::lock_guard<std::recursive_mutex> lock(uiQueueMutex_);
  uiQueue_.push_back(UiCallable{owner, std::move(callable)});
}

void AQ4BrowserController::cancelPendingWork(const void* owner) {
  {
    std::lock_guard<std::recursive_mutex> lock(uiQueueMutex_);
    uiQueue_.erase(
        std::remove_if(uiQueue_.begin(), uiQueue_.end(), [owner](const UiCallable& c) { return c.owner == owner; }),
        uiQueue_.end());
  }
  std::lock_guard<std::recursive_mutex> lock(commandMutex_);
  commandQueue_.erase(std::remove_if(commandQueue_.begin(), commandQueue_.end(),
                                     [owner](const Command& c) { return c.owner == owner; }),
                      commandQueue_.end());
}

bool AQ4BrowserController::handleEvent(int32_t id, void* data) {
  (void)data;
  if (id != 2) return false;
  drainUiQueue();
  return true;
}

void AQ4BrowserController::drainUiQueue() {
  std::vector<UiCallable> batch;
  batch.reserve(kUiCallablesPerTick);
  {
    std::lock_guard<std::recursive_mutex> lock(uiQueueMutex_);
    while (batch.size() < kUiCallablesPerTick && !uiQueue_.empty()) {
      batch.push_back(std::move(uiQueue_.front()));
      uiQueue_.pop_front();
    }
  }
  for (UiCallable& entry : batch) {
    try {
      entry.callable();
    } catch (const std::exception& error) {
      reportWorkerError(error.what());
    } catch (...) {
      reportWorkerError("unknown error");
    }
  }
}

void AQ4BrowserController::setRescanFinishedCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(rescanCallbackMutex_);
  rescanFinishedCallback_ = std::move(callback);
}

std::size_t AQ4BrowserController::pendingCommands() const {
  std::lock_guard<std::recursive_mutex> lock(commandMutex_);
  return commandQueue_.size();
}

std::size_t AQ4BrowserController::pendingUiCallables() const {
  std::lock_guard<std::recursive_mutex> lock(uiQueueMutex_);
  return uiQueue_.size();
}

void AQ4BrowserController::reportWorkerError(const std::string& message) {
  std::cerr << "Browser controller: a queued command failed: " << message << std::endl;
  if (manager_ != nullptr) manager_->errorListCallbacks.raise(std::vector<std::string>{message});
}

void AQ4BrowserController::runCommand(Command& command) {
  // A failing command is logged and reported; the worker goes on with the
  // next one.
  try {
    command.work();
    if (command.completion) command.completion();
  } catch (const std::exception& error) {
    reportWorkerError(error.what());
  } catch (...) {
    reportWorkerError("unknown error");
  }
}

void AQ4BrowserController::workerThreadMain() {
  try {
    VL::AB::setCurrentThreadName(kThreadName);
  } catch (...) {
  }
  while (!stopRequested_.load()) {
    Command command;
    bool have = false;
    {
      std::lock_guard<std::recursive_mutex> lock(commandMutex_);
      if (!commandQueue_.empty()) {
        command = std::move(commandQueue_.front());
        commandQueue_.pop_front();
        have = true;
      }
    }
    if (have) {
      runCommand(command);
      continue;
    }
    std::unique_lock<std::mutex> lock(wakeMutex_);
    wakeEvent_.wait(lock, [this] { return wakeSignalled_; });
    wakeSignalled_ = false;
  }
}

// ---------------------------------------------------------------------------
// Lookups

bool AQ4BrowserController::getPresetName(int32_t id, std::string& text) const {
  return readText(id, MGR::nameAttribute, text);
}
bool AQ4BrowserController::getPresetUrl(int32_t id, std::string& text) const {
  return readText(id, MGR::urlAttribute, text);
}
bool AQ4BrowserController::getPresetAuthor(int32_t id, std::string& text) const {
  return readText(id, MGR::authorAttribute, text);
}
bool AQ4BrowserController::getPresetComment(int32_t id, std::string& text) const {
  return readText(id, MGR::commentAttribute, text);
}
bool AQ4BrowserController::getPresetVendor(int32_t id, std::string& text) const {
  return readText(id, MGR::vendorAttribute, text);
}
bool AQ4BrowserController::getPresetModificationDate(int32_t id, std::string& text) const {
  return readText(id, MGR::modificationDateKey, text);
}

void AQ4BrowserController::activePresetName(std::string& text) const {
  const int32_t id = activePresetId();
  if (id != -1) getPresetName(id, text);
}

namespace {

void setAndWriteBack(MGR::AQ4BrowserManager* manager, int32_t id, const char* key, const std::string& text) {
  if (manager == nullptr || id == -1) return;
  manager->setItemProperty(id, keyId(key), VL::DB::PropertyValue(text), true, true);
  // A version-3 preset has no file of its own: it changes in the database
  // only.
  if (!MGR::AQ4BrowserManager::isLegacyRackPresetUrl(id)) manager->writeTagsToPresetFile(id);
}

}  // namespace

void AQ4BrowserController::setPresetAuthor(int32_t id, const std::string& text) {
  setAndWriteBack(manager_, id, MGR::authorAttribute, text);
}
void AQ4BrowserController::setPresetComment(int32_t id, const std::string& text) {
  setAndWriteBack(manager_, id, MGR::commentAttribute, text);
}
void AQ4BrowserController::setPresetVendor(int32_t id, const std::string& text) {
  setAndWriteBack(manager_, id, MGR::vendorAttribute, text);
}

bool AQ4BrowserController::rackPresetNameExists(const std::string& name) const {
  if (MGR::AQ4BrowserManager::rackPresetNameExists(name)) return true;
  // A file of that name without an entry would be overwritten by the save.
  if (manager_ == nullptr) return false;
  std::error_code error;
  return std::filesystem::exists(manager_->newRackPresetFilePath(name), error);
}

std::filesystem::path AQ4BrowserController::presetFilePath(int32_t id) const {
  return id == -1 ? std::filesystem::path() : MGR::AQ4BrowserManager::presetFilePathOfItem(id);
}

bool AQ4BrowserController::presetFilePackIds(int32_t id, uint32_t& componentPackId, uint32_t& presetPackId) const {
  if (id == -1 || MGR::AQ4BrowserManager::isComponentPresetItem(id)) return false;
  const std::filesystem::path path = presetFilePath(id);
  if (path.empty()) return false;
  VL::ORA::VLS::RackRepository repository;
  uint32_t status = 0;
  if (!VL::SOUND::succeeded(repository.load(status, path.u16string())) || !repository.databaseInfoRead()) return false;
  componentPackId = repository.metadata().componentPackId;
  presetPackId = repository.metadata().presetPackId;
  return true;
}

void AQ4BrowserController::presetSingleTag(int32_t id, std::string& text) const {
  if (id == -1) return;
  std::vector<std::string> tags;
  for (const std::string& attribute : VL::DB::itemAttributes(id))
    if (attribute.rfind(MGR::rackPresetScheme, 0) == 0 || attribute.rfind(MGR::componentPresetScheme, 0) == 0)
      tags.push_back(attribute);
  if (tags.size() == 1) text = tags.front();
}

void AQ4BrowserController::findPresetByUrl(const std::string& url, int32_t& presetId) const {
  if (url.empty()) return;
  const int32_t value = VL::DB::stringValueId(keyId(MGR::urlAttribute), url, true);
  if (value != -1 && VL::DB::hasItemWithIdentifier(value)) presetId = VL::DB::itemForIdentifier(value);
}

std::set<int32_t> AQ4BrowserController::findPresetsByUrls(const std::vector<std::string>& urls) const {
  std::set<int32_t> ids;
  for (const std::string& url : urls) {
    int32_t id = -1;
    findPresetByUrl(url, id);
    if (id != -1) ids.insert(id);
  }
  return ids;
}

int32_t AQ4BrowserController::findPresetInResultsByName(const std::string& name) const {
  std::unique_lock<std::recursive_mutex> lock(resultMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return -1;
  for (const ResultEntry& entry : primaryResults_.entries)
    if (entry.name == name) return entry.item;
  return -1;
}

void AQ4BrowserController::copyPrimaryResults(ResultList& out) const {
  std::lock_guard<std::recursive_mutex> lock(resultMutex_);
  out = primaryResults_;
}

bool AQ4BrowserController::isValidPresetName(const std::string& name) {
  return name.find_first_of(kForbiddenNameCharacters) == std::string::npos;
}

std::string AQ4BrowserController::currentPresetName() const {
  std::string name;
  activePresetName(name);
  return name;
}

uint32_t AQ4BrowserController::currentPresetPackCode() const {
  int32_t pack = static_cast<int32_t>(MGR::kUserPackId);
  const int32_t id = activePresetId();
  if (id != -1) MGR::AQ4BrowserManager::getItemIntProperty(id, keyId(MGR::packIdKey), pack);
  return static_cast<uint32_t>(pack);
}

// ---------------------------------------------------------------------------
// Activation and navigation

int32_t AQ4BrowserController::referencePresetId() const {
  const int32_t active = activePresetId();
  return active != -1 ? active : restoredActivePresetId_.load();
}

void AQ4BrowserController::setActivePresetId(int32_t id, bool notifyListeners) {
  activePresetId_.store(id);
  publishSnapshot(false);
  if (notifyListeners) activePresetListeners.notify(id);
}

void AQ4BrowserController::publishSnapshot(bool listChanged) {
  std::shared_ptr<const NameSnapshot> snapshot;
  if (listChanged) {
    auto fresh = std::make_shared<NameSnapshot>();
    {
      std::lock_guard<std::recursive_mutex> lock(resultMutex_);
      for (const ResultEntry& entry : primaryResults_.entries) {
        if (entry.order >= 0) fresh->names.emplace(entry.order, entry.name);
        fresh->positionOfId.emplace(entry.item, entry.order);
      }
    }
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    nameSnapshot_ = fresh;
    snapshot = fresh;
  } else {
    std::lock_guard<std::mutex> lock(snapshotMutex_);
    snapshot = nameSnapshot_;
  }
  const int32_t reference = referencePresetId();
  int32_t position = -1;
  if (reference != -1) {
    const auto found = snapshot->positionOfId.find(reference);
    if (found != snapshot->positionOfId.end()) position = found->second;
  }
  publishedPosition_.store(position);
}

bool AQ4BrowserController::programName(int32_t program, std::string& name) const {
  std::shared_ptr<const NameSnapshot> snapshot;
  {
    std::unique_lock<std::mutex> lock(snapshotMutex_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    snapshot = nameSnapshot_;
  }
  const auto found = snapshot->names.find(program);
  if (found == snapshot->names.end()) return false;
  name = found->second;
  return true;
}

void AQ4BrowserController::selectProgram(int32_t program, bool load) {
  if (load) loadPresetAtPosition(program, 0);
}

LoadResult AQ4BrowserController::loadPreset(int32_t presetId) {
  std::string undoName = "Load Preset";
  std::string name;
  if (presetId != -1 && VL::DB::findItemProperty(presetId, keyId(MGR::nameAttribute)) != -1) {
    getPresetName(presetId, name);
    std::string shortName;
    try {
      shortName = VL::GP::elideText(name, 18);
    } catch (const std::out_of_range&) {
      shortName = name.substr(0, 18);
    }
    undoName = "Load " + shortName;
  }
  LoadResult result;
  {
    VL::PM::ScopedUndoTransaction transaction(this, undoName);
    result = loader_(presetId);
    if (!result.failed) {
      {
        VL::PM::ScopedUndoTransaction nested(this, "Set Active Preset");
        submit(std::make_unique<SetActivePresetCommand>(*this, presetId));
      }
      VL::ORA::APP::trackRackPresetLoad(rackDatabase(), MGR::AQ4BrowserManager::isNonUserPackPreset(presetId));
    }
  }
  return result;
}

void AQ4BrowserController::loadPresetById(int32_t presetId, int32_t mode) {
  if (mode == 1) {
    postToUiThread([this, presetId] { loadPreset(presetId); }, this);
    return;
  }
  loadPreset(presetId);
}

bool AQ4BrowserController::loadPresetByName(const std::string& name, int32_t mode) {
  const int32_t id = findPresetInResultsByName(name);
  if (id == -1) return false;
  loadPresetById(id, mode);
  return true;
}

LoadResult AQ4BrowserController::loadEntry(int32_t presetId) {
  if (presetId == -1) return {};
  return loadPreset(presetId);
}

LoadResult AQ4BrowserController::nextOrPrev(bool next) {
  std::lock_guard<std::recursive_mutex> lock(resultMutex_);
  const std::vector<ResultEntry>& entries = primaryResults_.entries;
  if (entries.empty()) return {};
  const int32_t reference = referencePresetId();
  int32_t chosen = -1;
  if (reference != -1) {
    if (next) {
      const auto it = std::find_if(entries.begin(), entries.end(),
                                   [reference](const ResultEntry& e) { return e.item == reference; });
      if (it != entries.end() && it + 1 != entries.end()) chosen = (it + 1)->item;
    } else {
      const auto it = std::find_if(entries.rbegin(), entries.rend(),
                                   [reference](const ResultEntry& e) { return e.item == reference; });
      if (it != entries.rend() && it + 1 != entries.rend()) chosen = (it + 1)->item;
    }
    if (chosen != -1) return loadEntry(chosen);
  }
  return loadEntry(next ? entries.front().item : entries.back().item);
}

LoadResult AQ4BrowserController::nextPreset() { return nextOrPrev(true); }
LoadResult AQ4BrowserController::prevPreset() { return nextOrPrev(false); }

LoadResult AQ4BrowserController::random() {
  std::lock_guard<std::recursive_mutex> lock(resultMutex_);
  const std::vector<ResultEntry>& entries = primaryResults_.entries;
  const std::size_t n = entries.size();
  if (n == 0) return {};
  std::size_t index = 0;
  if (n > 1) {
    std::uniform_int_distribution<std::size_t> draw(0, n - 2);
    const std::size_t e = draw(random_);
    const int32_t reference = referencePresetId();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [reference](const ResultEntry& entry) { return entry.item == reference; });
    const std::size_t k = static_cast<std::size_t>(it - entries.begin());
    index = (reference != -1 && it != entries.end() && e >= k) ? e + 1 : e;
  }
  return loadEntry(entries[index].item);
}

LoadResult AQ4BrowserController::runListStep(int32_t mode, LoadResult (AQ4BrowserController::*step)()) {
  if (mode == 1) {
    postToUiThread([this, step] { (this->*step)(); }, this);
    return {};
  }
  return (this->*step)();
}

LoadResult AQ4BrowserController::loadNextPreset(int32_t mode) {
  return runListStep(mode, &AQ4BrowserController::nextPreset);
}

LoadResult AQ4BrowserController::loadPrevPreset(int32_t mode) {
  return runListStep(mode, &AQ4BrowserController::prevPreset);
}

LoadResult AQ4BrowserController::loadRandomPreset(int32_t mode) {
  return runListStep(mode, &AQ4BrowserController::random);
}

int32_t AQ4BrowserController::loadPresetAtPosition(int32_t position, int32_t mode) {
  const int32_t id = presetIdAtPosition(position);
  if (id != -1) loadPresetById(id, mode);
  return id;
}

int32_t AQ4BrowserController::presetIdAtPosition(int32_t position) const {
  std::unique_lock<std::recursive_mutex> lock(resultMutex_, std::try_to_lock);
  if (!lock.owns_lock() || position < 0) return -1;
  const std::vector<ResultEntry>& entries = primaryResults_.entries;
  // Positions usually number the list in order.
  if (static_cast<std::size_t>(position) < entries.size() &&
      entries[static_cast<std::size_t>(position)].order == position)
    return entries[static_cast<std::size_t>(position)].item;
  for (const ResultEntry& entry : entries)
    if (entry.order == position) return entry.item;
  return -1;
}

std::vector<MacroAssignmentError> AQ4BrowserController::macroErrors() const {
  if (macroReader_ == nullptr) return {};
  return checkMacroAssignments(macroReader_->macroControls());
}

void AQ4BrowserController::saveCurrentPreset() {
  const int32_t active = activePresetId();
  if (active == -1 || manager_ == nullptr) return;
  if (manager_->saveAsFactoryContent && macroReader_ != nullptr) {
    std::vector<MacroAssignmentError> problems;
    const std::vector<MacroControlState> controls = macroReader_->macroControls();
    for (const MacroAssignmentError& error : checkMacroAssignments(controls))
      if (error.kind == 1) problems.push_back(error);
    for (std::size_t i = 0; i < controls.size(); ++i)
      if (controls[i].hasProblem && std::none_of(problems.begin(), problems.end(), [i](const MacroAssignmentError& e) {
            return e.index == static_cast<int32_t>(i);
          }))
        problems.push_back({1, static_cast<int32_t>(i)});
    std::sort(problems.begin(), problems.end(),
              [](const MacroAssignmentError& a, const MacroAssignmentError& b) { return a.index < b.index; });
    if (!problems.empty()) {
      manager_->errorListCallbacks.raise(
          std::vector<std::string>{"The following errors were detected:\n" + formatMacroErrors(problems)});
      return;
    }
  }
  const int32_t saved = manager_->saveRackOverPreset(active);
  // Only a save that wrote the file makes the rack unmodified.
  if (saved == -1) return;
  if (saved != active) {
    activePresetId_.store(saved);
    publishSnapshot(false);
  }
  clearModified();
  VL::ORA::APP::trackRackPresetSave(rackDatabase());
}

void AQ4BrowserController::setCurrentTagPath(const TagPath& path) {
  std::lock_guard<std::recursive_mutex> lock(tagListMutex_);
  currentTagPath_ = path;
}

TagPath AQ4BrowserController::pendingTagSelection() const {
  std::lock_guard<std::recursive_mutex> lock(tagListMutex_);
  return pendingTagSelection_;
}

void AQ4BrowserController::selectTag(const TagPath& path) {
  {
    std::lock_guard<std::recursive_mutex> lock(tagListMutex_);
    pendingTagSelection_ = path;
  }
  // The browser's view models own the visible selection; the queued step
  // only ends the request.
  postToUiThread(
      [this] {
        std::lock_guard<std::recursive_mutex> lock(tagListMutex_);
        pendingTagSelection_ = TagPath();
      },
      this);
}

void AQ4BrowserController::selectTagAtIndex(int32_t index) {
  TagPath chosen;
  {
    std::unique_lock<std::recursive_mutex> lock(tagListMutex_, std::try_to_lock);
    if (!lock.owns_lock() || index < 0 || static_cast<std::size_t>(index) >= tagList_.size()) return;
    chosen = tagList_[static_cast<std::size_t>(index)];
  }
  selectTag(chosen);
}

void AQ4BrowserController::stepTag(int32_t step) {
  TagPath chosen;
  {
    std::lock_guard<std::recursive_mutex> lock(tagListMutex_);
    const auto it = std::find(tagList_.begin(), tagList_.end(), currentTagPath_);
    if (it == tagList_.end()) return;
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(tagList_.size());
    const std::ptrdiff_t index = ((it - tagList_.begin()) + (step > 0 ? 1 : count - 1)) % count;
    chosen = tagList_[static_cast<std::size_t>(index)];
  }
  selectTag(chosen);
}

void AQ4BrowserController::selectNextTag() { stepTag(1); }
void AQ4BrowserController::selectPrevTag() { stepTag(-1); }

void AQ4BrowserController::loadPreset(int32_t index, const std::string& url) {
  if (index >= 0 && loadPresetAtPosition(index, 1) != -1) return;
  int32_t id = -1;
  findPresetByUrl(url, id);
  if (id != -1) loadPresetById(id, 1);
}

void AQ4BrowserController::stepPreset(int32_t step) {
  if (step > 0) loadNextPreset(1);
  if (step < 0) loadPrevPreset(1);
}

void AQ4BrowserController::selectTagSet(const std::array<std::string, 4>& tags, int32_t levels) {
  TagPath path = MGR::parseTagPath(tags[0]);
  if (path.kind == MGR::kInvalidPresetKind) path.kind = MGR::kRackPresetKind;
  path.levels.clear();
  for (int32_t level = 1; level <= std::min<int32_t>(levels, 3); ++level) {
    if (tags[static_cast<std::size_t>(level)].empty()) break;
    path.levels.push_back(tags[static_cast<std::size_t>(level)]);
  }
  selectTag(path);
}

void AQ4BrowserController::stepTagSet(int32_t step) {
  if (step != 0) stepTag(step);
}

// ---------------------------------------------------------------------------
// Result queries and saved state

void AQ4BrowserController::runQuery(const ResultRequest& request,
                                    const std::function<void(const ResultList&)>& completion) {
  if (request.target == 2 || manager_ == nullptr) return;
  {
    std::lock_guard<std::recursive_mutex> lock(resultMutex_);
    ResultList& list = request.target == 1 ? secondaryResults_ : primaryResults_;
    MGR::AQ4BrowserManager::clearResultList(list);
    int32_t kind = MGR::kRackPresetKind;
    if (request.terms.size() == 1 && request.terms.front().paths.size() == 1 &&
        request.terms.front().paths.front().kind != MGR::kInvalidPresetKind)
      kind = request.terms.front().paths.front().kind == MGR::kRackPresetKind ? MGR::kRackPresetKind
                                                                              : MGR::kComponentPresetKind;
    const auto join = [](const VL::DB::QueryTerm& into, bool empty, const VL::DB::QueryTerm& term, int32_t how) {
      const VL::DB::QueryTerm joined = (how == 2 || how == 3) ? VL::DB::makeNotQuery(term) : term;
      if (empty) return joined;
      return (how == 1 || how == 3) ? VL::DB::makeOrQuery(into, joined) : VL::DB::makeAndQuery(into, joined);
    };
    VL::DB::QueryTerm query = VL::DB::makePropertyQuery(
        keyId(MGR::itemTypeKey),
        std::string(kind == MGR::kRackPresetKind ? MGR::rackPresetScheme : MGR::componentPresetScheme));
    VL::DB::QueryTerm groups;
    bool groupsEmpty = true;
    for (const QueryTermGroup& group : request.terms) {
      VL::DB::QueryTerm groupTerm;
      bool groupEmpty = true;
      for (const TagPath& path : group.paths) {
        if (path.depth() == 0) continue;
        groupTerm = join(groupTerm, groupEmpty, MGR::AQ4BrowserManager::tagPathQuery(path, false), group.join);
        groupEmpty = false;
      }
      if (groupEmpty) continue;
      groups = join(groups, groupsEmpty, groupTerm, request.join);
      groupsEmpty = false;
    }
    if (!groupsEmpty) query = VL::DB::makeAndQuery(query, groups);
    manager_->runBrowserQuery(list, query, request.listName, request.sort);
    if (completion) completion(list);
  }
  if (request.target == 0) publishSnapshot(true);
  refreshTagList();
}

void AQ4BrowserController::runTermQuery(const VL::DB::QueryTerm& term, const std::string& listName, int32_t sort,
                                        int32_t target, const std::function<void(const ResultList&)>& completion) {
  if (target == 2 || manager_ == nullptr) return;
  {
    std::lock_guard<std::recursive_mutex> lock(resultMutex_);
    ResultList& list = target == 1 ? secondaryResults_ : primaryResults_;
    MGR::AQ4BrowserManager::clearResultList(list);
    manager_->runBrowserQuery(list, term, listName, sort);
    if (completion) completion(list);
  }
  if (target == 0) {
    publishSnapshot(true);
    refreshTagList();
  }
}

void AQ4BrowserController::refreshTagList() {
  {
    std::lock_guard<std::recursive_mutex> lock(tagListMutex_);
    tagList_.clear();
    const TagPath current = currentTagPath_;
    std::vector<std::string> names;
    const int32_t k = MGR::kRackPresetKind;
    if (current.depth() == 1)
      MGR::AQ4BrowserManager::rootTagNames(names, k);
    else if (current.depth() == 2)
      MGR::AQ4BrowserManager::childTagNames(current.levels[0], names, k);
    else if (current.depth() == 3)
      MGR::AQ4BrowserManager::grandchildTagNames(current.levels[0], current.levels[1], names, k);
    for (const std::string& name : names) {
      TagPath entry = current;
      entry.levels.back() = name;
      tagList_.push_back(entry);
    }
  }
  notifyProgramNamesChanged();
}

void AQ4BrowserController::notifyProgramNamesChanged() {
  VL::ORA::AUDIO::AmporaInstrument* owner = instrument();
  if (owner == nullptr) return;
  if (std::this_thread::get_id() == owner->uiThread())
    owner->updateHostDisplay();
  else
    postToUiThread([owner] { owner->updateHostDisplay(); }, owner);
}

std::unique_ptr<BrowserUserState> AQ4BrowserController::userState() const {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return userState_->clone();
}

std::vector<uint8_t> AQ4BrowserController::writeSavedState() const {
  std::unique_ptr<BrowserUserState> copy = userState();
  std::string url;
  if (getPresetUrl(activePresetId(), url) && !url.empty()) copy->setLastLoadedPreset(url);
  return copy->serialise();
}

bool AQ4BrowserController::readSavedState(const std::vector<uint8_t>& chunk) {
  std::unique_ptr<BrowserUserState> state = readUserState(chunk);
  const std::string url = state->lastLoadedPreset();
  ResultRequest request = state->rackRequest();
  request.target = 0;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    userState_ = std::move(state);
  }
  runQuery(request, [this, &url](const ResultList&) {
    int32_t id = -1;
    findPresetByUrl(url, id);
    restoredActivePresetId_.store(id);
  });
  if (manager_ == nullptr) restoredActivePresetId_.store(-1);
  publishSnapshot(false);
  return true;
}

std::vector<uint8_t> AQ4BrowserController::writeState() const { return writeSavedState(); }

void AQ4BrowserController::readState(const std::vector<uint8_t>& state) {
  if (state.empty()) return;
  try {
    readSavedState(state);
  } catch (const std::exception& error) {
    std::cerr << "Browser state: " << error.what() << std::endl;
  }
}

// ---------------------------------------------------------------------------
// Rescan

void AQ4BrowserController::finishRescanStep() {
  if (stopRequested_.load()) return;
  std::function<void()> callback;
  {
    std::lock_guard<std::mutex> lock(rescanCallbackMutex_);
    callback = rescanFinishedCallback_;
  }
  if (callback) callback();
}

void AQ4BrowserController::reportImportProgress(int32_t phase, float fraction) {
  if (stopRequested_.load() || manager_ == nullptr) return;
  postToUiThread([this, phase, fraction] { manager_->importProgressCallbacks.raise(phase, fraction); }, this);
}

void AQ4BrowserController::rescanDatabase() {
  if (rescanStarted_) {
    finishRescanStep();
    return;
  }
  rescanStarted_ = true;
  if (manager_ != nullptr && MGR::AQ4BrowserManager::hasDatabaseMessage())
    manager_->databaseMessageCallbacks.raise(MGR::AQ4BrowserManager::databaseMessage());
  bool rescan = false;
  VL::GP::registryReadBool("RescanDatabase", false, rescan);
  actionLog_.clear();
  postCommand(
      [this] {
        if (manager_ != nullptr && manager_->removeMissingPresets(actionLog_)) VL::DB::commitAttributeDatabase();
      },
      [this] {
        postToUiThread(
            [this] {
              // Removed presets leave the browser's lists.
              if (manager_ != nullptr && !actionLog_.actions().empty()) manager_->notifyDatabaseListeners();
              actionLog_.clear();
            },
            this);
      },
      this);
  if (rescan)
    rescanPresetFolders();
  else
    finishRescanStep();
  if (activePresetId() == -1) activePresetId_.store(restoredActivePresetId_.load());
  publishSnapshot(false);
  clearModified();
  activePresetListeners.notify(activePresetId());
}

void AQ4BrowserController::rescanPresetFolders() {
  const auto progress = [this](const MGR::ScanProgress& p) { reportImportProgress(p.phase, p.fraction); };
  postCommand(
      [this, progress] {
        if (manager_ != nullptr)
          manager_->scanPresetFolder(VL::ORA::COMP::factoryRackPresetsFolderPath(), kFactoryScanPackId, progress);
      },
      [this] { finishRescanStep(); }, this);
  postCommand(
      [this, progress] {
        if (manager_ != nullptr)
          manager_->scanPresetFolder(std::filesystem::u8path(manager_->userRackPresetsFolder()), MGR::kUserPackId,
                                     progress);
      },
      [this] { finishRescanStep(); }, this);
  postCommand(
      [this, progress] {
        if (manager_ == nullptr) return;
        manager_->scanComponentPresets(true, MGR::defaultBankName, progress);
        manager_->notifyDatabaseListeners();
      },
      [this] { finishRescanStep(); }, this);
  postCommand([] { VL::GP::registryWriteBool("RescanDatabase", false); }, [this] { reportImportProgress(2, 1.0f); },
              this);
}

// ---------------------------------------------------------------------------
// Saving

SavePresetError AQ4BrowserController::savePresetAs(const std::string& name, int32_t action) {
  if (name.empty()) return NameEmpty;
  if (rackPresetNameExists(name)) return PresetExists;
  if (!isValidPresetName(name) || !isFileNameText(name)) return NameInvalid;
  int32_t id = -1;
  if (action == 1) {
    const int32_t active = activePresetId();
    std::string author, vendor, comment, date;
    getPresetAuthor(active, author);
    getPresetVendor(active, vendor);
    getPresetComment(active, comment);
    getPresetModificationDate(active, date);
    id = resaveRackPresetAs(name, author, vendor, comment, date);
  } else {
    id = saveNewRackPresetAs(name);
  }
  return id == -1 ? UnknownError : NoError;
}

namespace {

void fillSoundInfo(VL::PM::PRS::AQSoundInfo& info, const std::string& name, const std::string& author,
                   const std::string& vendor, const std::string& comment) {
  info.name = name;
  info.author = author;
  info.vendor = vendor;
  info.comment = comment;
}

}  // namespace

int32_t AQ4BrowserController::saveNewRackPresetAs(const std::string& name) {
  VL::PM::PRS::AQSoundInfo info;
  info.banks.insert(MGR::defaultBankName);
  fillSoundInfo(info, name, std::string(), std::string(), std::string());
  return saveRackPreset(name, info, info, 0, std::string());
}

int32_t AQ4BrowserController::resaveRackPresetAs(const std::string& name, const std::string& author,
                                                 const std::string& vendor, const std::string& comment,
                                                 const std::string& modificationDate) {
  VL::ORA::AUDIO::AmporaInstrument* owner = instrument();
  VL::PM::PRS::AQSoundInfo info = owner != nullptr ? owner->soundInfo() : VL::PM::PRS::AQSoundInfo();
  fillSoundInfo(info, name, author, vendor, comment);
  if (owner != nullptr) {
    VL::GP::Document state;
    if (owner->writeInstrumentState(state)) {
      info.typeCode = VL::PM::PRS::kTypeCodeUndefined;
      VL::PM::PRS::refreshFromStateXml(info, state);
    }
  }
  return saveRackPreset(name, info, info, 0, modificationDate);
}

int32_t AQ4BrowserController::saveRackPreset(const std::string& name, VL::PM::PRS::AQSoundInfo containerInfo,
                                             const VL::PM::PRS::AQSoundInfo& presetInfo, int32_t rating,
                                             const std::string& modificationDate) {
  (void)containerInfo;
  if (manager_ == nullptr || name.empty() || !isValidPresetName(name) || !isFileNameText(name)) return -1;
  if (manager_->saveAsFactoryContent) {
    const std::vector<MacroAssignmentError> errors = macroErrors();
    if (!errors.empty()) {
      manager_->errorListCallbacks.raise(
          std::vector<std::string>{"The following errors were detected:\n" + formatMacroErrors(errors)});
      return -1;
    }
  }
  VL::ORA::AUDIO::AmporaInstrument* owner = instrument();
  VL::ORA::VLS::RackRepository repository;
  if (!repository.storeInstrumentAsNewPreset(owner, name)) return -1;
  const uint32_t pack = manager_->saveAsFactoryContent ? MGR::kFactoryPackId : MGR::kUserPackId;
  VL::ORA::VLS::PresetMetadata metadata = repository.metadata();
  metadata.soundInfo = presetInfo;
  repository.setMetadata(metadata);
  const std::filesystem::path path = manager_->newRackPresetFilePath(name);
  {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
  }
  uint32_t status = 0;
  if (repository.saveToFile(status, path.u16string()) != 0) return -1;
  const MGR::PresetEntryResult added =
      manager_->addPresetFileToDatabase(path, MGR::kUserPackId, true, true, true, false, false);
  if (!added.changed || added.item == -1) return -1;
  const int32_t id = added.item;
  manager_->writeTagsToPresetFile(id);
  manager_->setItemProperty(id, keyId(MGR::packIdKey), VL::DB::PropertyValue(static_cast<int32_t>(pack)), true, true);
  manager_->setPresetRating(id, rating, true);
  manager_->notifyDatabaseListeners();
  manager_->setModificationDate(id, modificationDate);
  if (owner != nullptr) {
    VL::PM::PRS::AQSoundInfo info = owner->soundInfo();
    MGR::AQ4BrowserManager::readSoundInfoFromDatabase(info, id);
    owner->setSoundInfo(info);
  }
  clearModified();
  setActivePresetId(id, true);
  VL::ORA::APP::trackRackPresetSave(rackDatabase());
  return id;
}

bool AQ4BrowserController::saveComponentPresetAs(const VL::ORA::COMP::ComponentDescriptor& descriptor,
                                                 const std::string& presetName, const std::string& bankName) {
  return manager_ != nullptr && manager_->addComponentPresetToDatabase(descriptor, presetName, bankName, true, true);
}

// ---------------------------------------------------------------------------
// Name suggestion

std::string AQ4BrowserController::suggestPresetName(std::string name) const {
  if (name.empty()) name = "New Preset";
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  name = MGR::AQ4BrowserManager::sanitizePresetFileName(name);
  if (name.empty()) name = "New Preset";
  if (!rackPresetNameExists(name)) return name;
  std::set<std::string> taken;
  const int32_t nameKey = keyId(MGR::nameAttribute);
  for (int32_t item : MGR::AQ4BrowserManager::itemsOfType(MGR::rackPresetScheme)) {
    std::string other;
    if (MGR::AQ4BrowserManager::getItemStringProperty(item, nameKey, other))
      taken.insert(VL::DB::upperCaseBytes(other));
  }
  return makeUniquePresetName(name, [&](const std::string& candidate) {
    if (taken.count(VL::DB::upperCaseBytes(candidate)) != 0) return true;
    std::error_code error;
    return manager_ != nullptr && std::filesystem::exists(manager_->newRackPresetFilePath(candidate), error);
  });
}

std::string AQ4BrowserController::makeUniquePresetName(std::string candidate,
                                                       const std::function<bool(const std::string&)>& taken) {
  while (taken(candidate)) {
    // The longest suffix that reads as an integer, never the whole text.
    std::size_t suffixLength = 0;
    for (std::size_t length = 1; length < candidate.size(); ++length) {
      if (!readsAsInteger(candidate.substr(candidate.size() - length))) break;
      suffixLength = length;
    }
    std::string next = "1";
    if (suffixLength > 0) {
      next = incrementDecimal(candidate.substr(candidate.size() - suffixLength));
      candidate.erase(candidate.size() - suffixLength);
    }
    candidate += " " + next;
  }
  return candidate;
}

// ---------------------------------------------------------------------------
// Deleting, renaming, importing

std::string AQ4BrowserController::deletionConfirmationText(int32_t count) {
  return "The " + std::to_string(count) + " selected " + (count < 2 ? "item" : "items") +
         " will be removed from the library and deleted from disk.";
}

bool AQ4BrowserController::isInsideUserFolder(const std::filesystem::path& path) const {
  if (manager_ == nullptr || path.empty()) return false;
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::weakly_canonical(std::filesystem::u8path(manager_->userRackPresetsFolder()), error);
  if (error) return false;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  return isPrefixOf(folder, resolved);
}

bool AQ4BrowserController::deleteRackPreset(int32_t presetId, bool commit, bool notify) {
  if (manager_ == nullptr || presetId == -1 || MGR::AQ4BrowserManager::itemKind(presetId) != MGR::kRackPresetKind)
    return false;
  // Only the user's own presets, and only files inside the user folder.
  if (MGR::AQ4BrowserManager::isNonUserPackPreset(presetId) || MGR::AQ4BrowserManager::isLegacyRackPresetUrl(presetId))
    return false;
  const std::filesystem::path path = presetFilePath(presetId);
  if (!isInsideUserFolder(path)) return false;
  std::error_code error;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) ||
      std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
    std::filesystem::remove(path, error);
  if (presetId == activePresetId()) setActivePresetId(-1, false);
  manager_->removePresetEntry(presetId, commit, notify);
  return true;
}

int32_t AQ4BrowserController::deletePresets(const std::vector<std::string>& urls) {
  int32_t deleted = 0;
  for (const std::string& url : urls) {
    int32_t id = -1;
    findPresetByUrl(url, id);
    if (id != -1 && deleteRackPreset(id, true, true)) ++deleted;
  }
  return deleted;
}

bool AQ4BrowserController::deleteComponentPreset(int32_t presetId) {
  if (manager_ == nullptr || presetId == -1 || !MGR::AQ4BrowserManager::isComponentPresetItem(presetId) ||
      MGR::AQ4BrowserManager::isNonUserPackPreset(presetId))
    return false;
  std::string name;
  getPresetName(presetId, name);
  std::vector<std::string> components, banks;
  MGR::AQ4BrowserManager::entryTagNamesAtLevel2(presetId, components);
  MGR::AQ4BrowserManager::entryTagNamesAtLevel3(presetId, banks);
  const std::string component = components.size() == 1 ? components.front() : std::string();
  const std::string bank = banks.size() == 1 ? banks.front() : std::string();
  VL::ORA::DB::Database* db = rackDatabase();
  if (db != nullptr && db->componentsDatabase() != nullptr && !component.empty())
    db->componentsDatabase()->localPresets().deletePreset(component, name, bank);
  manager_->removePresetEntry(presetId, true, true);
  return true;
}

int32_t AQ4BrowserController::renamePreset(int32_t presetId, const std::string& newName, bool flag) {
  if (manager_ == nullptr || presetId == -1 || MGR::AQ4BrowserManager::isLegacyRackPresetUrl(presetId)) return -1;
  // The rename dialog's check: a name a file can carry.
  if (newName.empty() || newName.size() > 255 || !isFileNameText(newName) || !isValidPresetName(newName)) return -1;
  const int32_t id = manager_->renamePreset(presetId, newName, flag);
  if (id != -1 && presetId == activePresetId()) {
    if (VL::ORA::AUDIO::AmporaInstrument* owner = instrument()) {
      VL::PM::PRS::AQSoundInfo info = owner->soundInfo();
      getPresetName(id, info.name);
      owner->setSoundInfo(info);
    }
    setActivePresetId(id, true);
  }
  return id;
}

int32_t AQ4BrowserController::importPresetFile(const std::filesystem::path& path) {
  if (manager_ == nullptr || path.empty()) return -1;
  VL::GP::registryWriteString("LastFileImportPath", path.parent_path().u8string());
  // The extension exactly as the file type writes it.
  if (path.extension().u8string() != ".vaqr") return -1;
  return manager_->importPreset(path, true, true, 2);
}

bool AQ4BrowserController::importLegacyLibrary(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
  postCommand(
      [this, folder] {
        std::vector<std::filesystem::path> files;
        std::error_code walkError;
        for (std::filesystem::recursive_directory_iterator it(folder, walkError), end; !walkError && it != end;
             it.increment(walkError)) {
          if (stopRequested_.load()) return;
          std::error_code typeError;
          if (it->is_regular_file(typeError) && VL::ORA::COMP::extensionWithoutDot(it->path()) == "vaqr")
            files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (std::size_t i = 0; i < files.size() && !stopRequested_.load(); ++i) {
          manager_->importPreset(files[i], i + 1 == files.size(), false, 2);
          reportImportProgress(0, static_cast<float>(i + 1) / static_cast<float>(files.size()));
        }
        if (!stopRequested_.load()) manager_->notifyDatabaseListeners();
        finishRescanStep();
      },
      [this] { reportImportProgress(2, 1.0f); }, this);
  return true;
}

// ---------------------------------------------------------------------------
// Tags

// The tag edits below record nothing: with the recording off the undo
// buffer performs and drops every command submitted meanwhile.

void AQ4BrowserController::addTagToHierarchy(const TagPath& path, bool useCommand) {
  if (manager_ == nullptr || path.depth() == 0) return;
  VL::PM::UndoRecordingOff off(*this);
  try {
    if (useCommand) {
      VL::PM::ScopedUndoTransaction scope(this, "Add Tag: " + path.text());
      submit(std::make_unique<MGR::AQ4BrowserModifyTagHierarchyUndoCommand>(path, *manager_, true, true, true));
    } else {
      manager_->defineTagPath(path, true, true, true);
      manager_->notifyDatabaseListeners();
    }
  } catch (...) {
    if (VL::PM::UndoBuffer* buffer = undoBuffer()) buffer->clear();
  }
}

void AQ4BrowserController::assignTag(int32_t presetId, const TagPath& path, bool commit, bool notify) {
  if (manager_ == nullptr || presetId == -1 || path.depth() == 0) return;
  VL::PM::UndoRecordingOff off(*this);
  try {
    VL::PM::ScopedUndoTransaction scope(this, "Assign Tag: " + path.text());
    submit(std::make_unique<MGR::AQ4BrowserTagPresetUndoCommand>(presetId, path, *manager_, true, commit, notify));
  } catch (...) {
    if (VL::PM::UndoBuffer* buffer = undoBuffer()) buffer->clear();
  }
}

std::string AQ4BrowserController::addTagFromEditText(const std::string& root, const std::string& text) {
  TagPath path;
  path.kind = root == MGR::componentPresetScheme ? MGR::kComponentPresetKind : MGR::kRackPresetKind;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t slash = text.find('/', start);
    const std::string level = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (level.empty() || level.find('\t') != std::string::npos || level.find('\0') != std::string::npos) return {};
    path.levels.push_back(level);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (path.depth() == 0 || path.depth() > MGR::kMaxTagDepth) return {};
  addTagToHierarchy(path, false);
  if (!MGR::AQ4BrowserManager::isTagPathDefined(path)) return {};
  return path.text();
}

void AQ4BrowserController::submitBatchTags(std::map<std::string, std::vector<int32_t>> batch, bool assigns) {
  if (manager_ == nullptr) return;
  VL::PM::UndoRecordingOff off(*this);
  try {
    VL::PM::ScopedUndoTransaction scope(this, "Tag Presets");
    auto command = std::make_unique<MGR::AQ4BrowserBatchTagPresetUndoCommand>(std::move(batch), *manager_, assigns);
    command->commit = true;
    command->notify = true;
    submit(std::move(command));
  } catch (...) {
    if (VL::PM::UndoBuffer* buffer = undoBuffer()) buffer->clear();
  }
}

bool AQ4BrowserController::tagMatchesSearch(const TagPath& path, const std::string& search) {
  if (search.empty()) return true;
  const std::string wanted = VL::DB::upperCaseBytes(search);
  const auto contains = [&wanted](const std::string& text) {
    return VL::DB::upperCaseBytes(text).find(wanted) != std::string::npos;
  };
  if (path.depth() >= 1 && contains(path.levels[0])) return true;
  if (path.depth() >= 2) return contains(path.levels[1] == "Flanger" ? std::string("Chorus Flanger") : path.levels[1]);
  return false;
}

bool AQ4BrowserController::isFavourite(const std::string& text) const {
  VL::ORA::DB::Database* db = rackDatabase();
  return db != nullptr && db->componentsDatabase() != nullptr && db->componentsDatabase()->isFavorite(text);
}

std::string AQ4BrowserController::rackTagText(const std::string& name) {
  TagPath path;
  path.kind = MGR::kRackPresetKind;
  path.levels.push_back(name);
  return path.text();
}

std::string AQ4BrowserController::orderTagPathText(const std::vector<std::string>& userSpaceTags, bool ownOrder) {
  if (userSpaceTags.size() == 1 && ownOrder) return userSpaceTags.front();
  return MGR::AQ4BrowserManager::curatedTagPath().text();
}

}  // namespace VL::ORA::GUI
