#include "platform/resource_registry.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace VL::GP {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, EmbeddedFile> files;
  std::vector<std::pair<int, EmbeddedFileResolver>> resolvers;
  int nextResolverId = 1;
};

// Constructed on first use so that registrations from static initialisers of
// other translation units find it ready.
Registry& registry() {
  static Registry* instance = new Registry;  // never destroyed: used until exit
  return *instance;
}

}  // namespace

void registerEmbeddedFile(const std::string& name, const void* data, std::size_t size) {
  EmbeddedFile file;
  file.data = static_cast<const uint8_t*>(data);
  file.size = data ? size : 0;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.files[name] = std::move(file);
}

void registerEmbeddedFileCopy(const std::string& name, const void* data, std::size_t size) {
  auto bytes = std::make_shared<std::vector<uint8_t>>(size);
  if (size && data) std::memcpy(bytes->data(), data, size);
  EmbeddedFile file;
  file.data = bytes->data();
  file.size = bytes->size();
  file.keepAlive = bytes;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.files[name] = std::move(file);
}

bool unregisterEmbeddedFile(const std::string& name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.files.erase(name) != 0;
}

int addEmbeddedFileResolver(EmbeddedFileResolver resolver) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const int id = r.nextResolverId++;
  r.resolvers.emplace_back(id, std::move(resolver));
  return id;
}

void removeEmbeddedFileResolver(int id) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.resolvers.begin(); it != r.resolvers.end(); ++it) {
    if (it->first == id) {
      r.resolvers.erase(it);
      return;
    }
  }
}

bool findEmbeddedFile(const std::string& name, EmbeddedFile& out) {
  std::vector<EmbeddedFileResolver> resolvers;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.files.find(name);
    if (it != r.files.end()) {
      out = it->second;
      return true;
    }
    for (const auto& entry : r.resolvers) resolvers.push_back(entry.second);
  }
  // Resolvers run outside the lock: they may register what they find.
  for (const auto& resolve : resolvers) {
    EmbeddedFile found;
    if (resolve && resolve(name, found) && (found.data || found.size == 0)) {
      out = std::move(found);
      return true;
    }
  }
  return false;
}

}  // namespace VL::GP
