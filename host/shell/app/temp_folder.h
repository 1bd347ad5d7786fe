#pragma once

// The temporary folder of the rack database: where the running product puts
// files it needs only for this run. The application module prepares it at
// start-up and releases it at shut-down.
//
// Only files the run registered are removed at release: the folder may be
// one the user named ("TempDir"), and nothing else in it is touched.

#include <filesystem>

namespace VL::ORA::APP {

// Chooses the folder: the setting "TempDir" when it names an existing
// absolute folder, else "Temp" in the product's folder of the user's local
// application data; creates it, records whether it is usable, and seeds the
// C random generator with the current time. True when the folder is usable.
bool prepareTempFolder();
// When usable: removes the files this run registered, then clears the
// usable flag.
void releaseTempFolder();

bool tempFolderUsable();
// The folder chosen by the last prepare (empty before).
std::filesystem::path tempFolder();
// Records a file of this run for removal at release; files outside the
// folder are not recorded. False when not recorded.
bool registerTemporaryFile(const std::filesystem::path& file);

}  // namespace VL::ORA::APP
