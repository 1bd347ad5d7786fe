#include "rack/database/components_database.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/debug_log.h"
#include "platform/file_io.h"
#include "platform/file_types.h"
#include "platform/registry.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_list.h"
#include "rack/component/content_locations.h"
#include "rack/database/component_types.h"
#include "rack/database/database.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/ui_database.h"

namespace VL::ORA::DB {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentDescriptor;

namespace {

constexpr const char* kTavexMonoSetting = "Tavex Components Default To Mono";
constexpr const char* kHiddenCategory = "Hidden";
// The debug channel of the favourites file's problems (on by default).
constexpr const char* kLogChannel = "+ORA.DB";
// A favourites file holds names of component types; anything larger is not
// one of ours.
constexpr std::size_t kFavoritesFileLimit = 1 << 20;

std::mutex& registrationMutex() {
  static std::mutex m;
  return m;
}

std::map<uint32_t, ComponentTypeRegistration>& registrations() {
  static std::map<uint32_t, ComponentTypeRegistration> r;
  return r;
}

// The component name index: the display name of every type id registered
// in this process, empty at load and destroyed when the module unloads.
// Written while a document registers its types, read from any thread.
std::mutex& namesMutex() {
  static std::mutex m;
  return m;
}

std::map<uint32_t, std::string>& componentNameIndex() {
  static std::map<uint32_t, std::string> index;
  return index;
}

// Sorted by name, byte by byte; a new descriptor goes after those of an
// equal name.
void insertByName(std::vector<ComponentDescriptor*>& list, ComponentDescriptor* descriptor) {
  auto at = std::upper_bound(
      list.begin(), list.end(), descriptor,
      [](const ComponentDescriptor* a, const ComponentDescriptor* b) { return a->name() < b->name(); });
  list.insert(at, descriptor);
}

}  // namespace

// ---------------------------------------------------------------------------
// Messages

void postComponentMessage(UIDatabase* uiDatabase, const std::string& text, const std::string& title) {
  if (uiDatabase != nullptr) uiDatabase->postMessage(text, title);
}

// ---------------------------------------------------------------------------
// The deletion command

ComponentsDatabase::DeleteComponent::DeleteComponent(ComponentsDatabase& owner, Component* component)
    : owner_(owner), component_(component) {
  setName("Components Database Delete Component");
}

bool ComponentsDatabase::DeleteComponent::discard() {
  // Dropped while the deletion stands: nothing can bring the component
  // back. Dropped after an undo: the component is in the rack again.
  if (applied() && component_ != nullptr) {
    if (Database* db = owner_.database())
      if (RealTimeControlDatabase* realTime = db->realTimeControlDatabase()) realTime->dropComponent(*component_);
    owner_.queueForDeletion(component_);
    component_ = nullptr;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Life cycle

ComponentsDatabase::ComponentsDatabase() = default;

ComponentsDatabase::~ComponentsDatabase() {
  drainDeletionQueue();
  forgetDescriptors();
}

void ComponentsDatabase::databaseChanged() { attachChild(localPresets_); }

void ComponentsDatabase::startUp() {
  bool mono = tavexDefaultMono_;
  VL::GP::registryReadBool(kTavexMonoSetting, tavexDefaultMono_, mono, VL::GP::RegistryView::UserThenMachine);
  tavexDefaultMono_ = mono;
  registerComponentTypes();
  started_ = true;
  readFavorites();
}

void ComponentsDatabase::reset() {
  if (started_) {
    writeFavorites();
    forgetDescriptors();
    started_ = false;
  }
  drainDeletionQueue();
  localPresets_.closeRepositories();
}

void ComponentsDatabase::forgetDescriptors() {
  allDescriptors_.clear();
  browsableDescriptors_.clear();
  descriptorsById_.clear();
  owned_.clear();
}

void ComponentsDatabase::setTavexDefaultMono(bool on) {
  VL::GP::registryWriteBool(kTavexMonoSetting, on);
  tavexDefaultMono_ = on;
}

// ---------------------------------------------------------------------------
// Registry

void ComponentsDatabase::addDescriptor(std::unique_ptr<ComponentDescriptor> descriptor) {
  if (!descriptor) return;
  ComponentDescriptor* raw = descriptor.get();
  owned_.push_back(std::move(descriptor));
  descriptorsById_[raw->typeId()] = raw;
  insertByName(allDescriptors_, raw);
  const bool hidden = raw->category() == kHiddenCategory;
  if (!hidden) insertByName(browsableDescriptors_, raw);
  const bool knownCategory = std::any_of(categoryNames_.begin(), categoryNames_.end(),
                                         [raw](const auto& entry) { return entry.second == raw->category(); });
  if (!knownCategory) {
    categoryNames_.emplace(int32_t(categoryNames_.size()), raw->category());
    if (!hidden) browsableCategoryNames_.emplace(int32_t(browsableCategoryNames_.size()), raw->category());
  }
  std::lock_guard<std::mutex> lock(namesMutex());
  componentNameIndex().emplace(raw->typeId(), raw->name());
}

const ComponentDescriptor* ComponentsDatabase::findDescriptor(uint32_t typeId) const {
  auto it = descriptorsById_.find(typeId);
  return it == descriptorsById_.end() ? nullptr : it->second;
}

const char* ComponentsDatabase::descriptorName(uint32_t typeId) const {
  const ComponentDescriptor* d = findDescriptor(typeId);
  return d != nullptr ? d->name().c_str() : nullptr;
}

uint32_t ComponentsDatabase::idForName(const std::string& name) const {
  for (const auto& entry : descriptorsById_)
    if (entry.second->name() == name) return entry.first;
  return 0;
}

std::unique_ptr<Component> ComponentsDatabase::createComponent(uint32_t typeId) const {
  const ComponentDescriptor* d = findDescriptor(typeId);
  if (d == nullptr) return nullptr;
  std::unique_ptr<Component> component = d->create();
  if (!component) return nullptr;
  attachChild(*component);
  // The audio half and its parameters exist at once, so a reader may fill
  // them before the component is inserted (as before); the rack's
  // configuration then only gives it the rack and its serial.
  component->configure();
  return component;
}

const std::string& nameForTypeId(uint32_t typeId) {
  static const std::string empty;
  std::lock_guard<std::mutex> lock(namesMutex());
  auto it = componentNameIndex().find(typeId);
  // Entries are never changed or removed, so the reference stays valid.
  return it == componentNameIndex().end() ? empty : it->second;
}

uint32_t typeIdForName(const std::string& name) {
  std::lock_guard<std::mutex> lock(namesMutex());
  for (const auto& entry : componentNameIndex())
    if (entry.second == name) return entry.first;
  return 0;
}

void ComponentsDatabaseAQ::registerComponentTypes() {
  registerComponentTypeReaders();
  std::map<uint32_t, ComponentTypeRegistration> extra;
  {
    std::lock_guard<std::mutex> lock(registrationMutex());
    extra = registrations();
  }
  // The table's types in its order; a type registered process-wide takes
  // its row's place (its own factory, name and category).
  const ComponentType* types = componentTypes();
  for (size_t i = 0; i < componentTypeCount(); ++i) {
    auto registered = extra.find(types[i].typeId);
    if (registered == extra.end()) {
      addDescriptor(describeComponentType(types[i]));
      continue;
    }
    ComponentTypeRegistration& r = registered->second;
    addDescriptor(
        std::make_unique<VL::ORA::COMP::FactoryComponentDescriptor>(r.name, r.typeId, r.category, std::move(r.create)));
    extra.erase(registered);
  }
  for (auto& entry : extra) {
    ComponentTypeRegistration& r = entry.second;
    addDescriptor(
        std::make_unique<VL::ORA::COMP::FactoryComponentDescriptor>(r.name, r.typeId, r.category, std::move(r.create)));
  }
}

void registerComponentType(ComponentTypeRegistration registration) {
  std::lock_guard<std::mutex> lock(registrationMutex());
  registrations()[registration.typeId] = std::move(registration);
}

void unregisterComponentType(uint32_t typeId) {
  std::lock_guard<std::mutex> lock(registrationMutex());
  registrations().erase(typeId);
}

// ---------------------------------------------------------------------------
// Deletion

void ComponentsDatabase::deleteComponent(Component* component, bool undoable, bool record,
                                         VL::ORA::COMP::ModulationRegistry* modulation) {
  if (component == nullptr) return;
  RealTimeControlDatabase* realTime = database_ != nullptr ? database_->realTimeControlDatabase() : nullptr;
  if (!undoable) {
    if (realTime != nullptr) realTime->dropComponent(*component);
    if (!queueForDeletion(component)) {
      // The ring is full: the component stays allocated rather than being
      // freed while it may still be in use.
    }
    return;
  }
  VL::PM::UndoBuffer* buffer = undoBuffer();
  // The recording switch belongs to the whole buffer: it is flipped and put
  // back only under the buffer's lock, so another thread's edit (which runs
  // under that lock) never has its commands recorded or dropped by this one.
  std::unique_lock<VL::PM::UndoBuffer> bufferLock;
  if (buffer != nullptr) bufferLock = std::unique_lock<VL::PM::UndoBuffer>(*buffer);
  const bool wasRecording = buffer != nullptr && buffer->isRecording();
  if (buffer != nullptr) buffer->setRecording(record);
  struct RestoreRecording {
    VL::PM::UndoBuffer* buffer;
    bool on;
    ~RestoreRecording() {
      if (buffer != nullptr) buffer->setRecording(on);
    }
  } restore{buffer, wasRecording};
  VL::PM::ScopedUndoTransaction transaction(this, "Delete Component");
  if (realTime != nullptr) {
    if (modulation == nullptr && component->container() != nullptr)
      modulation = component->container()->modulationDatabase();
    realTime->unregisterComponent(*component, modulation);
  }
  execute(std::make_unique<DeleteComponent>(*this, component), 2);
}

bool ComponentsDatabase::queueForDeletion(Component* component) {
  if (component == nullptr) return false;
  std::lock_guard<std::mutex> lock(deletionMutex_);
  size_t next = deletionWrite_ + 1;
  if (next >= kDeletionRingSize) next = 0;
  if (next == deletionRead_) return false;
  deletionRing_[deletionWrite_] = component;
  deletionWrite_ = next;
  return true;
}

void ComponentsDatabase::drainDeletionQueue() {
  std::vector<Component*> doomed;
  {
    std::lock_guard<std::mutex> lock(deletionMutex_);
    while (deletionRead_ != deletionWrite_) {
      doomed.push_back(deletionRing_[deletionRead_]);
      deletionRing_[deletionRead_] = nullptr;
      deletionRead_ = deletionRead_ + 1 >= kDeletionRingSize ? 0 : deletionRead_ + 1;
    }
  }
  // Outside the lock: a component's destruction may drop undo commands
  // that queue further components.
  RealTimeControlDatabase* realTime = database_ != nullptr ? database_->realTimeControlDatabase() : nullptr;
  for (Component* component : doomed) {
    try {
      // No host-automation slot may keep one of its parameters.
      if (realTime != nullptr) realTime->dropComponent(*component);
      component->suspend();
      delete component;
    } catch (...) {
      // A component that fails while it goes is not destroyed again.
    }
  }
}

size_t ComponentsDatabase::deletionQueueSize() const {
  std::lock_guard<std::mutex> lock(deletionMutex_);
  return (deletionWrite_ + kDeletionRingSize - deletionRead_) % kDeletionRingSize;
}

// ---------------------------------------------------------------------------
// Favourites

std::filesystem::path ComponentsDatabase::favoritesFilePath() const {
  return VL::ORA::COMP::productLocalFolderPath() / kFavoritesFileName;
}

bool ComponentsDatabase::writeFavorites() {
  try {
    const std::filesystem::path path = favoritesFilePath();
    if (favoritesFileKept_) {
      VL::GP::debugLog(kLogChannel,
                       "The favourites were not saved: " + path.string() + " could not be read and is kept as it is.");
      return false;
    }
    VL::GP::Document document;
    if (!document.create("component-favorites-root")) return false;
    VL::GP::XmlNode list = document.rootElement().appendChildElement("component-favorites");
    if (list.isNull()) return false;
    int index = 0;
    for (const std::string& name : favourites_) list.setAttribute(fmt::format("favorite{}", index++), name.c_str());
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return document.writeFile(path);
  } catch (const std::exception&) {
    return false;
  }
}

void ComponentsDatabase::readFavorites() {
  try {
    const std::filesystem::path path = favoritesFilePath();
    favoritesFileKept_ = false;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return;
    if (!std::filesystem::is_regular_file(status)) {
      // Something else by that name (a folder, or a path that cannot be
      // examined): left alone, and never replaced by a save.
      favoritesFileKept_ = true;
      VL::GP::debugLog(kLogChannel, "The favourites file " + path.string() + " is not a readable file.");
      return;
    }
    // One byte more than the largest file accepted tells a larger one apart.
    const std::optional<std::string> text = VL::GP::readFileText(path, kFavoritesFileLimit + 1);
    VL::GP::Document document;
    if (!text || text->size() > kFavoritesFileLimit || !document.readFromMemory(text->data(), text->size())) {
      // Damaged, or unreadable: its names are not known, so the set stays as
      // it is and the file is kept under another name, where the next save
      // cannot overwrite it. When it cannot be moved, no save replaces it.
      std::string error;
      if (const auto kept = VL::GP::setDamagedFileAside(path, &error)) {
        VL::GP::debugLog(kLogChannel, "The favourites file " + path.string() + " could not be read; it was kept as " +
                                          kept->string() + ".");
      } else {
        favoritesFileKept_ = true;
        VL::GP::debugLog(kLogChannel,
                         "The favourites file " + path.string() + " could not be read nor set aside: " + error);
      }
      return;
    }
    VL::GP::XmlNode list;
    if (!VL::ORA::COMP::findXmlElementDepthFirst("component-favorites", document.rootElement(), list)) return;
    const int count = list.attributeCount();
    for (int i = 0; i < count; ++i) {
      std::string name;
      if (list.getAttribute(fmt::format("favorite{}", i), name)) favourites_.insert(name);
    }
  } catch (const std::exception&) {
    // The set stays as it was.
  }
}

}  // namespace VL::ORA::DB
