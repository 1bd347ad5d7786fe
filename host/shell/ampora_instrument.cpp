#include "host/shell/ampora_instrument.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "host/shell/app/ampora_app.h"
#include "host/shell/app/usage_events.h"
#include "host/shell/browser/browser_controller.h"
#include "rack/database/audio_rack.h"
#include "host/core/thread_helpers.h"
#include "host/shell/interface_base.h"
#include "platform/stream.h"
#include "platform/timing.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/content_locations.h"
#include "rack/component/component.h"
#include "rack/component/controller_events.h"
#include "rack/component/midi_message.h"
#include "rack/database/component_repository.h"
#include "rack/database/components_database.h"
#include "rack/database/local_presets_db.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "rack/component/undo.h"
#include "rack/components/macros.h"
#include "presets/container/item_format.h"

namespace VL::ORA::AUDIO {

using VL::ORA::COMP::AudioSystemData;

namespace {

std::mutex& instancesMutex() {
  static std::mutex m;
  return m;
}

std::set<AmporaInstrument*>& instances() {
  static std::set<AmporaInstrument*> s;
  return s;
}

// Most channels the instrument hands to the rack per direction.
constexpr int32_t kMaxChannels = 8;
// Silence for side-chain channels the sanitising drops (no allocation on
// the audio thread).
constexpr int32_t kZeroFrames = 8192;
const float kZeros[kZeroFrames] = {};

}  // namespace

// ---------------------------------------------------------------------------
// The undo command of the edit buffer's sound info

class AmporaInstrument::SetEditBufferSoundInfoCmd : public VL::PM::UndoCommand {
 public:
  SetEditBufferSoundInfoCmd(AmporaInstrument* instrument, VL::PM::PRS::AQSoundInfo info)
      : instrument_(instrument), info_(std::move(info)) {
    setName("Set Sound Info");
  }
  bool perform(bool forward, int mode) override {
    (void)forward;
    (void)mode;
    {
      std::lock_guard<std::recursive_mutex> lock(instrument_->mutex_);
      std::swap(instrument_->soundInfo_, info_);
    }
    instrument_->notifySoundInfoChanged();
    return true;
  }

 private:
  AmporaInstrument* instrument_;
  VL::PM::PRS::AQSoundInfo info_;
};

// ---------------------------------------------------------------------------
// Construction

namespace {

// The rack database's local presets (none while the instrument has no rack
// database) as the preset manager's component-preset store.
class LocalPresetStore : public VL::PM::MGR::ComponentPresetStore {
 public:
  explicit LocalPresetStore(std::function<VL::ORA::DB::LocalPresetsDB*()> source) : source_(std::move(source)) {}
  std::vector<std::string> bankNames(uint32_t typeId) override {
    std::vector<std::string> names;
    VL::ORA::DB::LocalPresetsDB* store = source_();
    if (store == nullptr) return names;
    store->ensureRepositories(typeId);
    const auto table = store->repositories().find(typeId);
    if (table != store->repositories().end())
      for (const auto& entry : table->second) names.push_back(entry.first);
    return names;
  }
  std::vector<std::string> presetNames(uint32_t typeId, const std::string& bank) override {
    std::vector<std::string> names;
    if (VL::ORA::DB::LocalPresetsDB* store = source_()) store->listBankPresets(typeId, bank, names);
    return names;
  }
  std::optional<uint32_t> findPreset(uint32_t typeId, const std::string& name, const std::string& bank) override {
    VL::ORA::DB::LocalPresetsDB* store = source_();
    if (store == nullptr) return std::nullopt;
    const VL::ORA::DB::PresetModuleRef found = store->findPresetModule(typeId, name, bank);
    if (!found) return std::nullopt;
    return found.repository->packCode();
  }

