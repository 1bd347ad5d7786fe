#pragma once

// The preset manager as the application's start-up and shut-down see it:
// opening and closing the preset database, and the legacy preset file type
// that the module registers with its other file types.

#include <cstdint>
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

// Opens the preset database at the application's start: reads the
// database's settings ("version", "ResetDatabase", "RescanDatabase"), checks
// every installed content pack (each one, also after one answered true) and
// requests a rescan ("RescanDatabase" true) when any changed. Answers false
// when the database is already open.
bool openPresetDatabase(const std::vector<uint32_t>& installedPackIds,
                        const ContentVersionCheck& contentVersionChanged);
// Saves the attribute definitions and closes the database; nothing happens
// when it is not open.
void closePresetDatabase();

bool presetDatabaseOpen();
// True when the last open asked for a rescan.
bool presetDatabaseRescanRequested();

}  // namespace VL::PM::MGR
