// The design system's tool tips: the engine's shared popup is created once,
// by the first design-system tool tip, or taken over from the control
// library; attached use; a tool tip without an engine logs and goes on. And
// the paragraph's links: a click announces the link and opens it through the
// desktop's URL handler only when asked to.

#include "ui/libs/designsystem/tool_tip.h"

#include <gtest/gtest.h>

#include <memory>

#include <QDesktopServices>
#include <QHoverEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml>

#include "qml_fixture.h"
#include "shape_test_support.h"

namespace {

class GlimmarToolTipTest : public ampora_test::QmlEngineFixture {
 protected:
  std::unique_ptr<QQuickItem> items() {
    return create<QQuickItem>(
        "import QtQuick 2.12\n"
        "Item {\n"
        "  width: 300; height: 200\n"
        "  Item { objectName: 'a'; width: 50; height: 20 }\n"
        "  Item { objectName: 'b'; x: 100; width: 50; height: 20 }\n"
        "}\n");
  }
  QObject* sharedPopup() {
    return engine.property(velorine_control_suite::ToolTip::kPopupProperty).value<QPointer<QObject>>();
  }
};

bool isDesignSystemPopup(const QObject* popup) {
  return popup && QByteArray(popup->metaObject()->className()).startsWith("GlimmarToolTipPopup");
}

TEST_F(GlimmarToolTipTest, ToolTipsOfOneEngineShareThePopupTheFirstCreated) {
  auto root = items();
  ASSERT_NE(root, nullptr);
  QQuickWindow window;
  root->setParentItem(window.contentItem());
  QQuickItem* a = root->findChild<QQuickItem*>(QStringLiteral("a"));
  QQuickItem* b = root->findChild<QQuickItem*>(QStringLiteral("b"));
  EXPECT_EQ(sharedPopup(), nullptr);
  auto* first = new glimmar::ToolTip(a);
  QObject* popup = sharedPopup();
  ASSERT_TRUE(isDesignSystemPopup(popup));
  EXPECT_EQ(popup->parent(), &engine) << "the engine owns it";
  auto* second = new glimmar::HoverToolTip(b);
  EXPECT_EQ(sharedPopup(), popup);
  EXPECT_EQ(first->popupInstance(), popup);
  EXPECT_EQ(second->popupInstance(), popup);
  int popups = 0;
  for (QObject* child : engine.children()) popups += isDesignSystemPopup(child);
  EXPECT_EQ(popups, 1);

  // Shown by the second owner: centred below it.
  first->setText(QStringLiteral("first"));
  second->setText(QStringLiteral("a text much wider than its item"));
  second->setDisplay(true);
  EXPECT_EQ(qvariant_cast<QObject*>(popup->property("parent")), b);
  EXPECT_EQ(popup->property("text").toString(), QStringLiteral("a text much wider than its item"));
  const qreal width = popup->property("implicitWidth").toReal();
  EXPECT_GT(width, b->width());
  EXPECT_DOUBLE_EQ(popup->property("x").toReal(), (b->width() - width) / 2) << "extends equally past both sides";
  EXPECT_DOUBLE_EQ(popup->property("y").toReal(), b->height() + 4);
}

// The popup's bindings read the design system's singletons: it goes before
// them when its engine is destroyed, without a message.
TEST(GlimmarToolTipEngine, TheSharedPopupGoesWithItsEngineQuietly) {
  QPointer<QObject> popup;
  shape_test::MessageLog log;
  {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(":/imports"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport com.velorine.Glimmar 1.0\nItem { GlimmarToolTip.text: 'tip' }\n",
                      QUrl(QStringLiteral("qrc:/test/Owner.qml")));
    std::unique_ptr<QObject> owner(component.create());
    ASSERT_NE(owner, nullptr) << component.errorString().toStdString();
    popup = engine.property(velorine_control_suite::ToolTip::kPopupProperty).value<QPointer<QObject>>();
    ASSERT_TRUE(isDesignSystemPopup(popup));
    owner.reset();
  }
  EXPECT_TRUE(popup.isNull());
  EXPECT_EQ(log.messages(QtWarningMsg), QStringList());
  EXPECT_EQ(log.messages(QtCriticalMsg), QStringList());
}

TEST_F(GlimmarToolTipTest, APopupTheControlLibraryCreatedFirstIsUsed) {
  auto root = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "Item { Item { objectName: 'a' } VCTSToolTipPopup { objectName: 'popup' } }\n");
  ASSERT_NE(root, nullptr);
  QObject* library = root->findChild<QObject*>(QStringLiteral("popup"));
  velorine_control_suite::ToolTip::registerPopupInstance(library);
  const int children = engine.children().size();
  glimmar::ToolTip tip(root->findChild<QQuickItem*>(QStringLiteral("a")));
  EXPECT_EQ(tip.popupInstance(), library);
  EXPECT_EQ(sharedPopup(), library);
  EXPECT_EQ(engine.children().size(), children) << "no popup created";
}

