#include "host/shell/editor_qml.h"

#include <utility>
#include <vector>

#include <QColor>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtDebug>

#include "app/embedded_quick_window.h"

namespace VL::AB {

namespace {

int g_liveEngines = 0;

EditorSize toEditorSize(const QSize& size) { return EditorSize{size.width(), size.height()}; }

}  // namespace

// ---------------------------------------------------------------------------
// EditorQt

EditorQt::EditorQt(IInstrument* instrument) : Editor(instrument) {}

EditorQt::~EditorQt() {
  QPointer<QWindow> window = m_window;
  m_window.clear();
  delete window.data();
}

EditorSize EditorQt::size() const {
  if (!m_window) return EditorSize{};
  return toEditorSize(m_window->size());
}

bool EditorQt::minimumSize(EditorSize& size) const {
  if (!m_window) return false;
  const QSize s = m_window->minimumSize();
  if (s.width() < 0 || s.height() < 0) return false;
  size = toEditorSize(s);
  return true;
}

bool EditorQt::maximumSize(EditorSize& size) const {
  if (!m_window) return false;
  const QSize s = m_window->maximumSize();
  if (s.width() < 0 || s.height() < 0) return false;
  size = toEditorSize(s);
  return true;
}

bool EditorQt::preferredSize(EditorSize& size) const {
  if (!m_window) return false;
  size = this->size();
  return true;
}

bool EditorQt::open() {
  setupQml();
  return hasWindow();
}

void EditorQt::resizeWindow(int32_t width, int32_t height) {
  if (m_window) m_window->resize(width, height);
}

void EditorQt::updateWindow() {
  if (m_window) m_window->requestUpdate();
}

void EditorQt::setWindow(QWindow* window) {
  QPointer<QWindow> previous = m_window;
  m_window = window;
  if (previous && previous.data() != window) delete previous.data();
}

// ---------------------------------------------------------------------------
// EditorQML

EditorQML::EditorQML(IInstrument* instrument) : QObject(nullptr), EditorQt(instrument) {
  m_watcher = new QFileSystemWatcher;
  m_reloadTimer = new QTimer;
  m_engine = makeEngine(nullptr);
}

EditorQML::~EditorQML() {
  if (m_rootItem) m_rootItem->disconnect(this);
  delete m_reloadTimer;
  m_reloadTimer = nullptr;
  delete m_watcher;
  m_watcher = nullptr;
  // The engine keeps a plain pointer to the interceptor.
  if (m_engine) m_engine->setUrlInterceptor(nullptr);
  m_interceptor.reset();
  if (m_engine) m_engine->deleteLater();
  m_engine = nullptr;
  // ~EditorQt deletes the window and with it the root item.
}

int EditorQML::liveEngineCount() { return g_liveEngines; }

QQmlEngine* EditorQML::makeEngine(const QQmlEngine* importPathsFrom) {
  auto* engine = new QQmlEngine;
  ++g_liveEngines;
  QObject::connect(engine, &QObject::destroyed, [] { --g_liveEngines; });
  QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError>& warnings) {
    for (const QQmlError& warning : warnings) qDebug().noquote() << warning.toString();
  });
  if (importPathsFrom) engine->setImportPathList(importPathsFrom->importPathList());
  return engine;
}

void EditorQML::addImportPath(const QString& path) {
  if (m_engine) m_engine->addImportPath(path);
}

void EditorQML::addUrlMapping(const QString& prefix, const QString& target) {
  if (!m_interceptor) m_interceptor = std::make_unique<vl::qt::QrcUrlInterceptor>();
  m_interceptor->addMapping(prefix, target);
}

void EditorQML::createView(const QUrl& url, const ObjectContextProperties& properties, const QSize& initialSize,
                           const QUrl& reloadUrl) {
  ContextProperties variants;
  for (auto it = properties.cbegin(); it != properties.cend(); ++it)
    variants.insert(it.key(), QVariant::fromValue<QObject*>(it.value()));
  createView(url, variants, initialSize, reloadUrl);
}

