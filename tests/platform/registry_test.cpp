#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/debug_log.h"
#include "platform/registry_key.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace VL::GP;
using DETAIL::RegistryValue;

namespace {

const char* const kProduct = "Ampora 6";
const char* const kUserKey = "Software\\Velorine\\Ampora 6";
const char* const kMachineKey = "SOFTWARE\\Velorine\\Ampora 6";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setRegistryHiveFolders(dir.path() / "user", dir.path() / "machine");
    DETAIL::resetFeatureSwitches();
  }
  void TearDown() override {
    registryShutdown();
    DETAIL::resetFeatureSwitches();
    setFeatureSwitchOverride(nullptr);
    setRegistryHiveFolders({}, {});
    setDebugOutputFunction(nullptr);
  }
  // Machine-wide values are an administrator's; tests put them there with a
  // writable hive object of their own.
  void putMachine(const std::string& name, const RegistryValue& value) {
    DETAIL::SettingsHive hive(registryMachineHiveFile(), true);
    ASSERT_TRUE(hive.setValue(kMachineKey, name, value));
  }
  void putUser(const std::string& name, const RegistryValue& value) {
    DETAIL::SettingsHive hive(registryUserHiveFile(), true);
    ASSERT_TRUE(hive.setValue(kUserKey, name, value));
  }
  std::optional<RegistryValue> userValue(const std::string& name) {
    DETAIL::SettingsHive hive(registryUserHiveFile(), false);
    return hive.value(kUserKey, name);
  }

  ampora_test::TempFolder dir{"vl-registry"};
};

}  // namespace

TEST_F(RegistryTest, HiveFilesFollowTheRedirectedFoldersAndTheXdgVariables) {
  EXPECT_EQ(registryUserHiveFile(), dir.path() / "user" / "Velorine" / "registry.settings");
  EXPECT_EQ(registryMachineHiveFile(), dir.path() / "machine" / "Velorine" / "registry.settings");

  setRegistryHiveFolders({}, {});
  ampora_test::ScopedEnvironment environment;
  environment.set("XDG_CONFIG_HOME", (dir.path() / "cfg").string());
  environment.set("XDG_CONFIG_DIRS", "relative:" + (dir.path() / "etc").string() + ":/etc/xdg");
  EXPECT_EQ(registryUserHiveFile(), dir.path() / "cfg" / "Velorine" / "registry.settings");
  EXPECT_EQ(registryMachineHiveFile(), dir.path() / "etc" / "Velorine" / "registry.settings");
  environment.unset("XDG_CONFIG_DIRS");
  EXPECT_EQ(registryMachineHiveFile(), fs::path("/etc/xdg/Velorine/registry.settings"));
}

