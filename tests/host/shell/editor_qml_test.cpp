// The QML editor base on Qt's offscreen platform with the software scene
// graph: loading, size reports, load errors, parameter lookup, reloads and
// the lifetime of windows and engines.

#include "host/shell/editor_qml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "app/embedded_quick_window.h"
#include "support/qt_test_main.h"

using VL::AB::EditorQML;
using VL::AB::EditorSize;

namespace {

QUrl dataUrl(const char* name) {
  return QUrl::fromLocalFile(QStringLiteral(AMPORA_TEST_DATA_DIR "/editor_qml/") + QString::fromUtf8(name));
}

void flushDeletions() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Runs the event loop for a while (file-change notifications, timers).
void runFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// An editor as the product makes one: the view is created by setupQml.
class TestEditor : public EditorQML {
 public:
  explicit TestEditor(QUrl url, QUrl reload = QUrl())
      : EditorQML(nullptr), url_(std::move(url)), reload_(std::move(reload)) {
    connect(this, &EditorQML::sizeChanged, [this](const QSize&) { ++sizeChanges; });
    connect(this, &EditorQML::onQMLLoadComplete, [this] { ++loads; });
    connect(this, &EditorQML::onQMLLoadError, [this](const QList<QQmlError>& e) {
      ++failures;
      errors = e;
    });
  }
  void setupQml() override { createView(url_, properties, QSize(640, 480), reload_); }

  ContextProperties properties;
  int sizeChanges = 0;
  int loads = 0;
  int failures = 0;
  QList<QQmlError> errors;

