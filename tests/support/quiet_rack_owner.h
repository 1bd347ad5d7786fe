#pragma once

#include "rack/database/rack_owner.h"

namespace ampora_test {

// The owner of a rack document in a test without a host: there is no
// processing to suspend and nobody to tell of changes. Whether audio counts
// as processed is fixed at construction (components that fade or defer their
// work while audio runs behave as in a playing host when it is true).
class QuietRackOwner : public VL::ORA::DB::RackOwner {
 public:
  explicit QuietRackOwner(bool processesAudio = false) : processesAudio_(processesAudio) {}
  bool processesAudio() const noexcept override { return processesAudio_; }
  void suspendHostProcessing() override {}
  void resumeHostProcessing() override {}
  void setHostTimeInfoEnabled(bool) noexcept override {}
  void dispatchQueuedEvents() noexcept override {}

 private:
  bool processesAudio_;
};

}  // namespace ampora_test