 private:
  std::function<VL::ORA::DB::LocalPresetsDB*()> source_;
};

}  // namespace

AmporaInstrument::AmporaInstrument(VL::AB::InterfaceBase* host) : IInstrument(host, kParameterCount) {
  // Nodes 0 .. 256 on the free list in that order; one of them becomes the
  // queue's dummy.
  for (uint32_t i = 0; i < kQueueNodes; ++i) nodes_[i].next.store(pack(i + 1 < kQueueNodes ? i + 1 : kNone, 0));
  freeList_.store(pack(0, 0));
  const uint32_t dummy = takeFreeNode();
  nodes_[dummy].next.store(pack(kNone, 0));
  head_.store(pack(dummy, 0));
  tail_.store(pack(dummy, 0));
  for (auto& f : parameterUsed_) f.store(false);
  for (auto& f : controllerUsed_) f.store(false);
  for (auto& f : noteUsed_) f.store(false);
  {
    std::lock_guard<std::mutex> lock(instancesMutex());
    instances().insert(this);
  }
  if (host != nullptr) host->setQueueEditNotifications(true);
  presetManager_ = std::make_unique<VL::PM::MGR::AQ4BrowserManager>(
      VL::ORA::COMP::rackPresetsFolderPath().u8string(), VL::ORA::COMP::componentPresetsFolderPath().u8string());
  presetManager_->attachInstrument(this);
  presetManager_->setPresetInstrument(this);
  componentPresetStore_ = std::make_unique<LocalPresetStore>([this]() -> VL::ORA::DB::LocalPresetsDB* {
    if (database_ == nullptr || database_->componentsDatabase() == nullptr) return nullptr;
    return &database_->componentsDatabase()->localPresets();
  });
  presetManager_->setComponentPresetStore(componentPresetStore_.get());
  // A component preset's new order goes into the user's bank files of its
  // type (factory presets are never rewritten).
  presetManager_->setComponentPresetFiles([this](uint32_t typeId) {
    std::vector<std::filesystem::path> files;
    if (database_ == nullptr || database_->componentsDatabase() == nullptr) return files;
    const std::filesystem::path folder =
        database_->componentsDatabase()->localPresets().typeFolder(VL::PM::MGR::kUserPackId, typeId);
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return files;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (it->path().extension() == ".vaqc" && it->is_regular_file(error)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
  });
}

AmporaInstrument::~AmporaInstrument() {
  try {
    deactivate();
  } catch (...) {
  }
  {
    std::lock_guard<std::mutex> lock(instancesMutex());
    instances().erase(this);
  }
  // The browser controller stops, the last changes reach the database file,
  // then the controller and the manager go.
  try {
    if (presetBrowser_ != nullptr) presetBrowser_->shutdown();
    presetManager_->shutdownBrowser();
  } catch (...) {
  }
  presetBrowser_ = nullptr;
  browser_.reset();
  presetManager_.reset();
}

size_t AmporaInstrument::liveInstruments() {
  std::lock_guard<std::mutex> lock(instancesMutex());
  return instances().size();
}

VL::ORA::DB::SoundDatabase* AmporaInstrument::soundDatabase() const {
  return database_ != nullptr ? database_->soundDatabase() : nullptr;
}

Rack* AmporaInstrument::audioRack() const {
  VL::ORA::DB::SoundDatabase* sound = soundDatabase();
  return sound != nullptr ? &sound->rack().audioRack() : nullptr;
}

void AmporaInstrument::setHostRecord(int32_t kind, const std::string& product) {
  hostKind_ = kind;
  hostIsKind3_ = kind == 3;
  sideChainSanitise_.store(kind == 99 && product == "WaveLab");
}

VL::ORA::DB::ControllerBrowser* AmporaInstrument::controllerBrowser() const { return presetBrowser_; }

void AmporaInstrument::setProgramBrowser(std::unique_ptr<ProgramBrowser> browser) {
  if (presetBrowser_ != nullptr && presetBrowser_ != browser.get()) presetBrowser_->shutdown();
  presetBrowser_ = dynamic_cast<VL::ORA::GUI::AQ4BrowserController*>(browser.get());
  browser_ = std::move(browser);
}

// ---------------------------------------------------------------------------
// Life cycle

bool AmporaInstrument::activate() {
  if (activated_.load()) return true;
  try {
    createDatabase();
    database_->setInstrument(this);
    initialiseDatabase();
    attachChild(*presetManager_);
    loading_.store(true);
    // The default rack is set up as a state is loaded: the host hears of no
    // parameter change (it would record the defaults as automation).
    database_->setChunkLoading(true);
    try {
      database_->soundDatabase()->rack().addFixedComponents();
      // The user's stored input and output defaults of the rack's header.
      database_->soundDatabase()->applyDefaultInputSettings();
    } catch (...) {
      database_->setChunkLoading(false);
      throw;
    }
    database_->setChunkLoading(false);
    loading_.store(false);
    database_->connectFootControllers();
    if (lastRate_ != 0) database_->setRateAndBlockSize(float(lastRate_), kBlockSize);
    database_->soundDatabase()->setRunning();
  } catch (...) {
    loading_.store(false);
    destroyDatabase();
    attachChild(*presetManager_);
    return false;
  }
  activated_.store(true);
  // The rack-preset browser controller lives from the first activation on
  // (unless another program browser was set); its worker runs while the
  // instrument is activated, editor or not.
  if (!browser_) {
    auto controller = std::make_unique<VL::ORA::GUI::AQ4BrowserController>();
    controller->setManager(presetManager_.get());
    presetBrowser_ = controller.get();
    browser_ = std::move(controller);
  }
  if (presetBrowser_ != nullptr) presetBrowser_->startWorker();
  return true;
}

void AmporaInstrument::deactivate() {
  try {
    if (m_host != nullptr) m_host->stop();
    // The browser's worker may be inside the rack database: it finishes its
    // command and stops before the database goes.
    if (presetBrowser_ != nullptr) presetBrowser_->stopWorker();
    if (activated_.load()) {
      if (Rack* rack = audioRack()) rack->stopBackgroundWork();
      // The usage statistics describe the rack one last time before it goes.
      if (database_ != nullptr && database_->isInitialised()) VL::ORA::APP::trackApplicationEnd(database_);
      // The database's shutdown holds the host interface's processing while
      // the rack goes; the root lowers the hold again when it is deleted, at
      // the end of the deactivation, so a plug-in activated again processes
      // again (also after an activation that failed half-way).
      destroyDatabase();
      attachChild(*presetManager_);
    }
  } catch (...) {
    // Deactivation goes on whatever a part reports.
  }
  audioRunning_.store(false);
  activated_.store(false);
}

// ---------------------------------------------------------------------------
// The rack's owner

bool AmporaInstrument::processesAudio() const noexcept {
  return activated_.load() && m_host != nullptr && m_host->isProcessing();
}

void AmporaInstrument::suspendHostProcessing() {
  if (m_host != nullptr) m_host->suspendProcessing(true);
}

void AmporaInstrument::resumeHostProcessing() {
  if (m_host != nullptr) m_host->suspendProcessing(false);
}

VL::ORA::COMP::CmajorEngineCache* AmporaInstrument::applicationMember() const noexcept {
  return VL::ORA::APP::AmporaApp::runningCmajorEngineCache();
}

float AmporaInstrument::cpuLoad() const noexcept { return m_host != nullptr ? m_host->cpuLoad() : 0.0f; }

float AmporaInstrument::hostSampleRate() const noexcept { return m_host != nullptr ? float(m_host->hostRate()) : 0.0f; }

void AmporaInstrument::dispatchQueuedEvents() noexcept {
  if (!eventQueueEmpty()) drainEventQueue();
}

// ---------------------------------------------------------------------------
// Sample rate

void AmporaInstrument::applySampleRatePolicy() {
  rateChosen_ = true;
  if (m_host != nullptr) m_host->applyRatePolicy(m_host->hostRate());
}

void AmporaInstrument::applyRate(uint32_t rate) {
  if (rate == 0) return;
  lastRate_ = rate;
  if (database_ != nullptr) database_->setRateAndBlockSize(float(rate), kBlockSize);
}

void AmporaInstrument::setSampleRate(uint32_t rate) {
  if (rateChosen_ && m_host != nullptr) {
    // The interface's new ratio re-enters with the internal rate.
    if (m_host->applyRatePolicy(rate) && m_host->isInitialised()) return;
    rate = m_host->internalRate() != 0 ? m_host->internalRate() : rate;
  }
  applyRate(rate);
}

// ---------------------------------------------------------------------------
// Buses

namespace {

void nameBus(VL::AB::ChannelInfo& info, const char* name) {
  if (info.maxNameLength > 9)
    info.name = std::string("Ampora 6 ") + name;
  else if (info.maxNameLength >= 4)
    info.name = name;
}

}  // namespace

bool AmporaInstrument::getInputProperties(int32_t group, VL::AB::ChannelInfo& info) {
  nameBus(info, group == 1 ? "SideChain" : "In");
  info.arrangement = (m_host != nullptr && m_host->inputs() == 1) ? 1 : 2;
  return true;
}

bool AmporaInstrument::getOutputProperties(int32_t group, VL::AB::ChannelInfo& info) {
  (void)group;
  nameBus(info, "Out");
  info.arrangement = (m_host != nullptr && m_host->outputs() == 1) ? 1 : 2;
  return true;
}

// ---------------------------------------------------------------------------
// Programs

int32_t AmporaInstrument::getProgram() {
  const int32_t current = browser_ ? browser_->currentProgram() : -1;
  if (current >= 0) return current;
  if (hostKind_ == 50) {
    chunkLoadTime_ = VL::GP::currentTicks();
    chunkLoadTimeValid_ = true;
  }
  return 127;
}

void AmporaInstrument::setProgram(int32_t program) {
  const int64_t elapsed =
      chunkLoadTimeValid_ ? VL::GP::ticksToMilliseconds(chunkLoadTime_, VL::GP::currentTicks()) : 5000;
  if (database_ != nullptr && program >= 0) {
    if (holdCount_.load() <= 0 && hostCallsAllowed_.load() && elapsed > 2000) {
      if (browser_ && browser_->currentProgram() != program) browser_->selectProgram(program, true);
      chunkLoadTimeValid_ = false;
    }
  }
  if (holdCount_.load() > 0) holdCount_.fetch_sub(1);
}

void AmporaInstrument::getProgramName(int32_t program, std::string& name) {
  const int32_t current = getProgram();
  if (program == -1) {
    name = browser_ ? browser_->currentPresetName() : std::string();
    if (name.empty()) name = "no sound";
    return;
  }
  if (program == current) {
    const std::string edit = soundInfo().name;
    if (edit.empty()) {
      name = "no sound";
    } else if (edit.size() >= 3 && edit.front() == '[' && edit.back() == ']') {
      name = edit.substr(1, edit.size() - 2);
    } else {
      name = edit;
    }
    return;
  }
  if (!browser_ || !browser_->programName(program, name) || name.empty()) name = "no sound";
}

// ---------------------------------------------------------------------------
// Parameters

void AmporaInstrument::getParameterName(int32_t index, std::string& name) {
  if (database_ != nullptr && database_->realTimeControlDatabase() != nullptr)
    name = database_->realTimeControlDatabase()->hostAutomation().parameterName(index);
  else
    IInstrument::getParameterName(index, name);
}

void AmporaInstrument::getParameterProperties(int32_t index, VL::AB::ParameterInfo& info) {
  if (database_ != nullptr && database_->realTimeControlDatabase() != nullptr)
    database_->realTimeControlDatabase()->hostAutomation().parameterProperties(index, info);
  else
    IInstrument::getParameterProperties(index, info);
}

float AmporaInstrument::getParameter(int32_t index) {
  if (database_ == nullptr || database_->realTimeControlDatabase() == nullptr) return 0.0f;
  return database_->realTimeControlDatabase()->hostAutomation().value(index);
}

void AmporaInstrument::setParameter(int32_t index, float value, int32_t flags) {
  (void)flags;
  if (!VL::AB::inAudioContext() && m_host != nullptr) {
    // The real-time control database belongs to the audio thread while
    // audio runs: the change goes there as a host event of the next block.
    if (m_host->isProcessing()) {
      m_host->queueParameterChange(index, value);
      return;
    }
    // Audio is stopped: applied here, with no block able to start meanwhile.
    std::lock_guard<std::recursive_mutex> lock(m_host->processingMutex());
    dispatchEvent(ABAutomationEvent(index, value));
    return;
  }
  dispatchEvent(ABAutomationEvent(index, value));
}

bool AmporaInstrument::getParameterDisplay(int32_t index, float value, std::string& text) {
  if (database_ == nullptr || database_->realTimeControlDatabase() == nullptr) return false;
  return database_->realTimeControlDatabase()->hostAutomation().parameterDisplay(index, value, text);
}

// ---------------------------------------------------------------------------
// Host automation notifications

int32_t AmporaInstrument::hostEditMode() const noexcept {
  const std::thread::id self = std::this_thread::get_id();
  if (self == uiThread_.load(std::memory_order_acquire)) return 1;
  if (VL::AB::inAudioContext()) return 2;
  if (database_ != nullptr && database_->eventThread() == self) return 3;
  return 0;
}

void AmporaInstrument::hostEditBegin(int32_t index) noexcept {
  if (m_host == nullptr) return;
  try {
    m_host->beginEdit(index, hostEditMode());
  } catch (...) {
    // A host callback that fails loses this notification only.
  }
}

void AmporaInstrument::hostAutomate(int32_t index, float value) noexcept {
  if (m_host == nullptr) return;
  try {
    m_host->automate(index, value, hostEditMode());
  } catch (...) {
    // A host callback that fails loses this notification only.
  }
}

void AmporaInstrument::hostEditEnd(int32_t index) noexcept {
  if (m_host == nullptr) return;
  try {
    m_host->endEdit(index, hostEditMode());
  } catch (...) {
    // A host callback that fails loses this notification only.
  }
}

// ---------------------------------------------------------------------------
// Files

int32_t AmporaInstrument::openFile(VL::GP::Stream& stream, const void* data, uint64_t size) {
  (void)stream;
  if (data == nullptr || size == 0 || size > 4096) return 6;
  const std::string path(static_cast<const char*>(data), size_t(size));
  if (path.find('\0') != std::string::npos) return 6;
  // A rack preset (or legacy sound) file loads through the preset manager.
  return presetManager_->loadRackPresetFile(std::filesystem::u8path(path).u16string()).failed ? 2 : 1;
}

// ---------------------------------------------------------------------------
// Components

void AmporaInstrument::setComponentsSuspendedFromAudioThread(bool suspended) noexcept {
  Rack* rack = audioRack();
  if (rack == nullptr) return;
  // The rack's processed components, read under its processing mutex so a
  // list swap cannot change them meanwhile (the block holds it already);
  // busy: tried again next block.
  std::unique_lock<std::recursive_mutex> lock(rack->processMutex(), std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (VL::ORA::COMP::Component* c : rack->activeList().components) {
    if (c->isSuspended() != suspended) {
      if (suspended)
        c->suspend();
      else
        c->resume();
    }
  }
  componentsSuspended_.store(suspended);
}

void AmporaInstrument::setComponentsSuspended(bool suspended) {
  if (VL::AB::inAudioContext()) {
    setComponentsSuspendedFromAudioThread(suspended);
    return;
  }
  VL::ORA::DB::SoundDatabase* sound = soundDatabase();
  Rack* rack = audioRack();
  if (sound == nullptr || rack == nullptr) {
    componentsSuspended_.store(suspended);
    return;
  }
  // Under the rack's processing mutex: no block runs the components while
  // they change.
  std::lock_guard<std::recursive_mutex> lock(rack->processMutex());
  for (VL::ORA::COMP::Component* c : sound->rack().components()) {
    if (c->isSuspended() != suspended) {
      if (suspended)
        c->suspend();
      else
        c->resume();
    }
  }
  componentsSuspended_.store(suspended);
}

void AmporaInstrument::suspendComponents() {
  if (!componentsSuspended_.load()) setComponentsSuspended(true);
}

void AmporaInstrument::resumeComponents() {
  if (componentsSuspended_.load()) setComponentsSuspended(false);
}

// ---------------------------------------------------------------------------
// Event queue

uint32_t AmporaInstrument::takeFreeNode() noexcept {
  uint32_t head = freeList_.load();
  for (;;) {
    const uint32_t index = indexOf(head);
    if (index >= kQueueNodes) return kNone;
    const uint32_t next = indexOf(nodes_[index].next.load());
    if (freeList_.compare_exchange_weak(head, pack(next, tagOf(head) + 1))) return index;
  }
}

void AmporaInstrument::giveFreeNode(uint32_t index) noexcept {
  uint32_t head = freeList_.load();
  for (;;) {
    const uint32_t old = nodes_[index].next.load();
    nodes_[index].next.store(pack(indexOf(head), tagOf(old) + 1));
    if (freeList_.compare_exchange_weak(head, pack(index, tagOf(head) + 1))) return;
  }
}

bool AmporaInstrument::postEvent(const InstrumentEvent& event) noexcept {
  if (!activated_.load()) return false;
  const uint32_t index = takeFreeNode();
  if (index == kNone) {
    droppedEvents_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  QueueNode& node = nodes_[index];
  node.event = event;
  node.next.store(pack(kNone, tagOf(node.next.load()) + 1));
  for (;;) {
    uint32_t tail = tail_.load();
    QueueNode& last = nodes_[indexOf(tail)];
    uint32_t next = last.next.load();
    if (tail != tail_.load()) continue;
    if (indexOf(next) == kNone) {
      if (last.next.compare_exchange_weak(next, pack(index, tagOf(next) + 1))) {
        tail_.compare_exchange_strong(tail, pack(index, tagOf(tail) + 1));
        return true;
      }
    } else {
      // Help a lagging tail forward first.
      tail_.compare_exchange_strong(tail, pack(indexOf(next), tagOf(tail) + 1));
    }
  }
}

bool AmporaInstrument::dequeue(InstrumentEvent& out) noexcept {
  for (;;) {
    uint32_t head = head_.load();
    uint32_t tail = tail_.load();
    const uint32_t next = nodes_[indexOf(head)].next.load();
    if (head != head_.load()) continue;
    if (indexOf(next) == kNone) return false;
    if (indexOf(head) == indexOf(tail)) {
      tail_.compare_exchange_strong(tail, pack(indexOf(next), tagOf(tail) + 1));
      continue;
    }
    out = nodes_[indexOf(next)].event;
    if (head_.compare_exchange_strong(head, pack(indexOf(next), tagOf(head) + 1))) {
      giveFreeNode(indexOf(head));
      return true;
    }
  }
}

bool AmporaInstrument::eventQueueEmpty() const noexcept {
  const uint32_t head = head_.load();
  return head == tail_.load() && indexOf(nodes_[indexOf(head)].next.load()) == kNone;
}

void AmporaInstrument::drainEventQueue() noexcept {
  // One consumer at a time: a second thread finding the queue being
  // drained leaves it to the first.
  if (draining_.exchange(true)) return;
  InstrumentEvent event;
  while (dequeue(event)) {
    if (event.kind >= 0 && event.kind <= 6) dispatchQueued(event);
  }
  draining_.store(false);
}

void AmporaInstrument::dispatchQueued(const InstrumentEvent& event) noexcept {
  if (event.kind == InstrumentEvent::kMidi) {
    dispatchEvent(ABMidiEvent(event.midiWord & 0xFFFFFFu));
  } else if (event.kind == InstrumentEvent::kAutomation) {
    dispatchEvent(ABAutomationEvent(event.parameter, event.value));
  } else {
    dispatchEvent(Event());
  }
}

void AmporaInstrument::dispatchEvent(const Event& event) noexcept {
  if (event.sourceType() == 4) {
    const uint32_t index = static_cast<const ABAutomationEvent&>(event).parameterNumber();
    if (index < uint32_t(kParameterCount)) parameterUsed_[index].store(true, std::memory_order_relaxed);
  }
  if (database_ == nullptr) return;
  database_->setEventThread(std::this_thread::get_id());
  if (VL::ORA::DB::RealTimeControlDatabase* rt = database_->realTimeControlDatabase()) rt->processEvent(event);
  if (event.sourceType() == 4) return;
  if (event.sourceType() != 1) return;
  const auto& midi = static_cast<const ABMidiEvent&>(event);
  const VL::ORA::COMP::MidiClass c = VL::ORA::COMP::classifyMidiMessage(midi.word());
  using Info = VL::ORA::COMP::MidiMessageInfo;
  if (c.kind == Info::kProgramChange && c.number >= 0) {
    // Loading a program is user-interface work: the next tick does it.
    pendingProgram_.store(c.number);
    return;
  }
  if (c.kind == Info::kListSelection && c.number >= 0) {
    pendingListEntry_.store(c.number);
    return;
  }
  if ((midi.status() & 0xF0) == 0xB0 && midi.data1() == 0x78) {
    // All sound off: every component is suspended and resumed at once.
    if (!componentsSuspended_.load()) suspendComponents();
    resumeComponents();
    return;
  }
  if (c.kind == Info::kControlChange && c.number >= 0 && c.number < 128)
    controllerUsed_[size_t(c.number)].store(true, std::memory_order_relaxed);
  if ((c.kind == Info::kNoteOn || c.kind == Info::kNoteOff) && c.number >= 0 && c.number < 128)
    noteUsed_[size_t(c.number)].store(true, std::memory_order_relaxed);
  if (Rack* rack = audioRack()) rack->sendMidi(midi.word());
}

void AmporaInstrument::deferBlockEvents() noexcept {
  if (m_host == nullptr) return;
  const VL::ORA::DB::SoundDatabase* sound = soundDatabase();
  const int32_t channel = sound != nullptr ? sound->midiChannel() : 16;
  VL::AB::HostEvent event;
  int32_t next = -1;
  while (m_host->nextEvent(INT32_MAX, event, next)) {
    InstrumentEvent queued;
    if (event.type == VL::AB::HostEvent::kMidi) {
      if (channel <= 15 && channel != int32_t(event.midiChannel())) continue;
      queued.kind = InstrumentEvent::kMidi;
      queued.midiWord = event.word() & 0xFFFFFFu;
    } else if (event.type == VL::AB::HostEvent::kParameter && event.subKind() == VL::AB::HostEvent::kHostChange) {
      queued.kind = InstrumentEvent::kAutomation;
      queued.parameter = event.parameterIndex();
      queued.value = event.parameterValue();
    } else {
      continue;
    }
    postEvent(queued);
  }
}

size_t AmporaInstrument::usedParameterCount() const {
  return size_t(
      std::count_if(parameterUsed_.begin(), parameterUsed_.end(), [](const std::atomic<bool>& f) { return f.load(); }));
}
size_t AmporaInstrument::usedControllerCount() const {
  return size_t(std::count_if(controllerUsed_.begin(), controllerUsed_.end(),
                              [](const std::atomic<bool>& f) { return f.load(); }));
}
size_t AmporaInstrument::usedNoteCount() const {
  return size_t(std::count_if(noteUsed_.begin(), noteUsed_.end(), [](const std::atomic<bool>& f) { return f.load(); }));
}

// ---------------------------------------------------------------------------
// Processing

// Nothing on this path throws: the rack, its process lists and the
// components' callbacks are noexcept (the callback types enforce it), so
// there is no fault to catch here; the host interface silences the host's
// outputs should an instrument ever throw.
void AmporaInstrument::process() noexcept {
  const int32_t n = int32_t(m_blockFrames);
  rackRan_ = false;
  audioRunning_.store(true, std::memory_order_relaxed);
  blockSinceTick_.store(true, std::memory_order_relaxed);

  // Channels present per block: not flagged, not null.
  const uint32_t configuredMain = m_host != nullptr ? m_host->mainInputChannels() : 0;
  const uint32_t configuredOut = m_host != nullptr ? m_host->outputs() : 0;
  auto connected = [](const VL::AB::AudioBlock* b, uint32_t limit, const float** out,
                      uint64_t* disconnected) -> int32_t {
    if (b == nullptr || b->channels == nullptr || b->allSilent) return 0;
    int32_t count = 0;
    const uint32_t channels = std::min<uint32_t>(b->channelCount, kMaxChannels);
    // Two or more connected channels use the block's own order (a flagged
    // channel in between is passed on as disconnected); one connected
    // channel is used alone.
    uint32_t present = 0;
    for (uint32_t c = 0; c < channels; ++c)
      if (!b->isChannelSilent(c)) ++present;
    present = std::min(present, limit);
    if (present == 0) return 0;
    if (present == 1) {
      for (uint32_t c = 0; c < channels; ++c)
        if (!b->isChannelSilent(c)) {
          out[0] = b->channels[c];
          return out[0] != nullptr ? 1 : 0;
        }
      return 0;
    }
    for (uint32_t c = 0; c < channels && uint32_t(count) < limit; ++c) {
      out[count] = b->channels[c];
      if (disconnected != nullptr && b->isChannelSilent(c)) *disconnected |= (uint64_t(1) << count);
      ++count;
    }
    return count;
  };

  const float* mainPtrs[kMaxChannels] = {};
  const float* sidePtrs[kMaxChannels] = {};
  float* outPtrs[kMaxChannels] = {};
  uint64_t outDisconnected = 0;
  const VL::AB::AudioBlock* mainBlock = m_inputGroups.size() > 0 ? &m_inputGroups[0] : nullptr;
  const VL::AB::AudioBlock* sideBlock = m_inputGroups.size() > 1 ? &m_inputGroups[1] : nullptr;
  const VL::AB::AudioBlock* outBlock = m_outputGroups.size() > 0 ? &m_outputGroups[0] : nullptr;
  int32_t mainCount = connected(mainBlock, configuredMain, mainPtrs, nullptr);
  int32_t sideCount = connected(sideBlock, kMaxChannels, sidePtrs, nullptr);
  const float* outConst[kMaxChannels] = {};
  const int32_t outCount = connected(outBlock, configuredOut, outConst, &outDisconnected);
  for (int32_t c = 0; c < outCount; ++c) outPtrs[c] = const_cast<float*>(outConst[c]);
  mainInputChannels_.store(mainCount);
  sideChainChannels_.store(sideCount);
  outputChannels_.store(outCount);
  blockFrames_.store(n);
  if (database_ == nullptr) return;

  // A side-chain that a confused host fills with garbage is silenced.
  if (sideCount > 0 && sideChainSanitise_.load()) {
    for (int32_t c = 0; c < sideCount; ++c) {
      const float* x = sidePtrs[c];
      if (x == nullptr) continue;
      const float first = x[0];
      if (first >= 100.0f || !(first > -100.0f)) sidePtrs[c] = n <= kZeroFrames ? kZeros : nullptr;
    }
  }
  for (int32_t c = 0; c < mainCount; ++c)
    if (mainPtrs[c] == nullptr) mainCount = 0;
  for (int32_t c = 0; c < sideCount; ++c)
    if (sidePtrs[c] == nullptr) sideCount = 0;
  if (outCount == 0 || outPtrs[0] == nullptr || n <= 0) return;

  VL::ORA::DB::SoundDatabase* sound = database_->soundDatabase();
  Rack* rack = audioRack();
  if (sound == nullptr || rack == nullptr) return;

  // The rack's processing mutex for the whole block: the event dispatch,
  // the MIDI to the components, their suspension and the rack's processing
  // see one chain. Another thread that holds it (a list swap, a suspension,
  // a drain of the event queue) makes this block silent; the block's MIDI
  // and automation wait in the event queue for the next block.
  std::unique_lock<std::recursive_mutex> rackLock(rack->processMutex(), std::try_to_lock);
  if (!rackLock.owns_lock()) {
    for (int32_t c = 0; c < outCount; ++c)
      if (outPtrs[c] != nullptr && ((outDisconnected >> c) & 1u) == 0)
        std::memset(outPtrs[c], 0, size_t(n) * sizeof(float));
    deferBlockEvents();
    busyBlocks_.fetch_add(1, std::memory_order_relaxed);
    return;
  }

  const int32_t state = sound->state();
  if (state == 0 || state == 2) {
    const int32_t mode = passThroughMode_.load();
    for (int32_t c = 0; c < outCount; ++c) {
      float* out = outPtrs[c];
      if (out == nullptr || ((outDisconnected >> c) & 1u) != 0) continue;
      const float* in = nullptr;
      if (state == 0 && mainCount > 0) {
        if (mode == 1)
          in = mainPtrs[0];
        else if (mode == 2)
          in = mainPtrs[mainCount > 1 ? 1 : 0];
        else if (mode == 3)
          in = mainCount == 1 ? mainPtrs[0] : (c < mainCount ? mainPtrs[c] : nullptr);
      }
      if (in != nullptr)
        std::memmove(out, in, size_t(n) * sizeof(float));
      else
        std::memset(out, 0, size_t(n) * sizeof(float));
    }
    if (!componentsSuspended_.load()) suspendComponents();
    pendingSkip_ += n;
    return;
  }
  if (state == 1 && componentsSuspended_.load()) resumeComponents();

  if (timeInfoEnabled_.load() && m_host != nullptr && m_host->clock()) {
    const VL::AB::SyncedClock& clock = *m_host->clock();
    using VL::AB::TransportInfo;
    TransportInfo info;
    info.flags = TransportInfo::kCycleValid | TransportInfo::kTimeSignatureValid |
                 (clock.running ? TransportInfo::kPlaying : 0) | (clock.cycleActive ? TransportInfo::kCycleActive : 0);
    info.position = clock.position;
    info.tempo = clock.tempo;
    info.barStart = clock.barStart;
    info.cycleStart = clock.cycleStart;
    info.cycleEnd = clock.cycleEnd;
    info.numerator = int32_t(clock.numerator);
    info.denominator = int32_t(clock.denominator);
    database_->timeInfoDistributor().distributeTimeInfo(&info);
  }

  const int32_t channel = sound->midiChannel();
  int32_t v = 0;
  while (v < n) {
    VL::AB::HostEvent event;
    int32_t next = -1;
    while (m_host != nullptr && m_host->nextEvent(v, event, next)) {
      if (event.type == VL::AB::HostEvent::kMidi) {
        if (channel > 15 || channel == int32_t(event.midiChannel()))
          dispatchEvent(ABMidiEvent(event.word() & 0xFFFFFFu));
      } else if (event.type == VL::AB::HostEvent::kParameter && event.subKind() == VL::AB::HostEvent::kHostChange) {
        dispatchEvent(ABAutomationEvent(event.parameterIndex(), event.parameterValue()));
      }
    }
    const int32_t end = (next < 0 || next <= v) ? n : std::min(next, n);
    AudioSystemData slice;
    slice.mainInput = mainCount > 0 ? mainPtrs : nullptr;
    slice.mainInputChannels = mainCount;
    slice.sideChainInput = sideCount > 0 ? sidePtrs : nullptr;
    slice.sideChainChannels = sideCount;
    slice.output = outPtrs;
    slice.outputChannels = outCount;
    slice.outputDisconnected = outDisconnected;
    slice.frames = end - v;
    slice.offset = v;
    slice.skippedFrames = pendingSkip_;
    rack->process(slice);
    pendingSkip_ = 0;
    v = end;
  }
  rackRan_ = true;

  if (!eventQueueEmpty()) drainEventQueue();
}

void AmporaInstrument::processingStopped() {
  if (VL::AB::inAudioContext() || eventQueueEmpty()) return;
  if (Rack* rack = audioRack()) {
    std::lock_guard<std::recursive_mutex> lock(rack->processMutex());
    drainEventQueue();
  }
}

float AmporaInstrument::outputCeiling() const noexcept {
  // A block the rack did not play (passed through, silenced) keeps to no
  // ceiling of the rack's.
  const Rack* rack = rackRan_ ? audioRack() : nullptr;
  return rack != nullptr ? rack->outputCeiling() : 0.0f;
}

// ---------------------------------------------------------------------------
// User-interface tick

void AmporaInstrument::idle() {
  // Audio stops counting as running after more than four ticks without a
  // block, so a load waiting for the audio thread (a convolution model's
  // hand-over) gives up in a host that stopped its audio, editor or not.
  if (blockSinceTick_.exchange(false, std::memory_order_relaxed))
    ticksWithoutAudio_ = 0;
  else if (ticksWithoutAudio_ <= kIdleTicksWithoutAudio && ++ticksWithoutAudio_ > kIdleTicksWithoutAudio)
    audioRunning_.store(false, std::memory_order_relaxed);
  if (!activated_.load()) return;
  // The browser controller's results and queued steps, 100 a tick.
  if (presetBrowser_ != nullptr) presetBrowser_->drainUiQueue();
  if (hostUpdatePending_.load()) {
    hostCallsAllowed_.store(false);
    if (m_host != nullptr) m_host->programChanged();
    hostCallsAllowed_.store(true);
    hostUpdatePending_.store(false);
  }
  VL::ORA::DB::SoundDatabase* sound = soundDatabase();
  // Events no block took (audio stopped, or the host stalls): dispatched
  // here under the rack's processing mutex, so no block runs meanwhile.
  // While audio runs the blocks drain the queue themselves and the lock is
  // rarely free when it is not empty; a busy lock leaves them for the next
  // tick.
  if (!eventQueueEmpty()) {
    if (Rack* rack = audioRack()) {
      std::unique_lock<std::recursive_mutex> lock(rack->processMutex(), std::try_to_lock);
      if (lock.owns_lock()) drainEventQueue();
    }
  }

  const int32_t program = pendingProgram_.exchange(-1);
  if (program >= 0 && browser_) browser_->selectProgram(program, true);
  const int32_t entry = pendingListEntry_.exchange(-1);
  if (entry >= 0 && browser_) browser_->selectListEntry(entry);

  if (database_ != nullptr) database_->uiTick();
  if (sound != nullptr) {
    sound->releaseDeferredObjects();
    sound->rack().deliverChange();
  }
}

// ---------------------------------------------------------------------------
// Host display and sound info

void AmporaInstrument::updateHostDisplay() {
  if (loading_.load() || (database_ != nullptr && database_->chunkLoading())) return;
  requestHostDisplayUpdate();
}

void AmporaInstrument::requestHostDisplayUpdate() {
  if (m_host == nullptr) return;
  // A user-interface call of the host: from the audio context it waits for
  // the next tick.
  if (VL::AB::inAudioContext()) {
    markHostUpdatePending();
    return;
  }
  hostCallsAllowed_.store(false);
  m_host->requestDisplayUpdate();
  hostCallsAllowed_.store(true);
}

int32_t AmporaInstrument::addSoundInfoListener(SoundInfoListener listener) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int32_t handle = nextListener_++;
  listeners_[handle] = std::move(listener);
  return handle;
}

void AmporaInstrument::removeSoundInfoListener(int32_t handle) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  listeners_.erase(handle);
}

void AmporaInstrument::notifySoundInfoChanged() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const VL::PM::PRS::AQSoundInfo copy = soundInfo_;
  for (auto& entry : listeners_)
    if (entry.second) entry.second(copy);
}

VL::PM::PRS::AQSoundInfo AmporaInstrument::soundInfo() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return soundInfo_;
}

