// The value menu and the editor's popup menu: items from the parameter's
// range and texts, the item of the current value marked wherever it sits,
// the chosen value written back, rebuilds, placement under a selector, and
// the editor, window and parameter going away.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>

#include "controls_fixture.h"
#include "host/shell/editor_qml.h"
#include "ui/controls/control_menu.h"
#include "ui/controls/popup_menu.h"

namespace {

using controls_test::MessageLog;
using vl::halvex::audiocomponentscommon::QControlMenu;
using vl::halvex::audiocomponentscommon::QPopupMenu;

// An editor with a window of its own, without a host.
class TestEditor : public VL::AB::EditorQML {
 public:
  TestEditor() : EditorQML(nullptr) {}
  void giveWindow() {
    auto* window = new QQuickWindow;
    window->resize(400, 300);
    window->setPosition(100, 80);
    setWindow(window);
  }
  using EditorQt::setWindow;
};

// An integer parameter with a C++ converter ("value <n>").
class IntParameter : public QObject {
  Q_OBJECT
  Q_PROPERTY(int value MEMBER value NOTIFY valueChanged)
  Q_PROPERTY(QVariant minimumValue MEMBER minimumValue)
  Q_PROPERTY(QVariant maximumValue MEMBER maximumValue)

 public:
  Q_INVOKABLE QString convertValueToString(int v) const { return QStringLiteral("value %1").arg(v); }

  int value = 0;
  QVariant minimumValue = 0;
  QVariant maximumValue = 5;

 signals:
  void valueChanged();
};

// The same without a converter.
class PlainParameter : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant value MEMBER value)
  Q_PROPERTY(QVariant minimumValue MEMBER minimumValue)
  Q_PROPERTY(QVariant maximumValue MEMBER maximumValue)

 public:
  QVariant value = 0;
  QVariant minimumValue = 0;
  QVariant maximumValue = 5;
};

QStringList textsOf(const QControlMenu& menu) {
  QStringList texts;
  if (menu.menu() == nullptr) return texts;
  for (QAction* action : menu.menu()->actions()) texts << action->text();
  return texts;
}

QString checkedText(const QControlMenu& menu) {
  QAction* checked = menu.actionGroup()->checkedAction();
  return checked ? checked->text() : QString();
}

class ControlMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor.giveWindow();
    menu.setParameter(QVariant::fromValue<QObject*>(&parameter));
    menu.setPluginEditor(&editor);
  }
  void TearDown() override {
    if (menu.menu()) menu.menu()->hide();
    controls_test::spin(5);
  }

  TestEditor editor;
  IntParameter parameter;
  QControlMenu menu;
};

TEST_F(ControlMenuTest, OneItemPerValueAndChoosingOneWritesIt) {
  ASSERT_NE(menu.menu(), nullptr);
  EXPECT_EQ(textsOf(menu), (QStringList{"value 0", "value 1", "value 2", "value 3", "value 4", "value 5"}));
  menu.menu()->actions().at(3)->trigger();
  EXPECT_EQ(parameter.value, 3);
  EXPECT_EQ(menu.menu()->styleSheet(), QStringLiteral("font-size: 12px;"));
}

TEST_F(ControlMenuTest, StringsNameTheFirstValuesAndTheConverterTheRest) {
  menu.setMenuStrings({"one", "two", "three"});
  EXPECT_EQ(textsOf(menu), (QStringList{"one", "two", "three", "value 3", "value 4", "value 5"}));

  PlainParameter plain;
  menu.setParameter(QVariant::fromValue<QObject*>(&plain));
  EXPECT_EQ(textsOf(menu), (QStringList{"one", "two", "three"}));
}

