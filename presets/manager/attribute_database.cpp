#include "presets/manager/attribute_database.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/debug_log.h"
#include "platform/file_types.h"
#include "platform/registry.h"
#include "platform/translations.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_database_store.h"
#include "presets/manager/attribute_definitions.h"

namespace fs = std::filesystem;

namespace VL::DB {

namespace {

// Process-wide state beside the database.
std::unique_ptr<AttributeDatabase> g_database;
bool g_opened = false;
std::string g_message;
std::string g_productName;
fs::path g_mainFile;
fs::path g_factoryDefinitionsFolder;
fs::path g_userDefinitionsFolder;
VL::GP::FileTypeSnapshot g_snapshot;

// A list of ids is stored as packed little-endian 32-bit words; no stored
// list may be longer than this many bytes.
constexpr int kMaxListBytes = 64 << 20;

// ---------------------------------------------------------------------------
// SQLite helpers

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement_);
      statement_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return statement_ != nullptr; }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int step() { return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }
  bool run() {
    const int rc = step();
    sqlite3_reset(statement_);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  int columnType(int i) const { return sqlite3_column_type(statement_, i); }
  bool integer(int i, int32_t& out) const {
    if (columnType(i) != SQLITE_INTEGER) return false;
    const sqlite3_int64 v = sqlite3_column_int64(statement_, i);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  // A BLOB or TEXT column's bytes; NULL reads as empty.
  bool bytes(int i, std::string& out) const {
    const int type = columnType(i);
    if (type == SQLITE_NULL) {
      out.clear();
      return true;
    }
    if (type != SQLITE_BLOB && type != SQLITE_TEXT) return false;
    const void* data = sqlite3_column_blob(statement_, i);
    const int n = sqlite3_column_bytes(statement_, i);
    if (n < 0) return false;
    out.assign(static_cast<const char*>(data ? data : ""), static_cast<std::size_t>(n));
    return true;
  }
  bool ids(int i, IdList& out) const {
    const int type = columnType(i);
    out.clear();
    if (type == SQLITE_NULL) return true;
    if (type != SQLITE_BLOB) return false;
    const int n = sqlite3_column_bytes(statement_, i);
    if (n < 0 || n % 4 != 0 || n > kMaxListBytes) return false;
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, i));
    out.resize(static_cast<std::size_t>(n / 4));
    for (std::size_t k = 0; k < out.size(); ++k, p += 4)
      out[k] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                    static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    return true;
  }

  void bindInt(int i, int64_t v) { sqlite3_bind_int64(statement_, i, v); }
  void bindBytes(int i, const std::string& v) {
    sqlite3_bind_blob(statement_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bindText(int i, const std::string& v) {
    sqlite3_bind_text(statement_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bindIds(int i, const IdList& ids) {
    std::string packed(ids.size() * 4, '\0');
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const auto u = static_cast<uint32_t>(ids[k]);
      packed[k * 4] = static_cast<char>(u & 0xFF);
      packed[k * 4 + 1] = static_cast<char>((u >> 8) & 0xFF);
      packed[k * 4 + 2] = static_cast<char>((u >> 16) & 0xFF);
      packed[k * 4 + 3] = static_cast<char>((u >> 24) & 0xFF);
    }
    bindBytes(i, packed);
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

int32_t pragmaInt(sqlite3* db, const char* sql, bool& ok) {
  Statement s(db, sql);
  int32_t value = 0;
  ok = s.ok() && s.step() == SQLITE_ROW && s.integer(0, value);
  return value;
}

constexpr const char* kSchema =
    "CREATE TABLE Version(row INTEGER PRIMARY KEY, \"Value\" INTEGER NOT NULL, \"Name\" BLOB, \"Debug\" TEXT);"
    "CREATE TABLE Items(row INTEGER PRIMARY KEY, \"Identifier\" INTEGER NOT NULL, \"Properties\" BLOB, "
    "\"Attributes\" BLOB);"
    "CREATE TABLE Attributes(row INTEGER PRIMARY KEY, \"Value\" BLOB, \"UpperCase\" BLOB, \"Debug\" TEXT, "
    "\"UsedBy\" BLOB);"
    "CREATE TABLE PropertiesMap(row INTEGER PRIMARY KEY, \"Key\" INTEGER NOT NULL, \"Type\" INTEGER NOT NULL, "
    "\"Value\" INTEGER NOT NULL, \"UsedBy\" BLOB);"
    "CREATE TABLE PropertyCategories(row INTEGER PRIMARY KEY, \"Parent\" INTEGER NOT NULL, \"Name\" BLOB);"
    "CREATE TABLE PropertyKeys(row INTEGER PRIMARY KEY, \"Key\" BLOB, \"Category\" INTEGER NOT NULL, "
    "\"UsedBy\" BLOB);"
    "CREATE TABLE PropertyStrings(row INTEGER PRIMARY KEY, \"Value\" BLOB, \"UpperCase\" BLOB, \"Debug\" TEXT, "
    "\"UsedBy\" BLOB);"
    "CREATE TABLE PropertyIntegers(row INTEGER PRIMARY KEY, \"Value\" INTEGER NOT NULL, \"UsedBy\" BLOB);"
    "CREATE TABLE PropertyDateTimes(row INTEGER PRIMARY KEY, \"Value\" BLOB, \"UsedBy\" BLOB);"
    "CREATE TABLE PropertyStringLists(row INTEGER PRIMARY KEY, \"Values\" BLOB, \"UsedBy\" BLOB);"
    "CREATE TABLE ListValueMap(row INTEGER PRIMARY KEY, \"Key\" INTEGER NOT NULL, \"Value\" INTEGER NOT NULL, "
    "\"UsedBy\" BLOB);"
    "CREATE TABLE Sets(row INTEGER PRIMARY KEY, \"Title\" BLOB, \"Debug\" TEXT, \"Members\" BLOB);"
    "CREATE TABLE DeadItems(row INTEGER PRIMARY KEY, \"Index\" INTEGER NOT NULL);"
    "CREATE TABLE DeadAttributes(row INTEGER PRIMARY KEY, \"Index\" INTEGER NOT NULL);";

constexpr const char* kLockSchema =
    "CREATE TABLE IF NOT EXISTS Lock(row INTEGER PRIMARY KEY, \"PID\" INTEGER NOT NULL, \"Name\" BLOB, "
    "\"Debug\" TEXT);";

// ---------------------------------------------------------------------------
// Loading

// Reads the rows of one table in row order; every row number must equal its
// position. `read` fills one row from the statement and answers whether its
// columns were of the right kinds.
template <class Row, class Read>
bool loadRows(sqlite3* db, const char* sql, std::vector<Row>& rows, Read read) {
  Statement s(db, sql);
  if (!s.ok()) return false;
  rows.clear();
  for (;;) {
    const int rc = s.step();
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) return false;
    int32_t row = -1;
    if (!s.integer(0, row) || row != static_cast<int32_t>(rows.size()) || rows.size() >= INT32_MAX) return false;
    Row r;
    if (!read(s, r)) return false;
    rows.push_back(std::move(r));
  }
}

bool allIn(const IdList& ids, int32_t size) {
  return std::all_of(ids.begin(), ids.end(), [size](int32_t id) { return id >= 0 && id < size; });
}

// Back-references must be sorted (binary search relies on it); a file whose
// lists are not is mended in memory. An item that uses a row twice (a text
// as a value of two keys) is listed twice.
void sortUsedBy(IdList& usedBy) {
  if (!std::is_sorted(usedBy.begin(), usedBy.end())) std::sort(usedBy.begin(), usedBy.end());
}

bool readVersion(sqlite3* db, VersionRow& version) {
  Statement s(db, "SELECT row, \"Value\", \"Name\" FROM Version ORDER BY row LIMIT 1");
  int32_t row = -1;
  return s.ok() && s.step() == SQLITE_ROW && s.integer(0, row) && row == 0 && s.integer(1, version.value) &&
         s.bytes(2, version.name);
}

// Loads every view and checks that every stored reference lies inside the
// view it names. False leaves `d` partly filled.
bool loadDatabase(sqlite3* db, AttributeDatabase& d) {
  const auto text = [](const Statement& s, TextRow& r) {
    return s.bytes(1, r.value) && s.bytes(2, r.upperCase) && s.ids(4, r.usedBy);
  };
  const bool read =
      loadRows(db, "SELECT row, \"Identifier\", \"Properties\", \"Attributes\" FROM Items ORDER BY row", d.items.rows,
               [](const Statement& s, ItemRow& r) {
                 return s.integer(1, r.identifier) && s.ids(2, r.properties) && s.ids(3, r.attributes);
               }) &&
      loadRows(db, "SELECT row, \"Value\", \"UpperCase\", \"Debug\", \"UsedBy\" FROM Attributes ORDER BY row",
               d.attributes.rows, text) &&
      loadRows(db, "SELECT row, \"Key\", \"Type\", \"Value\", \"UsedBy\" FROM PropertiesMap ORDER BY row",
               d.propertyMap.rows,
               [](const Statement& s, PropertyMapRow& r) {
                 return s.integer(1, r.key) && s.integer(2, r.type) && s.integer(3, r.value) && s.ids(4, r.usedBy);
               }) &&
      loadRows(db, "SELECT row, \"Parent\", \"Name\" FROM PropertyCategories ORDER BY row", d.categories.rows,
               [](const Statement& s, CategoryRow& r) { return s.integer(1, r.parent) && s.bytes(2, r.name); }) &&
      loadRows(db, "SELECT row, \"Key\", \"Category\", \"UsedBy\" FROM PropertyKeys ORDER BY row", d.keys.rows,
               [](const Statement& s, KeyRow& r) {
                 return s.bytes(1, r.key) && s.integer(2, r.category) && s.ids(3, r.usedBy);
               }) &&
      loadRows(db, "SELECT row, \"Value\", \"UpperCase\", \"Debug\", \"UsedBy\" FROM PropertyStrings ORDER BY row",
               d.strings.rows, text) &&
      loadRows(db, "SELECT row, \"Value\", \"UsedBy\" FROM PropertyIntegers ORDER BY row", d.integers.rows,
               [](const Statement& s, IntegerRow& r) { return s.integer(1, r.value) && s.ids(2, r.usedBy); }) &&
      loadRows(db, "SELECT row, \"Value\", \"UsedBy\" FROM PropertyDateTimes ORDER BY row", d.dateTimes.rows,
               [](const Statement& s, DateTimeRow& r) {
                 std::string bytes;
                 if (!s.bytes(1, bytes) || bytes.size() != 8) return false;
                 uint64_t v = 0;
                 for (int k = 7; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(bytes[static_cast<std::size_t>(k)]);
                 r.value = static_cast<int64_t>(v);
                 return s.ids(2, r.usedBy);
               }) &&
      loadRows(db, "SELECT row, \"Values\", \"UsedBy\" FROM PropertyStringLists ORDER BY row", d.stringLists.rows,
               [](const Statement& s, StringListRow& r) { return s.ids(1, r.values) && s.ids(2, r.usedBy); }) &&
      loadRows(db, "SELECT row, \"Key\", \"Value\", \"UsedBy\" FROM ListValueMap ORDER BY row", d.listValues.rows,
               [](const Statement& s, ListValueRow& r) {
                 return s.integer(1, r.key) && s.integer(2, r.value) && s.ids(3, r.usedBy);
               }) &&
      loadRows(db, "SELECT row, \"Title\", \"Debug\", \"Members\" FROM Sets ORDER BY row", d.sets.rows,
               [](const Statement& s, SetRow& r) { return s.bytes(1, r.title) && s.ids(3, r.members); }) &&
      loadRows(db, "SELECT row, \"Index\" FROM DeadItems ORDER BY row", d.deadItems.rows,
               [](const Statement& s, int32_t& r) { return s.integer(1, r); }) &&
      loadRows(db, "SELECT row, \"Index\" FROM DeadAttributes ORDER BY row", d.deadAttributes.rows,
               [](const Statement& s, int32_t& r) { return s.integer(1, r); });
  if (!read) return false;

  const int32_t nItems = d.items.size();
  for (auto& r : d.items.rows)
    if (r.identifier < -1 || r.identifier >= d.propertyMap.size() || !allIn(r.properties, d.propertyMap.size()) ||
        !allIn(r.attributes, d.attributes.size()))
      return false;
  const auto usersOk = [nItems](IdList& usedBy) {
    if (!allIn(usedBy, nItems)) return false;
    sortUsedBy(usedBy);
    return true;
  };
  for (auto& r : d.attributes.rows)
    if (!usersOk(r.usedBy)) return false;
  for (auto& r : d.strings.rows)
    if (!usersOk(r.usedBy)) return false;
  for (auto& r : d.propertyMap.rows) {
    if (r.key < 0 || r.key >= d.keys.size() || !usersOk(r.usedBy)) return false;
    const int32_t target = r.type == kTypeInteger      ? d.integers.size()
                           : r.type == kTypeString     ? d.strings.size()
                           : r.type == kTypeDateTime   ? d.dateTimes.size()
                           : r.type == kTypeStringList ? d.stringLists.size()
                                                       : -1;
    if (r.value < 0 || r.value >= target) return false;
  }
  for (auto& r : d.categories.rows)
    if (r.parent < -1 || r.parent >= d.categories.size()) return false;
  for (auto& r : d.keys.rows)
    if (r.category < -1 || r.category >= d.categories.size() || !usersOk(r.usedBy)) return false;
  for (auto& r : d.integers.rows)
    if (!usersOk(r.usedBy)) return false;
  for (auto& r : d.dateTimes.rows)
    if (!usersOk(r.usedBy)) return false;
  for (auto& r : d.stringLists.rows)
    if (!allIn(r.values, d.strings.size()) || !usersOk(r.usedBy)) return false;
  for (auto& r : d.listValues.rows)
    if (r.key < 0 || r.key >= d.keys.size() || r.value < 0 || r.value >= d.strings.size() || !usersOk(r.usedBy))
      return false;
  for (auto& r : d.sets.rows)
    if (!allIn(r.members, d.attributes.size())) return false;
  return allIn(d.deadItems.rows, nItems) && allIn(d.deadAttributes.rows, d.attributes.size());
}

// ---------------------------------------------------------------------------
// Files

enum class FileState { Empty, Ours, Unreadable };

// What the open connection holds: nothing yet (a new or empty file), our
// database, or anything else.
FileState inspect(sqlite3* db, VersionRow& version) {
  bool ok = false;
  const int32_t applicationId = pragmaInt(db, "PRAGMA application_id", ok);
  if (!ok) return FileState::Unreadable;
  const int32_t tables = pragmaInt(db, "SELECT count(*) FROM sqlite_master", ok);
  if (!ok) return FileState::Unreadable;
  if (applicationId == 0 && tables == 0) return FileState::Empty;
  if (applicationId != kAttributeDatabaseApplicationId) return FileState::Unreadable;
  if (!readVersion(db, version)) return FileState::Unreadable;
  return FileState::Ours;
}

bool createSchema(sqlite3* db, const std::string& productName) {
  if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "BEGIN IMMEDIATE")) return false;
  bool ok = exec(db, kSchema);
  if (ok) {
    Statement s(db, "INSERT INTO Version(row, \"Value\", \"Name\", \"Debug\") VALUES(0, ?, ?, ?)");
    s.bindInt(1, kAttributeDatabaseVersion);
    s.bindBytes(2, productName);
    s.bindText(3, productName);
    ok = s.ok() && s.run();
  }
  const std::string pragmas = "PRAGMA application_id=" + std::to_string(kAttributeDatabaseApplicationId) +
                              ";PRAGMA user_version=" + std::to_string(kAttributeDatabaseVersion);
  ok = ok && exec(db, pragmas.c_str()) && exec(db, "COMMIT");
  if (!ok) exec(db, "ROLLBACK");
  return ok;
}

sqlite3* openFile(const fs::path& path, bool writable) {
  sqlite3* db = nullptr;
  const int flags = writable ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_extended_result_codes(db, 1);
  return db;
}

// Moves an unreadable file (and its write-ahead log) aside under the first
// free name "<file>.unreadable", "<file>.unreadable.1", ...; nothing is
// deleted but the shared-memory index of the log.
bool setAside(const fs::path& file) {
  std::error_code ec;
  fs::path target;
  for (int n = 0; n < 10000; ++n) {
    target = file;
    target += n == 0 ? std::string(".unreadable") : ".unreadable." + std::to_string(n);
    if (!fs::exists(target, ec) && !fs::exists(fs::path(target.string() + "-wal"), ec)) break;
  }
  fs::rename(file, target, ec);
  if (ec) return false;
  const fs::path wal = file.string() + "-wal";
  if (fs::exists(wal, ec)) fs::rename(wal, target.string() + "-wal", ec);
  fs::remove(file.string() + "-shm", ec);
  return true;
}

// Takes the lock file: true with the descriptor when this process is now the
// only writer; false with `busy` when another process holds it, with
// `busy` false when no lock file can be made there.
bool takeLock(const fs::path& lockFile, int& fd, bool& busy) {
  busy = false;
  fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    busy = errno == EWOULDBLOCK;
    ::close(fd);
    fd = -1;
    return false;
  }
  return true;
}

// Opens the lock file's table (made anew when the file is not ours: only
// the holder of the flock gets here) and records this process in it.
sqlite3* writeLockRow(const fs::path& lockFile, int fd) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3* db = openFile(lockFile, true);
    if (db && exec(db, kLockSchema) && exec(db, "BEGIN IMMEDIATE")) {
      std::string name;
      processExecutableName(static_cast<int32_t>(::getpid()), name);
      Statement s(db, "INSERT INTO Lock(row, \"PID\", \"Name\", \"Debug\") VALUES(0, ?, ?, ?)");
      s.bindInt(1, ::getpid());
      s.bindBytes(2, name);
      s.bindText(3, name);
      if (exec(db, "DELETE FROM Lock") && s.ok() && s.run() && exec(db, "COMMIT")) return db;
      exec(db, "ROLLBACK");
    }
    sqlite3_close(db);
    // Not a database of ours: start the file again.
    if (::ftruncate(fd, 0) != 0) break;
    std::error_code ec;
    fs::remove(lockFile.string() + "-journal", ec);
  }
  return nullptr;
}

