#include "app/application.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/app_module.h"
#include "app/qt_runtime.h"
#include "support/qt_pump.h"

namespace {

using namespace VL::UIA;
using ampora_test::pumpQtRuntimeFor;
using ampora_test::pumpQtRuntimeUntil;

// The record of the create-instance event, as the plug-in shell fills it.
struct CreateRequest {
  int32_t uniqueId = 0;
  void* plugIn = nullptr;
};

// The product's application answers events 110001 and 101001 and may veto
// quitting.
class ProductApp : public Application {
 public:
  bool handleEvent(int id, void* data, int extra) override {
    switch (id) {
      case kEventCreatePlugIn: {
        auto* request = static_cast<CreateRequest*>(data);
        request->plugIn = &plugInObject;
        ++created;
        return true;
      }
      case kEventOpenEditor:
        ++editors;
        return true;
      case kEventMayQuit:
        ++quitQuestions;
        if (vetoQuit) *static_cast<bool*>(data) = false;
        return true;
      default:
        return Application::handleEvent(id, data, extra);
    }
  }
  std::string applicationType() const override { return {}; }

  int plugInObject = 0;
  int created = 0;
  int editors = 0;
  int quitQuestions = 0;
  bool vetoQuit = false;
};

// As the product's module: the UI layer starts before the application and
// stops after it.
class TestModule : public AppModule {
 public:
  bool createApplication() override {
    startUiFramework();
    return attachApplication(std::make_unique<ProductApp>());
  }
  void destroyApplication() override {
    detachApplication();
    stopUiFramework();
  }
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    module = std::make_unique<TestModule>();
    // As the plug-in shell does: the application is started from the
    // runtime's start-up callback.
    QtRuntimeSettings settings;
    settings.applicationName = QStringLiteral("Ampora 6");
    bool started = false;
    settings.startupCallback = [&] { started = startApplication(); };
    runtime = std::make_unique<QtRuntime>(settings);
    ASSERT_TRUE(started);
    app = dynamic_cast<ProductApp*>(module->application());
    ASSERT_NE(app, nullptr);
  }
  // The plug-in shell's order: the Qt runtime goes before the application.
  void TearDown() override {
    runtime.reset();
    stopApplication();
    module.reset();
    EXPECT_FALSE(uiFrameworkStarted());
  }

  std::unique_ptr<TestModule> module;
  std::unique_ptr<QtRuntime> runtime;
  ProductApp* app = nullptr;
};

TEST_F(ApplicationTest, EventDispatchReachesTheProductsApplication) {
  EventTarget* target = getApplicationEventTarget();
  ASSERT_EQ(target, static_cast<EventTarget*>(app));
  EXPECT_EQ(runningApplication(), app);
  EXPECT_EQ(app->hostContext(), module.get());

  CreateRequest request{0x566C2441};
  EXPECT_TRUE(target->sendEvent(kEventCreatePlugIn, &request, 0));
  EXPECT_EQ(request.plugIn, &app->plugInObject);
  EXPECT_TRUE(target->sendEvent(kEventOpenEditor, nullptr, 0));
  EXPECT_EQ(app->created, 1);
  EXPECT_EQ(app->editors, 1);
  EXPECT_FALSE(target->sendEvent(4711, nullptr, 0));
  EXPECT_EQ(app->applicationType(), "");
}

TEST_F(ApplicationTest, ACommandHandlerSeesApplicationCommandsFirst) {
  struct Handler : CommandHandler {
    std::vector<int> seen;
    bool handleCommand(int id, void*, CommandHandler**) override {
      seen.push_back(id);
      return id == 1234;
    }
  } handler;
  app->setCommandHandler(&handler);
  EXPECT_TRUE(app->sendEvent(1234, nullptr, 0));
  int32_t other = 30001;
  EXPECT_FALSE(app->sendEvent(1200, &other, 0));
  CreateRequest request;
  EXPECT_TRUE(app->sendEvent(kEventCreatePlugIn, &request, 0));
  EXPECT_EQ(handler.seen, (std::vector<int>{1234, 1200}));
  app->setCommandHandler(nullptr);
}

TEST_F(ApplicationTest, TheQuitCommandAsksFirstAndQuitsOnce) {
  int32_t notQuit = 30001;
  EXPECT_FALSE(app->sendEvent(kEventCommand, &notQuit, 0));
  EXPECT_FALSE(app->sendEvent(kEventCommand, nullptr, 0));
  EXPECT_EQ(app->quitQuestions, 0);

  int32_t quitCommand = kQuitCommand;
  app->vetoQuit = true;
  EXPECT_TRUE(app->sendEvent(kEventCommand, &quitCommand, 0));
  EXPECT_EQ(app->quitQuestions, 1);
  EXPECT_FALSE(app->quitRequested());

  app->vetoQuit = false;
  EXPECT_TRUE(app->sendEvent(kEventCommand, &quitCommand, 0));
  EXPECT_TRUE(app->quitRequested());
  EXPECT_TRUE(app->sendEvent(kEventCommand, &quitCommand, 0));
  EXPECT_TRUE(app->quitRequested());
  // run() after quit returns at once without entering Qt's loop.
  EXPECT_EQ(app->run(), 0);
}

