#pragma once

// The attribute database of the preset library: one per process, opened at
// start and closed at shut-down, stored in the SQLite file "aq6db" of the
// user's "Database" folder.
//
// Changes live in memory until commitAttributeDatabase, which writes the
// rows changed since the last commit in one transaction (a crash loses
// nothing committed and leaves nothing half-written). One process writes a
// database file: the writer holds an flock on the lock file ("aq6dbLock")
// for its whole life and records its process id and executable name there
// (the Lock row, emptied at close); every other instance runs read-only on
// an in-memory copy and never writes either file. Opening and closing run
// on the preset manager's start and shut-down path, without the mutex.

#include <cstdint>
#include <filesystem>
#include <string>

namespace VL::DB {

constexpr int32_t kAttributeDatabaseVersion = 13;
// The SQLite application id of our database files ('AQ6D').
constexpr int32_t kAttributeDatabaseApplicationId = 0x41513644;

// Stores the product name and the paths, registers the database's file
// types, opens the database. `isNew`: the main file did not exist, or it
// could not be read and was made anew. `hasWarning`: the open left a
// warning (attributeDatabaseMessage).
void initAttributeDatabase(const std::string& productName, const std::filesystem::path& mainFile,
                           const std::filesystem::path& factoryDefinitionsFolder,
                           const std::filesystem::path& userDefinitionsFolder, bool& isNew, bool& hasWarning,
                           bool checkName, bool readOnly);
// Opens the database; does nothing while one is open.
void openAttributeDatabase(const std::string& productName, const std::filesystem::path& mainFile, bool checkName,
                           bool readOnly);
// The open warning; empty when there is none.
std::string attributeDatabaseMessage();
// Writes the changes since the last commit (not in a read-only instance).
// Returns 0, or 1 when the write failed (the changes then stay pending).
int commitAttributeDatabase();
// Closes the database (a writable instance commits first and empties its
// Lock row), removes the registered file types, forgets the product name
// and paths, and empties the process-wide query tables.
void closeAttributeDatabase();

bool isAttributeDatabaseOpen();
bool isAttributeDatabaseReadOnly();
// The product name and the user definitions folder given to
// initAttributeDatabase (empty after the close).
std::string attributeDatabaseProductName();
std::filesystem::path userDefinitionsFolder();

// The base name of the executable of a running process; an empty name when
// the process does not run. False when the process runs but cannot be
// inspected.
bool processExecutableName(int32_t processId, std::string& name);

// The lock file of a main file: its path with "Lock" appended.
std::filesystem::path attributeLockFilePath(const std::filesystem::path& mainFile);

// What a file holds, read without opening the database (for tools and
// tests). False when the file cannot be read.
struct StoredVersion {
  int32_t value = 0;
  std::string name;
  std::string debug;
};
bool readStoredVersion(const std::filesystem::path& mainFile, StoredVersion& version);
struct StoredLock {
  bool present = false;
  int32_t pid = 0;
  std::string name;
  std::string debug;
};
bool readStoredLock(const std::filesystem::path& lockFile, StoredLock& lock);

// The warning texts (before translation).
constexpr const char* kCorruptDatabaseMessage = "Your database is corrupt!";
constexpr const char* kNewerVersionMessage =
    "Your database is modified with a newer Version of %s.\nChanges made to the database will not be saved.";
constexpr const char* kNotSavedMessage = "Changes made to the database in this instance will not be saved.";
constexpr const char* kSecondInstanceMessage =
    "Another instance of %s appears to be running.\nChanges made to the database in this instance will not be saved.";
constexpr const char* kRecreatedMessage = "Your preset database could not be read and was created anew.";

}  // namespace VL::DB
