#pragma once

// Event targets of the UI layer, the periodic event timers and the
// asynchronous event service.
//
// An event is a numeric id with an untyped data pointer and an extra integer;
// the receiver answers whether it handled it. Periodic timers share one
// operating-system timer (the base tick, 40 ms by default) and reach their
// targets as event 2 on the UI thread. Asynchronous events let any thread
// post (target key, event id) pairs that are delivered on the UI thread to the
// target registered under that key.

#include <cstdint>
#include <functional>
#include <memory>

namespace VL::UIA {

// Event ids of the UI layer.
enum EventIds : int {
  kEventTimer = 2,

  kEventMouseButton = 1000,
  kEventMouseDrag = 1001,
  kEventMouseMove = 1002,
  kEventWheel = 1003,
  kEventMouseEnter = 1004,
  kEventMouseLeave = 1005,

  kEventKeyDown = 1100,
  kEventKeyUp = 1101,
  kEventText = 1102,
  kEventModifierKey = 1103,

  kEventCommandFirst = 1200,
  kEventCommandLast = 1299,
  kEventCommand = 1200,

  kEventDragOver = 1300,
  kEventDrop = 1301,
  kEventDragLeave = 1303,

  kEventMayQuit = 10002,

  kEventOpenEditor = 101001,
  kEventCreatePlugIn = 110001,

  kEventWindowOpened = 1000000,
  kEventWindowDestroyed = 1000001,
  kEventWindowPaint = 1000002,
  kEventWindowState = 1000003,
  kEventWindowMoved = 1000004,
  kEventWindowActivated = 1000005,
  kEventWindowDeactivated = 1000006,
  kEventWindowFocusIn = 1000008,
  kEventWindowFocusOut = 1000009,
  kEventWindowPreferredSize = 1000011,
  kEventWindowClose = 1000012,
};

// The command code of the quit command (event 1200 with its data pointing to
// this 32-bit value).
constexpr int32_t kQuitCommand = 30002;

// Base of everything in the UI layer that receives events.
class EventTarget {
 public:
  virtual ~EventTarget();

  // Delivers an event; the default hands it to handleEvent.
  virtual bool sendEvent(int id, void* data, int extra);
  // Delivers an event to an observer; the default hands it to
  // handleNotification.
  virtual void notifyEvent(int id, void* data, int extra);
  // Handles one event; true when handled. The default handles nothing.
  virtual bool handleEvent(int id, void* data, int extra);
  // The observer hook; the default does nothing.
  virtual void handleNotification(int id, void* data, int extra);
};

// ---------------------------------------------------------------------------
// Periodic timers

// One periodic timer; its address is the handle the owner keeps.
struct EventTimer {
  EventTimer* previous = nullptr;
  EventTimer* next = nullptr;
  int32_t period = 0;     // milliseconds, a whole multiple of the base tick
  int32_t countdown = 0;  // milliseconds left until the next expiry
  int32_t priority = 0;   // higher values are ticked first
  EventTarget* target = nullptr;
  int32_t busyCount = 0;  // above zero while the timer is being ticked
  bool removePending = false;
};

// Data of event 2; lives only for the duration of the call.
struct TimerEventData {
  EventTimer* timer = nullptr;
  int32_t period = 0;
};

class EventTimerManager;

// The operating-system side of the timer manager: one repeating timer at
// the base tick whose expiries call EventTimerManager::tickAll on the thread
// that started it.
class AbstractEventTimerManagerOsBridge {
 public:
  virtual ~AbstractEventTimerManagerOsBridge();
  // Starts the repeating timer; nothing happens while it runs.
  virtual void startOsTimer(int intervalMs) = 0;
  // Stops it; nothing happens while it is stopped.
  virtual void stopOsTimer() = 0;
  // Records the calling thread's display-scaling context for the ticks;
  // the default records nothing.
  virtual void captureDpiContext();
};

// The bridge of this platform: a precise repeating QTimer owned by the
// bridge. It fires wherever Qt's event dispatcher runs on the UI thread: from
// the Qt runtime's pump (which checks Qt's timers against the monotonic
// clock), from a host's GLib main loop that dispatches Qt's sources, or from a
// Qt event loop.
class EventTimerManagerQtBridge : public AbstractEventTimerManagerOsBridge {
 public:
  explicit EventTimerManagerQtBridge(EventTimerManager& manager);
  ~EventTimerManagerQtBridge() override;

