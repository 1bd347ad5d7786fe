// Control library documents whose faults show as Qt messages or in object
// lifetimes: the lazy accessibility attachment (values applied after
// loading, kept afterwards, nothing done when destroyed before its load),
// and list delegates whose hover follows the view's scrolling without a
// warning.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QQmlProperty>
#include <QTest>
#include <private/qquickaccessibleattached_p.h>

#include "qml_fixture.h"
#include "shape_test_support.h"
#include "ui/libs/controlsuite/control.h"

namespace {

using velorine_control_suite::Control;

class ControlDocumentsTest : public ampora_test::QmlEngineFixture {
 protected:
  // Asynchronous loads need the incubation controller of a shown window
  // (without one the engine loads synchronously).
  ControlDocumentsTest() {
    window.resize(100, 100);
    window.show();
    engine.setIncubationController(window.incubationController());
  }

  // The accessibility object of `item`, or null while none was made.
  static QQuickAccessibleAttached* accessibleOf(QObject* item) {
    return qobject_cast<QQuickAccessibleAttached*>(qmlAttachedPropertiesObject<QQuickAccessibleAttached>(item, false));
  }

  static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 2000); }

  QQuickWindow window;
};

TEST_F(ControlDocumentsTest, LazyAccessibilityAppliesTruthyValuesOnceLoadedAndKeepsThem) {
  shape_test::MessageLog log;
  auto root = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "Item {\n"
      "  property alias lazy: lazy\n"
      "  property alias target: target\n"
      "  Item {\n"
      "    id: target\n"
      "    VCTSLazyAccessible { id: lazy; name: 'first'; role: Accessible.Button; checked: false; focusable: true }\n"
      "  }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  auto* target = qvariant_cast<QQuickItem*>(root->property("target"));
  auto* lazy = qvariant_cast<QObject*>(root->property("lazy"));
  ASSERT_NE(target, nullptr);
  root->setParentItem(window.contentItem());
  EXPECT_EQ(accessibleOf(target), nullptr) << "nothing is made while the target is created";

  ASSERT_TRUE(waitFor([&] { return lazy->property("status").toInt() == 1; }));  // Loader.Ready
  ASSERT_TRUE(waitFor([&] { return accessibleOf(target) && !accessibleOf(target)->name().isEmpty(); }));
  QQuickAccessibleAttached* accessible = accessibleOf(target);
  EXPECT_EQ(accessible->name(), QStringLiteral("first"));
  EXPECT_EQ(accessible->role(), QAccessible::Button);
  EXPECT_TRUE(accessible->property("focusable").toBool());

  // A value once applied stays; a value that turns truthy is applied.
  lazy->setProperty("name", QString());
  lazy->setProperty("focusable", false);
  lazy->setProperty("checked", true);
  ampora_test::processEvents();
  EXPECT_EQ(accessible->name(), QStringLiteral("first"));
  EXPECT_TRUE(accessible->property("focusable").toBool());
  EXPECT_TRUE(accessible->property("checked").toBool());
  lazy->setProperty("name", QStringLiteral("second"));
  ampora_test::processEvents();
  EXPECT_EQ(accessible->name(), QStringLiteral("second"));
  EXPECT_EQ(log.messages(QtWarningMsg), QStringList());
}

TEST_F(ControlDocumentsTest, LazyAccessibilityNeverTouchesFalseValues) {
  auto root = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "Item {\n"
      "  Accessible.checked: true\n"
      "  VCTSLazyAccessible { name: 'named'; checked: false }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  root->setParentItem(window.contentItem());
  ASSERT_TRUE(waitFor([&] { return accessibleOf(root.get()) && !accessibleOf(root.get())->name().isEmpty(); }));
  QQuickAccessibleAttached* accessible = accessibleOf(root.get());
  EXPECT_EQ(accessible->name(), QStringLiteral("named"));
  EXPECT_TRUE(accessible->property("checked").toBool());
}

TEST_F(ControlDocumentsTest, LazyAccessibilityDestroyedBeforeItsLoadDoesNothing) {
  shape_test::MessageLog log;
  auto target = create<QQuickItem>("import QtQuick 2.12\nItem {}\n");
  ASSERT_NE(target, nullptr);
  target->setParentItem(window.contentItem());
  QQmlComponent component(&engine);
  component.setData(
      "import com.velorine.VelorineControlSuite 1.0\n"
      "VCTSLazyAccessible { name: 'never'; checked: true }\n",
      QUrl(QStringLiteral("qrc:/test/Lazy.qml")));
  for (int i = 0; i < 3; ++i) {
    QObject* lazy = component.beginCreate(qmlContext(target.get()));
    ASSERT_NE(lazy, nullptr) << component.errorString().toStdString();
    qobject_cast<QQuickItem*>(lazy)->setParentItem(target.get());
    component.completeCreate();
    delete lazy;
  }
  for (int i = 0; i < 10; ++i) {
    ampora_test::processEvents();
    QTest::qWait(5);
  }
  EXPECT_EQ(accessibleOf(target.get()), nullptr) << "no binding was made";
  EXPECT_EQ(log.messages(QtWarningMsg), QStringList());
  EXPECT_EQ(log.messages(QtCriticalMsg), QStringList());
}

// All list delegates below `item`.
void collectDelegates(QQuickItem* item, QList<Control*>& out) {
  for (QQuickItem* child : item->childItems()) {
    if (auto* control = qobject_cast<Control*>(child); control && control->property("current").isValid())
      out << control;
    collectDelegates(child, out);
  }
}

TEST_F(ControlDocumentsTest, ListDelegatesTurnHoverOffWhileTheViewScrolls) {
  shape_test::MessageLog log;
  engine.setIncubationController(nullptr);
  auto list = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "VCTSList {\n"
      "  width: 100; height: 100\n"
      "  model: 50\n"
      "  delegate: VCTSListItem { width: 100; height: 20 }\n"
      "}\n");
  ASSERT_NE(list, nullptr);
  list->setParentItem(window.contentItem());
  ampora_test::processEvents();

  QList<Control*> delegates;
  collectDelegates(list.get(), delegates);
  ASSERT_FALSE(delegates.isEmpty());
  for (Control* delegate : delegates) EXPECT_TRUE(delegate->isHoverEnabled());

  list->setProperty("contentY", 40);
  delegates.clear();
  collectDelegates(list.get(), delegates);
  ASSERT_FALSE(delegates.isEmpty());
  for (Control* delegate : delegates) EXPECT_FALSE(delegate->isHoverEnabled());
  ASSERT_TRUE(waitFor([&] { return delegates.first()->isHoverEnabled(); }));
  EXPECT_EQ(log.messages(QtWarningMsg), QStringList());
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
