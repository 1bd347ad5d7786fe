// The control library's item slot: an item given to the slot stands in the
// slot's place and goes back to its former parent when replaced; the slot
// holds guarded references, so an occupant or former parent destroyed
// elsewhere is never used again.

#include "ui/libs/controlsuite/item_slot.h"

#include <gtest/gtest.h>

#include <memory>

#include <QSignalSpy>

#include "qml_fixture.h"

namespace {

using velorine_control_suite::ItemSlot;

class ItemSlotTest : public ampora_test::QmlEngineFixture {
 protected:
  void SetUp() override {
    root = create<QQuickItem>(
        "import QtQuick 2.12\n"
        "import com.velorine.VelorineControlSuite 1.0\n"
        "Item {\n"
        "  Column {\n"
        "    objectName: 'column'\n"
        "    Item { objectName: 'first'; height: 10 }\n"
        "    VCTSItemSlot { objectName: 'slot' }\n"
        "    Item { objectName: 'last'; height: 10 }\n"
        "  }\n"
        "  Item {\n"
        "    objectName: 'holder'\n"
        "    Rectangle { objectName: 'a'; height: 7 }\n"
        "    Rectangle { objectName: 'b'; height: 9 }\n"
        "  }\n"
        "}\n");
    ASSERT_NE(root, nullptr);
    column = find("column");
    holder = find("holder");
    slot = qobject_cast<ItemSlot*>(find("slot"));
    a = find("a");
    b = find("b");
    ASSERT_TRUE(column && holder && slot && a && b);
  }

  QQuickItem* find(const char* name) const { return root->findChild<QQuickItem*>(QString::fromLatin1(name)); }

  QStringList columnNames() const {
    QStringList names;
    for (QQuickItem* child : column->childItems()) names.append(child->objectName());
    return names;
  }

  std::unique_ptr<QQuickItem> root;
  QQuickItem* column = nullptr;
  QQuickItem* holder = nullptr;
  ItemSlot* slot = nullptr;
  QQuickItem* a = nullptr;
  QQuickItem* b = nullptr;
};

TEST_F(ItemSlotTest, AnItemTakesTheSlotsPlaceAndReturnsWhenCleared) {
  EXPECT_EQ(slot->item(), slot) << "an empty slot reads as itself";
  QSignalSpy changed(slot, &ItemSlot::itemChanged);
  slot->setItem(a);
  slot->setItem(a);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(columnNames(), QStringList({"first", "a", "last"}));
  EXPECT_EQ(slot->parentItem(), nullptr);
  EXPECT_EQ(holder->childItems(), QList<QQuickItem*>({b}));

  slot->setItem(b);
  EXPECT_EQ(columnNames(), QStringList({"first", "b", "last"}));
  EXPECT_EQ(a->parentItem(), holder);

  slot->setItem(nullptr);
  EXPECT_EQ(columnNames(), QStringList({"first", "slot", "last"}));
  EXPECT_EQ(b->parentItem(), holder);
  EXPECT_EQ(slot->item(), slot);
}

TEST_F(ItemSlotTest, ADestroyedOccupantGivesThePlaceBackToTheSlot) {
  slot->setItem(a);
  QSignalSpy changed(slot, &ItemSlot::itemChanged);
  delete a;
  EXPECT_EQ(slot->item(), slot);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(columnNames().contains(QStringLiteral("slot")));

  // The next write works on live items only.
  slot->setItem(b);
  EXPECT_TRUE(columnNames().contains(QStringLiteral("b")));
  EXPECT_FALSE(columnNames().contains(QStringLiteral("slot")));
  slot->setItem(nullptr);
  EXPECT_EQ(b->parentItem(), holder);
}

TEST_F(ItemSlotTest, ADestroyedFormerParentReadsAsNone) {
  auto* item = new QQuickItem;
  item->setParentItem(holder);
  slot->setItem(item);
  delete holder;
  slot->setItem(nullptr);
  EXPECT_EQ(item->parentItem(), nullptr);
  EXPECT_TRUE(columnNames().contains(QStringLiteral("slot")));
  delete item;
}

TEST_F(ItemSlotTest, BindingsOnTheSlotsItemNeverMeetNull) {
  auto user = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "Item {\n"
      "  property real shown: slot.item.height\n"
      "  property Item given: null\n"
      "  VCTSItemSlot { id: slot; height: 3; item: given }\n"
      "}\n");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->property("shown").toReal(), 3);
  user->setProperty("given", QVariant::fromValue(b));
  EXPECT_EQ(user->property("shown").toReal(), 9);
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
