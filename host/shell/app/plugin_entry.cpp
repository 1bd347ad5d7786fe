#include "host/shell/app/plugin_entry.h"

#include <chrono>
#include <memory>

#include <QString>

#include "app/app_module.h"
#include "app/application.h"
#include "app/event_target.h"
#include "app/qt_runtime.h"
#include "host/shell/app/plugin_requests.h"
#include "host/shell/app/product_identity.h"
#include "platform/debug_log.h"

namespace VL::ORA::APP {

namespace {

using namespace VL::VST2;

constexpr const char* kLogChannel = "+ORA.Plugin";

int32_t g_instanceCount = 0;
VL::UIA::QtRuntime* g_runtime = nullptr;
DispatcherProc g_savedDispatcher = nullptr;

// The exit-time rule of a held runtime: when the thread that made the
// runtime ends, a runtime still held is shut down as the last close would
// do it. The process's exit on that thread destroys its thread-local
// objects before any static object of the module (the C library runs them
// first), so the shut-down still finds every service it stops intact; static
// objects made after the module loaded (the first plug-in's services) would
// already be gone for a static guard. An exit on another thread leaves Qt
// alone: its objects belong to the thread that made them.
struct UiThreadExitRule {
  bool armed = false;
  ~UiThreadExitRule() {
    if (armed) shutdownPluginRuntimeAtExit();
  }
};
thread_local UiThreadExitRule t_exitRule;

void destroyRuntime() noexcept {
  VL::UIA::QtRuntime* runtime = g_runtime;
  g_runtime = nullptr;
  delete runtime;
}

void stopApplicationQuietly() noexcept {
  try {
    VL::UIA::stopApplication();
  } catch (const std::exception& error) {
    VL::GP::debugLog(kLogChannel, std::string("Stopping the application failed: ") + error.what());
  } catch (...) {
    VL::GP::debugLog(kLogChannel, "Stopping the application failed.");
  }
}

}  // namespace

bool acquirePluginRuntime() noexcept {
  if (g_instanceCount == 0) {
    bool started = false;
    VL::UIA::QtRuntimeSettings settings;
    settings.applicationName = QString::fromUtf8(kProductName);
    settings.installMessageBox = false;
    settings.startupCallback = [&started] { started = VL::UIA::startApplication(); };

    VL::UIA::QtRuntime* runtime = nullptr;
    try {
      runtime = new VL::UIA::QtRuntime(settings);
    } catch (const std::exception& error) {
      // The runtime has taken itself down; the module's half start is
      // undone here.
      VL::GP::debugLog(kLogChannel, std::string("The plug-in could not start: ") + error.what());
      stopApplicationQuietly();
      return false;
    } catch (...) {
      VL::GP::debugLog(kLogChannel, "The plug-in could not start.");
      stopApplicationQuietly();
      return false;
    }
    VL::UIA::QtRuntime* previous = g_runtime;
    g_runtime = runtime;
    delete previous;
    t_exitRule.armed = true;

    if (!started) {
      // A runtime whose application did not start is taken down at
      // once, so that a later instance starts from scratch and two Qt
      // application objects never live together.
      destroyRuntime();
      stopApplicationQuietly();
      return false;
    }
  }
  ++g_instanceCount;
  return true;
}

void releasePluginRuntime() noexcept {
  if (g_instanceCount <= 0) return;
  if (--g_instanceCount > 0) return;
  destroyRuntime();
  stopApplicationQuietly();
}

VL::VST2::AEffect* createPlugInInstance(HostCallback hostCallback, int32_t uniqueId, int32_t inputCount,
                                        int32_t outputCount) noexcept {
  if (!hostCallback) return nullptr;
  if (hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  if (!acquirePluginRuntime()) return nullptr;

  CreatePlugInRequest request;
  request.hostCallback = hostCallback;
  request.uniqueId = uniqueId;
  request.inputCount = inputCount;
  request.outputCount = outputCount;

  bool handled = false;
  try {
    if (VL::UIA::EventTarget* application = VL::UIA::getApplicationEventTarget())
      handled = application->sendEvent(VL::UIA::kEventCreatePlugIn, &request, 0);
  } catch (const std::exception& error) {
    VL::GP::debugLog(kLogChannel, std::string("The plug-in could not be created: ") + error.what());
    handled = false;
  } catch (...) {
    VL::GP::debugLog(kLogChannel, "The plug-in could not be created.");
    handled = false;
  }

  AEffect* effect = request.effect;
  if (!handled || !effect) {
    releasePluginRuntime();
    return nullptr;
  }
  if (effect->dispatcher != &pluginDispatcherHook) {
    g_savedDispatcher = effect->dispatcher;
    effect->dispatcher = &pluginDispatcherHook;
  }
  return effect;
}

intptr_t pluginDispatcherHook(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // The host's idle calls drive Qt: posted events, timers, window-system
  // events and deferred deletions are delivered here on the UI thread. A
  // host that sends no idle calls (and runs no GLib loop) gets a pass on its
  // other calls whenever none ran for the pump interval; the audio thread's
  // event call never pumps, and the pump does nothing off the UI thread.
  if (opcode == effIdle || opcode == effEditIdle)
    VL::UIA::QtRuntime::pump();
  else if (opcode != effProcessEvents)
    VL::UIA::QtRuntime::pumpIfIdle(std::chrono::milliseconds(VL::UIA::QtRuntime::kPumpIntervalMs));

  intptr_t result = 0;
  if (DispatcherProc saved = g_savedDispatcher) {
    try {
      result = saved(effect, opcode, index, value, ptr, opt);
    } catch (...) {
      // Nothing may unwind into the host.
      result = 0;
    }
  }
  if (opcode == effClose) releasePluginRuntime();
  return result;
}

int32_t pluginInstanceCount() { return g_instanceCount; }

bool pluginRuntimeAlive() { return g_runtime != nullptr; }

void shutdownPluginRuntimeAtExit() noexcept {
  if (!g_runtime && g_instanceCount == 0) return;
  g_instanceCount = 0;
  destroyRuntime();
  stopApplicationQuietly();
}

}  // namespace VL::ORA::APP