void releaseLock(AttributeDatabase& d) {
  if (d.lock) {
    exec(d.lock, "DELETE FROM Lock");
    sqlite3_close(d.lock);
    d.lock = nullptr;
  }
  if (d.lockFd >= 0) {
    ::close(d.lockFd);
    d.lockFd = -1;
  }
}

std::string messageText(const char* text) {
  if (std::strstr(text, "%s")) return VL::GP::formatTranslated(text, g_productName);
  return VL::GP::translateMessage(text);
}

// Moves the views of one database into another (the files, flags and
// caches stay).
void takeViews(AttributeDatabase& to, AttributeDatabase&& from) {
  to.version = from.version;
  to.deadItems = std::move(from.deadItems);
  to.deadAttributes = std::move(from.deadAttributes);
  to.items = std::move(from.items);
  to.attributes = std::move(from.attributes);
  to.propertyMap = std::move(from.propertyMap);
  to.categories = std::move(from.categories);
  to.keys = std::move(from.keys);
  to.strings = std::move(from.strings);
  to.integers = std::move(from.integers);
  to.dateTimes = std::move(from.dateTimes);
  to.stringLists = std::move(from.stringLists);
  to.listValues = std::move(from.listValues);
  to.sets = std::move(from.sets);
}

// Reads the file into `d` through a read-only connection. Ours: the version
// is set and the views are loaded (those of a newer version as far as they
// can be read, else left empty). A file of an older version, or one whose
// views do not load, is Unreadable. A missing or empty file is Empty.
FileState readFile(const fs::path& mainFile, AttributeDatabase& d) {
  std::error_code ec;
  if (!fs::exists(mainFile, ec)) return FileState::Empty;
  sqlite3* db = openFile(mainFile, false);
  if (!db) return FileState::Unreadable;
  VersionRow version;
  FileState state = inspect(db, version);
  if (state == FileState::Ours) {
    auto loaded = std::make_unique<AttributeDatabase>();
    if (version.value < kAttributeDatabaseVersion) {
      state = FileState::Unreadable;
    } else if (loadDatabase(db, *loaded)) {
      loaded->version = version;
      takeViews(d, std::move(*loaded));
    } else if (version.value > kAttributeDatabaseVersion) {
      d.version = version;
    } else {
      state = FileState::Unreadable;
    }
  }
  sqlite3_close(db);
  return state;
}

