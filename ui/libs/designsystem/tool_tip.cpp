#include "ui/libs/designsystem/tool_tip.h"

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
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
  velorine_control_suite::ToolTip::registerPopupInstance(popup);
}

}  // namespace

ToolTip::ToolTip(QObject* owner) : velorine_control_suite::ToolTip(owner) {
  ensureSharedPopup(this, "glimmar::ToolTip: failed to create popup");
}

HoverToolTip::HoverToolTip(QObject* owner) : velorine_control_suite::HoverToolTip(owner) {
  ensureSharedPopup(this, "glimmar::HoverToolTip: failed to create popup");
}

}  // namespace glimmar
