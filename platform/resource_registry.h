#pragma once

// The process-wide registry of files compiled into the module, looked up by
// name (translation catalogues, default content). Files are registered as
// byte arrays that live as long as the module, as owned copies, or are found
// through resolvers that other layers install (for example one that looks
// names up among the Qt resources of the module).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace VL::GP {

struct EmbeddedFile {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  // Keeps owned bytes alive while a storage reads them (empty for bytes
  // that live as long as the module).
  std::shared_ptr<const void> keepAlive;
};

// Registers bytes that stay valid for the life of the process (a static
// array); they are not copied. A later registration of the same name
// replaces the earlier one.
void registerEmbeddedFile(const std::string& name, const void* data, std::size_t size);
// Registers a copy of the bytes.
void registerEmbeddedFileCopy(const std::string& name, const void* data, std::size_t size);
// Removes a registration; false when the name was not registered. Storages
// that read an owned copy keep it alive until they release it.
bool unregisterEmbeddedFile(const std::string& name);

// A resolver answers names that are not registered directly: true with the
// file filled in when it knows the name.
using EmbeddedFileResolver = std::function<bool(const std::string& name, EmbeddedFile& out)>;
// Adds a resolver (asked in the order added); returns an id for removal.
int addEmbeddedFileResolver(EmbeddedFileResolver resolver);
void removeEmbeddedFileResolver(int id);

// Looks a name up: registered files first, then the resolvers.
bool findEmbeddedFile(const std::string& name, EmbeddedFile& out);

// Registers a static byte array during static initialisation:
//   static const unsigned char bytes[] = {...};
//   static VL::GP::EmbeddedFileRegistration reg("name", bytes, sizeof bytes);
struct EmbeddedFileRegistration {
  EmbeddedFileRegistration(const char* name, const void* data, std::size_t size) {
    registerEmbeddedFile(name, data, size);
  }
};

}  // namespace VL::GP
