// The preset manager's changes to rack preset files and their entries:
// importing a file into the user folder under a unique name, renaming a
// preset (file, inner name and entry), removing entries and purging those
// whose presets are gone, and the rules for preset file names.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#include "platform/debug_log.h"
#include "platform/file_io.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "presets/container/sound_info_data.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/rack_repository.h"
#include "presets/manager/sound_stream.h"

namespace VL::PM::MGR {

namespace {

int32_t keyId(const char* name) { return VL::DB::propertyKeyId(name); }

constexpr char kForbiddenFileNameChars[] = {'"', '*', '.', '/', ':', '<', '>', '?', '\\', '|'};

bool pathExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// Renames without replacing anything at the target; false (nothing
// changed) when the target exists or the rename fails.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

bool AQ4BrowserManager::isValidFileNameChar(char c) {
  return !std::binary_search(std::begin(kForbiddenFileNameChars), std::end(kForbiddenFileNameChars), c);
}

std::string AQ4BrowserManager::sanitizePresetFileName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (!isValidFileNameChar(c)) c = '_';
  return out;
}

bool AQ4BrowserManager::isValidPresetFileName(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return isValidFileNameChar(c); });
}

std::filesystem::path AQ4BrowserManager::uniquePresetPath(const std::filesystem::path& path, const std::string& stem,
                                                          const std::string& extension) {
  std::error_code error;
  if (stem.empty() || std::filesystem::is_directory(path, error)) return {};
  const std::filesystem::path folder = path.parent_path();
  std::filesystem::path candidate = folder / std::filesystem::u8path(stem + extension);
  if (!pathExists(candidate)) return candidate;
  std::size_t end = stem.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(stem[end - 1]))) --end;
  const std::string base = end < stem.size() && end > 0 && std::isspace(static_cast<unsigned char>(stem[end - 1]))
                               ? stem.substr(0, end)
                               : stem + " ";
  for (uint32_t i = 1;; ++i) {
    candidate = folder / std::filesystem::u8path(base + std::to_string(i) + extension);
    if (!pathExists(candidate)) return candidate;
  }
}

bool AQ4BrowserManager::setPresetNameInFile(const std::filesystem::path& path, const std::string& name) {
  VL::ORA::VLS::RackRepository repository;
  uint32_t status = 0;
  if (repository.load(status, path.u16string()) == 0) {
    VL::ORA::VLS::PresetMetadata metadata = repository.metadata();
    metadata.soundInfo.name = name;
    repository.setMetadata(metadata);
    if (std::optional<VL::SOUND::SoundInfoData> record = repository.firstPresetSoundInfo()) {
      record->soundName = name;
      repository.setFirstPresetSoundInfo(*record);
    }
    return repository.saveToFile(status, path.u16string()) == 0;
  }
  VL::PM::PRS::PresetFormatPMSD legacy;
  {
    VL::GP::FileStorage file;
    if (!file.open(path.u16string(), 1) || legacy.read(file) != VL::PM::PRS::LegacySoundOk) return false;
  }
  legacy.soundInfo.name = name;
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1 << 16);
  if (legacy.write(*stream.storage()) != VL::PM::PRS::LegacySoundOk) return false;
  const std::vector<uint8_t> bytes = stream.writtenBytes();
  return VL::GP::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int32_t AQ4BrowserManager::importPreset(const std::filesystem::path& source, bool commit, bool notify, int32_t kind) {
  std::filesystem::path name = source.stem();
  name.replace_extension(".vaqr");
  const std::string extension = ".vaqr";
  std::filesystem::path target = std::filesystem::u8path(userRackPresetsFolder_) / name;
  const std::string sourceStem = source.stem().u8string();
  if (pathExists(target)) target = uniquePresetPath(target, sourceStem, extension);
  if (target.empty()) return -1;
  if (source.lexically_normal() != target.lexically_normal()) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, error);
    if (error == std::errc::file_exists) return -1;
  }
  setPresetNameInFile(target, target.stem().u8string());
  const PresetEntryResult entry = addPresetFileToDatabase(target, kUserPackId, kind == 2, true, false, false, false);
  if (!entry.changed || entry.item == -1) return -1;
  const int32_t item = entry.item;

  bool tag = kind == 1;
  if (kind == 2) {
    tag = true;
    for (const std::string& attribute : VL::DB::itemAttributes(item))
      if (attribute.rfind(rackPresetScheme, 0) == 0 || attribute.rfind(componentPresetScheme, 0) == 0) tag = false;
  }
  if (tag) {
    TagPath path;
    path.kind = kRackPresetKind;
    path.levels = {"Import"};
    if (!isTagPathDefined(path)) defineTagPath(path, true, false, true);
    addTag(item, path, commit, false, false);
    if (mayRewritePresetFile(item)) writeTagsToPresetFile(item);
  }
  if (notify) notifyDatabaseListeners();
  return item;
}

