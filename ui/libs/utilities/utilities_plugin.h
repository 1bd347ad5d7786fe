#pragma once

// The QML extension plug-in of "com.velorine.Utilities" 1.0, whose one type,
// `OverlayScaler`, is a document named in the module's "qmldir". Linked
// into the product as a static plug-in (ui/libs/CMakeLists.txt builds its
// meta-object with the module URI list); its entry pair is
// qt_static_plugin_UtilitiesPlugin().

#include <QQmlExtensionPlugin>

namespace utilities {

class UtilitiesPlugin : public QQmlExtensionPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0")

 public:
  // Makes sure the module's registry and resource bundle are in place.
  explicit UtilitiesPlugin(QObject* parent = nullptr);

  // Registers the module URI at version 1.0; no native types.
  void registerTypes(const char* uri) override;
};

}  // namespace utilities