struct OpenOutcome {
  bool requestedReadOnly = false;
  bool memoryOnly = false;
  bool recreated = false;
};

std::unique_ptr<AttributeDatabase> openDatabase(const std::string& productName, const fs::path& mainFile,
                                                bool checkName, bool readOnly, OpenOutcome& outcome) {
  auto d = std::make_unique<AttributeDatabase>();
  d->readOnly = readOnly;
  outcome.requestedReadOnly = readOnly;

  bool busy = false;
  if (!readOnly && !takeLock(attributeLockFilePath(mainFile), d->lockFd, busy)) {
    d->readOnly = true;
    outcome.memoryOnly = !busy;
  }

  const FileState state = readFile(mainFile, *d);
  if (state != FileState::Ours) d->version = VersionRow{kAttributeDatabaseVersion, productName};
  if (d->version.value > kAttributeDatabaseVersion) {
    // A newer program's file stays as it is.
    d->newerVersion = true;
    d->readOnly = true;
  }

  if (!d->readOnly) {
    if (state == FileState::Unreadable) {
      if (setAside(mainFile)) {
        outcome.recreated = true;
      } else {
        d->readOnly = true;
        outcome.memoryOnly = true;
      }
    }
    sqlite3* db = d->readOnly ? nullptr : openFile(mainFile, true);
    if (db && state != FileState::Ours && !createSchema(db, productName)) {
      sqlite3_close(db);
      db = nullptr;
    }
    if (db) {
      exec(db, "PRAGMA synchronous=FULL");
      d->main = db;
    } else if (!d->readOnly) {
      // Nothing can be stored here: work in memory.
      d->readOnly = true;
      outcome.memoryOnly = true;
      outcome.recreated = false;
    }
  }

  // The stored name.
  if (d->version.name.empty()) {
    d->version.name = productName;
    d->versionChanged = true;
  }
  if (checkName) d->nameMatches = d->version.name == productName;
  if (!d->nameMatches) d->readOnly = true;

  if (d->readOnly) {
    if (d->main) {
      sqlite3_close(d->main);
      d->main = nullptr;
    }
    releaseLock(*d);
  } else {
    d->lock = writeLockRow(attributeLockFilePath(mainFile), d->lockFd);
    if (!d->lock) {
      // The lock file cannot record us: work in memory rather than write
      // without a recorded holder.
      sqlite3_close(d->main);
      d->main = nullptr;
      releaseLock(*d);
      d->readOnly = true;
      outcome.memoryOnly = true;
      outcome.recreated = false;
    }
  }
  d->rebuildIndexes();
  return d;
}

}  // namespace

