#pragma once

// The process-wide settings store ("the registry") and its free functions.
//
// Settings live in two hives, one file each:
//   - the user hive, "$XDG_CONFIG_HOME/Velorine/registry.settings"
//     (XDG_CONFIG_HOME defaults to ~/.config), read and written;
//   - the machine hive, "<first XDG_CONFIG_DIRS entry>/Velorine/registry.settings"
//     (/etc/xdg by default), read only: machine-wide defaults are put there
//     by an installer or an administrator, never by the library.
// A hive holds keys by path ("Software\Velorine\Ampora 6"); a key holds named,
// typed values (string, 32-bit, 64-bit, binary, ...). Key paths and value
// names compare without regard to ASCII case, as the names callers use were
// chosen for a case-insensitive store.
//
// Every write is made under an exclusive lock on "<hive file>.lock": the file
// is read again, changed, written to a temporary file beside it, flushed and
// renamed over the old one, so that two processes writing at once lose
// neither write and a crash never leaves half a file. A hive file that does
// not parse is read as empty (callers get their defaults), reported on the
// debug channel "+GP.Registry", and renamed aside before a write replaces it.
//
// Views: every read and write names a RegistryView. Reads with User look in
// the user key only, with Machine in the machine key only, with
// UserThenMachine in the user key and then the machine key. Writes and
// deletes with User or UserThenMachine go to the user key; with Machine to
// the machine key, which refuses them.
//
// Every function here and every operation of RegistryKey holds registryMutex
// (recursive) for its whole duration.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VL::GP {

enum class RegistryView : std::uint32_t {
  User = 0,
  Machine = 1,
  UserThenMachine = 2,
};

// The one mutex that serialises all settings access of the library.
std::recursive_mutex& registryMutex();

// Points the hives at other folders (the hive file is "<folder>/Velorine/
// registry.settings"); an empty path restores that hive's default folder.
// Tests use it; it takes effect for the store and for every key opened
// afterwards.
void setRegistryHiveFolders(const std::filesystem::path& userFolder, const std::filesystem::path& machineFolder);
// The hive files in use (empty when the folder cannot be found, for example
// without a home folder).
std::filesystem::path registryUserHiveFile();
std::filesystem::path registryMachineHiveFile();

// Creates the store for the product key name ("Ampora 6") and opens its keys:
// "Software\Velorine\<product>" in the user hive (created when missing) and
// "SOFTWARE\Velorine\<product>" in the machine hive. Returns true.
bool registryInit(const std::string& productKeyName);
// Flushes and destroys the store when one exists; returns true.
bool registryShutdown();
bool registryIsInitialised();
// Writes are durable when they return; kept for callers that flush.
bool registryFlush();

// Readers: true and the value when found; false and `out` = default otherwise.
// All of them fail (default, false) before registryInit.
bool registryReadString(std::string_view name, const char* defaultValue, std::string& out,
                        RegistryView view = RegistryView::UserThenMachine);
bool registryReadStringOr(std::string_view name, const std::string& defaultValue, std::string& out,
                          RegistryView view = RegistryView::UserThenMachine);
bool registryReadInt(std::string_view name, std::int32_t defaultValue, std::int32_t& out,
                     RegistryView view = RegistryView::UserThenMachine);
bool registryReadUInt(std::string_view name, std::uint32_t defaultValue, std::uint32_t& out,
                      RegistryView view = RegistryView::UserThenMachine);
bool registryReadFloat(std::string_view name, float defaultValue, float& out,
                       RegistryView view = RegistryView::UserThenMachine);
bool registryReadBool(std::string_view name, bool defaultValue, bool& out,
                      RegistryView view = RegistryView::UserThenMachine);

// Writers: true when the value is stored (an unchanged value is not written
// again and counts as stored).
bool registryWriteString(std::string_view name, std::string_view value, RegistryView view = RegistryView::User);
bool registryWriteInt(std::string_view name, std::int32_t value, RegistryView view = RegistryView::User);
bool registryWriteUInt(std::string_view name, std::uint32_t value, RegistryView view = RegistryView::User);
// Stores the float's IEEE-754 bit pattern as a 32-bit value.
bool registryWriteFloat(std::string_view name, float value, RegistryView view = RegistryView::User);
// Stores 0 or 1 as a 32-bit value.
bool registryWriteBool(std::string_view name, bool value, RegistryView view = RegistryView::User);
// True when the value existed and was removed.
bool registryDeleteValue(std::string_view name, RegistryView view = RegistryView::User);