void AmporaInstrument::setSoundInfo(const VL::PM::PRS::AQSoundInfo& info) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    soundInfo_ = info;
  }
  notifySoundInfoChanged();
}

void AmporaInstrument::setEditBufferSoundInfo(const VL::PM::PRS::AQSoundInfo& info) {
  auto command = std::make_unique<SetEditBufferSoundInfoCmd>(this, info);
  if (database_ == nullptr) {
    command->perform(true, 0);
    return;
  }
  VL::PM::ScopedUndoTransaction transaction(database_, "Set Sound Info");
  database_->submit(std::move(command));
}

void AmporaInstrument::applySoundObject(const VL::ORA::VLS::RackRepository* repository) {
  const VL::SOUND::ControllerAssignmentList* assignments =
      repository != nullptr ? repository->firstPresetControllerAssignments() : nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    presetAssignments_ = assignments != nullptr ? *assignments : VL::SOUND::ControllerAssignmentList();
  }
  // The host hears the stored form of the list (no data without one).
  std::vector<uint8_t> bytes;
  if (assignments != nullptr) {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 512);
    if (VL::SOUND::writeControllerAssignmentList(*assignments, stream) && stream.good()) bytes = stream.writtenBytes();
  }
  if (host() != nullptr)
    host()->notify(kPresetAssignmentsNotification, bytes.empty() ? nullptr : bytes.data(), int64_t(bytes.size()));

  VL::ORA::DB::SoundDatabase* sound = soundDatabase();
  if (sound == nullptr) return;
  VL::ORA::DB::Rack& rack = sound->rack();
  if (auto* macros = dynamic_cast<VL::ORA::COMP::Macros*>(rack.fixedComponent(VL::ORA::DB::Rack::kMacros))) {
    macros->setPresetAssignments(assignments != nullptr ? *assignments : VL::SOUND::ControllerAssignmentList());
    rack.markMacrosForRefresh();
  }
  sound->clearModified();
}

VL::SOUND::ControllerAssignmentList AmporaInstrument::presetControllerAssignments() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return presetAssignments_;
}

}  // namespace VL::ORA::AUDIO
