#include "controls_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QThread>
#include <QWheelEvent>

#include <functional>

#include "ui/controls/audio_components_common.h"
#include "ui/libs/quick/mouse_cursor_helper.h"
#include "ui/libs/quick_shapes.h"

namespace controls_test {

namespace {

MessageLog*& activeLog() {
  static MessageLog* log = nullptr;
  return log;
}

bool waitUntil(const std::function<bool()>& condition, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return condition();
}

}  // namespace

const char* const kImports =
    "import QtQuick 2.15\n"
    "import \"qrc:/AudioComponentsCommon\"\n"
    "import AudioComponentsCommon 1.0\n"
    "import ColorSchemes 1.0\n";

void registerControlLibrary() {
  vl::quick::registerShapeItemTypes();
  vl::quick::registerMouseCursorHelper();
  vl::quick::support::setMouseCursorHidingEnabled(false);
  vl::halvex::audiocomponentscommon::initAudioComponentsCommonResources();
  vl::halvex::audiocomponentscommon::registerControlMenuQmlType();
}

MessageLog::MessageLog() {
  activeLog() = this;
  previous_ = qInstallMessageHandler(&MessageLog::handle);
}

MessageLog::~MessageLog() {
  qInstallMessageHandler(previous_);
  activeLog() = nullptr;
}

QStringList MessageLog::messages(QtMsgType type) const {
  QMutexLocker lock(&mutex_);
  QStringList out;
  for (const auto& entry : entries_)
    if (entry.first == type) out << entry.second;
  return out;
}

QString MessageLog::problems() const {
  return (messages(QtWarningMsg) + messages(QtCriticalMsg)).join(QLatin1Char('\n'));
}

void MessageLog::clear() {
  QMutexLocker lock(&mutex_);
  entries_.clear();
}

void MessageLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  MessageLog* log = activeLog();
  if (log == nullptr) return;
  {
    QMutexLocker lock(&log->mutex_);
    log->entries_.append({type, text});
  }
  if (log->previous_ && type != QtDebugMsg) log->previous_(type, context, text);
}

Scene::Scene(const QByteArray& body, int width, int height, const QVariantMap& context) {
  view_.setResizeMode(QQuickView::SizeRootObjectToView);
  view_.setColor(QColor(0x30, 0x30, 0x30));
  view_.engine()->addImportPath(QStringLiteral(":/ColorSchemes"));
  for (auto it = context.begin(); it != context.end(); ++it)
    view_.rootContext()->setContextProperty(it.key(), it.value());
  QQmlComponent component(view_.engine());
  component.setData(QByteArray(kImports) + "Item {\n" + body + "\n}\n",
                    QUrl(QStringLiteral("qrc:/controls_test/Scene.qml")));
  root_ = qobject_cast<QQuickItem*>(component.create());
  if (!root_) {
    error_ = component.errorString();
    return;
  }
  root_->setParentItem(view_.contentItem());
  root_->setParent(view_.contentItem());
  root_->setSize(QSizeF(width, height));
  view_.resize(width, height);
  view_.show();
  waitUntil([this] { return view_.isExposed(); });
}

QObject* Scene::find(const QString& objectName) const {
  if (!root_) return nullptr;
  if (QObject* object = root_->findChild<QObject*>(objectName)) return object;
  const QList<QQuickItem*> items = itemsNamed(objectName);
  return items.isEmpty() ? nullptr : items.first();
}

QList<QQuickItem*> Scene::itemsNamed(const QString& objectName) const {
  QList<QQuickItem*> found;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
      if (child->objectName() == objectName) found << child;
      walk(child);
    }
  };
  if (root_) walk(root_);
  return found;
}

QVariant Scene::read(const QString& objectName, const char* property) const {
  QObject* object = find(objectName);
  return object ? object->property(property) : QVariant();
}

void Scene::press(QPointF at, Qt::KeyboardModifiers modifiers) {
  QMouseEvent event(QEvent::MouseButtonPress, at, at, view_.mapToGlobal(at.toPoint()), Qt::LeftButton, Qt::LeftButton,
                    modifiers);
  QCoreApplication::sendEvent(&view_, &event);
  buttonDown_ = true;
}

void Scene::move(QPointF to, Qt::KeyboardModifiers modifiers) {
  QMouseEvent event(QEvent::MouseMove, to, to, view_.mapToGlobal(to.toPoint()), Qt::NoButton,
                    buttonDown_ ? Qt::LeftButton : Qt::NoButton, modifiers);
  QCoreApplication::sendEvent(&view_, &event);
}

void Scene::release(QPointF at, Qt::KeyboardModifiers modifiers) {
  QMouseEvent event(QEvent::MouseButtonRelease, at, at, view_.mapToGlobal(at.toPoint()), Qt::LeftButton, Qt::NoButton,
                    modifiers);
  QCoreApplication::sendEvent(&view_, &event);
  buttonDown_ = false;
}

void Scene::doubleClick(QPointF at, Qt::KeyboardModifiers modifiers) {
  press(at, modifiers);
  release(at, modifiers);
  QMouseEvent event(QEvent::MouseButtonDblClick, at, at, view_.mapToGlobal(at.toPoint()), Qt::LeftButton,
                    Qt::LeftButton, modifiers);
  QCoreApplication::sendEvent(&view_, &event);
  buttonDown_ = true;
  release(at, modifiers);
}

void Scene::wheel(QPointF at, QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
  QWheelEvent event(at, view_.mapToGlobal(at.toPoint()), QPoint(), angleDelta, Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&view_, &event);
}

QPointF Scene::centreOf(QQuickItem* item) const {
  return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)) : QPointF();
}

QImage Scene::grab(const QString& name) {
  QImage image = view_.grabWindow().convertToFormat(QImage::Format_ARGB32);
  const QString folder = QStringLiteral(AMPORA_BINARY_DIR "/test-output");
  QDir().mkpath(folder);
  image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
  return image;
}

void spin(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

}  // namespace controls_test
