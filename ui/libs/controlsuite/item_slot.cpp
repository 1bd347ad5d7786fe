#include "ui/libs/controlsuite/item_slot.h"

namespace velorine_control_suite {

ItemSlot::ItemSlot(QQuickItem* parent) : QQuickItem(parent), returnParent_(parent) {}

QQuickItem* ItemSlot::item() const {
  QQuickItem* occupant = occupant_;
  return occupant ? occupant : const_cast<ItemSlot*>(this);
}

void ItemSlot::setItem(QQuickItem* item) {
  if (!item) item = this;
  QQuickItem* occupant = this->item();
  if (item == occupant) return;

  QQuickItem* back = returnParent_;
  returnParent_ = item->parentItem();

  QQuickItem* place = occupant->parentItem();
  item->setParentItem(place);
  if (place && item->parentItem() == place) item->stackBefore(occupant);
  occupant->setParentItem(back);

  if (occupant_) disconnect(occupant_, &QObject::destroyed, this, &ItemSlot::occupantDestroyed);
  if (item == this) {
    occupant_ = nullptr;
    place_ = nullptr;
  } else {
    occupant_ = item;
    place_ = place;
    connect(item, &QObject::destroyed, this, &ItemSlot::occupantDestroyed);
  }
  emit itemChanged();
}

void ItemSlot::occupantDestroyed() {
  // The slot takes its place back; it returns to where it stands now (the
  // parent it went to when the occupant came) when an item next replaces it.
  returnParent_ = parentItem();
  QQuickItem* place = place_;
  occupant_ = nullptr;
  place_ = nullptr;
  setParentItem(place);
  emit itemChanged();
}

}  // namespace velorine_control_suite
