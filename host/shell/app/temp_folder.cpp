#include "host/shell/app/temp_folder.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "host/shell/app/product_identity.h"
#include "platform/known_folders.h"
#include "platform/registry.h"

namespace VL::ORA::APP {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
fs::path g_folder;
bool g_usable = false;
std::vector<fs::path> g_files;

fs::path chooseFolder() {
  std::string setting;
  if (VL::GP::registryReadString("TempDir", "", setting) && !setting.empty()) {
    const fs::path named(setting);
    std::error_code ec;
    if (named.is_absolute() && fs::is_directory(named, ec)) return named;
  }
  try {
    return VL::GP::getLocalAppDataMakerFolder() / kProductName / "Temp";
  } catch (const std::exception&) {
    return {};
  }
}

bool inside(const fs::path& folder, const fs::path& file) {
  const fs::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
  if (relative.empty() || relative.is_absolute()) return false;
  const auto first = *relative.begin();
  return first != ".." && first != ".";
}

}  // namespace

bool prepareTempFolder() {
  const fs::path folder = chooseFolder();
  bool usable = false;
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    usable = fs::is_directory(folder, ec);
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folder = folder;
  g_usable = usable;
  return usable;
}

void releaseTempFolder() {
  std::vector<fs::path> files;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_usable) return;
    files.swap(g_files);
    g_usable = false;
  }
  for (const fs::path& file : files) {
    std::error_code ec;
    fs::remove(file, ec);
  }
}

bool tempFolderUsable() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_usable;
}

fs::path tempFolder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_folder;
}

bool registerTemporaryFile(const fs::path& file) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_usable || !file.is_absolute() || !inside(g_folder, file)) return false;
  g_files.push_back(file.lexically_normal());
  return true;
}

}  // namespace VL::ORA::APP
