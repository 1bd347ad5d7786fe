#include "ui/libs/designsystem/glimmar_plugin.h"

#include <QByteArray>
#include <QtQml>

#include "ui/libs/designsystem/glimmar_qml.h"
#include "ui/libs/designsystem/settings.h"
#include "ui/libs/designsystem/shape_ring.h"
#include "ui/libs/designsystem/tool_tip.h"
#include "ui/libs/qml_registrations.h"

namespace glimmar {

GlimmarPlugin::GlimmarPlugin(QObject* parent) : QQmlExtensionPlugin(parent) { initGlimmarQmlResources(); }

void GlimmarPlugin::registerTypes(const char* uri) {
  // Each registration is taken back when the design system's code goes.
  vl::quick::QmlRegistrations& registrations = vl::quick::QmlRegistrations::instance();
  registrations.addType(qmlRegisterType<Settings>(uri, 1, 0, "GlimmarSettings"));
  registrations.addType(qmlRegisterUncreatableType<SettingsAttached>(uri, 1, 0, "GlimmarSettingsAttached",
                                                                     QStringLiteral("Attached Type")));
  registrations.addType(qmlRegisterType<ToolTip>(uri, 1, 0, "GlimmarToolTip"));
  registrations.addType(qmlRegisterType<HoverToolTip>(uri, 1, 0, "GlimmarHoverToolTip"));

  const QByteArray privateUri = QByteArray(uri) + ".private";
  registrations.addType(qmlRegisterType<ShapeRing>(privateUri.constData(), 1, 0, "ShapeRing"));
}

}  // namespace glimmar
