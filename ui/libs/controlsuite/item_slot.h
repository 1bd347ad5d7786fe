#pragma once

// A placeholder item (QML `VCTSItemSlot`) that puts another item, owned
// elsewhere, in its own place in the item tree: the item given in `item`
// takes the place of the current occupant (the slot itself while none is
// set), stacked where the occupant was, and the occupant goes back to the
// parent it came from. So the first item given to a slot created in QML
// takes the slot's place and the slot leaves the tree; clearing `item`
// brings the slot back and returns the item to its former parent.
//
// The slot does not own its occupant. It holds guarded references: an
// occupant destroyed elsewhere gives its place back to the slot (which then
// reads as its own item again), and a destroyed former parent reads as none.
// User-interface thread only.

#include <QPointer>
#include <QQuickItem>

namespace velorine_control_suite {

class ItemSlot : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged FINAL)

 public:
  // `parent` is also where the slot goes when an item first takes its
  // place (none for a slot created by QML).
  explicit ItemSlot(QQuickItem* parent = nullptr);

  // The current occupant: the slot itself while no item is set, so a
  // binding on the height of the slot's item never meets null.
  QQuickItem* item() const;
  void setItem(QQuickItem* item);

 signals:
  void itemChanged();

 private:
  void occupantDestroyed();

  // Where the current occupant goes back to when it is replaced.
  QPointer<QQuickItem> returnParent_;
  // The occupant; null stands for the slot itself.
  QPointer<QQuickItem> occupant_;
  // The parent item the occupant was put into (the slot's place).
  QPointer<QQuickItem> place_;
};

}  // namespace velorine_control_suite
