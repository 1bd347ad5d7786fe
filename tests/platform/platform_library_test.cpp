#include "platform/platform_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device_notifications.h"
#include "platform/file_types.h"
#include "platform/registry.h"
#include "platform/volumes.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace VL::GP;
using ampora_test::TempFolder;

constexpr std::uint32_t kProductCode = 0x566C2441;  // 'Vl$A'

// A device source that starts (or refuses to) without any thread.
class FakeDeviceSource : public DeviceEventSource {
 public:
  explicit FakeDeviceSource(bool starts) : starts_(starts) {}
  bool start(Sink) override { return starts_; }
  void stop() override {}

 private:
  bool starts_;
};

// Records the steps of start and stop, with the settings store in a
// folder of its own and a device source that needs no system.
class PlatformLibrary : public testing::Test {
 protected:
  void SetUp() override {
    setRegistryHiveFolders(temp.path() / "user", temp.path() / "machine");
    setPlatformDeviceEventSourceFactory([this] { return std::make_unique<FakeDeviceSource>(deviceStarts); });
    setPlatformStepObserver([this](const char* step) { steps.emplace_back(step); });
  }
  void TearDown() override {
    deinitGP();
    setPlatformStepObserver(nullptr);
    setPlatformDeviceEventSourceFactory(nullptr);
    setRegistryHiveFolders({}, {});
  }
  TempFolder temp{"platform"};
  bool deviceStarts = true;
  std::vector<std::string> steps;
};

const std::vector<std::string> kStartSteps = {"survey", "file-types", "device-notifications", "volumes"};
const std::vector<std::string> kStopSteps = {"settings-store", "file-types", "volumes", "device-notifications"};

// Runs first in the program, before anything started the library.
TEST(PlatformIdentity, BeforeTheStart) {
  EXPECT_EQ(applicationName(), "Velorine");
  EXPECT_EQ(applicationCode(), 0x3F3F3F3Fu);
  EXPECT_EQ(applicationCodeText(), "????");
  EXPECT_FALSE(isGPStarted());
}

TEST_F(PlatformLibrary, StartsAndStopsInOrderAndStartsAgain) {
  for (int round = 0; round < 2; ++round) {
    steps.clear();
    ASSERT_TRUE(initGP(kProductCode, "Ampora 6")) << round;
    EXPECT_EQ(steps, kStartSteps);
    EXPECT_TRUE(isGPStarted());
    EXPECT_EQ(applicationName(), "Ampora 6");
    EXPECT_EQ(applicationCode(), kProductCode);
    EXPECT_EQ(applicationCodeText(), "Vl$A");
    EXPECT_TRUE(isFileTypeRegistryInitialised());
    EXPECT_EQ(fileTypeCount(), 16u);
    EXPECT_NE(registeredFileGroup(kFileGroupAudioFiles), nullptr);
    EXPECT_TRUE(deviceNotificationsRunning());
    EXPECT_TRUE(volumeInfoInitialised());

    // The application module opens the settings store after the start; the
    // stop shuts it down.
    ASSERT_TRUE(registryInit("Ampora 6"));

    steps.clear();
    deinitGP();
    EXPECT_EQ(steps, kStopSteps);
    EXPECT_FALSE(isGPStarted());
    EXPECT_FALSE(registryIsInitialised());
    EXPECT_FALSE(isFileTypeRegistryInitialised());
    EXPECT_EQ(fileTypeCount(), 0u);
    EXPECT_EQ(registeredFileType(kFileTypeWav), nullptr);
    EXPECT_FALSE(deviceNotificationsRunning());
    EXPECT_FALSE(volumeInfoInitialised());
  }
  // A stop without a start is harmless.
  deinitGP();
  EXPECT_FALSE(isGPStarted());
}

TEST_F(PlatformLibrary, StartCycleWithTheSystemsDeviceSource) {
  setPlatformDeviceEventSourceFactory(nullptr);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(initGP(kProductCode, "Ampora 6"));
    EXPECT_TRUE(deviceNotificationsRunning());
    deinitGP();
    EXPECT_FALSE(deviceNotificationsRunning());
  }
}

TEST_F(PlatformLibrary, FailedDeviceStartTakesEverythingDown) {
  deviceStarts = false;
  EXPECT_FALSE(initGP(kProductCode, "Ampora 6"));
  std::vector<std::string> expected = {"survey", "file-types", "device-notifications"};
  expected.insert(expected.end(), kStopSteps.begin(), kStopSteps.end());
  EXPECT_EQ(steps, expected);
  EXPECT_FALSE(isGPStarted());
  EXPECT_FALSE(isFileTypeRegistryInitialised());
  EXPECT_FALSE(deviceNotificationsRunning());
  EXPECT_FALSE(volumeInfoInitialised());

  // The next start works.
  deviceStarts = true;
  EXPECT_TRUE(initGP(kProductCode, "Ampora 6"));
}

TEST_F(PlatformLibrary, NameIsKeptToItsFirst255Characters) {
  const std::string longName(300, 'n');
  ASSERT_TRUE(initGP(kProductCode, longName.c_str()));
  EXPECT_EQ(applicationName(), std::string(255, 'n'));
  deinitGP();
  // Characters, not bytes: a multi-byte character is never cut in two.
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\xC3\xA9";
  ASSERT_TRUE(initGP(kProductCode, wide.c_str()));
  EXPECT_EQ(applicationName(), wide.substr(0, 510));
  deinitGP();
  // Without a name the previous one stays.
  ASSERT_TRUE(initGP(0x01626364, nullptr));
  EXPECT_EQ(applicationName(), wide.substr(0, 510));
  EXPECT_EQ(applicationCodeText(), "?bcd");
}

TEST_F(PlatformLibrary, SecondStartIsAFailedInternalCheck) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(initGP(kProductCode, "Ampora 6"));
  EXPECT_EXIT(initGP(kProductCode, "Ampora 6"), testing::ExitedWithCode(1), "Ampora 6: Error init_gp:55");
}

TEST(PlatformLanguage, ChosenFromTheUsersLanguage) {
  struct Case {
    const char* locale;
    const char* code;
  };
  for (const Case c :
       {Case{"de_DE.UTF-8", "DEU"}, Case{"es_ES.UTF-8", "SPA"}, Case{"fr_CA", "FRA"}, Case{"it_IT@euro", "ITA"},
        Case{"ja_JP.eucJP", "JPN"}, Case{"nl_NL.UTF-8", "ENG"}, Case{"C", "ENG"}, Case{"", "ENG"}})
    EXPECT_EQ(languageCodeForLocaleName(c.locale), c.code) << c.locale;

  ampora_test::ScopedEnvironment environment;
  environment.unset("LC_ALL");
  environment.unset("LC_MESSAGES");
  environment.set("LANG", "es_ES.UTF-8");
  setLanguage("");
  EXPECT_EQ(languageCode(), "SPA");
  environment.set("LC_MESSAGES", "nl_NL.UTF-8");  // LC_MESSAGES comes before LANG
  setLanguage(nullptr);
  EXPECT_EQ(languageCode(), "ENG");
  setLanguage("DEU");
  EXPECT_EQ(languageCode(), "DEU");
  setLanguage("a-language-code-that-is-too-long");
  EXPECT_EQ(languageCode(), "a-language-code");
}

}  // namespace
