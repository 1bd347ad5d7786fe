#pragma once

// The QML type registrations of the libraries, taken back when the
// libraries' code goes (the plug-in module is unloaded, or the process
// ends). Qt's type table outlives the module: a singleton's factory is a
// std::function whose code lives in the module, and destroying it after the
// module was unmapped crashes the host at exit. The record is made at the
// first registration, after Qt's table, so it is destroyed before it.
// Thread-safe.

#include <cstddef>
#include <mutex>
#include <vector>

namespace vl::quick {

class QmlRegistrations {
 public:
  static QmlRegistrations& instance();
  ~QmlRegistrations();

  // Ids as returned by Qt's type and singleton registrations; a failed
  // registration (a negative id) is not recorded.
  void addType(int id);
  void addSingleton(int id);
  // How many are recorded.
  size_t typeCount();
  size_t singletonCount();

 private:
  QmlRegistrations() = default;

  std::mutex mutex_;
  std::vector<int> types_;
  std::vector<int> singletons_;
};

}  // namespace vl::quick
