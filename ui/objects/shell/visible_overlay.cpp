#include "ui/objects/shell/visible_overlay.h"

#include <QMetaEnum>
#include <QQmlEngine>
#include <QtDebug>

namespace vl::ampora::qt {

namespace {

// Stores `value` in `field` and emits through `changed` when it is a value
// of its enumeration and differs.
template <class Enum, class Emit>
void write(Enum& field, Enum value, const Emit& changed) {
  const QMetaEnum meta = QMetaEnum::fromType<Enum>();
  if (meta.valueToKey(int(value)) == nullptr) {
    qWarning("QVisibleOverlay: %d is no %s", int(value), meta.name());
    return;
  }
  if (value == field) return;
  field = value;
  changed();
}

}  // namespace

QVisibleOverlay::QVisibleOverlay(QObject* parent) : QObject(parent) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

QVisibleOverlay::~QVisibleOverlay() = default;

void QVisibleOverlay::setApplicationOverlay(ApplicationOverlay overlay) {
  write(applicationOverlay_, overlay, [this] { emit applicationOverlayChanged(); });
}

void QVisibleOverlay::setConfirmationOverlay(ConfirmationOverlay overlay) {
  write(confirmationOverlay_, overlay, [this] { emit confirmationOverlayChanged(); });
}

void QVisibleOverlay::setDialogOverlay(DialogOverlay overlay) {
  write(dialogOverlay_, overlay, [this] { emit dialogOverlayChanged(); });
}

void QVisibleOverlay::setStatusOverlay(StatusOverlay overlay) {
  write(statusOverlay_, overlay, [this] { emit statusOverlayChanged(); });
}

}  // namespace vl::ampora::qt
