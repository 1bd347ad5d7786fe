// The application shell's types as the editor's documents see them: the
// enumerations resolve, the view models cannot be created, the meta-type
// names are second names of the same types, and a document reads and
// presses the message box's buttons, writes the overlay switch and hands a
// panel the message box.

#include <gtest/gtest.h>

#include <QMetaType>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

#include "support/qt_test_main.h"
#include "ui/objects/panel/component_ui.h"
#include "ui/objects/shell/app_info.h"
#include "ui/objects/shell/context_help.h"
#include "ui/objects/shell/dimensions.h"
#include "ui/objects/shell/message_box.h"
#include "ui/objects/shell/shell_types.h"
#include "ui/objects/shell/title_bar.h"
#include "ui/objects/shell/visible_overlay.h"

namespace {

using namespace vl::ampora::qt;

class ShellQmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerShellQmlTypes();
    registerShellQmlTypes();  // once is enough; again changes nothing
  }
  std::unique_ptr<QObject> create(const QByteArray& body, QString* error = nullptr) {
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport com.velorine.ampora.Types 1.0\n" + body, QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (error != nullptr) *error = component.errorString();
    return object;
  }

  QQmlEngine engine;
};

TEST_F(ShellQmlTest, TheEnumerationsResolve) {
  QString error;
  const auto root = create(R"(QtObject {
    property int preferences: QVisibleOverlay.PreferencesScreen
    property int scopedPreferences: QVisibleOverlay.DialogOverlay.PreferencesScreen
    property int about: QVisibleOverlay.AboutScreen
    property int messageBox: QVisibleOverlay.MessageBoxOverlay
    property int stereo: QTitleBar.InputChannels.Stereo
    property int left: QTitleBar.Left
    property int clearRack: QContextHelp.RackHeaderClearRack
    property int manual: QContextHelp.MenuOpenManual
    property MessageBoxViewModel box: null
})",
                           &error);
  ASSERT_TRUE(root) << error.toStdString();
  const std::pair<const char*, int> expected[] = {
      {"preferences", 2}, {"scopedPreferences", 2}, {"about", 1},  {"messageBox", 1}, {"stereo", 3},
      {"left", 1},        {"clearRack", 28},        {"manual", 15}};
  for (const auto& [name, value] : expected) {
    EXPECT_EQ(root->property(name).toInt(), value) << name;
  }
}

TEST_F(ShellQmlTest, TheViewModelsCannotBeCreated) {
  const std::pair<const char*, const char*> types[] = {
      {"MessageBoxViewModel", "Provides DialogViewModel QML Type"},
      {"QVisibleOverlay", "Provides the VisibleOverlay enum"},
      {"QContextHelp", "Provides QContextHelp::Component enum"},
      {"QTitleBar", "Provides the QTitleBar::InputChannels enum"},
  };
  for (const auto& [name, reason] : types) {
    QString error;
    EXPECT_FALSE(create(QByteArray(name) + " {}\n", &error)) << name;
    EXPECT_TRUE(error.contains(reason)) << error.toStdString();
  }
}

TEST_F(ShellQmlTest, TheShortNamesAreSecondNamesOfTheTypes) {
  const std::pair<const char*, int> names[] = {
      {"QVisibleOverlay::ApplicationOverlay", qMetaTypeId<QVisibleOverlay::ApplicationOverlay>()},
      {"QVisibleOverlay::DialogOverlay", qMetaTypeId<QVisibleOverlay::DialogOverlay>()},
      {"QVisibleOverlay::StatusOverlay", qMetaTypeId<QVisibleOverlay::StatusOverlay>()},
      {"QContextHelp::Component", qMetaTypeId<QContextHelp::Component>()},
      {"QMessageBoxButton", qMetaTypeId<QMessageBoxButton>()},
      {"qt::QMessageBoxViewModel*", qMetaTypeId<QMessageBoxViewModel*>()},
      {"qt::QAppInfoViewModel*", qMetaTypeId<QAppInfoViewModel*>()},
      {"qt::QDimensionsViewModel*", qMetaTypeId<QDimensionsViewModel*>()},
  };
  for (const auto& [name, id] : names) {
    EXPECT_EQ(QMetaType::type(name), id) << name;
    EXPECT_NE(id, QMetaType::UnknownType) << name;
  }
  EXPECT_EQ(QMetaType::type("vl::ampora::qt::QMessageBoxButton"), qMetaTypeId<QMessageBoxButton>());
}

TEST_F(ShellQmlTest, ADocumentPressesTheButtonsWritesTheOverlayAndHandsAPanelTheBox) {
  QMessageBoxViewModel box;
  QVisibleOverlay overlay;
  QComponentUI panel;
  int yes = 0;
  box.setContent("Save", "Overwrite?", {QMessageBoxButton("NO"), QMessageBoxButton("YES", [&yes] { ++yes; })});
  engine.rootContext()->setContextProperty("box", &box);
  engine.rootContext()->setContextProperty("qVisibleOverlay", &overlay);
  engine.rootContext()->setContextProperty("panel", &panel);
  QString error;
  const auto root = create(R"(QtObject {
    property string second: box.buttons[1].text
    function press(i) { box.buttons[i].triggerAction() }
    function open(value) { qVisibleOverlay.dialogOverlay = value }
    function give() { panel.messageBoxViewModel = box }
})",
                           &error);
  ASSERT_TRUE(root) << error.toStdString();
  EXPECT_EQ(root->property("second").toString(), "YES");
  QMetaObject::invokeMethod(root.get(), "press", Q_ARG(QVariant, 0));
  EXPECT_EQ(yes, 0);
  QMetaObject::invokeMethod(root.get(), "press", Q_ARG(QVariant, 1));
  EXPECT_EQ(yes, 1);

  QMetaObject::invokeMethod(root.get(), "open",
                            Q_ARG(QVariant, int(QVisibleOverlay::DialogOverlay::RackPresetSaveNewAs)));
  EXPECT_EQ(overlay.dialogOverlay(), QVisibleOverlay::DialogOverlay::RackPresetSaveNewAs);
  QMetaObject::invokeMethod(root.get(), "open", Q_ARG(QVariant, 42));
  EXPECT_EQ(overlay.dialogOverlay(), QVisibleOverlay::DialogOverlay::RackPresetSaveNewAs) << "refused";

  EXPECT_EQ(panel.messageBoxViewModel(), nullptr);
  QMetaObject::invokeMethod(root.get(), "give");
  EXPECT_EQ(panel.messageBoxViewModel(), &box);
  EXPECT_EQ(QQmlEngine::objectOwnership(&box), QQmlEngine::CppOwnership);

  // A box that goes (the editor closes) leaves the panel without one.
  auto gone = std::make_unique<QMessageBoxViewModel>();
  panel.setMessageBoxViewModel(gone.get());
  gone.reset();
  EXPECT_EQ(panel.messageBoxViewModel(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
