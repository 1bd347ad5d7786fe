#pragma once

// One worker thread that runs housekeeping for an owner off the thread that
// asks for it. The loop recorder, the tape decks and every undo buffer use
// one.
//
// The thread names itself "Media Lib Worker" (cut to the 15 bytes Linux
// keeps: "Media Lib Worke"; naming never fails), signals that it runs, then
// repeats: end when the stop flag is set; wait for a wake without time-out;
// call the owner's `asyncStep()`; signal that the step is done. Wakes that
// arrive while a step runs collapse into one further step, as with an
// auto-reset event. An exception from a step is caught: a failing
// housekeeping step must not end the host's process.
//
// Mode 0 measures nothing; any other mode also keeps the time the steps
// took (`busyMicroseconds`).
//
// The owner type T provides `void asyncStep()`.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/system_functions.h"

namespace vl::ampora::media {

// The name every worker of this kind gives its thread.
inline constexpr const char16_t* kAsyncerThreadName = u"Media Lib Worker";

template <class T>
class Asyncer {
 public:
  Asyncer() : state_(std::make_shared<State>()) {}
  ~Asyncer() { stop(); }
  Asyncer(const Asyncer&) = delete;
  Asyncer& operator=(const Asyncer&) = delete;

  // Sets the owner, clears the stop flag, starts the thread and waits until
  // it runs. A second start while running does nothing.
  void start(T* owner, int mode) {
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (thread_.joinable()) return;
    s.stop = false;
    s.started = false;
    s.wakePending = false;
    thread_ = std::thread([state = state_, owner, mode] { run(*state, owner, mode); });
    s.startedChanged.wait(lock, [&s] { return s.started; });
  }

  // Sets the stop flag, wakes the thread and joins it. Called from the
  // worker's own step (an owner destroyed by its own housekeeping), the
  // thread is detached instead: it ends when the step returns and touches
  // only the shared state it keeps alive itself.
  void stop() {
    State& s = *state_;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (!thread_.joinable()) return;
      s.stop = true;
      s.wakePending = true;
    }
    s.wake.notify_all();
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }

  bool running() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return thread_.joinable() && !state_->stop;
  }

  // Asks for one more step (any thread; never waits for the step).
  void wake() {
    State& s = *state_;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.wakePending = true;
      ++s.requested;
    }
    s.wake.notify_one();
  }

  // Asks for a step and waits until a step that began after this call has
  // ended. False when the worker does not run (or stops meanwhile). Must not
  // be called from a step.
  bool wakeAndWait() {
    State& s = *state_;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!thread_.joinable() || s.stop || thread_.get_id() == std::this_thread::get_id()) return false;
    const uint64_t ticket = ++s.requested;
    s.wakePending = true;
    s.wake.notify_one();
    s.done.wait(lock, [&] { return s.completed >= ticket || s.stop; });
    return s.completed >= ticket;
  }

  // Steps run so far.
  uint64_t steps() const { return state_->steps.load(); }
  // Time spent in steps (modes other than 0).
  uint64_t busyMicroseconds() const { return state_->busyMicroseconds.load(); }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::condition_variable startedChanged;
    bool stop = false;
    bool started = false;
    bool wakePending = false;
    uint64_t requested = 0;
    uint64_t completed = 0;
    std::atomic<uint64_t> steps{0};
    std::atomic<uint64_t> busyMicroseconds{0};
  };

  static void run(State& s, T* owner, int mode) {
    try {
      if (VL::GP::SetThreadDescriptionFunction describe = VL::GP::setThreadDescriptionFunction())
        describe(VL::GP::currentThreadPseudoHandle(), kAsyncerThreadName);
    } catch (...) {
      // Naming is for debuggers only; the worker runs without a name.
    }
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.started = true;
    }
    s.startedChanged.notify_all();
    for (;;) {
      uint64_t ticket = 0;
      {
        std::unique_lock<std::mutex> lock(s.mutex);
        if (s.stop) break;
        s.wake.wait(lock, [&s] { return s.wakePending; });
        s.wakePending = false;
        if (s.stop) break;
        ticket = s.requested;
      }
      const auto began = std::chrono::steady_clock::now();
      try {
        if (owner != nullptr) owner->asyncStep();
      } catch (...) {
        // The step failed; the next wake tries again.
      }
      if (mode != 0) {
        const auto spent = std::chrono::steady_clock::now() - began;
        s.busyMicroseconds.fetch_add(uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(spent).count()));
      }
      s.steps.fetch_add(1);
      {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (ticket > s.completed) s.completed = ticket;
      }
      s.done.notify_all();
    }
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.completed = s.requested;
    }
    s.done.notify_all();
  }

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace vl::ampora::media
