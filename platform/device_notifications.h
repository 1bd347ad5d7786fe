#pragma once

// Arrivals and removals of devices and volumes, turned into calls on the
// registered listeners.
//
// The system's event source runs one thread that watches two things:
//   - udev's device events (libudev monitor): an "add" or "remove" of a
//     device with a device node (/dev/hidraw3, /dev/snd/...) is a device
//     interface event; one without a node is another device event. udev's
//     events are only watched where udev runs (/run/udev/control exists).
//   - the mount table (/proc/self/mountinfo, which the kernel flags on every
//     change): a volume that appears or disappears is a volume event with its
//     mount point.
// Listeners are called on the user-interface thread: the UI layer installs a
// poster (setDeviceNotificationPoster) that hands a delivery to that thread,
// and the watching thread only queues each event and posts; it never calls a
// listener and never waits for the UI thread, so stopping the notifications
// (which waits for the watching thread) cannot deadlock with a listener.
// Without a poster (a program without a UI loop) the listeners are called on
// the watching thread itself. Either way the calls come one event after
// another while the listener mutex (recursive) is held: a listener may add or
// remove listeners from inside its call, and once
// removeDeviceNotificationListener returns the listener is not called again.
//
// Tests start the notifications with a source of their own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VL::GP {

// What a device interface event tells about the device.
struct DeviceInterfaceEvent {
  std::string action;      // "add" or "remove"
  std::string subsystem;   // "hidraw", "sound", "input", "usb", "block", ...
  std::string deviceType;  // udev's device type ("disk", "usb_device", ...) or ""
  std::string devicePath;  // the device node, or the sysfs path when there is none
  std::string sysPath;     // the sysfs path
};

class DeviceNotificationListener {
 public:
  virtual ~DeviceNotificationListener();
  // Every arrival or removal that is not a volume; for device interfaces
  // before onDeviceInterfaceChange.
  virtual void onDeviceChange(bool removed);
  // Arrivals and removals of device interfaces.
  virtual void onDeviceInterfaceChange(bool removed, const DeviceInterfaceEvent& event);
  // Each volume of a volume arrival or removal, by mount point.
  virtual void onVolumeChange(bool removed, const std::string& mountPoint);
};

// Passes volume events on to VolumeInfo::onVolumeChange.
class DeviceNotificationHelper : public DeviceNotificationListener {
 public:
  void onVolumeChange(bool removed, const std::string& mountPoint) override;
};

// One event of a source.
struct DeviceEvent {
  enum class Kind { Volume, DeviceInterface, Other };
  Kind kind = Kind::Other;
  bool removed = false;
  std::vector<std::string> volumes;  // Kind::Volume: the mount points, in order
  DeviceInterfaceEvent device;       // Kind::DeviceInterface
};

// Where events come from.
class DeviceEventSource {
 public:
  using Sink = std::function<void(const DeviceEvent&)>;
  virtual ~DeviceEventSource() = default;
  // Starts delivering events to `sink` (from any thread, one at a time);
  // false when it cannot start, with nothing left running.
  virtual bool start(Sink sink) = 0;
  // Stops; no event is delivered after it returns.
  virtual void stop() = 0;
};

// The system's source (udev and the mount table).
std::unique_ptr<DeviceEventSource> createSystemDeviceEventSource();
// True when udev runs on this machine, so device events can be watched.
bool udevAvailable();

// Starts the notifications with the system's source, or with `source`. True
// when they run (also when they already ran: a second start changes
// nothing); false when the source did not start.
bool startDeviceNotifications();
bool startDeviceNotifications(std::unique_ptr<DeviceEventSource> source);
// Stops the source and forgets the listeners; nothing when not started.
void stopDeviceNotifications();
bool deviceNotificationsRunning();

// Listeners are not owned and can be added only while the notifications run;
// false otherwise (or when the listener is null or already added).
bool addDeviceNotificationListener(DeviceNotificationListener* listener);
bool removeDeviceNotificationListener(DeviceNotificationListener* listener);

// Calls the listeners for one event as the notifications do (the sources
// call it; tests may too).
void dispatchDeviceEvent(const DeviceEvent& event);

// Asks for one call of deliverPendingDeviceNotifications on the thread the
// listeners belong to. Called from the watching thread, so it must neither
// block nor wait for that thread; it is called once per queued event.
using DeviceNotificationPoster = std::function<void()>;
// Installs the poster (null removes it). While one is installed, events are
// queued and delivered by deliverPendingDeviceNotifications; removing it
// waits until a post in progress has finished, so the poster's target may go
// right after.
void setDeviceNotificationPoster(DeviceNotificationPoster poster);
// Calls the listeners for every queued event, oldest first (the poster's
// thread calls it). Events queued while the notifications were stopped or
// that were left when they stopped are dropped.
void deliverPendingDeviceNotifications();

}  // namespace VL::GP