 private:
  QUrl url_;
  QUrl reload_;
};

int liveQuickWindows() {
  int n = 0;
  for (QWindow* w : QGuiApplication::allWindows())
    if (qobject_cast<QQuickWindow*>(w)) ++n;
  return n;
}

TEST(EditorQML, ReportsTheScaledSizeOfItsRoot) {
  TestEditor editor(dataUrl("scaled_root.qml"));
  EXPECT_EQ(editor.currentSize(), QSize(-1, -1));
  EXPECT_FALSE(editor.hasWindow());
  ASSERT_TRUE(editor.open());
  EXPECT_EQ(editor.loads, 1);
  EXPECT_EQ(editor.failures, 0);
  EXPECT_EQ(editor.currentSize(), QSize(750, 525));
  EXPECT_EQ(editor.sizeChanges, 1);
  ASSERT_NE(editor.quickWindow(), nullptr);
  EXPECT_EQ(editor.quickWindow()->size(), QSize(750, 525));
  EXPECT_EQ(editor.quickWindow()->color(), QColor(Qt::black));
  EXPECT_NE(editor.editorWindow(), nullptr);
  EXPECT_EQ(editor.kind(), VL::AB::Editor::kQtWindow);
  EXPECT_EQ(editor.size(), (EditorSize{750, 525}));
  EditorSize preferred;
  EXPECT_TRUE(editor.preferredSize(preferred));
  EXPECT_EQ(preferred, (EditorSize{750, 525}));
  EditorSize minimum;
  EXPECT_TRUE(editor.minimumSize(minimum));
  EXPECT_EQ(editor.rootItem()->parentItem(), editor.quickWindow()->contentItem());

  // The same size again emits nothing; a new one resizes the window.
  editor.setSize(QSize(750, 525));
  EXPECT_EQ(editor.sizeChanges, 1);
  editor.rootItem()->setScale(0.5);
  EXPECT_EQ(editor.currentSize(), QSize(500, 350));
  EXPECT_EQ(editor.sizeChanges, 2);
  EXPECT_EQ(editor.quickWindow()->size(), QSize(500, 350));
  EXPECT_EQ(editor.property("size").toSize(), QSize(500, 350));
}

TEST(EditorQML, ContextPropertiesReachTheDocument) {
  QQuickItem source;  // outlives the editor
  source.setHeight(123);
  TestEditor editor(dataUrl("context.qml"));
  editor.properties.insert(QStringLiteral("panelWidth"), 321);
  editor.properties.insert(QStringLiteral("panelSource"), QVariant::fromValue<QObject*>(&source));
  ASSERT_TRUE(editor.open());
  EXPECT_EQ(editor.currentSize(), QSize(321, 123));
}

TEST(EditorQML, LoadErrorsShowTheErrorWindow) {
  for (const char* name : {"broken.qml", "missing.qml", "not_an_item.qml"}) {
    SCOPED_TRACE(name);
    TestEditor editor(dataUrl(name));
    editor.open();
    EXPECT_EQ(editor.failures, 1);
    EXPECT_EQ(editor.loads, 0);
    EXPECT_FALSE(editor.errors.isEmpty());
    EXPECT_EQ(editor.rootItem(), nullptr);
    ASSERT_NE(editor.quickWindow(), nullptr);
    EXPECT_EQ(editor.quickWindow()->size(), QSize(800, 600));
    EXPECT_EQ(editor.quickWindow()->color(), QColor(Qt::red));
    EXPECT_EQ(editor.parameterAt(10, 10), -1);
  }
}

TEST(EditorQML, RepeatedViewsLeakNoWindowAndNoEngine) {
  flushDeletions();
  const int windowsBefore = liveQuickWindows();
  const int enginesBefore = EditorQML::liveEngineCount();
  for (int i = 0; i < 50; ++i) {
    auto editor = std::make_unique<TestEditor>(dataUrl(i % 5 == 4 ? "broken.qml" : "scaled_root.qml"));
    editor->open();
    // A second view of the same editor replaces the first window.
    if (i % 10 == 0) editor->open();
    EXPECT_EQ(liveQuickWindows(), windowsBefore + 1);
    editor.reset();
    flushDeletions();
  }
  EXPECT_EQ(liveQuickWindows(), windowsBefore);
  EXPECT_EQ(EditorQML::liveEngineCount(), enginesBefore);
}

TEST(EditorQML, KeyboardGrab) {
  TestEditor editor(dataUrl("scaled_root.qml"));
  int emitted = 0;
  bool last = false;
  QObject::connect(&editor, &EditorQML::keyboardGrabEnabledChanged, [&](bool on) {
    ++emitted;
    last = on;
  });
  editor.setKeyboardGrabEnabled(true);  // no window yet: only the signal
  EXPECT_FALSE(editor.keyboardGrabEnabled());
  editor.open();
  editor.setKeyboardGrabEnabled(true);
  EXPECT_TRUE(editor.editorWindow()->keyboardGrab());
  editor.setKeyboardGrabEnabled(true);
  EXPECT_EQ(emitted, 3);
  EXPECT_TRUE(last);
  editor.setProperty("keyboardGrabEnabled", false);
  EXPECT_FALSE(editor.keyboardGrabEnabled());
}

struct PointCase {
  int x, y, expected;
};

TEST(EditorQML, ParameterUnderAPoint) {
  TestEditor editor(dataUrl("parameters.qml"));
  EXPECT_EQ(editor.parameterAt(10, 10), -1);  // nothing loaded yet
  ASSERT_TRUE(editor.open());
  const PointCase cases[] = {
      {50, 50, 42},    // the parent (root) has no such property
      {250, 50, 9},    // the later of two overlapping siblings
      {50, 250, -1},   // invisible, with its child
      {250, 250, -1},  // not a number
      {315, 115, 3},   // a child below a parent without the property
      {350, 150, -1},  // only the parent without the property
      {150, 150, -1},  // no item with the property
  };
  for (const PointCase& c : cases) EXPECT_EQ(editor.parameterAt(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(EditorQML, UrlMappingLoadsFromElsewhere) {
  TestEditor editor(QUrl(QStringLiteral("qrc:/nowhere/scaled_root.qml")));
  editor.addUrlMapping(QStringLiteral("qrc:/nowhere/"), QStringLiteral(AMPORA_TEST_DATA_DIR "/editor_qml/"));
  ASSERT_NE(editor.urlInterceptor(), nullptr);
  ASSERT_TRUE(editor.open());
  EXPECT_EQ(editor.loads, 1);
  EXPECT_EQ(editor.currentSize(), QSize(750, 525));
}

void writeFile(const QString& path, const std::string& text) {
  std::ofstream out(path.toStdString(), std::ios::trunc);
  out << text;
}

TEST(EditorQML, ReloadsOnceWhenSourcesChange) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString main = dir.filePath(QStringLiteral("main.qml"));
  const QString other = dir.filePath(QStringLiteral("Other.qml"));
  writeFile(main, "import QtQuick 2.15\nItem { width: 100; height: 50 }\n");
  writeFile(other, "import QtQuick 2.15\nItem {}\n");
  const QUrl url = QUrl::fromLocalFile(main);

  flushDeletions();
  TestEditor editor(url, url);
  ASSERT_TRUE(editor.open());
  EXPECT_EQ(editor.currentSize(), QSize(100, 50));
  QQmlEngine* firstEngine = editor.engine();
  const int engines = EditorQML::liveEngineCount();

  writeFile(main, "import QtQuick 2.15\nItem { width: 200; height: 80 }\n");
  writeFile(other, "import QtQuick 2.15\nItem { width: 1 }\n");
  runFor(600);
  EXPECT_EQ(editor.loads, 2);
  EXPECT_EQ(editor.currentSize(), QSize(200, 80));
  EXPECT_NE(editor.engine(), firstEngine);
  flushDeletions();
  EXPECT_EQ(EditorQML::liveEngineCount(), engines);
}

TEST(EditorQML, NonLocalReloadUrlIsRefused) {
  TestEditor editor(dataUrl("scaled_root.qml"), QUrl(QStringLiteral("https://example.invalid/main.qml")));
  ASSERT_TRUE(editor.open());
  EXPECT_EQ(editor.loads, 1);
  EXPECT_EQ(editor.currentSize(), QSize(750, 525));
}

TEST(EditorQt, WindowGoesWithTheEditor) {
  flushDeletions();
  const int before = liveQuickWindows();
  QPointer<QWindow> window;
  {
    TestEditor editor(dataUrl("scaled_root.qml"));
    editor.open();
    window = editor.window();
    ASSERT_FALSE(window.isNull());
    editor.resizeWindow(300, 200);
    EXPECT_EQ(editor.size(), (EditorSize{300, 200}));
  }
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(liveQuickWindows(), before);

  // A window deleted elsewhere leaves the editor without one.
  TestEditor editor(dataUrl("scaled_root.qml"));
  editor.open();
  delete editor.window();
  EXPECT_FALSE(editor.hasWindow());
  EXPECT_EQ(editor.size(), (EditorSize{0, 0}));
  EXPECT_EQ(editor.quickWindow(), nullptr);
  EXPECT_EQ(editor.mapToGlobal(QPoint(3, 4)), QPoint(3, 4));
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
