#include "rack/database/event_database.h"

#include <algorithm>
#include <optional>
#include <system_error>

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

AbstractEventDatabase::AbstractEventDatabase() = default;

AbstractEventDatabase::~AbstractEventDatabase() = default;

void AbstractEventDatabase::handleEvent(const VL::ORA::AUDIO::Event& event) noexcept {
  const uint32_t code = event.code();
  if (learnControl_.load(std::memory_order_acquire) == nullptr) {
    if (pendingReport_.load(std::memory_order_relaxed) != nullptr || pendingKind_.load(std::memory_order_relaxed) != 8)
      lastEventCode_.store(int32_t(code), std::memory_order_relaxed);
    dispatch(code, event.value(), event.isBinary());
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
  modified_ = false;
}

void AbstractEventDatabase::pruneSnapshots(const std::set<VL::ORA::COMP::Uuid>& rackUuids) {
  for (auto it = snapshots_.begin(); it != snapshots_.end();) {
    auto& components = it->second.components;
    for (auto c = components.begin(); c != components.end();)
      c = rackUuids.count(c->first) != 0 ? std::next(c) : components.erase(c);
    it = components.empty() ? snapshots_.erase(it) : std::next(it);
  }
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
