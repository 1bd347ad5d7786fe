#include "rack/database/local_presets_db.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/file_types.h"
#include "platform/registry.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/containers/component_container.h"
#include "rack/component/content_locations.h"
#include "rack/database/components_database.h"
#include "rack/database/rack.h"
#include "rack/database/ui_database.h"
#include "rack/database/xml_bank_file.h"

namespace VL::ORA::DB {

namespace fs = std::filesystem;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::kPackUndefined;
using VL::ORA::COMP::kPackUser;
using VL::ORA::VLS::ComponentRepository;
using VL::ORA::VLS::PresetModule;

namespace {

constexpr const char* kLoadStepName = "Load Component Preset";
constexpr const char* kDamagedPreset = "The preset \"{}\" of the bank \"{}\" is damaged and was not loaded.";
constexpr const char* kNotSaved = "The preset \"{}\" was not saved: {} {}.";
constexpr const char* kNotDeleted = "The preset \"{}\" was not deleted: {} could not be written.";
constexpr const char* kNotMoved = "The preset \"{}\" was not moved: {} could not be written.";
constexpr const char* kLoadContainerStepName = "Load Container Preset";
constexpr const char* kLegacyMarker = "VL Ampora Component Template";
constexpr uint32_t kSwappedVersion2 = 0x02000000u;

bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A legacy chunk of bytes: u32 length and the bytes (the stream refuses a
// length beyond what is there).
bool readDataChunk(VL::GP::Stream& stream, std::vector<uint8_t>& data) {
  const std::string bytes = stream.readString();
  if (!stream.good()) return false;
  data.assign(bytes.begin(), bytes.end());
  return true;
}

// The version-2 layout: a chunk block with the type id and the preset name
// (UTF-16 when `wide`), then, inside the block, the data chunk.
bool readLegacyBlock(VL::GP::Stream& stream, uint32_t typeId, bool wideWhenTag2, ComponentPresetRecord& record) {
  ChunkBlockRead block(stream);
  if (!block.valid() || !block.hasMore()) return false;
  int32_t type = 0;
  if (!block.read(type) || uint32_t(type) != typeId) return false;
  std::string name;
  const bool wide = wideWhenTag2 && block.tag() == 2;
  if (!(wide ? block.readWideString(name) : block.readString(name))) return false;
  if (stream.tell() >= block.end()) return false;
  std::vector<uint8_t> data;
  if (!readDataChunk(stream, data) || stream.tell() > block.end()) return false;
  record.presetName = std::move(name);
  record.data = std::move(data);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

LocalPresetsDB::LocalPresetsDB() : componentPresetsGroup_(VL::GP::findFileFilterGroup("Component Presets")) {}

LocalPresetsDB::~LocalPresetsDB() = default;

void LocalPresetsDB::reportError(const std::string& text) {
  postComponentMessage(database_ != nullptr ? database_->uiDatabase() : nullptr, text, "Error");
}

// ---------------------------------------------------------------------------
// Folders and names

std::string LocalPresetsDB::typeFolderName(const std::string& displayName) {
  std::string out;
  for (char c : displayName) {
    if (isAsciiAlnum(c) || (!out.empty() && (c == '-' || c == ' '))) out.push_back(c);
  }
  return out.empty() ? std::string("Default") : out;
}

std::string LocalPresetsDB::safeFileNamePart(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out.push_back(c);
  for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..")) out.erase(at, 2);
  const size_t begin = out.find_first_not_of(". ");
  if (begin == std::string::npos) return "Default";
  const size_t end = out.find_last_not_of(". ");
  return out.substr(begin, end - begin + 1);
}

std::string LocalPresetsDB::bankFileName(const std::string& typeName, const std::string& bankName) {
  return fmt::format("{} {}.vaqc", safeFileNamePart(typeName), safeFileNamePart(bankName));
}

fs::path LocalPresetsDB::packRoot(uint32_t pack) const {
  std::error_code ec;
  fs::path root;
  try {
    root = pack == kPackUser ? VL::ORA::COMP::componentPresetsFolderPath()
                             : VL::ORA::COMP::factoryComponentPresetsFolderPath();
  } catch (const fs::filesystem_error&) {
    root.clear();
  }
  if (!root.empty() && fs::is_directory(root, ec)) return root;
  std::string setting;
  if (VL::GP::registryReadString(kFolderSetting, "", setting) && !setting.empty() &&
      fs::is_directory(fs::path(setting), ec))
    return fs::path(setting);
  return root;
}

fs::path LocalPresetsDB::typeFolder(uint32_t pack, uint32_t typeId) const {
  const fs::path root = packRoot(pack);
  if (root.empty()) return root;
  return root / typeFolderName(typeName(typeId));
}

std::string LocalPresetsDB::typeName(uint32_t typeId) const {
  if (database_ != nullptr && database_->componentsDatabase() != nullptr)
    if (const char* name = database_->componentsDatabase()->descriptorName(typeId)) return name;
  return nameForTypeId(typeId);
}

// ---------------------------------------------------------------------------
// Repositories

ComponentRepository* LocalPresetsDB::adopt(std::unique_ptr<ComponentRepository> repository) {
  ComponentRepository* raw = repository.get();
  Banks& banks = table_[raw->typeId()];
  for (const std::string& bank : raw->bankNames()) banks.emplace(bank, raw);
  open_[raw->typeId()].push_back(std::move(repository));
  return raw;
}

ComponentRepository* LocalPresetsDB::openRepositoryFile(uint32_t typeId, const fs::path& path, uint32_t pack) {
  for (const auto& open : open_[typeId])
    if (open->path() == path) return open.get();
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && VL::ORA::VLS::isXmlBankFile(path)) return openXmlBankFile(typeId, path, pack);
  auto repository = std::make_unique<ComponentRepository>(typeId, path, pack);
  // A file that is there but does not open is never written over.
  if (fs::exists(path, ec) && !repository->load()) return nullptr;
  return adopt(std::move(repository));
}

ComponentRepository* LocalPresetsDB::openXmlBankFile(uint32_t typeId, const fs::path& path, uint32_t pack) {
  VL::ORA::VLS::XmlBankContent content;
  // A file that does not parse, or of another type, does not open.
  if (!VL::ORA::VLS::readXmlBankFile(path, content) || content.typeId != typeId) return nullptr;
  if (pack == kPackUser && failedConversions_.count(path) == 0) {
    if (VL::ORA::VLS::convertXmlBankFile(path, content, pack)) {
      auto repository = std::make_unique<ComponentRepository>(typeId, path, pack);
      return repository->load() ? adopt(std::move(repository)) : nullptr;
    }
    failedConversions_.insert(path);
  }
  // Factory folders are never written; a file that could not be converted
  // stays as it is and serves its presets from memory.
  auto repository = std::make_unique<ComponentRepository>(typeId, path, pack);
  VL::ORA::VLS::fillRepository(*repository, content, false);
  repository->setMemoryOnly(true);
  return adopt(std::move(repository));
}

void LocalPresetsDB::reportNotConverted(const Repository& repository, const std::string& presetName) {
  reportError(fmt::format(kNotConverted, presetName, repository.path().string()));
}

void LocalPresetsDB::ensureRepositories(uint32_t typeId) {
  if (table_.count(typeId) == 0) loadRepositories(typeId);
}

void LocalPresetsDB::dropRepositories(uint32_t typeId) {
  auto open = open_.find(typeId);
  if (open != open_.end()) {
    for (auto& repository : open->second) repository->close();
    open_.erase(open);
  }
  table_.erase(typeId);
}

void LocalPresetsDB::closeRepositories() {
  for (auto& type : open_)
    for (auto& repository : type.second) repository->close();
  open_.clear();
  table_.clear();
}

void LocalPresetsDB::loadRepositories(uint32_t typeId) {
  dropRepositories(typeId);
  table_[typeId];
  std::vector<fs::path> scanned;
  for (uint32_t pack : kPackOrder) {
    const fs::path folder = typeFolder(pack, typeId);
    // The factory packs share one root: each folder is scanned once, for
    // the first pack that names it.
    if (folder.empty() || std::find(scanned.begin(), scanned.end(), folder) != scanned.end()) continue;
    scanned.push_back(folder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string extension = VL::ORA::COMP::extensionWithoutDot(file);
      const bool known = componentPresetsGroup_ != nullptr
                             ? VL::GP::FileFilterGroup::matchesPath(file, componentPresetsGroup_)
                             : (extension == "vaqc" || extension == "lpd");
      if (!known) continue;
      if (extension == "vaqc")
        openRepositoryFile(typeId, file, pack);
      else
        importLegacyPreset(typeId, pack, file);
    }
  }
}

ComponentRepository* LocalPresetsDB::findRepository(uint32_t typeId, const std::string& bankName) const {
  auto type = table_.find(typeId);
  if (type == table_.end()) return nullptr;
  auto bank = type->second.find(bankName);
  return bank != type->second.end() ? bank->second : nullptr;
}

// ---------------------------------------------------------------------------
// Lookups

namespace {

PresetModuleRef lookup(ComponentRepository* repository, const std::string& presetName, const std::string& bankName) {
  PresetModuleRef ref;
  if (repository == nullptr || !repository->hasPreset(bankName, presetName)) return ref;
  // A module whose payload is of no known kind is still found: the load
  // then refuses it as damaged.
  if (!repository->readPreset(bankName, presetName, ref.module)) {
    ref.module = PresetModule();
    ref.module.format = -1;
  }
  ref.module.name = presetName;
  ref.repository = repository;
  ref.bankName = bankName;
  return ref;
}

}  // namespace

PresetModuleRef LocalPresetsDB::findPresetModule(uint32_t typeId, const std::string& presetName,
                                                 const std::string& bankName) {
  ensureRepositories(typeId);
  PresetModuleRef ref = lookup(findRepository(typeId, bankName), presetName, bankName);
  if (ref) return ref;
  loadRepositories(typeId);
  return lookup(findRepository(typeId, bankName), presetName, bankName);
}

bool LocalPresetsDB::listBankPresets(uint32_t typeId, const std::string& bankName,
                                     std::vector<std::string>& names) const {
  const ComponentRepository* repository = findRepository(typeId, bankName);
  if (repository == nullptr || !repository->hasBank(bankName)) return false;
  const std::vector<std::string> bank = repository->presetNames(bankName);
  names.insert(names.end(), bank.begin(), bank.end());
  return !bank.empty();
}

bool LocalPresetsDB::listAllPresets(uint32_t typeId, std::vector<std::string>& names) const {
  bool any = false;
  auto type = table_.find(typeId);
  if (type == table_.end()) return false;
  for (const auto& bank : type->second) any = listBankPresets(typeId, bank.first, names) || any;
  return any;
}

std::string LocalPresetsDB::firstBankName(uint32_t typeId) const {
  auto type = table_.find(typeId);
  return type == table_.end() || type->second.empty() ? std::string() : type->second.begin()->first;
}

int32_t LocalPresetsDB::presetCount(uint32_t typeId) {
  ensureRepositories(typeId);
  int32_t count = 0;
  for (const auto& bank : table_[typeId]) count += int32_t(bank.second->presetNames(bank.first).size());
  return count;
}

std::pair<bool, int32_t> LocalPresetsDB::presetIndex(uint32_t typeId, const std::string& presetName,
                                                     const std::string& bankName) {
  ensureRepositories(typeId);
  const ComponentRepository* repository = findRepository(typeId, bankName);
  uint32_t index = 0;
  if (repository != nullptr && repository->findModuleIndex(presetName, bankName, index)) return {true, int32_t(index)};
  return {false, 0};
}

void LocalPresetsDB::setPresetIndex(uint32_t typeId, const std::string& presetName, const std::string& bankName,
                                    int32_t index) {
  ensureRepositories(typeId);
  ComponentRepository* repository = findRepository(typeId, bankName);
  if (repository != nullptr && index >= 0 && repository->movePreset(bankName, presetName, size_t(index)))
    saveOrRestore(*repository, typeId, kNotMoved, presetName);
}

bool LocalPresetsDB::saveOrRestore(Repository& repository, uint32_t typeId, const char* message,
                                   const std::string& presetName) {
  if (repository.memoryOnly()) {
    reportNotConverted(repository, presetName);
    loadRepositories(typeId);
    return false;
  }
  if (repository.save()) return true;
  // The file stays as it was (saves replace it whole or not at all); the
  // banks are read from the files again, so none holds the change that was
  // not saved.
  reportError(fmt::format(message, presetName, repository.path().string()));
  loadRepositories(typeId);
  return false;
}

bool LocalPresetsDB::presetExists(const Component& component, const std::string& name, const std::string& bankName) {
  std::string lookupName = name;
  std::replace(lookupName.begin(), lookupName.end(), '\\', '_');
  std::replace(lookupName.begin(), lookupName.end(), '/', '_');
  const uint32_t typeId = component.typeId();
  ensureRepositories(typeId);
  ComponentRepository* repository = findRepository(typeId, bankName);
  if (repository == nullptr) repository = createUserBank(typeId, bankName, kPackUser);
  return repository != nullptr && repository->hasPreset(bankName, lookupName);
}

// ---------------------------------------------------------------------------
// Loading

bool LocalPresetsDB::loadModule(Component& component, const PresetModule& module, const std::string& bankName,
                                uint32_t pack) {
  if (!ComponentRepository::readInto(component, module)) return false;
  component.setTemplateNames(module.name, bankName, pack);
  return true;
}

bool LocalPresetsDB::loadPreset(Component& component, const std::string& presetName, const std::string& bankName) {
  // The step is opened only for a preset that exists, so a miss records
  // nothing (not even an empty step).
  const PresetModuleRef location = findPresetModule(component.typeId(), presetName, bankName);
  return location && recordPresetLoad(component, location);
}

bool LocalPresetsDB::acceptsPreset(Component& component, const PresetModuleRef& location) {
  if (!location) return false;
  if (ComponentRepository::accepts(component, location.module)) return true;
  reportError(fmt::format(kDamagedPreset, location.module.name, location.bankName));
  return false;
}

bool LocalPresetsDB::recordPresetLoad(Component& component, const PresetModuleRef& location) {
  // A preset the component cannot read is refused before the step opens:
  // the histories, the container's assignments and the component stay as
  // they were.
  if (!acceptsPreset(component, location)) return false;
  if (auto* container = dynamic_cast<VL::ORA::COMP::ComponentContainer*>(&component)) {
    VL::PM::ScopedUndoTransaction transaction(this, kLoadContainerStepName);
    // One compilation after the load, also when a step throws.
    std::optional<SurpressCompilationScope> batch;
    if (Rack* rack = container->rack()) batch.emplace(*rack);
    // The connections and real-time control references of the children go
    // first, as recorded steps, so undo brings them back after the load.
    container->clearContainerAssignments(*this);
    // Shared access only: the container's read takes what it needs itself.
    execute(std::make_unique<LoadComponentContainerPresetUndoCommand>(*container, location), 0);
    return true;
  }
  VL::PM::ScopedUndoTransaction transaction(this, kLoadStepName);
  execute(std::make_unique<LoadComponentPresetUndoCommand>(component, location), 1);
  return true;
}

bool LocalPresetsDB::loadPresetDirect(Component& component, const std::string& presetName,
                                      const std::string& bankName) {
  const PresetModuleRef location = findPresetModule(component.typeId(), presetName, bankName);
  return location && loadModule(component, location.module, location.bankName, location.repository->packCode());
}

bool LocalPresetsDB::loadFirstPreset(Component& component) {
  const uint32_t typeId = component.typeId();
  ensureRepositories(typeId);
  const std::string bankName = firstBankName(typeId);
  const ComponentRepository* repository = findRepository(typeId, bankName);
  const std::vector<std::string> names =
      repository != nullptr ? repository->presetNames(bankName) : std::vector<std::string>();
  if (names.empty()) return false;
  return loadPresetDirect(component, names.front(), bankName);
}

LoadComponentPresetUndoCommand::LoadComponentPresetUndoCommand(Component& component, const PresetModuleRef& location)
    : component_(&component),
      preset_(location.module),
      bank_(location.bankName),
      pack_(location.repository->packCode()) {
  setName(kLoadStepName);
  savedState_.typeId = component.typeId();
}

bool LoadComponentPresetUndoCommand::prepare() {
  savedState_.presetName = component_->templateName();
  savedState_.bankName = bank_;
  LocalPresetsDB::captureComponentState(*component_, savedState_);
  return true;
}

bool LoadComponentPresetUndoCommand::readPresetOrSavedState(bool forward) {
  if (forward) {
    presetRefused_ = !LocalPresetsDB::loadModule(*component_, preset_, bank_, pack_);
    return !presetRefused_;
  }
  // A refused read changed nothing: there is nothing to take back.
  if (presetRefused_) {
    presetRefused_ = false;
    return true;
  }
  VL::ORA::COMP::ComponentStateRecord record;
  record.name = savedState_.presetName;
  record.format = savedState_.format;
  record.data = savedState_.data;
  const bool read = component_->loadState(record);
  component_->setTemplateNames(savedState_.presetName, savedState_.bankName, kPackUndefined);
  return read;
}

bool LoadComponentPresetUndoCommand::perform(bool forward, int mode) {
  (void)mode;
  const bool read = readPresetOrSavedState(forward);
  if (Rack* rack = component_->rack()) rack->markChanged();
  return read;
}

LoadComponentContainerPresetUndoCommand::LoadComponentContainerPresetUndoCommand(
    VL::ORA::COMP::ComponentContainer& container, const PresetModuleRef& location)
    : LoadComponentPresetUndoCommand(container, location), container_(&container) {
  setName(kLoadContainerStepName);
}

LoadComponentContainerPresetUndoCommand::~LoadComponentContainerPresetUndoCommand() {
  VL::ORA::COMP::ContainerRack* rack = container_->containerRack();
  for (Component* c : outside_) {
    if (container_->containsChild(c)) continue;
    if (rack == nullptr) {
      c->deleteChildren();
      delete c;
      continue;
    }
    rack->detachContainerComponent(*c);
    rack->forgetContainerComponent(c);
    c->setContainer(nullptr);
    rack->deleteContainerComponent(c, false, nullptr);
  }
}

bool LoadComponentContainerPresetUndoCommand::perform(bool forward, int mode) {
  (void)mode;
  std::vector<Component*> inside;
  for (Component* c = container_->first(); c != nullptr; c = c->next)
    if (!c->isFix()) inside.push_back(c);
  std::vector<Component*> pool = std::move(outside_);
  outside_.clear();
  container_->setReuseList(pool);
  const bool read = readPresetOrSavedState(forward);
  // A read that did not reach the content leaves the pool unused.
  container_->setReuseList({});
  // Everything that was ours or inside and is not inside now stays with
  // this command (the container keeps nothing it set aside).
  std::vector<Component*> setAside = container_->takeSetAside();
  for (const std::vector<Component*>* group : {&inside, &pool, &setAside})
    for (Component* c : *group)
      if (c != nullptr && !container_->containsChild(c) &&
          std::find(outside_.begin(), outside_.end(), c) == outside_.end())
        outside_.push_back(c);
  if (Rack* rack = container_->rack()) rack->markChanged();
  return read;
}

// ---------------------------------------------------------------------------
// Saving and deleting

ComponentRepository* LocalPresetsDB::createUserBank(uint32_t typeId, const std::string& bankName, uint32_t pack) {
  const fs::path folder = typeFolder(pack, typeId);
  if (folder.empty()) return nullptr;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) return nullptr;
  const fs::path path = folder / bankFileName(typeName(typeId), bankName);
  // The name is one file-name part: the file lies in the type folder.
  if (path.parent_path() != folder) return nullptr;
  ComponentRepository* repository = openRepositoryFile(typeId, path, pack);
  if (repository == nullptr) return nullptr;
  repository->addBank(bankName);
  table_[typeId].emplace(bankName, repository);
  return repository;
}

bool LocalPresetsDB::storeRecord(uint32_t typeId, const std::string& bankName, const ComponentPresetRecord& record,
                                 uint32_t pack, bool overwrite, bool allowFactory) {
  PresetModule module{record.presetName, record.format, record.data};
  loadRepositories(typeId);
  ComponentRepository* repository = findRepository(typeId, bankName);
  if (repository == nullptr) {
    repository = createUserBank(typeId, bankName, pack);
    if (repository == nullptr) {
      // The folder could not be made, or a file of the bank's name is there
      // and does not open (it is never written over).
      const fs::path folder = typeFolder(pack, typeId);
      const fs::path path = folder / bankFileName(typeName(typeId), bankName);
      std::error_code ec;
      const bool unreadable = fs::is_directory(folder, ec) && fs::exists(path, ec);
      reportError(fmt::format(kNotSaved, record.presetName, path.string(),
                              unreadable ? "could not be read and is kept as it is" : "could not be written"));
      return false;
    }
    if (repository->memoryOnly()) {
      reportNotConverted(*repository, record.presetName);
      loadRepositories(typeId);
      return false;
    }
    repository->addPreset(bankName, std::move(module));
  } else if (repository->packCode() != kPackUser && !allowFactory) {
    if (overwrite) reportError(kFactoryBankRefused);
    return false;
  } else if (repository->memoryOnly()) {
    reportNotConverted(*repository, record.presetName);
    return false;
  } else if (overwrite) {
    repository->setPreset(bankName, std::move(module));
  } else if (!repository->addPreset(bankName, std::move(module))) {
    return false;
  }
  if (repository->save()) return true;
  // The file stays as it was (saves replace it whole or not at all); the
  // banks are read from the files again, so none holds the unsaved preset.
  reportError(fmt::format(kNotSaved, record.presetName, repository->path().string(), "could not be written"));
  loadRepositories(typeId);
  return false;
}

bool LocalPresetsDB::savePreset(Component& component, bool allowFactory) {
  const std::string bankName = component.templateBank();
  if (bankName.empty()) {
    reportError(kNoUserBank);
    return false;
  }
  ComponentPresetRecord record;
  record.presetName = component.templateName();
  record.bankName = bankName;
  captureComponentState(component, record);
  return storeRecord(component.typeId(), bankName, record, kPackUser, true, allowFactory);
}

bool LocalPresetsDB::savePresetAs(Component& component, const std::string& targetBank, bool allowFactory) {
  const std::string bankName = targetBank.empty() ? component.saveBank() : targetBank;
  if (bankName.empty()) return false;
  ComponentPresetRecord record;
  record.presetName = component.templateName();
  record.bankName = bankName;
  captureComponentState(component, record);
  const uint32_t pack = allowFactory && component.packId() != kPackUndefined ? component.packId() : kPackUser;
  return storeRecord(component.typeId(), bankName, record, pack, false, allowFactory);
}

void LocalPresetsDB::deletePreset(const std::string& typeDisplayName, const std::string& presetName,
                                  const std::string& bankName) {
  uint32_t typeId = 0;
  if (database_ != nullptr && database_->componentsDatabase() != nullptr)
    typeId = database_->componentsDatabase()->idForName(typeDisplayName);
  if (typeId == 0) typeId = typeIdForName(typeDisplayName);
  if (typeId == 0) return;
  ensureRepositories(typeId);
  ComponentRepository* repository = findRepository(typeId, bankName);
  if (repository != nullptr && repository->removePreset(bankName, presetName))
    saveOrRestore(*repository, typeId, kNotDeleted, presetName);
}

// ---------------------------------------------------------------------------
// Preset documents and older files

void LocalPresetsDB::captureComponentState(const Component& component, ComponentPresetRecord& record) {
  VL::GP::Document document;
  record.data.clear();
  record.format = 1;
  if (!document.create("component-preset")) return;
  VL::GP::XmlNode root = document.rootElement();
  root.setAttribute("component-id", VL::GP::XmlValue::fromUInt(component.typeId()));
  root.setAttribute("preset-name", VL::GP::XmlValue(record.presetName));
  root.setAttribute("bank-name", VL::GP::XmlValue(record.bankName));
  component.writePresetXml(root);
  VL::GP::MemoryStream stream;
  if (!stream.reserve(VL::GP::StorageMode::ReadWrite, 1024, 0.5f) || !document.write(stream, true)) return;
  record.data = stream.writtenBytes();
}

bool LocalPresetsDB::parsePresetXml(VL::GP::Stream& stream, VL::GP::Document& document) {
  if (stream.readInt32() != 2 || !stream.good()) return false;
  std::vector<uint8_t> chunk;
  if (!readDataChunk(stream, chunk)) return false;
  VL::GP::MemoryStream inner;
  if (chunk.empty() || !inner.attach(VL::GP::StorageMode::Read, chunk.data(), chunk.size())) return false;
  return document.readFromStream(inner) && !document.rootElement().isNull();
}

bool LocalPresetsDB::readLegacyPreset(const fs::path& path, uint32_t typeId, ComponentPresetRecord& record) {
  std::error_code ec;
  const uint64_t size = fs::file_size(path, ec);
  if (ec || size < 4 || size > kLegacyFileLimit) return false;
  VL::GP::FileStream stream;
  if (!stream.open(path.string(), VL::GP::StorageMode::Read) || !stream.good()) return false;
  const uint32_t version = stream.readUInt32();
  if (!stream.good()) return false;
  record.typeId = typeId;
  switch (version) {
    case 1: {
      std::string name = stream.readString();
      std::vector<uint8_t> data;
      if (!stream.good() || !readDataChunk(stream, data)) return false;
      record.presetName = std::move(name);
      record.data = std::move(data);
      record.format = 0;
      break;
    }
    case kSwappedVersion2:
      stream.setByteOrder(2);
      if (!readLegacyBlock(stream, typeId, false, record)) return false;
      record.format = 0;
      break;
    case 2:
      if (!readLegacyBlock(stream, typeId, false, record)) return false;
      record.format = 0;
      break;
    case 3: {
      const std::string marker = stream.readString();
      if (!stream.good() || marker != kLegacyMarker) return false;
      if (!readLegacyBlock(stream, typeId, true, record)) return false;
      record.format = 0;
      break;
    }
    case 4: {
      std::vector<uint8_t> data;
      if (!readDataChunk(stream, data) || data.empty()) return false;
      VL::GP::MemoryStream inner;
      VL::GP::Document document;
      if (!inner.attach(VL::GP::StorageMode::Read, data.data(), data.size()) || !document.readFromStream(inner))
        return false;
      const VL::GP::XmlNode root = document.rootElement();
      if (root.isNull()) return false;
      root.getAttribute("preset-name", record.presetName);
      root.getAttribute("bank-name", record.bankName);
      record.data = std::move(data);
      record.format = 1;
      break;
    }
    default:
      return false;
  }
  return true;
}

bool LocalPresetsDB::importLegacyPreset(uint32_t typeId, uint32_t bankKind, const fs::path& path) {
  ComponentPresetRecord record;
  if (!readLegacyPreset(path, typeId, record)) return false;
  if (record.bankName.empty()) record.bankName = "Factory";
  // The bank is looked up among the files of the pack's own folder: a bank
  // of the same name in another pack (the user's "Factory", say) is never
  // written with the file's preset.
  const fs::path folder = path.parent_path();
  ComponentRepository* repository = nullptr;
  for (const auto& open : open_[typeId])
    if (open->path().parent_path() == folder && open->hasBank(record.bankName)) {
      repository = open.get();
      break;
    }
  if (repository == nullptr) {
    const fs::path target = folder / bankFileName(typeName(typeId), record.bankName);
    if (target.parent_path() != folder) return false;
    repository = openRepositoryFile(typeId, target, bankKind);
    if (repository == nullptr) return false;
    repository->addBank(record.bankName);
    table_[typeId].emplace(record.bankName, repository);
  }
  // A preset the bank holds already (a factory file is imported at every
  // reopening) leaves the file untouched.
  if (repository->hasPreset(record.bankName, record.presetName)) {
    renameImported(bankKind, path);
    return true;
  }
  bool saved = false;
  if (record.format == 0) {
    // A component chunk: a kind-2 module, saved at once for the user's pack.
    saved = repository->addComponentPresetChunk(PresetModule{record.presetName, 0, record.data}, record.bankName);
    if (saved && repository->packCode() != kPackUser) saved = repository->save();
  } else {
    saved = repository->addPreset(record.bankName, PresetModule{record.presetName, record.format, record.data}) &&
            repository->save();
  }
  if (saved) renameImported(bankKind, path);
  return true;
}

void LocalPresetsDB::renameImported(uint32_t bankKind, const fs::path& path) {
  if (bankKind != kPackUser) return;
  fs::path renamed = path;
  renamed.replace_extension(".old_lpd");
  std::error_code ec;
  fs::rename(path, renamed, ec);  // a failed rename is not reported
}

}  // namespace VL::ORA::DB
