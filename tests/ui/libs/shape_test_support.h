#pragma once

// Helpers of the shape library's tests: Qt messages captured for the life of
// an object, and scenes shown in a real window (the X server and the OpenGL
// scene graph under Xvfb) and grabbed to images that are also written as PNG
// files under the build folder for a look by eye.

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ui/libs/quick_shapes.h"

namespace shape_test {

// Collects every Qt message (any thread) while it lives; the handler that
// was installed before gets them too.
class MessageLog {
 public:
  MessageLog() {
    instance() = this;
    previous_ = qInstallMessageHandler(&MessageLog::handle);
  }
  ~MessageLog() {
    qInstallMessageHandler(previous_);
    instance() = nullptr;
  }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  QStringList messages(QtMsgType type) const {
    QMutexLocker lock(&mutex_);
    QStringList out;
    for (const auto& entry : entries_) {
      if (entry.first == type) out << entry.second;
    }
    return out;
  }
  bool contains(QtMsgType type, const QString& text) const {
    for (const QString& m : messages(type)) {
      if (m.contains(text)) return true;
    }
    return false;
  }
  void clear() {
    QMutexLocker lock(&mutex_);
    entries_.clear();
  }

 private:
  static MessageLog*& instance() {
    static MessageLog* log = nullptr;
    return log;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (MessageLog* log = instance()) {
      {
        QMutexLocker lock(&log->mutex_);
        log->entries_.append({type, text});
      }
      if (log->previous_ && type != QtDebugMsg) log->previous_(type, context, text);
    }
  }

  mutable QMutex mutex_;
  QList<QPair<QtMsgType, QString>> entries_;
  QtMessageHandler previous_ = nullptr;
};

// Runs the event loop until `condition` holds or `ms` milliseconds passed.
template <typename Condition>
bool waitUntil(Condition condition, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return condition();
}

// True when windows open on the X server with the OpenGL scene graph: the
// render tests need both and skip otherwise.
inline bool openGlWindowsAvailable() {
  return QGuiApplication::platformName() == QLatin1String("xcb") && QQuickWindow::sceneGraphBackend().isEmpty();
}

// A window showing one QML scene.
class Scene {
 public:
  // `qml` is the scene's document; its root item fills the window.
  Scene(const QByteArray& qml, int width, int height) {
    view_.setResizeMode(QQuickView::SizeRootObjectToView);
    view_.setColor(Qt::black);
    // The libraries' modules, where the test registered them.
    view_.engine()->addImportPath(QStringLiteral(":/imports"));
    QQmlComponent component(view_.engine());
    component.setData(qml, QUrl(QStringLiteral("file:///scene.qml")));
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

  bool ok() const { return root_ != nullptr && view_.isExposed(); }
  QString error() const { return error_; }
  QQuickView& view() { return view_; }
  QQuickItem* root() const { return root_; }
  template <typename T>
  T* find(const QString& objectName) const {
    return root_ ? root_->findChild<T*>(objectName) : nullptr;
  }

  // Renders a frame and returns it; also written as <name>.png under the
  // build folder's "test-output".
  QImage grab(const QString& name = QString()) {
    QImage image = view_.grabWindow().convertToFormat(QImage::Format_ARGB32);
    if (!name.isEmpty()) {
      const QString folder = QStringLiteral(AMPORA_BINARY_DIR "/test-output");
      QDir().mkpath(folder);
      image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return image;
  }

 private:
  QQuickView view_;
  QQuickItem* root_ = nullptr;
  QString error_;
};

// Channel-wise distance of two colours (0 to 255).
inline int colorDistance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

}  // namespace shape_test
