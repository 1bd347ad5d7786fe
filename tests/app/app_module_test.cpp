#include "app/app_module.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/event_target.h"
#include "app/qt_runtime.h"
#include "null_application.h"
#include "platform/device_notifications.h"
#include "platform/platform_library.h"
#include "platform/registry.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

using namespace VL::UIA;

// An application that records the module's calls, in order.
class RecordingApp : public ampora_test::NullApplication {
 public:
  RecordingApp(std::vector<std::string>& log, bool initialiseResult, bool* destroyed = nullptr)
      : log_(log), result_(initialiseResult), destroyed_(destroyed) {}
  ~RecordingApp() override {
    log_.push_back("delete");
    if (destroyed_) *destroyed_ = true;
  }
  void setHostContext(void* context) override { log_.push_back(context ? "context" : "no context"); }
  bool initialise() override {
    log_.push_back("initialise");
    return result_;
  }
  void deinitialise(bool) override { log_.push_back("deinitialise"); }

 private:
  std::vector<std::string>& log_;
  bool result_;
  bool* destroyed_;
};

class TestModule : public AppModule {
 public:
  std::vector<std::string> log;
  bool storedLocale = false;
  std::string storedName;
  bool initialiseResult = true;

  bool createApplication() override {
    log.push_back("create");
    return attachApplication(std::make_unique<RecordingApp>(log, initialiseResult));
  }
  void destroyApplication() override {
    log.push_back("destroy");
    detachApplication();
  }
  bool useStoredLocale() override { return storedLocale; }
  std::string localeName(bool readStored) override {
    log.push_back(readStored ? "stored locale" : "no stored locale");
    return readStored ? storedName : AppModule::localeName(false);
  }
};

TEST(AppModule, TheFirstModuleIsTheProcessWideOneUntilItGoes) {
  ASSERT_EQ(AppModule::instance(), nullptr);
  auto first = std::make_unique<TestModule>();
  {
    TestModule second;
    EXPECT_EQ(AppModule::instance(), first.get());
  }
  EXPECT_EQ(AppModule::instance(), first.get());
  first.reset();
  EXPECT_EQ(AppModule::instance(), nullptr);
}

TEST(AppModule, AttachInitialisesAndDetachTakesDown) {
  TestModule module;
  EXPECT_TRUE(module.attachApplication(std::make_unique<RecordingApp>(module.log, true)));
  EXPECT_EQ(module.log, (std::vector<std::string>{"context", "initialise"}));

  // A second application is refused and goes; the first stays.
  IApplication* first = module.application();
  bool secondDestroyed = false;
  EXPECT_FALSE(module.attachApplication(std::make_unique<RecordingApp>(module.log, true, &secondDestroyed)));
  EXPECT_TRUE(secondDestroyed);
  EXPECT_EQ(module.application(), first);
  EXPECT_FALSE(module.attachApplication(nullptr));

  module.log.clear();
  module.detachApplication();
  EXPECT_EQ(module.log, (std::vector<std::string>{"deinitialise", "no context", "delete"}));
  EXPECT_EQ(module.application(), nullptr);
  module.detachApplication();  // nothing attached: nothing happens
}

TEST(AppModule, AFailedInitialiseIsAnsweredAtOnceAndTheApplicationStays) {
  std::vector<std::string> log;
  auto module = std::make_unique<TestModule>();
  EXPECT_FALSE(module->attachApplication(std::make_unique<RecordingApp>(log, false)));
  EXPECT_EQ(log, (std::vector<std::string>{"context", "initialise", "deinitialise"}));
  EXPECT_NE(module->application(), nullptr);
  // The module's destructor detaches and deletes it.
  log.clear();
  module.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"deinitialise", "no context", "delete"}));
}

TEST(AppModule, WorkersMayLookForTheApplicationWhileItComesAndGoes) {
  // The audio background worker asks for the application from its own
  // thread while the UI thread attaches and detaches it (a race the thread
  // sanitizer reports when the module's pointers are plain).
  TestModule module;
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop.load()) {
      if (AppModule* current = AppModule::instance()) (void)current->application();
    }
  });
  for (int i = 0; i < 200; ++i) {
    module.attachApplication(std::make_unique<ampora_test::NullApplication>());
    std::this_thread::yield();
    module.detachApplication();
  }
  stop = true;
  worker.join();
  EXPECT_EQ(module.application(), nullptr);
}

TEST(AppModule, StartApplicationChoosesTheLanguageThenCreates) {
  TestModule module;
  module.storedLocale = true;
  module.storedName = "FRA";
  EXPECT_TRUE(startApplication());
  EXPECT_EQ(VL::GP::languageCode(), "FRA");
  EXPECT_EQ(module.log, (std::vector<std::string>{"stored locale", "create", "context", "initialise"}));
  stopApplication();
  EXPECT_EQ(module.application(), nullptr);

  // Without a stored locale the language follows the user's language.
  ampora_test::ScopedEnvironment lcAll("LC_ALL", "de_DE.UTF-8");
  module.storedLocale = false;
  module.log.clear();
  EXPECT_TRUE(startApplication());
  EXPECT_EQ(VL::GP::languageCode(), "DEU");
  EXPECT_EQ(module.log.front(), "no stored locale");
  stopApplication();
}

