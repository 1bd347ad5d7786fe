#include "ui/libs/utilities/utilities_plugin.h"

#include <QtQml>

#include "ui/libs/utilities/utilities_qml.h"

namespace utilities {

UtilitiesPlugin::UtilitiesPlugin(QObject* parent) : QQmlExtensionPlugin(parent) { initUtilitiesQmlResources(); }

void UtilitiesPlugin::registerTypes(const char* uri) { qmlRegisterModule(uri, 1, 0); }

}  // namespace utilities
