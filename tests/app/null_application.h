#pragma once

// An application object that does nothing: initialise succeeds and no timer
// ever fires. Tests derive from it and override the calls they record.

#include <cstdint>
#include <functional>

#include "app/application.h"

namespace ampora_test {

class NullApplication : public VL::UIA::IApplication {
 public:
  void setHostContext(void*) override {}
  int run() override { return 0; }
  bool initialise() override { return true; }
  void deinitialise(bool) override {}
  void quit() override {}
  void invokeAsync(std::function<void()>) override {}
  void setTimerPeriod(int) override {}
  int timerPeriod() const override { return 40; }
  uint64_t startTimer(int64_t, std::function<void()>) override { return 0; }
  void stopTimer(uint64_t) override {}
};

}  // namespace ampora_test
