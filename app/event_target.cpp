#include "app/event_target.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include "platform/system_functions.h"

namespace VL::UIA {

// ---------------------------------------------------------------------------
// EventTarget

EventTarget::~EventTarget() = default;

bool EventTarget::sendEvent(int id, void* data, int extra) { return handleEvent(id, data, extra); }

void EventTarget::notifyEvent(int id, void* data, int extra) { handleNotification(id, data, extra); }

bool EventTarget::handleEvent(int, void*, int) { return false; }

void EventTarget::handleNotification(int, void*, int) {}

// ---------------------------------------------------------------------------
// Bridges

AbstractEventTimerManagerOsBridge::~AbstractEventTimerManagerOsBridge() = default;

void AbstractEventTimerManagerOsBridge::captureDpiContext() {}

struct EventTimerManagerQtBridge::Impl {
  explicit Impl(EventTimerManager& m) : manager(m) {}

  // One tick cycle, run in the display-scaling context captured from the
  // thread that made the timers, when the system has such contexts (on
  // this platform it has none: Qt scales per screen).
  void tick() noexcept {
    VL::GP::DpiAwarenessContext previous = nullptr;
    bool switched = false;
    if (capturedContext) {
      if (auto set = VL::GP::setThreadDpiAwarenessContextFunction()) {
        previous = set(capturedContext);
        switched = true;
      }
    }
    manager.tickAll();
    if (switched) {
      if (auto set = VL::GP::setThreadDpiAwarenessContextFunction()) set(previous);
    }
  }

