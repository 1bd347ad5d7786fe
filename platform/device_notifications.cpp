#include "platform/device_notifications.h"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/debug_log.h"
#include "platform/system_functions.h"
#include "platform/system_info.h"
#include "platform/volumes.h"

namespace VL::GP {

namespace {

constexpr const char* kChannel = "+GP.DeviceNotifications";

// Events queued for the poster's thread beyond this many are dropped (a
// thread that delivers nothing for that long has stopped listening).
constexpr std::size_t kMaxPendingEvents = 1024;

struct NotificationState {
  std::mutex startMutex;  // start and stop
  std::atomic<bool> started{false};
  std::unique_ptr<DeviceEventSource> source;
  std::recursive_mutex listenerMutex;
  std::vector<DeviceNotificationListener*> listeners;
  // Held while the poster is called or replaced; never while a listener runs.
  std::mutex posterMutex;
  DeviceNotificationPoster poster;
  // Events waiting for the poster's thread; only held to move events.
  std::mutex queueMutex;
  std::deque<DeviceEvent> pending;
  std::size_t dropped = 0;
};

NotificationState& state() {
  static NotificationState* s = new NotificationState();  // lives until the process ends
  return *s;
}

// Calls `call` on every listener in order. The list is read again before
// each call, and the position moves on only when the listener called is
// still there, so a listener that removes itself does not make the loop
// skip the next one.
template <class Call>
void forEachListener(Call call) {
  NotificationState& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.listenerMutex);
  std::size_t i = 0;
  // Once the notifications stop, their listeners are forgotten: no further
  // call, also in the middle of an event.
  while (i < s.listeners.size() && s.started.load()) {
    DeviceNotificationListener* listener = s.listeners[i];
    call(listener, i);
    if (i < s.listeners.size() && s.listeners[i] == listener) ++i;
  }
}

std::vector<std::string> mountedVolumeNames() {
  std::vector<std::string> names;
  for (const Volume& v : DETAIL::scanVolumes()) names.push_back(v.name);
  return names;  // sorted by name
}

// ---------------------------------------------------------------------------
// The system's source: udev's monitor and the mount table, watched by one
// thread.

class SystemDeviceEventSource final : public DeviceEventSource {
 public:
  ~SystemDeviceEventSource() override { stop(); }

  bool start(Sink sink) override {
    stop();
    auto shared = std::make_shared<Shared>();
    shared->sink = std::move(sink);
    shared->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (shared->wakeFd < 0) {
      debugLog(kChannel, std::string("cannot start: ") + std::strerror(errno));
      return false;
    }
    if (udevAvailable()) {
      shared->context = udev_new();
      if (shared->context) shared->monitor = udev_monitor_new_from_netlink(shared->context, "udev");
      if (!shared->monitor || udev_monitor_enable_receiving(shared->monitor) != 0) {
        debugLog(kChannel, "cannot watch udev's device events; devices arriving are not reported");
        if (shared->monitor) udev_monitor_unref(shared->monitor);
        shared->monitor = nullptr;
      }
    } else {
      debugLog(kChannel, "udev does not run here; devices arriving are not reported");
    }
    // Only the kernel's own mount table signals changes.
    const std::string table = systemPath("/proc/self/mountinfo").string();
    shared->mountFd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
    struct statfs fsInfo {};
    constexpr long kProcSuperMagic = 0x9fa0;
    if (shared->mountFd >= 0 && (::fstatfs(shared->mountFd, &fsInfo) != 0 || fsInfo.f_type != kProcSuperMagic)) {
      ::close(shared->mountFd);
      shared->mountFd = -1;
    }
    if (shared->mountFd >= 0) shared->mounted = mountedVolumeNames();
    try {
      thread_ = std::thread(&SystemDeviceEventSource::run, shared);
    } catch (const std::system_error& e) {
      debugLog(kChannel, std::string("cannot start the notification thread: ") + e.what());
      return false;
    }
    shared_ = std::move(shared);
    return true;
  }

  void stop() override {
    if (!shared_) return;
    shared_->stopping.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(shared_->wakeFd, &one, sizeof one);
    if (thread_.joinable()) {
      if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // stopped from a listener: the thread ends after this event
      } else {
        thread_.join();
      }
    }
    shared_.reset();
  }

 private:
  struct Shared {
    Sink sink;
    std::atomic<bool> stopping{false};
    int wakeFd = -1;
    int mountFd = -1;
    struct udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    std::vector<std::string> mounted;

