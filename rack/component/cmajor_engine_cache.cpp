#include "rack/component/cmajor_engine_cache.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace VL::ORA::COMP {

namespace {

// The live caches, so that the library's unloading reaches every one.
std::mutex& cachesMutex() {
  static std::mutex m;
  return m;
}

std::vector<CmajorEngineCache*>& caches() {
  static std::vector<CmajorEngineCache*> list;
  return list;
}

}  // namespace

void releaseAllCmajorEngines() {
  std::lock_guard<std::mutex> lock(cachesMutex());
  for (CmajorEngineCache* cache : caches()) cache->releaseEngines();
}

size_t CmajorEngineCache::Fnv1a::operator()(uint32_t id) const noexcept {
  uint32_t hash = 2166136261u;
  for (int i = 0; i < 4; ++i) {
    hash ^= (id >> (8 * i)) & 0xFFu;
    hash *= 16777619u;
  }
  return hash;
}

CmajorEngineCache::CmajorEngineCache() {
  std::lock_guard<std::mutex> lock(cachesMutex());
  caches().push_back(this);
}

CmajorEngineCache::~CmajorEngineCache() {
  {
    std::lock_guard<std::mutex> lock(cachesMutex());
    auto& list = caches();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  releaseEngines();
}

CmajorRef<CmajorEngine> CmajorEngineCache::engineFor(uint32_t typeId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = engines_.find(typeId);
  if (found == engines_.end()) {
    // The entry exists before the creation, so a failed creation is kept.
    found = engines_.emplace(typeId, nullptr).first;
    found->second = createCmajorEngine(std::string(), nullptr).detach();
  }
  return CmajorRef<CmajorEngine>::share(found->second);
}

void CmajorEngineCache::releaseEngines() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : engines_)
    if (entry.second != nullptr) std::exchange(entry.second, nullptr)->release();
}

size_t CmajorEngineCache::entryCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return engines_.size();
}

std::string cmajorOptionsText(const nlohmann::json* options) {
  if (options == nullptr || options->is_null() || options->empty()) return std::string();
  return options->dump();
}

CmajorRef<CmajorEngine> createCmajorEngine(const std::string& engineType, const nlohmann::json* options) {
  const std::string text = cmajorOptionsText(options);
  CmajorEntryPoints* entryPoints = cmajorEntryPoints();
  if (entryPoints == nullptr) return {};
  auto factory = CmajorRef<CmajorEngineFactory>::adopt(entryPoints->createEngineFactory(engineType.c_str()));
  if (!factory) return {};
  return CmajorRef<CmajorEngine>::adopt(factory->createEngine(text.c_str()));
}

}  // namespace VL::ORA::COMP
