// The plug-in module's instance bookkeeping in-process: host version check,
// the Qt runtime's life from the first to the last instance, failed
// start-ups, the dispatcher hook and the Qt pump driven by the host's idle
// calls. A stand-in application makes a small recording plug-in for event
// 110001, so that the bookkeeping is tested on its own.

#include "host/shell/app/plugin_entry.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/qt_runtime.h"
#include "host/shell/app/ampora_app_module.h"
#include "host/shell/app/plugin_requests.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/app/vst2_app.h"
#include "platform/platform_library.h"
#include "plugin_test_environment.h"

namespace {

using namespace VL::ORA::APP;
using namespace VL::VST2;
using ampora_test::PluginTestEnvironment;

// A plug-in as small as the bookkeeping needs: its dispatcher records the
// opcodes, answers opcode * 10 + 1 and deletes the plug-in on effClose.
struct FakePlugIn {
  AEffect effect{};
  CreatePlugInRequest request;
  static std::vector<int32_t> opcodes;
  static int live;

  explicit FakePlugIn(const CreatePlugInRequest& r) : request(r) {
    effect.magic = kEffectMagic;
    effect.dispatcher = &dispatch;
    effect.numInputs = r.inputCount;
    effect.numOutputs = r.outputCount;
    effect.uniqueID = r.uniqueId;
    effect.object = this;
    ++live;
  }
  ~FakePlugIn() { --live; }

  static intptr_t dispatch(AEffect* e, int32_t opcode, int32_t, intptr_t, void*, float) {
    opcodes.push_back(opcode);
    if (opcode == effClose) delete static_cast<FakePlugIn*>(e->object);
    return opcode * 10 + 1;
  }
};
std::vector<int32_t> FakePlugIn::opcodes;
int FakePlugIn::live = 0;

class FakePlugInApp : public VL::QT::App {
 public:
  bool handleEvent(int id, void* data, int extra) override {
    if (id != VL::UIA::kEventCreatePlugIn) return VL::QT::App::handleEvent(id, data, extra);
    auto& request = *static_cast<CreatePlugInRequest*>(data);
    if (refuse) return true;  // handled, but nothing made
    auto* plugIn = new FakePlugIn(request);
    request.effect = &plugIn->effect;
    return true;
  }
  static bool refuse;
};
bool FakePlugInApp::refuse = false;

// The product's module with the stand-in application; createApplication can
// be made to fail or to throw after the services have started.
class TestModule : public AmporaAppModule {
 public:
  enum class Mode { Works, Fails, Throws };
  explicit TestModule(Mode mode = Mode::Works) : mode_(mode) {}

  bool createApplication() override {
    const bool created = AmporaAppModule::createApplication();
    if (mode_ == Mode::Throws) throw std::runtime_error("start-up step failed");
    return mode_ == Mode::Works && created;
  }

 protected:
  std::unique_ptr<VL::UIA::IApplication> makeApplication() override { return std::make_unique<FakePlugInApp>(); }

 private:
  Mode mode_;
};

intptr_t vst2Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

intptr_t oldHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

AEffect* create() { return createPlugInInstance(&vst2Host, kProductUniqueId, kInputCount, kOutputCount); }

intptr_t dispatch(AEffect* effect, int32_t opcode) { return effect->dispatcher(effect, opcode, 0, 0, nullptr, 0.0f); }

class PluginEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    FakePlugIn::opcodes.clear();
    FakePlugInApp::refuse = false;
  }
  void TearDown() override {
    EXPECT_EQ(pluginInstanceCount(), 0);
    EXPECT_FALSE(pluginRuntimeAlive());
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(VL::GP::isGPStarted()) << "the module's services were left running";
    EXPECT_EQ(FakePlugIn::live, 0);
  }

  PluginTestEnvironment environment;
};

TEST_F(PluginEntryTest, HostWithoutVst2GetsNothingAndNoQtApplication) {
  TestModule module;
  EXPECT_EQ(createPlugInInstance(&oldHost, kProductUniqueId, kInputCount, kOutputCount), nullptr);
  EXPECT_EQ(createPlugInInstance(nullptr, kProductUniqueId, kInputCount, kOutputCount), nullptr);
  EXPECT_FALSE(module.isInitialised());
}

TEST_F(PluginEntryTest, RuntimeLivesFromTheFirstCreationToTheLastClose) {
  TestModule module;
  for (bool firstClosedFirst : {true, false}) {
    AEffect* a = create();
    ASSERT_NE(a, nullptr);
    QCoreApplication* qt = QCoreApplication::instance();
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(QCoreApplication::applicationName(), "Ampora 6");
    EXPECT_EQ(a->uniqueID, 0x566C2441);
    EXPECT_EQ(a->numInputs, 4);
    EXPECT_EQ(a->numOutputs, 2);
    EXPECT_EQ(a->dispatcher, &pluginDispatcherHook);

    AEffect* b = create();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pluginInstanceCount(), 2);
    EXPECT_EQ(QCoreApplication::instance(), qt) << "one Qt application for all instances";

    dispatch(firstClosedFirst ? a : b, effClose);
    EXPECT_EQ(pluginInstanceCount(), 1);
    EXPECT_EQ(QCoreApplication::instance(), qt);
    EXPECT_TRUE(module.isInitialised());

    dispatch(firstClosedFirst ? b : a, effClose);
    EXPECT_EQ(pluginInstanceCount(), 0);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(module.isInitialised());
    EXPECT_EQ(module.application(), nullptr);
  }
}

