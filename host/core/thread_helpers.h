#pragma once

// Program-wide thread and clock helpers: naming the calling thread for
// debuggers and crash reports, lowering a thread's priority, and a
// microsecond clock. Every thread the system starts names itself first.

#include <cstdint>
#include <pthread.h>
#include <string>

namespace VL::AB {

// Names the calling thread (UTF-8). Through the lazily bound thread
// description function when the system offers one (the name as UTF-16),
// else directly; names longer than the system keeps are cut. A failing
// description call throws std::runtime_error("Call to SetThreadDescription
// failed for unknown reason.").
void setCurrentThreadName(std::string name);

// Moves a thread into the lowest scheduling class. On failure writes
// "Could not set thread priority! error: " and the error number to the
// standard error stream; never throws.
void setThreadPriorityLowest(pthread_t thread);
void setCurrentThreadPriorityLowest();

// The audio context. A thread is the audio thread while it is inside a
// host's process call, and only then: the host interface marks the calling
// thread for the duration of the call (scopes nest), and code that must not
// allocate, take a blocking lock or call the host asks inAudioContext(). A
// host that processes on a pool of threads moves the mark with each call;
// the last thread that processed a block is nothing special afterwards.
// Every audio entry (the host's process call, the standalone drivers'
// callbacks) opens one, and the outermost scope also sets the processing
// floating-point mode (flush-to-zero and denormals-are-zero,
// VL::GP::setProcessingFloatMode) and gives the caller's mode back when it
// ends: a model decaying into denormals after a loud note would otherwise
// cost several times its work. Neither call allocates, locks or fails.
class AudioContextScope {
 public:
  AudioContextScope() noexcept;
  ~AudioContextScope();
  AudioContextScope(const AudioContextScope&) = delete;
  AudioContextScope& operator=(const AudioContextScope&) = delete;

 private:
  // The caller's MXCSR and x87 control word (outermost scope only).
  uint32_t savedMxcsr_ = 0;
  uint16_t savedX87_ = 0;
  bool outermost_ = false;
};
bool inAudioContext() noexcept;

// Microseconds of the high-resolution counter.
uint64_t microsecondsNow();
// (c / f) x 1,000,000 + (c mod f) x 1,000,000 / f, so that large counter
// values do not overflow.
uint64_t microsecondsFromCounter(uint64_t counter, uint64_t frequency);

}  // namespace VL::AB
