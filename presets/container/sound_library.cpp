#include "presets/container/sound_library.h"

#include <mutex>

namespace VL::SOUND {

namespace {

std::mutex g_mutex;
bool g_started = false;
LibraryIdentity g_identity;
ItemFactory* g_factory = nullptr;

}  // namespace

ItemFactory::~ItemFactory() = default;

RepositoryFactory::~RepositoryFactory() = default;

RepositoryFactory& defaultRepositoryFactory() {
  static RepositoryFactory factory;
  return factory;
}

bool startSoundContainerLibrary(ItemFactory& factory, const LibraryVersion& version, uint32_t applicationId) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_started) return false;
  g_identity.applicationId = applicationId;
  g_identity.version = version;
  g_factory = &factory;
  g_started = true;
  return true;
}

void stopSoundContainerLibrary() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_started = false;
  g_identity = LibraryIdentity{};
}

bool soundContainerLibraryStarted() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_started;
}

LibraryIdentity soundContainerLibraryIdentity() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_identity;
}

ItemFactory* currentItemFactory() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_factory;
}

}  // namespace VL::SOUND