int32_t AQ4BrowserManager::renamePreset(int32_t item, const std::string& newName, bool notify) {
  std::string url;
  std::string oldName;
  if (!getItemStringProperty(item, keyId(urlAttribute), url)) return -1;
  getItemStringProperty(item, keyId(nameAttribute), oldName);
  const std::string name = sanitizePresetFileName(newName);
  if (name == oldName || name.empty()) return -1;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return -1;
  const bool sameIgnoringCase = VL::DB::upperCaseBytes(name) == VL::DB::upperCaseBytes(oldName);
  // Another preset's name, in any letter case, is refused: both would
  // share one URL.
  if (!sameIgnoringCase && rackPresetNameExists(name)) return -1;

  const std::filesystem::path oldPath = presetFilePathOfItem(item);
  if (oldPath.empty()) return -1;
  const std::filesystem::path newPath =
      oldPath.parent_path() / std::filesystem::u8path(name + oldPath.extension().u8string());
  if (!sameIgnoringCase && pathExists(newPath)) return -1;
  if (!setPresetNameInFile(oldPath, name)) return -1;
  if (!renameWithoutReplacing(oldPath, newPath)) {
    // The file keeps its name: its inner name goes back too.
    setPresetNameInFile(oldPath, oldName);
    return -1;
  }
  VL::DB::setItemProperty(item, keyId(nameAttribute), name);
  presetFileWrittenCallbacks.raise(url);

  int32_t result = item;
  if (!sameIgnoringCase) {
    const std::string newUrl = rackPresetUrl(name, kUserPackId);
    const int32_t value = VL::DB::stringValueId(keyId(urlAttribute), newUrl, false);
    result = VL::DB::itemForIdentifier(value);
    VL::DB::setItemProperty(result, keyId(urlAttribute), newUrl);
    copyItemProperties(item, result, false);
    removePresetEntry(item, false, false);
  }
  VL::DB::commitAttributeDatabase();
  if (notify) notifyDatabaseListeners();
  return result;
}

void AQ4BrowserManager::copyItemProperties(int32_t source, int32_t target, bool commit) {
  const int32_t urlKey = keyId(urlAttribute);
  for (int32_t valueId : VL::DB::itemProperties(source))
    if (VL::DB::keyOfValue(valueId) != urlKey) VL::DB::setItemValueId(target, valueId);
  for (const std::string& attribute : VL::DB::itemAttributes(source)) VL::DB::addItemAttribute(target, attribute);
  if (commit) VL::DB::commitAttributeDatabase();
}

void AQ4BrowserManager::removePreset(int32_t item, AQ4BrowserLog& log, bool commit, bool notify) {
  std::string name;
  getItemStringProperty(item, keyId(nameAttribute), name);
  AQ4BrowserLogAction& action = log.appendAction();
  action.type = 1;
  action.text = "Remove Preset: " + name;
  removePresetEntry(item, commit, notify);
}

void AQ4BrowserManager::removePresetEntry(int32_t item, bool commit, bool notify) {
  if (item == -1) return;
  std::string url;
  if (getItemStringProperty(item, keyId(urlAttribute), url) && url.rfind(legacyRackPresetUrlPrefix, 0) == 0)
    legacyLibrary.legacyPresets.erase(url);
  VL::DB::removeItem(item);
  if (commit) VL::DB::commitAttributeDatabase();
  if (notify) notifyDatabaseListeners();
}

bool AQ4BrowserManager::removeMissingPresets(AQ4BrowserLog& log) {
  bool removed = false;
  for (int32_t item : itemsOfType(rackPresetScheme)) {
    if (isLegacyRackPresetUrl(item)) continue;
    const std::filesystem::path path = presetFilePathOfItem(item);
    if (path.empty() || !pathExists(path)) {
      removePreset(item, log, false, false);
      removed = true;
    }
  }
  ComponentPresetStore* store = componentPresetStore_;
  for (int32_t item : itemsOfType(componentPresetScheme)) {
    int32_t typeId = 0;
    std::string bank;
    std::string name;
    getItemIntProperty(item, keyId(componentTypeIdKey), typeId);
    getItemStringProperty(item, keyId("Bank"), bank);
    getItemStringProperty(item, keyId(nameAttribute), name);
    // Without the store nothing says a component preset is gone.
    if (typeId != 0 && store == nullptr) continue;
    bool found = false;
    if (typeId != 0) {
      found = store->findPreset(static_cast<uint32_t>(typeId), name, bank).has_value();
      if (!found && bank == "Default")
        found = store->findPreset(static_cast<uint32_t>(typeId), name, std::string()).has_value();
    }
    if (!found) {
      removePreset(item, log, false, false);
      removed = true;
    }
  }
  return removed;
}

}  // namespace VL::PM::MGR