  void startOsTimer(int intervalMs) override;
  void stopOsTimer() override;
  // Records the calling thread's display-scaling context through the
  // platform's lazily bound functions (none on this platform).
  void captureDpiContext() override;

  bool isRunning() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Turns one operating-system timer into any number of periodic timers. One
// manager per process is current (the application's); the static addTimer
// and removeTimer work on it. UI thread only; no lock.
class EventTimerManager {
 public:
  using BridgeFactory = std::function<std::unique_ptr<AbstractEventTimerManagerOsBridge>(EventTimerManager&)>;

  static constexpr int kDefaultTickMs = 40;

  // Makes itself the current manager. Without a factory the Qt bridge is
  // used.
  explicit EventTimerManager(const BridgeFactory& bridgeFactory = {});
  // Stops the operating-system timer, stops being the current manager and
  // frees the remaining timers without sending them anything.
  ~EventTimerManager();

  EventTimerManager(const EventTimerManager&) = delete;
  EventTimerManager& operator=(const EventTimerManager&) = delete;

  // The current manager, or null.
  static EventTimerManager* current();

  // On the current manager: a new periodic timer for the target (null
  // when there is no current manager or no target).
  static EventTimer* addTimer(EventTarget* target, int periodMs, int priority);
  // On the current manager: removes the timer when it belongs to the
  // target; a null handle or another target's handle changes nothing.
  static void removeTimer(EventTarget* target, EventTimer* timer);

  // The same on this manager.
  EventTimer* add(EventTarget* target, int periodMs, int priority);
  void remove(EventTarget* target, EventTimer* timer);

  // Takes a new base tick only while no timer exists and when not 0.
  void setTickInterval(int ms);
  int tickInterval() const { return tickMs_; }

  // One tick cycle: ticks every timer in list order.
  void tickAll();

  // System time of the last tick cycle in 100-nanosecond units since
  // 1 January 1970; 0 before the first.
  int64_t lastTickTime() const { return lastTickTime_; }

  bool hasTimers() const { return first_ != nullptr; }
  // The timers in tick order (removal-marked ones included).
  const EventTimer* firstTimer() const { return first_; }

  AbstractEventTimerManagerOsBridge& bridge() { return *bridge_; }

  // The period a request becomes with base tick t: at most t gives t;
  // otherwise the nearest whole multiple of t, halves going down.
  static int32_t fitPeriod(int periodMs, int tickMs);

 private:
  void tickTimer(EventTimer* timer);
  void releaseTimer(EventTimer* timer);
  void unlink(EventTimer* timer);

  std::unique_ptr<AbstractEventTimerManagerOsBridge> bridge_;
  int32_t tickMs_ = kDefaultTickMs;
  int64_t lastTickTime_ = 0;
  EventTimer* first_ = nullptr;
  EventTimer* last_ = nullptr;
};

// ---------------------------------------------------------------------------
// Asynchronous events

// Starts the service: a new, empty target registry; unless withoutQt, a new
// Qt event type and a new receiver on the calling thread (the UI thread).
// Returns true.
bool startAsyncEvents(bool withoutQt);
// Stops it: the registry is emptied, the receiver deleted (events still
// queued for it are dropped) and the event type set to -1.
void stopAsyncEvents();
// The Qt event type of asynchronous events, -1 while stopped.
int asyncEventType();
// True while the service runs (between start and stop).
bool asyncEventsRunning();

// Registers a target under a new key and returns the key (never 0; keys are
// not reused in the process). Returns 0 while the service is stopped or for a
// null target. The target must be unregistered before it is destroyed.
unsigned registerAsyncEventTarget(EventTarget* target);
// Removes the target registered under the key; unknown keys are ignored.
// Waits for a delivery to that target that runs on another thread.
void unregisterAsyncEventTarget(unsigned key);

// Posts (key, event id) to the UI thread; callable from any thread. While
// no receiver exists the post is dropped.
void postAsyncEvent(unsigned key, int eventId);
// Mode 1 delivers at once on the calling thread; any other mode posts.
void postEvent(unsigned key, int eventId, int mode);
// The delivery step: the target registered under the key gets sendEvent
// with the id, no data and extra 0, under the registry's lock. False without
// a registry or target.
bool dispatchAsyncEvent(int eventId, unsigned key);

}  // namespace VL::UIA
