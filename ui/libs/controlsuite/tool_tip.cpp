#include "ui/libs/controlsuite/tool_tip.h"

#include <QEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QtDebug>

namespace velorine_control_suite {

ToolTip::ToolTip(QObject* owner) : QObject(owner) {}

QObject* ToolTip::popupInstance() const {
  QObject* ownerObject = owner();
  QQmlEngine* engine = ownerObject ? qmlEngine(ownerObject) : nullptr;
  if (!engine) return nullptr;
  const QVariant stored = engine->property(kPopupProperty);
  // Stored guarded by registerPopupInstance; a plain reference someone else
  // stored is taken as it is.
  if (stored.userType() == qMetaTypeId<QPointer<QObject>>()) return stored.value<QPointer<QObject>>().data();
  return qvariant_cast<QObject*>(stored);
}

void ToolTip::registerPopupInstance(QObject* popup) {
  QQmlEngine* engine = popup ? qmlEngine(popup) : nullptr;
  if (!engine) {
    qWarning("velorine_control_suite::ToolTip must be used within a valid QML context!");
    return;
  }
  engine->setProperty(kPopupProperty, QVariant::fromValue(QPointer<QObject>(popup)));
}

void ToolTip::forwardToVisiblePopup(const char* name, const QVariant& value) {
  QObject* popup = popupInstance();
  if (popup && popup->property("visible").toBool()) popup->setProperty(name, value);
}

void ToolTip::setDelay(int delay) {
  if (delay == delay_) return;
  delay_ = delay;
  emit delayChanged();
  forwardToVisiblePopup("delay", delay_);
}

void ToolTip::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit textChanged();
  forwardToVisiblePopup("text", text_);
}

void ToolTip::setTimeout(int timeout) {
  if (timeout == timeout_) return;
  timeout_ = timeout;
  emit timeoutChanged();
  forwardToVisiblePopup("timeout", timeout_);
}

void ToolTip::setDisplay(bool display) {
  if (display == display_) return;
  display_ = display;
  if (display)
    showPopup();
  else
    hidePopup();
  emit displayChanged();
}

void ToolTip::showPopup() {
  QObject* popup = popupInstance();
  if (!popup) return;
  auto* item = qobject_cast<QQuickItem*>(owner());
  if (item && !item->window()) {
    // The popup would refuse to open and keep its `display` set, so it
    // would never open later either.
    connect(item, &QQuickItem::windowChanged, this, &ToolTip::ownerWindowChanged, Qt::UniqueConnection);
    return;
  }
  popup->setProperty("text", text_);
  if (item) popup->setProperty("parent", QVariant::fromValue(item));
  popup->setProperty("delay", delay_);
  QMetaObject::invokeMethod(popup, "show", Q_ARG(QVariant, QVariant(text_)), Q_ARG(QVariant, QVariant(timeout_)));
}

void ToolTip::ownerWindowChanged(QQuickWindow* window) {
  if (!window) return;
  disconnect(qobject_cast<QQuickItem*>(owner()), &QQuickItem::windowChanged, this, &ToolTip::ownerWindowChanged);
  if (display_) showPopup();
}

void ToolTip::hidePopup() {
  if (auto* item = qobject_cast<QQuickItem*>(owner()))
    disconnect(item, &QQuickItem::windowChanged, this, &ToolTip::ownerWindowChanged);
  QObject* popup = popupInstance();
  if (!popup) return;
  // Another owner may have taken the popup meanwhile: leave it to that one.
  if (qvariant_cast<QObject*>(popup->property("parent")) != owner()) return;
  QMetaObject::invokeMethod(popup, "hide");
}

HoverToolTip::HoverToolTip(QObject* owner) : ToolTip(owner) { watchOwnerHover(); }

void HoverToolTip::watchOwnerHover() {
  auto* item = qobject_cast<QQuickItem*>(owner());
  if (!item) return;
  // Installing the same filter again only moves it to the front.
  item->installEventFilter(this);
  item->setAcceptHoverEvents(true);
}

bool HoverToolTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == owner()) {
    if (event->type() == QEvent::HoverEnter) setDisplay(true);
    if (event->type() == QEvent::HoverLeave) setDisplay(false);
  }
  return false;
}

}  // namespace velorine_control_suite
