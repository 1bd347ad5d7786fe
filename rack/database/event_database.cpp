#include "rack/database/event_database.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/file_io.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "rack/component/content_locations.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/controller_events.h"
#include "rack/component/parameter.h"
#include "rack/database/rack.h"

namespace VL::ORA::DB {

namespace fs = std::filesystem;
using VL::ORA::AUDIO::makeEventCode;

namespace {

// A controller file larger than this is not read.
constexpr size_t kMaxControllerFileSize = 16u << 20;
// The computer keyboard's cancel key.
constexpr uint8_t kCancelKey = 1;

}  // namespace

RealEvent::RealEvent(int32_t code, VL::ORA::COMP::Component* owner, const std::string& name) : code_(code) {
  setIdentity(owner, name, std::to_string(code));
  shortName = name;
  displayName = name;
}

AbstractEventDatabase::AbstractEventDatabase() = default;

AbstractEventDatabase::~AbstractEventDatabase() {
  for (auto& entry : realEvents_) unregisterRealEvent(*entry.second);
  delete abstractions_.exchange(nullptr);
}

void AbstractEventDatabase::handleEvent(const VL::ORA::AUDIO::Event& event) noexcept {
  const uint32_t code = event.code();
  if (learnControl_.load(std::memory_order_acquire) == nullptr) {
    if (pendingReport_.load(std::memory_order_relaxed) != nullptr || pendingKind_.load(std::memory_order_relaxed) != 8)
      lastEventCode_.store(int32_t(code), std::memory_order_relaxed);
    dispatch(code, event.value(), event.isBinary());
    // The logical events the hardware event stands for: their controllers
    // and their modulation sources.
    abstractionReaders_.fetch_add(1, std::memory_order_seq_cst);
    if (const AbstractionSet* set = abstractions_.load(std::memory_order_seq_cst)) {
      const int32_t key = int32_t(code);
      auto it = std::lower_bound(set->real.begin(), set->real.end(), key,
                                 [](const std::pair<int32_t, int32_t>& p, int32_t k) { return p.first < k; });
      for (; it != set->real.end() && it->first == key; ++it) {
        const int32_t logical = it->second;
        dispatch(uint32_t(logical), event.value(), event.isBinary());
        const auto e = std::lower_bound(set->events.begin(), set->events.end(), logical,
                                        [](const std::pair<int32_t, RealEvent*>& p, int32_t k) { return p.first < k; });
        if (e != set->events.end() && e->first == logical) e->second->setValue(event.value());
      }
    }
    abstractionReaders_.fetch_sub(1, std::memory_order_seq_cst);
    return;
  }
  if (!learnArmed_.load(std::memory_order_acquire)) return;
  const uint8_t source = VL::ORA::AUDIO::eventSource(code);
  if (source == VL::ORA::AUDIO::kSourceComputerKey && VL::ORA::AUDIO::eventKind(code) == kCancelKey) {
    // Cancelled: the controllers hear their events again at once.
    learnArmed_.store(false, std::memory_order_release);
    learnControl_.store(nullptr, std::memory_order_release);
  } else if (source != VL::ORA::AUDIO::kSourceStompdeck3) {
    learnedCode_.store(int32_t(code), std::memory_order_relaxed);
    learnDone_.store(true, std::memory_order_release);
  }
}

void AbstractEventDatabase::armLearn(MacroControl* control) {
  learnDone_.store(false);
  learnArmed_.store(control != nullptr, std::memory_order_release);
  learnControl_.store(control, std::memory_order_release);
}

void AbstractEventDatabase::tick() {
  if (learnDone_.exchange(false, std::memory_order_acq_rel)) {
    MacroControl* control = learnControl_.load(std::memory_order_acquire);
    const int32_t code = learnedCode_.load(std::memory_order_relaxed);
    // Only a controller that is still in the database learns.
    const std::vector<MacroControl*> list = controls();
    if (control != nullptr && std::find(list.begin(), list.end(), control) != list.end()) learn(control, code);
    learnControl_.store(nullptr, std::memory_order_release);
    learnArmed_.store(false, std::memory_order_release);
  }
  MacroControlDatabase::tick();
}

bool AbstractEventDatabase::loadControllerFile(const fs::path& path) {
  bool read = false;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    const std::optional<std::string> bytes = VL::GP::readFileText(path, kMaxControllerFileSize);
    if (bytes && !bytes->empty()) {
      VL::GP::MemoryStream stream;
      if (stream.attach(VL::GP::StorageMode::Read, bytes->data(), bytes->size())) {
        try {
          read = readControllerFile(stream, false);
        } catch (const std::exception&) {
          read = false;
        }
      }
    }
  }
  if (!read) loadDefaultGlobalControls();
  if (VL::PM::UndoBuffer* buffer = undoBuffer()) {
    std::lock_guard<VL::PM::UndoBuffer> lock(*buffer);
    buffer->clear();
  }
  return read;
}

