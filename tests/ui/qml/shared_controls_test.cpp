// The rack's shared controls and the application's singletons under Qt Quick
// Test (data/controls/tst_*.qml, real mouse and wheel events in windows on
// the X server), in an engine set up as the editor's: the product's QML
// modules, the shape items, the colour-scheme singletons and the five
// application singletons at their absolute URLs. The cases get a stand-in
// `editor` context object whose `wheelForControlsEnabled` they switch.
// The run must not print a single QML warning.

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml>
#include <QtQuickTest>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "support/editor_qml_types.h"
#include "support/qt_test_main.h"
#include "support/quick_test_report.h"
#include "ui/controls/audio_components_common.h"
#include "ui/editor/ampora_editor.h"
#include "ui/editor/product_qml_modules.h"
#include "ui/libs/quick/mouse_cursor_helper.h"
#include "ui/libs/quick_shapes.h"
#include "ui/objects/quick/drawing_qml.h"
#include "ui/objects/shell/shell_types.h"

namespace {

// The title bar's members that the title bar's buttons use.
class FakeTitleBar : public QObject {
  Q_OBJECT
  Q_PROPERTY(int inputChannels MEMBER inputChannels_ NOTIFY inputChannelsChanged)
  Q_PROPERTY(QString powerButtonState MEMBER powerButtonState_ NOTIFY powerButtonStateChanged)
  Q_PROPERTY(int toggledChannel MEMBER toggledChannel_ NOTIFY toggled)
  Q_PROPERTY(int toggles MEMBER toggles_ NOTIFY toggled)
  Q_PROPERTY(int powerClicks MEMBER powerClicks_ NOTIFY powerClicked)

 public:
  Q_INVOKABLE void toggleInputChannel(int channel) {
    toggledChannel_ = channel;
    ++toggles_;
    emit toggled();
  }
  Q_INVOKABLE void clickPowerButton() {
    ++powerClicks_;
    emit powerClicked();
  }

 signals:
  void inputChannelsChanged();
  void powerButtonStateChanged();
  void toggled();
  void powerClicked();

 private:
  int inputChannels_ = 0;
  QString powerButtonState_ = QStringLiteral("Off");
  int toggledChannel_ = -1;
  int toggles_ = 0;
  int powerClicks_ = 0;
};

// The editor's members that the controls read.
class FakeEditor : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool wheelForControlsEnabled MEMBER wheelForControlsEnabled_ NOTIFY wheelForControlsEnabledChanged)

 signals:
  void wheelForControlsEnabledChanged();

 private:
  bool wheelForControlsEnabled_ = true;
};

// As the product's start-up and the editor's engine set-up do.
void registerModules() {
  ampora_test::registerEditorQmlTypes();
  // The cases' pointer events are synthesised: the drags follow the event
  // positions, as with the touch-screen mode, instead of the frozen pointer.
  vl::quick::support::setMouseCursorHidingEnabled(false);
}

class QuickTestSetup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    ampora_test::addEditorImportPaths(*engine);
    engine->rootContext()->setContextProperty(QStringLiteral("editor"), &editor_);
    engine->rootContext()->setContextProperty(QStringLiteral("qTitleBar"), &titleBar_);
  }

 private:
  FakeEditor editor_;
  FakeTitleBar titleBar_;
};

TEST(SharedControls, PassTheirQuickTestsWithoutWarnings) {
  QuickTestSetup setup;
  ampora_test::expectQuickTestsPassWithoutWarnings("shared_controls", std::string(AMPORA_TEST_DATA_DIR) + "/controls",
                                                   &setup);
}

}  // namespace

int main(int argc, char** argv) {
  registerModules();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}

#include "shared_controls_test.moc"
