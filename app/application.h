#pragma once

// The UI application object: one per process, created by the application
// module and handed out as an IApplication. It owns the UI-layer services
// that are not tied to a window: the periodic event timers, the menu bar,
// one-shot timers that run functions on the UI thread, the posting of
// functions to the UI thread and the request to quit.
//
// The UI thread is the thread of the Qt application object; inside a plug-in
// host it is the host's user-interface thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/event_target.h"

namespace VL::UIA {

// The application as the application module and the plug-in shell see it.
class IApplication {
 public:
  virtual ~IApplication();

  // Stores the object that holds the application (the application module),
  // or null when it lets go of it.
  virtual void setHostContext(void* context) = 0;
  // Runs Qt's event loop unless quitting was requested (then returns 0 at
  // once). Never called inside a plug-in host.
  virtual int run() = 0;
  virtual bool initialise() = 0;
  virtual void deinitialise(bool created) = 0;
  // Requests quitting: sets the quit flag, then asks Qt to quit, unless the
  // Qt application is a host's own that the runtime adopted (the host's
  // event loop goes on).
  virtual void quit() = 0;
  // Queues a function for the UI thread; returns at once, from any thread.
  // The function runs later in the UI thread's event processing, even when
  // called on the UI thread.
  virtual void invokeAsync(std::function<void()> function) = 0;
  // Sets the base tick of the periodic timers, only while none exists and
  // when not 0.
  virtual void setTimerPeriod(int ms) = 0;
  virtual int timerPeriod() const = 0;
  // A one-shot timer that runs the function on the UI thread after the
  // delay (microseconds, truncated to whole milliseconds). Callable from
  // any thread; ids are 0, 1, 2, ... in call order and never reused.
  virtual uint64_t startTimer(int64_t delayMicroseconds, std::function<void()> function) = 0;
  // Cancels a timer that has not fired yet; unknown ids are ignored.
  // Callable from any thread.
  virtual void stopTimer(uint64_t id) = 0;
};

// A menu of the UI layer. The process-wide list of live menus holds menus
// that windows show; a menu leaves it when it is destroyed.
class HMenu {
 public:
  HMenu() = default;
  HMenu(const HMenu&) = delete;
  HMenu& operator=(const HMenu&) = delete;
  virtual ~HMenu();
};

// The process-wide list of live menus (UI thread only).
std::vector<HMenu*>& liveMenus();

class HMenuBar : public HMenu {};

// An optional object that sees application commands (ids 1200 to 1299)
// before the application does.
class CommandHandler {
 public:
  virtual ~CommandHandler();
  virtual bool handleCommand(int id, void* data, CommandHandler** slot) = 0;
};

class ApplicationTimerHost;

class Application : public EventTarget, public IApplication {
 public:
  // Creates the periodic timer manager (which becomes the process-wide
  // one) and the one-shot timer host. Construct on the UI thread.
  Application();
  // Destroys the pending one-shot timers (their functions never run), then
  // the periodic timer manager.
  ~Application() override;

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // IApplication
  void setHostContext(void* context) override;
  int run() override;
  bool initialise() override;
  void deinitialise(bool created) override;
  void quit() override;
  void invokeAsync(std::function<void()> function) override;
  void setTimerPeriod(int ms) override;
  int timerPeriod() const override;
  uint64_t startTimer(int64_t delayMicroseconds, std::function<void()> function) override;
  void stopTimer(uint64_t id) override;

  // EventTarget: sendEvent goes through dispatchCommand; handleEvent
  // answers the quit command (1200 with data pointing to 30002).
  bool sendEvent(int id, void* data, int extra) override;
  bool handleEvent(int id, void* data, int extra) override;

  // What kind of application this is: "Standalone" here; the plug-in's
  // application answers an empty text.
  virtual std::string applicationType() const;
  // The command handler, when present, sees ids 1200 to 1299 first; a true
  // answer ends the dispatch. Otherwise handleEvent decides.
  virtual bool dispatchCommand(int id, void* data, int extra, CommandHandler** handlerSlot);

  // Copies a zero-terminated UTF-8 name; null gives an empty name.
  void setApplicationName(const char* name);
  const std::string& applicationName() const { return name_; }

  void* hostContext() const { return hostContext_; }
  void setCommandHandler(CommandHandler* handler) { commandHandler_ = handler; }

  // True once quitting was requested. Readable from any thread: the audio
  // background worker skips its passes while it is set.
  bool quitRequested() const { return quitRequested_.load(std::memory_order_acquire); }

  EventTimerManager& eventTimers() { return *eventTimers_; }
  HMenuBar& menuBar() { return *menuBar_; }

  // Number of one-shot timers registered and not yet fired or stopped.
  std::size_t pendingTimerCount() const;

 private:
  // Declared first so that it is destroyed last (see the destructor).
  std::unique_ptr<HMenuBar> menuBar_;
  std::unique_ptr<EventTimerManager> eventTimers_;
  void* hostContext_ = nullptr;
  std::string name_;
  CommandHandler* commandHandler_ = nullptr;
  std::atomic<bool> quitRequested_{false};
  std::unique_ptr<ApplicationTimerHost> timerHost_;
};

// The running application as an event target (found through the
// application module); null when there is no module or no application.
EventTarget* getApplicationEventTarget();
// The running application; null when there is none.
Application* runningApplication();

}  // namespace VL::UIA