TEST_F(RegistryTest, EveryValueTypeRoundTripsByteExactlyThroughTheFile) {
  const std::string allBytes = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
  }();
  const std::vector<std::pair<std::string, RegistryValue>> values = {
      {"Empty text", DETAIL::makeStringValue("")},
      {"Text", DETAIL::makeStringValue("C:\\Users\\me \"quoted\" 100% \xC3\xA9\xE2\x82\xAC\n\ttab")},
      {"Expand", RegistryValue{DETAIL::kRegExpandString, "%APPDATA%\\x"}},
      {"Multi", RegistryValue{DETAIL::kRegMultiString, std::string("first\0second\0", 13)}},
      {"Zero", DETAIL::makeUInt32Value(0)},
      {"Max32", DETAIL::makeUInt32Value(0xFFFFFFFFu)},
      {"Float", DETAIL::makeUInt32Value(0x3F000000u)},
      {"Max64", DETAIL::makeUInt64Value(0xFFFFFFFFFFFFFFFFull)},
      {"Some64", DETAIL::makeUInt64Value(0x0102030405060708ull)},
      {"No bytes", DETAIL::makeBinaryValue("")},
      {"All bytes", DETAIL::makeBinaryValue(allBytes)},
      {std::string("name with \" % = \x01 and \xC3\xA9"), DETAIL::makeStringValue("x")},
  };
  {
    DETAIL::SettingsHive writer(registryUserHiveFile(), true);
    for (const auto& [name, value] : values) ASSERT_TRUE(writer.setValue("Software\\Test", name, value)) << name;
  }
  DETAIL::SettingsHive reader(registryUserHiveFile(), false);
  const auto stored = reader.values("Software\\Test");
  ASSERT_EQ(stored.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(stored[i].first, values[i].first);
    EXPECT_EQ(stored[i].second.type, values[i].second.type) << values[i].first;
    EXPECT_EQ(stored[i].second.data, values[i].second.data) << values[i].first;
  }
  // The file is text an administrator can read.
  const std::string text = readFile(registryUserHiveFile());
  EXPECT_EQ(text.rfind("VL-SETTINGS 1\n", 0), 0u);
  EXPECT_NE(text.find("dword \"Float\" 0x3F000000\n"), std::string::npos);
  EXPECT_NE(text.find("qword \"Some64\" 0x0102030405060708\n"), std::string::npos);
  EXPECT_NE(text.find("key \"Software\\Test\"\n"), std::string::npos);
}

TEST(RegistryText, MalformedFilesDoNotParse) {
  const std::string good = "VL-SETTINGS 1\nkey \"K\"\ndword \"A\" 0x1\nend\n";
  DETAIL::RegistryHiveData data;
  std::string error;
  ASSERT_TRUE(DETAIL::parseHiveText(good, data, error)) << error;
  ASSERT_NE(data.findValue("k", "a"), nullptr);

  const std::vector<std::string> bad = {
      "",
      "garbage\n",
      "VL-SETTINGS 2\nend\n",                                      // a version we do not know
      "VL-SETTINGS 1\nkey \"K\"\ndword \"A\" 0x1\n",               // no end line
      good.substr(0, good.size() - 6),                             // cut inside a record
      "VL-SETTINGS 1\ndword \"A\" 0x1\nend\n",                     // value before any key
      "VL-SETTINGS 1\nkey \"K\nend\n",                             // unterminated quote
      "VL-SETTINGS 1\nkey \"K%4\"\nend\n",                         // bad escape
      "VL-SETTINGS 1\nkey \"K\"\ndword \"A\" 0x123456789\nend\n",  // 9 digits
      "VL-SETTINGS 1\nkey \"K\"\nqword \"A\" 12\nend\n",           // no 0x
      "VL-SETTINGS 1\nkey \"K\"\nbinary \"A\" hex:abc\nend\n",     // odd digits
      "VL-SETTINGS 1\nkey \"K\"\nbinary \"A\" hex:zz\nend\n",
      "VL-SETTINGS 1\nkey \"K\"\nreal \"A\" 1.5\nend\n",  // unknown record
      "VL-SETTINGS 1\nkey \"K\"\nsz \"A\" \"x\" extra\nend\n",
      "VL-SETTINGS 1\nkey \"K\"\nsz \"A\"\nend\n",         // no data
      "VL-SETTINGS 1\nend\nkey \"K\"\n",                   // text after the end
      std::string("VL-SETTINGS 1\nkey \"K\x01\"\nend\n"),  // raw control byte
  };
  for (const std::string& text : bad) {
    EXPECT_FALSE(DETAIL::parseHiveText(text, data, error)) << text;
    EXPECT_TRUE(data.keys.empty());
    EXPECT_NE(error.find("line "), std::string::npos) << error;
  }
}