TEST(AppModule, TheBaseLocaleNameReadsTheStoredLocaleOnlyWhenAsked) {
  const ampora_test::TempFolder temp("app-module-test");
  const std::filesystem::path& folder = temp.path();
  std::filesystem::create_directories(folder / "user");
  std::filesystem::create_directories(folder / "machine");
  VL::GP::setRegistryHiveFolders(folder / "user", folder / "machine");
  ASSERT_TRUE(VL::GP::registryInit("Ampora 6"));

  struct BaseModule : AppModule {
    bool createApplication() override { return false; }
    void destroyApplication() override {}
  } module;
  EXPECT_FALSE(module.useStoredLocale());
  EXPECT_EQ(module.localeName(true), "");
  ASSERT_TRUE(VL::GP::registryWriteString("Locale", "ITA"));
  EXPECT_EQ(module.localeName(true), "ITA");
  EXPECT_EQ(module.localeName(false), "");

  VL::GP::registryShutdown();
  VL::GP::setRegistryHiveFolders({}, {});
}

TEST(PluginFormat, NamesAndTheProcessWideCode) {
  const std::pair<uint32_t, const char*> names[] = {
      {1, "Standalone"}, {2, "VST"},       {3, "VST3"},      {5, "AU"},        {8, "AAX"},
      {0, "undefined"},  {4, "undefined"}, {6, "undefined"}, {7, "undefined"}, {9, "undefined"}};
  for (const auto& n : names) EXPECT_EQ(pluginFormatName(n.first), n.second) << n.first;
  EXPECT_EQ(pluginFormat(), 0u);
  setPluginFormat(2);
  EXPECT_EQ(pluginFormat(), 2u);
  setPluginFormat(0);
}

TEST(ModuleVersion, PacksMajorMinorAndPatch) {
  EXPECT_EQ(vendorVersionFromParts(6, 3, 0), 393984);
  EXPECT_EQ(vendorVersionFromParts(1, 2, 3), 66051);
  EXPECT_EQ(moduleVendorVersion(), 393984);
}

TEST(UrlConversions, KeepLocalFilesInOrder) {
  const QList<QUrl> urls = {QUrl(QStringLiteral("https://example.org/a.vaqr")),
                            QUrl::fromLocalFile(QStringLiteral("/home/u/Rack Presets/Clean \u00e4.vaqr")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/b.aqir"))};
  const std::vector<std::u16string> paths = urlsToLocalPaths(urls);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], u"/home/u/Rack Presets/Clean \u00e4.vaqr");
  EXPECT_EQ(paths[1], u"/tmp/b.aqir");
  EXPECT_EQ(urlLocalPath(urls[0]), u"");

  const QList<QUrl> back = localPathsToUrls(paths);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0], urls[1]);
  EXPECT_EQ(back[1], urls[2]);
  EXPECT_EQ(qStringToWide(QStringLiteral("\u20ac1")), u"\u20ac1");
}

TEST(UiFramework, StartsTheAsynchronousEventsOnceAndStopsThem) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QtRuntime runtime(QtRuntimeSettings{QStringLiteral("Ampora 6"), false, {}});
  EXPECT_FALSE(uiFrameworkStarted());
  ASSERT_TRUE(startUiFramework());
  EXPECT_TRUE(uiFrameworkStarted());
  EXPECT_TRUE(asyncEventsRunning());
  const int type = asyncEventType();
  EXPECT_NE(type, -1);
  // A second start while started changes nothing.
  EXPECT_TRUE(startUiFramework());
  EXPECT_EQ(asyncEventType(), type);

  // The idle step of a plug-in without editor runs queued work.
  bool ran = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
  runApplicationIdle(nullptr);
  EXPECT_TRUE(ran);

  stopUiFramework();
  EXPECT_FALSE(uiFrameworkStarted());
  EXPECT_FALSE(asyncEventsRunning());
  EXPECT_EQ(asyncEventType(), -1);
}

// A device event source whose events come from a thread of their own, as
// the system's watching thread sends them.
class ThreadedDeviceSource : public VL::GP::DeviceEventSource {
 public:
  bool start(Sink sink) override {
    sink_ = std::move(sink);
    return true;
  }
  void stop() override { sink_ = nullptr; }
  void sendFromAnotherThread() {
    std::thread([this] {
      VL::GP::DeviceEvent event;
      event.kind = VL::GP::DeviceEvent::Kind::Other;
      sink_(event);
    }).join();
  }

 private:
  Sink sink_;
};

TEST(UiFramework, CarriesDeviceNotificationsToTheUiThread) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QtRuntime runtime(QtRuntimeSettings{QStringLiteral("Ampora 6"), false, {}});
  ASSERT_TRUE(startUiFramework());
  auto owned = std::make_unique<ThreadedDeviceSource>();
  ThreadedDeviceSource* source = owned.get();
  ASSERT_TRUE(VL::GP::startDeviceNotifications(std::move(owned)));
  struct Listener : VL::GP::DeviceNotificationListener {
    std::vector<std::thread::id> callers;
    void onDeviceChange(bool) override { callers.push_back(std::this_thread::get_id()); }
  } listener;
  ASSERT_TRUE(VL::GP::addDeviceNotificationListener(&listener));

  source->sendFromAnotherThread();
  EXPECT_TRUE(listener.callers.empty());  // not called on the sending thread
  runApplicationIdle(nullptr);            // the UI thread's next turn delivers it
  EXPECT_EQ(listener.callers, std::vector<std::thread::id>{std::this_thread::get_id()});

  // Once the UI layer is stopped, nothing is posted to it any more: the
  // watching thread calls the listeners itself.
  stopUiFramework();
  listener.callers.clear();
  source->sendFromAnotherThread();
  ASSERT_EQ(listener.callers.size(), 1u);
  EXPECT_NE(listener.callers[0], std::this_thread::get_id());
  VL::GP::stopDeviceNotifications();
}

}  // namespace
