#pragma once

// The audio background worker and the callback guard.
//
// Some components have work that must not run inside an audio callback:
// convolution components prepare impulse responses, the tape decks load
// audio files. One worker thread per audio rack, "Audio Background Worker",
// sleeps on an auto-reset event; components wake it from any thread (the
// audio thread included: waking is one lock-free store and, only when the
// worker sleeps, one futex wake, and never allocates).
//
// Every component audio object carries a callback guard, the handshake
// between the audio thread, which runs the component's callbacks, and the
// worker or the user-interface thread, which change the component's audio
// object from outside:
//
//   audio thread (enter):   inCallback := 1; when holding != 0 the callback
//                           is skipped for this block (inCallback := 0, the
//                           waiter is signalled); else ranCallback := 1 and
//                           the callback runs; then inCallback := 0 and, when
//                           a waiter is present, leftCallback is signalled.
//   other thread (runGuarded): holding += 1; ranCallback := 0; a stale signal
//                           is consumed; while inCallback is set it waits on
//                           leftCallback in slices of 100 ms; then the work
//                           runs; holding -= 1.
//
// All flags are sequentially consistent atomics, so of "audio sets
// inCallback, then reads holding" and "other sets holding, then reads
// inCallback" at least one side sees the other: the guarded work and the
// callback never overlap. The audio thread never waits: a component whose
// audio object is being changed is skipped for that block (its buffers pass
// through unchanged), which is the same choice a failed try-lock makes.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace VL::ORA::AUDIO {

// An auto-reset event on a Linux futex. set() is lock-free and never
// blocks, so the audio thread may call it; one set releases one wait, and
// sets that arrive while nobody waits collapse into one pending signal.
class AutoResetEvent {
 public:
  AutoResetEvent() = default;
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  // Signals the event (any thread, never blocks, never allocates).
  void set() noexcept;
  // Waits without time limit and consumes the signal. A failing wait throws
  // std::system_error ("event::wait failed in WaitForSingleObject").
  void wait();
  // Waits up to the timeout; true when a signal was consumed. A zero
  // timeout only consumes a pending signal. Failures throw as wait().
  bool waitFor(std::chrono::milliseconds timeout);
  // Consumes a pending signal without waiting.
  bool tryWait() noexcept;
  bool isSignalled() const noexcept { return state_.load() != 0; }

 private:
  std::atomic<int32_t> state_{0};
  std::atomic<int32_t> waiters_{0};
};

// The callback guard of one component audio object.
struct CallbackGuard {
  // Set by the audio thread each time it runs one of the component's
  // callbacks.
  std::atomic<bool> ranCallback{false};
  // True while the audio thread is inside one of them.
  std::atomic<bool> inCallback{false};
  // Above zero while another thread works on the component.
  std::atomic<int32_t> holding{0};
  // True while another thread waits for the audio thread to leave.
  std::atomic<bool> waiterPresent{false};
  AutoResetEvent leftCallback;
  // Callbacks the audio thread skipped because another thread held the
  // component (statistics for tests and diagnostics).
  std::atomic<uint64_t> skippedCallbacks{0};

  // Audio side: true when the callback may run (then leave() must follow).
  bool enter() noexcept {
    inCallback.store(true);
    if (holding.load() != 0) {
      inCallback.store(false);
      if (waiterPresent.load()) leftCallback.set();
      skippedCallbacks.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    ranCallback.store(true);
    return true;
  }
  void leave() noexcept {
    inCallback.store(false);
    if (waiterPresent.load()) leftCallback.set();
  }
  // Audio side, outside the component's callbacks (a parameter write from
  // the audio thread): the same exclusion as enter(), without marking a
  // callback as run or skipped. True when the caller may touch the
  // component's live DSP object; then leave() must follow.
  bool enterForEdit() noexcept {
    inCallback.store(true);
    if (holding.load() != 0) {
      inCallback.store(false);
      if (waiterPresent.load()) leftCallback.set();
      return false;
    }
    return true;
  }
};

// Audio side: runs the callback under the guard; false when it was skipped.
template <class Callback>
inline bool runCallbackGuarded(CallbackGuard& guard, Callback&& callback) noexcept {
  if (!guard.enter()) return false;
  callback();
  guard.leave();
  return true;
}

// The other side: runs the work while the audio thread is kept out of the
// component's callbacks; waits for a running callback to end first (in
// slices of 100 ms, so a stalled host delays it without deadlocking it).
// The work may throw; the hold is released either way.
void runGuarded(CallbackGuard& guard, const std::function<void()>& work);

// The two halves of a hold: acquireGuardHold waits until the audio thread
// is not inside a callback of the guard and keeps it out until
// releaseGuardHold. A failing wait throws and leaves nothing held.
void acquireGuardHold(CallbackGuard& guard);
void releaseGuardHold(CallbackGuard& guard) noexcept;

// Waits until the audio thread is not inside a callback of the guard and
// keeps it out until the returned hold is destroyed.
class GuardHold {
 public:
  explicit GuardHold(CallbackGuard& guard);
  ~GuardHold();
  GuardHold(const GuardHold&) = delete;
  GuardHold& operator=(const GuardHold&) = delete;

 private:
  CallbackGuard& guard_;
};

// What the worker runs when it is woken: the audio rack's background pass.
class BackgroundWork {
 public:
  virtual ~BackgroundWork() = default;
  // Runs the pass; it ends early (after the component in hand) once
  // stopRequested is set.
  virtual void runBackgroundPass(const std::atomic<bool>& stopRequested) = 0;
};

class AudioBackgroundThread {
 public:
  static constexpr const char* kThreadName = "Audio Background Worker";
  // Decides whether a woken worker runs a pass.
  using Gate = bool (*)();

  // The default gate: a running application exists and has not been asked
  // to quit.
  static bool applicationAllowsWork();

  // Starts the thread; returns once it runs and has named itself. A null
  // work object makes every wake a no-op.
  explicit AudioBackgroundThread(BackgroundWork* work, Gate gate = &applicationAllowsWork);
  // Requests the stop, wakes the thread and joins it. A pass in progress
  // ends after the component in hand; a wake that finds the stop request
  // runs no pass.
  ~AudioBackgroundThread();
  AudioBackgroundThread(const AudioBackgroundThread&) = delete;
  AudioBackgroundThread& operator=(const AudioBackgroundThread&) = delete;

  // Wakes the worker (any thread, the audio thread included).
  void wake() noexcept { wakeEvent_.set(); }

  // Passes run so far (tests).
  uint64_t passCount() const { return passes_.load(); }
  bool stopRequested() const { return stopRequested_.load(); }
  std::thread::id threadId() const { return thread_.get_id(); }

 private:
  void run();

  BackgroundWork* work_;
  Gate gate_;
  std::atomic<bool> stopRequested_{false};
  AutoResetEvent wakeEvent_;
  AutoResetEvent started_;
  std::atomic<uint64_t> passes_{0};
  std::thread thread_;
};

}  // namespace VL::ORA::AUDIO
