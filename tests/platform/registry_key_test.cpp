#include "platform/registry_key.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/registry.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace VL::GP;

namespace {

constexpr std::uint32_t kReadUser = RegistryKey::Read | RegistryKey::User;                        // 0x09
constexpr std::uint32_t kWriteUser = RegistryKey::Read | RegistryKey::Write | RegistryKey::User;  // 0x0B
constexpr std::uint32_t kCreateUser = kWriteUser | RegistryKey::Create;                           // 0x0F
constexpr std::uint32_t kReadMachine = RegistryKey::Read | RegistryKey::Machine;                  // 0x11

class RegistryKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { setRegistryHiveFolders(dir.path() / "user", dir.path() / "machine"); }
  void TearDown() override { setRegistryHiveFolders({}, {}); }

  void expectClosed(const RegistryKey& key) {
    EXPECT_FALSE(key.isOpen());
    EXPECT_EQ(key.path(), "");
    EXPECT_EQ(key.flags(), 0u);
    EXPECT_EQ(key.hiveKind(), RegistryKey::NotOpen);
  }

  ampora_test::TempFolder dir{"vl-regkey"};
};

}  // namespace

TEST_F(RegistryKeyTest, OpeningMissingKeysFailsUnlessCreated) {
  RegistryKey key;
  expectClosed(key);
  EXPECT_FALSE(key.open("Software\\Velorine\\Ampora 6\\Window", kReadUser));
  expectClosed(key);
  EXPECT_FALSE(RegistryKey::keyExists("Software\\Velorine\\Ampora 6\\Window", kCreateUser));
  EXPECT_FALSE(RegistryKey::keyExists("Software\\Velorine\\Ampora 6\\Window", kReadUser));  // not created by the test

  ASSERT_TRUE(key.open("Software\\Velorine\\Ampora 6\\Window", kCreateUser));
  EXPECT_TRUE(key.isOpen());
  EXPECT_EQ(key.path(), "Software\\Velorine\\Ampora 6\\Window");
  EXPECT_EQ(key.flags(), kCreateUser);
  EXPECT_EQ(key.hiveKind(), RegistryKey::UserHive);
  key.close();
  expectClosed(key);

  // The new key and its parents exist; paths ignore ASCII case.
  EXPECT_TRUE(RegistryKey::keyExists("Software\\Velorine\\Ampora 6\\Window", kReadUser));
  EXPECT_TRUE(RegistryKey::keyExists("SOFTWARE\\velorine", kReadUser));
  EXPECT_FALSE(RegistryKey::keyExists("Software\\Velo", kReadUser));
  EXPECT_FALSE(RegistryKey::keyExists("Software\\Velorine", RegistryKey::Read));  // no hive named
}

TEST_F(RegistryKeyTest, UserAndMachineFlagsOpenTheUserHiveOnly) {
  {
    DETAIL::SettingsHive machine(registryMachineHiveFile(), true);
    ASSERT_TRUE(machine.setValue("SOFTWARE\\Velorine\\Other", "Path", DETAIL::makeStringValue("/opt/other")));
  }
  RegistryKey key;
  EXPECT_FALSE(key.open("SOFTWARE\\Velorine\\Other", RegistryKey::Read | RegistryKey::User | RegistryKey::Machine));
  ASSERT_TRUE(key.open("SOFTWARE\\Velorine\\Other", kReadMachine));
  EXPECT_EQ(key.hiveKind(), RegistryKey::MachineHive);
  std::string text;
  EXPECT_TRUE(key.readString("Path", text));
  EXPECT_EQ(text, "/opt/other");
  // The machine hive is read only: writes fail, and so does asking to write.
  EXPECT_FALSE(key.writeString("Path", "/elsewhere"));
  EXPECT_FALSE(key.open("SOFTWARE\\Velorine\\Other", kReadMachine | RegistryKey::Write));
  EXPECT_FALSE(key.open("SOFTWARE\\Velorine\\New", kReadMachine | RegistryKey::Create));
  EXPECT_FALSE(RegistryKey::keyExists("SOFTWARE\\Velorine\\New", kReadMachine));
}

