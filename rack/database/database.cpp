#include "rack/database/database.h"

#include <fmt/format.h>

#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "platform/registry.h"
#include "platform/xml.h"
#include "rack/component/content_locations.h"
#include "rack/component/stompdeck_interface.h"
#include "rack/database/components_database.h"
#include "rack/component/rack_lock.h"
#include "rack/database/event_database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"

namespace VL::ORA::DB {

namespace fs = std::filesystem;

namespace {

std::atomic<int32_t> gInstanceCounter{0};
std::atomic<int32_t> gLiveCount{0};
std::atomic<bool> gUserDatabaseRestored{false};

// Where the undo error message sends the user; a setting, so a distributor
// can name its own address.
constexpr const char* kSupportAddressSetting = "SupportAddress";
constexpr const char* kDefaultSupportAddress = "https://www.velorine.com/support";

template <class T>
std::unique_ptr<T> makeOrNull() {
  try {
    return std::make_unique<T>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Command execution

VL::PM::UndoBuffer* BlockingUndoSubscriber::undoBuffer() {
  Database* db = subscriberDatabase();
  return db != nullptr ? db->ownUndoBuffer() : nullptr;
}

std::string undoErrorMessage(const std::string& commandName) {
  std::string address;
  VL::GP::registryReadString(kSupportAddressSetting, kDefaultSupportAddress, address);
  return fmt::format(
      "The Command {} has caused a serious error in the Undo-System. The application may be instable now.\n"
      "Please save your work as soon as possible and report this error to {}.",
      commandName, address);
}

void BlockingUndoSubscriber::reportUndoError(const std::string& commandName) {
  Database* db = subscriberDatabase();
  if (db == nullptr || db->uiDatabase() == nullptr) return;
  db->uiDatabase()->postMessage(undoErrorMessage(commandName), "Error");
}

bool BlockingUndoSubscriber::execute(std::unique_ptr<VL::PM::UndoCommand> command, int32_t kind) {
  if (!command) return false;
  Database* db = subscriberDatabase();
  RackAccessLock access;
  if (db != nullptr && db->soundDatabase() != nullptr) db->soundDatabase()->rack().lock(access, kind);
  try {
    return submit(std::move(command));
  } catch (const VL::PM::UndoSyncError& error) {
    reportUndoError(error.commandName());
    if (VL::PM::UndoBuffer* buffer = undoBuffer()) buffer->clear();
    return false;
  }
}

// ---------------------------------------------------------------------------
// Life cycle

Database::Database() : instanceNumber_(gInstanceCounter.fetch_add(1)) {
  gLiveCount.fetch_add(1);
  int32_t setting = 2;
  VL::GP::registryReadInt("Stompdeck1", 2, setting, VL::GP::RegistryView::UserThenMachine);
  stompdeck1Setting_ = setting;
}

Database::~Database() {
  // Nothing the history still holds may outlive the databases its
  // commands refer to: it is dropped (and the worker's pass waited for)
  // while they all exist.
  if (undoBuffer_) {
    try {
      undoBuffer_->shutdown();
      undoBuffer_->flushWorker();
    } catch (...) {
    }
  }
  if (componentsDatabase_) componentsDatabase_->reset();
  if (realTimeControlDatabase_) realTimeControlDatabase_->hostAutomation().clearSlots();
  // The sound database (with the rack and its audio rack) goes first: its
  // worker stops and its components are deleted while the other databases
  // still exist.
  soundDatabase_.reset();
  componentsDatabase_.reset();
  realTimeControlDatabase_.reset();
  uiDatabase_.reset();
  undoBuffer_.reset();
  stompdeck2Interface_.reset();
  stompdeck3Interface_.reset();
  // The host may process again: the rack is gone, and the instrument no
  // longer hands its blocks to it.
  for (; processingHolds_ > 0; --processingHolds_)
    if (instrument_ != nullptr) instrument_->resumeHostProcessing();
  gLiveCount.fetch_sub(1);
}

int32_t Database::liveCount() { return gLiveCount.load(); }

void Database::initialise() {
  if (initialised_.load()) return;
  // A foot-controller interface that cannot be made stays null.
  stompdeck2Interface_ = makeOrNull<VL::ORA::COMP::Stompdeck2Interface>();
  stompdeck3Interface_ = makeOrNull<VL::ORA::COMP::Stompdeck3Interface>();
  uiDatabase_ = std::make_unique<UIDatabase>();
  soundDatabase_ = std::make_unique<SoundDatabase>();
  realTimeControlDatabase_ = std::make_unique<RealTimeControlDatabase>();
  componentsDatabase_ = std::make_unique<ComponentsDatabaseAQ>();
  componentsDatabase_->startUp();
  undoBuffer_ = std::make_unique<VL::PM::UndoBuffer>();
  undoBuffer_->setStrict(true);
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(*undoBuffer_);
    undoBuffer_->setCountLimit(20);
    undoBuffer_->setMemoryLimit(0x200000);
  }
  // The processing defaults reach the foot-controller interfaces and the
  // rack unless the root already runs at them.
  if (!(sampleRate_.load() == 88200.0f && blockSize_.load() == 128)) setRateAndBlockSize(88200.0f, 128);
  // Attach the tree to this root.
  database_ = this;
  attachChild(*uiDatabase_);
  attachChild(*componentsDatabase_);
  attachChild(*realTimeControlDatabase_);
  attachChild(*soundDatabase_);
  if (stompdeck2Interface_) stompdeck2Interface_->start();
  if (stompdeck3Interface_) stompdeck3Interface_->start();
  undoBuffer_->setRecording(true);
  initialised_.store(true);
  // A root built again after a shutdown lets the host process again.
  for (; processingHolds_ > 0; --processingHolds_)
    if (instrument_ != nullptr) instrument_->resumeHostProcessing();
}

void Database::shutdown() {
  if (!initialised_.load()) return;
  if (instrument_ != nullptr) {
    instrument_->suspendHostProcessing();
    ++processingHolds_;
  }
  initialised_.store(false);
  if (soundDatabase_) soundDatabase_->setStopped();
  if (componentsDatabase_) componentsDatabase_->reset();
  if (undoBuffer_) undoBuffer_->shutdown();
  // The controllers go before the components their assignments target
  // (the history that could bring them back is gone).
  if (realTimeControlDatabase_) realTimeControlDatabase_->remoteControl().events().removeAllControls();
  if (soundDatabase_) soundDatabase_->rack().shutdown();
  if (stompdeck2Interface_) stompdeck2Interface_->stop();
  if (stompdeck3Interface_) stompdeck3Interface_->stop();
  stompdeck2Interface_.reset();
  stompdeck3Interface_.reset();
}

void Database::connectFootControllers() {
  if (stompdeck2Interface_) stompdeck2Interface_->setInstrument(instrument_);
  if (stompdeck3Interface_) stompdeck3Interface_->setInstrument(instrument_);
}

bool Database::recordParameterEdit(const std::string& stepName, std::unique_ptr<VL::PM::UndoCommand> record) {
  if (!record) return false;
  VL::PM::ScopedUndoTransaction transaction(this, stepName);
  return execute(std::move(record), 6);
}

VL::ORA::COMP::CmajorEngineCache* Database::applicationMember() const {
  return instrument_ != nullptr ? instrument_->applicationMember() : nullptr;
}

float Database::cpuLoad() const { return instrument_ != nullptr ? instrument_->cpuLoad() : 0.0f; }

float Database::hostSampleRate() const { return instrument_ != nullptr ? instrument_->hostSampleRate() : 0.0f; }

void Database::setRateAndBlockSize(float rate, int32_t blockSize) {
  if (rate == sampleRate_.load() && blockSize == blockSize_.load()) return;
  sampleRate_.store(rate);
  blockSize_.store(blockSize);
  if (stompdeck2Interface_) stompdeck2Interface_->setSampleRate(rate);
  if (stompdeck3Interface_) stompdeck3Interface_->setSampleRate(rate);
  if (soundDatabase_) soundDatabase_->rack().setSampleRate(rate, blockSize);
}

// ---------------------------------------------------------------------------
// State

namespace {

// Counts a state read for its duration (see Database::loadingState).
class StateRead {
 public:
  explicit StateRead(std::atomic<int32_t>& reads) : reads_(reads) { reads_.fetch_add(1); }
  ~StateRead() { reads_.fetch_sub(1); }
  StateRead(const StateRead&) = delete;
  StateRead& operator=(const StateRead&) = delete;

 private:
  std::atomic<int32_t>& reads_;
};

}  // namespace

void Database::readXml(const VL::GP::XmlNode& root, bool fullLoad) {
  const StateRead reading(stateReads_);
  // All or nothing: a reader that throws leaves the rack as it was (the
  // "Load" step recorded so far is run back and dropped).
  VL::PM::UndoBuffer* buffer = undoBuffer_.get();
  std::unique_lock<VL::PM::UndoBuffer> hold;
  if (buffer != nullptr) hold = std::unique_lock<VL::PM::UndoBuffer>(*buffer);
  const size_t entriesBefore = buffer != nullptr ? buffer->undoCount() : 0;
  try {
    VL::PM::ScopedUndoTransaction transaction(this, "Load");
    // The connections go first, recorded, so that undoing the load brings
    // them back with the components they joined.
    if (realTimeControlDatabase_) realTimeControlDatabase_->modulation().removeAllConnections();
    if (soundDatabase_) soundDatabase_->readXml(root, fullLoad);
    if (realTimeControlDatabase_) realTimeControlDatabase_->readXml(root);
    if (soundDatabase_) {
      soundDatabase_->clearModified();
      // Refreshes the macros' user interface after the load, and again when
      // the step is undone or redone.
      Rack* rack = &soundDatabase_->rack();
      auto refresh = [rack](bool, int) { rack->markMacrosForRefresh(); };
      execute(std::make_unique<VL::PM::GenericUndoCommand<decltype(refresh)>>("Update Macros UI", refresh), 6);
    }
  } catch (...) {
    if (buffer != nullptr && buffer->undoCount() > entriesBefore && buffer->undoName() == "Load") {
      try {
        buffer->rollBackNewest();
      } catch (...) {
        // A step that cannot be run back leaves no history to replay it.
        buffer->clear();
      }
    }
    throw;
  }
}

void Database::writeXml(VL::GP::XmlNode& root) const {
  if (soundDatabase_) soundDatabase_->writeXml(root);
  if (realTimeControlDatabase_) realTimeControlDatabase_->writeXml(root);
}

bool Database::readChunk(VL::GP::Stream& stream, bool skipRemoteControl) {
  const StateRead reading(stateReads_);
  VL::PM::ScopedUndoTransaction transaction(this, "Load");
  bool ok = true;
  if (soundDatabase_) ok = soundDatabase_->readChunk(stream);
  if (ok && realTimeControlDatabase_) {
    // The connections of the rack that was there go, recorded; the section
    // brings its own (a rack section that could not be read leaves them).
    realTimeControlDatabase_->modulation().removeAllConnections();
    realTimeControlDatabase_->readChunk(stream, skipRemoteControl);
    realTimeControlDatabase_->remoteControl().events().refreshAssignments();
  }
  // A section that could not be read changed nothing: the rack keeps its
  // modified mark (its unsaved changes are still unsaved).
  if (ok && soundDatabase_) soundDatabase_->clearModified();
  return ok;
}

void Database::wakeBackgroundWorker() noexcept {
  if (soundDatabase_) soundDatabase_->rack().setEventSignal();
}

void Database::endOfBlockUpdate() noexcept {
  if (realTimeControlDatabase_) realTimeControlDatabase_->endOfBlockUpdate();
}

void Database::uiTick() {
  processDeferredUndoClear();
  if (realTimeControlDatabase_ && initialised_.load()) realTimeControlDatabase_->tick();
}

void Database::processDeferredUndoClear() {
  if (undoClearRequested_.exchange(false) && undoBuffer_) undoBuffer_->clear();
}

// ---------------------------------------------------------------------------
// Application start

namespace {

// Empties the "Database" folder and nothing outside it: entries are removed
// without following links, and a "Database" that is itself a link is
// replaced by a folder of its own (what it points to stays).
void emptyDatabaseFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (ec || !fs::exists(status)) return;
  if (!fs::is_directory(status)) {
    fs::remove(folder, ec);
    return;
  }
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  for (const fs::path& entry : entries) fs::remove_all(entry, ec);
}

void copyNoOverwrite(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::file_status status = fs::status(from, ec);
  if (ec) return;
  if (fs::is_directory(status))
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  else if (fs::is_regular_file(status))
    fs::copy_file(from, to, fs::copy_options::skip_existing, ec);
}

}  // namespace

bool restoreUserDatabase(bool force) {
  try {
    const fs::path folder = VL::ORA::COMP::databaseFolderPath();
    const fs::path entry = VL::ORA::COMP::presetDatabaseFolderPath();
    std::error_code ec;
    const bool present = fs::exists(fs::symlink_status(entry, ec)) && !ec;
    if (present && !force) return false;
    if (force) emptyDatabaseFolder(folder);
    fs::create_directories(entry, ec);
    const fs::path factory = VL::ORA::COMP::factoryPresetDatabaseFolderPath();
    if (fs::is_directory(factory, ec))
      copyNoOverwrite(factory, entry);
    else
      copyNoOverwrite(factory, entry / factory.filename());
    copyNoOverwrite(factory.parent_path() / "User.pmad", folder / "User.pmad");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool userDatabaseRestored() { return gUserDatabaseRestored.load(); }

void clearUserDatabaseRestored() { gUserDatabaseRestored.store(false); }

void setUpPresetManagerFolders(const std::function<bool()>& presetManagerNeedsRescan) {
  try {
    std::error_code ec;
    fs::create_directories(VL::ORA::COMP::rackPresetsFolderPath(), ec);
    fs::create_directories(VL::ORA::COMP::componentPresetsFolderPath(), ec);
    fs::create_directories(VL::ORA::COMP::databaseFolderPath(), ec);

    const bool rescan = presetManagerNeedsRescan && presetManagerNeedsRescan();

    int32_t version = 0;
    VL::GP::registryReadInt("version", 0, version);
    const bool versionChanged = version != kProductSettingsVersion;
    if (versionChanged) VL::GP::registryWriteInt("version", kProductSettingsVersion);

    bool reset = false;
    VL::GP::registryReadBool(kResetDatabaseSetting, false, reset);
    if (reset) VL::GP::registryWriteBool(kResetDatabaseSetting, false);

    const bool restored = restoreUserDatabase(reset);
    gUserDatabaseRestored.store(restored);

    if (rescan || versionChanged || restored) VL::GP::registryWriteBool("RescanDatabase", true);

    const fs::path assignments = VL::ORA::COMP::controllerAssignmentsFilePath();
    if (!fs::exists(fs::symlink_status(assignments, ec)))
      copyNoOverwrite(VL::ORA::COMP::factoryControllerAssignmentsFilePath(), assignments);

    VL::GP::registryWriteString(VL::ORA::COMP::productFolderName() + " PresetManagerDirectory",
                                VL::ORA::COMP::databaseFolderPath().string());
  } catch (...) {
    // Start-up goes on whatever the file system or the settings report.
  }
}

}  // namespace VL::ORA::DB