bool AbstractEventDatabase::loadControllerFile() {
  try {
    return loadControllerFile(VL::ORA::COMP::controllerAssignmentsFilePath());
  } catch (const fs::filesystem_error&) {
    loadDefaultGlobalControls();
    return false;
  }
}

bool AbstractEventDatabase::saveControllerFile(const fs::path& path) const {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 10240, 10240);
  if (!writeControllerFile(stream)) return false;
  const std::vector<uint8_t> bytes = stream.writtenBytes();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  return VL::GP::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool AbstractEventDatabase::saveControllerFile() const {
  try {
    return saveControllerFile(VL::ORA::COMP::controllerAssignmentsFilePath());
  } catch (const fs::filesystem_error&) {
    return false;
  }
}

void AbstractEventDatabase::loadDefaultGlobalControls() {
  removeAllControls();
  // Pedal, KickDown, Switch 1-4, Switch 5-8, External Pedal 1 and 2.
  constexpr uint8_t kOrder[] = {11, 8, 4, 5, 6, 7, 0, 1, 2, 3, 9, 10};
  for (uint8_t index : kOrder) {
    MacroControl* control = createControl(int32_t(makeEventCode(VL::ORA::AUDIO::kSourceStompdeck3, index, 0, 0)));
    if (control != nullptr) control->setToggleMode(index <= 8);
  }
  syncSnapshotAbstractions();
  refreshRealEventNames();
  modified_ = false;
}

void pruneSnapshotTable(std::map<uint32_t, Snapshot>& snapshots, const std::set<VL::ORA::COMP::Uuid>& rackUuids) {
  for (auto it = snapshots.begin(); it != snapshots.end();) {
    auto& components = it->second.components;
    for (auto c = components.begin(); c != components.end();)
      c = rackUuids.count(c->first) != 0 ? std::next(c) : components.erase(c);
    it = components.empty() ? snapshots.erase(it) : std::next(it);
  }
}

void AbstractEventDatabase::pruneSnapshots(const std::set<VL::ORA::COMP::Uuid>& rackUuids) {
  pruneSnapshotTable(snapshots_, rackUuids);
}

// ---------------------------------------------------------------------------
// Abstractions

namespace {

constexpr int32_t kSearchOrder[] = {AbstractEventDatabase::kPotentialFirst, AbstractEventDatabase::kPotentialSnapshots,
                                    AbstractEventDatabase::kPotentialSecond, AbstractEventDatabase::kPotentialThird,
                                    AbstractEventDatabase::kPotentialUserSwitches};

bool hasModulationSource(int32_t map) {
  return map == AbstractEventDatabase::kPotentialFirst || map == AbstractEventDatabase::kPotentialUserSwitches;
}

// The display name of a logical event: the event naming's, else its short
// name.
std::string eventDisplayName(int32_t code) {
  std::string name = VL::ORA::AUDIO::controllerEventName(uint32_t(code));
  return name.empty() ? VL::ORA::AUDIO::abstractEventName(uint32_t(code)) : name;
}

}  // namespace

AbstractEventDatabase::ManipulatePotentialAbstraction::ManipulatePotentialAbstraction(AbstractEventDatabase& database,
                                                                                      int32_t map, int32_t logicalCode,
                                                                                      int32_t hardwareCode, bool add)
    : database_(database),
      map_(map >= 0 && map < kPotentialMapCount ? map : kPotentialFirst),
      logicalCode_(logicalCode),
      hardwareCode_(hardwareCode),
      add_(add) {
  setName(add ? "Add Controller" : "Remove Controller");
  if (add && map_ == kPotentialUserSwitches)
    savedName_ = "My Switch " + std::to_string(database.switchNames_.size() + 1);
}