TEST(RegistryText, RepeatedNamesMergeAndLargeFilesParseInLinearTime) {
  // Keys named again (in another case, with separators at the ends) are one
  // key; a value named again replaces the earlier one and moves to the end.
  DETAIL::RegistryHiveData data;
  std::string error;
  ASSERT_TRUE(
      DETAIL::parseHiveText("VL-SETTINGS 1\nkey \"A\\B\"\ndword \"x\" 0x1\nsz \"y\" \"t\"\n"
                            "key \"b\"\nkey \"\\a\\b\\\"\ndword \"X\" 0x2\nend\n",
                            data, error))
      << error;
  ASSERT_EQ(data.keys.size(), 2u);
  EXPECT_EQ(data.keys[0].path, "A\\B");
  ASSERT_EQ(data.keys[0].values.size(), 2u);
  EXPECT_EQ(data.keys[0].values[0].first, "y");
  EXPECT_EQ(data.keys[0].values[1].first, "X");
  EXPECT_EQ(data.keys[0].values[1].second, DETAIL::makeUInt32Value(2));

  // A damaged or hostile file of many keys and many values of one key (the
  // file may be up to 64 MiB) used to take time quadratic in their number.
  constexpr int kCount = 100000;
  std::string text = "VL-SETTINGS 1\n";
  for (int i = 0; i < kCount; ++i) text += "key \"k" + std::to_string(i) + "\"\n";
  text += "key \"values\"\n";
  for (int i = 0; i < kCount; ++i)
    text += "dword \"v" + std::to_string(i % (kCount / 2)) + "\" 0x" + std::to_string(i) + "\n";
  text += "end\n";
  ASSERT_TRUE(DETAIL::parseHiveText(text, data, error)) << error;
  ASSERT_EQ(data.keys.size(), static_cast<std::size_t>(kCount + 1));
  const auto& values = data.keys.back().values;
  ASSERT_EQ(values.size(), static_cast<std::size_t>(kCount / 2));
  EXPECT_EQ(values.front().first, "v0");
  EXPECT_EQ(values.front().second, DETAIL::makeUInt32Value(0x50000));
}

TEST_F(RegistryTest, ViewsChooseTheHives) {
  putMachine("OnlyMachine", DETAIL::makeUInt32Value(7));
  putMachine("Both", DETAIL::makeUInt32Value(1));
  putMachine("MachineText", DETAIL::makeStringValue("from machine"));
  putUser("Both", DETAIL::makeUInt32Value(2));
  ASSERT_TRUE(registryInit(kProduct));

  std::int32_t n = 0;
  EXPECT_TRUE(registryReadInt("OnlyMachine", -1, n, RegistryView::UserThenMachine));
  EXPECT_EQ(n, 7);
  EXPECT_FALSE(registryReadInt("OnlyMachine", -1, n, RegistryView::User));
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(registryReadInt("OnlyMachine", -1, n, RegistryView::Machine));
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(registryReadInt("Both", -1, n, RegistryView::UserThenMachine));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(registryReadInt("Both", -1, n, RegistryView::Machine));
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(registryReadInt("Both", -1, n, static_cast<RegistryView>(5)));
  EXPECT_EQ(n, -1);

  std::string text;
  EXPECT_TRUE(registryReadString("MachineText", "default", text));
  EXPECT_EQ(text, "from machine");
  EXPECT_FALSE(registryReadString("MachineText", "default", text, RegistryView::User));
  EXPECT_EQ(text, "default");

  // Writes with the user view go to the user hive; the machine hive refuses.
  const std::string machineBefore = readFile(registryMachineHiveFile());
  EXPECT_TRUE(registryWriteInt("Written", 42));
  EXPECT_TRUE(registryWriteInt("Written2", 43, RegistryView::UserThenMachine));
  EXPECT_FALSE(registryWriteInt("Refused", 44, RegistryView::Machine));
  EXPECT_FALSE(registryWriteString("Refused", "x", RegistryView::Machine));
  EXPECT_FALSE(registryDeleteValue("OnlyMachine", RegistryView::Machine));
  EXPECT_EQ(readFile(registryMachineHiveFile()), machineBefore);
  ASSERT_TRUE(userValue("Written").has_value());
  EXPECT_EQ(*userValue("Written"), DETAIL::makeUInt32Value(42));
  EXPECT_EQ(*userValue("Written2"), DETAIL::makeUInt32Value(43));
  EXPECT_FALSE(RegistryKey().open(kMachineKey, RegistryKey::Machine | RegistryKey::Write));
}