    ~Shared() {
      if (monitor) udev_monitor_unref(monitor);
      if (context) udev_unref(context);
      if (mountFd >= 0) ::close(mountFd);
      if (wakeFd >= 0) ::close(wakeFd);
    }
  };

  static void run(std::shared_ptr<Shared> shared) {
    if (const SetThreadDescriptionFunction name = setThreadDescriptionFunction()) {
      name(currentThreadPseudoHandle(), u"VL-DeviceNotify");
    }
    while (!shared->stopping.load()) {
      pollfd fds[3] = {};
      nfds_t count = 0;
      fds[count++] = pollfd{shared->wakeFd, POLLIN, 0};
      const nfds_t monitorIndex = shared->monitor ? count : 99;
      if (shared->monitor) fds[count++] = pollfd{udev_monitor_get_fd(shared->monitor), POLLIN, 0};
      const nfds_t mountIndex = shared->mountFd >= 0 ? count : 99;
      if (shared->mountFd >= 0) fds[count++] = pollfd{shared->mountFd, POLLPRI, 0};
      const int ready = ::poll(fds, count, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        debugLog(kChannel, std::string("stopped watching: ") + std::strerror(errno));
        return;
      }
      if (fds[0].revents != 0 || shared->stopping.load()) return;
      if (monitorIndex < count && (fds[monitorIndex].revents & POLLIN)) readDevices(*shared);
      if (mountIndex < count && (fds[mountIndex].revents & (POLLPRI | POLLERR))) readMounts(*shared);
    }
  }

  static void readDevices(Shared& shared) {
    while (udev_device* device = udev_monitor_receive_device(shared.monitor)) {
      const char* action = udev_device_get_action(device);
      const std::string what = action ? action : "";
      if ((what == "add" || what == "remove") && !shared.stopping.load()) {
        DeviceEvent event;
        event.removed = what == "remove";
        const char* node = udev_device_get_devnode(device);
        event.kind = node ? DeviceEvent::Kind::DeviceInterface : DeviceEvent::Kind::Other;
        auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
        event.device.action = what;
        event.device.subsystem = text(udev_device_get_subsystem(device));
        event.device.deviceType = text(udev_device_get_devtype(device));
        event.device.sysPath = text(udev_device_get_syspath(device));
        event.device.devicePath = node ? std::string(node) : event.device.sysPath;
        shared.sink(event);
      }
      udev_device_unref(device);
    }
  }

  static void readMounts(Shared& shared) {
    const std::vector<std::string> now = mountedVolumeNames();
    DeviceEvent gone;
    gone.kind = DeviceEvent::Kind::Volume;
    gone.removed = true;
    std::set_difference(shared.mounted.begin(), shared.mounted.end(), now.begin(), now.end(),
                        std::back_inserter(gone.volumes));
    DeviceEvent arrived;
    arrived.kind = DeviceEvent::Kind::Volume;
    std::set_difference(now.begin(), now.end(), shared.mounted.begin(), shared.mounted.end(),
                        std::back_inserter(arrived.volumes));
    shared.mounted = now;
    if (!gone.volumes.empty() && !shared.stopping.load()) shared.sink(gone);
    if (!arrived.volumes.empty() && !shared.stopping.load()) shared.sink(arrived);
  }

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Listeners

DeviceNotificationListener::~DeviceNotificationListener() = default;
void DeviceNotificationListener::onDeviceChange(bool) {}
void DeviceNotificationListener::onDeviceInterfaceChange(bool, const DeviceInterfaceEvent&) {}
void DeviceNotificationListener::onVolumeChange(bool, const std::string&) {}

void DeviceNotificationHelper::onVolumeChange(bool removed, const std::string& mountPoint) {
  VolumeInfo::onVolumeChange(removed, mountPoint);
}

bool addDeviceNotificationListener(DeviceNotificationListener* listener) {
  NotificationState& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.listenerMutex);
  if (!listener || !s.started.load()) return false;
  if (std::find(s.listeners.begin(), s.listeners.end(), listener) != s.listeners.end()) return false;
  s.listeners.push_back(listener);
  return true;
}

bool removeDeviceNotificationListener(DeviceNotificationListener* listener) {
  NotificationState& s = state();
  std::lock_guard<std::recursive_mutex> lock(s.listenerMutex);
  if (!s.started.load()) return false;  // forgotten when the notifications stopped
  const auto it = std::find(s.listeners.begin(), s.listeners.end(), listener);
  if (it == s.listeners.end()) return false;
  s.listeners.erase(it);
  return true;
}

