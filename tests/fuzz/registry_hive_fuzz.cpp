// fuzz-deps: platform
// The settings-store hive file over untrusted bytes. A hive that parses is
// written out again and must read back to the same keys and values, and its
// text form must then stay the same; lookups with names taken from the hive
// must find what it holds. Now and then the bytes are also read as the hive
// file of a read-only store in a temporary folder, the way a process meets a
// damaged or hostile settings file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/debug_log.h"
#include "platform/registry.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/temp_folder.h"

using namespace VL::GP;
using namespace VL::GP::DETAIL;

namespace {

bool sameHive(const RegistryHiveData& a, const RegistryHiveData& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    if (a.keys[i].path != b.keys[i].path || a.keys[i].values != b.keys[i].values) return false;
  }
  return true;
}

// A folder of its own, removed when the process ends.
const std::filesystem::path& scratchFile() {
  static const ampora_test::TempFolder folder("ampora-hive-fuzz");
  static const std::filesystem::path file = folder.path() / "registry.settings";
  return file;
}

void readAsFile(std::string_view text, const RegistryHiveData* parsed) {
  const std::filesystem::path& file = scratchFile();
  FILE* out = std::fopen(file.c_str(), "wb");
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(std::fwrite(text.data(), 1, text.size(), out) == text.size());
  FUZZ_CHECK(std::fclose(out) == 0);
  SettingsHive hive(file, false);
  if (!parsed) {
    // A file that does not parse reads as empty.
    FUZZ_CHECK(!hive.keyExists("a") && hive.values("").empty());
    return;
  }
  for (size_t k = 0; k < parsed->keys.size() && k < 32; ++k) {
    FUZZ_CHECK(hive.keyExists(parsed->keys[k].path));
    FUZZ_CHECK(hive.values(parsed->keys[k].path) == parsed->keys[k].values);
  }
  FUZZ_CHECK(!hive.setValue("k", "v", makeStringValue("x")));  // read-only
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned long calls = 0;
  // A damaged file is reported on the debug channel: not wanted here.
  static const bool quiet = (setDebugOutputFunction([](const std::string&) {}), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryHiveData hive;
  std::string error;
  const bool parsed = parseHiveText(text, hive, error);
  if (!parsed) {
    FUZZ_CHECK(hive.keys.empty() && !error.empty());
  } else {
    // Lookups search linearly: a few keys and values are enough.
    for (size_t k = 0; k < hive.keys.size() && k < 32; ++k) {
      const RegistryKeyData& key = hive.keys[k];
      FUZZ_CHECK(hive.findKey(key.path) == &key);
      FUZZ_CHECK(hive.keyExists(key.path));
      for (size_t v = 0; v < key.values.size() && v < 32; ++v) {
        const RegistryValue* found = hive.findValue(key.path, key.values[v].first);
        FUZZ_CHECK(found && *found == key.values[v].second);
      }
    }
    const std::string written = formatHiveText(hive);
    RegistryHiveData again;
    FUZZ_CHECK(parseHiveText(written, again, error));
    FUZZ_CHECK(sameHive(hive, again));
    FUZZ_CHECK(formatHiveText(again) == written);
  }
  if (++calls % 8 == 0) readAsFile(text, parsed ? &hive : nullptr);
  return 0;
}