// An empty text leaves its value out; the item marked is the one of the
// parameter's value, also after such a gap and above a minimum other than 0.
TEST_F(ControlMenuTest, TheItemOfTheCurrentValueIsMarkedWhereverItSits) {
  menu.setMenuStrings({"0", "1", "", "3", "4", "5"});
  EXPECT_EQ(textsOf(menu), (QStringList{"0", "1", "3", "4", "5"}));
  parameter.value = 3;
  menu.popupAtWidgetPos(10, 10);
  EXPECT_EQ(checkedText(menu), QStringLiteral("3"));
  menu.menu()->hide();

  parameter.minimumValue = 10;
  parameter.maximumValue = 13;
  menu.setMenuStrings({});
  parameter.value = 11;
  menu.popupAtWidgetPos(10, 10);
  EXPECT_EQ(checkedText(menu), QStringLiteral("value 11"));
}

TEST_F(ControlMenuTest, AValueWithoutAnItemLogsAndMarksNothing) {
  parameter.value = 2;
  menu.popupAtWidgetPos(0, 0);
  EXPECT_EQ(checkedText(menu), QStringLiteral("value 2"));
  menu.menu()->hide();
  MessageLog log;
  parameter.value = 7;
  menu.popupAtWidgetPos(0, 0);
  EXPECT_EQ(checkedText(menu), QString());
  EXPECT_EQ(log.messages(QtDebugMsg), QStringList{"QControlMenu::parameter value invalid \n"});
  EXPECT_TRUE(menu.menu()->isVisible()) << "the menu still opens";
}

TEST_F(ControlMenuTest, AnEqualValueChangesNothingAndEmitsNothing) {
  QSignalSpy strings(&menu, &QControlMenu::menuStringsChanged);
  QSignalSpy parameters(&menu, &QControlMenu::parameterChanged);
  QSignalSpy editors(&menu, &QControlMenu::editorChanged);
  menu.setMenuStrings({"a", "b"});
  QPopupMenu* built = menu.menu();
  menu.setMenuStrings({"a", "b"});
  menu.setParameter(QVariant::fromValue<QObject*>(&parameter));
  menu.setPluginEditor(&editor);
  EXPECT_EQ(menu.menu(), built) << "no rebuild";
  EXPECT_EQ(strings.count(), 1);
  EXPECT_EQ(parameters.count(), 0);
  EXPECT_EQ(editors.count(), 0);
  // An explicit reset rebuilds.
  menu.resetMenu();
  EXPECT_NE(menu.menu(), built);
}

// Ranges that are no pair of integers, or upside down, give an empty menu.
TEST_F(ControlMenuTest, BadRangesGiveAnEmptyMenu) {
  const QVariant cases[][2] = {{5, 0},        {QVariant(), 5}, {0, QStringLiteral("five")},  {std::nan(""), 5},
                               {0, INFINITY}, {0.5, 5},        {-2147483647 - 1, 2147483647}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0].toString().toStdString() + " to " + c[1].toString().toStdString());
    parameter.minimumValue = c[0];
    parameter.maximumValue = c[1];
    menu.resetMenu();
    ASSERT_NE(menu.menu(), nullptr);
    EXPECT_TRUE(menu.menu()->actions().isEmpty());
    menu.popupAtWidgetPos(5, 5);
    menu.menu()->hide();
  }
}

