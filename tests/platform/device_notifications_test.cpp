#include "platform/device_notifications.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/system_info.h"
#include "platform/volumes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace VL::GP;

namespace {

int fakeStarts = 0;

// An event source the test drives by hand.
class FakeSource : public DeviceEventSource {
 public:
  explicit FakeSource(bool startSucceeds = true, int* stops = nullptr) : startSucceeds_(startSucceeds), stops_(stops) {}
  bool start(Sink sink) override {
    if (!startSucceeds_) return false;
    sink_ = std::move(sink);
    ++fakeStarts;
    return true;
  }
  void stop() override {
    sink_ = nullptr;
    if (stops_) ++*stops_;
  }
  void send(const DeviceEvent& event) {
    if (sink_) sink_(event);
  }

 private:
  bool startSucceeds_;
  int* stops_;
  Sink sink_;
};

struct Recorder : DeviceNotificationListener {
  std::string name;
  std::vector<std::string>* log = nullptr;
  std::function<void()> onAnyCall;
  void onDeviceChange(bool removed) override { note("device " + std::string(removed ? "removed" : "arrived")); }
  void onDeviceInterfaceChange(bool removed, const DeviceInterfaceEvent& event) override {
    note("interface " + std::string(removed ? "removed " : "arrived ") + event.devicePath);
  }
  void onVolumeChange(bool removed, const std::string& mountPoint) override {
    note("volume " + std::string(removed ? "removed " : "arrived ") + mountPoint);
  }
  void note(const std::string& what) {
    log->push_back(name + ": " + what);
    if (onAnyCall) onAnyCall();
  }
};

DeviceEvent volumeEvent(bool removed, std::vector<std::string> volumes) {
  DeviceEvent e;
  e.kind = DeviceEvent::Kind::Volume;
  e.removed = removed;
  e.volumes = std::move(volumes);
  return e;
}

DeviceEvent interfaceEvent(bool removed, const std::string& node) {
  DeviceEvent e;
  e.kind = DeviceEvent::Kind::DeviceInterface;
  e.removed = removed;
  e.device.action = removed ? "remove" : "add";
  e.device.subsystem = "hidraw";
  e.device.devicePath = node;
  return e;
}

class DeviceNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<FakeSource>(true, &stops);
    source = owned.get();
    ASSERT_TRUE(startDeviceNotifications(std::move(owned)));
    for (Recorder* r : {&first, &second, &third}) r->log = &log;
    first.name = "first";
    second.name = "second";
    third.name = "third";
  }
  void TearDown() override {
    shutdownVolumeInfo();
    stopDeviceNotifications();
    setSystemRootFolder("/");
  }

  FakeSource* source = nullptr;
  int stops = 0;
  std::vector<std::string> log;
  Recorder first, second, third;
};

}  // namespace

TEST_F(DeviceNotificationsTest, EventsReachTheListenersInOrder) {
  ASSERT_TRUE(addDeviceNotificationListener(&first));
  ASSERT_TRUE(addDeviceNotificationListener(&second));
  EXPECT_FALSE(addDeviceNotificationListener(&first));  // already there
  EXPECT_FALSE(addDeviceNotificationListener(nullptr));

  source->send(volumeEvent(false, {"/media/me/C", "/media/me/E"}));
  source->send(interfaceEvent(false, "/dev/hidraw3"));
  DeviceEvent other;
  other.kind = DeviceEvent::Kind::Other;
  other.removed = true;
  source->send(other);

  const std::vector<std::string> expected = {
      "first: volume arrived /media/me/C",
      "second: volume arrived /media/me/C",
      "first: volume arrived /media/me/E",
      "second: volume arrived /media/me/E",
      "first: device arrived",
      "first: interface arrived /dev/hidraw3",
      "second: device arrived",
      "second: interface arrived /dev/hidraw3",
      "first: device removed",
      "second: device removed",
  };
  EXPECT_EQ(log, expected);

  EXPECT_TRUE(removeDeviceNotificationListener(&first));
  EXPECT_FALSE(removeDeviceNotificationListener(&first));
  log.clear();
  source->send(interfaceEvent(true, "/dev/hidraw3"));
  EXPECT_EQ(log, (std::vector<std::string>{"second: device removed", "second: interface removed /dev/hidraw3"}));
}

TEST_F(DeviceNotificationsTest, AListenerThatRemovesItselfDoesNotMakeTheNextOneMissed) {
  addDeviceNotificationListener(&first);
  addDeviceNotificationListener(&second);
  addDeviceNotificationListener(&third);
  // Gone after its first call: no interface call, and the second still runs.
  first.onAnyCall = [&] { removeDeviceNotificationListener(&first); };
  source->send(interfaceEvent(false, "/dev/snd/controlC1"));
  EXPECT_EQ(log, (std::vector<std::string>{"first: device arrived", "second: device arrived",
                                           "second: interface arrived /dev/snd/controlC1", "third: device arrived",
                                           "third: interface arrived /dev/snd/controlC1"}));

  // A listener may add another from inside its call; it is called too.
  log.clear();
  Recorder late;
  late.name = "late";
  late.log = &log;
  third.onAnyCall = [&] { addDeviceNotificationListener(&late); };
  DeviceEvent other;
  other.kind = DeviceEvent::Kind::Other;
  source->send(other);
  EXPECT_EQ(log, (std::vector<std::string>{"second: device arrived", "third: device arrived", "late: device arrived"}));
  third.onAnyCall = nullptr;
  removeDeviceNotificationListener(&late);
}

