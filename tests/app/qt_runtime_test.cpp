#include "app/qt_runtime.h"

#include <clocale>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <dlfcn.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/application.h"
#include "platform/assertions.h"
#include "platform/system_info.h"
#include "support/qt_pump.h"
#include "support/scoped_environment.h"

namespace {

using ampora_test::pumpQtRuntimeUntil;
using ampora_test::ScopedEnvironment;
using VL::UIA::QtRuntime;
using VL::UIA::QtRuntimeSettings;

QtRuntimeSettings pluginSettings() {
  QtRuntimeSettings settings;
  settings.applicationName = QStringLiteral("Ampora 6");
  return settings;
}

class QtRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  void TearDown() override {
    ASSERT_EQ(QCoreApplication::instance(), nullptr) << "a test left a Qt application behind";
    VL::GP::clearMessageFunction();
  }
};

TEST_F(QtRuntimeTest, StartsStopsAndStartsAgainInOneProcess) {
  for (int round = 0; round < 2; ++round) {
    bool callbackRan = false;
    QtRuntimeSettings settings = pluginSettings();
    settings.startupCallback = [&] {
      // The application object exists when the callback runs.
      callbackRan = QCoreApplication::instance() != nullptr;
    };
    auto runtime = std::make_unique<QtRuntime>(settings);
    EXPECT_TRUE(callbackRan);
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(QtRuntime::current(), runtime.get());
    EXPECT_TRUE(runtime->ownsApplication());
    EXPECT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr);
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Ampora 6"));
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_PluginApplication));
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
    EXPECT_TRUE(QCoreApplication::arguments().isEmpty());

    // The application file path names the module that holds this code
    // (here the test program itself).
    const std::string modulePath = VL::GP::moduleFilePath().string();
    ASSERT_FALSE(modulePath.empty());
    EXPECT_EQ(QCoreApplication::applicationFilePath().toStdString(), modulePath);

    EXPECT_TRUE(QtRuntime::pump());
    runtime.reset();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(QtRuntime::current(), nullptr);
    EXPECT_FALSE(QtRuntime::pump());
  }
}

TEST_F(QtRuntimeTest, LeavesTheNumericLocaleOfTheHostAsItWas) {
  // Qt sets every locale category from the environment when it creates
  // its application object. The table makes the environment disagree
  // with the host's numeric locale both ways.
  struct Case {
    const char* before;
    const char* environment;
  };
  const Case cases[] = {{"C", "C.UTF-8"}, {"C.UTF-8", "C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    ScopedEnvironment lcAll("LC_ALL", c.environment);
    ASSERT_NE(std::setlocale(LC_NUMERIC, c.before), nullptr);
    const std::string ctypeBefore = std::setlocale(LC_CTYPE, nullptr);
    const std::string numericBefore = std::setlocale(LC_NUMERIC, nullptr);
    {
      QtRuntime runtime(pluginSettings());
      EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), numericBefore);
      // Qt did touch the locale: another category now follows the
      // environment, so the numeric one was really put back.
      const std::string ctypeAfter = std::setlocale(LC_CTYPE, nullptr);
      EXPECT_EQ(ctypeAfter == ctypeBefore, std::string(c.environment) == ctypeBefore);
    }
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), numericBefore);
    std::setlocale(LC_ALL, "C");
  }
}