TEST_F(RegistryTest, TypedReadsAndWrites) {
  ASSERT_TRUE(registryInit(kProduct));
  // A float is kept as its bit pattern.
  ASSERT_TRUE(registryWriteFloat("StompdeckCalRange", 0.5f));
  EXPECT_EQ(*userValue("StompdeckCalRange"), DETAIL::makeUInt32Value(0x3F000000u));
  float f = 0;
  EXPECT_TRUE(registryReadFloat("StompdeckCalRange", 0.92f, f));
  EXPECT_EQ(f, 0.5f);
  EXPECT_FALSE(registryReadFloat("StompdeckCalOffset", 0.032f, f));
  EXPECT_EQ(f, 0.032f);

  ASSERT_TRUE(registryWriteBool("ShowTooltips", true));
  EXPECT_EQ(*userValue("ShowTooltips"), DETAIL::makeUInt32Value(1));
  putUser("Five", DETAIL::makeUInt32Value(5));
  bool b = false;
  EXPECT_TRUE(registryReadBool("Five", false, b));
  EXPECT_TRUE(b);
  EXPECT_FALSE(registryReadBool("Absent", true, b));
  EXPECT_TRUE(b);

  ASSERT_TRUE(registryWriteUInt("LoopStationSampleRate", 48000));
  std::uint32_t u = 0;
  EXPECT_TRUE(registryReadUInt("LoopStationSampleRate", 44100, u));
  EXPECT_EQ(u, 48000u);
  ASSERT_TRUE(registryWriteInt("Negative", -3));
  std::int32_t i = 0;
  EXPECT_TRUE(registryReadInt("Negative", 0, i));
  EXPECT_EQ(i, -3);

  // Value names ignore case, as callers spell them differently.
  EXPECT_TRUE(registryReadUInt("loopstationsamplerate", 0, u));

  ASSERT_TRUE(registryWriteString("LastFileImportPath", "/home/me/Music/\xC3\xA9t\xC3\xA9"));
  std::string s;
  EXPECT_TRUE(registryReadString("LastFileImportPath", nullptr, s));
  EXPECT_EQ(s, "/home/me/Music/\xC3\xA9t\xC3\xA9");
  EXPECT_FALSE(registryReadString("Absent", nullptr, s));
  EXPECT_EQ(s, "");

  // readStringOr with the output as its own default leaves it unchanged.
  std::string same = "keep me";
  EXPECT_FALSE(registryReadStringOr("Absent", same, same));
  EXPECT_EQ(same, "keep me");
  std::string other;
  EXPECT_FALSE(registryReadStringOr("Absent", same, other));
  EXPECT_EQ(other, "keep me");

  EXPECT_TRUE(registryDeleteValue("Negative"));
  EXPECT_FALSE(registryDeleteValue("Negative"));  // already gone
  EXPECT_FALSE(registryReadInt("Negative", 9, i));
  EXPECT_EQ(i, 9);
}

