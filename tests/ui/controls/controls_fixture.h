#pragma once

// Helpers of the control library's tests: the library registered as the
// product's start-up does, scenes of controls shown in a real window (the X
// server and the OpenGL scene graph under Xvfb; offscreen without a display),
// pointer and wheel events sent to that window as a user's, and the Qt
// messages of a test collected.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QMutex>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace controls_test {

// The imports every scene starts with: QtQuick, the library by folder, its
// native module and the colour schemes.
extern const char* const kImports;

// Registers the shape library, the cursor helper (with pointer hiding off),
// the control library's bundles and registry and `ControlMenu`.
void registerControlLibrary();

// Collects the warnings, criticals and debug messages of Qt while it lives.
class MessageLog {
 public:
  MessageLog();
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  QStringList messages(QtMsgType type) const;
  // Warnings and criticals, one per line.
  QString problems() const;
  void clear();

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

  mutable QMutex mutex_;
  QList<QPair<QtMsgType, QString>> entries_;
  QtMessageHandler previous_ = nullptr;
};

// A window showing one scene: `body` (QML object declarations) inside an
// `Item` filling the window, after kImports, with `context` as context
// properties of the view's engine.
class Scene {
 public:
  Scene(const QByteArray& body, int width = 300, int height = 200, const QVariantMap& context = QVariantMap());

  bool ok() const { return root_ != nullptr && view_.isExposed(); }
  QString error() const { return error_; }
  QQuickView& view() { return view_; }
  QQuickItem* root() const { return root_; }
  // The object of that objectName below the root (its own or a document's
  // internal one).
  QObject* find(const QString& objectName) const;
  QQuickItem* item(const QString& objectName) const { return qobject_cast<QQuickItem*>(find(objectName)); }
  QVariant read(const QString& objectName, const char* property) const;
  // Every item of that objectName in the visual tree below the root, in
  // tree order (Repeater delegates among them).
  QList<QQuickItem*> itemsNamed(const QString& objectName) const;

  // Pointer and wheel input at window coordinates, with modifiers.
  void press(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void move(QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void release(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void doubleClick(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void wheel(QPointF at, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The centre of an item in window coordinates.
  QPointF centreOf(QQuickItem* item) const;

  // Renders a frame; also written as <name>.png under the build folder's
  // "test-output".
  QImage grab(const QString& name);

 private:
  QQuickView view_;
  QQuickItem* root_ = nullptr;
  QString error_;
  bool buttonDown_ = false;
};

// Runs the event loop for `ms` milliseconds.
void spin(int ms);

}  // namespace controls_test
