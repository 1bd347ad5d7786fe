// fuzz-deps: presets_manager
// The rack-preset library's file side over untrusted input: the first byte
// is the length n of a name, the next n bytes the name (slashes, "..", NUL,
// control characters and all), the rest a preset file's bytes. The file is
// put in a sub-folder of the user's rack presets (its inner name set to its
// stem when it is a preset) and the folder is scanned; a copy dropped from
// outside is imported; every entry is renamed to the name. Nothing crashes;
// the scan's progress stays within 0..1 and ends at 1 when it ran; an
// imported preset's file lies in the user folder; a renamed one stays in its
// folder, and a refused rename leaves its file where it was; nothing outside
// the library folder (a neighbour folder with a file of its own) is
// written, removed or added.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/xml.h"
#include "presets/container/sound_library.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/browser_manager.h"
#include "presets/manager/preset_attribute_keys.h"
#include "tests/fuzz/fuzz_input.h"

namespace fs = std::filesystem;

namespace {

struct Library {
  Library()
      : root(fs::temp_directory_path() / ("ampora-fuzz-library-" + std::to_string(::getpid()))),
        user(root / "Library" / "User Rack Presets"),
        neighbour(root / "Neighbour"),
        drop(root / "Drop"),
        manager(user.u8string(), (root / "Library" / "User Component Presets").u8string()) {
    VL::GP::initXml();
    VL::SOUND::SoundLibraryIdentity identity;
    identity.applicationCode = VL::SOUND::kProductApplicationCode;
    identity.version = {6, 3, 0, 0};
    identity.versionFlag = 1;
    VL::SOUND::startSoundContainerLibrary(*VL::SOUND::soundItemFactory(), identity);
    std::error_code ec;
    fs::remove_all(root, ec);
    for (const fs::path& p : {user, neighbour, drop, root / "Library" / "Database"}) fs::create_directories(p, ec);
    std::FILE* own = std::fopen((neighbour / "Keep.vaqr").c_str(), "wb");
    FUZZ_CHECK(own != nullptr);
    std::fputs("the neighbour's own file", own);
    std::fclose(own);
    VL::DB::openAttributeDatabase("Ampora 6", root / "Library" / "Database" / "aq6db", false, false);
  }
  ~Library() {
    VL::DB::closeAttributeDatabase();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Every path below the root but the library folder, with its size.
  std::vector<std::pair<std::string, uintmax_t>> outside() const {
    std::vector<std::pair<std::string, uintmax_t>> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      const fs::path& p = it->path();
      if (p == root / "Library") {
        it.disable_recursion_pending();
        continue;
      }
      found.emplace_back(p.string(), it->is_regular_file(ec) ? it->file_size(ec) : 0);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  bool inUserFolder(const fs::path& p) const {
    const fs::path relative = p.lexically_normal().lexically_relative(user);
    return !relative.empty() && *relative.begin() != "..";
  }

  fs::path root, user, neighbour, drop;
  VL::PM::MGR::AQ4BrowserManager manager;
};

void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr);
  if (size > 0) FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Library library;
  using VL::PM::MGR::AQ4BrowserManager;
  AQ4BrowserManager& manager = library.manager;
  const size_t nameLength = size > 0 ? std::min<size_t>(data[0], size - 1) : 0;
  const std::string name(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), nameLength);
  const uint8_t* file = data + (size > 0 ? 1 + nameLength : 0);
  const size_t fileSize = size > 0 ? size - 1 - nameLength : 0;

  // A fresh library for each input.
  std::error_code ec;
  fs::remove_all(library.user, ec);
  fs::create_directories(library.user / "Sub", ec);
  manager.removeAllPresetEntries();
  const auto before = library.outside();

  const fs::path placed = library.user / "Sub" / "Fuzz.vaqr";
  writeFile(placed, file, fileSize);
  AQ4BrowserManager::setPresetNameInFile(placed, "Fuzz");
  std::vector<float> fractions;
  manager.scanPresetFolder(library.user, VL::PM::MGR::kUserPackId,
                           [&fractions](const VL::PM::MGR::ScanProgress& p) { fractions.push_back(p.fraction); });
  for (float f : fractions) FUZZ_CHECK(f >= 0.0f && f <= 1.0f);
  if (!fractions.empty()) FUZZ_CHECK(fractions.back() == 1.0f);

  const fs::path dropped = library.drop / "Dropped.vaqr";
  writeFile(dropped, file, fileSize);
  const int32_t imported = manager.importPreset(dropped, false, false, 1);
  if (imported != -1) {
    const fs::path path = AQ4BrowserManager::presetFilePathOfItem(imported);
    FUZZ_CHECK(library.inUserFolder(path));
    FUZZ_CHECK(fs::is_regular_file(path, ec));
  }
  fs::remove(dropped, ec);

  for (int32_t item : AQ4BrowserManager::itemsOfType(VL::PM::MGR::rackPresetScheme)) {
    const fs::path old = AQ4BrowserManager::presetFilePathOfItem(item);
    const int32_t renamed = manager.renamePreset(item, name, false);
    // The entry under its new name (a new URL unless only letter case
    // changed), its file renamed in its folder; or -1 with the file where
    // it was.
    const fs::path path = AQ4BrowserManager::presetFilePathOfItem(renamed != -1 ? renamed : item);
    if (renamed != -1) {
      FUZZ_CHECK(library.inUserFolder(path));
      FUZZ_CHECK(path.parent_path() == old.parent_path());
    } else {
      FUZZ_CHECK(path == old);
    }
    FUZZ_CHECK(fs::is_regular_file(path, ec));
  }
  FUZZ_CHECK(library.outside() == before);
  return 0;
}