// ---------------------------------------------------------------------------

void AttributeDatabase::rebuildIndexes() {
  propertyMapIndex.clear();
  stringIndex.clear();
  stringUpperIndex.clear();
  integerIndex.clear();
  dateTimeIndex.clear();
  listValueIndex.clear();
  stringListIndex.clear();
  attributeIndex.clear();
  categoryNameIndex.clear();
  keyIndex.clear();
  propertyMapIndex.reserve(propertyMap.rows.size());
  for (int32_t i = 0; i < propertyMap.size(); ++i)
    propertyMapIndex.emplace(PropertyMapKey{propertyMap[i].key, propertyMap[i].type, propertyMap[i].value}, i);
  stringIndex.reserve(strings.rows.size());
  stringUpperIndex.reserve(strings.rows.size());
  for (int32_t i = 0; i < strings.size(); ++i) {
    stringIndex.emplace(strings[i].value, i);
    stringUpperIndex.emplace(strings[i].upperCase, i);
  }
  for (int32_t i = 0; i < integers.size(); ++i) integerIndex.emplace(integers[i].value, i);
  for (int32_t i = 0; i < dateTimes.size(); ++i) dateTimeIndex.emplace(dateTimes[i].value, i);
  for (int32_t i = 0; i < listValues.size(); ++i)
    listValueIndex.emplace(pairKey(listValues[i].key, listValues[i].value), i);
  for (int32_t i = 0; i < stringLists.size(); ++i) stringListIndex.emplace(stringLists[i].values, i);
  for (int32_t i = 0; i < attributes.size(); ++i) attributeIndex.emplace(attributes[i].value, i);
  for (int32_t i = 0; i < categories.size(); ++i)
    categoryNameIndex.emplace(std::make_pair(categories[i].parent, categories[i].name), i);
  for (int32_t i = 0; i < keys.size(); ++i) keyIndex.emplace(keys[i].key, i);
}

