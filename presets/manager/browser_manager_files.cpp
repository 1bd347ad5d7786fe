// The preset manager's rack preset files: loading a file or a database
// item into the instrument, saving the rack over a preset's file, and where
// a new preset's file goes.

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

// A state document handed to a repository as if it came from the
// instrument: the repository writes it as the preset's state.
class DocumentState : public VL::ORA::VLS::InstrumentStateAccess {
 public:
  explicit DocumentState(const VL::GP::Document& document) : document_(document) {}
  bool writeInstrumentState(VL::GP::Document& document) override {
    std::vector<uint8_t> bytes;
    return document_.writeToBytes(bytes) && document.readFromMemory(bytes.data(), bytes.size());
  }
  bool readInstrumentState(const VL::GP::Document&) override { return false; }

 private:
  const VL::GP::Document& document_;
};

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A legacy single-sound file read whole; false when it is not one.
bool readLegacyFile(const std::filesystem::path& path, VL::PM::PRS::PresetFormatPMSD& legacy, int* result = nullptr) {
  VL::GP::FileStorage file;
  if (!file.open(path.u16string(), 1)) {
    if (result != nullptr) *result = VL::PM::PRS::LegacySoundCannotOpen;
    return false;
  }
  const int read = legacy.read(file);
  if (result != nullptr) *result = read;
  return read == VL::PM::PRS::LegacySoundOk;
}

// Writes a legacy sound back over its file; the file is replaced only once
// the new bytes are complete.
bool writeLegacyFile(const std::filesystem::path& path, VL::PM::PRS::PresetFormatPMSD& legacy) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1 << 16);
  if (legacy.write(*stream.storage()) != VL::PM::PRS::LegacySoundOk) return false;
  const std::vector<uint8_t> bytes = stream.writtenBytes();
  return VL::GP::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string itemUrl(int32_t item) {
  std::string url;
  AQ4BrowserManager::getItemStringProperty(item, keyId(urlAttribute), url);
  return url;
}

}  // namespace

PresetInstrument::~PresetInstrument() = default;

bool PresetInstrument::applyLegacyPreset(const Preset& preset) {
  (void)preset;
  return false;
}

void AQ4BrowserManager::setSoundInfoTags(VL::PM::PRS::AQSoundInfo& info, const std::vector<TagPath>& paths,
                                         bool clearFirst) {
  if (clearFirst) {
    const std::set<std::string> attributes = info.attributes;
    for (const std::string& attribute : attributes) VL::PM::PRS::removeSoundInfoAttribute(info, attribute);
  }
  for (const TagPath& path : paths)
    if (path.depth() >= 1) VL::PM::PRS::setSoundInfoUserAttribute(info, path.levels[path.depth() - 1], path.text());
}

PresetLoadResult AQ4BrowserManager::loadRackPresetFile(const std::u16string& path) {
  VL::PM::PRS::PresetFormatPMSD legacy;
  VL::ORA::VLS::RackRepository repository;
  uint32_t status = 0;
  repository.load(status, path);
  if (status == 0) {
    // A repository without a preset has nothing to apply; one whose state
    // chunk does not read is damaged (nothing was applied either way).
    if (!repository.firstPreset() || presetInstrument_ == nullptr) return PresetLoadResult::error(NotApplicable, path);
    if (!repository.applyToInstrument(*presetInstrument_)) return PresetLoadResult::error(FileCorrupted, path);
    const std::optional<VL::SOUND::SoundInfoData> record = repository.firstPresetSoundInfo();
    const std::string name = record ? record->soundName : std::string();
    presetInstrument_->setEditBufferSoundInfo(repository.metadata().soundInfo);
    presetLoadedCallbacks.raise(name);
    presetInstrument_->applySoundObject(&repository);
    return {};
  }

  int legacyResult = VL::PM::PRS::LegacySoundCannotOpen;
  if (readLegacyFile(std::filesystem::path(path), legacy, &legacyResult)) {
    if (presetInstrument_ == nullptr) return PresetLoadResult::error(NotApplicable, path);
    if (!presetInstrument_->readInstrumentState(legacy.presetDocument))
      return PresetLoadResult::error(FileCorrupted, path);
    presetInstrument_->setEditBufferSoundInfo(legacy.soundInfo);
    presetLoadedCallbacks.raise(legacy.soundInfo.name);
    presetInstrument_->applySoundObject(nullptr);
    return {};
  }
  if (status == 9 || legacyResult == VL::PM::PRS::LegacySoundChunkRefused ||
      legacyResult == VL::PM::PRS::LegacySoundCannotOpen)
    return PresetLoadResult::error(FileMissing, path);
  if (status == 2 || status == 3 || status == 4) return PresetLoadResult::error(FileCorrupted, path);
  return PresetLoadResult::error(ReadFailed, path);
}

