#pragma once

// Writes libraries of rack preset files through the product's own save
// path (a rack repository with one preset and its database information):
// names, sub-folders, tags (user-set markers, as the browser writes them)
// and order numbers. Tests and benchmarks share it.
//
//   ampora_test::RackPresetLibrary library(folder);
//   library.write({"Clean", "Amps", {"RP://Amps\tClean"}, {{"RP://Amps\tClean", 3}}});

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "presets/container/items.h"
#include "presets/container/sound_info_data.h"
#include "presets/container/sound_library.h"
#include "presets/manager/preset_attribute_keys.h"
#include "presets/manager/rack_repository.h"
#include "presets/manager/sound_info.h"

namespace ampora_test {

// Starts the sound container library as the product does (version 6.3.0),
// once per process: preset files cannot be written or read before.
inline void startSoundContainerLibrary() {
  if (VL::SOUND::soundContainerLibraryStarted()) return;
  VL::SOUND::SoundLibraryIdentity identity;
  identity.applicationCode = 1;
  identity.version = {6, 3, 0, 0};
  identity.versionFlag = 1;
  VL::SOUND::startSoundContainerLibrary(*VL::SOUND::soundItemFactory(), identity);
}

// What one rack preset file of a test library holds.
struct RackPresetContent {
  std::string name;
  // Below the library's folder; empty for the folder itself.
  std::string subFolder;
  // Tag-path texts ("RP://Amps\tClean").
  std::vector<std::string> tags;
  // Tag-path text -> order number.
  std::map<std::string, uint32_t> orders;
  // The file's stem when it differs from the inner name.
  std::string fileStem;
  std::string author;
  // The pack identifiers of the file's header.
  uint32_t componentPackId = 0;
  uint32_t presetPackId = 0;
};

class RackPresetLibrary {
 public:
  explicit RackPresetLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Writes the preset file and answers its path (empty when it failed).
  std::filesystem::path write(const RackPresetContent& content,
                              VL::ORA::VLS::InstrumentStateAccess* state = nullptr) const {
    const std::filesystem::path dir = content.subFolder.empty() ? folder_ : folder_ / content.subFolder;
    std::filesystem::create_directories(dir);
    const std::filesystem::path path =
        dir / std::filesystem::u8path((content.fileStem.empty() ? content.name : content.fileStem) + ".vaqr");
    VL::ORA::VLS::RackRepository repository;
    if (!repository.storeInstrumentAsNewPreset(state, content.name)) return {};
    VL::ORA::VLS::PresetMetadata metadata = repository.metadata();
    metadata.soundInfo.name = content.name;
    metadata.soundInfo.author = content.author;
    for (const std::string& tag : content.tags) {
      const VL::PM::MGR::TagPath path = VL::PM::MGR::parseTagPath(tag);
      if (path.depth() == 0) continue;
      VL::PM::PRS::setSoundInfoUserAttribute(metadata.soundInfo, path.levels.back(), tag);
    }
    metadata.presetOrdering = content.orders;
    metadata.componentPackId = content.componentPackId;
    metadata.presetPackId = content.presetPackId;
    repository.setMetadata(metadata);
    uint32_t result = 0;
    if (repository.saveToFile(result, path.u16string()) != 0) return {};
    return path;
  }

  // `count` presets "Preset <i>" spread over `folders` sub-folders, each
  // with `tags` tags of three levels and an order number under each.
  void writeMany(int count, int folders, int tags) const {
    for (int i = 0; i < count; ++i) {
      RackPresetContent content;
      content.name = "Preset " + std::to_string(i);
      content.subFolder = "Folder " + std::to_string(i % folders);
      for (int t = 0; t < tags; ++t) {
        const std::string tag = "RP://Group " + std::to_string(t) + "\tKind " + std::to_string(i % 7) + "\tTone " +
                                std::to_string((i + t) % 5);
        content.tags.push_back(tag);
        content.orders[tag] = static_cast<uint32_t>(i);
      }
      write(content);
    }
  }

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace ampora_test