bool AbstractEventDatabase::ManipulatePotentialAbstraction::perform(bool forward, int mode) {
  (void)mode;
  AbstractEventDatabase& d = database_;
  CodeMultimap& target = d.potentialAbstractions_[size_t(map_)];
  if (forward == add_) {
    auto found = target.find(logicalCode_);
    if (map_ == kPotentialUserSwitches && found != target.end()) {
      found->second = hardwareCode_;
    } else {
      target.emplace(logicalCode_, hardwareCode_);
      if (map_ == kPotentialUserSwitches) d.switchNames_[logicalCode_] = {savedName_, savedFlag_};
    }
    if (hasModulationSource(map_)) {
      RealEvent& record = d.realEventFor(logicalCode_);
      d.unregisterRealEvent(record);
      if (d.modulation_ != nullptr)
        if (VL::ORA::COMP::ModulationSource* other = d.modulation_->findSource(record.name(), record.owner()))
          d.modulation_->unregisterSource(*other);
      const auto name = d.switchNames_.find(logicalCode_);
      record.displayName = map_ == kPotentialUserSwitches && name != d.switchNames_.end()
                               ? name->second.first
                               : eventDisplayName(logicalCode_);
      d.registerRealEvent(record);
    }
    if (d.remote_ != nullptr) {
      d.remote_->codeTableA()[uint32_t(logicalCode_)] = 0;
      d.remote_->codeTableB()[uint32_t(logicalCode_)] = 0;
    }
  } else if (d.potentialMapOf(logicalCode_) >= 0) {
    const auto range = target.equal_range(logicalCode_);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second != hardwareCode_) continue;
      target.erase(it);
      break;
    }
    if (hasModulationSource(map_))
      if (RealEvent* record = d.realEvent(logicalCode_)) d.unregisterRealEvent(*record);
    if (map_ == kPotentialUserSwitches) {
      const auto name = d.switchNames_.find(logicalCode_);
      if (name != d.switchNames_.end()) {
        savedName_ = name->second.first;
        savedFlag_ = name->second.second;
        d.switchNames_.erase(name);
      }
    }
  }
  d.modified_ = true;
  d.publishAbstractions();
  return true;
}

AbstractEventDatabase::ManipulateRealAbstraction::ManipulateRealAbstraction(AbstractEventDatabase& database,
                                                                            int32_t hardwareCode, int32_t logicalCode,
                                                                            bool add)
    : database_(database), hardwareCode_(hardwareCode), logicalCode_(logicalCode), add_(add) {
  setName("Remove Controller Assignemt");
}

bool AbstractEventDatabase::ManipulateRealAbstraction::perform(bool forward, int mode) {
  (void)mode;
  CodeMultimap& real = database_.realAbstractions_;
  if (forward == add_) {
    real.emplace(hardwareCode_, logicalCode_);
  } else {
    const auto range = real.equal_range(hardwareCode_);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second != logicalCode_) continue;
      real.erase(it);
      break;
    }
  }
  database_.modified_ = true;
  database_.publishAbstractions();
  return true;
}

int32_t AbstractEventDatabase::potentialMapOf(int32_t logicalCode) const {
  for (int32_t map : kSearchOrder)
    if (potentialAbstractions_[size_t(map)].count(logicalCode) != 0) return map;
  return -1;
}

RealEvent* AbstractEventDatabase::realEvent(int32_t logicalCode) const {
  const auto it = realEvents_.find(logicalCode);
  return it != realEvents_.end() ? it->second.get() : nullptr;
}

RealEvent& AbstractEventDatabase::realEventFor(int32_t logicalCode) {
  std::unique_ptr<RealEvent>& slot = realEvents_[logicalCode];
  if (!slot) {
    const Rack* rack = container();
    VL::ORA::COMP::Component* owner = rack != nullptr ? rack->fixedComponent(Rack::kMacros) : nullptr;
    slot = std::make_unique<RealEvent>(logicalCode, owner, VL::ORA::AUDIO::abstractEventName(uint32_t(logicalCode)));
  }
  return *slot;
}

// The modulation database locks and ignores a repeated registration itself.
void AbstractEventDatabase::registerRealEvent(RealEvent& record) {
  if (modulation_ != nullptr) modulation_->registerSource(record);
}

void AbstractEventDatabase::unregisterRealEvent(RealEvent& record) {
  if (modulation_ != nullptr) modulation_->unregisterSource(record);
}

bool AbstractEventDatabase::addPotentialAbstraction(int32_t map, int32_t logicalCode, int32_t hardwareCode) {
  if (map < 0 || map >= kPotentialMapCount) return false;
  return run(std::make_unique<ManipulatePotentialAbstraction>(*this, map, logicalCode, hardwareCode, true));
}

bool AbstractEventDatabase::addRealAbstraction(int32_t hardwareCode, int32_t logicalCode) {
  return run(std::make_unique<ManipulateRealAbstraction>(*this, hardwareCode, logicalCode, true));
}

void AbstractEventDatabase::removeController(int32_t logicalCode) {
  VL::PM::ScopedUndoTransaction transaction(this, "Remove Controller");
  for (;;) {
    auto it = std::find_if(realAbstractions_.begin(), realAbstractions_.end(),
                           [logicalCode](const CodeMultimap::value_type& p) { return p.second == logicalCode; });
    if (it == realAbstractions_.end()) break;
    const int32_t hardware = it->first;
    // A command that could not run leaves the pair; stop rather than spin.
    if (!run(std::make_unique<ManipulateRealAbstraction>(*this, hardware, logicalCode, false))) break;
  }
  const int32_t map = potentialMapOf(logicalCode);
  if (map < 0) return;
  if (RealEvent* record = realEvent(logicalCode); record != nullptr && modulation_ != nullptr)
    modulation_->removeSourceConnections(*record);
  std::vector<int32_t> hardware;
  const auto range = potentialAbstractions_[size_t(map)].equal_range(logicalCode);
  for (auto it = range.first; it != range.second; ++it) hardware.push_back(it->second);
  for (int32_t code : hardware)
    run(std::make_unique<ManipulatePotentialAbstraction>(*this, map, logicalCode, code, false));
}