TEST_F(ApplicationTest, AOneShotTimerStartedOnAWorkerFiresOnceOnTheUiThread) {
  std::atomic<int> calls{0};
  std::thread::id firedOn;
  uint64_t id = 99;
  std::thread worker([&] {
    id = app->startTimer(2000, [&] {
      firedOn = std::this_thread::get_id();
      ++calls;
    });
  });
  worker.join();
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(app->pendingTimerCount(), 1u);
  ASSERT_TRUE(pumpQtRuntimeUntil([&] { return calls.load() == 1; }));
  EXPECT_EQ(firedOn, std::this_thread::get_id());
  pumpQtRuntimeFor(30);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(app->pendingTimerCount(), 0u);
  app->stopTimer(id);  // no longer registered: nothing happens
}

TEST_F(ApplicationTest, TimerIdsFollowTheOrderOfTheCallsWhateverTheThread) {
  std::vector<uint64_t> ids;
  ids.push_back(app->startTimer(1000000, [] {}));
  std::thread worker([&] { ids.push_back(app->startTimer(1000000, [] {})); });
  worker.join();
  ids.push_back(app->startTimer(1000000, [] {}));
  EXPECT_EQ(ids, (std::vector<uint64_t>{0, 1, 2}));
  for (uint64_t id : ids) app->stopTimer(id);
  pumpQtRuntimeFor(20);
  EXPECT_EQ(app->pendingTimerCount(), 0u);
}

TEST_F(ApplicationTest, StoppedTimersNeverRunWhicheverThreadStartsOrStopsThem) {
  std::atomic<int> calls{0};
  // Started on a worker, stopped on the UI thread before the creation job
  // ran: the job finds nothing and no timer is made.
  uint64_t fromWorker = 0;
  std::thread worker([&] { fromWorker = app->startTimer(0, [&] { ++calls; }); });
  worker.join();
  app->stopTimer(fromWorker);
  EXPECT_EQ(app->pendingTimerCount(), 0u);

  // Started on the UI thread, stopped from a worker.
  const uint64_t fromUi = app->startTimer(30000, [&] { ++calls; });
  std::thread stopper([&] { app->stopTimer(fromUi); });
  stopper.join();
  pumpQtRuntimeFor(80);
  EXPECT_EQ(calls.load(), 0);
  EXPECT_EQ(app->pendingTimerCount(), 0u);
}

TEST_F(ApplicationTest, ATimerMayStopItselfAndShortDelaysTruncate) {
  int calls = 0;
  uint64_t id = 0;
  // 999 microseconds is a 0 ms timer: it fires at the first pump pass.
  id = app->startTimer(999, [&] {
    ++calls;
    app->stopTimer(id);
  });
  QtRuntime::pump();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(app->pendingTimerCount(), 0u);
}

TEST_F(ApplicationTest, DestroyingTheApplicationDropsItsPendingTimers) {
  std::atomic<int> calls{0};
  app->startTimer(0, [&] { ++calls; });
  std::thread worker([&] { app->startTimer(0, [&] { ++calls; }); });
  worker.join();
  stopApplication();
  EXPECT_EQ(module->application(), nullptr);
  EXPECT_EQ(getApplicationEventTarget(), nullptr);
  pumpQtRuntimeFor(30);
  EXPECT_EQ(calls.load(), 0);
}

TEST_F(ApplicationTest, QueuedInvocationsFromOtherThreadsRunOnTheUiThreadInOrder) {
  std::mutex mutex;
  std::vector<std::pair<int, int>> runs;
  bool allOnUi = true;
  const std::thread::id ui = std::this_thread::get_id();
  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < 20; ++i) {
        app->invokeAsync([&, w, i] {
          std::lock_guard<std::mutex> lock(mutex);
          allOnUi = allOnUi && std::this_thread::get_id() == ui;
          runs.emplace_back(w, i);
        });
      }
    });
  }
  for (auto& t : workers) t.join();
  ASSERT_TRUE(pumpQtRuntimeUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return runs.size() == 60;
  }));
  EXPECT_TRUE(allOnUi);
  int next[3] = {0, 0, 0};
  for (const auto& r : runs) EXPECT_EQ(r.second, next[r.first]++);

  // On the UI thread the function still runs later, not inside the call.
  bool ran = false;
  app->invokeAsync([&] { ran = true; });
  EXPECT_FALSE(ran);
  ASSERT_TRUE(pumpQtRuntimeUntil([&] { return ran; }));
}

TEST_F(ApplicationTest, TheTimerPeriodChangesOnlyWhileNoPeriodicTimerExists) {
  EXPECT_EQ(app->timerPeriod(), 40);
  EventTarget target;
  EventTimer* timer = EventTimerManager::addTimer(&target, 40, 0);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(EventTimerManager::current(), &app->eventTimers());
  app->setTimerPeriod(20);
  EXPECT_EQ(app->timerPeriod(), 40);
  EventTimerManager::removeTimer(&target, timer);
  app->setTimerPeriod(0);
  EXPECT_EQ(app->timerPeriod(), 40);
  app->setTimerPeriod(20);
  EXPECT_EQ(app->timerPeriod(), 20);
}

TEST(ApplicationWithoutModule, HasNoEventTarget) {
  EXPECT_EQ(AppModule::instance(), nullptr);
  EXPECT_EQ(getApplicationEventTarget(), nullptr);
  EXPECT_EQ(runningApplication(), nullptr);
  EXPECT_FALSE(startApplication());
}

TEST(HMenuBar, LeavesTheListOfLiveMenus) {
  auto bar = std::make_unique<HMenuBar>();
  HMenu other;
  liveMenus() = {bar.get(), &other, bar.get()};
  bar.reset();
  EXPECT_EQ(liveMenus(), (std::vector<HMenu*>{&other}));
  liveMenus().clear();
}

}  // namespace
