#include "app/shell.h"

#include <dlfcn.h>

#include <stdexcept>
#include <system_error>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QStringList>
#include <QUrl>

#include "platform/debug_log.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace VL::UIA {

namespace fs = std::filesystem;

namespace {

thread_local std::string t_lastLoadError;

fs::path pathFromU16(const std::u16string& s) {
  std::string native;
  GP::assignUtf8FromWide(native, s.data(), static_cast<std::ptrdiff_t>(s.size()));
  return fs::path(native);
}

bool isPlainLibraryName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find('\0') == std::string::npos && name.find("..") == std::string::npos;
}

// The freedesktop.org file-manager call: ShowItems(uris, startup id).
bool showItemsOverDBus(const QStringList& uris) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << uris << QString();
  const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

// ---------------------------------------------------------------------------
// Showing files

ShowFilesRequest buildShowFilesRequest(const std::vector<std::u16string>& paths) {
  ShowFilesRequest request;
  if (paths.empty()) return request;
  request.folder = pathFromU16(paths.front()).parent_path();
  if (request.folder.empty()) return request;
  std::error_code ec;
  if (!fs::is_directory(request.folder, ec)) return request;
  for (const auto& p : paths) {
    if (p.empty()) continue;
    const fs::path path = pathFromU16(p);
    if (!path.is_absolute() || !fs::exists(path, ec)) continue;
    request.itemUris.push_back(
        QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString());
  }
  request.valid = true;
  return request;
}

void showFilesInFolder(const std::vector<std::u16string>& paths) {
  const ShowFilesRequest request = buildShowFilesRequest(paths);
  if (!request.valid) return;
  QStringList uris;
  for (const auto& u : request.itemUris) uris.push_back(QString::fromStdString(u));
  if (!uris.isEmpty() && showItemsOverDBus(uris)) return;
  // No file manager on the bus: open the folder itself.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(request.folder.string())));
}

// ---------------------------------------------------------------------------
// Plug-in libraries

std::string pluginLibraryFileName(const std::string& name, int architectureVariant) {
  return name + (architectureVariant == 2 ? "64" : "_x64") + ".so";
}

std::vector<fs::path> pluginLibrarySearchFolders(const std::string& /*productFolder*/) {
  std::vector<fs::path> folders;
  std::error_code ec;
  const fs::path module = GP::moduleFilePath();
  if (!module.empty() && module.is_absolute() && module.has_parent_path()) folders.push_back(module.parent_path());

  std::string installDir;
  if (GP::registryReadString(kInstallDirSetting, nullptr, installDir, GP::RegistryView::UserThenMachine) &&
      !installDir.empty()) {
    const fs::path folder(installDir);
    if (folder.is_absolute() && fs::is_directory(folder, ec)) folders.push_back(folder);
  }
  return folders;
}

fs::path resolvePluginLibraryPathIn(const std::vector<fs::path>& folders, const std::string& name,
                                    int architectureVariant) {
  if (!isPlainLibraryName(name)) return {};
  const std::string file = pluginLibraryFileName(name, architectureVariant);
  std::error_code ec;
  for (const fs::path& folder : folders) {
    if (folder.empty() || !folder.is_absolute()) continue;
    const fs::path candidate = folder / file;
    if (fs::exists(candidate, ec)) return candidate;
  }
  return {};
}

std::u16string resolvePluginLibraryPath(const std::string& name, const std::string& productFolder,
                                        int architectureVariant) {
  const fs::path found =
      resolvePluginLibraryPathIn(pluginLibrarySearchFolders(productFolder), name, architectureVariant);
  return found.empty() ? std::u16string() : GP::utf8ToWide(found.string());
}

PluginLibraryHandle loadPluginLibrary(const std::string& name, const std::string& productFolder,
                                      int architectureVariant) {
  const fs::path found =
      resolvePluginLibraryPathIn(pluginLibrarySearchFolders(productFolder), name, architectureVariant);
  if (found.empty()) throw std::runtime_error("Cannot resolve plugin " + name);
  // An absolute path: the loader opens exactly this file.
  void* handle = ::dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    t_lastLoadError = error ? error : "cannot load " + found.string();
    GP::debugLog("+UIA.PluginLibrary", t_lastLoadError);
  } else {
    t_lastLoadError.clear();
  }
  return handle;
}

void* pluginLibrarySymbol(PluginLibraryHandle handle, const char* symbolName) {
  if (!handle || !symbolName) return nullptr;
  return ::dlsym(handle, symbolName);
}

void unloadPluginLibrary(PluginLibraryHandle handle) {
  if (handle) ::dlclose(handle);
}

std::string pluginLibraryLastError() { return t_lastLoadError; }

}  // namespace VL::UIA
