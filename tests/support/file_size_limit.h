#pragma once

#include <sys/resource.h>

#include <csignal>

namespace ampora_test {

// The disk refuses bytes past `limit` of any file this process writes (the
// file-size limit holds for root too, unlike folder permissions); the
// signal the kernel sends then is ignored, so the write fails as on a full
// or read-only disk. The old limit and signal handling come back at the end
// of the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    applied_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool applied() const { return applied_; }

 private:
  rlimit saved_{};
  void (*savedSignal_)(int) = SIG_DFL;
  bool applied_ = false;
};

}  // namespace ampora_test