AttributeDatabase* currentAttributeDatabase() { return g_database.get(); }

fs::path attributeLockFilePath(const fs::path& mainFile) { return fs::path(mainFile.string() + "Lock"); }

bool processExecutableName(int32_t processId, std::string& name) {
  name.clear();
  if (processId <= 0) return true;
  const std::string proc = "/proc/" + std::to_string(processId);
  char buffer[4096];
  const ssize_t n = ::readlink((proc + "/exe").c_str(), buffer, sizeof buffer - 1);
  if (n < 0) {
    // Gone (or a zombie or kernel thread without an executable): no name.
    // A process that runs but may not be inspected cannot be told apart.
    if (errno == EACCES || errno == EPERM) return false;
    return true;
  }
  std::string path(buffer, static_cast<std::size_t>(n));
  constexpr const char* kDeleted = " (deleted)";
  if (path.size() > std::strlen(kDeleted) &&
      path.compare(path.size() - std::strlen(kDeleted), std::string::npos, kDeleted) == 0)
    path.resize(path.size() - std::strlen(kDeleted));
  const std::size_t slash = path.rfind('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  return true;
}

void initAttributeDatabase(const std::string& productName, const fs::path& mainFile,
                           const fs::path& factoryDefinitionsFolder, const fs::path& userDefinitionsFolderPath,
                           bool& isNew, bool& hasWarning, bool checkName, bool readOnly) {
  g_productName = productName;
  g_mainFile = mainFile;
  g_factoryDefinitionsFolder = factoryDefinitionsFolder;
  g_userDefinitionsFolder = userDefinitionsFolderPath;
  if (!g_snapshot.opened()) {
    g_snapshot = VL::GP::snapshotFileTypeRegistry();
    registerAttributeFileTypes();
    VL::GP::releaseFileTypeSnapshot(g_snapshot);
  }
  std::error_code ec;
  const bool existed = fs::exists(mainFile, ec);
  isNew = !existed;
  const bool wasOpen = g_opened;
  openAttributeDatabase(productName, mainFile, checkName, readOnly);
  if (!wasOpen && g_message == messageText(kRecreatedMessage)) isNew = true;
  hasWarning = !g_message.empty();
}

void openAttributeDatabase(const std::string& productName, const fs::path& mainFile, bool checkName, bool readOnly) {
  if (g_opened) return;
  if (g_productName.empty()) g_productName = productName;
  OpenOutcome outcome;
  std::unique_ptr<AttributeDatabase> opened = openDatabase(productName, mainFile, checkName, readOnly, outcome);
  const AttributeDatabase& d = *opened;
  {
    // Nothing else should use the database while it opens; a thread that
    // does anyway sees it either absent or whole.
    std::lock_guard<std::recursive_mutex> lock(VL::PM::MGR::attributeDatabaseMutex());
    g_database = std::move(opened);
  }
  g_message.clear();
  if (d.readOnly) {
    if (!d.nameMatches)
      g_message = messageText(kCorruptDatabaseMessage);
    else if (d.newerVersion)
      g_message = messageText(kNewerVersionMessage);
    else if (outcome.requestedReadOnly || outcome.memoryOnly)
      g_message = messageText(kNotSavedMessage);
    else
      g_message = messageText(kSecondInstanceMessage);
  } else if (outcome.recreated) {
    g_message = messageText(kRecreatedMessage);
    VL::GP::registryWriteBool("RescanDatabase", true);
  }
  if (!g_message.empty()) VL::GP::debugLog("database", g_message);
  g_opened = true;
}

std::string attributeDatabaseMessage() { return g_message; }

namespace {

template <class Row, class Bind>
bool writeChanged(sqlite3* db, View<Row>& view, const char* sql, Bind bind) {
  if (view.changed.empty()) return true;
  Statement s(db, sql);
  if (!s.ok()) return false;
  for (int32_t row : view.changed) {
    s.bindInt(1, row);
    bind(s, view[row]);
    if (!s.run()) return false;
  }
  return true;
}

bool writeIndexList(sqlite3* db, const IndexList& list, const char* table) {
  if (!list.changed) return true;
  if (!exec(db, (std::string("DELETE FROM ") + table).c_str())) return false;
  Statement s(db, (std::string("INSERT INTO ") + table + "(row, \"Index\") VALUES(?, ?)").c_str());
  if (!s.ok()) return false;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    s.bindInt(1, static_cast<int64_t>(i));
    s.bindInt(2, list.rows[i]);
    if (!s.run()) return false;
  }
  return true;
}

bool writeChanges(sqlite3* db, AttributeDatabase& d) {
  const auto text = [](Statement& s, const TextRow& r) {
    s.bindBytes(2, r.value);
    s.bindBytes(3, r.upperCase);
    s.bindText(4, r.value);
    s.bindIds(5, r.usedBy);
  };
  bool ok = true;
  if (d.versionChanged) {
    Statement s(db, "INSERT OR REPLACE INTO Version(row, \"Value\", \"Name\", \"Debug\") VALUES(0, ?, ?, ?)");
    s.bindInt(1, d.version.value);
    s.bindBytes(2, d.version.name);
    s.bindText(3, d.version.name);
    ok = s.ok() && s.run();
  }
  ok =
      ok &&
      writeChanged(db, d.items,
                   "INSERT OR REPLACE INTO Items(row, \"Identifier\", \"Properties\", \"Attributes\") "
                   "VALUES(?, ?, ?, ?)",
                   [](Statement& s, const ItemRow& r) {
                     s.bindInt(2, r.identifier);
                     s.bindIds(3, r.properties);
                     s.bindIds(4, r.attributes);
                   }) &&
      writeChanged(db, d.attributes,
                   "INSERT OR REPLACE INTO Attributes(row, \"Value\", \"UpperCase\", \"Debug\", \"UsedBy\") "
                   "VALUES(?, ?, ?, ?, ?)",
                   text) &&
      writeChanged(db, d.propertyMap,
                   "INSERT OR REPLACE INTO PropertiesMap(row, \"Key\", \"Type\", \"Value\", \"UsedBy\") "
                   "VALUES(?, ?, ?, ?, ?)",
                   [](Statement& s, const PropertyMapRow& r) {
                     s.bindInt(2, r.key);
                     s.bindInt(3, r.type);
                     s.bindInt(4, r.value);
                     s.bindIds(5, r.usedBy);
                   }) &&
      writeChanged(db, d.categories,
                   "INSERT OR REPLACE INTO PropertyCategories(row, \"Parent\", \"Name\") VALUES(?, ?, ?)",
                   [](Statement& s, const CategoryRow& r) {
                     s.bindInt(2, r.parent);
                     s.bindBytes(3, r.name);
                   }) &&
      writeChanged(db, d.keys,
                   "INSERT OR REPLACE INTO PropertyKeys(row, \"Key\", \"Category\", \"UsedBy\") VALUES(?, ?, ?, ?)",
                   [](Statement& s, const KeyRow& r) {
                     s.bindBytes(2, r.key);
                     s.bindInt(3, r.category);
                     s.bindIds(4, r.usedBy);
                   }) &&
      writeChanged(db, d.strings,
                   "INSERT OR REPLACE INTO PropertyStrings(row, \"Value\", \"UpperCase\", \"Debug\", \"UsedBy\") "
                   "VALUES(?, ?, ?, ?, ?)",
                   text) &&
      writeChanged(db, d.integers,
                   "INSERT OR REPLACE INTO PropertyIntegers(row, \"Value\", \"UsedBy\") VALUES(?, ?, ?)",
                   [](Statement& s, const IntegerRow& r) {
                     s.bindInt(2, r.value);
                     s.bindIds(3, r.usedBy);
                   }) &&
      writeChanged(db, d.dateTimes,
                   "INSERT OR REPLACE INTO PropertyDateTimes(row, \"Value\", \"UsedBy\") VALUES(?, ?, ?)",
                   [](Statement& s, const DateTimeRow& r) {
                     std::string bytes(8, '\0');
                     const auto v = static_cast<uint64_t>(r.value);
                     for (int k = 0; k < 8; ++k) bytes[static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
                     s.bindBytes(2, bytes);
                     s.bindIds(3, r.usedBy);
                   }) &&
      writeChanged(db, d.stringLists,
                   "INSERT OR REPLACE INTO PropertyStringLists(row, \"Values\", \"UsedBy\") VALUES(?, ?, ?)",
                   [](Statement& s, const StringListRow& r) {
                     s.bindIds(2, r.values);
                     s.bindIds(3, r.usedBy);
                   }) &&
      writeChanged(db, d.listValues,
                   "INSERT OR REPLACE INTO ListValueMap(row, \"Key\", \"Value\", \"UsedBy\") VALUES(?, ?, ?, ?)",
                   [](Statement& s, const ListValueRow& r) {
                     s.bindInt(2, r.key);
                     s.bindInt(3, r.value);
                     s.bindIds(4, r.usedBy);
                   }) &&
      writeChanged(db, d.sets, "INSERT OR REPLACE INTO Sets(row, \"Title\", \"Debug\", \"Members\") VALUES(?, ?, ?, ?)",
                   [](Statement& s, const SetRow& r) {
                     s.bindBytes(2, r.title);
                     s.bindText(3, r.title);
                     s.bindIds(4, r.members);
                   }) &&
      writeIndexList(db, d.deadItems, "DeadItems") && writeIndexList(db, d.deadAttributes, "DeadAttributes");
  return ok;
}

void clearChanges(AttributeDatabase& d) {
  d.versionChanged = false;
  d.deadItems.changed = false;
  d.deadAttributes.changed = false;
  d.items.clearChanges();
  d.attributes.clearChanges();
  d.propertyMap.clearChanges();
  d.categories.clearChanges();
  d.keys.clearChanges();
  d.strings.clearChanges();
  d.integers.clearChanges();
  d.dateTimes.clearChanges();
  d.stringLists.clearChanges();
  d.listValues.clearChanges();
  d.sets.clearChanges();
}

int commit(AttributeDatabase& d) {
  if (d.readOnly || !d.main) {
    // Nothing reaches a file; the bookkeeping is dropped so that it does
    // not grow.
    clearChanges(d);
    return 0;
  }
  if (!exec(d.main, "BEGIN IMMEDIATE")) return 1;
  if (!writeChanges(d.main, d) || !exec(d.main, "COMMIT")) {
    exec(d.main, "ROLLBACK");
    VL::GP::debugLog("database", std::string("The database could not be written: ") + sqlite3_errmsg(d.main));
    return 1;
  }
  clearChanges(d);
  return 0;
}

}  // namespace

int commitAttributeDatabase() {
  std::lock_guard<std::recursive_mutex> lock(VL::PM::MGR::attributeDatabaseMutex());
  if (!g_database) return 0;
  return commit(*g_database);
}

void closeAttributeDatabase() {
  if (g_opened) {
    std::unique_ptr<AttributeDatabase> d;
    {
      std::lock_guard<std::recursive_mutex> lock(VL::PM::MGR::attributeDatabaseMutex());
      d = std::move(g_database);
    }
    if (d) {
      if (!d->readOnly) commit(*d);
      if (d->main) sqlite3_close(d->main);
      d->main = nullptr;
      if (!d->readOnly) releaseLock(*d);
    }
    g_opened = false;
  }
  VL::GP::unregisterFileTypesSinceSnapshot(g_snapshot);
  g_snapshot = VL::GP::FileTypeSnapshot{};
  g_productName.clear();
  g_mainFile.clear();
  g_factoryDefinitionsFolder.clear();
  g_userDefinitionsFolder.clear();
  g_message.clear();
  std::lock_guard<std::recursive_mutex> lock(VL::PM::MGR::attributeDatabaseMutex());
  clearProcessQueryTables();
  forgetAttributeDefinitions();
}

bool isAttributeDatabaseOpen() { return g_opened; }
bool isAttributeDatabaseReadOnly() { return g_database && g_database->readOnly; }
std::string attributeDatabaseProductName() { return g_productName; }
fs::path userDefinitionsFolder() { return g_userDefinitionsFolder; }

bool readStoredVersion(const fs::path& mainFile, StoredVersion& out) {
  std::error_code ec;
  if (!fs::exists(mainFile, ec)) return false;
  sqlite3* db = openFile(mainFile, false);
  if (!db) return false;
  Statement s(db, "SELECT \"Value\", \"Name\", \"Debug\" FROM Version WHERE row = 0");
  const bool ok =
      s.ok() && s.step() == SQLITE_ROW && s.integer(0, out.value) && s.bytes(1, out.name) && s.bytes(2, out.debug);
  sqlite3_close(db);
  return ok;
}

bool readStoredLock(const fs::path& lockFile, StoredLock& out) {
  out = StoredLock{};
  std::error_code ec;
  if (!fs::exists(lockFile, ec)) return false;
  sqlite3* db = openFile(lockFile, false);
  if (!db) return false;
  Statement s(db, "SELECT \"PID\", \"Name\", \"Debug\" FROM Lock ORDER BY row LIMIT 1");
  bool ok = s.ok();
  if (ok) {
    const int rc = s.step();
    if (rc == SQLITE_ROW)
      out.present = s.integer(0, out.pid) && s.bytes(1, out.name) && s.bytes(2, out.debug);
    else
      ok = rc == SQLITE_DONE;
  }
  sqlite3_close(db);
  return ok;
}

}  // namespace VL::DB
