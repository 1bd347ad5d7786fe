#include "presets/manager/preset_manager_start.h"

#include <mutex>

#include "platform/file_types.h"
#include "platform/registry.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/manager/preset_attribute_keys.h"

namespace VL::PM::MGR {

namespace {

std::mutex g_mutex;
VL::GP::FileType* g_legacyType = nullptr;
bool g_open = false;
bool g_rescanRequested = false;
bool g_createdAnew = false;

}  // namespace

VL::GP::FileType* registerLegacySoundFileType() {
  VL::GP::FileType* type = VL::GP::registerFileType(kLegacyPresetFileTypeName, kLegacyPresetFileTypeName,
                                                    kLegacyPresetExtension, kLegacyPresetTypeCode);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_legacyType = type;
  return type;
}

VL::GP::FileType* legacyPresetFileType() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_legacyType;
}

void forgetLegacyPresetFileType() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_legacyType = nullptr;
}

bool initialisePresetDatabase(const std::vector<uint32_t>& installedPackIds,
                              const ContentVersionCheck& contentVersionChanged,
                              const DatabaseFolderSetup& prepareFolders) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_open) return false;
    g_open = true;
    g_rescanRequested = false;
  }

  // The database's own settings; the database set-up acts on them.
  int32_t version = 0;
  bool reset = false;
  bool rescan = false;
  VL::GP::registryReadInt("version", 0, version);
  VL::GP::registryReadBool("ResetDatabase", false, reset);
  VL::GP::registryReadBool("RescanDatabase", false, rescan);

  // Every pack is checked: the check brings the pack's stored version up
  // to date, so stopping at the first change would report the others
  // again on the next start.
  bool anyChanged = false;
  if (contentVersionChanged) {
    for (uint32_t id : installedPackIds) {
      if (contentVersionChanged(id)) anyChanged = true;
    }
  }
  if (anyChanged) VL::GP::registryWriteBool("RescanDatabase", true);

  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_rescanRequested = anyChanged || rescan || reset;
    g_createdAnew = false;
  }

  const std::filesystem::path folder = prepareFolders ? prepareFolders() : std::filesystem::path();
  if (folder.empty()) return false;

  bool isNew = false;
  bool hasWarning = false;
  VL::DB::initAttributeDatabase(kPresetDatabaseProductName, folder / kAttributeDatabaseFileName, folder, folder, isNew,
                                hasWarning, false, false);
  VL::DB::loadAttributeDefinitions();
  for (const std::string& title : tagLevelTitles()) VL::DB::ensureUserSet(title);
  soundTypeNames();
  if (isNew) VL::GP::registryWriteBool("RescanDatabase", true);

  std::lock_guard<std::mutex> lock(g_mutex);
  g_createdAnew = isNew;
  return isNew;
}

void shutdownPresetDatabase() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_open) return;
    g_open = false;
  }
  if (VL::DB::isAttributeDatabaseOpen()) {
    VL::DB::saveUserDefinitions();
    VL::DB::closeAttributeDatabase();
  }
}

bool presetDatabaseCreatedAnew() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_createdAnew;
}

void clearPresetDatabaseCreatedAnew() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_createdAnew = false;
}

bool presetDatabaseOpen() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_open;
}

bool presetDatabaseRescanRequested() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_rescanRequested;
}

}  // namespace VL::PM::MGR