TEST_F(GlimmarToolTipTest, AttachedToolTipsBelongToTheirItems) {
  auto root = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import com.velorine.Glimmar 1.0\n"
      "Item {\n"
      "  Item { objectName: 'plain'; GlimmarToolTip.text: 'plain tip'; GlimmarToolTip.delay: 300 }\n"
      "  Item { objectName: 'hover'; GlimmarHoverToolTip.text: 'hover tip' }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  auto* plain = root->findChild<QQuickItem*>(QStringLiteral("plain"));
  auto* hover = root->findChild<QQuickItem*>(QStringLiteral("hover"));
  auto* plainTip = qobject_cast<glimmar::ToolTip*>(qmlAttachedPropertiesObject<glimmar::ToolTip>(plain, false));
  auto* hoverTip =
      qobject_cast<glimmar::HoverToolTip*>(qmlAttachedPropertiesObject<glimmar::HoverToolTip>(hover, false));
  ASSERT_TRUE(plainTip && hoverTip);
  EXPECT_EQ(plainTip->owner(), plain);
  EXPECT_EQ(plainTip->text(), QStringLiteral("plain tip"));
  EXPECT_EQ(plainTip->delay(), 300);
  EXPECT_EQ(hoverTip->owner(), hover);
  EXPECT_TRUE(hover->acceptHoverEvents());
  EXPECT_TRUE(isDesignSystemPopup(sharedPopup()));
  EXPECT_EQ(hoverTip->popupInstance(), plainTip->popupInstance());
}

TEST_F(GlimmarToolTipTest, AToolTipWithoutAnEngineLogsAndGoesOn) {
  shape_test::MessageLog log;
  QObject stranger;
  {
    glimmar::ToolTip tip(&stranger);
    glimmar::HoverToolTip hover(&stranger);
    glimmar::ToolTip ownerless;
    tip.setText(QStringLiteral("stored"));
    tip.setDisplay(true);
    EXPECT_EQ(tip.text(), QStringLiteral("stored"));
    EXPECT_EQ(tip.popupInstance(), nullptr);
  }
  EXPECT_EQ(log.messages(QtCriticalMsg), QStringList({QStringLiteral("glimmar::ToolTip: failed to create popup"),
                                                      QStringLiteral("glimmar::HoverToolTip: failed to create popup"),
                                                      QStringLiteral("glimmar::ToolTip: failed to create popup")}));
  // A declared tool tip has no parent while it is constructed.
  log.clear();
  auto root = create("import QtQuick 2.12\nimport com.velorine.Glimmar 1.0\nItem { GlimmarToolTip { } }\n");
  EXPECT_NE(root, nullptr);
  EXPECT_EQ(log.messages(QtCriticalMsg), QStringList({QStringLiteral("glimmar::ToolTip: failed to create popup")}));
}

// A tool tip displayed from its document's creation: the owner is in no
// window yet, and the popup refuses to open outside one. It shows once the
// owner is in a window, with the settings of the finished document, in
// every order the document writes them and in the declared form too.
TEST_F(GlimmarToolTipTest, AToolTipDisplayedAtCreationShowsOnceItsOwnerIsInAWindow) {
  struct Row {
    const char* name;
    const char* owner;  // the owner item's body
  };
  const Row rows[] = {
      {"attached, text first", "GlimmarToolTip.text: 'tip'; GlimmarToolTip.display: true"},
      {"attached, display first", "GlimmarToolTip.display: true; GlimmarToolTip.text: 'tip'"},
      {"attached with a delay", "GlimmarToolTip.display: true; GlimmarToolTip.delay: 1; GlimmarToolTip.text: 'tip'"},
      {"declared", "GlimmarToolTip { display: true; text: 'tip' }"},
      {"declared hover form", "GlimmarHoverToolTip { display: true; text: 'tip' }"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(":/imports"));
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick 2.12\nimport com.velorine.Glimmar 1.0\n"
                                 "Item { width: 300; height: 200\n"
                                 "  Item { objectName: 'owner'; width: 60; height: 20; ") +
                          row.owner + " } }\n",
                      QUrl(QStringLiteral("qrc:/test/Displayed.qml")));
    shape_test::MessageLog log;
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    QQuickItem* owner = root->findChild<QQuickItem*>(QStringLiteral("owner"));
    QQuickWindow window;
    window.resize(300, 200);
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QObject* popup = engine.property(velorine_control_suite::ToolTip::kPopupProperty).value<QPointer<QObject>>();
    ASSERT_TRUE(isDesignSystemPopup(popup));
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup->property("visible").toBool(); }, 1000));
    EXPECT_EQ(qvariant_cast<QObject*>(popup->property("parent")), owner);
    EXPECT_EQ(popup->property("text").toString().toStdString(), "tip");
    EXPECT_EQ(log.messages(QtWarningMsg).join('\n').toStdString(), "") << "no popup refused to open";
    root.reset();
  }
}

