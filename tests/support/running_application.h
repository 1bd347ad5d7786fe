#pragma once

// A running application for tests that run a rack document without the
// plug-in's start-up: the gate of a rack's background worker (which builds
// and hands over the convolution models' impulses) lets work run only while
// an application runs and has not been asked to quit.
//
// Include it after headers that name a member `slots`: it brings Qt's
// keyword macros, and removes that one again.

#include "app/app_module.h"
#include "app/application.h"
#undef slots

namespace ampora_test {

class RunningApplication : public VL::UIA::AppModule {
 public:
  RunningApplication() { createApplication(); }
  ~RunningApplication() override { destroyApplication(); }
  bool createApplication() override { return attachApplication(std::make_unique<VL::UIA::Application>()); }
  void destroyApplication() override { detachApplication(); }
};

}  // namespace ampora_test