TEST_F(ControlMenuTest, WithoutParameterOrWindowNoMenuIsBuilt) {
  auto transient = std::make_unique<IntParameter>();
  menu.setParameter(QVariant::fromValue<QObject*>(transient.get()));
  ASSERT_NE(menu.menu(), nullptr);
  QAction* item = menu.menu()->actions().at(1);
  transient.reset();
  // Choosing an item of a destroyed parameter does nothing; opening logs.
  item->trigger();
  EXPECT_EQ(menu.parameter().value<QObject*>(), nullptr);
  MessageLog log;
  menu.popupAtWidgetPos(0, 0);
  EXPECT_EQ(log.messages(QtDebugMsg).size(), 1);
  menu.menu()->hide();

  // A rebuild without the parameter drops the menu.
  menu.resetMenu();
  EXPECT_EQ(menu.menu(), nullptr);
  menu.popupAtWidgetPos(0, 0);

  menu.setParameter(QVariant::fromValue<QObject*>(&parameter));
  ASSERT_NE(menu.menu(), nullptr);
  menu.setParameter(QVariant(42));  // not an object: none
  EXPECT_EQ(menu.parameter().value<QObject*>(), nullptr);
  EXPECT_EQ(menu.menu(), nullptr);
  menu.setParameter(QVariant::fromValue<QObject*>(&parameter));
  ASSERT_NE(menu.menu(), nullptr);
  // An object that is not a QML editor counts as none.
  QObject other;
  menu.setPluginEditor(&other);
  EXPECT_EQ(menu.pluginEditor(), nullptr);
  EXPECT_EQ(menu.menu(), nullptr);

  // An editor without a window builds nothing.
  TestEditor windowless;
  menu.setPluginEditor(&windowless);
  EXPECT_EQ(menu.menu(), nullptr);
  menu.popupAtWidgetPos(0, 0);

  // A destroyed editor reads as none.
  {
    auto gone = std::make_unique<TestEditor>();
    gone->giveWindow();
    menu.setPluginEditor(gone.get());
    EXPECT_NE(menu.menu(), nullptr);
  }
  EXPECT_EQ(menu.pluginEditor(), nullptr);
  menu.resetMenu();
  EXPECT_EQ(menu.menu(), nullptr);
}

TEST(PopupMenu, WithoutAWindowItNeverOpens) {
  QPopupMenu none(nullptr);
  none.addAction(QStringLiteral("item"));
  none.popupAtWidgetPos(10, 10);
  EXPECT_FALSE(none.isVisible());

  TestEditor editor;
  editor.giveWindow();
  QPopupMenu menu(&editor);
  menu.addAction(QStringLiteral("item"));
  editor.setWindow(nullptr);
  EXPECT_EQ(menu.editorWindow(), nullptr);
  menu.popupAtWidgetPos(10, 10);
  EXPECT_FALSE(menu.isVisible());
}

// A selector opens its menu right below its lower-left corner, and the menu
// closes when the editor window hides.
TEST(PopupMenu, OpensBelowTheSelectorAndClosesWhenTheWindowHides) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs the X server";
  MessageLog log;
  TestEditor editor;
  editor.giveWindow();
  QQuickWindow* window = qobject_cast<QQuickWindow*>(editor.window());
  window->show();
  controls_test::spin(50);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral(":/ColorSchemes"));
  engine.rootContext()->setContextProperty(QStringLiteral("editor"), &editor);
  QQmlComponent component(&engine);
  component.setData(QByteArray(controls_test::kImports) + R"(
    Item {
      width: 400; height: 300
      QtObject {
        id: p
        property int value: 1
        property string valueStr: "Mode " + value
        property int minimumValue: 0
        property int maximumValue: 2
        property bool touched: false
        function convertValueToString(v) { return "Mode " + v }
      }
      MenuSelector { objectName: "selector"; x: 50; y: 60; width: 80; height: 15; param: p }
    }
  )",
                    QUrl(QStringLiteral("qrc:/controls_test/Selector.qml")));
  std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
  ASSERT_NE(root, nullptr) << component.errorString().toStdString();
  root->setParentItem(window->contentItem());
  QObject* selector = root->findChild<QObject*>(QStringLiteral("selector"));
  auto* menu = selector->property("controlMenu").value<QControlMenu*>();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->menu(), nullptr);
  EXPECT_EQ(textsOf(*menu), (QStringList{"Mode 0", "Mode 1", "Mode 2"}));

  QMetaObject::invokeMethod(selector, "openMenu");
  controls_test::spin(50);
  QPopupMenu* popup = menu->menu();
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(checkedText(*menu), QStringLiteral("Mode 1"));
  const QPoint expected = window->mapToGlobal(QPoint(50, 75));
  EXPECT_LE((popup->pos() - expected).manhattanLength(), 2)
      << popup->pos().x() << "," << popup->pos().y() << " vs " << expected.x() << "," << expected.y();
  window->hide();
  controls_test::spin(50);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(log.problems(), QString());
}

}  // namespace

#include "control_menu_test.moc"