// Feature switches: named 32-bit values of the user key
// "Software\Velorine\<product>", read once per process.
//
// Builds the table of names by index from (index, value name) pairs and
// reads the switches; does nothing when an index is negative or the largest
// index is 1024 or more.
void loadFeatureSwitches(const std::string& productKeyName, const std::vector<std::pair<int, std::string>>& switches);
// Reads the switches once per process (later calls do nothing).
void readFeatureSwitches(const std::string& productKeyName, const std::vector<std::string>& namesByIndex);
// False before the switches were read; true when the override answers true
// for the index; otherwise the switch's bit (false outside the table).
bool featureSwitch(int index);
// Installs a function that can switch features on (null removes it).
using FeatureSwitchOverride = bool (*)(int index);
void setFeatureSwitchOverride(FeatureSwitchOverride function);

namespace DETAIL {

// Value types, numbered as the registry numbers them.
enum RegistryValueType : std::uint32_t {
  kRegNone = 0,
  kRegString = 1,        // UTF-8 text
  kRegExpandString = 2,  // UTF-8 text, stored unexpanded
  kRegBinary = 3,        // raw bytes
  kRegUInt32 = 4,        // 4 bytes, little-endian
  kRegMultiString = 7,   // UTF-8 texts separated by zero bytes
  kRegUInt64 = 11,       // 8 bytes, little-endian
};

bool isStringType(std::uint32_t type);

struct RegistryValue {
  std::uint32_t type = kRegNone;
  std::string data;  // the value's bytes exactly as stored

  bool operator==(const RegistryValue& other) const { return type == other.type && data == other.data; }
  bool operator!=(const RegistryValue& other) const { return !(*this == other); }
};

RegistryValue makeStringValue(std::string_view text);
RegistryValue makeUInt32Value(std::uint32_t value);
RegistryValue makeUInt64Value(std::uint64_t value);
RegistryValue makeBinaryValue(std::string_view bytes);

struct RegistryKeyData {
  std::string path;
  std::vector<std::pair<std::string, RegistryValue>> values;  // in the order they were added
};

// The content of one hive file.
struct RegistryHiveData {
  std::vector<RegistryKeyData> keys;

  // Key paths: separators "\" at either end are ignored, ASCII case is not
  // significant. A key exists when it or one of its sub-keys is stored; the
  // empty path (the hive's root) always exists.
  bool keyExists(std::string_view path) const;
  const RegistryKeyData* findKey(std::string_view path) const;
  RegistryKeyData& createKey(std::string_view path);  // finds or adds
  const RegistryValue* findValue(std::string_view path, std::string_view name) const;
  // True when something changed.
  bool setValue(std::string_view path, std::string_view name, const RegistryValue& value);
  bool deleteValue(std::string_view path, std::string_view name);
};

// The hive file's text form, version 1 (UTF-8, one record per line):
//   VL-SETTINGS 1
//   key "<path>"
//   <type> "<name>" <data>
//   end
// with <type> one of sz, expand_sz, multi_sz (data: a quoted text), binary
// (data: "hex:" and two hexadecimal digits per byte), dword (0x and up to 8
// hexadecimal digits), qword (0x and up to 16). In quoted texts the bytes
// '%', '"', those below 0x20 and 0x7F are written as %XX. Blank lines and
// lines starting with '#' are ignored. A file without its "end" line is
// incomplete and does not parse.
std::string formatHiveText(const RegistryHiveData& hive);
// False (with a reason in `error`, line number included) when the text does
// not parse; `out` is then empty.
bool parseHiveText(std::string_view text, RegistryHiveData& out, std::string& error);

// Largest hive file that is read; a larger one counts as corrupt.
constexpr std::uintmax_t kMaxHiveFileSize = 64u * 1024u * 1024u;

// One hive file with its lock. Callers hold registryMutex.
class SettingsHive {
 public:
  SettingsHive(std::filesystem::path file, bool writable);

  const std::filesystem::path& file() const { return file_; }
  bool writable() const { return writable_ && !file_.empty(); }