TEST_F(PluginEntryTest, HookPassesEveryOpcodeThroughAndAnswersTheResult) {
  TestModule module;
  AEffect* effect = create();
  ASSERT_NE(effect, nullptr);
  const std::vector<int32_t> opcodes = {effOpen, effSetSampleRate, effMainsChanged,   effGetChunk, effCanDo,
                                        effIdle, effEditIdle,      effVendorSpecific, 1234};
  for (int32_t opcode : opcodes) EXPECT_EQ(dispatch(effect, opcode), opcode * 10 + 1) << opcode;
  EXPECT_EQ(FakePlugIn::opcodes, opcodes);
  EXPECT_EQ(pluginInstanceCount(), 1);
  EXPECT_EQ(dispatch(effect, effClose), effClose * 10 + 1);
  EXPECT_EQ(FakePlugIn::opcodes.back(), effClose);
}

TEST_F(PluginEntryTest, ApplicationThatMakesNoPlugInReleasesTheRuntime) {
  TestModule module;
  FakePlugInApp::refuse = true;
  EXPECT_EQ(create(), nullptr);
  EXPECT_EQ(pluginInstanceCount(), 0);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(PluginEntryTest, FailedStartUpLeavesNothingBehindAndTheNextCreationWorks) {
  for (TestModule::Mode mode : {TestModule::Mode::Fails, TestModule::Mode::Throws}) {
    {
      TestModule failing(mode);
      EXPECT_EQ(create(), nullptr);
      EXPECT_EQ(pluginInstanceCount(), 0);
      // Torn down at once: no runtime, no Qt application, no services.
      EXPECT_FALSE(pluginRuntimeAlive());
      EXPECT_EQ(QCoreApplication::instance(), nullptr);
      EXPECT_FALSE(failing.isInitialised());
      EXPECT_FALSE(VL::GP::isGPStarted());
    }
    TestModule working;
    AEffect* effect = create();
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(QCoreApplication::instance(), nullptr);
    dispatch(effect, effClose);
  }
}

TEST_F(PluginEntryTest, NumericLocaleOfTheHostIsKept) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  // A host running with a decimal comma, when the machine has such a
  // locale; "C" otherwise.
  const char* comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const std::string host = comma ? comma : std::setlocale(LC_NUMERIC, "C");
  {
    TestModule module;
    AEffect* a = create();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), host);
    AEffect* b = create();
    ASSERT_NE(b, nullptr);
    dispatch(a, effClose);
    dispatch(b, effClose);
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), host);
  }
  std::setlocale(LC_NUMERIC, before.c_str());
}

TEST_F(PluginEntryTest, IdleCallsPumpQt) {
  TestModule module;
  AEffect* effect = create();
  ASSERT_NE(effect, nullptr);
  VL::UIA::Application* application = VL::UIA::runningApplication();
  ASSERT_NE(application, nullptr);

  // A one-shot timer started on a worker thread fires once, on this (the
  // host's UI) thread, when the host's idle calls pump.
  std::atomic<int> fired{0};
  std::atomic<bool> onUiThread{false};
  const std::thread::id ui = std::this_thread::get_id();
  std::thread worker([&] {
    application->startTimer(2000, [&] {
      onUiThread = std::this_thread::get_id() == ui;
      ++fired;
    });
  });
  worker.join();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (fired == 0 && std::chrono::steady_clock::now() < deadline) {
    dispatch(effect, effIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(onUiThread);
  for (int i = 0; i < 10; ++i) dispatch(effect, effEditIdle);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(application->pendingTimerCount(), 0u);

  // Objects handed to deleteLater are destroyed by the next idle call.
  bool destroyed = false;
  auto* object = new QObject();
  QObject::connect(object, &QObject::destroyed, [&destroyed] { destroyed = true; });
  object->deleteLater();
  EXPECT_FALSE(destroyed);
  dispatch(effect, effEditIdle);
  EXPECT_TRUE(destroyed);

  dispatch(effect, effClose);
}

// A host that sends no idle calls and runs no GLib loop: its other calls
// pump, at most once per pump interval; the audio thread's event call never
// does.
TEST_F(PluginEntryTest, AHostThatSendsNoIdleCallsIsPumpedByItsOtherCalls) {
  TestModule module;
  AEffect* effect = create();
  ASSERT_NE(effect, nullptr);
  VL::UIA::Application* application = VL::UIA::runningApplication();
  ASSERT_NE(application, nullptr);
  const auto interval = std::chrono::milliseconds(VL::UIA::QtRuntime::kPumpIntervalMs + 10);
  int ran = 0;

  std::this_thread::sleep_for(interval);
  application->invokeAsync([&ran] { ++ran; });
  for (int i = 0; i < 20; ++i) dispatch(effect, effProcessEvents);
  EXPECT_EQ(ran, 0) << "the audio thread's call does not pump";
  dispatch(effect, effGetProgram);
  EXPECT_EQ(ran, 1);

  const auto lastPass = std::chrono::steady_clock::now();
  application->invokeAsync([&ran] { ++ran; });
  dispatch(effect, effGetParamName);
  if (std::chrono::steady_clock::now() - lastPass < interval - std::chrono::milliseconds(10)) {
    EXPECT_EQ(ran, 1) << "a pass ended within the interval";
  }
  std::this_thread::sleep_for(interval);
  dispatch(effect, effGetParamName);
  EXPECT_EQ(ran, 2);

  dispatch(effect, effClose);
}

}  // namespace