// Turned off before the owner reaches a window, it never shows; a declared
// hover tool tip follows its owner's hover.
TEST_F(GlimmarToolTipTest, ADisplayWithdrawnBeforeTheWindowShowsNothing) {
  auto root = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import com.velorine.Glimmar 1.0\n"
      "Item { width: 300; height: 200\n"
      "  Item { objectName: 'a'; width: 60; height: 20; GlimmarToolTip.display: true; GlimmarToolTip.text: 'a' }\n"
      "  Item { objectName: 'b'; y: 50; width: 60; height: 20; GlimmarHoverToolTip { text: 'b' } }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  QQuickItem* a = root->findChild<QQuickItem*>(QStringLiteral("a"));
  QQuickItem* b = root->findChild<QQuickItem*>(QStringLiteral("b"));
  auto* tip = qobject_cast<glimmar::ToolTip*>(qmlAttachedPropertiesObject<glimmar::ToolTip>(a, false));
  ASSERT_NE(tip, nullptr);
  tip->setDisplay(false);
  QQuickWindow window;
  root->setParentItem(window.contentItem());
  ampora_test::processEvents();
  QObject* popup = sharedPopup();
  ASSERT_TRUE(isDesignSystemPopup(popup));
  EXPECT_FALSE(popup->property("visible").toBool());
  EXPECT_FALSE(popup->property("display").toBool());

  auto* hover = b->findChild<glimmar::HoverToolTip*>();
  ASSERT_NE(hover, nullptr);
  EXPECT_TRUE(b->acceptHoverEvents());
  QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
  QCoreApplication::sendEvent(b, &enter);
  EXPECT_TRUE(hover->display());
  EXPECT_EQ(qvariant_cast<QObject*>(popup->property("parent")), b);
  EXPECT_TRUE(popup->property("visible").toBool());
  QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
  QCoreApplication::sendEvent(b, &leave);
  EXPECT_FALSE(hover->display());
}

// Records the URLs the desktop would open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QStringList urls;

 public slots:
  void open(const QUrl& url) { urls << url.toString(); }
};

TEST_F(GlimmarToolTipTest, ParagraphLinksOpenExternallyOnlyWhenAsked) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  auto root = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import com.velorine.Glimmar 1.0\n"
      "Item {\n"
      "  width: 300; height: 100\n"
      "  GlimmarParagraph { objectName: 'paragraph'; width: 300; textFormat: Text.RichText\n"
      "    text: '<a href=\"https://example.invalid/help\">help help help help</a>' }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  QQuickWindow window;
  window.resize(300, 100);
  root->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QObject* paragraph = root->findChild<QObject*>(QStringLiteral("paragraph"));
  QSignalSpy activated(paragraph, SIGNAL(linkActivated(QString)));

  for (bool external : {false, true}) {
    SCOPED_TRACE(external);
    paragraph->setProperty("openLinksExternally", external);
    catcher.urls.clear();
    activated.clear();
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), QStringLiteral("https://example.invalid/help"));
    EXPECT_EQ(catcher.urls, external ? QStringList({QStringLiteral("https://example.invalid/help")}) : QStringList());
  }

  // In plain text the markup is shown as it is: no link to click.
  paragraph->setProperty("textFormat", 0);  // Text.PlainText
  activated.clear();
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
  EXPECT_EQ(activated.count(), 0);
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }

#include "glimmar_tool_tip_test.moc"
