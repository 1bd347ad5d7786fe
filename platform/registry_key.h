#pragma once

// One settings key opened by path in the user or the machine hive of the
// settings store (see registry.h): enumerate its values, read and write texts
// and 32-bit numbers, close. Callers build the path themselves, most as
// "Software\Velorine\" and a sub-key name. Every operation holds
// registryMutex. A key object is used by one thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VL::GP {

namespace DETAIL {
class SettingsHive;
}

struct RegistryValueInfo {
  std::string name;
  std::int32_t kind = 0;      // 1 number (32- or 64-bit), 2 text
  std::int32_t hiveKind = 3;  // the key's hive kind
};

class RegistryKey {
 public:
  // Open flags, combined by bitwise or. The system uses 0x09 (read a user
  // key), 0x0B (read and write), 0x0F (read, write, create) and 0x11 (read a
  // machine key).
  enum Flags : std::uint32_t {
    Read = 0x01,
    Write = 0x02,    // read and write
    Create = 0x04,   // full access; create the key when it does not exist
    User = 0x08,     // the user hive
    Machine = 0x10,  // the machine hive (only when User is not set)
  };
  // Hive kinds.
  enum HiveKind : std::int32_t { UserHive = 0, MachineHive = 1, NotOpen = 3 };

  RegistryKey();
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // True when the key is open; closes a key that was open before. With User
  // only the user hive is tried. Write access to the machine hive is refused,
  // so opening a machine key with Write or Create fails.
  bool open(const std::string& path, std::uint32_t flags);
  // True when a key opened with these flags, less Create, would open; never
  // creates the key.
  static bool keyExists(const std::string& path, std::uint32_t flags);
  bool isOpen() const;
  // Closes the key and resets every field (also done by the destructor).
  void close();

  // Appends the key's number and text values (other types are skipped);
  // true when the list is not empty afterwards.
  bool enumerateValues(std::vector<RegistryValueInfo>& values) const;

  // True and the value when it is a 32-bit number of exactly four bytes;
  // `out` is left alone otherwise.
  bool readUInt(std::string_view name, std::uint32_t& out) const;
  bool readBool(std::string_view name, bool& out) const;
  // True and the text when the value is a text (of a multi-text, the first).
  bool readString(std::string_view name, std::string& out) const;

  // Writes need a key opened with Write or Create; true on success.
  bool writeString(std::string_view name, std::string_view value);
  bool writeUInt(std::string_view name, std::uint32_t value);
  bool writeBool(std::string_view name, bool value);

  const std::string& path() const { return path_; }
  std::uint32_t flags() const { return flags_; }
  std::int32_t hiveKind() const { return hiveKind_; }

 private:
  bool canWrite() const;

  std::string path_;
  std::shared_ptr<DETAIL::SettingsHive> hive_;
  bool open_ = false;
  std::uint32_t flags_ = 0;
  std::int32_t hiveKind_ = NotOpen;
};

}  // namespace VL::GP
