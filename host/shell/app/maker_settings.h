#pragma once

// Settings under the maker's key: opening the product's and the content
// packs' keys, the catalogue of installed content packs and whether a pack
// changed since the last run, and the convolution content folder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VL::GP {
class RegistryKey;
}

namespace VL::ORA::APP {

// Opens "Software\Velorine\" followed by `subKey` with the key object's
// access and hive flags (RegistryKey::Flags). True when the key is open.
bool openMakerRegistryKey(VL::GP::RegistryKey& key, const std::string& subKey, uint32_t flags);
bool openMakerRegistryKey(VL::GP::RegistryKey& key, const char* subKey, uint32_t flags);

// An installed content pack: its 32-bit id, its name (used in the stored
// value "ContentVersion <name>") and the name of its key under the maker's
// key, where its installer writes "ContentVersion".
struct ContentPack {
  uint32_t id = 0;
  std::string name;
  std::string registryKeyName;
};

// The catalogue of installed content packs (empty until the packs are
// declared). Look-ups and replacement are thread-safe.
std::vector<ContentPack> installedContentPacks();
std::vector<uint32_t> installedContentPackIds();
std::optional<ContentPack> findContentPack(uint32_t id);
void setInstalledContentPacks(std::vector<ContentPack> packs);

// True when the pack was installed or updated since the last run: its
// installed "ContentVersion" (machine key; empty when the key or value is
// missing) differs from the product's stored "ContentVersion <name>" (empty
// when absent); the installed value is then stored. False for an unknown id
// and when both are equal.
bool contentVersionChanged(uint32_t packId);

// The convolution content folder: "MirrovanContentDir" of the product's key,
// from the user's hive, else from the machine's; empty when neither has it.
std::string readConvolutionContentFolder();

}  // namespace VL::ORA::APP
