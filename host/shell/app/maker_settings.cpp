#include "host/shell/app/maker_settings.h"

#include <mutex>

#include "host/shell/app/product_identity.h"
#include "platform/registry.h"
#include "platform/registry_key.h"

namespace VL::ORA::APP {

namespace {

using VL::GP::RegistryKey;

std::mutex g_packsMutex;
std::vector<ContentPack> g_packs;

constexpr const char* kContentVersionValue = "ContentVersion";
constexpr const char* kConvolutionContentValue = "MirrovanContentDir";

}  // namespace

bool openMakerRegistryKey(RegistryKey& key, const std::string& subKey, uint32_t flags) {
  return key.open(std::string(kMakerRegistryKey) + subKey, flags);
}

bool openMakerRegistryKey(RegistryKey& key, const char* subKey, uint32_t flags) {
  return openMakerRegistryKey(key, std::string(subKey ? subKey : ""), flags);
}

std::vector<ContentPack> installedContentPacks() {
  std::lock_guard<std::mutex> lock(g_packsMutex);
  return g_packs;
}

std::vector<uint32_t> installedContentPackIds() {
  std::lock_guard<std::mutex> lock(g_packsMutex);
  std::vector<uint32_t> ids;
  ids.reserve(g_packs.size());
  for (const ContentPack& pack : g_packs) ids.push_back(pack.id);
  return ids;
}

std::optional<ContentPack> findContentPack(uint32_t id) {
  std::lock_guard<std::mutex> lock(g_packsMutex);
  for (const ContentPack& pack : g_packs) {
    if (pack.id == id) return pack;
  }
  return std::nullopt;
}

void setInstalledContentPacks(std::vector<ContentPack> packs) {
  std::lock_guard<std::mutex> lock(g_packsMutex);
  g_packs = std::move(packs);
}

bool contentVersionChanged(uint32_t packId) {
  const std::optional<ContentPack> pack = findContentPack(packId);
  if (!pack) return false;

  std::string installed;
  {
    RegistryKey key;
    if (openMakerRegistryKey(key, pack->registryKeyName, RegistryKey::Read | RegistryKey::Machine))
      key.readString(kContentVersionValue, installed);
  }

  const std::string storedName = std::string(kContentVersionValue) + " " + pack->name;
  std::string stored;
  VL::GP::registryReadString(storedName, "", stored);
  if (stored == installed) return false;
  VL::GP::registryWriteString(storedName, installed);
  return true;
}

std::string readConvolutionContentFolder() {
  std::string folder;
  RegistryKey key;
  if (openMakerRegistryKey(key, kProductName, RegistryKey::Read | RegistryKey::User) &&
      key.readString(kConvolutionContentValue, folder))
    return folder;
  key.close();
  folder.clear();
  if (openMakerRegistryKey(key, kProductName, RegistryKey::Read | RegistryKey::Machine))
    key.readString(kConvolutionContentValue, folder);
  return folder;
}

}  // namespace VL::ORA::APP