  // Reads see the file as it is now (it is read again when it changed).
  bool keyExists(std::string_view keyPath);
  std::optional<RegistryValue> value(std::string_view keyPath, std::string_view name);
  std::vector<std::pair<std::string, RegistryValue>> values(std::string_view keyPath);

  // Writes: false when the hive is read-only or the file cannot be written.
  bool createKey(std::string_view keyPath);
  bool setValue(std::string_view keyPath, std::string_view name, const RegistryValue& value);
  bool deleteValue(std::string_view keyPath, std::string_view name);

 private:
  struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeSec = 0, mtimeNsec = 0;
    // The stamp of an existing file with this status.
    static FileStamp of(const struct stat& st);
    bool operator==(const FileStamp& o) const {
      return exists == o.exists && device == o.device && inode == o.inode && size == o.size && mtimeSec == o.mtimeSec &&
             mtimeNsec == o.mtimeNsec;
    }
  };
  enum class LoadResult { Absent, Loaded, Corrupt, Unreadable };

  const RegistryHiveData& current();
  LoadResult load(RegistryHiveData& out, FileStamp& stamp);
  bool modify(const std::function<bool(RegistryHiveData&)>& change, bool& changed);
  bool setAside();
  bool replaceFile(const std::string& text);

  std::filesystem::path file_;
  bool writable_ = false;
  bool cached_ = false;
  FileStamp stamp_;
  RegistryHiveData data_;
};

// The hives in use (never null; a hive without file reads as empty).
std::shared_ptr<SettingsHive> userHive();
std::shared_ptr<SettingsHive> machineHive();

// The store's interface, one implementation over the hive files.
class IRegistryImpl {
 public:
  virtual ~IRegistryImpl() = default;
  virtual bool readFloat(std::string_view name, float defaultValue, float& out, RegistryView view) = 0;
  virtual bool readUInt(std::string_view name, std::uint32_t defaultValue, std::uint32_t& out, RegistryView view) = 0;
  virtual bool readInt(std::string_view name, std::int32_t defaultValue, std::int32_t& out, RegistryView view) = 0;
  // Leaves `out` alone when the value is absent.
  virtual bool readString(std::string_view name, std::string& out, RegistryView view) = 0;
  virtual bool writeFloat(std::string_view name, float value, RegistryView view) = 0;
  virtual bool writeUInt(std::string_view name, std::uint32_t value, RegistryView view) = 0;
  virtual bool writeInt(std::string_view name, std::int32_t value, RegistryView view) = 0;
  virtual bool writeString(std::string_view name, std::string_view value, RegistryView view) = 0;
  virtual bool deleteValue(std::string_view name, RegistryView view) = 0;
  virtual bool flush() = 0;
};

class FileRegistryImpl final : public IRegistryImpl {
 public:
  FileRegistryImpl() = default;
  ~FileRegistryImpl() override;

  void open(const std::string& productKeyName);
  void close();
  bool isOpen() const { return open_; }
  bool machineReadOnly() const { return machineReadOnly_; }

  bool readFloat(std::string_view name, float defaultValue, float& out, RegistryView view) override;
  bool readUInt(std::string_view name, std::uint32_t defaultValue, std::uint32_t& out, RegistryView view) override;
  bool readInt(std::string_view name, std::int32_t defaultValue, std::int32_t& out, RegistryView view) override;
  bool readString(std::string_view name, std::string& out, RegistryView view) override;
  bool writeFloat(std::string_view name, float value, RegistryView view) override;
  bool writeUInt(std::string_view name, std::uint32_t value, RegistryView view) override;
  bool writeInt(std::string_view name, std::int32_t value, RegistryView view) override;
  bool writeString(std::string_view name, std::string_view value, RegistryView view) override;
  bool deleteValue(std::string_view name, RegistryView view) override;
  bool flush() override;

 private:
  bool readNumber(std::string_view name, std::uint32_t& out, RegistryView view);
  // The hive and key path a write with this view goes to.
  std::pair<SettingsHive*, const std::string*> writeTarget(RegistryView view);

  bool open_ = false;
  bool machineReadOnly_ = true;
  std::shared_ptr<SettingsHive> user_;
  std::shared_ptr<SettingsHive> machine_;
  std::string userKeyPath_;
  std::string machineKeyPath_;
};

// Forgets that the feature switches were read (tests only).
void resetFeatureSwitches();

}  // namespace DETAIL

}  // namespace VL::GP