TEST_F(QtRuntimeTest, ASecondRuntimeTearsTheFirstDownSoTwoApplicationsNeverExist) {
  auto first = std::make_unique<QtRuntime>(pluginSettings());
  QCoreApplication* firstApp = QCoreApplication::instance();
  ASSERT_NE(firstApp, nullptr);

  QtRuntimeSettings settings = pluginSettings();
  settings.installMessageBox = true;
  int applicationsAtCallback = -1;
  QPointer<QCoreApplication> firstGuard(firstApp);
  settings.startupCallback = [&] { applicationsAtCallback = firstGuard.isNull() ? 1 : 2; };
  auto second = std::make_unique<QtRuntime>(settings);

  EXPECT_EQ(applicationsAtCallback, 1);
  EXPECT_FALSE(first->isRunning());
  EXPECT_EQ(first->application(), nullptr);
  EXPECT_EQ(QtRuntime::current(), second.get());
  EXPECT_TRUE(VL::GP::hasMessageFunction());

  // Destroying the old runtime afterwards (the shell's order) must not
  // touch the new one.
  first.reset();
  EXPECT_EQ(QtRuntime::current(), second.get());
  EXPECT_EQ(QCoreApplication::instance(), second->application());
  EXPECT_TRUE(VL::GP::hasMessageFunction());
  EXPECT_TRUE(QtRuntime::pump());

  second.reset();
  EXPECT_FALSE(VL::GP::hasMessageFunction());
}

TEST_F(QtRuntimeTest, AFailingStartUpLeavesNoHalfStartedRuntime) {
  QtRuntimeSettings settings = pluginSettings();
  settings.installMessageBox = true;
  settings.startupCallback = [] { throw std::runtime_error("start-up failed"); };
  EXPECT_THROW(QtRuntime runtime(settings), std::runtime_error);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(QtRuntime::current(), nullptr);
  EXPECT_FALSE(VL::GP::hasMessageFunction());
  EXPECT_FALSE(QtRuntime::pump());

  QtRuntime next(pluginSettings());
  EXPECT_NE(QCoreApplication::instance(), nullptr);
  EXPECT_TRUE(QtRuntime::pump());
}

TEST_F(QtRuntimeTest, AdoptsAQtApplicationOfTheHostInsteadOfMakingASecond) {
  int argc = 0;
  auto hostApp = std::make_unique<QApplication>(argc, nullptr);
  {
    QtRuntime runtime(pluginSettings());
    EXPECT_FALSE(runtime.ownsApplication());
    EXPECT_EQ(runtime.application(), hostApp.get());
    EXPECT_EQ(QCoreApplication::instance(), hostApp.get());
  }
  EXPECT_EQ(QCoreApplication::instance(), hostApp.get());
  hostApp.reset();
}

// The user-interface application's quit ends a Qt application of our own,
// never a host's that the runtime adopted: the host's event loop goes on
// until the host ends it.
TEST_F(QtRuntimeTest, QuittingNeverEndsAnAdoptedHostApplication) {
  for (bool hostHasQt : {true, false}) {
    int argc = 0;
    std::unique_ptr<QApplication> hostApp;
    if (hostHasQt) hostApp = std::make_unique<QApplication>(argc, nullptr);
    int exitCode = -1;
    {
      QtRuntime runtime(pluginSettings());
      VL::UIA::Application application;
      QTimer::singleShot(0, [&application] { application.quit(); });
      QTimer::singleShot(300, [] { QCoreApplication::exit(7); });
      exitCode = QCoreApplication::exec();
      EXPECT_TRUE(application.quitRequested());
    }
    EXPECT_EQ(exitCode, hostHasQt ? 7 : 0) << (hostHasQt ? "the host's loop was ended" : "our loop went on");
    hostApp.reset();
  }
}

TEST_F(QtRuntimeTest, TeardownRemovesAMessageFunctionInstalledByAnybody) {
  {
    QtRuntime runtime(pluginSettings());
    VL::GP::setMessageFunction([](auto, auto, auto, auto, auto) { return VL::GP::Message::kButtonOk; });
    EXPECT_TRUE(VL::GP::hasMessageFunction());
  }
  EXPECT_FALSE(VL::GP::hasMessageFunction());
}

TEST_F(QtRuntimeTest, WithoutAnyDisplayTheApplicationIsCreatedOffScreen) {
  ScopedEnvironment environment;
  environment.unset("QT_QPA_PLATFORM");
  environment.unset("DISPLAY");
  environment.unset("WAYLAND_DISPLAY");
  {
    QtRuntime runtime(pluginSettings());
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    // The host's environment is as it was.
    EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
  }
}

