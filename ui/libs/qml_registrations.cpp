#include "ui/libs/qml_registrations.h"

#include <QtQml/qqmlprivate.h>

namespace vl::quick {

QmlRegistrations& QmlRegistrations::instance() {
  static QmlRegistrations registrations;
  return registrations;
}

QmlRegistrations::~QmlRegistrations() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int id : types_) QQmlPrivate::qmlunregister(QQmlPrivate::TypeRegistration, quintptr(id));
  for (int id : singletons_) QQmlPrivate::qmlunregister(QQmlPrivate::SingletonRegistration, quintptr(id));
}

void QmlRegistrations::addType(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id >= 0) types_.push_back(id);
}

void QmlRegistrations::addSingleton(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id >= 0) singletons_.push_back(id);
}

size_t QmlRegistrations::typeCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return types_.size();
}

size_t QmlRegistrations::singletonCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return singletons_.size();
}

}  // namespace vl::quick
