#pragma once

// What the Qt Quick benchmarks share: the program's one QGuiApplication
// with the product's QML modules and types registered as the editor
// registers them (on the X server unless QT_QPA_PLATFORM says otherwise:
// run under Xvfb, llvmpipe draws), an engine's import paths, waiting for
// the next frame on the screen, and finding an item by its object name.

#include <cstdlib>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "tests/support/editor_qml_types.h"

namespace ampora_bench {

inline void quickApplication() {
  static int argc = 1;
  static char name[] = "bench_ui_qml";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    ampora_test::registerEditorQmlTypes();
    if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return existing;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

// The import paths of the editor's engine.
inline void addProductImportPaths(QQmlEngine& engine) { ampora_test::addEditorImportPaths(engine); }

// An engine set up as the editor's around a rack: the import paths, the
// stand-in `editor` with the members the rack's documents read, the rack
// model and its header.
inline void setUpRackEngine(QQmlEngine& engine, QQmlPropertyMap& editor, QObject* rack, QObject* header) {
  editor.insert(QStringLiteral("staticItemEnabled"), true);
  editor.insert(QStringLiteral("isComponentDragging"), false);
  editor.insert(QStringLiteral("wheelForControlsEnabled"), true);
  editor.insert(QStringLiteral("currentTheme"), QStringLiteral("defaultTheme"));
  addProductImportPaths(engine);
  QQmlContext* context = engine.rootContext();
  context->setContextProperty(QStringLiteral("editor"), &editor);
  context->setContextProperty(QStringLiteral("qRack"), rack);
  context->setContextProperty(QStringLiteral("qRackHeader"), header);
  context->setContextProperty(QStringLiteral("viewScaleFactor"), 1.0);
}

// Shows the window (once) and waits for its next frame on the screen;
// false when none came within 5 s.
inline bool showNextFrame(QQuickWindow& window) {
  QEventLoop loop;
  QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  if (!window.isVisible())
    window.show();
  else
    window.update();
  QElapsedTimer clock;
  clock.start();
  loop.exec();
  return clock.elapsed() < 5000;
}

// The item of that object name among `root` and its visual descendants.
inline QQuickItem* findNamed(QQuickItem* root, const QString& name) {
  if (root == nullptr) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findNamed(child, name)) return found;
  return nullptr;
}

}  // namespace ampora_bench