TEST_F(QtRuntimeTest, PumpDeliversPostedEventsTimersAndDeferredDeletions) {
  QtRuntime runtime(pluginSettings());

  // An object handed to deleteLater outside any event handler, as the
  // host's calls into the plug-in do.
  QPointer<QObject> doomed(new QObject);
  doomed->deleteLater();
  int timerShots = 0;
  QTimer::singleShot(0, [&] { ++timerShots; });
  int queued = 0;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { ++queued; }, Qt::QueuedConnection);

  ASSERT_TRUE(pumpQtRuntimeUntil([&] { return doomed.isNull() && timerShots == 1 && queued == 1; }));
  for (int i = 0; i < 5; ++i) QtRuntime::pump();
  EXPECT_EQ(timerShots, 1);
  EXPECT_EQ(queued, 1);
}

TEST_F(QtRuntimeTest, PumpDoesNothingOffTheUiThreadOrWhileQtRunsItsOwnLoop) {
  QtRuntime runtime(pluginSettings());
  int queued = 0;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { ++queued; }, Qt::QueuedConnection);

  bool pumpedElsewhere = true;
  std::thread other([&] { pumpedElsewhere = QtRuntime::pump(); });
  other.join();
  EXPECT_FALSE(pumpedElsewhere);
  EXPECT_EQ(queued, 0);

  // Inside a modal loop (here a message box) the loop delivers the events
  // itself; a pump call from a host callback made meanwhile stays out.
  bool pumpedInsideLoop = true;
  QTimer::singleShot(0, [&] {
    pumpedInsideLoop = QtRuntime::pump();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) box->button(QMessageBox::Ok)->click();
    }
  });
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  EXPECT_FALSE(pumpedInsideLoop);
  EXPECT_EQ(queued, 1);
}

// GLib is called through the copy Qt loaded, as a GLib-based host would.
struct GlibLoop {
  void* (*loopNew)(void*, int) = nullptr;
  void (*loopRun)(void*) = nullptr;
  void (*loopQuit)(void*) = nullptr;
  void (*loopUnref)(void*) = nullptr;
  unsigned (*timeoutAdd)(unsigned, int (*)(void*), void*) = nullptr;