void AbstractEventDatabase::removeSnapshotControllers() {
  std::vector<int32_t> codes;
  for (const auto& entry : potentialAbstractions_[kPotentialSnapshots])
    if (codes.empty() || codes.back() != entry.first) codes.push_back(entry.first);
  for (int32_t code : codes) removeController(code);
}

void AbstractEventDatabase::syncSnapshotAbstractions() {
  CodeMultimap& snapshotMap = potentialAbstractions_[kPotentialSnapshots];
  for (auto it = snapshotMap.begin(); it != snapshotMap.end();) {
    const int32_t code = it->first;
    if (snapshots_.count(uint32_t(code)) != 0) {
      ++it;
      continue;
    }
    for (auto r = realAbstractions_.begin(); r != realAbstractions_.end();)
      r = r->second == code ? realAbstractions_.erase(r) : std::next(r);
    it = snapshotMap.erase(it);
  }
  CodeMultimap& first = potentialAbstractions_[kPotentialFirst];
  for (const auto& snapshot : snapshots_) {
    const int32_t code = int32_t(snapshot.first);
    if (snapshotMap.count(code) != 0) continue;
    const uint8_t index = uint8_t(snapshot.first >> 16);
    const int32_t switchCode = int32_t(makeEventCode(VL::ORA::AUDIO::kSourceStompdeck3, index, 0, 0));
    const auto range = realAbstractions_.equal_range(switchCode);
    for (auto r = range.first; r != range.second; ++r) {
      if (VL::ORA::AUDIO::isExtendedEventCode(uint32_t(r->second))) continue;
      const int32_t previous = r->second;
      r->second = code;
      const auto entries = first.equal_range(previous);
      for (auto f = entries.first; f != entries.second; ++f) {
        if (f->second != switchCode) continue;
        first.erase(f);
        break;
      }
      // The switch's old event is no longer a source once nothing binds it.
      if (first.count(previous) == 0)
        if (RealEvent* record = realEvent(previous)) unregisterRealEvent(*record);
      snapshotMap.emplace(code, switchCode);
      break;
    }
  }
  publishAbstractions();
}

void AbstractEventDatabase::refreshRealEventNames() {
  for (auto& entry : realEvents_) {
    const int32_t code = entry.first;
    RealEvent& record = *entry.second;
    if (VL::ORA::AUDIO::eventKind(uint32_t(code)) == VL::ORA::AUDIO::kLogicalMidiController) {
      const auto name = switchNames_.find(code);
      record.displayName = name != switchNames_.end() ? name->second.first : "Midi Controller";
    } else {
      record.displayName = eventDisplayName(code);
    }
    record.shortName = code == -1 ? std::string() : VL::ORA::AUDIO::abstractEventName(uint32_t(code));
  }
}

void AbstractEventDatabase::publishAbstractions() {
  auto fresh = std::make_unique<AbstractionSet>();
  fresh->real.assign(realAbstractions_.begin(), realAbstractions_.end());
  for (const auto& entry : realEvents_) fresh->events.emplace_back(entry.first, entry.second.get());
  // The old set is freed once no audio-thread reader can still hold it.
  const AbstractionSet* old = abstractions_.exchange(fresh.release(), std::memory_order_seq_cst);
  while (abstractionReaders_.load(std::memory_order_seq_cst) > 0) std::this_thread::yield();
  delete old;
}

bool AbstractEventDatabase::macroIsBinary(int32_t index) const {
  const Rack* rack = container();
  const VL::ORA::COMP::Component* macros = rack != nullptr ? rack->fixedComponent(Rack::kMacros) : nullptr;
  if (macros == nullptr || macros->audio() == nullptr || index < 0) return false;
  const auto& knobs = macros->audio()->parameters();
  return size_t(index) < knobs.size() && knobs[size_t(index)] && knobs[size_t(index)]->isBinary();
}

bool AbstractEventDatabase::controllerNames(int32_t slot, std::string& name, std::string& firstAssignment) const {
  // Any thread (the host asks for names): the name is copied under the
  // controllers' mutex, which renames take too.
  std::lock_guard<std::recursive_mutex> lock(controlsMutex_);
  MacroControl* control = usedControlAt(slot);
  if (control == nullptr) return false;
  name = control->name();
  const std::vector<ControlAssignment*> list = control->assignments();
  firstAssignment = list.empty() ? std::string() : list.front()->parameterName;
  return true;
}

}  // namespace VL::ORA::DB
