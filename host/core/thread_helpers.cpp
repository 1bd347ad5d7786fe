#include "host/core/thread_helpers.h"

#include <sched.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "platform/system_functions.h"
#include "platform/timing.h"
#include "platform/text.h"

namespace VL::AB {

namespace {

// Initial-exec: the module is loaded with dlopen, and a dynamically
// allocated thread-local block would be allocated by the C library on a
// thread's first access (malloc on the audio thread's first block). Static
// TLS is set up for every thread when the module loads.
thread_local int t_audioContextDepth __attribute__((tls_model("initial-exec"))) = 0;

}  // namespace

AudioContextScope::AudioContextScope() noexcept : outermost_(t_audioContextDepth++ == 0) {
  if (!outermost_) return;
  const VL::GP::FloatControlState caller = VL::GP::currentFloatControlState();
  savedMxcsr_ = caller.mxcsr;
  savedX87_ = caller.x87Control;
  VL::GP::setProcessingFloatMode();
}

AudioContextScope::~AudioContextScope() {
  --t_audioContextDepth;
  if (!outermost_) return;
  VL::GP::FloatControlState caller;
  caller.mxcsr = savedMxcsr_;
  caller.x87Control = savedX87_;
  VL::GP::restoreFloatControlState(caller);
}

bool inAudioContext() noexcept { return t_audioContextDepth > 0; }

void setCurrentThreadName(std::string name) {
  if (VL::GP::SetThreadDescriptionFunction describe = VL::GP::setThreadDescriptionFunction()) {
    const std::u16string wide = VL::GP::utf8ToWide(name);
    if (describe(VL::GP::currentThreadPseudoHandle(), wide.c_str()) < 0)
      throw std::runtime_error("Call to SetThreadDescription failed for unknown reason.");
    return;
  }
  // Without the description function: name the thread directly, cut to
  // what the system keeps (at a character boundary).
  size_t n = std::min(name.size(), VL::GP::kMaxThreadNameBytes);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  name.resize(n);
  pthread_setname_np(pthread_self(), name.c_str());
}

void setThreadPriorityLowest(pthread_t thread) {
  sched_param param{};
  param.sched_priority = 0;
  const int error = pthread_setschedparam(thread, SCHED_IDLE, &param);
  if (error != 0) std::cerr << "Could not set thread priority! error: " << error << std::endl;
}

void setCurrentThreadPriorityLowest() { setThreadPriorityLowest(pthread_self()); }

uint64_t microsecondsFromCounter(uint64_t counter, uint64_t frequency) {
  if (frequency == 0) return 0;
  return (counter / frequency) * 1000000u + (counter % frequency) * 1000000u / frequency;
}

uint64_t microsecondsNow() {
  return microsecondsFromCounter(uint64_t(VL::GP::currentTicks()), uint64_t(VL::GP::counterFrequency()));
}

}  // namespace VL::AB