  EventTimerManager& manager;
  VL::GP::DpiAwarenessContext capturedContext = nullptr;
  // Created on first start and kept until the bridge goes: the last timer
  // may be removed from inside a tick, that is from inside this timer's
  // own timeout signal, where it may be stopped but not deleted.
  std::unique_ptr<QTimer> timer;
};

EventTimerManagerQtBridge::EventTimerManagerQtBridge(EventTimerManager& manager)
    : impl_(std::make_unique<Impl>(manager)) {}

EventTimerManagerQtBridge::~EventTimerManagerQtBridge() = default;

void EventTimerManagerQtBridge::startOsTimer(int intervalMs) {
  if (impl_->timer && impl_->timer->isActive()) return;
  if (!impl_->timer) {
    impl_->timer = std::make_unique<QTimer>();
    impl_->timer->setTimerType(Qt::PreciseTimer);
    Impl* impl = impl_.get();
    // A tick cycle must not unwind into Qt's event dispatch: an
    // exception escaping a timer handler ends the process here, where
    // the crash handler reports it.
    QObject::connect(impl_->timer.get(), &QTimer::timeout, impl_->timer.get(), [impl]() { impl->tick(); });
  }
  impl_->timer->start(intervalMs);
}

void EventTimerManagerQtBridge::stopOsTimer() {
  if (impl_->timer) impl_->timer->stop();
}

void EventTimerManagerQtBridge::captureDpiContext() {
  auto get = VL::GP::getThreadDpiAwarenessContextFunction();
  impl_->capturedContext = get ? get() : nullptr;
}

bool EventTimerManagerQtBridge::isRunning() const { return impl_->timer && impl_->timer->isActive(); }

// ---------------------------------------------------------------------------
// EventTimerManager

namespace {

EventTimerManager* g_currentManager = nullptr;

int64_t systemTime100ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

}  // namespace

EventTimerManager::EventTimerManager(const BridgeFactory& bridgeFactory) {
  if (bridgeFactory) bridge_ = bridgeFactory(*this);
  if (!bridge_) bridge_ = std::make_unique<EventTimerManagerQtBridge>(*this);
  g_currentManager = this;
}

EventTimerManager::~EventTimerManager() {
  if (first_) bridge_->stopOsTimer();
  if (g_currentManager == this) g_currentManager = nullptr;
  EventTimer* timer = first_;
  while (timer) {
    EventTimer* next = timer->next;
    delete timer;
    timer = next;
  }
  first_ = last_ = nullptr;
  bridge_.reset();
}

EventTimerManager* EventTimerManager::current() { return g_currentManager; }

EventTimer* EventTimerManager::addTimer(EventTarget* target, int periodMs, int priority) {
  EventTimerManager* manager = current();
  return manager ? manager->add(target, periodMs, priority) : nullptr;
}

void EventTimerManager::removeTimer(EventTarget* target, EventTimer* timer) {
  if (EventTimerManager* manager = current()) manager->remove(target, timer);
}

int32_t EventTimerManager::fitPeriod(int periodMs, int tickMs) {
  const int64_t t = tickMs;
  const int64_t period = periodMs;
  if (period <= t) return static_cast<int32_t>(t);
  int64_t c = t * (period / t);
  if (period - c > t / 2) c += t;
  if (c > std::numeric_limits<int32_t>::max()) c = t * (std::numeric_limits<int32_t>::max() / t);
  return static_cast<int32_t>(c);
}

EventTimer* EventTimerManager::add(EventTarget* target, int periodMs, int priority) {
  if (!target) return nullptr;
  // Timer nodes come from the general heap, not from the guarded block
  // pool: that pool is a function-local static that goes before the
  // program's static module object at process exit, and a module destroyed
  // then still frees the timers of its application.
  auto* timer = new EventTimer;
  timer->period = fitPeriod(periodMs, tickMs_);
  timer->countdown = timer->period;
  timer->priority = priority;
  timer->target = target;

  const bool wasEmpty = first_ == nullptr;
  EventTimer* before = first_;
  while (before && before->priority >= priority) before = before->next;
  if (before) {
    timer->next = before;
    timer->previous = before->previous;
    if (before->previous)
      before->previous->next = timer;
    else
      first_ = timer;
    before->previous = timer;
  } else {
    timer->previous = last_;
    if (last_)
      last_->next = timer;
    else
      first_ = timer;
    last_ = timer;
  }
  if (wasEmpty) bridge_->startOsTimer(tickMs_);
  return timer;
}

void EventTimerManager::remove(EventTarget* target, EventTimer* timer) {
  if (!timer || timer->target != target) return;
  // Only handles of this manager's list are touched: a stale or foreign
  // handle is ignored instead of being freed a second time.
  EventTimer* member = first_;
  while (member && member != timer) member = member->next;
  if (!member || timer->removePending) return;
  if (timer->busyCount > 0) {
    timer->removePending = true;
    return;
  }
  releaseTimer(timer);
}

void EventTimerManager::setTickInterval(int ms) {
  if (first_ || ms == 0) return;
  tickMs_ = ms;
}

void EventTimerManager::tickAll() {
  lastTickTime_ = systemTime100ns();
  EventTimer* timer = first_;
  while (timer) {
    tickTimer(timer);
    EventTimer* next = timer->next;
    if (timer->removePending && timer->busyCount == 0) releaseTimer(timer);
    timer = next;
  }
}

void EventTimerManager::tickTimer(EventTimer* timer) {
  ++timer->busyCount;
  timer->countdown -= tickMs_;
  if (timer->countdown <= 0) {
    if (2 * -static_cast<int64_t>(timer->countdown) > tickMs_) {
      // Too far past the expiry to fire in this cycle: carry the
      // overshoot into the next period.
      timer->countdown = timer->period + timer->countdown;
      if (timer->countdown == 0) timer->countdown = timer->period;
    } else {
      timer->countdown = timer->period;
      if (!timer->removePending) {
        TimerEventData data{timer, timer->period};
        timer->target->sendEvent(kEventTimer, &data, tickMs_);
      }
    }
  }
  --timer->busyCount;
}

void EventTimerManager::unlink(EventTimer* timer) {
  if (timer->previous)
    timer->previous->next = timer->next;
  else
    first_ = timer->next;
  if (timer->next)
    timer->next->previous = timer->previous;
  else
    last_ = timer->previous;
  timer->previous = timer->next = nullptr;
}

void EventTimerManager::releaseTimer(EventTimer* timer) {
  unlink(timer);
  delete timer;
  if (!first_) bridge_->stopOsTimer();
}

// ---------------------------------------------------------------------------
// Asynchronous events

namespace {

std::atomic<int> g_asyncEventType{-1};

class QUIAAsyncEvent : public QEvent {
 public:
  QUIAAsyncEvent(int type, unsigned targetKey, int id)
      : QEvent(static_cast<QEvent::Type>(type)), key(targetKey), eventId(id) {}
  unsigned key;
  int eventId;
};

class QAsyncEventReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    const int type = g_asyncEventType.load();
    if (type != -1 && event->type() == type) {
      const auto* async = static_cast<QUIAAsyncEvent*>(event);
      dispatchAsyncEvent(async->eventId, async->key);
      return true;
    }
    return QObject::event(event);
  }
};

