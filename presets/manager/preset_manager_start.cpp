#include "presets/manager/preset_manager_start.h"

#include <mutex>

#include "platform/file_types.h"
#include "platform/registry.h"

namespace VL::PM::MGR {

namespace {

std::mutex g_mutex;
VL::GP::FileType* g_legacyType = nullptr;
bool g_open = false;
bool g_rescanRequested = false;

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

bool openPresetDatabase(const std::vector<uint32_t>& installedPackIds,
                        const ContentVersionCheck& contentVersionChanged) {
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

  std::lock_guard<std::mutex> lock(g_mutex);
  g_rescanRequested = anyChanged || rescan || reset;
  return true;
}

void closePresetDatabase() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_open = false;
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
