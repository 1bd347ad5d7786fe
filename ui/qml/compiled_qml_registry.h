#pragma once

// Registries of QML documents compiled ahead of time. At build time Qt's QML
// cache compiler turns every ".qml" document of a resource tree into a
// compiled unit of the running Qt's QML engine (cmake/AmporaQml.cmake,
// `ampora_qml_registry`). A registry maps each document's resource path to
// its unit and installs a lookup function as one of the QML engine's
// unit-cache hooks: before the engine compiles a document it asks the hooks
// in the order they were installed, and the unit the first answer gives is
// loaded instead of the text. A unit whose header does not match the running
// engine is refused by the engine, which then compiles the stored text as
// usual.
//
// Each tree (the application's, the utilities module's, the control
// library's) has its own process-wide registry and hook, generated into the
// tree's namespace as `compiledQmlRegistry()` and `lookupCachedQmlUnit()`;
// each answers only its own paths. This header also declares the
// application's pair.
//
// The units are served from copies on the heap, made when a unit is first
// answered and kept for the life of the process. Qt builds strings that
// point straight into a unit it was given and keeps some of them in tables
// that live until its own exit handlers; a host that unloads the module
// while Qt stays loaded would leave those pointing into unmapped memory.
//
// Threads: a registry's table is filled in its constructor and only read
// afterwards; the copy of a unit is published once, atomically, so lookups
// may come from any thread. The process-wide instances are function-local
// statics (thread-safe first use).

#include <atomic>
#include <cstddef>
#include <memory>

#include <QHash>
#include <QString>

class QUrl;

namespace QQmlPrivate {
struct CachedQmlUnit;
}

namespace vl::ampora::qml {

using CachedQmlUnit = QQmlPrivate::CachedQmlUnit;
using QmlUnitLookup = const CachedQmlUnit* (*)(const QUrl& url);

// One compiled document: its resource path ("/Ampora/main.qml") and its
// unit record (static data of the module).
struct CompiledQmlEntry {
  const char* path;
  const CachedQmlUnit* unit;
};

class CompiledQmlRegistry {
 public:
  // Enters the `count` entries (the table stays the caller's, as static
  // data) and installs `hook` as a unit-cache hook of the QML engine. `hook`
  // must answer through this registry.
  CompiledQmlRegistry(const CompiledQmlEntry* entries, std::size_t count, QmlUnitLookup hook);
  // Removes the hook.
  ~CompiledQmlRegistry();

  CompiledQmlRegistry(const CompiledQmlRegistry&) = delete;
  CompiledQmlRegistry& operator=(const CompiledQmlRegistry&) = delete;

  // The unit of the document `url` names, or null: only "qrc" URLs are
  // answered, by their cleaned path (see resourceKey), compared exactly.
  const CachedQmlUnit* find(const QUrl& url) const;
  // The unit stored under exactly `key`, or null.
  const CachedQmlUnit* find(const QString& key) const;

  std::size_t size() const { return static_cast<std::size_t>(units_.size()); }
  // The unit record built into the module for `key` (not the copy that the
  // lookups serve), or null.
  const CachedQmlUnit* builtUnit(const QString& key) const;
  QmlUnitLookup hook() const { return hook_; }

  // The key a URL is looked up under: for a "qrc" URL its fully decoded path
  // with repeated "/" collapsed, "." segments dropped, ".." segments
  // resolved against the segment before them (dropped at the top), no
  // trailing "/" and one "/" in front; empty for any other scheme and for a
  // path that cleans to nothing.
  static QString resourceKey(const QUrl& url);

 private:
  struct Entry {
    const CachedQmlUnit* built = nullptr;
    mutable std::atomic<const CachedQmlUnit*> served{nullptr};
  };
  // The heap copy of an entry's unit, made on first use.
  static const CachedQmlUnit* serve(const Entry& entry);

  std::unique_ptr<Entry[]> entries_;
  QHash<QString, const Entry*> units_;
  QmlUnitLookup hook_;
};

// The process-wide registry of one tree. `Tree` supplies the generated
// table (`entries`, `count`); `Hook` is the tree's lookup function, which
// calls `lookup`. The registry is built on the first call of `instance`
// and destroyed at the process's static destruction; from then on
// `instance` answers null and `lookup` nothing.
template <typename Tree, QmlUnitLookup Hook>
class CompiledQmlTree {
 public:
  static CompiledQmlRegistry* instance() {
    if (destroyed_.load(std::memory_order_acquire)) return nullptr;
    static Holder holder;
    return destroyed_.load(std::memory_order_acquire) ? nullptr : &holder.registry;
  }

  static const CachedQmlUnit* lookup(const QUrl& url) {
    const CompiledQmlRegistry* registry = instance();
    return registry ? registry->find(url) : nullptr;
  }

 private:
  struct Holder {
    CompiledQmlRegistry registry{Tree::entries, Tree::count, Hook};
    // Runs before the registry member is destroyed.
    ~Holder() { destroyed_.store(true, std::memory_order_release); }
  };
  static inline std::atomic<bool> destroyed_{false};
};

// The application's registry: the documents of "/Ampora/" and
// "/AmporaColorSchemes/" (generated by ui/qml/CMakeLists.txt).
CompiledQmlRegistry* compiledQmlRegistry();
// The application's unit-cache hook.
const CachedQmlUnit* lookupCachedQmlUnit(const QUrl& url);

}  // namespace vl::ampora::qml
