#pragma once

// The temporary folder of the recording components (the tape decks and the
// loop recorder): the folder is chosen once per process, new file names are
// made in it, and every name handed out is appended to a log file in the
// folder ("logfile_aq6.tmp"), so that the files can be deleted when the
// application goes, also those of an earlier run that ended without
// shutting down.
//
// The application module calls initTempFolder when it creates the
// application and deleteLoggedTempFiles after the application is gone. The
// other functions may be called from any thread (one mutex serialises them
// and the log is opened, written and closed within one call).
//
// The folder may be one the user named ("TempDir"), and the log is a file
// anyone could edit: the clean-up deletes only files that lie directly in
// the folder (never a folder, never a file reached through a link to
// elsewhere), whatever the log names.

#include <ctime>
#include <filesystem>
#include <string>

namespace VL::ORA::DB {

// The log's file name in the temporary folder.
constexpr const char* kTempLogFileName = "logfile_aq6.tmp";

// Chooses the folder: the setting "TempDir" when it names an existing
// folder by an absolute path, else "Temp" in the product's folder of the
// user's local application data; creates it when missing and seeds the
// generator of random names with the current time. True when the folder
// exists afterwards (the folder is then usable).
bool initTempFolder();
// When usable: deletes every logged file that still exists in the folder,
// then the log; afterwards the folder is no longer usable.
void deleteLoggedTempFiles();

bool tempFolderUsable();
// The folder chosen by the last initTempFolder (empty before).
std::filesystem::path tempFolderPath();

// A path in the folder at which no file exists yet, named "<base> <stamp>"
// with the stamp "Mmm dd hh-mm-ss" of the local time (the day padded with a
// blank to two places); when a file exists there, "<first name> - 2",
// "- 3", ... The extension is set to `extension`. The path is logged.
// Empty when the folder is not usable. Separators in the base name become
// '_', so the file always lies in the folder.
std::filesystem::path makeTimestampedFileName(const std::string& baseName, const std::string& extension);
// The same for the given time (tests give a fixed one).
std::filesystem::path makeTimestampedFileName(const std::string& baseName, const std::string& extension,
                                              std::time_t when);
// A path in the folder at which no file exists yet, named by the current
// time in seconds and three values of the random generator; logged. Empty
// when the folder is not usable.
std::filesystem::path makeRandomFileName(const std::string& extension);
// Appends the path to the log (u32 byte length, then the UTF-8 bytes, the
// platform stream's string form). False when the folder is not usable or
// the log cannot be written.
bool logTempFile(const std::filesystem::path& path);

}  // namespace VL::ORA::DB
