#pragma once

// The sound container library as the application module starts and stops
// it: the process-wide item factory that makes the items of rack and
// component preset containers, and the identity (application id and version)
// that new presets are stamped with.

#include <cstdint>

namespace VL::SOUND {

// Makes the items of a sound container tree. The container's item types
// add their creation operations here as they are written.
class ItemFactory {
 public:
  virtual ~ItemFactory();
};

// The item factory of the preset repositories.
class RepositoryFactory : public ItemFactory {
 public:
  ~RepositoryFactory() override;
};

// The program's one RepositoryFactory.
RepositoryFactory& defaultRepositoryFactory();

// The version record of the library's identity: major, minor, patch, build
// and whether the build number is meaningful.
struct LibraryVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t patch = 0;
  uint32_t build = 0;
  bool hasBuild = false;
};

struct LibraryIdentity {
  uint32_t applicationId = 0;
  LibraryVersion version;
};

// The application id the product stamps its presets with.
constexpr uint32_t kProductApplicationId = 1;

// Starts the library: stores the identity and installs the factory. False
// (and nothing changes) when it is already started; stop it first.
bool startSoundContainerLibrary(ItemFactory& factory, const LibraryVersion& version,
                                uint32_t applicationId = kProductApplicationId);
// Clears the started flag and the identity; the factory stays installed.
void stopSoundContainerLibrary();

bool soundContainerLibraryStarted();
LibraryIdentity soundContainerLibraryIdentity();
// The installed factory, or null before the first start.
ItemFactory* currentItemFactory();

}  // namespace VL::SOUND
