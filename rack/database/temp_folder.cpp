#include "rack/database/temp_folder.h"

#include <fmt/format.h>

#include <cstdint>
#include <mutex>
#include <system_error>

#include "platform/registry.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "platform/text.h"
#include "rack/component/content_locations.h"

namespace VL::ORA::DB {

namespace fs = std::filesystem;

namespace {

std::mutex g_mutex;
fs::path g_folder;
bool g_usable = false;
// The generator of random names: the C library's classic 15-bit generator
// (values 0 .. 32767), our own so that the host's generator is never
// reseeded or advanced by us.
uint32_t g_randomState = 1;

int nextRandom() {
  g_randomState = g_randomState * 214013u + 2531011u;
  return int((g_randomState >> 16) & 0x7FFFu);
}

fs::path chooseFolder() {
  std::string setting;
  if (VL::GP::registryReadString("TempDir", "", setting) && !setting.empty()) {
    const fs::path named(setting);
    std::error_code ec;
    if (named.is_absolute() && fs::is_directory(named, ec) && !ec) return named;
  }
  try {
    return VL::ORA::COMP::productLocalFolderPath() / "Temp";
  } catch (const std::exception&) {
    return {};
  }
}

bool somethingAt(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Separators would put the file elsewhere; a zero byte would cut the name.
std::string safeName(std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  return name;
}

fs::path withExtension(const std::string& name, const std::string& extension) {
  fs::path path = g_folder / name;
  path.replace_extension(safeName(extension));
  return path;
}

// Caller holds g_mutex.
bool appendToLog(const fs::path& path) {
  if (!g_usable) return false;
  VL::GP::FileStream log;
  if (!log.open((g_folder / kTempLogFileName).string(), 3, VL::GP::FileLock::Wait)) return false;
  log.seek(0, 2);
  log.writeString(path.string());
  const bool written = log.good();
  return log.close() && written;
}

// Whether the path names something directly inside the folder that may be
// deleted: not the folder itself, not a folder, and its parent is the
// folder (after resolving links, so a link to another folder does not
// count as inside).
bool deletableInside(const fs::path& folder, const fs::path& path) {
  if (!path.is_absolute() || !path.has_filename()) return false;
  const fs::path name = path.filename();
  if (name == "." || name == "..") return false;
  std::error_code ec;
  const fs::path canonicalFolder = fs::canonical(folder, ec);
  if (ec) return false;
  const fs::path parent = fs::canonical(path.parent_path(), ec);
  if (ec || parent != canonicalFolder) return false;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec) return false;
  return fs::is_regular_file(status) || fs::is_symlink(status);
}

}  // namespace

bool initTempFolder() {
  const fs::path folder = chooseFolder();
  bool usable = false;
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    usable = fs::is_directory(folder, ec);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folder = folder;
  g_usable = usable;
  g_randomState = uint32_t(std::time(nullptr));
  return usable;
}

void deleteLoggedTempFiles() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_usable) return;
  g_usable = false;
  std::error_code ec;
  if (!fs::is_directory(g_folder, ec)) return;
  const fs::path logPath = g_folder / kTempLogFileName;
  if (!fs::is_regular_file(fs::symlink_status(logPath, ec))) return;
  {
    VL::GP::FileStream log;
    if (log.open(logPath.string(), 1, VL::GP::FileLock::Wait)) {
      const int64_t size = log.storage()->size();
      while (log.good() && log.tell() < size) {
        const std::string entry = log.readString();
        if (!log.good()) break;
        const fs::path file(entry);
        if (deletableInside(g_folder, file)) fs::remove(file, ec);
      }
      log.close();
    }
  }
  fs::remove(logPath, ec);
}

bool tempFolderUsable() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_usable;
}

fs::path tempFolderPath() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_folder;
}

fs::path makeTimestampedFileName(const std::string& baseName, const std::string& extension) {
  return makeTimestampedFileName(baseName, extension, std::time(nullptr));
}

fs::path makeTimestampedFileName(const std::string& baseName, const std::string& extension, std::time_t when) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_usable) return {};
  // The C library's fixed form "Www Mmm dd hh:mm:ss yyyy" with ':' made
  // '-', from the month to the seconds.
  std::tm local{};
  localtime_r(&when, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%a %b %e %H-%M-%S %Y", &local);
  const std::string stamp = std::string(text).substr(4, 15);
  const std::string first = fmt::format("{} {}", safeName(baseName), stamp);
  fs::path path = withExtension(first, extension);
  for (uint32_t counter = 2; somethingAt(path); ++counter)
    path = withExtension(fmt::format("{} - {}", first, counter), extension);
  appendToLog(path);
  return path;
}

fs::path makeRandomFileName(const std::string& extension) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_usable) return {};
  fs::path path;
  do {
    const int a = nextRandom();
    const int b = nextRandom();
    const int c = nextRandom();
    path = withExtension(fmt::format("{}{}{}{}", int64_t(std::time(nullptr)), a, b, c), extension);
  } while (somethingAt(path));
  appendToLog(path);
  return path;
}

bool logTempFile(const fs::path& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return appendToLog(path);
}

}  // namespace VL::ORA::DB
