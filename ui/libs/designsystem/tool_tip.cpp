#include "ui/libs/designsystem/tool_tip.h"

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml>
#include <QtQml/private/qqmlcomponentattached_p.h>
#include <QUrl>
#include <QtDebug>

namespace glimmar {

namespace {

// Gives the owner's engine a shared popup of the design system's look when
// it has none yet.
void ensureSharedPopup(velorine_control_suite::ToolTip* tip, const char* failure) {
  if (tip->popupInstance()) return;
  QObject* owner = tip->owner();
  QQmlEngine* engine = owner ? qmlEngine(owner) : nullptr;
  QObject* popup = nullptr;
  if (engine) {
    QQmlComponent component(engine);
    component.setData(QByteArrayLiteral("import com.velorine.Glimmar 1.0\nGlimmarToolTipPopup{}"), QUrl());
    popup = component.create(engine->rootContext());
  }
  if (!popup) {
    qCritical("%s", failure);
    return;
  }
  popup->setParent(engine);
  QQmlEngine::setObjectOwnership(popup, QQmlEngine::CppOwnership);
  // The engine's destruction announces itself to the objects of its
  // contexts before it destroys the singletons; the popup goes then, so
  // its bindings never read the design system's singletons as they go.
  if (auto* attached = qobject_cast<QQmlComponentAttached*>(qmlAttachedPropertiesObject<QQmlComponent>(popup)))
    QObject::connect(attached, &QQmlComponentAttached::destruction, popup, [popup] { delete popup; });
  velorine_control_suite::ToolTip::registerPopupInstance(popup);
}

}  // namespace

ToolTip::ToolTip(QObject* owner) : velorine_control_suite::ToolTip(owner) {
  ensureSharedPopup(this, "glimmar::ToolTip: failed to create popup");
}

void ToolTip::componentComplete() {
  ensureSharedPopup(this, "glimmar::ToolTip: failed to create popup");
  if (display()) showPopup();
}

HoverToolTip::HoverToolTip(QObject* owner) : velorine_control_suite::HoverToolTip(owner) {
  ensureSharedPopup(this, "glimmar::HoverToolTip: failed to create popup");
}

void HoverToolTip::componentComplete() {
  ensureSharedPopup(this, "glimmar::HoverToolTip: failed to create popup");
  watchOwnerHover();
  if (display()) showPopup();
}

}  // namespace glimmar
