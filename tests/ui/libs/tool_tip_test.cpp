// Tool tips of the control library: owners share the engine's one popup,
// which moves to the owner that shows last; a popup destroyed elsewhere
// reads as none; hover tool tips follow their owner's hover.

#include "ui/libs/controlsuite/tool_tip.h"

#include <gtest/gtest.h>

#include <memory>

#include <QHoverEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>

#include "qml_fixture.h"

namespace {

using velorine_control_suite::HoverToolTip;
using velorine_control_suite::ToolTip;

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg) g_warnings.append(message);
}

class ToolTipTest : public ampora_test::QmlEngineFixture {
 protected:
  void SetUp() override {
    root = create<QQuickItem>(
        "import QtQuick 2.12\n"
        "import com.velorine.VelorineControlSuite 1.0\n"
        "Item {\n"
        "  width: 300; height: 200\n"
        "  Item { objectName: 'a'; width: 50; height: 20 }\n"
        "  Item { objectName: 'b'; x: 100; width: 50; height: 20 }\n"
        "  VCTSToolTipPopup { objectName: 'popup' }\n"
        "}\n");
    ASSERT_NE(root, nullptr);
    window.resize(300, 200);
    root->setParentItem(window.contentItem());
    a = root->findChild<QQuickItem*>(QStringLiteral("a"));
    b = root->findChild<QQuickItem*>(QStringLiteral("b"));
    popup = root->findChild<QObject*>(QStringLiteral("popup"));
    ASSERT_TRUE(a && b && popup);
  }

  QObject* popupParent() const { return qvariant_cast<QObject*>(popup->property("parent")); }
  bool popupVisible() const { return popup->property("visible").toBool(); }

  QQuickWindow window;
  std::unique_ptr<QQuickItem> root;
  QQuickItem* a = nullptr;
  QQuickItem* b = nullptr;
  QPointer<QObject> popup;
};

TEST_F(ToolTipTest, OwnersShareOnePopupThatMovesToTheLatest) {
  ToolTip::registerPopupInstance(popup);
  auto* tipA = new ToolTip(a);
  auto* tipB = new ToolTip(b);
  EXPECT_EQ(tipA->popupInstance(), popup);
  EXPECT_EQ(tipA->property("toolTip").value<QObject*>(), popup.data());

  tipA->setText(QStringLiteral("tip A"));
  tipA->setDisplay(true);
  EXPECT_EQ(popupParent(), a);
  EXPECT_TRUE(popupVisible());
  EXPECT_EQ(popup->property("text").toString(), QStringLiteral("tip A"));

  tipB->setText(QStringLiteral("tip B"));
  tipB->setDelay(500);
  tipB->setDisplay(true);
  EXPECT_EQ(popupParent(), b) << "moves at once, without B's delay";
  EXPECT_TRUE(popupVisible());
  EXPECT_EQ(popup->property("text").toString(), QStringLiteral("tip B"));

  tipA->setDisplay(false);
  EXPECT_TRUE(popupVisible()) << "A no longer owns the popup";
  EXPECT_EQ(popupParent(), b);

  tipA->setText(QStringLiteral("A again"));
  EXPECT_EQ(popup->property("text").toString(), QStringLiteral("A again")) << "written while visible";

  tipB->setDisplay(false);
  EXPECT_FALSE(popupVisible());
  EXPECT_FALSE(popup->property("display").toBool());
}

TEST_F(ToolTipTest, ADestroyedPopupReadsAsNone) {
  ToolTip::registerPopupInstance(popup);
  auto* tip = new ToolTip(a);
  delete popup.data();
  EXPECT_EQ(tip->popupInstance(), nullptr);
  tip->setText(QStringLiteral("still stored"));
  tip->setDisplay(true);
  tip->setDisplay(false);
  EXPECT_EQ(tip->text(), QStringLiteral("still stored"));
}

TEST_F(ToolTipTest, APopupOutsideAnyQmlContextIsRefused) {
  QObject stranger;
  g_warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
  ToolTip::registerPopupInstance(&stranger);
  ToolTip::registerPopupInstance(nullptr);
  qInstallMessageHandler(previous);
  const QString expected = QStringLiteral("velorine_control_suite::ToolTip must be used within a valid QML context!");
  EXPECT_EQ(g_warnings, QStringList({expected, expected}));
  ToolTip tip(a);
  EXPECT_EQ(tip.popupInstance(), nullptr);
  QObject notAnItem;
  ToolTip ownerless(&notAnItem);
  EXPECT_EQ(ownerless.popupInstance(), nullptr);
  ownerless.setDisplay(true);
}

TEST_F(ToolTipTest, HoverToolTipFollowsItsOwnersHover) {
  ToolTip::registerPopupInstance(popup);
  ASSERT_FALSE(a->acceptHoverEvents());
  auto* tip = new HoverToolTip(a);
  EXPECT_TRUE(a->acceptHoverEvents());
  QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
  QCoreApplication::sendEvent(a, &enter);
  EXPECT_TRUE(tip->display());
  EXPECT_EQ(popupParent(), a);
  QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
  QCoreApplication::sendEvent(a, &leave);
  EXPECT_FALSE(tip->display());
  EXPECT_FALSE(popupVisible());
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