// The registry of targets. It lives for the whole process (it is never
// destroyed, so a late post during process exit finds a valid lock); start
// and stop empty it and switch it on and off.
struct AsyncEventRegistry {
  std::recursive_mutex mutex;
  bool active = false;
  std::map<unsigned, EventTarget*> targets;
  unsigned keyCounter = 0;
};

AsyncEventRegistry& registry() {
  static auto* r = new AsyncEventRegistry;
  return *r;
}

// Guards the receiver pointer apart from the registry, so that a post from a
// worker thread never waits for a target's handler.
std::mutex& receiverMutex() {
  static auto* m = new std::mutex;
  return *m;
}

QAsyncEventReceiver* g_receiver = nullptr;

}  // namespace

bool startAsyncEvents(bool withoutQt) {
  {
    AsyncEventRegistry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.targets.clear();
    r.active = true;
  }
  if (!withoutQt) {
    const int type = QEvent::registerEventType();
    std::lock_guard<std::mutex> lock(receiverMutex());
    delete g_receiver;
    g_receiver = new QAsyncEventReceiver;
    g_asyncEventType.store(type);
  }
  return true;
}

void stopAsyncEvents() {
  {
    AsyncEventRegistry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.targets.clear();
    r.active = false;
  }
  std::lock_guard<std::mutex> lock(receiverMutex());
  delete g_receiver;
  g_receiver = nullptr;
  g_asyncEventType.store(-1);
}

int asyncEventType() { return g_asyncEventType.load(); }

bool asyncEventsRunning() {
  AsyncEventRegistry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return r.active;
}

unsigned registerAsyncEventTarget(EventTarget* target) {
  if (!target) return 0;
  AsyncEventRegistry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  if (!r.active) return 0;
  unsigned key = 0;
  do {
    key = ++r.keyCounter;
  } while (key == 0 || r.targets.count(key) != 0);
  r.targets[key] = target;
  return key;
}

void unregisterAsyncEventTarget(unsigned key) {
  AsyncEventRegistry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.targets.erase(key);
}

void postAsyncEvent(unsigned key, int eventId) {
  std::lock_guard<std::mutex> lock(receiverMutex());
  if (!g_receiver) return;
  QCoreApplication::postEvent(g_receiver, new QUIAAsyncEvent(g_asyncEventType.load(), key, eventId),
                              Qt::NormalEventPriority);
}

void postEvent(unsigned key, int eventId, int mode) {
  if (mode == 1)
    dispatchAsyncEvent(eventId, key);
  else
    postAsyncEvent(key, eventId);
}

bool dispatchAsyncEvent(int eventId, unsigned key) {
  AsyncEventRegistry& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  if (!r.active) return false;
  auto it = r.targets.find(key);
  if (it == r.targets.end() || !it->second) return false;
  return it->second->sendEvent(eventId, nullptr, 0);
}

}  // namespace VL::UIA
