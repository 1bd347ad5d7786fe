#pragma once

// The loader of the separately shipped effects library ("FX_x64.so") that
// holds the signal processing of the wrapped Rodedor effects.
//
// The loader opens the library once through the shell's plug-in library
// loading (the module's own folder, then the install folder; nothing else is
// searched), resolves its export "load" and asks it for one table of 19
// functions per effect index 0 to 7. The application holds the one lasting
// owner from its start to its end; the process keeps only a weak reference,
// so the library is unloaded when the application lets go of the loader.
//
// A missing or broken library is an exception with a clear message, which
// the application reports and survives: the wrapped effects are then not
// available, nothing else changes.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vl::ampora::gui {

// The function table of one effect: entry 0 creates an instance (returns an
// opaque handle), entry 1 destroys one, entries 2 to 18 are the operations
// the effect wrappers call with the handle first. Copied by value.
struct RodedorEffectEntry {
  using Function = void (*)();
  Function functions[19];
};
static_assert(sizeof(RodedorEffectEntry) == 152, "the library fills 152 bytes per effect");

// Effect indices the rack uses.
enum RodedorEffectIndex : int {
  kRodedor1176 = 0,
  kRodedorLA2A = 1,
  kRodedorDBX160VU = 2,
  kRodedorLex224 = 6,
  kRodedorLex480 = 7,
};

// The library's base name and the number of effect tables it supplies.
constexpr const char* kRodedorLibraryName = "FX";
constexpr int kRodedorEffectCount = 8;

// Signature of the library's export "load": a reserved argument (always 0),
// the effect index and the table to fill; its one-byte result is non-zero
// when the table was filled. Read as a byte, not as a C++ bool: a library
// may answer any byte, and a bool holding neither 0 nor 1 is undefined.
using RodedorLoadFunction = uint8_t (*)(intptr_t reserved, int32_t index, RodedorEffectEntry* table);

class RodedorEffectLoader {
 public:
  // Loads the library and fills the 8 tables. Throws std::runtime_error:
  // "Cannot resolve plugin FX" when no library file exists in the searched
  // folders, "Cannot load FX Library" when it cannot be loaded or has no
  // export "load", "Cannot load FX from library" when "load" refuses an
  // index (the library is unloaded again).
  RodedorEffectLoader();
  // Unloads the library.
  ~RodedorEffectLoader();

  RodedorEffectLoader(const RodedorEffectLoader&) = delete;
  RodedorEffectLoader& operator=(const RodedorEffectLoader&) = delete;

  const std::vector<RodedorEffectEntry>& entries() const { return entries_; }

 private:
  std::vector<RodedorEffectEntry> entries_;
  void* library_ = nullptr;
};

// The shared loader: the existing one while somebody holds it, else a new
// one (construction errors pass to the caller and change nothing).
std::shared_ptr<RodedorEffectLoader> getRodedorEffectLoader();

// A copy of the table of `index` (0 to 7) while a loader exists; all null
// entries when there is no loader or the index is outside 0 to 7.
RodedorEffectEntry getRodedorEffectEntry(int index);

}  // namespace vl::ampora::gui
