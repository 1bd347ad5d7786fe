#include "app/application.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include "app/app_module.h"
#include "app/drag_dispatch.h"
#include "app/monitor_list.h"
#include "app/qt_runtime.h"

namespace VL::UIA {

namespace {

bool onUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

int intervalFromMicroseconds(int64_t delayMicroseconds) {
  const int64_t ms = delayMicroseconds / 1000;  // truncates toward zero
  if (ms < 0) return 0;
  if (ms > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(ms);
}

}  // namespace

IApplication::~IApplication() = default;

CommandHandler::~CommandHandler() = default;

std::vector<HMenu*>& liveMenus() {
  static std::vector<HMenu*> menus;
  return menus;
}

HMenu::~HMenu() {
  auto& menus = liveMenus();
  menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
}

// ---------------------------------------------------------------------------
// One-shot timers

// The registry of one-shot timers. Every QTimer is single-shot, created,
// started, stopped and destroyed on the UI thread and owned by the host.
// The mutex guards the map and the id counter; a timer's function always
// runs without it.
class ApplicationTimerHost {
 public:
  ApplicationTimerHost() : context_(std::make_unique<QObject>()) {}

  ~ApplicationTimerHost() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : timers_) delete entry.second;
    timers_.clear();
  }

  ApplicationTimerHost(const ApplicationTimerHost&) = delete;
  ApplicationTimerHost& operator=(const ApplicationTimerHost&) = delete;

  uint64_t start(int64_t delayMicroseconds, std::function<void()> function) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t id = nextId_++;
    if (onUiThread()) {
      timers_[id] = createTimer(id, delayMicroseconds, std::move(function));
    } else {
      timers_[id] = nullptr;
      // The creation job is queued to an object of this host, so that
      // a job still waiting when the application goes is dropped with
      // it instead of reaching a destroyed host.
      QMetaObject::invokeMethod(
          context_.get(),
          [this, id, delayMicroseconds, function = std::move(function)]() mutable {
            std::lock_guard<std::mutex> jobLock(mutex_);
            auto it = timers_.find(id);
            if (it == timers_.end() || it->second) return;  // stopped before the job ran
            it->second = createTimer(id, delayMicroseconds, std::move(function));
          },
          Qt::QueuedConnection);
    }
    return id;
  }

  void stop(uint64_t id) {
    if (onUiThread()) {
      stopOnUiThread(id);
      return;
    }
    QMetaObject::invokeMethod(
        context_.get(), [this, id]() { stopOnUiThread(id); }, Qt::QueuedConnection);
  }

  std::size_t count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.size();
  }

 private:
  // Called with the mutex held, on the UI thread.
  QTimer* createTimer(uint64_t id, int64_t delayMicroseconds, std::function<void()> function) {
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(intervalFromMicroseconds(delayMicroseconds));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, function = std::move(function)]() {
      if (function) function();
      fired(id);
    });
    timer->start();
    return timer;
  }

  void fired(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;  // the function stopped its own timer
    // The timer is inside its own timeout signal: it goes at the next
    // deferred deletion, not now.
    if (it->second) it->second->deleteLater();
    timers_.erase(it);
  }

  void stopOnUiThread(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    if (QTimer* timer = it->second) {
      timer->stop();
      timer->deleteLater();
    }
    timers_.erase(it);
  }

  mutable std::mutex mutex_;
  std::map<uint64_t, QTimer*> timers_;
  uint64_t nextId_ = 0;
  std::unique_ptr<QObject> context_;
};

// ---------------------------------------------------------------------------
// Application

Application::Application()
    : menuBar_(std::make_unique<HMenuBar>()),
      eventTimers_(std::make_unique<EventTimerManager>()),
      timerHost_(std::make_unique<ApplicationTimerHost>()) {
  // Windows drag and drop through the window layer's delegate.
  installDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
}

Application::~Application() {
  timerHost_.reset();
  eventTimers_.reset();
  menuBar_.reset();
}

void Application::setHostContext(void* context) { hostContext_ = context; }

int Application::run() {
  if (quitRequested()) return 0;
  if (!QCoreApplication::instance()) return 0;
  return QApplication::exec();
}

bool Application::initialise() {
  buildMonitorListOnce();
  return true;
}

void Application::deinitialise(bool) {
  // The next initialise enumerates the monitors again.
  discardMonitorList();
}

void Application::quit() {
  quitRequested_.store(true, std::memory_order_release);
  // A host's own Qt application that the runtime adopted belongs to the
  // host: quitting it would end the host's event loop.
  if (QtRuntime::adoptedHostApplication()) return;
  QCoreApplication::quit();
}

void Application::invokeAsync(std::function<void()> function) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !function) return;
  QMetaObject::invokeMethod(app, std::move(function), Qt::QueuedConnection);
}

void Application::setTimerPeriod(int ms) { eventTimers_->setTickInterval(ms); }

int Application::timerPeriod() const { return eventTimers_->tickInterval(); }

uint64_t Application::startTimer(int64_t delayMicroseconds, std::function<void()> function) {
  return timerHost_->start(delayMicroseconds, std::move(function));
}

void Application::stopTimer(uint64_t id) { timerHost_->stop(id); }

std::size_t Application::pendingTimerCount() const { return timerHost_->count(); }

bool Application::sendEvent(int id, void* data, int extra) {
  return dispatchCommand(id, data, extra, &commandHandler_);
}

bool Application::dispatchCommand(int id, void* data, int extra, CommandHandler** handlerSlot) {
  if (handlerSlot && *handlerSlot && id >= kEventCommandFirst && id <= kEventCommandLast) {
    if ((*handlerSlot)->handleCommand(id, data, handlerSlot)) return true;
  }
  return handleEvent(id, data, extra);
}

bool Application::handleEvent(int id, void* data, int extra) {
  if (id != kEventCommand || !data || *static_cast<const int32_t*>(data) != kQuitCommand) return false;
  bool allowed = true;
  handleEvent(kEventMayQuit, &allowed, extra);
  if (!allowed) return true;
  if (Application* app = runningApplication()) {
    if (!app->quitRequested()) app->quit();
  }
  return true;
}

std::string Application::applicationType() const { return "Standalone"; }

void Application::setApplicationName(const char* name) { name_ = name ? name : ""; }

EventTarget* getApplicationEventTarget() {
  AppModule* module = AppModule::instance();
  if (!module) return nullptr;
  return dynamic_cast<EventTarget*>(module->application());
}

Application* runningApplication() {
  AppModule* module = AppModule::instance();
  if (!module) return nullptr;
  return dynamic_cast<Application*>(module->application());
}

}  // namespace VL::UIA