TEST_F(RegistryKeyTest, ReadsAndWritesByType) {
  RegistryKey key;
  ASSERT_TRUE(key.open("Software\\Velorine\\Ampora 6", kCreateUser));
  ASSERT_TRUE(key.writeString("Name", "Ampora \xE2\x99\xAA"));
  ASSERT_TRUE(key.writeUInt("Width", 1280));
  ASSERT_TRUE(key.writeBool("Maximised", true));
  {
    DETAIL::SettingsHive hive(registryUserHiveFile(), true);
    ASSERT_TRUE(hive.setValue(key.path(), "Wide", DETAIL::makeUInt64Value(5)));
    ASSERT_TRUE(hive.setValue(key.path(), "Blob", DETAIL::makeBinaryValue("\x01\x02\x03\x04")));
    ASSERT_TRUE(hive.setValue(key.path(), "Expand", DETAIL::RegistryValue{DETAIL::kRegExpandString, "%HOME%\\x"}));
    ASSERT_TRUE(hive.setValue(key.path(), "Multi",
                              DETAIL::RegistryValue{DETAIL::kRegMultiString, std::string("one\0two\0", 8)}));
    ASSERT_TRUE(hive.setValue(key.path(), std::string(300, 'L'), DETAIL::makeUInt32Value(1)));
    ASSERT_TRUE(hive.setValue(key.path(), "After long name", DETAIL::makeUInt32Value(2)));
  }

  std::uint32_t u = 99;
  EXPECT_TRUE(key.readUInt("Width", u));
  EXPECT_EQ(u, 1280u);
  EXPECT_FALSE(key.readUInt("Wide", u));  // 64-bit values are not 32-bit ones
  EXPECT_FALSE(key.readUInt("Blob", u));  // four bytes, but not a number
  EXPECT_FALSE(key.readUInt("Name", u));
  EXPECT_FALSE(key.readUInt("Absent", u));
  EXPECT_EQ(u, 1280u);  // left alone
  bool b = false;
  EXPECT_TRUE(key.readBool("Maximised", b));
  EXPECT_TRUE(b);

  std::string text = "untouched";
  EXPECT_FALSE(key.readString("Width", text));
  EXPECT_EQ(text, "untouched");
  EXPECT_TRUE(key.readString("Name", text));
  EXPECT_EQ(text, "Ampora \xE2\x99\xAA");
  EXPECT_TRUE(key.readString("Expand", text));
  EXPECT_EQ(text, "%HOME%\\x");
  EXPECT_TRUE(key.readString("Multi", text));
  EXPECT_EQ(text, "one");

  std::vector<RegistryValueInfo> values{{"earlier entry", 2, 0}};
  EXPECT_TRUE(key.enumerateValues(values));
  std::vector<std::pair<std::string, int>> seen;
  for (const auto& v : values) {
    seen.emplace_back(v.name, v.kind);
    EXPECT_EQ(v.hiveKind, 0);
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"earlier entry", 2},  {"Name", 2},   {"Width", 1}, {"Maximised", 1},
      {"Wide", 1},           {"Expand", 2}, {"Multi", 2}, {std::string(300, 'L'), 1},
      {"After long name", 1}};
  EXPECT_EQ(seen, expected);  // the binary value is skipped; long names do not end the list
}

TEST_F(RegistryKeyTest, WritesNeedWriteAccessAndAnOpenKey) {
  RegistryKey key;
  EXPECT_FALSE(key.writeUInt("X", 1));
  std::vector<RegistryValueInfo> values;
  EXPECT_FALSE(key.enumerateValues(values));

  ASSERT_TRUE(key.open("Software\\Velorine\\Ampora 6", kCreateUser));
  key.close();
  ASSERT_TRUE(key.open("Software\\Velorine\\Ampora 6", kReadUser));
  EXPECT_FALSE(key.writeUInt("X", 1));
  EXPECT_FALSE(key.enumerateValues(values));  // still empty
  ASSERT_TRUE(key.open("Software\\Velorine\\Ampora 6", kWriteUser));
  EXPECT_TRUE(key.writeUInt("X", 1));

  // A key object sees what another one wrote.
  RegistryKey reader;
  ASSERT_TRUE(reader.open("Software\\Velorine\\Ampora 6", kReadUser));
  std::uint32_t u = 0;
  EXPECT_TRUE(reader.readUInt("x", u));
  EXPECT_EQ(u, 1u);
  EXPECT_TRUE(key.writeUInt("X", 2));
  EXPECT_TRUE(reader.readUInt("X", u));
  EXPECT_EQ(u, 2u);
}
