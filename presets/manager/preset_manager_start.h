#pragma once

// The preset manager as the application's start-up and shut-down see it:
// initialising and shutting down the preset database (the settings, the
// attribute database and its tag-level sets), and the legacy preset file
// type that the module registers with its other file types.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace VL::GP {
class FileType;
}

namespace VL::PM::MGR {

// The legacy preset file type: "Ampora 4 Sound", extension "pmsd", type code
// 'VlSh'.
constexpr const char* kLegacyPresetFileTypeName = "Ampora 4 Sound";
constexpr const char* kLegacyPresetExtension = "pmsd";
constexpr uint32_t kLegacyPresetTypeCode = 0x566C5368u;  // 'VlSh'

// Registers the legacy single-sound file type ("Ampora 4 Sound" for one file
// and for its group, extension "pmsd", type code 'VlSh') inside the caller's
// file-type registration window, so that the module's shut-down removes it
// again, and keeps it for later look-ups. Null when the registry refuses (no
// window open).
VL::GP::FileType* registerLegacySoundFileType();
// The type registered last; null before registration and after the
// registration window's types were removed (forgetLegacyPresetFileType).
VL::GP::FileType* legacyPresetFileType();
// Forgets the type; the module calls it when it removes its file types.
void forgetLegacyPresetFileType();

// Asks whether an installed content pack changed since the last run (true
// means installed or updated; the pack's stored version is then brought up
// to date by the check itself).
using ContentVersionCheck = std::function<bool(uint32_t packId)>;

// Makes the user's folders ready (creating them, installing or resetting the
// user's database) and answers the "Database" folder. Runs after the content
// check, so it sees the rescan request of this start.
using DatabaseFolderSetup = std::function<std::filesystem::path()>;

// The attribute database's file name in the "Database" folder.
constexpr const char* kAttributeDatabaseFileName = "aq6db";
constexpr const char* kPresetDatabaseProductName = "Ampora 6";

// Initialises the preset database at the application's start:
// 1. reads the database's settings ("version", "ResetDatabase",
//    "RescanDatabase"), checks every installed content pack (each one, also
//    after one answered true) and requests a rescan ("RescanDatabase" true)
//    when any changed;
// 2. runs `prepareFolders` for the "Database" folder (no folder: the
//    attribute database is not opened);
// 3. opens the attribute database "aq6db" there (definitions from the same
//    folder), loads "User.pmad" and "Debug.pmad", makes sure the six tag-level
//    sets exist ("RP://" then "CP://", root, first and second level) and
//    fills the sound-type names. A database made anew requests a rescan.
// Answers whether the database file was made anew (false when the database
// was open already: then nothing happens).
bool initialisePresetDatabase(const std::vector<uint32_t>& installedPackIds,
                              const ContentVersionCheck& contentVersionChanged,
                              const DatabaseFolderSetup& prepareFolders);
// Saves the user definitions ("User.pmad") and then closes the attribute
// database; nothing happens when it is not open.
void shutdownPresetDatabase();

// Whether the last initialisation made the attribute database anew; the
// browser's start-up reads it once and clears it.
bool presetDatabaseCreatedAnew();
void clearPresetDatabaseCreatedAnew();

bool presetDatabaseOpen();
// True when the last open asked for a rescan.
bool presetDatabaseRescanRequested();

}  // namespace VL::PM::MGR