TEST_F(DeviceNotificationsTest, StartAndStop) {
  EXPECT_TRUE(deviceNotificationsRunning());
  // A second start changes nothing.
  const int startsBefore = fakeStarts;
  EXPECT_TRUE(startDeviceNotifications(std::make_unique<FakeSource>()));
  EXPECT_TRUE(startDeviceNotifications());
  EXPECT_EQ(fakeStarts, startsBefore);  // the second source was never started

  addDeviceNotificationListener(&first);
  stopDeviceNotifications();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(deviceNotificationsRunning());
  stopDeviceNotifications();  // nothing when stopped
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(addDeviceNotificationListener(&second));  // only while running

  // A source that does not start leaves the notifications stopped.
  EXPECT_FALSE(startDeviceNotifications(std::make_unique<FakeSource>(false)));
  EXPECT_FALSE(deviceNotificationsRunning());

  // Started again, the old listeners are gone.
  auto again = std::make_unique<FakeSource>();
  FakeSource* againSource = again.get();
  ASSERT_TRUE(startDeviceNotifications(std::move(again)));
  againSource->send(interfaceEvent(false, "/dev/hidraw0"));
  EXPECT_TRUE(log.empty());
}

TEST_F(DeviceNotificationsTest, VolumeEventsReachTheVolumeList) {
  setSystemRootFolder(fs::path(AMPORA_TEST_DATA_DIR) / "volumes");
  ASSERT_TRUE(initVolumeInfo());  // registers its helper with the running notifications
  struct Seen : VolumeChangeListener {
    std::vector<std::pair<bool, Volume>> changes;
    void volumeChanged(bool removed, const Volume& volume) override { changes.emplace_back(removed, volume); }
  } seen;
  VolumeInfo::addListener("", 0, &seen);
  const unsigned before = VolumeInfo::volumeCount();

  source->send(volumeEvent(true, {"/media/me/STICK"}));
  ASSERT_EQ(seen.changes.size(), 1u);
  EXPECT_TRUE(seen.changes[0].first);
  EXPECT_EQ(seen.changes[0].second.name, "/media/me/STICK");
  EXPECT_EQ(seen.changes[0].second.kind, kVolumeRemovable);
  EXPECT_EQ(VolumeInfo::volumeCount(), before - 1);

  source->send(volumeEvent(false, {"/media/me/STICK"}));
  ASSERT_EQ(seen.changes.size(), 2u);
  EXPECT_FALSE(seen.changes[1].first);
  EXPECT_EQ(VolumeInfo::volumeCount(), before);

  // After the volume list's shut-down its helper no longer listens.
  shutdownVolumeInfo();
  source->send(volumeEvent(true, {"/media/me/STICK"}));
  EXPECT_EQ(seen.changes.size(), 2u);
}