void EditorQML::createView(const QUrl& url, const ContextProperties& properties, const QSize& initialSize,
                           const QUrl& reloadUrl) {
  if (m_interceptor && m_engine) m_engine->setUrlInterceptor(m_interceptor.get());

  // A window made before goes: a second view never leaves an orphan window.
  if (m_rootItem) m_rootItem->disconnect(this);
  m_rootItem.clear();
  auto* window = new vl::qt::QuickWindow(nullptr);
  window->setColor(Qt::black);
  setWindow(window);

  m_loadFailed = false;
  loadQml(url, properties, false);

  // Still loading: the window takes the initial size until the document
  // reports its own. A failed load keeps the error window's size.
  if (!m_rootItem && !m_loadFailed && m_window && initialSize.width() >= 0 && initialSize.height() >= 0)
    m_window->resize(initialSize);

  setupReloadWatch(reloadUrl, [this, url, properties] { loadQml(url, properties, true); });
}

void EditorQML::loadQml(const QUrl& url, const ContextProperties& properties, bool freshEngine) {
  QQmlEngine* engine = freshEngine ? makeEngine(m_engine) : m_engine;
  if (!engine) return;
  if (freshEngine && m_interceptor) engine->setUrlInterceptor(m_interceptor.get());

  for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
    if (it.value().userType() == QMetaType::QObjectStar)
      engine->rootContext()->setContextProperty(it.key(), it.value().value<QObject*>());
    else
      engine->rootContext()->setContextProperty(it.key(), it.value());
  }

  auto* component = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, engine);
  switch (component->status()) {
    case QQmlComponent::Ready:
      completeLoad(engine, freshEngine, component);
      break;
    case QQmlComponent::Loading: {
      QPointer<QQmlEngine> guardedEngine(engine);
      QObject::connect(component, &QQmlComponent::statusChanged, this,
                       [this, guardedEngine, freshEngine, component](QQmlComponent::Status status) {
                         if (!guardedEngine) return;
                         if (status == QQmlComponent::Ready)
                           completeLoad(guardedEngine.data(), freshEngine, component);
                         else if (status == QQmlComponent::Error) {
                           component->deleteLater();
                           failLoad(guardedEngine.data(), freshEngine, component->errors());
                         }
                       });
      break;
    }
    default:
      component->deleteLater();
      failLoad(engine, freshEngine, component->errors());
      break;
  }
}

void EditorQML::completeLoad(QQmlEngine* engine, bool freshEngine, QQmlComponent* component) {
  QObject* root = component->create();
  const QList<QQmlError> errors = component->errors();
  component->deleteLater();
  auto* item = qobject_cast<QQuickItem*>(root);
  if (!item) {
    // A document whose root is not an item cannot be shown in the window.
    QList<QQmlError> failure = errors;
    if (root) {
      delete root;
      QQmlError error;
      error.setUrl(component->url());
      error.setDescription(QStringLiteral("The main document's root object is not an Item."));
      failure.append(error);
    }
    failLoad(engine, freshEngine, failure);
    return;
  }
  if (freshEngine) {
    QQmlEngine* old = m_engine;
    m_engine = engine;
    if (old) {
      old->setUrlInterceptor(nullptr);
      old->deleteLater();
    }
  }
  // The previous document (made by the engine just released) goes.
  if (m_rootItem && m_rootItem.data() != item) {
    m_rootItem->disconnect(this);
    m_rootItem->setParentItem(nullptr);
    m_rootItem->deleteLater();
  }
  m_rootItem = item;
  attachRootItem(item);
  emit onQMLLoadComplete();
}

void EditorQML::failLoad(QQmlEngine* engine, bool freshEngine, const QList<QQmlError>& errors) {
  m_loadFailed = true;
  if (m_window) {
    m_window->resize(800, 600);
    if (auto* quick = qobject_cast<QQuickWindow*>(m_window.data())) quick->setColor(Qt::red);
  }
  if (freshEngine && engine && engine != m_engine) {
    engine->setUrlInterceptor(nullptr);
    engine->deleteLater();
  }
  for (const QQmlError& error : errors) qDebug().noquote() << error.toString();
  emit onQMLLoadError(errors);
}