void dispatchDeviceEvent(const DeviceEvent& event) {
  switch (event.kind) {
    case DeviceEvent::Kind::Volume:
      for (const std::string& volume : event.volumes) {
        forEachListener([&](DeviceNotificationListener* l, std::size_t) { l->onVolumeChange(event.removed, volume); });
      }
      break;
    case DeviceEvent::Kind::DeviceInterface:
      forEachListener([&](DeviceNotificationListener* l, std::size_t i) {
        l->onDeviceChange(event.removed);
        const auto& list = state().listeners;
        if (i < list.size() && list[i] == l && state().started.load())
          l->onDeviceInterfaceChange(event.removed, event.device);
      });
      break;
    case DeviceEvent::Kind::Other:
      forEachListener([&](DeviceNotificationListener* l, std::size_t) { l->onDeviceChange(event.removed); });
      break;
  }
}

// ---------------------------------------------------------------------------
// Delivery

namespace {

bool takePending(DeviceEvent& event) {
  NotificationState& s = state();
  std::lock_guard<std::mutex> lock(s.queueMutex);
  if (s.pending.empty()) return false;
  event = std::move(s.pending.front());
  s.pending.pop_front();
  return true;
}

void dropPending() {
  NotificationState& s = state();
  std::lock_guard<std::mutex> lock(s.queueMutex);
  s.pending.clear();
}

// The sources' sink, on the watching thread: with a poster, queue the event
// and post its delivery; without one, deliver here (after anything still
// queued from a poster that was removed, so the order holds).
void receiveDeviceEvent(const DeviceEvent& event) {
  NotificationState& s = state();
  {
    std::lock_guard<std::mutex> posterLock(s.posterMutex);
    if (s.poster) {
      bool queued = false;
      {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        if (s.pending.size() < kMaxPendingEvents) {
          s.pending.push_back(event);
          queued = true;
        } else {
          ++s.dropped;
        }
      }
      if (queued) {
        s.poster();
      } else if (debugChannelEnabled(kChannel)) {
        debugLog(kChannel, "the user-interface thread delivers no events; an event was dropped");
      }
      return;
    }
  }
  deliverPendingDeviceNotifications();
  if (s.started.load()) dispatchDeviceEvent(event);
}

}  // namespace

void setDeviceNotificationPoster(DeviceNotificationPoster poster) {
  NotificationState& s = state();
  std::lock_guard<std::mutex> lock(s.posterMutex);
  s.poster = std::move(poster);
}

void deliverPendingDeviceNotifications() {
  NotificationState& s = state();
  DeviceEvent event;
  while (takePending(event)) {
    if (!s.started.load()) {
      dropPending();
      return;
    }
    dispatchDeviceEvent(event);
  }
}

// ---------------------------------------------------------------------------
// Start and stop

bool udevAvailable() { return ::access("/run/udev/control", F_OK) == 0; }

std::unique_ptr<DeviceEventSource> createSystemDeviceEventSource() {
  return std::make_unique<SystemDeviceEventSource>();
}

bool startDeviceNotifications() {
  {
    std::lock_guard<std::mutex> lock(state().startMutex);
    if (state().started.load()) return true;
  }
  return startDeviceNotifications(createSystemDeviceEventSource());
}

bool startDeviceNotifications(std::unique_ptr<DeviceEventSource> source) {
  NotificationState& s = state();
  {
    // The listeners of an earlier run are forgotten. Not under the start
    // lock: a listener's lock may be held around a stop, and the listener
    // lock is held around a listener call.
    std::lock_guard<std::recursive_mutex> listenerLock(s.listenerMutex);
    if (!s.started.load()) s.listeners.clear();
  }
  std::lock_guard<std::mutex> lock(s.startMutex);
  if (s.started.load()) return true;
  dropPending();
  // Marked started before the source runs, so its first event counts.
  s.started.store(true);
  if (!source || !source->start(receiveDeviceEvent)) {
    s.started.store(false);
    return false;
  }
  s.source = std::move(source);
  return true;
}

void stopDeviceNotifications() {
  NotificationState& s = state();
  std::unique_ptr<DeviceEventSource> source;
  {
    std::lock_guard<std::mutex> lock(s.startMutex);
    if (!s.started.load()) return;
    s.started.store(false);
    source = std::move(s.source);
  }
  // Waits for the watching thread, holding no lock of ours: with a poster
  // that thread only queues and posts, so this cannot wait for a listener.
  // The listeners are forgotten without taking their lock (which a listener
  // call on the UI thread holds): none is called once `started` is clear,
  // and the next start empties the list.
  source->stop();
  source.reset();
  dropPending();
}

bool deviceNotificationsRunning() { return state().started.load(); }

}  // namespace VL::GP
