#include "platform/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/system_info.h"

namespace VL::GP {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void raiseFolderError(const char* message) { throw fs::filesystem_error(message, std::error_code()); }

// The value of an environment variable when it is an absolute path.
bool absoluteFromEnvironment(const char* variable, fs::path& out) {
  const char* value = std::getenv(variable);
  if (!value || value[0] != '/') return false;
  out = value;
  return true;
}

// A path without trailing separators (but "/" stays "/").
fs::path withoutTrailingSeparators(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text);
}

fs::path configHome(const fs::path& home) {
  fs::path folder;
  if (absoluteFromEnvironment("XDG_CONFIG_HOME", folder)) return withoutTrailingSeparators(folder.string());
  return home / ".config";
}

// Unquotes the value of a line of user-dirs.dirs and expands a leading
// "$HOME". Empty when the value is neither "$HOME..." nor absolute.
std::string userDirValue(const std::string& raw, const fs::path& home) {
  std::string value;
  std::size_t i = 0;
  const bool quoted = !raw.empty() && raw[0] == '"';
  if (quoted) i = 1;
  for (; i < raw.size(); ++i) {
    const char c = raw[i];
    if (quoted && c == '"') break;
    if (!quoted && (c == ' ' || c == '\t' || c == '#')) break;
    if (c == '\\' && i + 1 < raw.size()) {
      value += raw[++i];
      continue;
    }
    value += c;
  }
  static const std::string kHome = "$HOME";
  if (value.compare(0, kHome.size(), kHome) == 0 && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
    return home.string() + value.substr(kHome.size());
  }
  if (!value.empty() && value[0] == '/') return value;
  return std::string();
}

// XDG_<NAME>_DIR from "$XDG_CONFIG_HOME/user-dirs.dirs", then from the
// environment.
bool userDirectory(const char* variable, const fs::path& home, fs::path& out) {
  std::ifstream file(configHome(home) / "user-dirs.dirs");
  if (file) {
    const std::string prefix = std::string(variable) + "=";
    std::string line;
    std::string found;
    while (std::getline(file, line)) {
      const std::size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == '#') continue;
      if (line.compare(start, prefix.size(), prefix) != 0) continue;
      const std::string value = userDirValue(line.substr(start + prefix.size()), home);
      if (!value.empty()) found = value;  // the last assignment holds, as in a shell
    }
    if (!found.empty()) {
      out = withoutTrailingSeparators(found);
      return true;
    }
  }
  if (absoluteFromEnvironment(variable, out)) {
    out = withoutTrailingSeparators(out.string());
    return true;
  }
  return false;
}

fs::path homeOrRaise() {
  try {
    return getHomeFolder();
  } catch (const fs::filesystem_error&) {
    raiseFolderError("Could not retrieve known folder path");
  }
}

fs::path userFolder(const char* variable, const char* fallbackName) {
  const fs::path home = homeOrRaise();
  fs::path folder;
  if (userDirectory(variable, home, folder)) return folder;
  return home / fallbackName;
}

fs::path installPrefix() {
  fs::path prefix;
  if (absoluteFromEnvironment("VL_INSTALL_PREFIX", prefix)) return withoutTrailingSeparators(prefix.string());
  // A module installed as <prefix>/lib/.../module.so belongs to <prefix>.
  const fs::path module = moduleFilePath();
  fs::path candidate;
  fs::path walked;
  for (const fs::path& part : module.parent_path()) {
    if (part == "lib" || part == "lib64") candidate = walked;
    walked /= part;
  }
  if (!candidate.empty() && candidate.is_absolute()) return withoutTrailingSeparators(candidate.string());
  // A module run from a CMake build tree belongs to the tree (its root holds
  // CMakeCache.txt): the build writes the factory content to <tree>/share.
  std::error_code error;
  for (fs::path folder = module.parent_path(); folder.is_absolute(); folder = folder.parent_path()) {
    if (fs::is_regular_file(folder / "CMakeCache.txt", error)) return folder;
    if (folder == folder.root_path()) break;
  }
  return "/usr/local";
}

