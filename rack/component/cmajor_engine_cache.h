#pragma once

// One Cmajor engine per component type for the whole process: every audio
// part of a Cmajor-patch component type shares its type's engine. The cache
// is a member of the application object, reached through the rack
// document's root (Database::applicationMember).
//
// A type's first request creates the engine (the library's default engine
// type, no options) and keeps it; a creation that fails (the library is not
// loaded) is kept as null and not tried again, so later requests for that
// type answer null at once. Each answer carries a reference of its own.
//
// Threads: audio parts are created on the user-interface thread, but more
// than one plug-in instance may create them at once, so a mutex serialises
// the map (never taken on the audio thread). Before the library is unloaded
// the cache releases every engine it holds (see forgetCmajorEntryPoints).

#include <cstdint>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>

#include "rack/component/cmajor_host.h"

namespace VL::ORA::COMP {

class CmajorEngineCache {
 public:
  CmajorEngineCache();
  // Releases every engine.
  ~CmajorEngineCache();
  CmajorEngineCache(const CmajorEngineCache&) = delete;
  CmajorEngineCache& operator=(const CmajorEngineCache&) = delete;

  // The engine of the type, with a new reference; null when it could not be
  // created.
  CmajorRef<CmajorEngine> engineFor(uint32_t typeId);
  // Releases the engines; their entries stay (answering null).
  void releaseEngines();
  size_t entryCount() const;

 private:
  struct Fnv1a {
    size_t operator()(uint32_t id) const noexcept;
  };

  mutable std::mutex mutex_;
  // One reference of each engine; entries are never removed.
  std::unordered_map<uint32_t, CmajorEngine*, Fnv1a> engines_;
};

// Every live cache releases its engines (the library is about to go).
void releaseAllCmajorEngines();

// The options' compact JSON text; the empty text for none or empty
// options.
std::string cmajorOptionsText(const nlohmann::json* options);
// An engine of the type (empty: the library's default) built with the
// options; null when the library is not loaded, knows no such type or makes
// no engine.
CmajorRef<CmajorEngine> createCmajorEngine(const std::string& engineType, const nlohmann::json* options);

}  // namespace VL::ORA::COMP