namespace {

// A source with a thread of its own that sends one interface event after
// another until it is stopped, as the system's watching thread would.
class ThreadedSource : public DeviceEventSource {
 public:
  bool start(Sink sink) override {
    thread_ = std::thread([this, sink = std::move(sink)] {
      sourceThread = std::this_thread::get_id();
      while (!stopping_.load()) {
        sink(interfaceEvent(false, "/dev/hidraw7"));
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    return true;
  }
  void stop() override {
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<int> sent{0};
  std::thread::id sourceThread;

 private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Ends the test program when a scope does not finish in time (a deadlock
// would otherwise hang the run).
class Watchdog {
 public:
  explicit Watchdog(const char* what) : what_(what), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    finished_.notify_all();
    thread_.join();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!finished_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
      std::fprintf(stderr, "deadlock: %s did not finish\n", what_);
      std::fflush(stderr);
      std::_Exit(1);
    }
  }
  const char* what_;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

TEST(DeviceNotificationDelivery, ListenersRunOnThePostersThreadAndStoppingNeverWaitsForThem) {
  // The poster stands for the UI thread's queue: it only counts the posts,
  // and this thread (the "UI thread") delivers.
  std::atomic<int> posts{0};
  setDeviceNotificationPoster([&] { ++posts; });
  auto owned = std::make_unique<ThreadedSource>();
  ThreadedSource* source = owned.get();
  ASSERT_TRUE(startDeviceNotifications(std::move(owned)));
  auto waitForPosts = [&](int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (posts.load() < count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };

  // The listener takes a lock of the UI thread's state.
  const std::thread::id uiThread = std::this_thread::get_id();
  std::mutex uiState;
  std::atomic<bool> calledElsewhere{false};
  int calls = 0;
  struct Listener : DeviceNotificationListener {
    std::function<void()> call;
    void onDeviceChange(bool) override { call(); }
  } listener;
  listener.call = [&] {
    if (std::this_thread::get_id() != uiThread) calledElsewhere = true;
    std::lock_guard<std::mutex> lock(uiState);
    ++calls;
  };
  ASSERT_TRUE(addDeviceNotificationListener(&listener));

  waitForPosts(3);
  ASSERT_GE(posts.load(), 3);
  EXPECT_EQ(calls, 0);  // nothing is called before the UI thread delivers
  deliverPendingDeviceNotifications();
  EXPECT_GE(calls, 3);
  EXPECT_NE(source->sourceThread, uiThread);

  {
    // The UI thread is busy holding its state while events keep coming, and
    // then stops the notifications. A listener called on the watching thread
    // would wait for that lock while the UI thread waits for the watching
    // thread to end.
    std::lock_guard<std::mutex> lock(uiState);
    waitForPosts(posts.load() + 3);
    Watchdog watchdog("stopping the notifications while a listener waits for the UI thread");
    stopDeviceNotifications();
  }
  EXPECT_FALSE(calledElsewhere.load());
  // What was queued when they stopped is never delivered.
  const int before = calls;
  deliverPendingDeviceNotifications();
  EXPECT_EQ(calls, before);
  setDeviceNotificationPoster(nullptr);
}

TEST(DeviceNotificationDelivery, WithoutAPosterTheWatchingThreadCallsTheListeners) {
  auto owned = std::make_unique<ThreadedSource>();
  ThreadedSource* source = owned.get();
  ASSERT_TRUE(startDeviceNotifications(std::move(owned)));
  std::mutex mutex;
  std::condition_variable called;
  std::thread::id caller;
  struct Listener : DeviceNotificationListener {
    std::function<void()> call;
    void onDeviceChange(bool) override { call(); }
  } listener;
  listener.call = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    caller = std::this_thread::get_id();
    called.notify_all();
  };
  ASSERT_TRUE(addDeviceNotificationListener(&listener));
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(called.wait_for(lock, std::chrono::seconds(10), [&] { return caller != std::thread::id(); }));
  }
  const std::thread::id sourceThread = source->sourceThread;
  stopDeviceNotifications();  // deletes the source
  EXPECT_EQ(caller, sourceThread);
}

TEST(SystemDeviceEvents, TheSystemSourceStartsAndStops) {
  // The mount table is watched everywhere; udev's events only where udev runs.
  if (!udevAvailable()) {
    std::printf("udev does not run here: only the mount table is watched\n");
  }
  auto source = createSystemDeviceEventSource();
  std::atomic<int> events{0};
  ASSERT_TRUE(source->start([&](const DeviceEvent&) { ++events; }));
  source->stop();
  source->stop();  // twice is harmless
  ASSERT_TRUE(source->start([&](const DeviceEvent&) { ++events; }));
  source.reset();  // the destructor stops it

  ASSERT_TRUE(startDeviceNotifications());
  EXPECT_TRUE(deviceNotificationsRunning());
  stopDeviceNotifications();
  EXPECT_FALSE(deviceNotificationsRunning());
}

TEST(SystemDeviceEvents, AMountAppearingAndGoingIsAVolumeEvent) {
  // Runs in a child with a mount namespace of its own, so nothing leaks; the
  // child answers 77 when it may not mount (no privilege here).
  const ampora_test::TempFolder temp("vl-mounts");
  const fs::path& dir = temp.path();
  for (const char* sub : {"lower", "upper", "work", "mnt"}) fs::create_directories(dir / sub);
  const std::string mountPoint = (dir / "mnt").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<bool, std::vector<std::string>>> seen;
    auto source = createSystemDeviceEventSource();
    if (!source->start([&](const DeviceEvent& e) {
          if (e.kind != DeviceEvent::Kind::Volume) return;
          std::lock_guard<std::mutex> lock(mutex);
          seen.emplace_back(e.removed, e.volumes);
          changed.notify_all();
        })) {
      _exit(1);
    }
    auto waitFor = [&](std::size_t count) {
      std::unique_lock<std::mutex> lock(mutex);
      return changed.wait_for(lock, std::chrono::seconds(10), [&] { return seen.size() >= count; });
    };
    const std::string options = "lowerdir=" + (dir / "lower").string() + ",upperdir=" + (dir / "upper").string() +
                                ",workdir=" + (dir / "work").string();
    if (mount("overlay", mountPoint.c_str(), "overlay", 0, options.c_str()) != 0) _exit(77);
    if (!waitFor(1)) _exit(2);
    if (umount(mountPoint.c_str()) != 0) _exit(3);
    if (!waitFor(2)) _exit(4);
    source->stop();
    const bool ok = seen.size() == 2 && !seen[0].first && seen[0].second == std::vector<std::string>{mountPoint} &&
                    seen[1].first && seen[1].second == std::vector<std::string>{mountPoint};
    _exit(ok ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "mounting is not permitted here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