TEST_F(RegistryTest, ValuesOfAnotherTypeReadAsAbsent) {
  putUser("TextUnderNumberName", DETAIL::makeStringValue("abc"));
  putUser("ShortText", DETAIL::makeStringValue("a"));
  putUser("Wide", DETAIL::makeUInt64Value(1));
  putUser("TwoBytes", DETAIL::makeBinaryValue(std::string("\x34\x12", 2)));
  putUser("NumberUnderTextName", DETAIL::makeUInt32Value(3));
  putMachine("TextUnderNumberName", DETAIL::makeUInt32Value(99));
  ASSERT_TRUE(registryInit(kProduct));

  std::uint32_t u = 0;
  // Text never reads as a number; with view 2 the machine's number serves.
  EXPECT_FALSE(registryReadUInt("TextUnderNumberName", 5, u, RegistryView::User));
  EXPECT_EQ(u, 5u);
  EXPECT_TRUE(registryReadUInt("TextUnderNumberName", 5, u));
  EXPECT_EQ(u, 99u);
  EXPECT_FALSE(registryReadUInt("ShortText", 5, u));
  EXPECT_FALSE(registryReadUInt("Wide", 5, u));  // more than four bytes
  EXPECT_EQ(u, 5u);
  EXPECT_TRUE(registryReadUInt("TwoBytes", 5, u));
  EXPECT_EQ(u, 0x1234u);

  std::string s;
  EXPECT_FALSE(registryReadString("NumberUnderTextName", "d", s));
  EXPECT_EQ(s, "d");
}

TEST_F(RegistryTest, FailsCleanlyBeforeInitAndAfterShutdown) {
  EXPECT_FALSE(registryIsInitialised());
  std::int32_t n = 0;
  EXPECT_FALSE(registryReadInt("X", 4, n));
  EXPECT_EQ(n, 4);
  EXPECT_FALSE(registryWriteInt("X", 1));
  EXPECT_FALSE(registryFlush());
  EXPECT_TRUE(registryShutdown());

  ASSERT_TRUE(registryInit(kProduct));
  EXPECT_TRUE(registryIsInitialised());
  EXPECT_TRUE(registryFlush());
  // The user key exists from the start.
  EXPECT_TRUE(RegistryKey::keyExists(kUserKey, RegistryKey::Read | RegistryKey::User));
  EXPECT_TRUE(registryShutdown());
  EXPECT_FALSE(registryIsInitialised());
  EXPECT_FALSE(registryWriteInt("X", 1));
}

TEST_F(RegistryTest, DamagedOrTruncatedFileGivesDefaultsAndIsKeptAside) {
  std::vector<std::string> lines;
  setDebugOutputFunction([&](const std::string& text) { lines.push_back(text); });

  ASSERT_TRUE(registryInit(kProduct));
  ASSERT_TRUE(registryWriteInt("Kept", 1));
  ASSERT_TRUE(registryWriteString("Text", "hello"));
  const std::string complete = readFile(registryUserHiveFile());

  for (const std::string& damaged : {complete.substr(0, complete.size() - 4), std::string("\x00\xFF garbage", 10)}) {
    SCOPED_TRACE(damaged);
    lines.clear();
    writeFile(registryUserHiveFile(), damaged);
    std::int32_t n = 0;
    EXPECT_FALSE(registryReadInt("Kept", 77, n));
    EXPECT_EQ(n, 77);
    std::string s;
    EXPECT_FALSE(registryReadString("Text", "none", s));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("damaged"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find(registryUserHiveFile().string()), std::string::npos);
    // Reported once, not on every read.
    const std::size_t reported = lines.size();
    EXPECT_FALSE(registryReadInt("Kept", 77, n));
    EXPECT_EQ(lines.size(), reported);

    // The next write starts afresh and keeps the damaged file beside it.
    ASSERT_TRUE(registryWriteInt("New", 5));
    EXPECT_TRUE(registryReadInt("New", 0, n));
    EXPECT_EQ(n, 5);
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(registryUserHiveFile().parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.find("registry.settings.damaged-") == 0 && readFile(entry.path()) == damaged) keptAside = true;
    }
    EXPECT_TRUE(keptAside);
    for (const auto& entry : fs::directory_iterator(registryUserHiveFile().parent_path())) {
      if (entry.path().filename().string().find(".damaged-") != std::string::npos) fs::remove(entry.path());
    }
  }
}

