#pragma once

// Where on this machine the folders are that the rest of the system stores
// things in or shows to the user, and the user's home folder.
//
// The folders follow the XDG base-directory and user-directory conventions:
//   Profile          the home folder (getHomeFolder)
//   Documents        XDG_DOCUMENTS_DIR, then ~/Documents
//   Music            XDG_MUSIC_DIR, then ~/Music
//   Pictures         XDG_PICTURES_DIR, then ~/Pictures
//   Desktop          XDG_DESKTOP_DIR, then ~/Desktop
//   RoamingAppData   $XDG_CONFIG_HOME, then ~/.config
//   LocalAppData     $XDG_DATA_HOME, then ~/.local/share
//   ProgramFiles     <install prefix>/lib
//   ProgramFilesCommon, ProgramFilesCommonX86
//                    <install prefix>/share
//   PublicDocuments  $VL_MACHINE_DATA_DIR, then /var/lib
// A user folder XDG_<NAME>_DIR is taken from "$XDG_CONFIG_HOME/user-dirs.dirs"
// first, then from the environment variable of that name. The install prefix
// is $VL_INSTALL_PREFIX when set, else the folder above the "lib" folder that
// holds this module, else the root of the CMake build tree the module runs
// from (the folder holding CMakeCache.txt), else /usr/local. Only absolute paths are taken from the
// environment and from user-dirs.dirs; anything else is ignored. Nothing is
// cached: every call looks again, so tests redirect the folders through the
// environment.
//
// A folder that cannot be named (no home folder) raises
// std::filesystem::filesystem_error "Could not retrieve known folder path".

#include <filesystem>
#include <string>

namespace VL::GP {

enum class KnownFolder {
  ProgramFiles,
  ProgramFilesCommon,
  ProgramFilesCommonX86,
  LocalAppData,
  RoamingAppData,
  Documents,
  PublicDocuments,
  Music,
  Pictures,
  Desktop,
  Profile,
};

// The maker's folder name ("Velorine"), appended to the maker folders below.
const std::string& makerFolderName();

std::filesystem::path getKnownFolder(KnownFolder folder);

// Known folders with the maker's folder name appended.
std::filesystem::path getProgramFilesMakerFolder();
std::filesystem::path getCommonProgramFilesMakerFolder();
std::filesystem::path getCommonProgramFilesX86MakerFolder();
std::filesystem::path getLocalAppDataMakerFolder();
std::filesystem::path getDocumentsMakerFolder();
std::filesystem::path getPublicDocumentsMakerFolder();

// Plain known folders.
std::filesystem::path getCommonProgramFilesFolder();
std::filesystem::path getLocalAppDataFolder();
std::filesystem::path getDocumentsFolder();
std::filesystem::path getPublicDocumentsFolder();
std::filesystem::path getMusicFolder();
std::filesystem::path getPicturesFolder();
std::filesystem::path getDesktopFolder();

// $HOME when it is an absolute path, else the home folder of the user's
// account entry; raises std::filesystem::filesystem_error
// "Home folder cannot be inferred" when neither names one.
std::filesystem::path getHomeFolder();

namespace DETAIL {
// Appends `name` as one more component: a separator is inserted unless the
// folder already ends in one or the name starts with one; an empty name
// appends nothing.
std::filesystem::path appendFolderName(const std::filesystem::path& folder, const std::string& name);
}  // namespace DETAIL

}  // namespace VL::GP
