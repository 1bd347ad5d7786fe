#include "ui/qml/compiled_qml_registry.h"

#include <QStringView>
#include <QUrl>
#include <QtQml/qqmlprivate.h>

namespace vl::ampora::qml {

CompiledQmlRegistry::CompiledQmlRegistry(const CompiledQmlEntry* entries, std::size_t count, QmlUnitLookup hook)
    : hook_(hook) {
  // Filled once and never rehashed: lookups are one hash and one bucket walk.
  units_.reserve(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i) units_.insert(QString::fromUtf8(entries[i].path), entries[i].unit);
  if (hook_) {
    // Registration kind 6 (unit-cache hook), hook structure version 0.
    QQmlPrivate::RegisterQmlUnitCacheHook registration{0, hook_};
    QQmlPrivate::qmlregister(QQmlPrivate::QmlUnitCacheHookRegistration, &registration);
  }
}

CompiledQmlRegistry::~CompiledQmlRegistry() {
  if (hook_) QQmlPrivate::qmlunregister(QQmlPrivate::QmlUnitCacheHookRegistration, quintptr(hook_));
}

const CachedQmlUnit* CompiledQmlRegistry::find(const QUrl& url) const {
  const QString key = resourceKey(url);
  return key.isEmpty() ? nullptr : find(key);
}

const CachedQmlUnit* CompiledQmlRegistry::find(const QString& key) const { return units_.value(key, nullptr); }

QString CompiledQmlRegistry::resourceKey(const QUrl& url) {
  if (url.scheme() != QLatin1String("qrc")) return QString();
  const QString path = url.path(QUrl::FullyDecoded);
  const QStringView view(path);
  QString key;
  key.reserve(path.size() + 1);
  const int n = path.size();
  int i = 0;
  while (i < n) {
    while (i < n && view[i] == QLatin1Char('/')) ++i;
    int end = i;
    while (end < n && view[end] != QLatin1Char('/')) ++end;
    const QStringView segment = view.mid(i, end - i);
    i = end;
    if (segment.isEmpty() || segment == QLatin1String(".")) continue;
    if (segment == QLatin1String("..")) {
      // Up one segment; above the top there is nothing to drop.
      const int cut = key.lastIndexOf(QLatin1Char('/'));
      if (cut >= 0) key.truncate(cut);
      continue;
    }
    key += QLatin1Char('/');
    key += segment;
  }
  return key;
}

}  // namespace vl::ampora::qml