TEST_F(RegistryTest, AnUnreadableHiveFolderFailsWritesWithoutCrashing) {
  // A hive whose folder is a file: nothing can be written there.
  writeFile(dir.path() / "blocked", "x");
  setRegistryHiveFolders(dir.path() / "blocked", dir.path() / "machine");
  ASSERT_TRUE(registryInit(kProduct));
  EXPECT_FALSE(registryWriteInt("X", 1));
  std::int32_t n = 0;
  EXPECT_FALSE(registryReadInt("X", 3, n));
  EXPECT_EQ(n, 3);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoWrite) {
  ASSERT_TRUE(registryInit(kProduct));
  constexpr int kWrites = 120;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      close(go[1]);
      char byte;
      if (read(go[0], &byte, 1) != 1) _exit(2);
      bool ok = true;
      for (int i = 0; i < kWrites; ++i) {
        ok = registryWriteUInt("child" + std::to_string(c) + "-" + std::to_string(i),
                               static_cast<std::uint32_t>(c * 100000 + i)) &&
             ok;
      }
      _exit(ok ? 0 : 1);
    }
  }
  close(go[0]);
  ASSERT_EQ(write(go[1], "gg", 2), 2);  // both start together
  close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  int present = 0;
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kWrites; ++i) {
      std::uint32_t u = 0;
      if (registryReadUInt("child" + std::to_string(c) + "-" + std::to_string(i), 0xFFFFFFFFu, u, RegistryView::User) &&
          u == static_cast<std::uint32_t>(c * 100000 + i)) {
        ++present;
      }
    }
  }
  EXPECT_EQ(present, 2 * kWrites);
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(registryUserHiveFile().parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST_F(RegistryTest, FeatureSwitchesAreReadOnceFromTheUserKey) {
  putUser("Feature Zero Switch Value Name Of Forty!", DETAIL::makeUInt32Value(1));
  putUser("feature one", DETAIL::makeUInt32Value(1));  // differs in case from the name asked for
  putUser("Feature Two", DETAIL::makeUInt64Value(1));  // not a 32-bit value
  putUser("Feature Three", DETAIL::makeUInt32Value(0));
  putMachine("Feature Four", DETAIL::makeUInt32Value(1));  // machine values do not count

  EXPECT_FALSE(featureSwitch(0));  // not read yet
  loadFeatureSwitches(kProduct, {{0, "Feature Zero Switch Value Name Of Forty!"},
                                 {1, "Feature One"},
                                 {2, "Feature Two"},
                                 {3, "Feature Three"},
                                 {4, "Feature Four"}});
  EXPECT_TRUE(featureSwitch(0));
  EXPECT_FALSE(featureSwitch(1));
  EXPECT_FALSE(featureSwitch(2));
  EXPECT_FALSE(featureSwitch(3));
  EXPECT_FALSE(featureSwitch(4));
  EXPECT_FALSE(featureSwitch(5));
  EXPECT_FALSE(featureSwitch(-1));

  // Once per process: a later change is not seen.
  putUser("Feature Three", DETAIL::makeUInt32Value(1));
  loadFeatureSwitches(kProduct, {{3, "Feature Three"}});
  EXPECT_FALSE(featureSwitch(3));

  setFeatureSwitchOverride([](int index) { return index == 3; });
  EXPECT_TRUE(featureSwitch(3));
  EXPECT_FALSE(featureSwitch(1));
}

TEST_F(RegistryTest, FeatureSwitchTablesOutOfRangeLoadNothing) {
  putUser("A", DETAIL::makeUInt32Value(1));
  loadFeatureSwitches(kProduct, {{0, "A"}, {1024, "B"}});
  EXPECT_FALSE(featureSwitch(0));
  loadFeatureSwitches(kProduct, {{0, "A"}, {-1, "B"}});
  EXPECT_FALSE(featureSwitch(0));
  // Neither call counted as the one read.
  loadFeatureSwitches(kProduct, {{0, "A"}, {1, "Missing"}});
  EXPECT_TRUE(featureSwitch(0));
  EXPECT_FALSE(featureSwitch(1));
  EXPECT_FALSE(featureSwitch(2));
}
