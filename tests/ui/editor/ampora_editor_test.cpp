// The product editor's view creation on Qt's offscreen platform: the main
// document from the compiled-in resources, the context object, the initial
// size and multisampling, and the development source overrides read from
// the settings store.

#include "ui/editor/ampora_editor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "app/embedded_quick_window.h"
#include "platform/registry.h"
#include "support/qt_test_main.h"
#include "ui/editor/editor_factory.h"

using vl::ampora::gui::AmporaEditor;

namespace {

void flushDeletions() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A settings store in a temporary folder for the duration of a test.
class TemporarySettings {
 public:
  TemporarySettings() {
    VL::GP::setRegistryHiveFolders(dir_.filePath(QStringLiteral("user")).toStdString(),
                                   dir_.filePath(QStringLiteral("machine")).toStdString());
    VL::GP::registryInit("Ampora 6");
  }
  ~TemporarySettings() {
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }
  QString path(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

TEST(AmporaEditor, CreatesItsViewFromTheCompiledInMainDocument) {
  TemporarySettings settings;
  std::unique_ptr<VL::AB::Editor> made(vl::ampora::gui::createAmporaEditor(nullptr));
  auto* editor = dynamic_cast<AmporaEditor*>(made.get());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->kind(), VL::AB::Editor::kQtWindow);
  EXPECT_FALSE(editor->hasWindow());
  // No source root set: the resources are used and nothing is mapped.
  EXPECT_EQ(editor->urlInterceptor(), nullptr);

  ASSERT_TRUE(editor->open());
  QQuickItem* root = editor->rootItem();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->objectName(), QStringLiteral("qmlMain"));
  EXPECT_EQ(editor->currentSize(), QSize(1110, 780));
  EXPECT_EQ(editor->size(), (VL::AB::EditorSize{1110, 780}));
  ASSERT_NE(editor->quickWindow(), nullptr);
  EXPECT_NE(qobject_cast<vl::qt::QuickWindow*>(editor->quickWindow()), nullptr);
  EXPECT_EQ(editor->quickWindow()->format().samples(), 8);
  EXPECT_EQ(editor->engine()->rootContext()->contextProperty(QStringLiteral("editor")).value<QObject*>(), editor);
  const QStringList imports = editor->engine()->importPathList();
  for (const char* path : {"qrc:/ColorSchemes", "qrc:/AmporaColorSchemes", "qrc:/imports"})
    EXPECT_TRUE(imports.contains(QString::fromUtf8(path))) << path << " in " << imports.join(", ").toStdString();

  made.reset();
  flushDeletions();
  EXPECT_EQ(VL::AB::EditorQML::liveEngineCount(), 0);
}

TEST(AmporaEditor, ASourceRootInTheSettingsRedirectsTheDocuments) {
  TemporarySettings settings;
  const QString root = settings.path(QStringLiteral("src"));
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/qt/qml")));
  QFile main(root + QStringLiteral("/qt/qml/main.qml"));
  ASSERT_TRUE(main.open(QIODevice::WriteOnly));
  main.write("import QtQuick 2.15\nItem { objectName: \"fromDisk\"; width: 321; height: 123 }\n");
  main.close();
  ASSERT_TRUE(VL::GP::registryWriteString("AmporaSourceRootPath", root.toStdString()));

  AmporaEditor editor(nullptr);
  ASSERT_NE(editor.urlInterceptor(), nullptr);
  EXPECT_TRUE(editor.urlInterceptor()->mappings().contains(QStringLiteral("qrc:///Ampora/")));
  EXPECT_TRUE(editor.urlInterceptor()->mappings().contains(QStringLiteral("qrc:/AmporaColorSchemes/")));
  // The other source root is not set: its prefixes stay on the resources.
  EXPECT_FALSE(editor.urlInterceptor()->mappings().contains(QStringLiteral("qrc:/ColorSchemes/")));

  editor.setupQml();
  ASSERT_NE(editor.rootItem(), nullptr);
  EXPECT_EQ(editor.rootItem()->objectName(), QStringLiteral("fromDisk"));
  EXPECT_EQ(editor.currentSize(), QSize(321, 123));
}

TEST(AmporaEditor, ASecondViewReplacesTheWindow) {
  TemporarySettings settings;
  AmporaEditor editor(nullptr);
  EXPECT_FALSE(editor.tickRunning());
  editor.setupQml();
  EXPECT_TRUE(editor.tickRunning());
  QPointer<QQuickWindow> first = editor.quickWindow();
  ASSERT_TRUE(first);
  editor.setupQml();
  flushDeletions();
  EXPECT_FALSE(first);
  ASSERT_NE(editor.quickWindow(), nullptr);
  EXPECT_EQ(editor.currentSize(), QSize(1110, 780));

  // The user-interface tick runs (without an instrument it only counts).
  QElapsedTimer waited;
  waited.start();
  while (editor.tickCount() < 2 && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GE(editor.tickCount(), 2);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
