#pragma once

// Shell services: showing files in the desktop's file manager, and finding
// and loading a library of the program's own family that ships separately
// (the effects library "FX").
//
// Showing files passes their paths as arguments (the freedesktop.org
// file-manager interface on the session bus, or opening the folder as a URL);
// nothing goes through a shell.
//
// Library loading looks in exactly two folders, in this order: the folder of
// the module that holds this code, then the install folder named by the
// setting "InstallDir" (read user key first, then machine key). Only
// absolute paths are ever opened: no search path, no current folder, no
// parent folders, no debug variant. A library name with a path separator is
// refused.

#include <filesystem>
#include <string>
#include <vector>

namespace VL::UIA {

// Opens the folder of the first path in the file manager with every given
// file selected. Entries that are empty or do not exist are left out; an
// empty list, or a first path without a folder, does nothing. Failures are
// silent.
void showFilesInFolder(const std::vector<std::u16string>& paths);

// What showFilesInFolder asks of the file manager: the folder and the
// file URIs to select (file:// URLs, percent-encoded).
struct ShowFilesRequest {
  std::filesystem::path folder;
  std::vector<std::string> itemUris;
  bool valid = false;  // false: nothing is shown
};
ShowFilesRequest buildShowFilesRequest(const std::vector<std::u16string>& paths);

// Handle of a loaded library (dlopen); null when loading failed.
using PluginLibraryHandle = void*;

// The setting that names the install folder.
constexpr const char* kInstallDirSetting = "InstallDir";

// File name of a plug-in library: name, "64" for architecture variant 2 or
// "_x64" for any other, and ".so" ("FX_x64.so" for the effects library).
std::string pluginLibraryFileName(const std::string& name, int architectureVariant);

// The folders searched, in order: the module's folder, then the install
// folder from the settings when it is set, absolute and exists.
// `productFolder` is accepted for callers that name their product; the
// install folder already is the product's.
std::vector<std::filesystem::path> pluginLibrarySearchFolders(const std::string& productFolder);

// The first existing candidate in `folders`, or an empty path. A name that
// is empty or holds a separator or ".." resolves to nothing.
std::filesystem::path resolvePluginLibraryPathIn(const std::vector<std::filesystem::path>& folders,
                                                 const std::string& name, int architectureVariant);
// The first existing candidate in the search folders (UTF-16), or empty.
std::u16string resolvePluginLibraryPath(const std::string& name, const std::string& productFolder,
                                        int architectureVariant);

// Loads the library. Throws std::runtime_error "Cannot resolve plugin <name>"
// when no candidate exists; returns null (see pluginLibraryLastError) when a
// candidate exists but cannot be loaded. The caller checks the handle.
PluginLibraryHandle loadPluginLibrary(const std::string& name, const std::string& productFolder,
                                      int architectureVariant);
// The address of an exported symbol, or null.
void* pluginLibrarySymbol(PluginLibraryHandle handle, const char* symbolName);
// Unloads a library; null is ignored.
void unloadPluginLibrary(PluginLibraryHandle handle);
// The loader's message about the last failed load on this thread.
std::string pluginLibraryLastError();

}  // namespace VL::UIA