PresetLoadResult AQ4BrowserManager::loadPresetItem(int32_t item) {
  if (item == -1) return PresetLoadResult::error(NotApplicable, {});
  std::string name;
  std::string url;
  getItemStringProperty(item, keyId(nameAttribute), name);
  if (!getItemStringProperty(item, keyId(urlAttribute), url) || url.empty())
    return PresetLoadResult::error(NotApplicable, {});
  if (startsWith(url, rackPresetUrlPrefix) || startsWith(url, previousRackPresetUrlPrefix)) {
    const std::filesystem::path path = presetFilePathOfItem(item);
    if (path.empty()) return PresetLoadResult::error(NotApplicable, {});
    return loadRackPresetFile(path.u16string());
  }
  // A version-3 library preset: its record's rack data, held in memory.
  const auto found = legacyLibrary.legacyPresets.find(url);
  if (found == legacyLibrary.legacyPresets.end() || !found->second || found->second->rackData.empty() ||
      presetInstrument_ == nullptr)
    return PresetLoadResult::error(NotApplicable, {});
  // Rack data that does not read is damaged: nothing applied, nothing told.
  if (!presetInstrument_->applyLegacyPreset(*found->second)) return PresetLoadResult::error(FileCorrupted, {});
  VL::PM::PRS::AQSoundInfo info;
  readSoundInfoFromDatabase(info, item);
  presetInstrument_->setEditBufferSoundInfo(info);
  presetLoadedCallbacks.raise(name);
  // Such a preset brings no controller assignments: those of the preset
  // before it go.
  presetInstrument_->applySoundObject(nullptr);
  return {};
}

int32_t AQ4BrowserManager::saveRackOverPreset(int32_t item) {
  if (item == -1 || presetInstrument_ == nullptr) return -1;
  VL::GP::Document state;
  if (!presetInstrument_->writeInstrumentState(state)) return -1;
  if (!writeRackStateToPresetFile(item, state)) return -1;
  VL::PM::PRS::AQSoundInfo info;
  readSoundInfoFromDatabase(info, item);
  if (!writeSoundInfoToPresetFile(item, info, false)) return -1;
  return item;
}

bool AQ4BrowserManager::writeRackStateToPresetFile(int32_t item, const VL::GP::Document& state) {
  if (isLegacyRackPresetUrl(item)) return false;
  const std::filesystem::path path = presetFilePathOfItem(item);
  if (path.empty()) return false;

  VL::ORA::VLS::RackRepository repository;
  uint32_t status = 0;
  if (repository.load(status, path.u16string()) == 0) {
    DocumentState source(state);
    if (!repository.storeInstrumentState(source)) return false;
    if (saveAsFactoryContent) {
      VL::ORA::VLS::PresetMetadata metadata = repository.metadata();
      metadata.frameworkId = 0;
      metadata.componentPackId = kFactoryPackId;
      metadata.presetPackId = kFactoryPackId;
      repository.setMetadata(metadata);
    }
    if (repository.saveToFile(status, path.u16string()) != 0) return false;
    // The entry becomes factory content only once its file says so.
    if (saveAsFactoryContent) {
      VL::DB::setItemProperty(item, keyId(packIdKey), static_cast<int32_t>(kFactoryPackId));
      VL::DB::commitAttributeDatabase();
      notifyDatabaseListeners();
    }
    presetFileWrittenCallbacks.raise(itemUrl(item));
    return true;
  }

  VL::PM::PRS::PresetFormatPMSD legacy;
  if (!readLegacyFile(path, legacy)) return false;
  if (!legacy.loadPresetDocumentCopy(state)) return false;
  legacy.setPackIds(0, kUserPackId, kUserPackId);
  return writeLegacyFile(path, legacy);
}

bool AQ4BrowserManager::writeSoundInfoToPresetFile(int32_t item, const VL::PM::PRS::AQSoundInfo& info,
                                                   bool updateDatabase) {
  if (isLegacyRackPresetUrl(item)) return false;
  const std::filesystem::path path = presetFilePathOfItem(item);
  if (path.empty()) return false;

  bool written = false;
  VL::ORA::VLS::RackRepository repository;
  uint32_t status = 0;
  if (repository.load(status, path.u16string()) == 0) {
    VL::ORA::VLS::PresetMetadata metadata = repository.metadata();
    metadata.soundInfo = info;
    repository.setMetadata(metadata);
    written = repository.saveToFile(status, path.u16string()) == 0;
    if (written) presetFileWrittenCallbacks.raise(itemUrl(item));
  } else {
    VL::PM::PRS::PresetFormatPMSD legacy;
    if (readLegacyFile(path, legacy)) {
      legacy.soundInfo = info;
      written = writeLegacyFile(path, legacy);
    }
  }
  if (written && updateDatabase) {
    bool changed = writeSoundInfoToDatabase(item, info);
    changed = importSoundInfoAttributesAsTags(item, info, nullptr, info.legacy) || changed;
    if (changed) VL::DB::commitAttributeDatabase();
  }
  return written;
}

std::filesystem::path AQ4BrowserManager::newRackPresetFilePath(const std::string& name) const {
  std::string stem = sanitizePresetFileName(name);
  // Control characters and NUL name no file a user can see or type.
  for (char& c : stem)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  if (stem.empty()) stem = "_";
  return std::filesystem::u8path(userRackPresetsFolder_) / std::filesystem::u8path(stem + ".vaqr");
}

bool AQ4BrowserManager::rackPresetNameExists(const std::string& name) {
  AQ4BrowserManagerDatabaseResults results;
  VL::DB::runQuery(
      VL::DB::attachSortKeys(VL::DB::makePropertyQuery(keyId(itemTypeKey), std::string(rackPresetScheme)), {}),
      results);
  const std::shared_ptr<VL::DB::Query::Vector::Worker> worker = results.result();
  const int64_t count = worker ? worker->count() : 0;
  const std::string wanted = VL::DB::upperCaseBytes(name);
  for (int64_t i = 0; i < count; ++i) {
    std::string other;
    if (getItemStringProperty(worker->itemAt(static_cast<int32_t>(i)), keyId(nameAttribute), other) &&
        VL::DB::upperCaseBytes(other) == wanted)
      return true;
  }
  return false;
}

}  // namespace VL::PM::MGR
