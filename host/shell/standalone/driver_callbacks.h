#pragma once

// What every device of the standalone application does when its driver
// calls it: a buffer switch becomes one processing call of the device with
// time information, driver messages are answered, and sample-rate changes
// and reset requests are recorded for the user-interface thread.
//
// The JACK device calls bufferSwitch from its process callback and passes
// the server's xrun, buffer-size, sample-rate, latency and shutdown
// callbacks on as messages; the ALSA device calls it from its own
// real-time thread once per period. A buffer switch only tries the callback
// mutex: a device change or a configuration step that holds it (and a
// device that is not running) makes the buffer switch skip processing, so
// the driver never stalls and the caller only hands back silence. Nothing
// here allocates, waits or logs; the thread is marked as the audio thread
// (AudioContextScope) for the whole processing.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "host/core/thread_helpers.h"
#include "host/shell/standalone/audio_device.h"

namespace VL::AB {

// Driver messages by number, as the drivers' callbacks are mapped onto
// them.
enum DriverMessage : int32_t {
  kDriverSelectorSupported = 1,
  kDriverEngineVersion = 2,
  kDriverResetRequest = 3,
  kDriverBufferSizeChange = 4,
  kDriverResyncRequest = 5,
  kDriverLatenciesChanged = 6,
  kDriverSupportsTimeInfo = 7,
  kDriverSupportsTimeCode = 8,
  kDriverMmcCommand = 9,
  kDriverSupportsInputMonitor = 10,
  kDriverSupportsInputGain = 11,
  kDriverSupportsInputMeter = 12,
  kDriverSupportsOutputGain = 13,
  kDriverSupportsOutputMeter = 14,
  kDriverOverload = 15,
};

// Event ids under which the host posts what the driver reported to the
// user-interface thread.
constexpr int kEventDeviceBufferSizeChanged = 10997;
constexpr int kEventDeviceLatenciesChanged = 10998;
constexpr int kEventDeviceResetRequest = 10999;

class DriverCallbacks {
 public:
  // The rate a driver that does not report one is taken to run at.
  static constexpr uint32_t kFallbackRate = 44100;

  explicit DriverCallbacks(AudioDevice& device) : device_(device) {}
  DriverCallbacks(const DriverCallbacks&) = delete;
  DriverCallbacks& operator=(const DriverCallbacks&) = delete;

  // The answer to a driver message; buffer-size changes, latency changes
  // and reset requests (unless suppressed) are recorded on the device,
  // overloads (xruns) are counted.
  int32_t message(int32_t selector, int32_t value) noexcept;
  // Unless notifications are suppressed, records the rate (truncated to
  // whole hertz) for the user-interface thread.
  void sampleRateDidChange(double rate) noexcept;

  // Length of a buffer in microseconds: frames x 1,000,000 / rate, the
  // rate truncated to whole hertz (the fallback rate when it is not
  // above 0).
  static int64_t bufferMicroseconds(uint32_t frames, double rate) noexcept;

  // One buffer switch: marks the thread as the audio thread, tries the
  // callback mutex and, when it is free and the device runs, calls
  // process(startUs, endUs) with the time window now - d .. now + d (d the
  // buffer's length at `rate`). Returns whether process ran; when it did
  // not, the caller only hands the buffer back (silence).
  template <class Process>
  bool bufferSwitch(uint32_t frames, double rate, Process&& process) noexcept {
    const AudioContextScope audioContext;
    const int64_t now = int64_t(microsecondsNow());
    std::unique_lock<std::mutex> lock(callbackMutex_, std::try_to_lock);
    if (!lock.owns_lock() || !running_.load(std::memory_order_acquire)) {
      skipped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    const int64_t d = bufferMicroseconds(frames, rate);
    process(now - d, now + d);
    processed_.fetch_add(1, std::memory_order_relaxed);
    return true;
  }

  // Held by configuration steps that must not meet a buffer switch.
  std::mutex& callbackMutex() { return callbackMutex_; }
  void setRunning(bool running) { running_.store(running, std::memory_order_release); }
  bool running() const { return running_.load(std::memory_order_acquire); }

  uint64_t processedBuffers() const { return processed_.load(std::memory_order_relaxed); }
  uint64_t skippedBuffers() const { return skipped_.load(std::memory_order_relaxed); }

 private:
  AudioDevice& device_;
  std::mutex callbackMutex_;
  std::atomic<bool> running_{false};
  std::atomic<uint64_t> processed_{0};
  std::atomic<uint64_t> skipped_{0};
};

}  // namespace VL::AB
