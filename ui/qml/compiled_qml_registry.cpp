#include "ui/qml/compiled_qml_registry.h"

#include <cstring>
#include <new>

#include <QStringView>
#include <QUrl>
#include <QtQml/qqmlprivate.h>
#include <private/qv4compileddata_p.h>

namespace vl::ampora::qml {

CompiledQmlRegistry::CompiledQmlRegistry(const CompiledQmlEntry* entries, std::size_t count, QmlUnitLookup hook)
    : hook_(hook) {
  // Filled once and never rehashed: lookups are one hash and one bucket walk.
  entries_ = std::make_unique<Entry[]>(count);
  units_.reserve(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i) {
    entries_[i].built = entries[i].unit;
    units_.insert(QString::fromUtf8(entries[i].path), &entries_[i]);
  }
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

const CachedQmlUnit* CompiledQmlRegistry::find(const QString& key) const {
  const Entry* entry = units_.value(key, nullptr);
  return entry ? serve(*entry) : nullptr;
}

const CachedQmlUnit* CompiledQmlRegistry::builtUnit(const QString& key) const {
  const Entry* entry = units_.value(key, nullptr);
  return entry ? entry->built : nullptr;
}

const CachedQmlUnit* CompiledQmlRegistry::serve(const Entry& entry) {
  if (const CachedQmlUnit* served = entry.served.load(std::memory_order_acquire)) return served;
  const QV4::CompiledData::Unit* unit = entry.built->qmlData;
  // The size the unit states covers the unit and everything it refers to;
  // one smaller than its header is served as built (the engine checks it).
  const std::size_t size = unit->unitSize;
  if (size < sizeof(QV4::CompiledData::Unit)) return entry.built;
  // Units are aligned to 16 bytes, as the compiler emits them. Never freed:
  // see the header.
  void* data = ::operator new(size, std::align_val_t(16));
  std::memcpy(data, unit, size);
  auto* copy = new CachedQmlUnit{static_cast<const QV4::CompiledData::Unit*>(data), nullptr, nullptr};
  const CachedQmlUnit* expected = nullptr;
  if (entry.served.compare_exchange_strong(expected, copy, std::memory_order_acq_rel)) return copy;
  // Another thread published its copy first.
  delete copy;
  ::operator delete(data, std::align_val_t(16));
  return expected;
}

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