fs::path makerFolder(KnownFolder folder) { return DETAIL::appendFolderName(getKnownFolder(folder), makerFolderName()); }

}  // namespace

const std::string& makerFolderName() {
  static const std::string name = "Velorine";
  return name;
}

namespace DETAIL {

fs::path appendFolderName(const fs::path& folder, const std::string& name) {
  if (name.empty()) return folder;
  const std::string text = folder.string();
  if (text.empty() || text.back() == '/' || name.front() == '/') return fs::path(text + name);
  return fs::path(text + "/" + name);
}

}  // namespace DETAIL

fs::path getHomeFolder() {
  fs::path home;
  if (absoluteFromEnvironment("HOME", home)) return withoutTrailingSeparators(home.string());
  // The account entry, as the shell would find it without $HOME.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
      result->pw_dir[0] == '/') {
    return withoutTrailingSeparators(result->pw_dir);
  }
  raiseFolderError("Home folder cannot be inferred");
}

fs::path getKnownFolder(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::Profile:
      return homeOrRaise();
    case KnownFolder::Documents:
      return userFolder("XDG_DOCUMENTS_DIR", "Documents");
    case KnownFolder::Music:
      return userFolder("XDG_MUSIC_DIR", "Music");
    case KnownFolder::Pictures:
      return userFolder("XDG_PICTURES_DIR", "Pictures");
    case KnownFolder::Desktop:
      return userFolder("XDG_DESKTOP_DIR", "Desktop");
    case KnownFolder::RoamingAppData: {
      fs::path folder;
      if (absoluteFromEnvironment("XDG_CONFIG_HOME", folder)) return withoutTrailingSeparators(folder.string());
      return homeOrRaise() / ".config";
    }
    case KnownFolder::LocalAppData: {
      fs::path folder;
      if (absoluteFromEnvironment("XDG_DATA_HOME", folder)) return withoutTrailingSeparators(folder.string());
      return homeOrRaise() / ".local" / "share";
    }
    case KnownFolder::ProgramFiles:
      return installPrefix() / "lib";
    case KnownFolder::ProgramFilesCommon:
    case KnownFolder::ProgramFilesCommonX86:
      return installPrefix() / "share";
    case KnownFolder::PublicDocuments: {
      fs::path folder;
      if (absoluteFromEnvironment("VL_MACHINE_DATA_DIR", folder)) return withoutTrailingSeparators(folder.string());
      return "/var/lib";
    }
  }
  raiseFolderError("Could not retrieve known folder path");
}

fs::path getProgramFilesMakerFolder() { return makerFolder(KnownFolder::ProgramFiles); }
fs::path getCommonProgramFilesMakerFolder() { return makerFolder(KnownFolder::ProgramFilesCommon); }
fs::path getCommonProgramFilesX86MakerFolder() { return makerFolder(KnownFolder::ProgramFilesCommonX86); }
fs::path getLocalAppDataMakerFolder() { return makerFolder(KnownFolder::LocalAppData); }
fs::path getDocumentsMakerFolder() { return makerFolder(KnownFolder::Documents); }
fs::path getPublicDocumentsMakerFolder() { return makerFolder(KnownFolder::PublicDocuments); }

fs::path getCommonProgramFilesFolder() { return getKnownFolder(KnownFolder::ProgramFilesCommon); }
fs::path getLocalAppDataFolder() { return getKnownFolder(KnownFolder::LocalAppData); }
fs::path getDocumentsFolder() { return getKnownFolder(KnownFolder::Documents); }
fs::path getPublicDocumentsFolder() { return getKnownFolder(KnownFolder::PublicDocuments); }
fs::path getMusicFolder() { return getKnownFolder(KnownFolder::Music); }
fs::path getPicturesFolder() { return getKnownFolder(KnownFolder::Pictures); }
fs::path getDesktopFolder() { return getKnownFolder(KnownFolder::Desktop); }

}  // namespace VL::GP
