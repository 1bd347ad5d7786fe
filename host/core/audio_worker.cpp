#include "host/core/audio_worker.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <exception>
#include <string>
#include <system_error>

#include "app/application.h"
#include "host/core/thread_helpers.h"
#include "platform/debug_log.h"

namespace VL::ORA::AUDIO {

namespace {

constexpr const char* kLogChannel = "ORA.Audio";

int futexCall(std::atomic<int32_t>* word, int op, int32_t value, const timespec* timeout) noexcept {
  static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t), "futex word");
  return int(syscall(SYS_futex, reinterpret_cast<int32_t*>(word), op | FUTEX_PRIVATE_FLAG, value, timeout, nullptr, 0));
}

}  // namespace

// ---------------------------------------------------------------------------
// AutoResetEvent

void AutoResetEvent::set() noexcept {
  if (state_.exchange(1) == 0 && waiters_.load() > 0) futexCall(&state_, FUTEX_WAKE, 1, nullptr);
}

bool AutoResetEvent::tryWait() noexcept {
  int32_t expected = 1;
  return state_.compare_exchange_strong(expected, 0);
}

void AutoResetEvent::wait() {
  waiters_.fetch_add(1);
  for (;;) {
    if (tryWait()) break;
    if (futexCall(&state_, FUTEX_WAIT, 0, nullptr) != 0 && errno != EAGAIN && errno != EINTR) {
      const int error = errno;
      waiters_.fetch_sub(1);
      throw std::system_error(error, std::system_category(), "event::wait failed in WaitForSingleObject");
    }
  }
  waiters_.fetch_sub(1);
}

bool AutoResetEvent::waitFor(std::chrono::milliseconds timeout) {
  if (tryWait()) return true;
  if (timeout.count() <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  waiters_.fetch_add(1);
  bool signalled = false;
  for (;;) {
    if (tryWait()) {
      signalled = true;
      break;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds(0)) break;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timespec relative{};
    relative.tv_sec = time_t(ns / 1000000000);
    relative.tv_nsec = long(ns % 1000000000);
    if (futexCall(&state_, FUTEX_WAIT, 0, &relative) != 0 && errno != EAGAIN && errno != EINTR && errno != ETIMEDOUT) {
      const int error = errno;
      waiters_.fetch_sub(1);
      throw std::system_error(error, std::system_category(), "event timed_wait failed in WaitForSingleObject");
    }
  }
  waiters_.fetch_sub(1);
  return signalled;
}

// ---------------------------------------------------------------------------
// Callback guard, other side

void acquireGuardHold(CallbackGuard& guard) {
  guard.holding.fetch_add(1);
  guard.ranCallback.store(false);
  guard.leftCallback.tryWait();
  if (guard.inCallback.load()) {
    guard.waiterPresent.store(true);
    try {
      while (guard.inCallback.load()) guard.leftCallback.waitFor(std::chrono::milliseconds(100));
    } catch (...) {
      guard.waiterPresent.store(false);
      guard.holding.fetch_sub(1);
      throw;
    }
    guard.waiterPresent.store(false);
  }
}

void releaseGuardHold(CallbackGuard& guard) noexcept { guard.holding.fetch_sub(1); }

GuardHold::GuardHold(CallbackGuard& guard) : guard_(guard) { acquireGuardHold(guard_); }

GuardHold::~GuardHold() { releaseGuardHold(guard_); }

void runGuarded(CallbackGuard& guard, const std::function<void()>& work) {
  GuardHold hold(guard);
  if (work) work();
}

// ---------------------------------------------------------------------------
// Worker

bool AudioBackgroundThread::applicationAllowsWork() {
  VL::UIA::Application* app = VL::UIA::runningApplication();
  return app != nullptr && !app->quitRequested();
}

AudioBackgroundThread::AudioBackgroundThread(BackgroundWork* work, Gate gate)
    : work_(work), gate_(gate != nullptr ? gate : &applicationAllowsWork) {
  thread_ = std::thread([this] { run(); });
  started_.wait();
}

AudioBackgroundThread::~AudioBackgroundThread() {
  stopRequested_.exchange(true);
  wakeEvent_.set();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();  // destroyed from its own pass: cannot join itself
    else
      thread_.join();
  }
}

void AudioBackgroundThread::run() {
  try {
    VL::AB::setCurrentThreadName(kThreadName);
  } catch (...) {
    // Naming is for debuggers only; the worker runs without a name.
  }
  started_.set();
  while (!stopRequested_.load()) {
    try {
      wakeEvent_.wait();
    } catch (const std::exception& error) {
      if (VL::GP::debugChannelEnabled(kLogChannel))
        VL::GP::debugLog(kLogChannel, std::string("Background worker wait failed: ") + error.what());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    // A wake that finds the stop request runs no pass: stopping costs at
    // most the component in hand of a pass already running.
    if (stopRequested_.load()) break;
    if (work_ == nullptr || !gate_()) continue;
    try {
      work_->runBackgroundPass(stopRequested_);
    } catch (const std::exception& error) {
      // A failing component must not end the host's process.
      if (VL::GP::debugChannelEnabled(kLogChannel))
        VL::GP::debugLog(kLogChannel, std::string("Background pass failed: ") + error.what());
    } catch (...) {
      if (VL::GP::debugChannelEnabled(kLogChannel)) VL::GP::debugLog(kLogChannel, "Background pass failed.");
    }
    passes_.fetch_add(1);
  }
}

}  // namespace VL::ORA::AUDIO
