#pragma once

// Helpers of the QML library tests: an engine that imports the product's
// modules from the resources (":/imports"), documents made from text, and
// a window to deliver input through.

#include <gtest/gtest.h>

#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

namespace ampora_test {

// Makes the utilities module, the control library and the design system
// importable the way the product's start-up does (before any engine exists).
void registerLibraryQmlModules();

// The body of main() for the library tests: registers the modules, then
// runs every test in a Qt GUI application (offscreen unless QT_QPA_PLATFORM
// names a platform, software scene graph).
int runLibraryQmlTests(int argc, char** argv);

// Lets queued work (deferred deletions among it) run.
inline void processEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// An engine with the import path the editor adds for the libraries.
class QmlEngineFixture : public ::testing::Test {
 protected:
  QmlEngineFixture() { engine.addImportPath(QStringLiteral(":/imports")); }

  // Creates the document `qml` (the libraries' and QtQuick's imports are
  // the caller's); null with the engine's errors recorded as a failure.
  template <typename T = QObject>
  std::unique_ptr<T> create(const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Document.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
      ADD_FAILURE() << component.errorString().toStdString();
      return nullptr;
    }
    auto* typed = qobject_cast<T*>(object.get());
    if (!typed) {
      ADD_FAILURE() << "the document's root is not of the expected type";
      return nullptr;
    }
    object.release();
    return std::unique_ptr<T>(typed);
  }

  // The errors of a document that must not load.
  QString errorsOf(const QByteArray& qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Broken.qml")));
    if (component.isError()) return component.errorString();
    std::unique_ptr<QObject> object(component.create());
    return object ? QString() : component.errorString();
  }

  // Shows `root` in a window for a few event rounds, then destroys it, so
  // that the document's bindings, animations and teardown all run once.
  static void showBrieflyAndDestroy(std::unique_ptr<QQuickItem> root) {
    QQuickWindow window;
    window.resize(400, 400);
    root->setParentItem(window.contentItem());
    window.show();
    for (int i = 0; i < 5; ++i) processEvents();
    root.reset();
    processEvents();
  }

  QQmlEngine engine;
};

}  // namespace ampora_test