  bool load() {
    void* h = ::dlopen("libglib-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!h) return false;
    loopNew = reinterpret_cast<decltype(loopNew)>(::dlsym(h, "g_main_loop_new"));
    loopRun = reinterpret_cast<decltype(loopRun)>(::dlsym(h, "g_main_loop_run"));
    loopQuit = reinterpret_cast<decltype(loopQuit)>(::dlsym(h, "g_main_loop_quit"));
    loopUnref = reinterpret_cast<decltype(loopUnref)>(::dlsym(h, "g_main_loop_unref"));
    timeoutAdd = reinterpret_cast<decltype(timeoutAdd)>(::dlsym(h, "g_timeout_add"));
    return loopNew && loopRun && loopQuit && loopUnref && timeoutAdd;
  }
};

TEST_F(QtRuntimeTest, QtRunsInsideTheHostsGlibMainLoop) {
  QtRuntime runtime(pluginSettings());
  GlibLoop glib;
  if (!glib.load()) GTEST_SKIP() << "Qt runs without GLib here";
  EXPECT_FALSE(QtRuntime::hostRunsGlibMainLoop());

  struct State {
    GlibLoop* glib = nullptr;
    void* loop = nullptr;
    int timerShots = 0;
    int idleCalls = 0;
    bool insideLoopSeen = false;
    bool pumped = false;
    QPointer<QObject> doomed;
  } state;
  state.glib = &glib;
  state.loop = glib.loopNew(nullptr, 0);

  // A Qt timer fires from the host's loop without any pump call.
  QTimer::singleShot(10, [&] { ++state.timerShots; });
  // The host's idle callback: pumps as the plug-in shell does.
  glib.timeoutAdd(
      20,
      [](void* p) -> int {
        auto* s = static_cast<State*>(p);
        ++s->idleCalls;
        if (s->idleCalls == 1) {
          s->insideLoopSeen = QtRuntime::hostRunsGlibMainLoop();
          s->doomed = new QObject;
          s->doomed->deleteLater();
          s->pumped = QtRuntime::pump();
        }
        if (s->idleCalls >= 5) {
          s->glib->loopQuit(s->loop);
          return 0;
        }
        return 1;
      },
      &state);
  glib.loopRun(state.loop);
  glib.loopUnref(state.loop);

  EXPECT_EQ(state.timerShots, 1);
  EXPECT_TRUE(state.insideLoopSeen);
  EXPECT_TRUE(state.pumped);
  EXPECT_TRUE(state.doomed.isNull());
}

TEST_F(QtRuntimeTest, MessageBoxButtonsDefaultsAndIcons) {
  QtRuntime runtime(pluginSettings());
  using namespace VL::GP::Message;
  struct Case {
    eType type;
    QMessageBox::StandardButtons buttons;
  };
  const Case cases[] = {
      {kOk, QMessageBox::Ok},
      {kOkCancel, QMessageBox::Ok | QMessageBox::Cancel},
      {kYesNo, QMessageBox::Yes | QMessageBox::No},
      {kYesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
      {kRetryCancel, QMessageBox::Retry | QMessageBox::Cancel},
      {kAbortRetryIgnore, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore},
  };
  for (const Case& c : cases) {
    QMessageBox box;
    ASSERT_TRUE(VL::UIA::prepareQtMessageBox(box, "text", c.type, kButtonNone, kIconNone, nullptr));
    EXPECT_EQ(box.standardButtons(), c.buttons) << c.type;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Ampora 6"));
    EXPECT_EQ(box.icon(), QMessageBox::Information);
  }

  QMessageBox box;
  const char text[] = "first line\xC3\xA4 and more";
  ASSERT_TRUE(VL::UIA::prepareQtMessageBox(box, VL::GP::CharSequence<char>(text, 10), kYesNo, kButtonNo, kIconWarning,
                                           "Caption \xE2\x82\xAC"));
  EXPECT_EQ(box.text(), QStringLiteral("first line"));
  EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Caption \xE2\x82\xAC"));
  EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
  EXPECT_EQ(box.icon(), QMessageBox::Warning);

  QMessageBox other;
  EXPECT_FALSE(VL::UIA::prepareQtMessageBox(other, "x", static_cast<eType>(6), kButtonOk, kIconNone, nullptr));
  EXPECT_EQ(VL::UIA::showQtMessageBox("x", static_cast<eType>(6), kButtonRetry, kIconNone, nullptr), kButtonRetry);
}

TEST_F(QtRuntimeTest, InstalledMessageBoxAnswersWithThePressedButton) {
  QtRuntimeSettings settings = pluginSettings();
  settings.installMessageBox = true;
  QtRuntime runtime(settings);
  using namespace VL::GP::Message;

  QString shownText;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        shownText = box->text();
        box->button(QMessageBox::No)->click();
      }
    }
  });
  EXPECT_EQ(VL::GP::showMessageBox("Delete the preset?", kYesNo, kButtonNo, kIconQuestion), kButtonNo);
  EXPECT_EQ(shownText, QStringLiteral("Delete the preset?"));

  // From another thread no widget may be made: the default answer comes
  // back without a box.
  eButton fromWorker = kButtonNone;
  std::thread worker([&] { fromWorker = VL::UIA::showQtMessageBox("x", kYesNo, kButtonNo, kIconNone, nullptr); });
  worker.join();
  EXPECT_EQ(fromWorker, kButtonNo);
}

}  // namespace