void EditorQML::attachRootItem(QQuickItem* item) {
  auto* window = qobject_cast<QQuickWindow*>(m_window.data());
  if (!item) return;
  if (window) {
    item->setParentItem(window->contentItem());
    item->setParent(window);
  }
  connect(item, &QQuickItem::widthChanged, this, &EditorQML::updateSizeFromRootItem);
  connect(item, &QQuickItem::heightChanged, this, &EditorQML::updateSizeFromRootItem);
  connect(item, &QQuickItem::scaleChanged, this, &EditorQML::updateSizeFromRootItem);
  updateSizeFromRootItem();
}

void EditorQML::updateSizeFromRootItem() {
  if (!m_rootItem) return;
  const qreal scale = m_rootItem->scale();
  setSize(QSize(static_cast<int>(m_rootItem->width() * scale), static_cast<int>(m_rootItem->height() * scale)));
}

void EditorQML::setSize(const QSize& size) {
  if (size == m_size) return;
  m_size = size;
  emit sizeChanged(size);
  if (m_window) {
    m_window->resize(size);
    m_window->requestUpdate();
  }
}

bool EditorQML::keyboardGrabEnabled() const {
  const vl::qt::QuickWindow* window = editorWindow();
  return window && window->keyboardGrab();
}

void EditorQML::setKeyboardGrabEnabled(bool keyboardGrabEnabled) {
  if (vl::qt::QuickWindow* window = editorWindow()) window->setKeyboardGrab(keyboardGrabEnabled);
  emit keyboardGrabEnabledChanged(keyboardGrabEnabled);
}

QQuickWindow* EditorQML::quickWindow() const { return qobject_cast<QQuickWindow*>(m_window.data()); }

vl::qt::QuickWindow* EditorQML::editorWindow() const { return qobject_cast<vl::qt::QuickWindow*>(m_window.data()); }

int32_t EditorQML::parameterAt(int32_t x, int32_t y) const {
  if (!m_rootItem) return -1;
  const QPointF scenePoint(x, y);
  std::vector<QQuickItem*> stack{m_rootItem.data()};
  while (!stack.empty()) {
    QQuickItem* item = stack.back();
    stack.pop_back();
    if (!item || !item->isVisible()) continue;
    const QVariant value = item->property("automationParameter");
    if (value.isValid() && !value.isNull() && !value.toString().isEmpty() &&
        item->contains(item->mapFromScene(scenePoint))) {
      bool ok = false;
      const int parameter = value.toInt(&ok);
      return ok ? parameter : -1;
    }
    for (QQuickItem* child : item->childItems()) stack.push_back(child);
  }
  return -1;
}

QPoint EditorQML::mapToGlobal(const QPoint& point) const { return m_window ? m_window->mapToGlobal(point) : point; }

QPoint EditorQML::mapFromGlobal(const QPoint& point) const { return m_window ? m_window->mapFromGlobal(point) : point; }

void EditorQML::setSamples(int count) {
  if (!m_window) return;
  QSurfaceFormat format = m_window->format();
  format.setSamples(count);
  m_window->setFormat(format);
}

void EditorQML::setupReloadWatch(const QUrl& url, std::function<void()> reload) {
  if (!m_watcher || !m_reloadTimer) return;
  const QStringList files = m_watcher->files();
  const QStringList folders = m_watcher->directories();
  if (!files.isEmpty()) m_watcher->removePaths(files);
  if (!folders.isEmpty()) m_watcher->removePaths(folders);
  m_watcher->disconnect(m_reloadTimer);
  m_reloadTimer->disconnect(this);

  if (url.isEmpty()) return;
  if (!url.isLocalFile()) {
    qDebug("reloadOnChange=true specified but Url is not a local file.");
    return;
  }

  // The folder of the document (or the folder the URL names) with all its
  // files and sub-folders.
  const QFileInfo info(url.toLocalFile());
  const QString root = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  QStringList paths{root};
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) paths.append(it.next());
  m_watcher->addPaths(paths);

  m_reloadTimer->setSingleShot(true);
  m_reloadTimer->setInterval(100);
  QObject::connect(m_watcher, &QFileSystemWatcher::fileChanged, m_reloadTimer, [this] { m_reloadTimer->start(); });
  QObject::connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_reloadTimer, [this] { m_reloadTimer->start(); });
  QObject::connect(m_reloadTimer, &QTimer::timeout, this, [reload = std::move(reload)] { reload(); });
}

}  // namespace VL::AB
